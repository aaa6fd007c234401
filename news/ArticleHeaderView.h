#pragma once
// CArticleHeaderView: the news window's header pane, the headers of the
// window's current group. Each top-level row holds a CArticleThread (one
// article or several); a thread of several can be expanded into child rows,
// one per CArticleHeader, which exist only while it is expanded. Rows show
// line count, subject and author, a picture of the article's state and the
// read or unread colour; thread rows of several articles are bold.

#include <string>
#include <vector>

#include "controls/PCTreeView.h"
#include "news/NewsTask.h"
#include "news/store/ArticleHeader.h"
#include "platform/gdi/GdiObject.h"

class CNewsDoc;
class CNewsMDIChildWnd;
struct CGroupEntry;

class CArticleHeaderView : public CPCTreeView {
  DECLARE_DYNCREATE(CArticleHeaderView)

 public:
  static constexpr int kInsertBlock = 512;
  // The pictures, in the order of the image indexes.
  enum : int {
    imgThread = 0,  // a thread of several (closed and open)
    imgBody,        // 220: the body is stored
    imgAttachment,  // 716: the attachment was decoded
    imgPlain,       // 271
    imgMarked,      // 272
    imgRetrieving,  // 273
    imgExpired,     // 274
    imgCount
  };

  CArticleHeaderView();
  ~CArticleHeaderView() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  // Shows no headers.
  void ClearHeaders();
  // Builds the rows again from the current group's headers in memory.
  void RebuildHeaders();
  // Around a change that frees the group's headers in memory (a merge of
  // new headers, a deletion in another window): HoldSelection remembers the
  // selected article and lets the rows go, as they point into those
  // headers; RebuildKeepingSelection builds them again with that article
  // the selected row while the group still holds it (found by its number
  // and Message-ID, or after a new numbering by its Message-ID). The
  // article pane keeps the article it shows, its text built again only
  // where it changed, and is emptied when the group no longer holds it.
  // Nothing else is selected for the user.
  void HoldSelection();
  void RebuildKeepingSelection();
  // Redraws the rows of the articles, or of one, or all rows.
  void RedrawArticles(const CArticleNumberSet& articles);
  void RedrawArticle(DWORD nArticle);
  void RedrawSelected();
  void RedrawAll();

  // Makes the article's row the caret and only selection (its thread
  // expanded when it is a child) and shows its article; FALSE when no row
  // holds it.
  BOOL SelectArticle(DWORD nArticle);
  // The header of the selected row (null for none or a thread of several),
  // without touching the focus.
  CArticleHeader* GetSelectedHeader();
  // The same for the window's commands: the pane takes the focus while it
  // looks (selecting the topmost row when none is, and showing it unless
  // bShow is FALSE), then gives it back.
  CArticleHeader* TakeSelectedHeader(BOOL bShow = TRUE);
  // Shows the selected row's article as a click does; its header, or null
  // (none, or a thread of several).
  CArticleHeader* ShowSelectedRow();
  // The header of the article whose text the article pane shows, or null.
  // Reply by Mail, Forward and Followup answer this one, whatever row was
  // selected since.
  CArticleHeader* ShownHeader();
  // Runs the attachment assembly again for the header, once the last part
  // it asked for has arrived.
  void ResumeAttachment(CArticleHeader* pHeader) { AssembleAttachment(pHeader); }

  void ExpandThread(PCTNODE node);
  void ExpandAll();
  void CollapseAll();

  void GetArticlesForSelection();
  void RetrieveNextUnread();
  // bToggle: toggles HDR_MARKED, else sets it.
  void MarkForRetrieval(BOOL bToggle);
  void MarkRead(BOOL bRead);
  void NextArticle();
  void PreviousArticle();
  // FALSE (after a beep) when no unread article follows / precedes.
  BOOL NextUnread();
  BOOL PreviousUnread();
  // nMarking: 0 mark read, 1 mark unread, 2 neither.
  BOOL FindTopic(const CString& strText, BOOL bCaseSensitive, BOOL bMark, int nMarking, BOOL bNext);
  // bAsk: the question first (FALSE: the caller asked).
  void DeleteSelectedArticles(BOOL bAsk = TRUE);
  // The selection becomes the selected row alone, then it is deleted.
  void DeleteSelectedArticleOnly();
  void SaveAttachment();
  void LaunchAttachment();
  void AssembleAttachment(CArticleHeader* pHeader);

  // Row texts, pictures and colours.
  static CString FormatThreadText(const CArticleThread* pThread);
  static CString FormatChildText(const CArticleHeader* pHeader);
  // A thread row's text after a deletion: no author part.
  static CString FormatShortThreadText(const CArticleThread* pThread);
  // The picture of an article row as it is built (bRefresh FALSE) and as
  // it is refreshed later.
  static int ArticleImage(const CArticleHeader* pHeader, BOOL bRefresh);
  int GetImageIndex(int nImage) const { return m_nImages[nImage]; }
  COLORREF ArticleColor(const CArticleHeader* pHeader) const;
  COLORREF ThreadColor(const CArticleThread* pThread) const;

  // The header of a row (null for a thread of several).
  CArticleHeader* RowHeader(PCTNODE node);
  // The row is a thread of two or more.
  BOOL IsThreadRow(PCTNODE node);
  BOOL HasRows() { return m_hWnd && GetNodeCount() > 0; }

  int OnNodeSelect() override;
  int OnNodeActivate() override;

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // With rows and none selected: the caret row is selected (the pane takes
  // the focus, or a command needs a header).
  void SelectRowForUser();
  // Selection notifications seen, to tell a click that changed nothing.
  int m_nSelectEvents = 0;
  // The row of the article (expanding its closed thread when it is a
  // member), by number and Message-ID key (any ID when empty); else, with
  // a key, the row of that Message-ID under any number. Null for none.
  PCTNODE FindArticleRow(DWORD nArticle, const std::string& idKey);
  // The selection HoldSelection remembered.
  struct HeldSelection {
    bool bHeld = false;
    bool bArticle = false;
    DWORD nArticle = 0;
    std::string idKey;
    // The flags the text of the article the pane shows depends on.
    DWORD dwTextFlags = 0;
  };
  HeldSelection m_held;
  CNewsMDIChildWnd* GetNewsFrame() const;
  CGroupEntry* CurrentGroup() const;
  void SetFonts();
  void RefreshArticleRow(PCTNODE node);
  // An unread article's row becomes the caret row, shown; FALSE for others.
  BOOL CaretIfUnread(PCTNODE node);
  void RefreshThreadColor(PCTNODE node);
  void ShowRow(PCTNODE node);
  // The row becomes the caret and the only selected row.
  void MakeCaret(PCTNODE node);
  void SelectCaretRow();
  // After a change of marks: the group modified, the caret row selected
  // (not shown: the user did not choose it), the other windows told.
  void FinishMarking(const CArticleNumberSet& changed);
  void TellOthers(int nCode, const CArticleNumberSet* pArticles);
  void FillList(PCTNODELIST pList, int nEntry, CArticleItem* pItem);

  CBitmap m_bitmaps[imgCount + 1];
  int m_nImages[imgCount] = {};
  CNewsDoc* m_pDoc = nullptr;
  CNewsMDIChildWnd* m_pFrame = nullptr;
  int m_nBoldFont = -1;
  int m_nFont = -1;
  CFont m_fontBold;
  CFont m_font;
};
