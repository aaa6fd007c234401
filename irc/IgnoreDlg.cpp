/*
 * Implements the three ignore dialogs over the engine's ignore list. CIgnoreDlg reads the list
 * text from the engine and splits it into lines. It shows each line's mask in the mask list and
 * keeps the text after the line's colon in m_types; each mask row carries the index of its types
 * text as item data, and IrcIgnoreTypes turns that text into the type rows of the shown mask.
 * Removing masks, adding one or switching one type each runs a command line through the session
 * document in the dialog's window slot, then calls RefreshList so the list is read back from the
 * engine. CIgnoreAddDlg and CChangeIgnoreTypeDlg reach that document and slot through the
 * CIgnoreDlg that opened them.
 */
#include "irc/IgnoreDlg.h"

#include <algorithm>

#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcEngine.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/ListBox.h"

namespace {

// The engine's list text holds at most this much.
constexpr int kListSize = 1025;
// Each list line is cut to this many characters before it is kept in m_lines.
constexpr int kMaxLineLength = 199;
// The texts shown when a button's precondition fails; the first two belong to Remove, the next two
// to Change, the last two to the add dialog.
constexpr char kSelectFirst[] = "Please select a item first.";
constexpr char kTooMany[] = "Too many itmes selected.";
constexpr char kSelectMask[] = "Please select an entry from the\tcurrent list.";
constexpr char kSelectType[] = "Please select an entry from the ignore-type list.";
constexpr char kNoType[] = "Please a message type to ignore.";
constexpr char kNoMask[] = "Please specify the person you want to ignore.";

// The check boxes of IRC Command - IGNORE, in the order of the types.
constexpr UINT kTypeBoxes[IRC_IGNORE_TYPE_COUNT] = {
    IDC_IRC_IGNORE_MSG,  IDC_IRC_IGNORE_PUBLIC, IDC_IRC_IGNORE_INVITE, IDC_IRC_IGNORE_NOTICE,
    IDC_IRC_IGNORE_NOTE, IDC_IRC_IGNORE_WALL,   IDC_IRC_IGNORE_WALLOP, IDC_IRC_IGNORE_CTCP};

}  // namespace

// Ignore ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CIgnoreDlg, CDialog)
ON_LBN_SELCHANGE(IDC_IRC_IGNORE_MASKS, OnMaskSelChange)
ON_LBN_DBLCLK(IDC_IRC_IGNORE_TYPES, OnChangeType)
ON_BN_CLICKED(IDC_IRC_IGNORE_ADD, OnAddMask)
ON_BN_CLICKED(IDC_IRC_IGNORE_CHANGE, OnChangeType)
END_MESSAGE_MAP()

CIgnoreDlg::CIgnoreDlg(CWnd* pParent, CIRCDoc* pDoc, int t)
    : CDialog(IDD_IRC_IGNORE, pParent), m_pDoc(pDoc), m_nWindow(t) {}

// Opens the ignore dialog for a frame's session and window slot; does nothing for a null frame or
// one without a session document.
void RunIgnoreDialog(CIRCMDIChildWnd* pFrame) {
  if (!pFrame || !pFrame->GetSessionDoc()) return;
  CIgnoreDlg dlg(pFrame, pFrame->GetSessionDoc(), pFrame->GetWindowSlot());
  dlg.DoModal();
}

CListBox* CIgnoreDlg::Masks() const { return static_cast<CListBox*>(GetDlgItem(IDC_IRC_IGNORE_MASKS)); }

CListBox* CIgnoreDlg::Types() const { return static_cast<CListBox*>(GetDlgItem(IDC_IRC_IGNORE_TYPES)); }

// FALSE because GotoDlgCtrl has already put the focus on the mask list; TRUE would let the dialog
// move it to its first control.
BOOL CIgnoreDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  RefreshList(nullptr);
  GotoDlgCtrl(Masks());
  return FALSE;
}

// The buffer starts zeroed, so with no document or engine the text is empty and m_lines stays
// empty. Example: "a@b:x\r\n\r\n  c@d:y" gives the lines "a@b:x" and "c@d:y"; the empty piece
// between the two CRLFs is dropped.
void CIgnoreDlg::LoadEntries() {
  m_lines.RemoveAll();
  char buffer[kListSize] = {};
  CIrcEngine* pEngine = m_pDoc ? m_pDoc->GetEngine() : nullptr;
  if (pEngine) pEngine->GetIgnoreList(buffer, sizeof buffer);
  CString text = buffer;
  text.Trim(' ');
  // A last piece with no CRLF runs to the end of the text; otherwise start moves past both CRLF
  // bytes so the next search begins after them.
  for (int start = 0; start < text.GetLength();) {
    int crlf = text.Find("\r\n", start);
    int end = crlf < 0 ? text.GetLength() : crlf;
    CString line = text.Mid(start, end - start);
    line.TrimLeft(' ');
    if (!line.IsEmpty()) m_lines.Add(line.Left(kMaxLineLength));
    start = crlf < 0 ? text.GetLength() : crlf + 2;
  }
}

