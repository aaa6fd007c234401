/*
 * Both dialog runners return at once as a Cancel button would: the configuration one does nothing,
 * and the update one only traces the entry.
 */
#include "controls/LaunchBarDialogs.h"

#include "controls/ApplicationInfo.h"
#include "platform/core/DialogIds.h"

void RunToolbarConfigDialog(CLaunchBar*, BOOL) {}

INT_PTR RunUpdateAppDialog(CLaunchBar*, CApplicationInfo* pEntry) {
  TRACE("The program of \"%s\" is missing: %s\n", pEntry ? pEntry->m_strName.c_str() : "",
        pEntry ? pEntry->m_strApplicationPath.c_str() : "");
  return IDCANCEL;
}
