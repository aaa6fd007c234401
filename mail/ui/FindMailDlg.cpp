/*
 * Runs the modeless find dialog: header text, body text and match case are read into m_search, and
 * each of the four buttons asks the reader links for a first or next match in headers or bodies.
 * Focus in one text makes that text's Find First the default button. Close and Cancel destroy the
 * window, and the object deletes itself after telling the links.
 */
#include "mail/ui/FindMailDlg.h"

#include "mail/ui/MailReaderLinks.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"

namespace {

enum : UINT {
  kHeaderText = 1116,
  kBodyText = 1117,
  kMatchCase = 1044,
  kHeaderFindFirst = 1130,
  kHeaderFindNext = 1131,
  kBodyFindFirst = 1039,
  kBodyFindNext = 1040,
};

}  // namespace

BEGIN_MESSAGE_MAP(CFindMailDlg, CDialog)
ON_EN_SETFOCUS(kHeaderText, OnHeaderFocus)
ON_EN_SETFOCUS(kBodyText, OnBodyFocus)
ON_BN_CLICKED(kHeaderFindFirst, OnHeaderFindFirst)
ON_BN_CLICKED(kHeaderFindNext, OnHeaderFindNext)
ON_BN_CLICKED(kBodyFindFirst, OnBodyFindFirst)
ON_BN_CLICKED(kBodyFindNext, OnBodyFindNext)
END_MESSAGE_MAP()

CFindMailDlg::CFindMailDlg(CWnd* pParent, CMailReaderLinks* pLinks) : m_pLinks(pLinks) {
  // The window exists once the constructor returns; there is no DoModal.
  Create(IDD, pParent);
}

BOOL CFindMailDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CFindMailDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kHeaderText, m_search.headerText);
  DDX_Text(pDX, kBodyText, m_search.bodyText);
  DDX_Check(pDX, kMatchCase, m_search.matchCase);
}

// Enter in a text box then runs Find First on that same text.
void CFindMailDlg::OnHeaderFocus() { SendMessage(DM_SETDEFID, kHeaderFindFirst); }
void CFindMailDlg::OnBodyFocus() { SendMessage(DM_SETDEFID, kBodyFindFirst); }

void CFindMailDlg::Search(int nSearchHeaders, bool bFirst) {
  // Nothing is searched when the controls fail validation, the chosen text is empty or there are
  // no links.
  if (!UpdateData(TRUE)) return;
  const CString& text = nSearchHeaders ? m_search.headerText : m_search.bodyText;
  if (text.IsEmpty() || !m_pLinks) return;
  m_search.searchHeaders = nSearchHeaders;
  if (bFirst)
    m_pLinks->FindFirst(m_search);
  else
    m_pLinks->FindNext(m_search);
}

void CFindMailDlg::OnHeaderFindFirst() { Search(1, true); }
void CFindMailDlg::OnHeaderFindNext() { Search(1, false); }
void CFindMailDlg::OnBodyFindFirst() { Search(0, true); }
void CFindMailDlg::OnBodyFindNext() { Search(0, false); }

// The Close button has the id of OK. Enter never reaches it unless the
// button itself has the focus: it presses the default button, which the
// focused text chose.
void CFindMailDlg::OnOK() { DestroyWindow(); }

// A modeless dialog is destroyed, not ended, so both buttons call DestroyWindow.
void CFindMailDlg::OnCancel() { DestroyWindow(); }

void CFindMailDlg::PostNcDestroy() {
  // The links are told before the object deletes itself; nothing may use it afterwards.
  if (m_pLinks) m_pLinks->OnFindDialogGone();
  delete this;
}
