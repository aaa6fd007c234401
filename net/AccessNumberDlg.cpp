/*
 * Lets the user choose a dial-up access number, either a local number from a list file shown in a
 * combo box or the provider's toll-free number. OnOK turns the choice into the dial string in the
 * request's strNumber, adding a prefix, an optional leading digit and, optionally, the area code.
 * A newer list can be downloaded through CProviderFileFetch, which posts WM_FETCH_PHONE_LIST_DONE
 * back to the dialog; the new entries are marked and the list file is rewritten. m_pFetch is
 * non-null only while a download runs, and the Download button stays disabled during that time. A
 * provider country of "uk" hides the Local, Toll-free, Keep-area-code and Download controls, keeps
 * the list in file order and always dials the full number without the leading digit.
 */
#include "net/AccessNumberDlg.h"

#include <cctype>

#include "net/LineUtil.h"
#include "net/NetStrings.h"
#include "net/ProviderFileFetch.h"
#include "platform/core/List.h"
#include "platform/core/StringTable.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DDX.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"
#include "shell/ExternalBrowser.h"
#include "shell/Globals.h"
#include "shell/ProviderConfig.h"
#include "shell/TextFile.h"

namespace {

// OnOK cuts the chosen line to this many characters.
constexpr int kMaxSelected = 64;
// Size of the buffer that split_at copies each fetched line into.
constexpr int kMaxFetchedLine = 512;  // with the terminator

CString ProviderFile() { return g_ExeDir + g_ProviderFileName; }

CString ProviderCountry() { return ReadProviderCountry(ProviderFile(), 127); }

// A switch of the string table: "0" turns the feature off.
BOOL SwitchedOn(UINT nID) { return AfxLoadString(nID) != "0"; }

// Only spaces are trimmed, and only on the right; leading blanks stay.
CString WithoutTrailingBlanks(CString text) {
  text.TrimRight(' ');
  return text;
}

}  // namespace

// Formatting --------------------------------------------------------------------

CString TextBeforeLetter(const char* pszText) {
  // Stops at the first letter, so "555-1234 Springfield" gives "555-1234 ". Text with no letter
  // comes back whole.
  const char* p = pszText;
  while (*p && !std::isalpha(static_cast<unsigned char>(*p))) ++p;
  return CString(pszText, static_cast<int>(p - pszText));
}

// Example, with a separator of ")": the line "(206) 555-1234 Seattle", prefix "9", Require-1 on
// with leading digit "1", and Keep-area-code on gives full "(206) 555-1234". The prefix becomes
// "9," and one becomes "1 ", so the result is "9,1 (206) 555-1234".
CString FormatAccessNumber(const AccessNumberChoice& choice) {
  CString full = WithoutTrailingBlanks(TextBeforeLetter(choice.strSelected));
  // Without a separator there is no area code: the whole number is local.
  int sep = choice.strSeparator.IsEmpty() ? -1 : full.Find(choice.strSeparator);
  CString local = WithoutTrailingBlanks(sep < 0 ? full : full.Mid(sep + choice.strSeparator.GetLength()));

  CString prefix = choice.strPrefix;
  // A comma is appended unless the prefix already ends with one; an empty prefix stays empty.
  if (!prefix.IsEmpty() && prefix[prefix.GetLength() - 1] != ',') prefix += ',';

  CString one;
  // The leading digit is used only with Require-1, and an empty digit adds no space.
  if (choice.bRequire1) {
    one = WithoutTrailingBlanks(choice.strLeadingDigit);
    if (!one.IsEmpty()) one += ' ';
  }
  // The UK always keeps the area code and never gets the leading digit.
  BOOL bKeepAreaCode = choice.bUk || choice.bKeepAreaCode;
  CString body = bKeepAreaCode ? full : local;
  return choice.bUk ? prefix + body : prefix + one + body;
}

// Drops one leading "1", then one "-" or space, so "1-800-555-0100" becomes "800-555-0100".
CString TollFreeLine(const CString& strDial800) {
  CString line = strDial800;
  if (line.Left(1) == "1") line = line.Mid(1);
  if (line.Left(1) == "-" || line.Left(1) == " ") line = line.Mid(1);
  return line;
}

// split_at fills buf with the next line and returns where the rest starts, or null at the end.
// Empty lines in the middle are kept; an empty final piece is not.
void SplitFetchedLines(const char* pszText, CStringArray& lines) {
  char buf[kMaxFetchedLine];
  const char* p = pszText;
  while (p && *p) {
    const char* next = split_at(p, "\r\n", buf, kMaxFetchedLine);
    // The provider's list ends without a line break after its last line
    // (its full stop took it): that line is taken too.
    if (next || buf[0]) lines.Add(buf);
    p = next;
  }
}

