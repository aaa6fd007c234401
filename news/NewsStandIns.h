#pragma once
// Stands in for the news windows until they are built: the reader's frame
// and views (128; its document is the real one), posting (17) and outbox
// (18) classes open empty windows.

#include "news/NewsDoc.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

WENDARO_STANDIN_CLASS(CNewsMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CNewsView, CView)
WENDARO_STANDIN_CLASS(CNewsGroupView, CView)
WENDARO_STANDIN_CLASS(CArticleHeaderView, CView)
WENDARO_STANDIN_CLASS(CPostNewsDoc, CDocument)
WENDARO_STANDIN_CLASS(CPostNewsMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(CPostNewsView, CView)
WENDARO_STANDIN_CLASS(COutboxDoc, CDocument)
WENDARO_STANDIN_CLASS(COutboxMDIChildWnd, CQVMDIChildWnd)
WENDARO_STANDIN_CLASS(COutboxView, CView)
