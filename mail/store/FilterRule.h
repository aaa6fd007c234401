#pragma once
// CFilterRule: the filter dialogs' editable copy of one mail filter
// (CCriteria). The dialogs change only these copies; the mail document's
// filters are replaced from them when the filter list is confirmed.

#include <vector>

#include "mail/store/Criteria.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CFilterRule : public CObject {
 public:
  enum { maxConditions = 5 };

  // Copies every field of pOther.
  void CopyFrom(const CFilterRule* pOther);

  CString name;
  // 1 to 5 for a stored filter; 0 for a rule that was never edited.
  int conditionCount = 0;
  int enabled = 0;
  int combination = CRITERIA_COMBINE_OR;
  int fields[maxConditions] = {CRITERIA_FIELD_COUNT, CRITERIA_FIELD_COUNT, CRITERIA_FIELD_COUNT,
                               CRITERIA_FIELD_COUNT, CRITERIA_FIELD_COUNT};
  int operators[maxConditions] = {2, 2, 2, 2, 2};
  int action = 2;
  CString values[maxConditions];
  CString folder;  // display name of the target folder
  CString description;

  // The conditions after the fifth, which a stored filter may hold and the
  // dialog does not show: kept as they were read, and saved again after the
  // dialog's rows.
  struct Condition {
    int field = 0;
    int op = 0;
    CString value;
  };
  std::vector<Condition> moreConditions;
};
