#include "mail/store/MailWindows.h"

namespace {

CServerMessageSink* g_pServerMessageSink = nullptr;
CMailFilterDocument* g_pMailFilterDocument = nullptr;
StoreSavePathHook g_pfnSavePath = nullptr;

}  // namespace

void SetServerMessageSink(CServerMessageSink* pSink) { g_pServerMessageSink = pSink; }
CServerMessageSink* GetServerMessageSink() { return g_pServerMessageSink; }

void SetMailFilterDocument(CMailFilterDocument* pDoc) { g_pMailFilterDocument = pDoc; }
CMailFilterDocument* GetMailFilterDocument() { return g_pMailFilterDocument; }

BOOL StoreAskSavePath(const CSaveAsRequest& request, CString& path) {
  if (g_pfnSavePath) return g_pfnSavePath(request, path);
  return FALSE;
}

StoreSavePathHook SetStoreSavePathHook(StoreSavePathHook pfn) {
  StoreSavePathHook old = g_pfnSavePath;
  g_pfnSavePath = pfn;
  return old;
}
