#pragma once
// CPostNewsView: the body editor of the post window. It writes the body
// file of the posting (with the signature when the document asks for it),
// quotes the answered article of a follow-up, saves and prints the text,
// and serves the Edit menu for the editor and for the edit fields of the
// window's header bar, whichever has the focus.

#include "platform/core/String.h"
#include "platform/ui/RichEditView.h"

class CEdit;
class CPostNewsDoc;

// The post window's own commands (menu 17).
enum : UINT {
  ID_POST_SAVE = 32909,
  ID_POST_PRINT = 33484,
  ID_POST_DELETE = 33476,
  ID_POST_SELECT_ALL = 33429,
  ID_POST_CLOSE_WINDOW = 33480,
  ID_POST_EXIT = 33515,
};

class CPostNewsView : public CRichEditView {
  DECLARE_DYNCREATE(CPostNewsView)

 public:
  enum class BodyResult { Empty, Failed, Written };

  CPostNewsDoc* GetPostDoc() const;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;

  // Writes the editor's text into a new body file in the outbox folder:
  // each line with CR LF, then, when the document says so and the file can
  // be read, CR LF CR LF and the signature file (NEWS/QVSIGN). strPath gets
  // the file's path when Written; nothing is left behind on Failed.
  BodyResult WriteBodyFile(CString& strPath);
  // Replaces the text with the quoted article (QuoteArticleText); nothing
  // happens for a null or empty text. The editor gets the focus, the caret
  // the end.
  void QuoteArticle(const char* pszText, size_t nLength, const char* pszMessageId, const char* pszAuthor);
  // The editor's text into the file, created or truncated; FALSE when the
  // file cannot be made (the user has been told).
  BOOL SavePosting(const char* pszPath);

  afx_msg void OnSavePosting();
  afx_msg void OnPrintPosting();
  afx_msg void OnEditUndo();
  afx_msg void OnEditCut();
  afx_msg void OnEditCopy();
  afx_msg void OnEditPaste();
  afx_msg void OnEditSelectAll();
  afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditCutCopy(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnClose();

  DECLARE_MESSAGE_MAP()

 private:
  // The focus is in the editor; the header-bar edit that has it, or null.
  bool EditorHasFocus() const;
  CEdit* FocusedBarEdit() const;
};
