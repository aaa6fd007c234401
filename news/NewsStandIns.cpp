/*
 * Lets the framework create the three reader panes by class at run time.
 */
#include "news/NewsStandIns.h"

IMPLEMENT_DYNCREATE(CNewsView, CView)
IMPLEMENT_DYNCREATE(CNewsGroupView, CView)
IMPLEMENT_DYNCREATE(CArticleHeaderView, CView)
