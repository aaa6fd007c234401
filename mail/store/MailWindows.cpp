/*
 * Keeps the process-wide links from the store to the mail windows: two registered objects and
 * three function hooks, each a plain pointer that starts null and is replaced by its setter. Every
 * use checks for null first, so with nothing installed the save prompt answers FALSE, the wait
 * cursor does nothing and results go untold. Each hook setter returns the hook it replaced so that
 * a caller can put it back.
 */
#include "mail/store/MailWindows.h"

#include "mail/store/MailStoreResult.h"

namespace {

CServerMessageSink* g_pServerMessageSink = nullptr;
CMailFilterDocument* g_pMailFilterDocument = nullptr;
StoreSavePathHook g_pfnSavePath = nullptr;
StoreWaitHook g_pfnWait = nullptr;
StoreResultTeller g_pfnTeller = nullptr;

}  // namespace

void SetServerMessageSink(CServerMessageSink* pSink) { g_pServerMessageSink = pSink; }
CServerMessageSink* GetServerMessageSink() { return g_pServerMessageSink; }

void SetMailFilterDocument(CMailFilterDocument* pDoc) { g_pMailFilterDocument = pDoc; }
CMailFilterDocument* GetMailFilterDocument() { return g_pMailFilterDocument; }

BOOL StoreAskSavePath(const CSaveAsRequest& request, CString& path) {
  return g_pfnSavePath ? g_pfnSavePath(request, path) : FALSE;
}

StoreSavePathHook SetStoreSavePathHook(StoreSavePathHook pfn) {
  StoreSavePathHook old = g_pfnSavePath;
  g_pfnSavePath = pfn;
  return old;
}

StoreWaitHook SetStoreWaitHook(StoreWaitHook pfn) {
  StoreWaitHook old = g_pfnWait;
  g_pfnWait = pfn;
  return old;
}

// The hook that showed the cursor takes it away, even when another was
// installed meanwhile.
CStoreWait::CStoreWait() : m_pfn(g_pfnWait) {
  if (m_pfn) m_pfn(TRUE);
}

CStoreWait::~CStoreWait() {
  if (m_pfn) m_pfn(FALSE);
}

void StoreTellWindows(const MailStoreResult& result) {
  // A result whose nStringId is 0 holds nothing to tell, so it is dropped even when a teller is
  // installed.
  if (g_pfnTeller && result.nStringId != 0) g_pfnTeller(result);
}

StoreResultTeller SetStoreResultTeller(StoreResultTeller pfn) {
  StoreResultTeller old = g_pfnTeller;
  g_pfnTeller = pfn;
  return old;
}
