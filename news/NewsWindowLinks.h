#pragma once
// What the news store and the news dialogs ask of a news window: fetching
// articles, and the searches of the Find News Group and Find Topic dialogs.
// The news window's frame implements it and hands itself to the document and
// to the dialogs it opens, so a test can stand in for the window.

#include "news/store/ArticleHeader.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

struct CGroupEntry;

class CNewsWindowLinks {
 public:
  virtual ~CNewsWindowLinks() = default;

  // Queues an article request for each header (which the caller has marked
  // HDR_RETRIEVING), in order; bShowLast: the last one is shown when it
  // arrives.
  virtual int GetArticles(const CArticleHeaderRefs& headers, CGroupEntry* pEntry, BOOL bShowLast) = 0;

  // Find News Group: the first (bFirst) or next group whose name contains
  // the text, in the group pane; with bSubscribe the group found is
  // subscribed. FALSE when none was found.
  virtual BOOL FindNewsGroup(const CString& strText, BOOL bSubscribe, BOOL bFirst) = 0;
  // Find Topic: the first or next header whose subject contains the text,
  // in the header pane; bMark marks it for retrieval; nMarking 0 marks it
  // read, 1 unread, 2 neither. FALSE when none was found.
  virtual BOOL FindTopic(const CString& strText, BOOL bCaseSensitive, BOOL bMark, int nMarking,
                         BOOL bFirst) = 0;
  // A Find dialog's window is gone; the window forgets it. nTemplate tells
  // which (715 Find News Group, 716 Find Topic).
  virtual void OnFindDialogGone(UINT nTemplate) = 0;
};
