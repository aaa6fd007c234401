/*
 * Turns mail store results into message boxes and supplies the store's save dialog and wait
 * cursor. The store reaches these only through the hooks that the two Install functions register,
 * so both must run before any store step needs them.
 */
#include "mail/ui/StoreMessages.h"

#include <memory>
#include <vector>

#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

void TellMailStoreResult(const MailStoreResult& result) {
  // An id of 0 means the result holds nothing to tell, and no box appears.
  if (result.nStringId == 0) return;
  // Most messages name nothing: they are shown by their id, as scripts
  // answer them.
  if (AfxLoadString(result.nStringId).Find("%1") < 0) {
    AfxMessageBox(result.nStringId);
    return;
  }
  CString text;
  // A "%2" in the text selects the two-argument form, filled from strArg and strArg2; otherwise
  // only strArg fills %1.
  if (AfxLoadString(result.nStringId).Find("%2") >= 0)
    AfxFormatString2(text, result.nStringId, result.strArg, result.strArg2);
  else
    AfxFormatString1(text, result.nStringId, result.strArg);
  AfxMessageBox(text, result.nStringId == IDS_MAIL_FILTER_TURNED_OFF ? MB_OK | MB_ICONEXCLAMATION : MB_OK);
}

void InstallStoreResultTeller() { SetStoreResultTeller(&TellMailStoreResult); }

BOOL AskStoreSavePath(const CSaveAsRequest& request, CString& path) {
  // Empty request strings go in as null, so the dialog gets no default extension, name or filter.
  CFileDialog dlg(FALSE, request.defaultExt.IsEmpty() ? nullptr : request.defaultExt.c_str(),
                  request.defaultName.IsEmpty() ? nullptr : request.defaultName.c_str(),
                  OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  request.filter.IsEmpty() ? nullptr : request.filter.c_str(), AfxGetMainWnd());
  if (!request.title.IsEmpty()) dlg.m_ofn.lpstrTitle = request.title.c_str();
  if (dlg.DoModal() != IDOK) return FALSE;
  path = dlg.GetPathName();
  return TRUE;
}

void ShowStoreWait(BOOL bBegin) {
  // Begun and ended in pairs, innermost first.
  static std::vector<std::unique_ptr<CWaitCursor>> s_waits;
  // Each begin pushes a new wait cursor and each end destroys the latest one; an end with nothing
  // begun does nothing.
  if (bBegin)
    s_waits.push_back(std::make_unique<CWaitCursor>());
  else if (!s_waits.empty())
    s_waits.pop_back();
}

void InstallStoreWindowHooks() {
  SetStoreSavePathHook(&AskStoreSavePath);
  SetStoreWaitHook(&ShowStoreWait);
}
