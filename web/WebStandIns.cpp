#include "web/WebStandIns.h"

#include "platform/core/DialogIds.h"
#include "platform/ui/MessageBox.h"
#include "web/WebStrings.h"

IMPLEMENT_DYNCREATE(CWebDoc, CDocument)

int CGopherSearchDialog::DoModal() {
  m_strText.Empty();
  return IDCANCEL;
}

int CUserAuthDialog::DoModal() { return IDCANCEL; }

int CAssociationDialog::DoModal() {
  m_strApplication.Empty();
  return IDCANCEL;
}
