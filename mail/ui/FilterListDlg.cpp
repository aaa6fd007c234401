/*
 * Shows the mail document's filters in a node list control and turns the dialog's buttons into
 * edits of a list of owned CFilterRule copies. On open, each criteria object of the document
 * becomes a rule. Each add, edit, delete, move or toggle changes that list, then rebuilds every
 * row with Fill and reselects a row by index, since Fill drops the old rows. OK turns the rules
 * back into criteria in list order. Rows hold rule pointers as node data, so rows must go before
 * rules. The two move buttons are owner-drawn from eight bitmaps.
 */
#include "mail/ui/FilterListDlg.h"

#include <algorithm>

#include "mail/store/Criteria.h"
#include "mail/store/FilterRule.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "mail/store/MailboxPaths.h"
#include "mail/ui/FilterCriteriaDlg.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"

namespace {

// Control ids of the dialog template; the message map and GetDlgItem calls use them.
constexpr int IDC_FILTER_ADD = 1263;
constexpr int IDC_FILTER_EDIT = 1264;
constexpr int IDC_FILTER_HEADER = 1286;
constexpr int IDC_FILTER_DELETE = 1287;
constexpr int IDC_FILTER_UP = 1293;
constexpr int IDC_FILTER_DOWN = 1294;
constexpr int IDC_FILTER_DESCRIPTION = 1307;
constexpr int IDC_FILTER_LIST = 1315;

constexpr UINT kActiveBitmap = 315;
constexpr UINT kInactiveBitmap = 316;
constexpr int kImageTag = 100;

// The move buttons' pictures (21 by 29), per button in the order disabled,
// pressed, focused, normal.
constexpr UINT kMoveBitmaps[8] = {24616, 24615, 24618, 24614, 24619, 24620, 24621, 24622};
constexpr int kMoveWidth = 21;
constexpr int kMoveHeight = 29;

// A library call of the fill failed.
void Check(int result) {
  // Every nonzero library result becomes a memory exception, so Fill's single catch handles any
  // failed step of the fill alike.
  if (result != 0) AfxThrowMemoryException();
}

}  // namespace

// Filter list control -----------------------------------------------------------

IMPLEMENT_DYNAMIC(CFilterListCtrl, CNodeCtrl)

BEGIN_MESSAGE_MAP(CFilterListCtrl, CNodeCtrl)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CFilterListCtrl::CFilterListCtrl() = default;

CFilterListCtrl::~CFilterListCtrl() = default;

BOOL CFilterListCtrl::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  SetImageSize(0, 16, 16, 1);
  SetTreeMode();
  SetSpacingA(4);
  SetSpacingB(4);
  int n = GetLayoutMetric();
  SetLayoutMetrics(n, n);
  SetTimeoutMs(500);
  m_bmpActive.DeleteObject();
  m_bmpInactive.DeleteObject();
  m_bmpActive.LoadBitmap(kActiveBitmap);
  m_bmpInactive.LoadBitmap(kInactiveBitmap);
  // A failed AddImage (negative) falls back to image 0, so SetListImage never gets a negative
  // index.
  m_nActiveImage = std::max(AddImage(-1, kImageTag, m_bmpActive, nullptr, 1), 0);
  m_nInactiveImage = std::max(AddImage(-1, kImageTag, m_bmpInactive, nullptr, 1), 0);
  return TRUE;
}

// Allocates one node list entry per rule, sets its text, data (the rule pointer) and picture, then
// inserts all entries as root nodes at once. If a step fails, the catch frees the list:
// FreeNodeList on the success path is only reached after InsertRootNodes succeeded, so the list is
// never freed twice.
void CFilterListCtrl::Fill(const CObList& rules, BOOL bSelectTop) {
  DeleteAllNodes();
  int count = static_cast<int>(rules.GetCount());
  if (count > 0) {
    PCTNODELIST list = nullptr;
    try {
      list = AllocNodeList(count);
      if (!list) AfxThrowMemoryException();
      int entry = 0;
      for (POSITION pos = rules.GetHeadPosition(); pos; ++entry) {
        auto* pRule = static_cast<CFilterRule*>(rules.GetNext(pos));
        Check(SetListText(list, entry, pRule->name.GetLength(), pRule->name, 0));
        Check(SetListData(list, entry, 0, pRule));
        Check(SetListImage(list, entry, 0, pRule->enabled ? m_nActiveImage : m_nInactiveImage, 0));
      }
      Check(InsertRootNodes(count, list));
      FreeNodeList(list);
    } catch (CException* e) {
      e->Delete();
      if (list) FreeNodeList(list);
    }
  }
  // SelectRow ignores row 0 when there are no rows, so an empty rule list selects nothing.
  if (bSelectTop && !GetSelectedNode()) SelectRow(0);
}

