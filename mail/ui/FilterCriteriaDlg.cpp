/*
 * Runs the filter editor, which shows from one to maxRows condition rows, each made of a field
 * list, an operator list and a value edit; the combination list joins row 2, and "and" or "or"
 * statics join the later rows. OnInitDialog places every row from row 0 once and hides all but row
 * 0, then fills the lists; for an existing rule (conditionCount above 0) it opens the rule's rows
 * one at a time through ExtendCriteria. m_fields, m_operators, m_nCombination, m_nAction,
 * m_strFolder and m_nEnabled follow the controls as the user changes them, and OnOK writes them
 * and the row values back into the rule. Each added or removed row moves the lower controls and
 * resizes the window by one row height.
 */
#include "mail/ui/FilterCriteriaDlg.h"

#include <vector>

#include "mail/store/FilterRule.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "platform/core/StringTable.h"
#include "platform/ui/DDX.h"

namespace {

// Control ids of the dialog template; IDC_BLOCK_WARNING is also the low end of the id range whose
// list changes go to OnListChange.
constexpr int IDC_EXTEND = 3;
constexpr int IDC_SHRINK = 4;
constexpr int IDC_ADD_FOLDERS = 5;
constexpr int IDC_BLOCK_WARNING = 1283;
constexpr int IDC_FILTER_NAME = 1143;
constexpr int IDC_STATUS_OFF = 1297;
constexpr int IDC_IF_MESSAGE = 1298;
constexpr int IDC_COMBINATION = 1302;
constexpr int IDC_ACTION = 1303;
constexpr int IDC_THEN = 1304;
constexpr int IDC_TARGET_FOLDER = 1305;
constexpr int IDC_DESCRIPTION = 1306;
constexpr int IDC_DESCRIPTION_LABEL = 1307;
constexpr int IDC_CONDITION_FRAME = 1309;
constexpr int IDC_STATUS_ON = 1321;

// The mail frame's command that runs the folder setup.
constexpr UINT ID_MAIL_FOLDER_SETUP = 32914;

// The most characters DDV_MaxChars allows in the description; OnOK stops when the text is longer.
constexpr int kMaxDescription = 500;

// The controls of each row; the join of rows 3 to 5 is an "and" or an "or"
// static (row 2's is the combination list).
constexpr int kFieldIds[CFilterCriteriaDlg::maxRows] = {1299, 1310, 1314, 1318, 1326};
constexpr int kOperatorIds[CFilterCriteriaDlg::maxRows] = {1300, 1311, 1315, 1319, 1327};
constexpr int kValueIds[CFilterCriteriaDlg::maxRows] = {1301, 1312, 1316, 1320, 1328};
// Rows 0 and 1 have no join static; their 0 entries are never read, because ShowRow and LayOutRows
// look these up only for rows above 1.
constexpr int kAndIds[CFilterCriteriaDlg::maxRows] = {0, 0, 1313, 1317, 1329};
constexpr int kOrIds[CFilterCriteriaDlg::maxRows] = {0, 0, 1322, 1324, 1325};

// What moves when a row comes or goes.
constexpr int kLowerIds[] = {IDC_EXTEND,
                             IDC_SHRINK,
                             IDC_THEN,
                             IDC_ACTION,
                             IDC_TARGET_FOLDER,
                             IDC_BLOCK_WARNING,
                             IDC_DESCRIPTION_LABEL,
                             IDC_DESCRIPTION,
                             IDOK,
                             IDCANCEL,
                             ID_HELP};

// The rows' lists show the codes in their order; a code the list has no
// entry for shows the first.
int FieldEntry(int nCode) { return nCode >= 1 && nCode < CRITERIA_FIELD_COUNT ? nCode : 0; }
// FieldEntry keeps codes 1 to CRITERIA_FIELD_COUNT - 1, and 0, negative or larger codes show entry
// 0; for operators, only code 1 maps to the second entry and every other code shows the first.
int OperatorEntry(int nCode) { return nCode == 1 ? 1 : 0; }

}  // namespace

// One range handler covers every list whose id lies between the block warning and the last row's
// "and" static; OnListChange tells them apart by id.
BEGIN_MESSAGE_MAP(CFilterCriteriaDlg, CDialog)
ON_BN_CLICKED(IDC_EXTEND, OnExtend)
ON_BN_CLICKED(IDC_SHRINK, OnShrink)
ON_BN_CLICKED(IDC_ADD_FOLDERS, OnAddFolders)
ON_BN_CLICKED(IDC_STATUS_ON, OnStatusOn)
ON_BN_CLICKED(IDC_STATUS_OFF, OnStatusOff)
ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_BLOCK_WARNING, 1329, OnListChange)
END_MESSAGE_MAP()