// The dialog ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAccessNumberDlg, CDialog)
ON_BN_CLICKED(IDC_ACCESS_TOLL_FREE, On800)
ON_BN_CLICKED(IDC_ACCESS_LOCAL, OnLocal)
ON_BN_CLICKED(IDC_ACCESS_DOWNLOAD, OnDownload)
ON_MESSAGE(WM_FETCH_PHONE_LIST_DONE, OnPhoneListFetched)
END_MESSAGE_MAP()

CAccessNumberDlg::CAccessNumberDlg(CWnd* pParent, AccessNumberRequest* pRequest)
    : CDialog(IDD_ACCESS_NUMBER, pParent), m_bCanDownload(pRequest->bCanDownload), m_pRequest(pRequest) {}

// Drops a download that is still running and ends a wait cursor still shown, for example one left
// by OnCancel.
CAccessNumberDlg::~CAccessNumberDlg() {
  delete m_pFetch;
  if (m_bWaiting) EndWaitCursor();
}

void CAccessNumberDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ACCESS_PREFIX_GROUP, m_grpPrefix);
  DDX_Control(pDX, IDC_ACCESS_REQUIRE_ONE, m_chkRequire1);
  DDX_Control(pDX, IDC_ACCESS_KEEP_AREA_CODE, m_chkKeepAreaCode);
  DDX_Check(pDX, IDC_ACCESS_REQUIRE_ONE, m_bRequire1);
  DDX_Check(pDX, IDC_ACCESS_KEEP_AREA_CODE, m_bKeepAreaCode);
  DDX_Text(pDX, IDC_ACCESS_PREFIX, m_strPrefix);
  DDV_MaxChars(pDX, m_strPrefix, 10);
  DDX_Text(pDX, IDC_ACCESS_NOTE, m_strNote);
  DDX_Text(pDX, IDC_ACCESS_TOLL_FREE_INFO, m_str800Info);
}

BOOL CAccessNumberDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Exactly "uk": the comparison is case-sensitive.
  m_bUk = ProviderCountry() == "uk";
  // The Local button is checked only when m_bLocal is already set; otherwise the template's state
  // stands.
  if (m_bLocal) CheckRadioButton(IDC_ACCESS_LOCAL, IDC_ACCESS_TOLL_FREE, IDC_ACCESS_LOCAL);
  ShowNumberChoice(m_bLocal);
  InitTexts();
  // A list that cannot be read leaves the box empty, and the dialog still opens.
  LoadNumbers(m_pRequest->strListPath);
  // FALSE because ShowNumberChoice may already have moved the focus to the list.
  return FALSE;
}

void CAccessNumberDlg::ShowControl(int nID, BOOL bShow) {
  if (CWnd* pWnd = GetDlgItem(nID)) pWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CAccessNumberDlg::EnableControl(int nID, BOOL bEnable) {
  if (CWnd* pWnd = GetDlgItem(nID)) pWnd->EnableWindow(bEnable);
}

// Toll-free hides the list, shows the rates text and disables Download. Local shows the list and
// focuses it, and enables Download only while downloading is allowed and no fetch is running.
void CAccessNumberDlg::ShowNumberChoice(BOOL bLocal) {
  if (!bLocal) {
    ShowControl(IDC_ACCESS_NUMBERS, FALSE);
    ShowControl(IDC_ACCESS_TOLL_FREE_INFO, TRUE);
    EnableControl(IDC_ACCESS_DOWNLOAD, FALSE);
    return;
  }
  ShowControl(IDC_ACCESS_NUMBERS, TRUE);
  if (CWnd* pCombo = GetDlgItem(IDC_ACCESS_NUMBERS)) GotoDlgCtrl(pCombo);
  ShowControl(IDC_ACCESS_TOLL_FREE_INFO, FALSE);
  if (m_bUk)
    ShowControl(IDC_ACCESS_DOWNLOAD, FALSE);
  else
    EnableControl(IDC_ACCESS_DOWNLOAD, m_bCanDownload && !m_pFetch);
}

void CAccessNumberDlg::InitTexts() {
  m_strNote = AfxLoadString(IDS_ACCESS_NOTE);
  m_str800Info = AfxLoadString(IDS_TOLL_FREE_INFO) + " " + AfxLoadString(IDS_TOLL_FREE_RATES);
  m_chkKeepAreaCode.SetWindowText(AfxLoadString(IDS_KEEP_AREA_CODE));
  m_chkRequire1.SetWindowText(AfxLoadString(IDS_REQUIRE_ONE));
  m_grpPrefix.SetWindowText(AfxLoadString(IDS_DIALING_PREFIX));
  // String-table switches, and the UK, hide options the user cannot use.
  if (!SwitchedOn(IDS_SHOW_KEEP_AREA_CODE) || m_bUk) ShowControl(IDC_ACCESS_KEEP_AREA_CODE, FALSE);
  if (!SwitchedOn(IDS_SHOW_REQUIRE_ONE)) ShowControl(IDC_ACCESS_REQUIRE_ONE, FALSE);
  if (!SwitchedOn(IDS_SHOW_LOCAL_NUMBERS) || m_bUk) ShowControl(IDC_ACCESS_LOCAL, FALSE);
  if (!SwitchedOn(IDS_SHOW_TOLL_FREE) || m_bUk) ShowControl(IDC_ACCESS_TOLL_FREE, FALSE);
  UpdateData(FALSE);
}

// Every line, empty ones too, goes into m_arrNumbers, but only non-empty lines reach the box.
BOOL CAccessNumberDlg::LoadNumbers(const CString& strPath) {
  m_arrNumbers.RemoveAll();
  CStringList lines;
  if (!CTextFile(strPath).ReadLines(lines)) return FALSE;
  auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_ACCESS_NUMBERS));
  for (POSITION pos = lines.GetHeadPosition(); pos;) {
    const CString& line = lines.GetNext(pos);
    m_arrNumbers.Add(line);
    if (!pCombo || line.IsEmpty()) continue;
    // Outside the UK the sorted box orders them; the UK keeps file order.
    if (m_bUk)
      pCombo->InsertString(pCombo->GetCount(), line);
    else
      pCombo->AddString(line);
  }
  // Nothing is chosen until the user chooses.
  if (pCombo) pCombo->SetCurSel(-1);
  return TRUE;
}