void CIgnoreDlg::RefreshList(const char* pszMask) {
  LoadEntries();
  CListBox* pMasks = Masks();
  if (!pMasks) return;
  pMasks->ResetContent();
  m_types.RemoveAll();
  // Remove (the IDOK button) is enabled only while the engine lists at least one entry.
  if (CWnd* pRemove = GetDlgItem(IDOK)) pRemove->EnableWindow(m_lines.GetSize() > 0);
  // The type list is emptied first, so it stays empty unless a row is selected below.
  ShowTypes(CString());
  for (int i = 0; i < m_lines.GetSize(); ++i) {
    const CString& line = m_lines[i];
    int colon = line.Find(':');
    // Example: the line "a@b : t" gives the row "a@b" (trimmed) and the types text " t"; a line
    // without a colon is all mask and gets an empty types text.
    CString mask = colon < 0 ? line : line.Left(colon);
    mask.Trim(' ');
    int nRow = pMasks->AddString(mask);
    // The item data is set and the types text added only after AddString succeeds, so a row's item
    // data is always the index of its own types text in m_types, whatever position the list box
    // gives the row.
    if (nRow < 0) break;
    pMasks->SetItemData(nRow, static_cast<DWORD_PTR>(m_types.GetSize()));
    m_types.Add(colon < 0 ? CString() : line.Mid(colon + 1));
  }
  if (pMasks->GetCount() == 0) return;
  int nRow = 0;
  // With a mask, the first row whose text begins with it (case ignored) is chosen; "bob" matches
  // "Bob!*@*". No match leaves nothing selected and the type list empty. A null or empty mask
  // chooses row 0.
  if (pszMask && *pszMask) {
    const CString mask = pszMask;
    nRow = -1;
    for (int i = 0; i < pMasks->GetCount() && nRow < 0; ++i) {
      CString text;
      pMasks->GetText(i, text);
      if (text.Left(mask.GetLength()).CompareNoCase(mask) == 0) nRow = i;
    }
    if (nRow < 0) return;
  }
  // The caret moves with the selection because OnChangeType takes the caret row as the mask to
  // change.
  pMasks->SetSel(nRow, TRUE);
  pMasks->SetCaretIndex(nRow);
  ShowTypesOfRow(nRow);
}

// An item data outside m_types, or no mask list, shows an empty type list instead.
void CIgnoreDlg::ShowTypesOfRow(int nRow) {
  CListBox* pMasks = Masks();
  auto i = pMasks ? static_cast<int>(pMasks->GetItemData(nRow)) : -1;
  ShowTypes(i >= 0 && i < m_types.GetSize() ? m_types[i] : CString());
}

// Rebuilds m_typeEntries along with the list; each type row's item data is its index in
// m_typeEntries, which OnChangeType reads back.
void CIgnoreDlg::ShowTypes(const CString& types) {
  CListBox* pTypes = Types();
  if (!pTypes) return;
  pTypes->ResetContent();
  m_typeEntries = IrcIgnoreTypes(types);
  for (size_t i = 0; i < m_typeEntries.size(); ++i) {
    int nRow = pTypes->AddString(m_typeEntries[i].m_strText);
    if (nRow >= 0) pTypes->SetItemData(nRow, static_cast<DWORD_PTR>(i));
  }
}

// Types are shown only while exactly one mask is selected; with none or several the type list is
// emptied.
void CIgnoreDlg::OnMaskSelChange() {
  CListBox* pMasks = Masks();
  if (!pMasks) return;
  int nRow = -1;
  if (pMasks->GetSelCount() == 1 && pMasks->GetSelItems(1, &nRow) == 1)
    ShowTypesOfRow(nRow);
  else
    ShowTypes(CString());
}

