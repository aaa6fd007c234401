#pragma once
// CAppLaunchBar: the main frame's launch bar. Its buttons are the program's
// own services, the built-in applets (message of the day, e-mail, news,
// FTP, IRC and Telnet), and the applications the user added, kept under
// HKEY_LOCAL_MACHINE\SOFTWARE\Tarvix\Wendaro\4.0\Toolbar, one subkey per
// application named by the entry's Name. Each applet sends its command to
// the main frame; the same list fills the main menu's "&Internet" popup
// each time the frame or a service window becomes active.
//
// Registry values of an application's key: Index (its place on the bar),
// ShowButton and ShowMenu (applets), ApplicationPath, ApplicationParameter,
// WorkingDirectory, Description, MenuItem, IconFile and IconIndex (other
// applications). A subkey "ApplicationInfo" written by an installation
// (RegKey, RegSubKey, RegString) names the registry value that holds the
// program's command line; the program reads it and never writes it.

#include "controls/ApplicationInfo.h"
#include "controls/LaunchBar.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"

class CMainFrame;

// The launch bar's command ranges: applet items of the Internet menu, then
// the applications, one id per list position.
#define ID_LAUNCH_APPLET_FIRST 57195
#define ID_LAUNCH_APPLET_LAST 57214
#define ID_LAUNCH_APP_FIRST 57215
#define ID_LAUNCH_LAST 57343
// The bar's control id.
#define ID_LAUNCH_BAR 900

// The entry of a built-in applet: its launch sends the applet's command to
// the bar's frame.
class CQVButtonProperties : public CApplicationInfo {
  DECLARE_DYNAMIC(CQVButtonProperties)

 public:
  CQVButtonProperties() = default;
  // Copies every field but the button.
  CQVButtonProperties(const CQVButtonProperties& other);

  // Sends WM_COMMAND with the applet's command to the bar's frame, at once.
  // Returns 0.
  int Launch(CLaunchBar* pBar) override;
};

// One applet item of the Internet menu.
class CAppletMenuItem : public CObject {
 public:
  CString m_strMenuText;
  CString m_strDescription;
  UINT m_nCommand = 0;
  UINT m_nMenuID = 0;
};

class CAppLaunchBar : public CLaunchBar {
 public:
  // The rows of the applet table.
  static constexpr int kAppletCount = 6;

  CAppLaunchBar();
  // Deletes the applet menu items.
  ~CAppLaunchBar() override;

  // Applet menu ids send their applet's command; an applet's button id
  // sends the applet's command; the rest is the launch bar's.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // Applets take their pictures from the applet table; other applications
  // from their programs' icons.
  int LoadButtonIcon(CApplicationInfo* pEntry) override;

  // Makes the bar at the top of pFrame with the ids 57215 to 57343. FALSE
  // when the window cannot be made.
  BOOL CreateBar(CMainFrame* pFrame);
  // The six applets, then the applications of the registry in their order
  // (rewritten when the key exists), then the applet menu items. A first run
  // without the registry key writes nothing. Returns TRUE.
  BOOL InitApplications();
  // Refills the "&Internet" popup of the frame's current menu: the applet
  // items, then a separator and the other applications. A menu without that
  // popup is left alone.
  void RebuildInternetMenu();
  // Position of the first item of pMenuBar whose text is "&Internet"; 0
  // when there is none.
  static int FindInternetMenu(CMenu* pMenuBar);
  // Runs the "Toolbar" dialog on the bar and gives back its button-size and
  // tip choices; rebuilds the Internet menu and makes the buttons again.
  // Returns TRUE.
  BOOL ConfigureToolbar(int* pnLargeButtons, int* pnToolTips);
  // Re-makes the buttons when nLarge changes their size; sets the tips'
  // switch g_ToolTipsEnabled to nToolTips.
  void SetButtonOptions(int nLarge, int nToolTips);

  // The Description of the entry that has the command nID; empty when none.
  CString GetDescriptionForId(UINT nID) const;
  // The description of the applet menu item nID; empty when none.
  CString GetAppletDescription(UINT nID) const;
  // The first entry named pszName (without regard to case), or null.
  CApplicationInfo* FindEntryByName(const char* pszName) const;
  // The applet row named pszName (without regard to case), or -1.
  static int FindAppletIndexByName(const char* pszName);
  // The row's description, menu text and Name.
  static void GetAppletStrings(int nRow, CString& rDescription, CString& rMenuText, CString& rName);
  // The row's command to the main frame.
  static UINT GetAppletCommand(int nRow);
  // The applet items of the Internet menu, in table order.
  int GetAppletMenuItemCount() const { return m_arrAppletMenuItems.GetSize(); }
  const CAppletMenuItem* GetAppletMenuItem(int i) const;
  BOOL GetAppletShowButton(int nRow) const { return m_bShowButton[nRow]; }
  BOOL GetAppletShowMenu(int nRow) const { return m_bShowMenu[nRow]; }

  // The registry key of the list, under HKEY_LOCAL_MACHINE.
  static CString GetRegistryRoot();
  // Reads the application list from the registry into the bar and writes it
  // back in its new order; nothing happens without the key.
  void LoadApplicationList();
  // Writes the list: each entry's values under its key, in place, and the
  // keys of applications no longer on the bar deleted, except keys an
  // installation made and keys that could not be read or found no room.
  void SaveApplicationList();

 private:
  enum class LoadResult { Loaded, Failed, Unreadable };
  LoadResult LoadEntry(CApplicationInfo* pEntry, const CString& strKey);
  LoadResult LoadExternalEntry(CApplicationInfo* pEntry, const CString& strKey);
  void BuildAppletMenuItems();
  void DeleteAppletMenuItems();

  CMainFrame* m_pMainFrame = nullptr;
  CObArray m_arrAppletMenuItems;  // CAppletMenuItem*, owned
  BOOL m_bShowButton[kAppletCount] = {};
  BOOL m_bShowMenu[kAppletCount] = {};
  // Keys the last load left out without judging them: they could not be
  // read, or the bar had no room. The save keeps them.
  CStringArray m_arrKeptKeys;
};

// The menu text (after its newline, leading blanks removed) of the first
// applet whose string, without its '&' marks, contains pszName; empty when
// none does.
CString FindAppletDescription(const char* pszName);