CFilterRule* CFilterListCtrl::GetSelectedRule() {
  PCTNODE node = GetSelectedNode();
  return node ? static_cast<CFilterRule*>(GetNodeData(node)) : nullptr;
}

int CFilterListCtrl::IndexOf(const CFilterRule* pRule) {
  int count = GetNodeCount();
  for (int row = 0; row < count; ++row)
    if (GetNodeData(GetNodeAtIndex(row)) == pRule) return row;
  // A rule that is not shown yields row 0, the same as the top rule.
  return 0;
}

void CFilterListCtrl::SelectRow(int row) {
  if (row < 0 || row >= GetNodeCount()) return;
  SetCaretIndex(row);
  SelectIndex(row, 1);
}

int CFilterListCtrl::OnNodeActivate() {
  if (m_pOwner) m_pOwner->EditSelected();
  return 0;
}

int CFilterListCtrl::OnNodeSelect() {
  // Counts every select report so OnLButtonDown can tell whether the default click handling
  // already reported one.
  ++m_nSelectReports;
  CFilterRule* pRule = GetSelectedRule();
  if (!pRule) return 1;
  if (!m_pOwner) return 0;
  // A click off the label is on the picture: the rule's enabled flag flips, and since Fill drops
  // all rows, the row found before the refill is selected again.
  if (!IsEventOnLabel()) {
    int row = IndexOf(pRule);
    pRule->enabled = pRule->enabled ? 0 : 1;
    Fill(m_pOwner->GetRules(), FALSE);
    SelectRow(row);
  }
  m_pOwner->UpdateButtons();
  return 0;
}

void CFilterListCtrl::OnLButtonDown(UINT, CPoint point) {
  int reports = m_nSelectReports;
  Default();
  // The default handling may have reported the click itself, or closed the window; only a click
  // that changed nothing goes on.
  if (m_nSelectReports != reports || !::IsWindow(m_hWnd)) return;
  if (HitTest(point.x, point.y) && GetEventNode() == GetSelectedNode()) OnNodeSelect();
}

// Filter list dialog -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFilterListDlg, CDialog)
ON_BN_CLICKED(IDC_FILTER_ADD, OnAdd)
ON_BN_CLICKED(IDC_FILTER_EDIT, OnEdit)
ON_BN_CLICKED(IDC_FILTER_DELETE, OnDelete)
ON_BN_CLICKED(IDC_FILTER_UP, OnMoveUp)
ON_BN_DOUBLECLICKED(IDC_FILTER_UP, OnMoveUp)
ON_BN_CLICKED(IDC_FILTER_DOWN, OnMoveDown)
ON_BN_DOUBLECLICKED(IDC_FILTER_DOWN, OnMoveDown)
ON_WM_DESTROY()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CFilterListDlg::CFilterListDlg(CWnd* pMailFrame, CMailFilterDocument* pDoc)
    : CDialog(IDD, pMailFrame), m_pMailFrame(pMailFrame), m_pDoc(pDoc) {}

CFilterListDlg::~CFilterListDlg() { DeleteRules(); }

void CFilterListDlg::DeleteRules() {
  for (POSITION pos = m_rules.GetHeadPosition(); pos;) delete m_rules.GetNext(pos);
  m_rules.RemoveAll();
}

// The first maxConditions items go into the fixed arrays and any further ones into moreConditions,
// so MakeCriteria can give the document back every item.
CFilterRule* CFilterListDlg::MakeRule(const CCriteria& criteria) {
  auto* pRule = new CFilterRule;
  pRule->name = criteria.GetName();
  pRule->enabled = criteria.IsEnabled();
  pRule->combination = criteria.GetCombination();
  pRule->action = criteria.GetAction();
  pRule->folder = criteria.GetFolder();
  pRule->description = criteria.GetDescription();
  pRule->conditionCount = std::min(criteria.GetItemCount(), static_cast<int>(CFilterRule::maxConditions));
  for (int i = 0; i < pRule->conditionCount; ++i) {
    const CCriteriaItem* pItem = criteria.GetItemAt(i);
    pRule->fields[i] = pItem->GetField();
    pRule->operators[i] = pItem->GetOperator();
    pRule->values[i] = pItem->GetValue();
  }
  for (int i = pRule->conditionCount; i < criteria.GetItemCount(); ++i) {
    const CCriteriaItem* pItem = criteria.GetItemAt(i);
    pRule->moreConditions.push_back({pItem->GetField(), pItem->GetOperator(), pItem->GetValue()});
  }
  return pRule;
}