// The selection must hold 1 to kIrcMaxIgnoreRemove masks, else a message shows and the focus
// returns to the mask list. The masks go out as one command, and since EndDialog is never called
// the dialog stays open and rereads the list.
void CIgnoreDlg::OnOK() {
  CListBox* pMasks = Masks();
  if (!m_pDoc || !pMasks || !UpdateData(TRUE)) return;
  const int nSelected = pMasks->GetSelCount();
  if (nSelected <= 0 || nSelected > kIrcMaxIgnoreRemove) {
    m_pDoc->ShowMessage(this, nSelected <= 0 ? kSelectFirst : kTooMany, MB_OK | MB_ICONINFORMATION);
    GotoDlgCtrl(pMasks);
    return;
  }
  std::vector<int> rows(static_cast<size_t>(nSelected));
  // Only the rows GetSelItems actually filled are read.
  const int nRows = pMasks->GetSelItems(nSelected, rows.data());
  std::vector<CString> masks;
  for (int i = 0; i < nRows; ++i) {
    CString mask;
    pMasks->GetText(rows[static_cast<size_t>(i)], mask);
    masks.push_back(mask);
  }
  m_pDoc->RunCommand(IrcBuildIgnoreRemove(masks), m_nWindow);
  RefreshList(nullptr);
}

// The add dialog refreshes this list itself when it succeeds.
void CIgnoreDlg::OnAddMask() {
  CIgnoreAddDlg dlg(this);
  dlg.DoModal();
}

// Reached from the Change button and a double click on a type row. The mask is checked before the
// type, each failure naming its list and focusing it.
void CIgnoreDlg::OnChangeType() {
  CListBox* pMasks = Masks();
  CListBox* pTypes = Types();
  if (!m_pDoc || !pMasks || !pTypes) return;
  // An empty mask list gives -1 without asking for the caret, which forces the message below.
  const int nMaskRow = pMasks->GetCount() > 0 ? pMasks->GetCaretIndex() : -1;
  if (nMaskRow < 0 || nMaskRow >= pMasks->GetCount()) {
    AfxShowMessageBox(m_hWnd, kSelectMask, nullptr, MB_OK, 0);
    GotoDlgCtrl(pMasks);
    return;
  }
  const int nTypeRow = pTypes->GetCurSel();
  // No selected type row yields size(), which the range check below rejects.
  const auto nEntry =
      nTypeRow < 0 ? m_typeEntries.size() : static_cast<size_t>(pTypes->GetItemData(nTypeRow));
  if (nEntry >= m_typeEntries.size()) {
    AfxShowMessageBox(m_hWnd, kSelectType, nullptr, MB_OK, 0);
    GotoDlgCtrl(pTypes);
    return;
  }
  CString mask;
  pMasks->GetText(nMaskRow, mask);
  const int nTypes = static_cast<int>(pMasks->GetItemData(nMaskRow));
  // The mask's whole types text goes along so the change dialog can tell whether this is its last
  // ignored type.
  const CString types = nTypes >= 0 && nTypes < m_types.GetSize() ? m_types[nTypes] : CString();
  CChangeIgnoreTypeDlg dlg(this, mask, m_typeEntries[nEntry], types);
  dlg.DoModal();
  // The refresh reselects the same mask by prefix whether or not the change dialog ran a command.
  RefreshList(mask);
}

// IRC Command - IGNORE ----------------------------------------------------------------

CIgnoreAddDlg::CIgnoreAddDlg(CIgnoreDlg* pParent)
    : CDialog(IDD_IRC_IGNORE_ADD, pParent), m_pIgnoreDlg(pParent) {
  // The IRC_IGNORE_TYPE_MSG box starts checked; all the others start cleared.
  m_checked[IRC_IGNORE_TYPE_MSG] = 1;
}

// Focus goes to the mask box; FALSE keeps the dialog from moving it.
BOOL CIgnoreAddDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  GotoDlgCtrl(GetDlgItem(IDC_IRC_IGNORE_MASK));
  return FALSE;
}

void CIgnoreAddDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IRC_IGNORE_MASK, m_strMask);
  // The mask comes back in a list line of kMaxLineLength bytes, with its
  // flags: in bytes, it is found there whole.
  DDV_MaxBytes(pDX, m_strMask, kIrcMaskBytes);
  // m_checked[i] pairs with kTypeBoxes[i], whose order follows the type constants.
  for (int i = 0; i < IRC_IGNORE_TYPE_COUNT; ++i)
    DDX_Check(pDX, static_cast<int>(kTypeBoxes[i]), m_checked[i]);
}

