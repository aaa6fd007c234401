#pragma once
// CCtrlView: a view whose window is a control of a registered window class
// (an edit, a rich edit). The control paints itself; its messages reach
// the view's message map first and the control's own behaviour runs when a
// handler defers to Default(). Mouse input over the control's text area
// arrives as the view's mouse messages, WM_SETCURSOR first; the user's use
// of the control's scroll bars arrives as WM_VSCROLL and WM_HSCROLL (the
// bar moves whatever the handler does), and these messages sent to the
// view scroll the control.

#include "platform/core/String.h"
#include "platform/ui/View.h"

class CArchive;

class CCtrlView : public CView {
  DECLARE_DYNAMIC(CCtrlView)

 public:
  CCtrlView(LPCTSTR lpszClass, DWORD dwStyle);

  // Sets the control's class and adds the default style.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Draws nothing: the control paints itself.
  void OnDraw(CDC* pDC) override;

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();

 protected:
  // The standard edit commands and their update handlers, through the
  // messages that edits and rich edits both answer; the views map them.
  afx_msg void OnEditCut();
  afx_msg void OnEditCopy();
  afx_msg void OnEditPaste();
  afx_msg void OnEditClear();
  afx_msg void OnEditUndo();
  afx_msg void OnEditSelectAll();
  afx_msg void OnUpdateNeedSel(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedSelWritable(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedClip(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedText(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);

  // Reads the rest of the archive's file as the control's whole text and
  // clears the modified flag (loading a plain text document).
  void ReadText(CArchive& ar);

  CString m_strClass;
  DWORD m_dwDefaultStyle;

 private:
  BOOL HasSelection();
  // Set while a scroll message reports what the user did to a bar.
  BOOL m_bScrollFromBar = FALSE;

  DECLARE_MESSAGE_MAP()
};

// TRUE when the clipboard holds text (for the paste commands' update).
BOOL AfxClipboardHasText();