CCriteria* CFilterListDlg::MakeCriteria(const CFilterRule& rule) {
  auto* pCriteria = new CCriteria;
  pCriteria->SetEnabled(rule.enabled);
  pCriteria->SetCombination(rule.combination);
  pCriteria->SetName(rule.name);
  pCriteria->SetAction(rule.action);
  pCriteria->SetFolder(rule.folder);
  pCriteria->SetDescription(rule.description);
  // The count is clamped to the arrays' range, and the extra conditions follow it: 5 conditions
  // and 2 more give 7 items, the extra ones at 5 and 6.
  int count = std::clamp(rule.conditionCount, 0, static_cast<int>(CFilterRule::maxConditions));
  pCriteria->SetItemCount(count + static_cast<int>(rule.moreConditions.size()));
  for (int i = 0; i < count; ++i) {
    CCriteriaItem* pItem = pCriteria->GetItemAt(i);
    pItem->SetField(rule.fields[i]);
    pItem->SetOperator(rule.operators[i]);
    pItem->SetValue(rule.values[i]);
  }
  for (const CFilterRule::Condition& more : rule.moreConditions) {
    CCriteriaItem* pItem = pCriteria->GetItemAt(count++);
    pItem->SetField(more.field);
    pItem->SetOperator(more.op);
    pItem->SetValue(more.value);
  }
  return pCriteria;
}

BOOL CFilterListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without a document the dialog closes at once with IDCANCEL.
  if (!m_pDoc) m_pDoc = GetMailFilterDocument();
  if (!m_pDoc) {
    TRACE("the filter list needs the open mail document\n");
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_strHeader = AfxLoadString(IDS_FILTER_LIST_HEADER);
  SetDlgItemText(IDC_FILTER_HEADER, m_strHeader);
  int count = m_pDoc->GetCriteriaCount();
  for (int i = 0; i < count; ++i)
    if (const CCriteria* pCriteria = m_pDoc->GetCriteriaAt(i)) m_rules.AddTail(MakeRule(*pCriteria));
  for (int i = 0; i < 8; ++i) m_moveBitmaps[i].LoadBitmap(kMoveBitmaps[i]);
  // OnNodeSelect does nothing for the owner while m_pOwner is null, so the owner is set before the
  // rows are filled.
  m_list.SetOwnerDlg(this);
  m_list.AttachDlgItem(this, IDC_FILTER_LIST);
  m_list.Fill(m_rules, TRUE);
  UpdateButtons();
  return TRUE;
}

void CFilterListDlg::UpdateButtons() {
  int count = static_cast<int>(m_rules.GetCount());
  GetDlgItem(IDC_FILTER_EDIT)->EnableWindow(count > 0);
  GetDlgItem(IDC_FILTER_DELETE)->EnableWindow(count > 0);
  CFilterRule* pSelected = m_list.GetSelectedRule();
  // With no selection the row is -1, which equals neither 0 nor count - 1.
  int row = pSelected ? m_list.IndexOf(pSelected) : -1;
  BOOL bUp = count >= 2 && row != 0;
  BOOL bDown = count >= 2 && row != count - 1;
  GetDlgItem(IDC_FILTER_UP)->EnableWindow(bUp);
  GetDlgItem(IDC_FILTER_DOWN)->EnableWindow(bDown);
  CString description = pSelected ? pSelected->description : CString();
  // The description control is only rewritten when the text changed.
  if (description != m_strDescription) {
    m_strDescription = description;
    SetDlgItemText(IDC_FILTER_DESCRIPTION, m_strDescription);
  }
}

BOOL CFilterListDlg::RunCriteriaDlg(CFilterRule* pRule) {
  // The dialog gets the working rules to check the new name against.
  CFilterCriteriaDlg dlg(this, m_pMailFrame, pRule, &m_rules, m_pDoc);
  return dlg.DoModal() == IDOK;
}

void CFilterListDlg::OnAdd() {
  auto* pRule = new CFilterRule;
  BOOL bWasEmpty = m_rules.IsEmpty();
  int row = m_list.GetSelectedIndex();
  if (RunCriteriaDlg(pRule)) {
    m_rules.AddTail(pRule);
    m_list.Fill(m_rules, FALSE);
    // The new rule is at the end, but the row selected before stays selected; only a list that was
    // empty selects the new row 0.
    m_list.SelectRow(bWasEmpty ? 0 : row);
  } else {
    delete pRule;
  }
  UpdateButtons();
}

