#pragma once
// The news windows' classes, in one place for the application to register:
// nothing stands in any more.

#include "news/NewsDoc.h"
#include "news/NewsTask.h"
#include "news/store/ArticleHeader.h"
#include "platform/ui/Doc.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"

// The reader's three panes.
#include "news/ArticleHeaderView.h"
#include "news/NewsGroupView.h"
#include "news/NewsView.h"

// The post and outbox windows are built; the application registers them
// from here.
#include "news/OutboxDoc.h"
#include "news/OutboxMDIChildWnd.h"
#include "news/OutboxView.h"
#include "news/PostNewsDoc.h"
#include "news/PostNewsMDIChildWnd.h"
#include "news/PostNewsView.h"
