#pragma once
// CQVMDIChildWnd: the base of every service window (mail, compose, FTP, web,
// Telnet, IRC, news, posting, outbox). Its toolbar follows the application's
// toolbar options when they change, the main menu's Internet popup is
// rebuilt whenever a service window becomes active, and the child does no
// keyboard translation of its own.
//
// It also tells the main frame when it refuses to close (a document whose
// save the user cancelled), so that a pending exit of the program ends.

#include "platform/ui/Frame.h"
#include "shell/ToolbarChangedMessage.h"

class CCmdUI;
class CComboBox;
class CEdit;
class CSplitterWnd;

class CQVMDIChildWnd : public CMDIChildWnd {
  DECLARE_DYNCREATE(CQVMDIChildWnd)

 public:
  CQVMDIChildWnd();
  ~CQVMDIChildWnd() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The framework's generic Save and Save As are off in every service
  // window; everything else is routed as the framework does.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // The base's activation; the first time, the panes get their usable
  // share of the window as it is now shown (KeepPanesUsable), and again
  // whenever it is maximized.
  void ActivateFrame(int nCmdShow = -1) override;

  // (Re)loads the window's toolbar for the application's button size and
  // colour options; TRUE when done. The base has no toolbar: FALSE.
  virtual BOOL LoadToolbar();
  // Sets or clears the tool-tip style of the window's toolbar from the
  // application's option. The base has nothing to do.
  virtual void ApplyToolTips();
  // Asked of every service window before the program's exit closes any of
  // them: a window with work the user would lose asks now, and FALSE keeps
  // every window open. A TRUE answer stands while that exit goes on: the
  // window then closes without asking again. The base has nothing to ask.
  virtual BOOL QueryExit() { return TRUE; }
  // The exit was refused (by this window or another): a TRUE answer given
  // to it no longer stands, and the window asks again when it is closed or
  // the program ends later. The base keeps no answer.
  virtual void ForgetExitAnswer() {}
  // One of the window's questions about its work is up (AskAboutWork): an
  // exit of the program does not ask it again, the user answers it first.
  BOOL IsAsking() const { return m_nAsking > 0; }

  // The smallest window and pane a service window saves or takes from its
  // profile: a smaller one (a strip that Tile made, a window cascaded or
  // dragged down to its title bar, a pane squeezed shut) is no use to open
  // with, so it is never written, and one read from a damaged profile is
  // healed.
  static constexpr int kMinSavedWidth = 480;
  static constexpr int kMinSavedHeight = 360;
  static constexpr int kMinSavedPane = 60;
  // What each pane of a two-pane split gets when its window opens: a fifth
  // of the split, at least this many pixels, at most half.
  static constexpr int kMinPaneShare = 100;

  // Places a window about to be made where it was saved: size holds
  // "left top right bottom" in the main window's client coordinates, as the
  // window wrote it on closing, and is shifted past the launch bar into the
  // MDI client's. Left alone when the text is not four numbers or either
  // side is 80 pixels or less. A side below the smallest saved size grows
  // to it, and the window is moved and, if need be, shrunk into the MDI
  // client area (cs.hwndParent), so that all of it can be seen.
  static void ApplySavedWindowRect(CREATESTRUCT& cs, const char* pszSize);
  // The same for a window whose profile section keeps its rectangle under
  // pszSizeKey and, under pszMaximizeKey, 1 when it was closed maximized
  // (then the rectangle is left alone: the window opens maximized).
  static void ApplySavedPlacement(CREATESTRUCT& cs, const char* pszSection, const char* pszSizeKey,
                                  const char* pszMaximizeKey);
  static BOOL IsSavedMaximized(const char* pszSection, const char* pszMaximizeKey);
  // Writes the window's rectangle in the main window's client coordinates
  // ("left top right bottom", each side at least the smallest saved size)
  // under pszSizeKey, and under pszMaximizeKey "1" when it is maximized,
  // minimized or behind a maximized child (it comes forward maximized), else
  // "0".
  void SaveWindowPlacement(const char* pszSection, const char* pszSizeKey, const char* pszMaximizeKey);
  // A pane's saved width or height: nDefault when the key is missing or holds
  // less than the smallest saved pane.
  static int ReadPaneSize(const char* pszSection, const char* pszKey, int nDefault);
  // Writes a pane's width or height, at least the smallest saved pane.
  static void WritePaneSize(const char* pszSection, const char* pszKey, int nSize);
  // In a splitter of two rows (or two columns) as it is laid out now, moves
  // the bar between them so that each gets at least its share of the split
  // (kMinPaneShare); pixel sizes saved in another window size, a strip that
  // Tile made, leave one pane a sliver otherwise. Anything else is left
  // alone.
  static void KeepSplitUsable(CSplitterWnd& splitter);

  afx_msg LRESULT OnToolbarChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 protected:
  // Called when the window is first shown and whenever it is maximized: a
  // window with splitters gives each of them KeepSplitUsable. The base has
  // none.
  virtual void KeepPanesUsable() {}

  // What AskAboutWork returns instead of an answer when the window was
  // closed while its question was up: the object is gone with it, and the
  // caller returns without touching anything of it.
  static constexpr int kClosedWhileAsking = 0;
  // Asks the user about the window's work in a message box over it (the
  // arguments of AfxShowMessageBox) and returns the answer. While the box
  // is up the window counts as asking (IsAsking), and a deletion of the
  // window waits until the box has returned.
  int AskAboutWork(LPCTSTR lpszText, UINT nType, UINT nIDPrompt);

 private:
  BOOL m_bPanesKeptUsable = FALSE;
  int m_nAsking = 0;
};

// Edit-menu helpers for the edit field of a service window's combo box (the
// Telnet window's host field). The update helpers enable the command's item
// when the field can undo, holds a selection, when the clipboard holds text,
// and when the field holds text; a combo without an edit field disables
// undo and select all.
void ComboUpdateUndo(CComboBox& combo, CCmdUI* pCmdUI);
void ComboUpdateCutCopy(CComboBox& combo, CCmdUI* pCmdUI);
void ComboUpdatePaste(CComboBox& combo, CCmdUI* pCmdUI);
void ComboUpdateSelectAll(CComboBox& combo, CCmdUI* pCmdUI);
// Undo in the edit field; selecting its whole text.
void ComboUndo(CComboBox& combo);
void ComboSelectAll(CComboBox& combo);

// Edit-menu helpers for an edit control of a service window (the compose
// window's fields). The update helpers enable the command's item when the
// control can undo, holds a selection, when the clipboard holds text, and
// when its first line holds text (only line 0 is measured). Cut, Copy, Paste
// and Undo themselves are the control's own messages.
void EditUpdateUndo(CEdit& edit, CCmdUI* pCmdUI);
void EditUpdateCutCopy(CEdit& edit, CCmdUI* pCmdUI);
void EditUpdatePaste(CEdit& edit, CCmdUI* pCmdUI);
void EditUpdateSelectAll(CEdit& edit, CCmdUI* pCmdUI);
// Selects the whole text.
void EditSelectAll(CEdit& edit);
