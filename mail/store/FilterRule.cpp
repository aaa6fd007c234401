/*
 * Makes one filter rule a full copy of another, including its condition rows and any extra
 * conditions beyond them.
 */
#include "mail/store/FilterRule.h"

void CFilterRule::CopyFrom(const CFilterRule* pOther) {
  name = pOther->name;
  conditionCount = pOther->conditionCount;
  enabled = pOther->enabled;
  combination = pOther->combination;
  action = pOther->action;
  // All five rows are copied, not only conditionCount of them, so unused rows take pOther's
  // contents too.
  for (int i = 0; i < maxConditions; ++i) {
    fields[i] = pOther->fields[i];
    operators[i] = pOther->operators[i];
    values[i] = pOther->values[i];
  }
  folder = pOther->folder;
  description = pOther->description;
  moreConditions = pOther->moreConditions;
}
