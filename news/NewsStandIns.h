#pragma once
// Stands in for the news windows not built yet: the reader's three panes.
//
// The panes already carry what the news window (news/NewsMDIChildWnd.h)
// asks of them, doing nothing yet; the real panes keep these names.

#include "news/ArticleHeader.h"
#include "news/NewsDoc.h"
#include "news/NewsTask.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

class CMapStringToPtr;
struct CGroupEntry;

// Posted by the news window to its group pane when the window is shown: the
// pane loads the group list when the document has none, then shows it.
#define WM_NEWS_GROUP_VIEW_NOTIFY 0x4E1

// The group pane.
class CNewsGroupView : public CView {
  DECLARE_DYNCREATE(CNewsGroupView)

 public:
  // Shows the groups again in the current mode (all or subscribed).
  void ReloadGroups() {}
  // Redraws the rows of the groups (name -> entry), or of one group.
  void RedrawGroups(const CMapStringToPtr& /*groups*/) {}
  void RedrawGroup(CGroupEntry* /*pEntry*/) {}
  // Takes out the rows of groups deleted elsewhere (name -> entry).
  void RemoveGroups(const CMapStringToPtr& /*groups*/) {}
};

// The header pane: the headers of the window's current group.
class CArticleHeaderView : public CView {
  DECLARE_DYNCREATE(CArticleHeaderView)

 public:
  // Shows no headers.
  void ClearHeaders() {}
  // Builds the rows again from the current group's headers in memory.
  void RebuildHeaders() {}
  // Redraws the rows of the articles, or of one.
  void RedrawArticles(const CArticleNumberSet& /*articles*/) {}
  void RedrawArticle(DWORD /*nArticle*/) {}
  // The selected header, or null.
  CArticleHeader* GetSelectedHeader() const { return nullptr; }
  // Runs the attachment assembly again for the header, once the last part
  // it asked for has arrived.
  void ResumeAttachment(CArticleHeader* /*pHeader*/) {}
};

// The article pane.
class CNewsView : public CView {
  DECLARE_DYNCREATE(CNewsView)

 public:
  // Shows nothing.
  void ClearArticle() {}
  // Shows the article text the document has just built for the group.
  void ShowArticleText(CGroupEntry* /*pEntry*/) {}
  // Shows the article of the header pane's selected header again.
  void ReloadArticle() {}
};

// The post and outbox windows are built; the application registers them
// from here.
#include "news/OutboxDoc.h"
#include "news/OutboxMDIChildWnd.h"
#include "news/OutboxView.h"
#include "news/PostNewsDoc.h"
#include "news/PostNewsMDIChildWnd.h"
#include "news/PostNewsView.h"