CFilterCriteriaDlg::CFilterCriteriaDlg(CWnd* pParent, CWnd* pMailFrame, CFilterRule* pRule,
                                       const CObList* pRules, CMailFilterDocument* pDoc)
    : CDialog(IDD, pParent), m_pMailFrame(pMailFrame), m_pRule(pRule), m_pRules(pRules), m_pDoc(pDoc) {}

void CFilterCriteriaDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FILTER_NAME, m_editName);
  for (int i = 0; i < maxRows; ++i) {
    DDX_Control(pDX, kFieldIds[i], m_fieldLists[i]);
    DDX_Control(pDX, kOperatorIds[i], m_operatorLists[i]);
    DDX_Control(pDX, kValueIds[i], m_editValues[i]);
  }
  DDX_Control(pDX, IDC_COMBINATION, m_combinationList);
  DDX_Control(pDX, IDC_ACTION, m_actionList);
  DDX_Control(pDX, IDC_TARGET_FOLDER, m_folderList);
  DDX_Control(pDX, IDC_CONDITION_FRAME, m_frame);
  // The description is the only text exchanged as data: UpdateData(TRUE) copies it into
  // m_strDescription and fails when it is longer than kMaxDescription.
  DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
  DDV_MaxChars(pDX, m_strDescription, kMaxDescription);
}

BOOL CFilterCriteriaDlg::OnInitDialog() {
  // A rule without conditions is treated as new.
  const BOOL bNew = m_pRule->conditionCount <= 0;
  // Set before the base OnInitDialog, because its data exchange puts this value into the edit.
  if (!bNew) m_strDescription = m_pRule->description;
  CDialog::OnInitDialog();
  if (!m_pDoc) m_pDoc = GetMailFilterDocument();
  // Rows 1 and up are placed from row 0's template position, then hidden until ExtendCriteria
  // shows them.
  LayOutRows();
  for (int row = 1; row < maxRows; ++row) ShowRow(row, FALSE);
  GetDlgItem(IDC_BLOCK_WARNING)->ShowWindow(SW_HIDE);

  m_editName.SetWindowText(AfxLoadString(IDS_FILTER_UNTITLED));
  for (int i = 0; i < maxRows; ++i) {
    // One entry per string id from subject to cc, in order, so an entry's index is the field code
    // that FieldEntry passes through.
    for (UINT id = IDS_FILTER_FIELD_SUBJECT; id <= IDS_FILTER_FIELD_CC; ++id)
      m_fieldLists[i].AddString(AfxLoadString(id));
    m_operatorLists[i].AddString(AfxLoadString(IDS_FILTER_OP_CONTAINS));
    m_operatorLists[i].AddString(AfxLoadString(IDS_FILTER_OP_NOT_CONTAINS));
    m_fieldLists[i].SetCurSel(0);
    m_operatorLists[i].SetCurSel(0);
    m_fields[i] = 0;
    m_operators[i] = 0;
  }
  m_combinationList.AddString(AfxLoadString(IDS_FILTER_COMBINE_AND));
  m_combinationList.AddString(AfxLoadString(IDS_FILTER_COMBINE_OR));
  m_combinationList.SetCurSel(0);
  m_actionList.AddString(AfxLoadString(IDS_FILTER_ACTION_MOVE));
  m_actionList.AddString(AfxLoadString(IDS_FILTER_ACTION_BLOCK));
  m_actionList.SetCurSel(0);
  m_nCombination = CRITERIA_COMBINE_AND;
  m_nAction = CRITERIA_ACTION_MOVE;
  m_strFolder = "Inbox";
  FillFolders();
  SelectTargetFolder();

  // A new rule starts with one enabled row and cannot shrink.
  if (bNew) {
    m_nRows = 1;
    m_nEnabled = 1;
    CheckDlgButton(IDC_STATUS_ON, BST_CHECKED);
    GetDlgItem(IDC_SHRINK)->EnableWindow(FALSE);
    return TRUE;
  }
  // Remembered so that OnOK does not question the rule's own unchanged name as a duplicate.
  m_strOpeningName = m_pRule->name;
  m_editName.SetWindowText(m_pRule->name);
  // The filter engine reads every value but 1 as "or".
  if (m_pRule->combination != CRITERIA_COMBINE_AND) {
    m_nCombination = CRITERIA_COMBINE_OR;
    m_combinationList.SetCurSel(1);
  }
  // A count above maxRows is cut to maxRows.
  int count = m_pRule->conditionCount < maxRows ? m_pRule->conditionCount : maxRows;
  // Each row from 1 up is opened with ExtendCriteria, which shows it, updates the buttons and
  // grows the window, before its values are set; row 0 is always visible.
  for (int row = 1; row < count; ++row) {
    ExtendCriteria();
    ShowCondition(row, m_pRule->fields[row], m_pRule->operators[row], m_pRule->values[row]);
  }
  ShowCondition(0, m_pRule->fields[0], m_pRule->operators[0], m_pRule->values[0]);
  if (count == 1) GetDlgItem(IDC_SHRINK)->EnableWindow(FALSE);
  m_nEnabled = m_pRule->enabled ? 1 : 0;
  CheckDlgButton(IDC_STATUS_ON, m_nEnabled ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_STATUS_OFF, m_nEnabled ? BST_UNCHECKED : BST_CHECKED);
  m_strFolder = m_pRule->folder;
  SelectTargetFolder();
  // Any action code other than block is shown as move.
  SetAction(m_pRule->action == CRITERIA_ACTION_BLOCK ? CRITERIA_ACTION_BLOCK : CRITERIA_ACTION_MOVE);
  return TRUE;
}

