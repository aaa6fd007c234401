/*
 * Shows the search box centred on its parent; the data exchange copies the edit text into
 * m_strText and limits it to kMaxSearchText characters.
 */
#include "web/GopherSearchDialog.h"

#include "platform/ui/DDX.h"

namespace {
constexpr int kMaxSearchText = 255;
}  // namespace

CGopherSearchDialog::CGopherSearchDialog(CWnd* pParent) : CDialog(IDD_GOPHER_SEARCH, pParent) {}

BOOL CGopherSearchDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CGopherSearchDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_GOPHER_SEARCH_TEXT, m_strText);
  DDV_MaxChars(pDX, m_strText, kMaxSearchText);
}
