/*
 * Searches local file systems for programs and lets the user pick which ones to add to the launch
 * bar. CFindAppDlg builds the drive list from the mount table and preselects fixed local disks.
 * Its Detect reads the names to find, either from the detection list or from the name field. It
 * then runs one CDetectingDlg::ScanDrive per selected drive, each scan fencing off the other mount
 * points. Programs already on the bar are dropped, and the longest description is reported.
 * CAutoDetectDlg then shows the found pairs as aligned lines and writes the chosen pairs back into
 * the same two lists.
 */
#include "controls/FindAppDlg.h"

#include <algorithm>
#include <chrono>

#include "controls/ApplicationInfo.h"
#include "controls/LaunchBar.h"
#include "controls/ToolbarConfigDlg.h"
#include "platform/core/DialogIds.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/StringTable.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"
#include "shell/ShellStrings.h"

namespace {

// At most this many file systems are searched in one detection.
constexpr int kMaxDrives = 50;
// The progress window shows the directory and answers the user this often.
constexpr long long kPumpIntervalMs = 40;

// When set, OnInitDialog copies this table instead of reading the system's.
const std::vector<CMountPoint>* g_pTestMounts = nullptr;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

CListBox* ListOf(CWnd* pDlg, UINT nID) { return static_cast<CListBox*>(pDlg->GetDlgItem(nID)); }

// The list's lines in list order.
std::vector<CString> SelectedLines(CListBox* pList, int nMax) {
  // Selected lines only, at most nMax of them; an empty list when there is no list box.
  std::vector<CString> lines;
  if (!pList) return lines;
  std::vector<int> items(static_cast<size_t>(nMax));
  int nCount = pList->GetSelItems(nMax, items.data());
  // A negative count from GetSelItems becomes zero lines.
  items.resize(static_cast<size_t>(std::max(nCount, 0)));
  std::sort(items.begin(), items.end());
  for (int i : items) {
    CString text;
    pList->GetText(i, text);
    lines.push_back(text);
  }
  return lines;
}

}  // namespace

// Finding programs.

