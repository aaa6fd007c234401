#pragma once
// Stands in for the news windows not built yet: the posting (17) and outbox
// (18) classes open empty windows.

#include "news/ArticleHeader.h"
#include "news/NewsDoc.h"
#include "news/NewsTask.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

// The reader's three panes.
#include "news/ArticleHeaderView.h"
#include "news/NewsGroupView.h"
#include "news/NewsView.h"

WENDARO_STANDIN_CLASS(CPostNewsDoc, CDocument)
WENDARO_STANDIN_CLASS(CPostNewsMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CPostNewsView, CView)
WENDARO_STANDIN_CLASS(COutboxDoc, CDocument)
WENDARO_STANDIN_CLASS(COutboxMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(COutboxView, CView)