// Toll-free numbers are dialled in full, so both boxes are checked for OnOK's UpdateData to read.
void CAccessNumberDlg::On800() {
  m_bLocal = FALSE;
  ShowNumberChoice(FALSE);
  CheckDlgButton(IDC_ACCESS_KEEP_AREA_CODE, BST_CHECKED);
  CheckDlgButton(IDC_ACCESS_REQUIRE_ONE, BST_CHECKED);
}

void CAccessNumberDlg::OnLocal() {
  m_bLocal = TRUE;
  ShowNumberChoice(TRUE);
}

void CAccessNumberDlg::CutAtLetter(const char* pszText, CString& strOut) {
  strOut = TextBeforeLetter(pszText);
}

// The separator and the leading digit come from the string table; the choice is assembled here and
// formatted by FormatAccessNumber.
void CAccessNumberDlg::FormatNumber(CString& strOut) {
  AccessNumberChoice choice;
  CutAtLetter(m_strSelected, choice.strSelected);
  choice.strPrefix = m_strPrefix;
  choice.bRequire1 = m_bRequire1;
  choice.bKeepAreaCode = m_bKeepAreaCode;
  choice.bUk = m_bUk;
  choice.strSeparator = AfxLoadString(IDS_AREA_CODE_SEPARATOR);
  choice.strLeadingDigit = AfxLoadString(IDS_LEADING_DIGIT);
  strOut = FormatAccessNumber(choice);
}

void CAccessNumberDlg::OnOK() {
  // A prefix longer than 10 characters fails validation and keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  // Where the Require-1 box is switched off, keeping the area code brings
  // the leading 1 with it.
  if (m_bKeepAreaCode && !SwitchedOn(IDS_SHOW_REQUIRE_ONE)) m_bRequire1 = TRUE;
  if (m_bLocal) {
    auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_ACCESS_NUMBERS));
    int nSel = pCombo ? pCombo->GetCurSel() : CB_ERR;
    // With no line chosen, the user is told and the dialog stays open.
    if (nSel == CB_ERR) {
      AfxMessageBox(IDS_SELECT_ACCESS_NUMBER);
      return;
    }
    CString line;
    pCombo->GetLBText(nSel, line);
    // The mark of a new number is the dialog's own, never part of it.
    if (line.GetLength() >= static_cast<int>(sizeof kNewNumberMark) - 1 &&
        line.Right(static_cast<int>(sizeof kNewNumberMark) - 1) == kNewNumberMark)
      line = line.Left(line.GetLength() - static_cast<int>(sizeof kNewNumberMark) + 1);
    // Cut to kMaxSelected characters.
    m_strSelected = line.Left(kMaxSelected);
  } else {
    // The dial800 value of the provider country's section is used, with the string table's number
    // when it is empty.
    CString dial800 = ReadProviderValue(ProviderCountry(), "dial800", "", 127, ProviderFile());
    if (dial800.IsEmpty()) dial800 = AfxLoadString(IDS_TOLL_FREE_NUMBER);
    m_strSelected = TollFreeLine(dial800);
  }
  // The formatted number is the dialog's answer, left in the request.
  FormatNumber(m_pRequest->strNumber);
  EndDialog(IDOK);
}

