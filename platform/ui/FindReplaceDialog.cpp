/*
 * A modeless find dialog, built from the "findtext" template, that keeps a FINDREPLACE record and
 * sends it to its owner with the registered FINDMSGSTRING message. Create builds only the
 * find-only form; asking for a replace dialog returns FALSE. Each OK with search text sends
 * FR_FINDNEXT together with the current checks. Closing sends FR_DIALOGTERM unless IsTerminating
 * is true, and PostNcDestroy then deletes the object, so it must be allocated with new.
 */
#include "platform/ui/FindReplaceDialog.h"

#include <cstring>

#include "platform/ui/Button.h"

BEGIN_MESSAGE_MAP(CFindReplaceDialog, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFindReplaceDialog::CFindReplaceDialog() : CDialog("findtext") {
  std::memset(&m_fr, 0, sizeof m_fr);
  m_fr.lStructSize = sizeof m_fr;
  m_fr.lpstrFindWhat = m_szFindWhat;
  m_fr.wFindWhatLen = sizeof m_szFindWhat;
  // The record carries the dialog itself, so GetNotifier can recover it from the message's lParam.
  m_fr.lCustData = reinterpret_cast<LPARAM>(this);
}

BOOL CFindReplaceDialog::Create(BOOL bFindDialogOnly, LPCTSTR lpszFindWhat, LPCTSTR, DWORD dwFlags,
                                CWnd* pParentWnd) {
  if (!bFindDialogOnly) return FALSE;
  m_fr.Flags = dwFlags;
  m_fr.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  // A null search text is taken as empty. At most one byte less than the buffer is copied.
  std::strncpy(m_szFindWhat, lpszFindWhat ? lpszFindWhat : "", sizeof m_szFindWhat - 1);
  if (!CDialog::Create("findtext", pParentWnd)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

CFindReplaceDialog* CFindReplaceDialog::GetNotifier(LPARAM lParam) {
  auto* fr = reinterpret_cast<FINDREPLACE*>(lParam);
  return fr ? reinterpret_cast<CFindReplaceDialog*>(fr->lCustData) : nullptr;
}

BOOL CFindReplaceDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_FIND_WHAT, m_szFindWhat);
  CheckDlgButton(IDC_FIND_WHOLEWORD, (m_fr.Flags & FR_WHOLEWORD) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_FIND_MATCHCASE, (m_fr.Flags & FR_MATCHCASE) ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(IDC_FIND_UP, IDC_FIND_DOWN, (m_fr.Flags & FR_DOWN) ? IDC_FIND_DOWN : IDC_FIND_UP);
  struct Rule {
    UINT nID;
    DWORD dwHide;
    DWORD dwDisable;
  };
  // Each control is hidden by its first flag and disabled by its second. The direction box and
  // both of its buttons share the same pair.
  static const Rule rules[] = {{IDC_FIND_WHOLEWORD, FR_HIDEWHOLEWORD, FR_NOWHOLEWORD},
                               {IDC_FIND_MATCHCASE, FR_HIDEMATCHCASE, FR_NOMATCHCASE},
                               {IDC_FIND_DIRECTION, FR_HIDEUPDOWN, FR_NOUPDOWN},
                               {IDC_FIND_UP, FR_HIDEUPDOWN, FR_NOUPDOWN},
                               {IDC_FIND_DOWN, FR_HIDEUPDOWN, FR_NOUPDOWN}};
  for (const Rule& r : rules) {
    CWnd* p = GetDlgItem(static_cast<int>(r.nID));
    // A template without one of these controls simply skips it.
    if (!p) continue;
    if (m_fr.Flags & r.dwHide) p->ShowWindow(SW_HIDE);
    if (m_fr.Flags & r.dwDisable) p->EnableWindow(FALSE);
  }
  return TRUE;
}

void CFindReplaceDialog::Notify(DWORD dwFlags) {
  CString what;
  GetDlgItemText(IDC_FIND_WHAT, what);
  std::strncpy(m_szFindWhat, what.c_str(), sizeof m_szFindWhat - 1);
  m_szFindWhat[sizeof m_szFindWhat - 1] = '\0';
  // Only the flags the dialog sets anew are cleared; the caller's hide and disable flags stay.
  DWORD keep = m_fr.Flags & ~(FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE | FR_FINDNEXT | FR_DIALOGTERM);
  m_fr.Flags = keep | dwFlags;
  if (IsDlgButtonChecked(IDC_FIND_WHOLEWORD)) m_fr.Flags |= FR_WHOLEWORD;
  if (IsDlgButtonChecked(IDC_FIND_MATCHCASE)) m_fr.Flags |= FR_MATCHCASE;
  if (IsDlgButtonChecked(IDC_FIND_DOWN)) m_fr.Flags |= FR_DOWN;
  // The message is registered once, on the first notification.
  static const UINT nMsg = RegisterWindowMessage(FINDMSGSTRING);
  if (IsWindow(m_fr.hwndOwner)) ::SendMessage(m_fr.hwndOwner, nMsg, 0, reinterpret_cast<LPARAM>(&m_fr));
}

void CFindReplaceDialog::OnOK() {
  // With an empty search box, OK does nothing and the dialog stays open.
  if (GetDlgItem(IDC_FIND_WHAT)->GetWindowTextLength() == 0) return;
  Notify(FR_FINDNEXT);
}

// OnDestroy tells the owner that the dialog has closed.
void CFindReplaceDialog::OnCancel() { DestroyWindow(); }

void CFindReplaceDialog::OnDestroy() {
  if (!IsTerminating()) Notify(FR_DIALOGTERM);
  CDialog::OnDestroy();
}

// Once the window has gone, no pointer to this dialog may be used.
void CFindReplaceDialog::PostNcDestroy() { delete this; }
