#pragma once
// CToolbarConfigDlg: the "Toolbar Configuration" dialog, in which the user
// orders, adds, removes and edits the launch bar's applications, and the
// registry keys that reserve the applications' names under
// HKEY_LOCAL_MACHINE\SOFTWARE\Tarvix\Wendaro\4.0\Toolbar. The main frame's
// "Toolbar" dialog derives from it. CRemoveAppDlg asks before an
// application is removed.
//
// Changes reach the bar's list at once; the list is written to the
// registry only by Done. Keys are reserved or deleted at once.

#include "controls/PictureDialog.h"
#include "platform/core/Collections.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListBox.h"

#include <vector>

class CApplicationInfo;
class CLaunchBar;

// Templates and the picture the launch-bar dialogs pass (none of their
// templates shows it).
#define IDD_TOOLBAR_CONFIG 24600
#define IDD_ADD_APP 24601
#define IDD_REMOVE_APP 24602
#define IDD_APP_PROPERTIES 24603
#define IDD_UPDATE_APP 24604
#define IDD_FIND_APP 24605
#define IDD_DETECTING 24606
#define IDD_AUTO_DETECT 24607
#define IDB_LAUNCH_DIALOG_PICTURE 24617

// Control ids shared by the launch-bar dialogs.
#define IDC_APP_LIST 25001
#define IDC_WORKING_DIRECTORY 25002
#define IDC_AUTO_DETECT 25003  // also "&Find..." of the update dialog
#define IDC_ADD_MANUALLY 25004
#define IDC_REMOVE_APP 25005  // also the update dialog's result for Remove
#define IDC_TOOLTIPS 25006
#define IDC_UPDATE 25007
#define IDC_APPLICATION_PATH 25008
#define IDC_LARGE_BUTTONS 25009
#define IDC_DESCRIPTION 25010
#define IDC_MENU_ITEM 25011
#define IDC_MOVE_UP 25012
#define IDC_PARAMETERS 25013
#define IDC_PROPERTIES 25014
#define IDC_MOVE_DOWN 25015
#define IDC_SHOW_PATH 25016
#define IDC_SHOW_MENU_ITEM 25017
#define IDC_SHOW_DESCRIPTION 25018
#define IDC_EDIT_CANCEL 25019
#define IDC_QUESTION 25020
#define IDC_SHOW_PARAMETERS 25021
#define IDC_SHOW_WORKING_DIRECTORY 25022
#define IDC_DRIVE_LIST 25023
#define IDC_DRIVE 25024
#define IDC_PATH 25025
#define IDC_FOUND_LIST 25026
#define IDC_FIND_NAME 25027
#define IDC_SELECT_ALL 24801
#define IDC_DESELECT_ALL 24802
#define IDC_PREVIOUS 24803
#define IDC_EDIT_APP 24804
#define IDC_NEXT 24805
#define IDC_BROWSE 24806
#define IDC_YES_TO_ALL 24807

class CToolbarConfigDlg : public CPictureDialog {
 public:
  // With bAutoDetect the dialog is made at once as an unseen modeless
  // window that runs Auto Detect while it initialises; the caller destroys
  // it. Otherwise run it with DoModal.
  CToolbarConfigDlg(CLaunchBar* pBar, BOOL bAutoDetect, CWnd* pParent, UINT nIDTemplate = IDD_TOOLBAR_CONFIG);

  // TRUE when the application key named (without its '&' marks) exists,
  // or the name cannot be a key (empty, or holding a backslash). Otherwise,
  // with bCreate, creates the key; FALSE.
  static BOOL NameInUse(CString strName, BOOL bCreate);
  // Deletes the application key named exactly so.
  static void DeleteAppKey(const CString& strName);
  // The next candidate name: "1" appended, or the trailing number (one or
  // two digits) counted up by one. Callers repeat it while the name is in
  // use.
  static void MakeNameUnique(CString& rName);
  // The key of the applications, under HKEY_LOCAL_MACHINE.
  static CString GetToolbarKey();

  CLaunchBar* GetBar() const { return m_pBar; }
  CListBox& GetAppList() { return m_listApps; }
  // Selected lines, at most the bar's capacity, ascending.
  std::vector<int> GetSelectedLines();
  // Enables the buttons for the list and its selection.
  void UpdateButtons();
  // Adds the programs the automatic detection found and the user chose.
  void AutoDetect();

  int m_nToolTips = 1;
  int m_nLargeButtons = 0;

 protected:
  // An applet's entry keeps its key when removed. Plain bars have none.
  virtual BOOL IsAppletName(const CString& strName);
  // Done writes the list where the bar keeps it. A plain bar keeps it
  // nowhere else.
  virtual void SaveApplicationList();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Done, the close box and Esc.
  void OnCancel() override;
  void OnOK() override {}

  afx_msg void OnSelChange();
  afx_msg void OnMoveUp();
  afx_msg void OnMoveDown();
  afx_msg void OnSelectAll();
  afx_msg void OnDeselectAll();
  afx_msg void OnRemove();
  afx_msg void OnAddManually();
  afx_msg void OnAutoDetect();
  afx_msg void OnProperties();
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()

 protected:
  // Swaps the entries at nPos and nPos + 1, in the bar and in the list.
  void SwapWithNext(int nPos);
  // A message that the bar is full, when it is; TRUE then.
  BOOL RefuseWhenFull();
  void SetFocusAndDefault(UINT nID);

  CLaunchBar* m_pBar;
  CObList* m_pEntries;
  BOOL m_bAutoDetect;
  CListBox m_listApps;
};

// Asks whether to remove an application: "&Yes" (IDYES), "&No" (IDNO),
// "Yes to &All" (IDC_YES_TO_ALL) or "No to A&ll" (IDCANCEL), each closing
// the dialog with its own id.
class CRemoveAppDlg : public CPictureDialog {
 public:
  CRemoveAppDlg(const CString& strQuestion, CWnd* pParent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CString m_strQuestion;
};
