/*
 * Edits the launch bar's application list through a list box whose line n shows entry n of the
 * bar's list. Each handler that moves, removes or adds entries changes both in the same step and
 * marks the bar changed. Application names are reserved as registry keys under GetToolbarKey; they
 * are created while auto-detecting and deleted on removal. The check-box settings travel through
 * data exchange and are stored only by OnCancel, which also calls SaveApplicationList.
 */
#include "controls/ToolbarConfigDlg.h"

#include <algorithm>

#include "controls/AddAppDlg.h"
#include "controls/AppPropertiesDlg.h"
#include "controls/FindAppDlg.h"
#include "controls/LaunchBar.h"
#include "platform/core/DialogIds.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/DDX.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/RegistryKey.h"
#include "shell/ShellStrings.h"

namespace {

// The arrows' pictures by state: disabled, pressed, focused, normal.
constexpr UINT kUpPictures[4] = {24616, 24615, 24618, 24614};
// Same state order as the up arrow's list; OnDrawItem indexes both from 0 to 3.
constexpr UINT kDownPictures[4] = {24619, 24620, 24621, 24622};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

BEGIN_MESSAGE_MAP(CToolbarConfigDlg, CPictureDialog)
ON_LBN_SELCHANGE(IDC_APP_LIST, OnSelChange)
ON_BN_CLICKED(IDC_MOVE_UP, OnMoveUp)
ON_BN_CLICKED(IDC_MOVE_DOWN, OnMoveDown)
ON_BN_CLICKED(IDC_SELECT_ALL, OnSelectAll)
ON_BN_CLICKED(IDC_DESELECT_ALL, OnDeselectAll)
ON_BN_CLICKED(IDC_REMOVE_APP, OnRemove)
ON_BN_CLICKED(IDC_ADD_MANUALLY, OnAddManually)
ON_BN_CLICKED(IDC_AUTO_DETECT, OnAutoDetect)
ON_BN_CLICKED(IDC_PROPERTIES, OnProperties)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CToolbarConfigDlg::CToolbarConfigDlg(CLaunchBar* pBar, BOOL bAutoDetect, CWnd* pParent, UINT nIDTemplate)
    : CPictureDialog(nIDTemplate, pParent, IDB_LAUNCH_DIALOG_PICTURE),
      m_pBar(pBar),
      m_pEntries(pBar ? &pBar->GetEntryList() : nullptr),
      m_bAutoDetect(bAutoDetect) {
  // WM_INITDIALOG arrives inside Create, so OnInitDialog has already run when the constructor
  // returns.
  if (m_bAutoDetect) Create(nIDTemplate, pParent);
}

CString CToolbarConfigDlg::GetToolbarKey() {
  // The three string resources are joined as they are, with no separator added between them.
  return AfxLoadString(IDS_REGISTRY_ROOT) + AfxLoadString(IDS_BASE_VERSION) +
         AfxLoadString(IDS_REGISTRY_TOOLBAR);
}

BOOL CToolbarConfigDlg::NameInUse(CString strName, BOOL bCreate) {
  // strName is a copy, so the caller's text keeps its marks: '&Notepad' is checked as 'Notepad'.
  strName.Remove('&');
  // A name that cannot be a key of its own is as good as taken.
  if (strName.IsEmpty() || strName.Find('\\') >= 0) return TRUE;
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  const CString key = GetToolbarKey() + "\\" + strName;
  if (reg.KeyExists(key)) return TRUE;
  // Checking and reserving in one call lets AutoDetect claim the name it has just found free.
  if (bCreate) reg.CreateKey(key);
  return FALSE;
}

void CToolbarConfigDlg::DeleteAppKey(const CString& strName) {
  // The same refusals as NameInUse, so only a non-empty, single-level child of the toolbar key can
  // be deleted.
  if (strName.IsEmpty() || strName.Find('\\') >= 0) return;
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  reg.DeleteKey(GetToolbarKey() + "\\" + strName);
}

void CToolbarConfigDlg::MakeNameUnique(CString& rName) {
  int n = rName.GetLength();
  // Examples: 'ab' becomes 'ab1' because it is shorter than three characters; 'Edit' becomes
  // 'Edit1', 'Edit1' becomes 'Edit2', 'Edit9' becomes 'Edit10' and 'Edit99' becomes 'Edit100'.
  if (n < 3 || !IsDigit(rName[n - 1])) {
    rName += "1";
    return;
  }
  int nDigits = IsDigit(rName[n - 2]) ? 2 : 1;
  int nValue = nDigits == 2 ? (rName[n - 2] - '0') * 10 + (rName[n - 1] - '0') : rName[n - 1] - '0';
  CString number;
  number.Format("%d", nValue + 1);
  rName = rName.Left(n - nDigits) + number;
}

// The base bar has no applets, so OnRemove always deletes the removed entry's key.
BOOL CToolbarConfigDlg::IsAppletName(const CString&) { return FALSE; }

void CToolbarConfigDlg::SaveApplicationList() {}

void CToolbarConfigDlg::DoDataExchange(CDataExchange* pDX) {
  CPictureDialog::DoDataExchange(pDX);
  // DDX_Control subclasses the list box on the first exchange, inside CDialog::OnInitDialog;
  // m_listApps cannot be used before that.
  DDX_Control(pDX, IDC_APP_LIST, m_listApps);
  DDX_Check(pDX, IDC_TOOLTIPS, m_nToolTips);
  DDX_Check(pDX, IDC_LARGE_BUTTONS, m_nLargeButtons);
}

BOOL CToolbarConfigDlg::OnInitDialog() {
  // These are set before the base OnInitDialog, whose UpdateData(FALSE) copies them into the check
  // boxes.
  m_nToolTips = g_ToolTipsEnabled;
  m_nLargeButtons = m_pBar ? (m_pBar->GetLargeButtons() != 0) : 0;
  CPictureDialog::OnInitDialog();
  if (m_pEntries) {
    POSITION pos = m_pEntries->GetHeadPosition();
    while (pos)
      m_listApps.AddString(static_cast<CApplicationInfo*>(m_pEntries->GetNext(pos))->m_strDescription);
  }
  UpdateButtons();
  // Runs last, so the list box already holds the existing entries when the detected ones are
  // appended.
  if (m_bAutoDetect) AutoDetect();
  return TRUE;
}

std::vector<int> CToolbarConfigDlg::GetSelectedLines() {
  int nMax = m_pBar ? m_pBar->GetCapacity() : 0;
  // The buffer holds at most the bar's capacity, so no more lines than that are reported. For a
  // single-selection list, GetSelItems returns LB_ERR (-1), which is clamped to an empty result.
  std::vector<int> lines(static_cast<size_t>(std::max(nMax, 0)));
  int nCount = nMax > 0 ? m_listApps.GetSelItems(nMax, lines.data()) : 0;
  lines.resize(static_cast<size_t>(std::max(nCount, 0)));
  std::sort(lines.begin(), lines.end());
  return lines;
}

void CToolbarConfigDlg::UpdateButtons() {
  int nCount = m_listApps.GetCount();
  std::vector<int> selected = GetSelectedLines();
  BOOL bAny = !selected.empty();
  BOOL bOne = selected.size() == 1;
  auto enable = [this](UINT nID, BOOL bEnable) {
    if (CWnd* pItem = GetDlgItem(nID)) pItem->EnableWindow(bEnable);
  };
  enable(IDC_SELECT_ALL, nCount > 0);
  enable(IDC_PROPERTIES, bAny);
  enable(IDC_REMOVE_APP, bAny);
  enable(IDC_DESELECT_ALL, bAny);
  enable(IDC_MOVE_UP, bOne && selected[0] > 0);
  enable(IDC_MOVE_DOWN, bOne && selected[0] < nCount - 1);
}

void CToolbarConfigDlg::OnSelChange() { UpdateButtons(); }

void CToolbarConfigDlg::SetFocusAndDefault(UINT nID) {
  if (CWnd* pItem = GetDlgItem(nID)) GotoDlgCtrl(pItem);
  // The default button is the one Enter presses, so pressing Enter again repeats the move.
  SetDefID(nID);
}

void CToolbarConfigDlg::SwapWithNext(int nPos) {
  POSITION posFirst = m_pEntries->FindIndex(nPos);
  POSITION posSecond = m_pEntries->FindIndex(nPos + 1);
  if (!posFirst || !posSecond) return;
  CObject* pFirst = m_pEntries->GetAt(posFirst);
  m_pEntries->SetAt(posFirst, m_pEntries->GetAt(posSecond));
  m_pEntries->SetAt(posSecond, pFirst);
  CString first, second;
  m_listApps.GetText(nPos, first);
  m_listApps.GetText(nPos + 1, second);
  // Deleting line nPos pulls the next line up, and inserting the old text after it completes the
  // swap: A, B, C with nPos 0 becomes B, A, C.
  m_listApps.DeleteString(nPos);
  m_listApps.InsertString(nPos + 1, first);
  m_pBar->SetChangedByDialog(TRUE);
}

void CToolbarConfigDlg::OnMoveUp() {
  std::vector<int> selected = GetSelectedLines();
  if (selected.size() != 1 || selected[0] == 0) return;
  int nPos = selected[0];
  SwapWithNext(nPos - 1);
  m_listApps.SetSel(-1, FALSE);
  m_listApps.SetSel(nPos - 1, TRUE);
  UpdateButtons();
  // A line moved to the top disables Up, so focus goes to Down and stays off a disabled button.
  SetFocusAndDefault(nPos - 1 == 0 ? IDC_MOVE_DOWN : IDC_MOVE_UP);
}

void CToolbarConfigDlg::OnMoveDown() {
  std::vector<int> selected = GetSelectedLines();
  if (selected.size() != 1 || selected[0] >= m_listApps.GetCount() - 1) return;
  int nPos = selected[0];
  SwapWithNext(nPos);
  m_listApps.SetSel(-1, FALSE);
  m_listApps.SetSel(nPos + 1, TRUE);
  UpdateButtons();
  // Likewise, a line that reaches the bottom hands focus to Up.
  SetFocusAndDefault(nPos + 1 == m_listApps.GetCount() - 1 ? IDC_MOVE_UP : IDC_MOVE_DOWN);
}

void CToolbarConfigDlg::OnSelectAll() {
  m_listApps.SetSel(-1, TRUE);
  UpdateButtons();
}

void CToolbarConfigDlg::OnDeselectAll() {
  m_listApps.SetSel(-1, FALSE);
  UpdateButtons();
}

void CToolbarConfigDlg::OnRemove() {
  std::vector<int> selected = GetSelectedLines();
  int nRemoved = 0;
  BOOL bYesToAll = FALSE;
  for (int nLine : selected) {
    int nPos = nLine - nRemoved;
    CApplicationInfo* pEntry = m_pBar->GetEntryAt(nPos);
    if (!pEntry) continue;
    if (!bYesToAll) {
      CString question;
      AfxFormatString1(question, IDS_REMOVE_APP_QUESTION, pEntry->m_strDescription);
      CRemoveAppDlg ask(question, this);
      INT_PTR nAnswer = ask.DoModal();
      // 'No to All' (IDCANCEL), Esc and a failed DoModal (-1) stop the whole removal; entries
      // already removed stay removed.
      if (nAnswer == IDCANCEL || nAnswer < 0) break;
      // A skipped entry is not counted, so the positions of the lines after it stay correct.
      if (nAnswer == IDNO) continue;
      if (nAnswer == IDC_YES_TO_ALL) bYesToAll = TRUE;
    }
    if (!IsAppletName(pEntry->m_strName)) DeleteAppKey(pEntry->m_strName);
    m_pBar->RemoveEntryAt(nPos);
    m_listApps.DeleteString(nPos);
    ++nRemoved;
  }
  if (nRemoved == 0) return;
  UpdateButtons();
  // Remove and Properties may now be disabled, so focus goes to Done.
  SetFocusAndDefault(IDCANCEL);
  m_pBar->SetChangedByDialog(TRUE);
}

BOOL CToolbarConfigDlg::RefuseWhenFull() {
  if (m_pBar->IsFull() == 0) return FALSE;
  CString count, text;
  count.Format("%d", m_pBar->GetCapacity());
  AfxFormatString1(text, IDS_TOO_MANY_APPS, count);
  AfxMessageBox(text, MB_OK);
  return TRUE;
}

void CToolbarConfigDlg::OnAddManually() {
  if (RefuseWhenFull()) return;
  CAddAppDlg dlg(this, 0, this);
  if (dlg.DoModal() != IDOK) return;
  auto* pEntry = new CApplicationInfo;
  pEntry->m_strApplicationPath = dlg.m_strApplicationPath;
  pEntry->m_strDescription = dlg.m_strDescription;
  pEntry->m_strMenuItem = dlg.m_strMenuItem;
  pEntry->m_strApplicationParameter = dlg.m_strApplicationParameter;
  pEntry->m_strWorkingDirectory = dlg.m_strWorkingDirectory;
  // The name is the menu text without its '&' marks: '&Edit' gives 'Edit'.
  pEntry->m_strName = dlg.m_strMenuItem;
  pEntry->m_strName.Remove('&');
  int nSlash = pEntry->m_strApplicationPath.ReverseFind('/');
  // Without a working directory, the path up to its last '/' is used: '/opt/tools/run' gives
  // '/opt/tools'. A path with no '/' leaves the directory empty.
  if (pEntry->m_strWorkingDirectory.IsEmpty() && nSlash >= 0)
    pEntry->m_strWorkingDirectory = pEntry->m_strApplicationPath.Left(nSlash);
  m_pEntries->AddTail(pEntry);
  m_listApps.AddString(pEntry->m_strDescription);
  m_pBar->SetChangedByDialog(TRUE);
  UpdateButtons();
}

void CToolbarConfigDlg::OnAutoDetect() { AutoDetect(); }

void CToolbarConfigDlg::AutoDetect() {
  if (RefuseWhenFull()) return;
  CStringList paths, descriptions;
  int nLongest = 0;
  {
    CFindAppDlg find(this, m_pBar, &paths, &descriptions, &nLongest, CFindAppDlg::kAutomatic, nullptr);
    // In automatic mode the finder fills paths, descriptions and nLongest while it is constructed;
    // its window is destroyed before the results are used.
    find.DestroyWindow();
  }
  if (paths.IsEmpty()) return;
  // Counts how many found programs would go past the capacity: a capacity of 20, 15 entries and 8
  // found give 3. The result is zero or negative when all of them fit.
  int nExcess = m_pEntries->GetCount() + paths.GetCount() - m_pBar->GetCapacity();
  CAutoDetectDlg choose(&paths, &descriptions, nExcess, nLongest, this);
  if (choose.DoModal() != IDOK) return;
  POSITION posPath = paths.GetHeadPosition();
  POSITION posDescription = descriptions.GetHeadPosition();
  // Paths and descriptions are walked in step, stopping at the end of the shorter list.
  while (posPath && posDescription) {
    auto* pEntry = new CApplicationInfo;
    pEntry->m_strApplicationPath = paths.GetNext(posPath);
    pEntry->m_strDescription = descriptions.GetNext(posDescription);
    CString name = AfxPathBaseName(pEntry->m_strApplicationPath).Left(255);
    int nDot = name.Find('.');
    // The name is cut at the first dot: 'my.tool.exe' gives 'my'. '.rc' gives an empty name, which
    // NameInUse treats as taken, so MakeNameUnique turns it into '1'.
    if (nDot >= 0) name = name.Left(nDot);
    while (NameInUse(name, FALSE)) MakeNameUnique(name);
    // Reserves the key at once, so a later found program with the same base name gets a different
    // name.
    NameInUse(name, TRUE);
    pEntry->m_strName = name;
    pEntry->m_strMenuItem = "&" + name;
    m_pEntries->AddTail(pEntry);
    m_listApps.AddString(pEntry->m_strDescription);
  }
  m_pBar->SetChangedByDialog(TRUE);
  UpdateButtons();
}

void CToolbarConfigDlg::OnProperties() {
  std::vector<int> selected = GetSelectedLines();
  if (selected.empty()) return;
  // The properties dialog gets the selected lines and the index of the last of them.
  CAppPropertiesDlg dlg(this, m_pBar, selected, static_cast<int>(selected.size()) - 1, this);
  dlg.DoModal();
}

void CToolbarConfigDlg::OnCancel() {
  // If the exchange fails, the dialog stays open and nothing is stored.
  if (!UpdateData(TRUE)) return;
  g_ToolTipsEnabled = m_nToolTips;
  if (m_pBar) m_pBar->SetLargeButtons(m_nLargeButtons);
  SaveApplicationList();
  // Done always ends with IDCANCEL, after the settings and the list have been stored.
  EndDialog(IDCANCEL);
}

void CToolbarConfigDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if ((nIDCtl != IDC_MOVE_UP && nIDCtl != IDC_MOVE_DOWN) || !lpDrawItemStruct) {
    CPictureDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
    return;
  }
  const UINT* pPictures = nIDCtl == IDC_MOVE_UP ? kUpPictures : kDownPictures;
  UINT nState = lpDrawItemStruct->itemState;
  // Disabled outranks pressed, and pressed outranks focused.
  UINT nPicture = (nState & ODS_DISABLED)   ? pPictures[0]
                  : (nState & ODS_SELECTED) ? pPictures[1]
                  : (nState & ODS_FOCUS)    ? pPictures[2]
                                            : pPictures[3];
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  CBitmap picture;
  CDC memDC;
  if (!pDC || !picture.LoadBitmap(nPicture) || !memDC.CreateCompatibleDC(pDC)) return;
  CBitmap* pOld = memDC.SelectObject(&picture);
  pDC->BitBlt(lpDrawItemStruct->rcItem.left, lpDrawItemStruct->rcItem.top, 21, 29, &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(pOld);
}

// The question before a removal.

CRemoveAppDlg::CRemoveAppDlg(const CString& strQuestion, CWnd* pParent)
    : CPictureDialog(IDD_REMOVE_APP, pParent, IDB_LAUNCH_DIALOG_PICTURE), m_strQuestion(strQuestion) {}

BOOL CRemoveAppDlg::OnInitDialog() {
  CPictureDialog::OnInitDialog();
  SetDlgItemText(IDC_QUESTION, m_strQuestion);
  SetDefID(IDYES);
  return TRUE;
}

BOOL CRemoveAppDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  // Each of the four ends the dialog with its own id, which OnRemove reads as the answer; Esc also
  // arrives as IDCANCEL.
  if (nID == IDYES || nID == IDNO || nID == IDC_YES_TO_ALL || nID == IDCANCEL) {
    EndDialog(static_cast<int>(nID));
    return TRUE;
  }
  return CPictureDialog::OnCommand(wParam, lParam);
}