void CFilterCriteriaDlg::ShowCondition(int row, int nField, int nOperator, const CString& value) {
  // Only codes the lists can show are kept, so OnOK writes back the entry on screen rather than an
  // unknown code.
  m_fields[row] = FieldEntry(nField);
  m_operators[row] = OperatorEntry(nOperator);
  m_fieldLists[row].SetCurSel(m_fields[row]);
  m_operatorLists[row].SetCurSel(m_operators[row]);
  m_editValues[row].SetWindowText(value);
}

int CFilterCriteriaDlg::GetRowHeight() {
  CRect r;
  GetDlgItem(kFieldIds[1])->GetWindowRect(&r);
  // Row 1's field list height plus a 3-pixel gap; for example, a 21-pixel list gives a 24-pixel
  // step.
  return r.Height() + 3;
}

void CFilterCriteriaDlg::LayOutRows() {
  const int h = GetRowHeight();
  auto rectOf = [this](int id) {
    CRect r;
    GetDlgItem(id)->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
  };
  const CRect ifMessage = rectOf(IDC_IF_MESSAGE);
  const CRect firstField = rectOf(kFieldIds[0]);
  for (int row = 1; row < maxRows; ++row) {
    // Each of a row's three controls takes row 0's rectangle shifted down by row * h, so row 3
    // sits 3h below row 0.
    for (const int* ids : {kFieldIds, kOperatorIds, kValueIds}) {
      CRect r = rectOf(ids[0]);
      r.OffsetRect(0, row * h);
      GetDlgItem(ids[row])->MoveWindow(&r);
    }
    // The joins keep their own width; the list lines up with the row's
    // lists, the words with "If message".
    auto place = [&](int id, int top) {
      CRect r = rectOf(id);
      // Only the top moves; left and width stay as the template set them.
      r.OffsetRect(0, top - r.top);
      GetDlgItem(id)->MoveWindow(&r);
    };
    if (row == 1) {
      // The combination list is aligned with row 1's field list.
      place(IDC_COMBINATION, firstField.top + h);
    } else {
      place(kAndIds[row], ifMessage.top + row * h);
      place(kOrIds[row], ifMessage.top + row * h);
    }
  }
}

void CFilterCriteriaDlg::ShowRow(int row, BOOL bShow) {
  const int nCmd = bShow ? SW_SHOW : SW_HIDE;
  for (int id : {kFieldIds[row], kOperatorIds[row], kValueIds[row]}) GetDlgItem(id)->ShowWindow(nCmd);
  if (row == 1) {
    m_combinationList.ShowWindow(nCmd);
  } else if (row > 1) {
    // Only one join static of a row shows, chosen by the current combination; a hidden row shows
    // neither.
    BOOL bAnd = m_nCombination == CRITERIA_COMBINE_AND;
    GetDlgItem(kAndIds[row])->ShowWindow(bShow && bAnd ? SW_SHOW : SW_HIDE);
    GetDlgItem(kOrIds[row])->ShowWindow(bShow && !bAnd ? SW_SHOW : SW_HIDE);
  }
}

