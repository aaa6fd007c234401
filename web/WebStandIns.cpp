/*
 * The two dialogs and the association dialog return IDCANCEL without showing anything, and
 * starting a download only tells the user the file cannot be saved.
 */
#include "web/WebStandIns.h"

#include "platform/core/DialogIds.h"
#include "platform/ui/MessageBox.h"
#include "web/WebStrings.h"

int CUserAuthDialog::DoModal() { return IDCANCEL; }

int CViewerSetupDlg::DoModal() { return IDCANCEL; }

BOOL StartDownloadWindow(std::unique_ptr<CWebRequest>) {
  AfxMessageBox(IDS_CANNOT_SAVE_FILE, MB_OK | MB_ICONSTOP);
  return FALSE;
}

int CAssociationDialog::DoModal() {
  // The application name is emptied, so a caller that reads it after the cancel finds nothing.
  m_strApplication.Empty();
  return IDCANCEL;
}
