#pragma once
// CWWWMDIChildWnd: the frame of a web window. From top to bottom: the
// toolbar and the location bar ("Location:" and the URL box), with the
// activity indicator in the top-right corner beside both; the web view; and
// a status bar whose second pane is a progress gauge. Typed addresses become
// navigations of the view; the Edit commands go to the URL box, the view or
// a form field; the network's status texts and progress are shown; the
// window's placement is kept in the profile's [WebWindow] section
// (WindowRect "left top right bottom" in the main window's client
// coordinates, Maximized 1 when it closed maximized or minimized).

#include <vector>

#include "controls/GaugeBar.h"
#include "controls/QVAnimationButton.h"
#include "platform/ui/Bars.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Static.h"
#include "shell/QVMDIChildWnd.h"
#include "web/WebCommands.h"

class CBookmarkList;
class CMenu;
class CWWWMDIChildWnd;
class CWebView;

// The location bar's template and its controls.
#define IDD_WEB_LOCATION_BAR 150
#define IDC_WEB_URL_BOX 1123
#define IDC_WEB_URL_LABEL 1124
// The activity indicator.
#define IDC_WEB_ANIMATION 100
// The toolbar and status bar ids.
#define ID_WEB_TOOLBAR 59392
#define ID_WEB_STATUS_BAR 59393

// The Bookmarks menu's entries: the bookmarks appended to the menu, folders
// as popups filled the same way, numbered from nLastId + 1 (nLastId
// advances); each level shows 15 entries and then "&More Bookmarks...".
// Entries left out lose the id of an earlier build.
void AppendBookmarksToMenu(CBookmarkList& list, CMenu* pMenu, UINT& nLastId);

// The toolbar: as wide as the frame less the activity indicator.
class CStyleBar : public CToolBar {
 public:
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CWWWMDIChildWnd* m_pFrame = nullptr;
};

// The URL box: Enter goes to the typed address; Shift+Insert, Ctrl+C, Ctrl+V
// and Ctrl+X edit its text; choosing a listed address goes there.
class CUrlComboBox : public CComboBox {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Blanks around the text go first. A text without a scheme (no ":", or
  // a host and port such as "127.0.0.1:8080/x") gets one for its host; the
  // address of the page shown (anchor included) only beeps; an address
  // that does not parse beeps and says "Invalid web address.".
  void GoToUrl(const char* pszText);
  // A listed address: the row shows it as the caption does (a gopher
  // selector's Latin-1 bytes as their characters) and going there asks for
  // the address's own bytes.
  void InsertAddress(int nIndex, const char* pszAddress);
  void RemoveAllAddresses();
  // The address of row nRow, or its text when it has none.
  CString AddressAt(int nRow) const;
  // Shows row nRow in the box, as if chosen from the list.
  void SelectAddress(int nRow);
  CWWWMDIChildWnd* m_pFrame = nullptr;
  class CWebBar* m_pBar = nullptr;

 protected:
  afx_msg BOOL OnSelChange();
  afx_msg BOOL OnEditChange();
  DECLARE_MESSAGE_MAP()

 private:
  // The typed text, or the address of the row in the box while its text
  // is as the row shows it and nothing was typed since it was put there:
  // a listed address left as shown asks for its own bytes.
  CString AddressOfText(const CString& text) const;

  std::vector<CString> m_addresses;  // row data n is m_addresses[n - 1]
  bool m_bTyped = false;             // the user edited the box's text since a row was put there
};

// The location bar (template 150): "Location:" and the URL box.
class CWebBar : public CDialogBar {
 public:
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  // Gives the URL box the bar's width less the label's.
  void LayoutControls();
  CUrlComboBox m_urlBox;
  CStatic m_label;
  CWWWMDIChildWnd* m_pFrame = nullptr;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

class CWWWMDIChildWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(CWWWMDIChildWnd)

 public:
  CWWWMDIChildWnd();
  ~CWWWMDIChildWnd() override;

  // What the view and the network ask of the frame.
  //
  // The gauge (0-100); with bUpdate the status bar repaints at once.
  void SetProgress(int nPercent, BOOL bUpdate);
  // Shows a text in a pane; a null text does nothing, and an empty one only
  // clears a text shown before. Without a status bar, pane 0's text goes to
  // the main window's status bar.
  void ShowStatusText(const char* pszText, int nPane = 0);
  // Pane 0 shows the text, or the last status text when it is empty.
  void RestoreStatusText(const char* pszText);
  // The address goes to the top of the URL box's list and is selected.
  void AddUrlToLocationBar(const char* pszText);
  // The list keeps only its first entry (or the typed text).
  void TrimUrlList();
  // The Bookmarks menu: its two fixed items, then the bookmarks.
  void RebuildBookmarksMenu();
  void FocusUrlBox();
  void StartAnimation();
  void StopAnimation();

  CWebView* GetWebView() const;
  CUrlComboBox& GetUrlBox() { return m_wndLocationBar.m_urlBox; }
  CGaugeBar& GetStatusBar() { return m_wndStatusBar; }
  CStyleBar& GetToolBar() { return m_wndToolBar; }
  CWebBar& GetLocationBar() { return m_wndLocationBar; }
  CQVAnimationButton& GetAnimationButton() { return m_animationButton; }
  const CString& GetSavedStatus() const { return m_strSavedStatus; }

  BOOL LoadToolbar() override;
  void ApplyToolTips() override;
  // The framework's layout, then the toolbar and the location bar end where
  // the indicator begins (their CalcFixedLayout widths) and the indicator
  // takes its corner.
  void RecalcLayout(BOOL bNotify = TRUE) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void ActivateFrame(int nCmdShow = -1) override;
  // A bookmark entry's title; the idle message is the saved status while
  // there is one.
  void GetMessageString(UINT nID, CString& rMessage) const override;
  // The room the indicator takes at the right of the bars.
  int GetAnimationWidth() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnQueryNewPalette();
  afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
  afx_msg LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCloseWindow();
  afx_msg void OnExit();
  afx_msg void OnToggleToolbar();
  afx_msg void OnUpdateToolbar(CCmdUI* pCmdUI);
  afx_msg void OnEditCopy();
  afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
  afx_msg void OnEditCut();
  afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
  afx_msg void OnEditPaste();
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
  afx_msg void OnEditUndo();
  afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
  afx_msg void OnEditSelectAll();

  DECLARE_MESSAGE_MAP()

 private:
  void LoadAnimation();
  void PlaceAnimation();
  // The focus: in the URL box's edit field, in the view, or in a form field
  // of the view.
  BOOL IsFocusInUrlBox() const;
  BOOL IsFocusOnView() const;
  BOOL IsFocusInView() const;
  CWnd* UrlEdit() const;

  CString m_strSavedStatus;
  CStyleBar m_wndToolBar;
  CGaugeBar m_wndStatusBar;
  CWebBar m_wndLocationBar;
  CQVAnimationButton m_animationButton;
};
