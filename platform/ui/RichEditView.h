#pragma once
// CRichEditView: a view that is a rich edit control (window class
// "RICHEDIT"). GetRichEditCtrl returns a CRichEditCtrl that stands for the
// view's own window.
// It serves the standard edit commands with their update handlers, the
// modeless Find dialog (Find, and Find Next as ID_EDIT_REPEAT), and keeps the print margins a derived
// view sets. The text is never marked as a change of the document: the
// documents shown in these views keep their own data.

#include <vector>

#include "platform/ui/CtrlView.h"
#include "platform/ui/RichEditCtrl.h"

class CArchive;
class CFindReplaceDialog;

class CRichEditView : public CCtrlView {
  DECLARE_DYNCREATE(CRichEditView)

 public:
  enum WordWrapType { WrapNone = 0, WrapToWindow = 1, WrapToTargetDevice = 2 };

  CRichEditView();
  ~CRichEditView() override;

  // The view's own window as a rich edit control.
  CRichEditCtrl& GetRichEditCtrl() const {
    AfxShareWindow(m_richEditCtrl, *this);
    return m_richEditCtrl;
  }

  // The character format of the selection (its effects as far as they are
  // the same over all of it), and setting one on the selection (or at the
  // caret, for the text typed next).
  CHARFORMAT& GetCharFormatSelection();
  void SetCharFormat(CHARFORMAT cf);
  PARAFORMAT& GetParaFormatSelection();
  void SetParaFormat(PARAFORMAT& pf);

  // Empties the text and the undo history.
  virtual void DeleteContents();
  // Selects the next match of lpszFind: searching down (bNext) from just
  // after the selection's start, or up from before it; past the end (or
  // the start) the search goes round once. FALSE when the text holds no
  // match; the selection is then unchanged.
  BOOL FindText(LPCTSTR lpszFind, BOOL bCase = TRUE, BOOL bWord = TRUE, BOOL bNext = TRUE);
  virtual void OnFindNext(LPCTSTR lpszFind, BOOL bNext, BOOL bCase, BOOL bWord);
  // Default: a beep.
  virtual void OnTextNotFound(LPCTSTR lpszFind);
  // The open Find dialog, or null.
  CFindReplaceDialog* GetFindDialog() const { return m_pFindDialog; }

  // Printing: the text in pages inside the print margins, as many pages as
  // it takes (ID_FILE_PRINT and ID_FILE_PRINT_DIRECT are mapped here).
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  // Lays out (bDisplay: prints) the page starting at nStart within the
  // margins; the first character of the page after it.
  long PrintPage(CDC* pDC, long nStart, BOOL bDisplay);

  // Print margins in twips (1440 to the inch).
  void SetMargins(const CRect& rectMargin) { m_rectMargin = rectMargin; }
  CRect GetMargins() const { return m_rectMargin; }
  void WrapChanged();

  // The text as plain bytes through the archive's file (SF_TEXT).
  void Serialize(CArchive& ar) override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;

  CRect m_rectMargin;
  int m_nWordWrap = WrapToWindow;
  CString m_strFind;
  BOOL m_bCase = FALSE;
  BOOL m_bWord = FALSE;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnEditFind();
  afx_msg void OnEditRepeat();
  afx_msg void OnUpdateNeedFind(CCmdUI* pCmdUI);
  afx_msg LRESULT OnFindReplaceCmd(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  CFindReplaceDialog* m_pFindDialog = nullptr;
  std::vector<long> m_aPageStart;  // where each printed page starts
  CHARFORMAT m_charformat{};
  PARAFORMAT m_paraformat{};
  mutable CRichEditCtrl m_richEditCtrl{CAliasTag{}};
};