BEGIN_MESSAGE_MAP(CFindAppDlg, CPictureDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFindAppDlg::CFindAppDlg(CWnd* pParent, CLaunchBar* pBar, CStringList* pFoundPaths,
                         CStringList* pFoundDescriptions, int* pnLongest, int nFlags, const char* pszName)
    : CPictureDialog(IDD_FIND_APP, pParent, IDB_LAUNCH_DIALOG_PICTURE),
      m_pBar(pBar),
      m_pFoundPaths(pFoundPaths),
      m_pFoundDescriptions(pFoundDescriptions),
      m_pnLongest(pnLongest),
      m_nFlags(nFlags),
      m_strName(pszName ? pszName : "") {
  // Only a parent that was enabled is disabled and remembered, so closing never enables a parent
  // that someone else had disabled.
  if (pParent && pParent->GetSafeHwnd() && pParent->IsWindowEnabled()) {
    m_pDisabledParent = pParent;
    pParent->EnableWindow(FALSE);
  }
  // The modeless window is created here, so OnInitDialog, and with it the whole detection, runs
  // inside the constructor.
  if (m_nFlags & kAutomatic) Create(IDD_FIND_APP, pParent);
}

CFindAppDlg::~CFindAppDlg() {
  if (GetSafeHwnd()) DestroyWindow();
  if (m_pDisabledParent && m_pDisabledParent->GetSafeHwnd()) m_pDisabledParent->EnableWindow(TRUE);
  m_pDisabledParent = nullptr;
}

void CFindAppDlg::OnDestroy() {
  // Clearing the pointer makes the parent be re-enabled once, whether the window or the object
  // goes first.
  if (m_pDisabledParent && m_pDisabledParent->GetSafeHwnd()) m_pDisabledParent->EnableWindow(TRUE);
  m_pDisabledParent = nullptr;
  CPictureDialog::OnDestroy();
}

void CFindAppDlg::SetMountTableForTesting(const std::vector<CMountPoint>* pMounts) {
  g_pTestMounts = pMounts;
}

BOOL CFindAppDlg::OnInitDialog() {
  CPictureDialog::OnInitDialog();
  if (!m_strName.IsEmpty()) SetDlgItemText(IDC_FIND_NAME, m_strName);
  m_mounts = g_pTestMounts ? *g_pTestMounts : ReadMountTable();
  CListBox* pDrives = ListOf(this, IDC_DRIVE_LIST);
  if (!pDrives) return TRUE;
  // Only local mounts are listed; remote ones are never offered.
  for (const CMountPoint& mount : m_mounts)
    if (mount.bLocal) pDrives->AddString(mount.strPath);
  // Disks are searched unless they are removable media.
  for (const CMountPoint& mount : m_mounts) {
    if (!mount.bLocal || mount.bRemovable) continue;
    int nLine = pDrives->FindStringExact(-1, mount.strPath);
    if (nLine >= 0) pDrives->SetSel(nLine, TRUE);
  }
  // With no disk preselected, the automatic detection is not started.
  if (pDrives->GetSelCount() <= 0) {
    AfxMessageBox(IDS_NO_DRIVES, MB_OK);
    return TRUE;
  }
  if (m_nFlags & kAutomatic) Detect();
  return TRUE;
}

void CFindAppDlg::OnOK() {
  // The dialog stays open after an input error or a missing list, so the user can correct it.
  if (Detect() == kDetectDone) EndDialog(IDOK);
}

int CFindAppDlg::Detect() {
  CStringList fileNames, descriptions;
  if (m_nFlags & kAutomatic) {
    CString dir = m_pBar ? m_pBar->GetProgramDir() : CString();
    if (!ReadDetectionList(AfxPathJoin(dir, AUTODETECT_LIST_FILE), fileNames, descriptions)) {
      AfxMessageBox(IDS_NO_DETECTION_LIST, MB_OK);
      return kDetectNoList;
    }
  } else {
    CString name;
    GetDlgItemText(IDC_FIND_NAME, name);
    if (name.IsEmpty()) {
      AfxMessageBox(IDS_ENTER_APP_NAME, MB_OK);
      if (CWnd* pField = GetDlgItem(IDC_FIND_NAME)) GotoDlgCtrl(pField);
      return kDetectInputError;
    }
    fileNames.AddTail(name);
    // A single name serves both as the file to find and as its description.
    descriptions.AddTail(name);
  }
  std::vector<CString> drives = SelectedLines(ListOf(this, IDC_DRIVE_LIST), kMaxDrives);
  if (drives.empty()) {
    AfxMessageBox(IDS_SELECT_DRIVE, MB_OK);
    if (CWnd* pList = GetDlgItem(IDC_DRIVE_LIST)) GotoDlgCtrl(pList);
    return kDetectInputError;
  }
  std::vector<CString> mountPoints;
  // Every mount, local or not, can be a boundary.
  for (const CMountPoint& mount : m_mounts) mountPoints.push_back(mount.strPath);
  {
    CDetectingDlg progress(this);
    for (const CString& drive : drives) {
      std::vector<CString> boundaries;
      // Every mount except the drive itself is fenced off. With drives "/" and "/home", the scan
      // of "/" does not enter "/home", so nothing is found twice.
      for (const CString& point : mountPoints)
        if (point != drive) boundaries.push_back(point);
      // A stop skips the remaining drives, but what was found so far is kept and filtered as
      // usual.
      if (!progress.ScanDrive(m_pFoundPaths, m_pFoundDescriptions, fileNames, descriptions, drive,
                              boundaries))
        break;
    }
    DropKnownPrograms();
    if (m_pFoundPaths->IsEmpty()) AfxMessageBox(IDS_NOTHING_DETECTED, MB_OK);
    // The progress window is destroyed explicitly before the object leaves scope.
    progress.DestroyWindow();
  }
  // Also returned when the user stopped the search.
  return kDetectDone;
}

void CFindAppDlg::DropKnownPrograms() {
  // Paths are compared as they are: the file system tells letters apart.
  POSITION posPath = m_pFoundPaths->GetHeadPosition();
  // Paths and descriptions are parallel lists walked in step; the saved positions let RemoveAt
  // drop the current pair after GetNext has moved on.
  POSITION posDescription = m_pFoundDescriptions->GetHeadPosition();
  int nLongest = 0;
  while (posPath && posDescription) {
    POSITION curPath = posPath, curDescription = posDescription;
    const CString& path = m_pFoundPaths->GetNext(posPath);
    const CString& description = m_pFoundDescriptions->GetNext(posDescription);
    BOOL bKnown = FALSE;
    if (m_pBar) {
      POSITION pos = m_pBar->GetEntryList().GetHeadPosition();
      while (pos && !bKnown)
        bKnown =
            static_cast<CApplicationInfo*>(m_pBar->GetEntryList().GetNext(pos))->m_strApplicationPath == path;
    }
    if (bKnown) {
      m_pFoundPaths->RemoveAt(curPath);
      m_pFoundDescriptions->RemoveAt(curDescription);
      continue;
    }
    // Only kept entries count toward the longest description, which CAutoDetectDlg uses to align
    // its columns.
    nLongest = std::max(nLongest, description.GetLength());
  }
  if (m_pnLongest) *m_pnLongest = nLongest;
}

// The progress window.

CDetectingDlg::CDetectingDlg(CWnd* pParent)
    : CPictureDialog(IDD_DETECTING, pParent, IDB_LAUNCH_DIALOG_PICTURE) {
  Create(IDD_DETECTING, pParent);
}

BOOL CDetectingDlg::ScanDrive(CStringList* pFoundPaths, CStringList* pFoundDescriptions,
                              const CStringList& fileNames, const CStringList& descriptions,
                              const CString& strDrive, const std::vector<CString>& arrBoundaries) {
  // The flag persists across calls, so after a stop every further drive returns FALSE at once.
  if (m_bStop) return FALSE;
  SetDlgItemText(IDC_DRIVE, strDrive);
  CAppTreeScanner scanner(fileNames, descriptions);
  scanner.SetBoundaries(arrBoundaries);
  // The scanner calls back for each directory; a false return ends Scan.
  scanner.SetProgress([this](const CString& dir) { return OnDirectory(dir); });
  m_nLastPumpMs = 0;
  return scanner.Scan(strDrive, *pFoundPaths, *pFoundDescriptions);
}

bool CDetectingDlg::OnDirectory(const CString& strDirectory) {
  if (m_bStop) return false;
  long long nNow = NowMs();
  // Directories within 40 ms of the last pump pass without display or message handling, which
  // keeps deep trees fast.
  if (nNow - m_nLastPumpMs < kPumpIntervalMs) return true;
  m_nLastPumpMs = nNow;
  SetDlgItemText(IDC_PATH, strDirectory);
  // Handles what waits (the Stop button, painting) without waiting itself;
  // a bounded number, so a steady stream of messages cannot hold the search.
  MSG msg{};
  // A peek without removal only checks that something waits; the loop stops before a WM_QUIT and
  // leaves it in the queue.
  for (int i = 0; i < 64 && PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT; ++i)
    AfxPumpMessage();
  // A pending quit ends the search the same way the Stop button does.
  if (AfxIsQuitPending()) m_bStop = TRUE;
  return !m_bStop;
}

void CDetectingDlg::OnCancel() {
  // The window is only hidden; the scan sees the flag at its next directory, and Detect destroys
  // the window.
  m_bStop = TRUE;
  ShowWindow(SW_HIDE);
}

// Choosing among the programs found.

CAutoDetectDlg::CAutoDetectDlg(CStringList* pFoundPaths, CStringList* pFoundDescriptions, int nExcess,
                               int nLongest, CWnd* pParent)
    : CPictureDialog(IDD_AUTO_DETECT, pParent, IDB_LAUNCH_DIALOG_PICTURE),
      m_pFoundPaths(pFoundPaths),
      m_pFoundDescriptions(pFoundDescriptions),
      m_nFound(pFoundPaths ? pFoundPaths->GetCount() : 0),
      m_nFreePlaces(m_nFound - nExcess),
      m_nLongest(nLongest) {}

BOOL CAutoDetectDlg::OnInitDialog() {
  CPictureDialog::OnInitDialog();
  CString text;
  // With 5 found and an excess of 2 there are 3 free places; 5 < 3 fails, so the text names the
  // limit of 3. With no excess the limit equals the count found, and only a negative excess gives
  // the plain prompt.
  if (m_nFound < m_nFreePlaces) {
    text = AfxLoadString(IDS_SELECT_DETECTED);
  } else {
    text.Format(IDS_MAX_SELECTABLE, m_nFreePlaces);
  }
  SetDlgItemText(IDC_QUESTION, text);
  CListBox* pList = ListOf(this, IDC_FOUND_LIST);
  if (pList && m_fontList.CreatePointFont(90, "Courier New")) pList->SetFont(&m_fontList);
  POSITION posPath = m_pFoundPaths->GetHeadPosition();
  POSITION posDescription = m_pFoundDescriptions->GetHeadPosition();
  while (pList && posPath && posDescription) {
    CString line = m_pFoundDescriptions->GetNext(posDescription);
    while (line.GetLength() < m_nLongest + 1) line += ' ';
    line += m_pFoundPaths->GetNext(posPath);
    pList->AddString(line);
  }
  // The lists are emptied once shown; OnOK refills them with the choice, and cancelling leaves
  // them empty.
  m_pFoundPaths->RemoveAll();
  m_pFoundDescriptions->RemoveAll();
  return TRUE;
}

void CAutoDetectDlg::OnOK() {
  CListBox* pList = ListOf(this, IDC_FOUND_LIST);
  int nCount = pList ? pList->GetCount() : 0;
  // At least 1 keeps the selection buffer non-empty for an empty list.
  std::vector<CString> lines = SelectedLines(pList, std::max(nCount, 1));
  if (lines.empty()) {
    // Answering yes ends the dialog as cancelled; no returns to the list.
    if (AfxMessageBox(IDS_NO_SELECTION, MB_YESNO) == IDYES) EndDialog(IDCANCEL);
    return;
  }
  // Too many choices repeat the question text, which names the limit.
  if (static_cast<int>(lines.size()) > m_nFreePlaces) {
    CString text;
    GetDlgItemText(IDC_QUESTION, text);
    AfxMessageBox(text, MB_OK);
    return;
  }
  for (const CString& line : lines) {
    // Splitting at column longest + 1 undoes the padding of OnInitDialog; TrimRight removes the
    // blanks it added.
    CString description = line.Left(m_nLongest + 1);
    description.TrimRight(" ");
    m_pFoundPaths->AddTail(line.Mid(m_nLongest + 1));
    m_pFoundDescriptions->AddTail(description);
  }
  EndDialog(IDOK);
}
