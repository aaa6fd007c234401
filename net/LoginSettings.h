#pragma once
// The connection settings: the "Login Settings" sheet of the login dialog's
// Settings button and the "Communication Settings" sheet of the Settings
// menu, both CLoginSettings with three pages in this order:
//
//   Connection Type       [Winsock] InitType and [Main Window] LoadWinsock
//                         of pavlune.ini: the dialer, or a network that is
//                         already up ("None"); fixed once the program has
//                         connected in this run
//   Phone Number          [SLIP Driver] Telno and [Phonebook] Phonebook: the
//                         number dialled (typed, or chosen in the access
//                         number directory) and the phone-book entry
//   Startup application   the registry value "StartupApp" of the launch
//                         bar's key: the Internet menu item started after
//                         the login
//
// What the pages store takes effect at the next connection (the method,
// number and entry) or the next login (the start-up application). The sheet
// is modal, has no Apply button, and stores the pages that were shown when
// the user presses OK.

#include "net/NetApi.h"
#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Static.h"

class CMenu;

// Templates and controls.
#define IDD_CONNECT_TYPE 812
#define IDC_CONNECT_WENDARO_DIALER 1128
#define IDC_CONNECT_MS_DIALER 1129
#define IDC_CONNECT_ESTABLISHED 1130
#define IDC_CONNECT_SETUP_WINSOCK 1131
#define IDD_PHONE_SET 230
#define IDC_PHONE_DIRECTORY 3
#define IDC_PHONE_NUMBER 1088
#define IDC_PHONE_ENTRIES 1234
#define IDC_PHONE_ENTRIES_LABEL 1235
#define IDD_STARTUP_APP 223
#define IDC_STARTUP_APPS 1248

// The values of [Winsock] InitType.
inline constexpr char kInitTypeWendaroDialer[] = "Wendaro-Dialer";
inline constexpr char kInitTypeMsDialer[] = "MS-Dialer";
inline constexpr char kInitTypeNone[] = "None";

// The texts of the items of the menu bar's "&Internet" popup, in order, each
// without its first '&' and cut to 511 characters; separators are skipped.
// Nothing when the bar is null or has no such popup.
void GetInternetMenuTexts(CMenu* pMenuBar, CStringArray& texts);

class CConnectTypePage : public CPropertyPage {
 public:
  CConnectTypePage();
  ~CConnectTypePage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Stores the method, unless the program has connected in this run.
  void OnOK() override;

  CButton m_btnWendaroDialer;
  CButton m_chkSetupWinsock;
  int m_nConnectType = -1;  // 0 Wendaro dialer, 1 Microsoft dialer, 2 established

 protected:
  afx_msg void OnWendaroDialer();
  afx_msg void OnOtherMethod();
  DECLARE_MESSAGE_MAP()
};

class CPhoneSetPage : public CPropertyPage {
 public:
  CPhoneSetPage();
  ~CPhoneSetPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // Used only to list the phone book's entries.
  CNetApi m_netApi;
  CStatic m_stcEntriesLabel;
  CComboBox m_cmbEntries;
  CString m_strNumber;
  // The entry configured when the page opened; stored again when none is
  // selected.
  CString m_strEntry;

 protected:
  afx_msg void OnDirectory();
  DECLARE_MESSAGE_MAP()
};

class CStartupAppPage : public CPropertyPage {
 public:
  CStartupAppPage();
  ~CStartupAppPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CListBox m_lstApps;
  // The menu bar whose Internet items are offered; null: the main window's.
  CMenu* m_pMenuBar = nullptr;
};

class CLoginSettings : public CPropertySheet {
 public:
  // pszCaption: "Login Settings" or "Communication Settings". The three
  // pages are added; the sheet has no Apply button.
  CLoginSettings(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CLoginSettings() override;

  CConnectTypePage m_pageConnectType;
  CStartupAppPage m_pageStartupApp;
  CPhoneSetPage m_pagePhoneSet;
};
