/*
 * Runs the copy or move dialog. SetData must come before the dialog is shown, because OnInitDialog
 * builds the title, the count and source lines, the message list and the destination list from
 * what SetData stored. The message list shows, in a fixed-pitch font and through FormatLine, each
 * message of the source folder whose id is among the stored ids. OnOK maps the chosen name back to
 * a folder of the document and keeps it for GetDestination; OnCancel clears it.
 */
#include "mail/ui/CopyMailDlg.h"

#include <cstdio>
#include <vector>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/MailUiStrings.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Window.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBox.h"

// Both mouse handlers do nothing and do not call the base list box, so clicks and double clicks
// never select a line.
BEGIN_MESSAGE_MAP(CMessageListBox, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CMessageListBox::OnLButtonDown(UINT, CPoint) {}

void CMessageListBox::OnLButtonDblClk(UINT, CPoint) {}

CCopyMailDlg::CCopyMailDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CCopyMailDlg::~CCopyMailDlg() = default;

void CCopyMailDlg::SetData(CMailFolder* pSource, CGetMailDoc* pDoc, const CStringList& ids, int bMove) {
  m_pSource = pSource;
  m_pDoc = pDoc;
  m_ids.RemoveAll();
  // The ids are copied, so the caller's list may change or go away once SetData returns.
  for (POSITION pos = ids.GetHeadPosition(); pos;) m_ids.AddTail(ids.GetNext(pos));
  m_bMove = bMove;
}

CString CCopyMailDlg::FormatLine(const char* date, const char* sender, const char* subject) {
  CString line;
  // Each field is padded and cut to its width (8, 25 and 50 characters) so the columns line up in
  // the fixed-pitch font; for example, the date "02/14/98 09:05" shows as "02/14/98".
  line.Format("%8.8s %-25.25s %-50.50s", date, sender, subject);
  return line;
}

BOOL CCopyMailDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(AfxLoadString(m_bMove ? IDS_MAIL_MOVE_MESSAGES : IDS_MAIL_COPY_MESSAGES));
  CString text;
  text.Format(AfxLoadString(IDS_MAIL_COPY_COUNT),
              AfxLoadString(m_bMove ? IDS_MAIL_MOVE : IDS_MAIL_COPY).c_str(),
              static_cast<int>(m_ids.GetCount()));
  SetDlgItemText(IDC_COPY_COUNT, text);
  text.Format(AfxLoadString(IDS_MAIL_COPY_FROM), m_pSource ? m_pSource->GetName().c_str() : "");
  SetDlgItemText(IDC_COPY_FROM, text);

  if (CWnd* pList = GetDlgItem(IDC_COPY_MESSAGES)) {
    // Subclassing the template's own control lets CMessageListBox receive its mouse messages.
    m_list.SubclassWindow(pList->GetSafeHwnd());
    CClientDC dc(this);
    LOGFONT lf{};
    // A negative height asks for an 8-point character height: at 96 pixels per inch, -MulDiv(8,
    // 96, 72) is -11.
    lf.lfHeight = -MulDiv(8, dc.GetDeviceCaps(LOGPIXELSY), 72);
    lf.lfWeight = 400;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Courier New");
    // If the font cannot be made, the list keeps the dialog's font.
    if (m_font.CreateFontIndirect(&lf)) m_list.SetFont(&m_font);
    if (m_pSource) {
      int pos = m_pSource->GetFirstMsgPos();
      // Lines follow the folder's order, not the order of the ids; an id the folder does not hold
      // adds no line.
      while (CMailMsg* pMsg = m_pSource->GetNextMsg(pos))
        if (m_ids.Find(pMsg->id)) m_list.AddString(FormatLine(pMsg->date, pMsg->from, pMsg->subject));
    }
  }
  auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_COPY_DEST));
  if (pCombo && m_pDoc) {
    std::vector<CMailFolder*> folders;
    m_pDoc->GetFolders(folders);
    for (CMailFolder* pFolder : folders) {
      const CString& name = pFolder->GetName();
      // Only user folders take messages: a server inbox is none, whatever
      // its tag.
      if (pFolder == m_pSource || !pFolder->IsKindOf(RUNTIME_CLASS(CFolder))) continue;
      // These three names are left out even when their folder is a CFolder.
      if (name == "DB" || name == "Outbox" || name == "SentMsg") continue;
      pCombo->AddString(name);
    }
    // Nothing is chosen until the user chooses.
    pCombo->SetCurSel(-1);
  }
  CenterWindow();
  return TRUE;
}

void CCopyMailDlg::OnOK() {
  auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_COPY_DEST));
  // With no combo, or with no entry chosen (the list starts with none), the dialog stays open
  // after a prompt.
  int nSel = pCombo ? pCombo->GetCurSel() : CB_ERR;
  if (nSel == CB_ERR) {
    AfxMessageBox(IDS_MAIL_CHOOSE_DESTINATION, MB_OK | MB_ICONINFORMATION);
    return;
  }
  CString name;
  pCombo->GetLBText(nSel, name);
  std::vector<CMailFolder*> folders;
  if (m_pDoc) m_pDoc->GetFolders(folders);
  // The folder is looked up again by name among the CFolder instances; if none matches, m_pDest
  // keeps its value and the dialog still ends with IDOK.
  for (CMailFolder* pFolder : folders)
    if (pFolder->IsKindOf(RUNTIME_CLASS(CFolder)) && pFolder->GetName() == name) {
      m_pDest = pFolder;
      break;
    }
  EndDialog(IDOK);
}

void CCopyMailDlg::OnCancel() {
  // Cleared so that GetDestination reports no folder after a cancel.
  m_pDest = nullptr;
  CDialog::OnCancel();
}