void CFilterCriteriaDlg::MoveLowerPart(int dy) {
  CRect r;
  m_frame.GetWindowRect(&r);
  ScreenToClient(&r);
  // The frame around the conditions changes only at its bottom, by dy.
  r.bottom += dy;
  m_frame.MoveWindow(&r);
  // The controls below the rows shift by dy; an id the template lacks is skipped.
  for (int id : kLowerIds) {
    CWnd* pItem = GetDlgItem(id);
    if (!pItem) continue;
    pItem->GetWindowRect(&r);
    ScreenToClient(&r);
    r.OffsetRect(0, dy);
    pItem->MoveWindow(&r);
  }
  // The client area grows by dy. The window layer may take a top-level
  // window's size as that of its inside rather than its frame's, so the
  // size is checked and put right once.
  CRect client;
  GetClientRect(&client);
  const CSize wanted(client.Width(), client.Height() + dy);
  GetWindowRect(&r);
  CSize size(r.Width(), r.Height() + dy);
  // At most two passes: the first sets the frame size, the second adds what the client area still
  // lacks. For example, if a 300-pixel client should become 324 but comes out at 316, the frame
  // grows by 8 more.
  for (int pass = 0; pass < 2; ++pass) {
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(&client);
    if (client.Size() == wanted) break;
    size += wanted - client.Size();
  }
  Invalidate();
}

void CFilterCriteriaDlg::ExtendCriteria() {
  if (m_nRows >= maxRows) return;
  // m_nRows is the index of the next hidden row, so that row is shown before the count rises.
  ShowRow(m_nRows, TRUE);
  // Going from one row to two enables shrinking; reaching maxRows disables extending.
  if (m_nRows == 1) GetDlgItem(IDC_SHRINK)->EnableWindow(TRUE);
  if (m_nRows == maxRows - 1) GetDlgItem(IDC_EXTEND)->EnableWindow(FALSE);
  ++m_nRows;
  // The lower part moves by one row height after the count has changed.
  MoveLowerPart(GetRowHeight());
}

void CFilterCriteriaDlg::ShrinkCriteria() {
  if (m_nRows <= 1) return;
  // The row's codes and value stay in its controls for when it comes back.
  ShowRow(m_nRows - 1, FALSE);
  // Going back to one row disables shrinking; leaving maxRows enables extending again.
  if (m_nRows == 2) GetDlgItem(IDC_SHRINK)->EnableWindow(FALSE);
  if (m_nRows == maxRows) GetDlgItem(IDC_EXTEND)->EnableWindow(TRUE);
  --m_nRows;
  MoveLowerPart(-GetRowHeight());
}

void CFilterCriteriaDlg::OnExtend() { ExtendCriteria(); }

void CFilterCriteriaDlg::OnShrink() { ShrinkCriteria(); }

void CFilterCriteriaDlg::SetCombination(int nCombination) {
  m_nCombination = nCombination;
  // Only visible rows from 2 up are shown again, which swaps their "and" or "or"; hidden rows stay
  // hidden.
  for (int row = 2; row < m_nRows; ++row) ShowRow(row, TRUE);
}

void CFilterCriteriaDlg::SetAction(int nAction) {
  m_nAction = nAction;
  m_actionList.SetCurSel(nAction);
  m_folderList.ShowWindow(nAction == CRITERIA_ACTION_BLOCK ? SW_HIDE : SW_SHOW);
  GetDlgItem(IDC_BLOCK_WARNING)->ShowWindow(nAction == CRITERIA_ACTION_BLOCK ? SW_SHOW : SW_HIDE);
}

