#pragma once
// CNewsView: the news window's article pane, a read-only rich edit that
// shows the article text the news document built for the selected header:
// the header block in bold, quoted lines in the quote colour, web addresses
// underlined in blue and opened when clicked. It serves the window's copy,
// find, select-all, print and save commands for the article.

#include <string>

#include "platform/ui/RichEditView.h"

class CArticleHeader;
class CNewsDoc;
class CNewsMDIChildWnd;
struct CGroupEntry;

// Where the address finder found a web address: [nStart, nEnd] (the last
// character included), as offsets into the text it was given.
struct CNewsAddress {
  int nStart = 0;
  int nEnd = 0;
};

// The first web address of a text of nLength bytes. Only the first "/" is
// looked at: it must follow "http:", "ftp:", "gopher:" or "mailto:" (any
// case) and be followed by another "/"; the address runs from the scheme
// over every non-blank character, back to its last letter or digit. FALSE
// when there is none.
BOOL FindWebAddress(const char* pszText, int nLength, CNewsAddress* pFound);

class CNewsView : public CRichEditView {
  DECLARE_DYNCREATE(CNewsView)

 public:
  static constexpr int kMaxLineScan = 1024;
  // Nine marker characters of up to four bytes each, and the terminator.
  static constexpr int kReplyMarkers = 9;
  static constexpr int kReplyMarkersSize = kReplyMarkers * 4 + 1;

  CNewsView();
  ~CNewsView() override;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  // The article whose text the pane shows, by number and Message-ID key
  // (the header itself may be freed and read again meanwhile).
  struct CShownArticle {
    bool bShown = false;
    DWORD nArticle = 0;
    std::string idKey;
  };

  // Shows nothing.
  void ClearArticle();
  // Shows the article text the document has just built for the group: the
  // text of pHeader's article (null: of none). The pane keeps its own copy:
  // another news window on the group builds its own articles in the
  // group's one buffer.
  void ShowArticleText(CGroupEntry* pEntry, const CArticleHeader* pHeader = nullptr);
  // The article the pane shows; the commands that answer an article answer
  // this one.
  const CShownArticle& GetShownArticle() const { return m_shown; }
  // Shows the pane's article text again (new formats).
  void ReloadArticle();
  // Save Article: asks for a file and writes the article text given (an
  // article the pane does not show), else the pane's.
  void SaveArticle(const std::string* pText = nullptr);
  // Writes the article text (the pane's when null) to the file; FALSE after
  // "File could not be saved" when it cannot, or "No article to save." for
  // no text.
  BOOL WriteArticle(const CString& strPath, const std::string* pText = nullptr);
  // The article text the pane shows.
  const std::string& GetArticleText() const { return m_strText; }
  // The web address under a client point, or empty.
  CString HitTestAddress(CPoint point);

  const char* GetReplyMarkers() const { return m_szReplyMarkers; }

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnSelectAll();
  DECLARE_MESSAGE_MAP()

 private:
  CNewsDoc* GetNewsDoc() const;
  CNewsMDIChildWnd* GetNewsFrame() const;
  void CopyReplyMarkers();
  bool StartsWithReplyMarker(const char* p, size_t n) const;
  CHARFORMAT DefaultFormat() const;
  void Display();
  // The text of a line, at most kMaxLineScan characters.
  CString LineText(int nLine);

  int m_cxLast = 0;
  int m_cyLast = 0;
  char m_szReplyMarkers[kReplyMarkersSize] = {};
  // The text shown, up to its first NUL.
  std::string m_strText;
  CShownArticle m_shown;
};