// Checks in order: at least one type, a non-empty mask, then IrcCheckMultipleNames, whose message
// is shown when it returns true. Any failure leaves the dialog open.
void CIgnoreAddDlg::OnOK() {
  CIRCDoc* pDoc = m_pIgnoreDlg ? m_pIgnoreDlg->GetSessionDoc() : nullptr;
  if (!pDoc || !UpdateData(TRUE)) return;
  bool checked[IRC_IGNORE_TYPE_COUNT] = {};
  bool bAny = false;
  // The assignment is on the left of ||, so it runs on every pass; with bAny first, the first
  // checked type would short-circuit and leave the later checked[i] false.
  for (int i = 0; i < IRC_IGNORE_TYPE_COUNT; ++i) bAny = (checked[i] = m_checked[i] != 0) || bAny;
  CString message;
  if (!bAny) {
    pDoc->ShowMessage(this, kNoType, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (m_strMask.IsEmpty()) {
    pDoc->ShowMessage(this, kNoMask, MB_OK | MB_ICONINFORMATION);
    GotoDlgCtrl(GetDlgItem(IDC_IRC_IGNORE_MASK));
    return;
  }
  if (IrcCheckMultipleNames(m_strMask, message)) {
    pDoc->ShowMessage(this, message, MB_OK | MB_ICONINFORMATION);
    return;
  }
  pDoc->RunCommand(IrcBuildIgnoreAdd(m_strMask, checked), m_pIgnoreDlg->GetWindowIndex());
  // The parent rereads the engine's list and selects the new mask's row before this dialog closes.
  m_pIgnoreDlg->RefreshList(m_strMask);
  EndDialog(IDOK);
}

// Change Ignore Type ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChangeIgnoreTypeDlg, CDialog)
ON_BN_CLICKED(IDC_IRC_IGNORE_TYPE_IGNORE, OnIgnore)
ON_BN_CLICKED(IDC_IRC_IGNORE_TYPE_DONT, OnDontIgnore)
END_MESSAGE_MAP()

CChangeIgnoreTypeDlg::CChangeIgnoreTypeDlg(CIgnoreDlg* pParent, const CString& mask,
                                           const CIgnoreTypeEntry& entry, const CString& types)
    : CDialog(IDD_IRC_IGNORE_TYPE, pParent),
      m_pIgnoreDlg(pParent),
      m_strMask(mask),
      m_entry(entry),
      m_strTypes(types),
      m_bIgnore(entry.m_bIgnore) {}

// The radio buttons start from the entry's current state, and the focus goes to the checked one.
BOOL CChangeIgnoreTypeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckRadioButton(IDC_IRC_IGNORE_TYPE_IGNORE, IDC_IRC_IGNORE_TYPE_DONT,
                   m_bIgnore ? IDC_IRC_IGNORE_TYPE_IGNORE : IDC_IRC_IGNORE_TYPE_DONT);
  UpdateNote();
  GotoDlgCtrl(GetDlgItem(m_bIgnore ? IDC_IRC_IGNORE_TYPE_IGNORE : IDC_IRC_IGNORE_TYPE_DONT));
  return FALSE;
}

// The note follows the radio choice, not the engine, until OK runs the command.
void CChangeIgnoreTypeDlg::UpdateNote() {
  SetDlgItemText(IDC_IRC_IGNORE_TYPE_NOTE,
                 "Current setting: " + CString(m_bIgnore ? "Ignore " : "Do not ignore ") + m_entry.m_strType +
                     " from " + m_strMask);
}

void CChangeIgnoreTypeDlg::OnIgnore() {
  m_bIgnore = 1;
  UpdateNote();
}

void CChangeIgnoreTypeDlg::OnDontIgnore() {
  m_bIgnore = 0;
  UpdateNote();
}

// An unchanged choice closes with IDCANCEL and runs no command.
void CChangeIgnoreTypeDlg::OnOK() {
  CIRCDoc* pDoc = m_pIgnoreDlg ? m_pIgnoreDlg->GetSessionDoc() : nullptr;
  if (!pDoc || m_bIgnore == m_entry.m_bIgnore) {
    EndDialog(IDCANCEL);
    return;
  }
  // Turning off a mask's last ignored type asks first; any answer but Yes leaves the dialog open.
  if (!m_bIgnore && IrcIsLastIgnored(m_strTypes, m_entry.m_strType)) {
    // The mask stands in every place of the text: it is not a format.
    CString question = AfxLoadString(IDS_IRC_LAST_IGNORED);
    question.Replace("%s", m_strMask);
    if (AfxShowMessageBox(m_hWnd, question, nullptr, MB_YESNO | MB_ICONINFORMATION, IDS_IRC_LAST_IGNORED) !=
        IDYES)
      return;
  }
  pDoc->RunCommand(IrcBuildIgnoreChange(m_strMask, m_entry.m_strType, m_bIgnore != 0),
                   m_pIgnoreDlg->GetWindowIndex());
  EndDialog(IDOK);
}