void CFilterCriteriaDlg::OnListChange(UINT nID) {
  for (int i = 0; i < maxRows; ++i) {
    if (static_cast<int>(nID) == kFieldIds[i]) {
      int sel = m_fieldLists[i].GetCurSel();
      // No selection is stored as CRITERIA_FIELD_COUNT, a code outside the list's range; for an
      // operator it is stored as 2.
      m_fields[i] = sel < 0 ? CRITERIA_FIELD_COUNT : sel;
      return;
    }
    if (static_cast<int>(nID) == kOperatorIds[i]) {
      int sel = m_operatorLists[i].GetCurSel();
      m_operators[i] = sel < 0 ? 2 : sel;
      return;
    }
  }
  switch (nID) {
    case IDC_COMBINATION: {
      int sel = m_combinationList.GetCurSel();
      // SetCombination is called only on a real change, so choosing the same entry again redraws
      // nothing.
      if (sel == 1 && m_nCombination == CRITERIA_COMBINE_AND) SetCombination(CRITERIA_COMBINE_OR);
      if (sel == 0 && m_nCombination == CRITERIA_COMBINE_OR) SetCombination(CRITERIA_COMBINE_AND);
      break;
    }
    case IDC_ACTION:
      // Entry 1 means block; anything else, including no selection, means move.
      SetAction(m_actionList.GetCurSel() == 1 ? CRITERIA_ACTION_BLOCK : CRITERIA_ACTION_MOVE);
      break;
    case IDC_TARGET_FOLDER:
      // With no selection, the previous folder name is kept.
      if (int sel = m_folderList.GetCurSel(); sel >= 0) m_folderList.GetLBText(sel, m_strFolder);
      break;
    default:
      break;
  }
}

void CFilterCriteriaDlg::OnStatusOn() {
  m_nEnabled = 1;
  CheckDlgButton(IDC_STATUS_ON, BST_CHECKED);
  CheckDlgButton(IDC_STATUS_OFF, BST_UNCHECKED);
}

void CFilterCriteriaDlg::OnStatusOff() {
  m_nEnabled = 0;
  CheckDlgButton(IDC_STATUS_OFF, BST_CHECKED);
  CheckDlgButton(IDC_STATUS_ON, BST_UNCHECKED);
}

void CFilterCriteriaDlg::FillFolders() {
  m_folderList.ResetContent();
  // Without a document the list stays empty, and SelectTargetFolder then finds nothing.
  if (!m_pDoc) return;
  std::vector<CMailFolder*> folders;
  m_pDoc->GetFolders(folders);
  for (CMailFolder* pFolder : folders) {
    const CString& name = pFolder->GetName();
    // A filter copies into the user's folders: never into a server's
    // message database, nor into the folders of outgoing mail.
    if (pFolder->IsKindOf(RUNTIME_CLASS(CPopServer)) || name == "DB" || name == "Outbox" || name == "SentMsg")
      continue;
    m_folderList.AddString(name);
  }
}

void CFilterCriteriaDlg::SelectTargetFolder() {
  // If neither the wanted name nor "Inbox" is listed, index is -1, so the list shows no selection
  // while m_strFolder stays "Inbox".
  int index = m_folderList.FindStringExact(-1, m_strFolder);
  if (index < 0) {
    m_strFolder = "Inbox";
    index = m_folderList.FindStringExact(-1, m_strFolder);
  }
  m_folderList.SetCurSel(index);
}

void CFilterCriteriaDlg::OnAddFolders() {
  // SendMessage returns only after the folder setup has finished, so the refill below includes any
  // folder it added.
  if (m_pMailFrame) m_pMailFrame->SendMessage(WM_COMMAND, ID_MAIL_FOLDER_SETUP);
  FillFolders();
  SelectTargetFolder();
}

void CFilterCriteriaDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  CString name;
  m_editName.GetWindowText(name);
  // The duplicate check runs for a new rule or a renamed one; a rename that changes only the case
  // is not checked.
  if (m_pRules && (m_strOpeningName.IsEmpty() || m_strOpeningName.CompareNoCase(name) != 0)) {
    for (POSITION pos = m_pRules->GetHeadPosition(); pos;) {
      const auto* pOther = static_cast<const CFilterRule*>(m_pRules->GetNext(pos));
      // Names are compared without regard to case; the first match asks once, and answering No
      // keeps the dialog open.
      if (pOther->name.CompareNoCase(name) != 0) continue;
      CString question;
      question.Format(AfxLoadString(IDS_FILTER_DUPLICATE_NAME), name.c_str());
      if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      break;
    }
  }
  m_pRule->name = name;
  m_pRule->enabled = m_nEnabled;
  // Only the visible rows are written; the rule's entries past m_nRows keep whatever they held.
  m_pRule->conditionCount = m_nRows;
  m_pRule->combination = m_nCombination;
  for (int i = 0; i < m_nRows; ++i) {
    m_pRule->fields[i] = m_fields[i];
    m_pRule->operators[i] = m_operators[i];
    m_editValues[i].GetWindowText(m_pRule->values[i]);
  }
  m_pRule->action = m_nAction;
  m_pRule->folder = m_strFolder;
  m_pRule->description = m_strDescription;
  EndDialog(IDOK);
}
