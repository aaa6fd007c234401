#pragma once
// CEditView: a view that is a multi-line edit control. GetEditCtrl returns
// a CEdit that stands for the view's own window. It serves the standard edit commands (cut,
// copy, paste, clear, undo, select all) with their update handlers, and
// every change of the text marks the document modified, as the framework
// does (a document that must not ask to be saved overrides SaveModified).

#include "platform/ui/CtrlView.h"
#include "platform/ui/Edit.h"

class CArchive;

class CEditView : public CCtrlView {
  DECLARE_DYNCREATE(CEditView)

 public:
  // Child, visible, border, both scroll bars, multi-line, scrolling in
  // both directions (no wrapping), selection kept when the focus leaves.
  static const DWORD dwStyleDefault;

  CEditView();

  // The view's own window as an edit control.
  CEdit& GetEditCtrl() const {
    AfxShareWindow(m_editCtrl, *this);
    return m_editCtrl;
  }

  // The length of the text in bytes (CR LF line breaks counting two).
  UINT GetBufferLength() const;
  void GetSelectedText(CString& strResult) const;
  // The whole text as the bytes of a file, read or written through the
  // archive's file; reading replaces the text.
  void SerializeRaw(CArchive& ar);
  void Serialize(CArchive& ar) override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  afx_msg BOOL OnEditChange();

  DECLARE_MESSAGE_MAP()

 private:
  mutable CEdit m_editCtrl{CAliasTag{}};
};
