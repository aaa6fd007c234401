#pragma once
// The main frame's "Toolbar" dialog: the toolbar configuration dialog on the
// application's launch bar, which also puts back built-in applets that were
// removed ("Add &Wendaro Application...") and whose properties pager does
// not let an applet be edited. Its button-size and tip options are hidden:
// the View menu offers them.

#include <vector>

#include "controls/AppPropertiesDlg.h"
#include "controls/ToolbarConfigDlg.h"
#include "platform/core/Collections.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"

class CAppLaunchBar;

#define IDD_TOOLBAR 814
#define IDD_ADD_APPLET 817
#define IDC_ADD_APPLET 1011
#define IDC_APPLET_LIST 1005
#define IDC_ADD 1007

class CToolbarDlg : public CToolbarConfigDlg {
 public:
  explicit CToolbarDlg(CAppLaunchBar* pBar);
  ~CToolbarDlg() override;

  // Fills the candidates with a new entry for each applet that is not on
  // the bar, in table order; returns their number.
  int BuildAppletCandidates();
  CAppLaunchBar* GetAppBar() const { return m_pAppBar; }
  // The applets that may be added (CQVButtonProperties*), owned.
  CObArray& GetCandidates() { return m_arrCandidates; }

 protected:
  BOOL IsAppletName(const CString& strName) override;
  void SaveApplicationList() override;

  afx_msg void OnProperties();
  afx_msg void OnAddApplet();
  DECLARE_MESSAGE_MAP()

 protected:
  void DeleteCandidates();

  CAppLaunchBar* m_pAppBar;
  CObArray m_arrCandidates;
};

// The properties pager of the Toolbar dialog: "&Edit" only for the entries
// of other programs.
class CAppletPropertiesDlg : public CAppPropertiesDlg {
 public:
  CAppletPropertiesDlg(CAppLaunchBar* pBar, const std::vector<int>& arrPositions, int nLast,
                       CToolbarDlg* pOwner);

  void UpdateEditButton();

 protected:
  void OnEntryShown() override { UpdateEditButton(); }

  CAppLaunchBar* m_pAppBar;
};

// "Add Wendaro Applet": the applets missing from the bar, to put back.
class CAddAppletDlg : public CDialog {
 public:
  explicit CAddAppletDlg(CToolbarDlg* pOwner);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnAdd(); }
  afx_msg void OnAdd();
  DECLARE_MESSAGE_MAP()

 protected:
  CToolbarDlg* m_pOwner;
  CListBox m_listApplets;
};