void CFilterListDlg::EditSelected() {
  CFilterRule* pSelected = m_list.GetSelectedRule();
  if (!pSelected) return;
  int row = m_list.IndexOf(pSelected);
  // The criteria dialog edits a copy; only OK copies it back, so Cancel leaves the rule as it was.
  CFilterRule copy;
  copy.CopyFrom(pSelected);
  if (RunCriteriaDlg(&copy)) pSelected->CopyFrom(&copy);
  m_list.Fill(m_rules, FALSE);
  m_list.SelectRow(row);
  UpdateButtons();
}

void CFilterListDlg::OnEdit() { EditSelected(); }

void CFilterListDlg::OnDelete() {
  CFilterRule* pSelected = m_list.GetSelectedRule();
  if (!pSelected) return;
  int row = m_list.IndexOf(pSelected);
  if (POSITION pos = m_rules.Find(pSelected)) m_rules.RemoveAt(pos);
  delete pSelected;
  m_list.Fill(m_rules, FALSE);
  int count = static_cast<int>(m_rules.GetCount());
  // After the delete the same row index is selected, or the last row when the deleted one was
  // last; with no rules left, -1 selects nothing.
  m_list.SelectRow(row < count ? row : count - 1);
  UpdateButtons();
}

void CFilterListDlg::MoveSelected(int delta) {
  int count = static_cast<int>(m_rules.GetCount());
  CFilterRule* pSelected = m_list.GetSelectedRule();
  if (count < 2 || !pSelected) return;
  int row = m_list.IndexOf(pSelected);
  if ((delta < 0 && row == 0) || (delta > 0 && row == count - 1)) return;
  POSITION pos = m_rules.Find(pSelected);
  if (!pos) return;
  // After the removal, row - 1 is the neighbour above and row is the neighbour below. Rules A, B,
  // C with B (row 1) moved down: removing B leaves A, C; inserting after index 1 (C) gives A, C,
  // B.
  m_rules.RemoveAt(pos);
  if (delta < 0)
    m_rules.InsertBefore(m_rules.FindIndex(row - 1), pSelected);
  else
    m_rules.InsertAfter(m_rules.FindIndex(row), pSelected);
  m_list.Fill(m_rules, FALSE);
  m_list.SelectRow(m_list.IndexOf(pSelected));
  UpdateButtons();
}

void CFilterListDlg::OnMoveUp() { MoveSelected(-1); }

void CFilterListDlg::OnMoveDown() { MoveSelected(+1); }

void CFilterListDlg::OnOK() {
  // The document's filters are replaced in list order, since the order is the order they are
  // tried.
  m_pDoc->RemoveAllCriteria();
  for (POSITION pos = m_rules.GetHeadPosition(); pos;)
    m_pDoc->AddCriteria(MakeCriteria(*static_cast<const CFilterRule*>(m_rules.GetNext(pos))));
  m_pDoc->SaveCriteria(GetCriteriaPath());
  EndDialog(IDOK);
}

void CFilterListDlg::OnDestroy() {
  // The rows point to the rules: they go first.
  if (::IsWindow(m_list.m_hWnd)) m_list.DeleteAllNodes();
  // DeleteRules empties the list, so the destructor's second call finds nothing to delete.
  DeleteRules();
  CDialog::OnDestroy();
}

void CFilterListDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (nIDCtl != IDC_FILTER_UP && nIDCtl != IDC_FILTER_DOWN) {
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
    return;
  }
  UINT state = lpDrawItemStruct->itemState;
  // Faces per button: disabled 0, pressed 1, focused 2, normal 3; the down button's faces start at
  // 4, so a pressed down button uses bitmap 5.
  int face = (state & ODS_DISABLED) ? 0 : (state & ODS_SELECTED) ? 1 : (state & ODS_FOCUS) ? 2 : 3;
  CBitmap& bitmap = m_moveBitmaps[(nIDCtl == IDC_FILTER_UP ? 0 : 4) + face];
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  if (!pDC || !bitmap.m_hObject) return;
  CDC memDC;
  if (!memDC.CreateCompatibleDC(pDC)) return;
  CBitmap* pOld = memDC.SelectObject(&bitmap);
  const RECT& r = lpDrawItemStruct->rcItem;
  // The picture is copied at its fixed size from its top left to the item's top left, and the old
  // bitmap goes back into the memory DC before the DC is destroyed.
  pDC->BitBlt(r.left, r.top, kMoveWidth, kMoveHeight, &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(pOld);
}