// m_bWaiting stays set, so the destructor ends a wait cursor left by a running download.
void CAccessNumberDlg::OnCancel() {
  delete m_pFetch;
  m_pFetch = nullptr;
  CDialog::OnCancel();
}

// Downloading -----------------------------------------------------------------------

void CAccessNumberDlg::OnDownload() {
  // Only one download runs at a time.
  if (m_pFetch) return;
  BeginWaitCursor();
  m_bWaiting = TRUE;
  EnableControl(IDC_ACCESS_DOWNLOAD, FALSE);
  m_pFetch = new CProviderFileFetch(this, FETCH_KIND_PHONE_LIST, WM_FETCH_PHONE_LIST_DONE);
  // When the connection cannot start, the cursor is ended and the button is re-enabled at once.
  if (!m_pFetch->Connect()) {
    delete m_pFetch;
    m_pFetch = nullptr;
    m_arrDownloaded.RemoveAll();
    EndDownload();
  }
}

// Download returns to m_bCanDownload, which MergeNewNumbers clears after a successful download.
void CAccessNumberDlg::EndDownload() {
  if (m_bWaiting) EndWaitCursor();
  m_bWaiting = FALSE;
  EnableControl(IDC_ACCESS_DOWNLOAD, m_bCanDownload);
}

LRESULT CAccessNumberDlg::OnPhoneListFetched(WPARAM wParam, LPARAM) {
  // A report that arrives with no fetch running, for example after Cancel, is ignored.
  if (!m_pFetch) return 0;
  if (wParam != FETCH_OK) {
    // The user has been told why; the list and the file stay as they were,
    // and another download may be tried.
    delete m_pFetch;
    m_pFetch = nullptr;
    EndDownload();
    return 0;
  }
  m_arrDownloaded.RemoveAll();
  CString text;
  m_pFetch->GetText(text);
  SplitFetchedLines(text, m_arrDownloaded);
  delete m_pFetch;
  m_pFetch = nullptr;
  EndDownload();
  MergeNewNumbers();
  return 0;
}

// The scratch list box collects downloaded lines the box lacks. FindString matches
// case-insensitively on an item's beginning, so a line that starts an existing entry counts as
// known. Download then stays off for the rest of the dialog. With nothing new, the box and the
// file are left alone.
void CAccessNumberDlg::MergeNewNumbers() {
  auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_ACCESS_NUMBERS));
  auto* pScratch = static_cast<CListBox*>(GetDlgItem(IDC_ACCESS_SCRATCH));
  if (!pCombo || !pScratch) return;
  pScratch->ResetContent();
  for (int i = 0; i < m_arrDownloaded.GetSize(); ++i) {
    if (pCombo->FindString(-1, m_arrDownloaded[i]) == CB_ERR) pScratch->AddString(m_arrDownloaded[i]);
  }
  m_bCanDownload = FALSE;
  EnableControl(IDC_ACCESS_DOWNLOAD, FALSE);
  if (pScratch->GetCount() == 0) {
    AfxMessageBox(IDS_NO_NEW_ACCESS_NUMBERS);
    return;
  }
  CString count;
  count.Format("%d", pScratch->GetCount());
  // The count is placed in front of the string-table text, as in "3" followed by that text.
  AfxMessageBox(count + AfxLoadString(IDS_NEW_ACCESS_NUMBERS));

  // The box is rebuilt from the downloaded list alone, and new lines get kNewNumberMark, which
  // OnOK removes again.
  pCombo->ResetContent();
  CString fileText;
  for (int i = 0; i < m_arrDownloaded.GetSize(); ++i) {
    const CString& line = m_arrDownloaded[i];
    if (i > 0) fileText += "\n";
    fileText += line;
    if (line.IsEmpty()) continue;
    pCombo->AddString(pScratch->FindString(-1, line) != LB_ERR ? line + kNewNumberMark : line);
  }
  pCombo->SetCurSel(-1);
  // Written beside the old list and renamed over it: a failed write keeps
  // the old list whole.
  CTextFile(m_pRequest->strListPath).WriteText(fileText);
}

// The account page ------------------------------------------------------------------

void OpenUserInfoPage() {
  // The provider country's "userinfo" page, or kDefaultUserInfoPage when it is not set.
  CString url = ReadProviderValue(ProviderCountry(), "userinfo", kDefaultUserInfoPage, 127, ProviderFile());
  OpenUrlInChosenBrowser(url, FALSE);
}
