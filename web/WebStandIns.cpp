#include "web/WebStandIns.h"

#include "platform/core/DialogIds.h"
#include "platform/ui/MessageBox.h"
#include "web/WebStrings.h"

int CUserAuthDialog::DoModal() { return IDCANCEL; }

int CAssociationDialog::DoModal() {
  m_strApplication.Empty();
  return IDCANCEL;
}
