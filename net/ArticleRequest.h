#pragma once
// CArticleRequest: the record of one requested article body. The news
// window makes one per wanted header when it queues an ARTICLE task; the
// task owns it while it waits and runs, and the handlers of the replies read
// it to know which group and which article an answer belongs to. The chat
// session keeps its window slots in records of the same kind (irc/IrcDoc.h
// says how it reads the fields); nothing here is particular to news.
//
// A plain record: no base class, no virtual operations, copied freely. It
// never owns the group entry.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CGroupEntry;

class CArticleRequest {
 public:
  // The all-groups list entry of the article's group; not owned.
  CGroupEntry* m_pGroupEntry = nullptr;
  // The Message-ID exactly as the header record holds it, angle brackets
  // included: the argument of ARTICLE.
  CString m_strMessageId;
  // The article's number in its group.
  DWORD m_dwArticleNumber = 0;
  // The id of the subscribed group.
  DWORD m_dwGroupId = 0;
  // 1 from creation until the article arrives, fails or its queue goes.
  int m_bPending = 0;
  // 1 on the last request of a batch that the attachment assembly started.
  int m_bShowWhenDone = 0;
};
