#include "web/WebStandIns.h"

#include "platform/core/DialogIds.h"
#include "platform/ui/MessageBox.h"
#include "web/WebStrings.h"

IMPLEMENT_DYNCREATE(CWebDoc, CDocument)

CDdeServer g_DdeServer;

int CGopherSearchDialog::DoModal() {
  m_strText.Empty();
  return IDCANCEL;
}

BOOL WWW_EndProgress(const char*, int) { return FALSE; }

BOOL WWW_QueryViewer(const char*, const char*, const char*, CString&) { return FALSE; }

BOOL WWW_ViewDocFile(const char*, const char*, const char*, const char*, int) { return FALSE; }

int CUserAuthDialog::DoModal() { return IDCANCEL; }

int CAssociationDialog::DoModal() {
  m_strApplication.Empty();
  return IDCANCEL;
}
