#include "mail/ui/StoreMessages.h"

#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

void TellMailStoreResult(const MailStoreResult& result) {
  if (result.nStringId == 0) return;
  // Most messages name nothing: they are shown by their id, as scripts
  // answer them.
  if (AfxLoadString(result.nStringId).Find("%1") < 0) {
    AfxMessageBox(result.nStringId);
    return;
  }
  CString text;
  AfxFormatString1(text, result.nStringId, result.strArg);
  AfxMessageBox(text, result.nStringId == IDS_MAIL_FILTER_TURNED_OFF ? MB_OK | MB_ICONEXCLAMATION : MB_OK);
}

void InstallStoreResultTeller() { SetStoreResultTeller(&TellMailStoreResult); }
