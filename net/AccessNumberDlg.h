#pragma once
// The "Select Access Phone Number" dialog, opened by the Directory button of
// the phone-number settings page. It offers the provider's local access
// numbers from phone.lst beside the program, or the toll-free number
// service; takes a dialing prefix, whether to keep the area code and whether
// to put a "1" in front; and turns the choice into the string that is
// dialled. While connected it can download the current list from the
// provider (ProviderFileFetch.h), mark the numbers that are new, and store
// the new list in place of the old one.
//
// phone.lst: CR LF separated lines, each one access number as shown (area
// code, "-", local number) followed by any text such as the place, which
// starts at the line's first letter. The "    <=== New" mark is shown in the
// dialog only, never stored.
//
// In the UK variant ([Location] Country exactly "uk") the numbers keep their
// file order, "Keep area code", both radio buttons and the download button
// are hidden, and the dialled number is the prefix and the full number.

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"

class CProviderFileFetch;

// The template and its controls.
#define IDD_ACCESS_NUMBER 809
#define IDC_ACCESS_LOCAL 104
#define IDC_ACCESS_TOLL_FREE 105
#define IDC_ACCESS_SCRATCH 106
#define IDC_ACCESS_DOWNLOAD 108
#define IDC_ACCESS_NUMBERS 109
#define IDC_ACCESS_TOLL_FREE_INFO 1007
#define IDC_ACCESS_PREFIX_GROUP 1100
#define IDC_ACCESS_PREFIX 1143
#define IDC_ACCESS_NOTE 1242
#define IDC_ACCESS_KEEP_AREA_CODE 1244
#define IDC_ACCESS_REQUIRE_ONE 1245

// The shown mark of a downloaded number that was not in the list before.
inline constexpr char kNewNumberMark[] = "    <=== New";

// What the settings page hands to the dialog and gets back.
struct AccessNumberRequest {
  CString strNumber;          // in: the page's number; out (OK): the number to dial
  CString strListPath;        // the program directory + "phone.lst"
  BOOL bCanDownload = FALSE;  // a dial-up object exists
};

// The inputs of the dialled number, as the dialog holds them.
struct AccessNumberChoice {
  CString strSelected;  // the chosen line, or the toll-free number
  CString strPrefix;    // the dialing prefix as typed
  BOOL bRequire1 = FALSE;
  BOOL bKeepAreaCode = FALSE;
  BOOL bUk = FALSE;
  CString strSeparator = "-";  // between area code and local number
  CString strLeadingDigit = "1";
};

// The number to dial: the line up to its first letter (trailing blanks
// removed); the area code is the text before the first separator. The
// prefix gets a "," (a dialing pause) unless it is empty or ends with one;
// the leading digit and a blank come before the number when bRequire1 is
// set (outside the UK); the number is the whole line with bKeepAreaCode (set
// in the UK), else the local number only.
CString FormatAccessNumber(const AccessNumberChoice& choice);
// The text of pszText before its first letter (all of it without one).
CString TextBeforeLetter(const char* pszText);
// The toll-free number as a line of the list: without a leading "1", then
// without one "-" or blank after it.
CString TollFreeLine(const CString& strDial800);
// The lines of a fetched list: the text before each CR LF (at most 511
// characters a line) and a last line without CR LF when it is not empty.
void SplitFetchedLines(const char* pszText, CStringArray& lines);

class CAccessNumberDlg : public CDialog {
 public:
  // pRequest is not owned and must outlive the dialog.
  CAccessNumberDlg(CWnd* pParent, AccessNumberRequest* pRequest);
  ~CAccessNumberDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  virtual void FormatNumber(CString& strOut);
  virtual void CutAtLetter(const char* pszText, CString& strOut);

  // Shows the number list (local) or the toll-free text.
  void ShowNumberChoice(BOOL bLocal);
  // Captions and switched-off controls by the string table and the country.
  void InitTexts();
  // Reads the list file into m_arrNumbers and the combo box; FALSE after
  // "Cannot open file.".
  BOOL LoadNumbers(const CString& strPath);
  // Shows the downloaded list with the new numbers marked, and stores it
  // when it has new numbers.
  void MergeNewNumbers();
  BOOL IsUk() const { return m_bUk; }

  CButton m_grpPrefix;
  CButton m_chkRequire1;
  CButton m_chkKeepAreaCode;
  BOOL m_bRequire1 = FALSE;
  BOOL m_bKeepAreaCode = FALSE;
  CString m_strPrefix;
  CString m_strNote;
  CString m_str800Info;
  CString m_strSelected;
  BOOL m_bLocal = TRUE;
  BOOL m_bCanDownload = FALSE;
  CStringArray m_arrNumbers;
  CStringArray m_arrDownloaded;
  AccessNumberRequest* m_pRequest = nullptr;
  CProviderFileFetch* m_pFetch = nullptr;  // owned

 protected:
  void OnOK() override;
  void OnCancel() override;

  afx_msg void On800();
  afx_msg void OnLocal();
  afx_msg void OnDownload();
  afx_msg LRESULT OnPhoneListFetched(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowControl(int nID, BOOL bShow);
  void EnableControl(int nID, BOOL bEnable);
  void EndDownload();

  BOOL m_bUk = FALSE;
  BOOL m_bWaiting = FALSE;
};

// The Account Information command: the provider's account page (the country
// section's userinfo, else the built-in page) in the chosen browser.
void OpenUserInfoPage();
