/*
 * Connects a CPopServer folder to the POP3 client. CPopServerStore looks messages up in the folder
 * after loading it, and it files headers and whole messages through a CMimeParser whose last
 * record it returns. Commit writes the folder file. The free functions own the folder's client
 * slot: StartPopSession installs a new client and announces it to the window with
 * WM_SET_POP_CLIENT before connecting. TakePopClient and ClosePopClient send WM_SET_POP_CLIENT
 * with 0 before the client leaves the folder.
 */
#include "net/PopStore.h"

#include <optional>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailStrings.h"
#include "net/MailMessages.h"
#include "net/NetHooks.h"
#include "platform/ui/MessageBox.h"

CPopServerStore::CPopServerStore(CPopServer* folder) : m_pFolder(folder), m_parser(folder) {}

CString CPopServerStore::GetHost() { return m_pFolder->host; }
int CPopServerStore::GetPort() { return m_pFolder->port; }

CString CPopServerStore::MakeKey(const std::vector<std::string>& headerLines, const CString& fallbackKey) {
  return CMimeParser::MakeKey(headerLines, fallbackKey);
}

CMailMsg* CPopServerStore::FindMessage(const CString& key, BOOL* pbBodyRetrieved, CString* pId) {
  // The folder is loaded before any lookup. The out-parameters are written only when a message is
  // found and are left untouched otherwise.
  m_pFolder->LoadIfNeeded();
  CMailMsg* msg = m_pFolder->FindMessage(key);
  if (msg) {
    if (pbBodyRetrieved) *pbBodyRetrieved = msg->IsDownloaded();
    if (pId) *pId = msg->id;
  }
  return msg;
}

CMailMsg* CPopServerStore::AddHeaderRecord(const std::vector<std::string>& headerLines,
                                           const CString& fallbackKey) {
  m_parser.ParseHeaders(headerLines, fallbackKey);
  return m_parser.GetLastRecord();
}

CPop3Store::Result CPopServerStore::StoreMessage(const CString& path, const CString& fallbackKey,
                                                 CMailMsg** ppRecord, CMailMsg** ppReplaced) {
  *ppRecord = nullptr;
  // Only Stored yields a record. AlreadyStored leaves *ppRecord null, and every other parser
  // result becomes Failed.
  switch (m_parser.ParseMessage(path, fallbackKey, ppReplaced)) {
    case CMimeParser::Result::Stored:
      *ppRecord = m_parser.GetLastRecord();
      return Result::Stored;
    case CMimeParser::Result::AlreadyStored:
      return Result::AlreadyStored;
    default:
      return Result::Failed;
  }
}

void CPopServerStore::DeleteRecord(CMailMsg* pMsg) { delete pMsg; }

BOOL CPopServerStore::Commit() { return m_pFolder->WriteFolderFile(); }

// ---------------------------------------------------------------------------
// The POP3 job of a server folder

CPop3Client* GetPopClient(const CPopServer* pFolder) {
  // This assumes every client put in the folder's slot is a CPop3Client, as StartPopSession does.
  return static_cast<CPop3Client*>(pFolder->client.get());
}

BOOL StartPopSession(CPopServer* pFolder, CWnd* pWnd, int nJob, CStringList* pIds) {
  pFolder->LoadIfNeeded();
  auto client = std::make_unique<CPop3Client>();
  CPop3Client* pClient = client.get();
  // From here the folder owns the client; pClient stays valid only while the folder holds it.
  pFolder->client = std::move(client);
  auto* request = new CPopRequest;
  request->folder = pFolder;
  request->window = pWnd;
  pClient->LoadSettings(request, nJob, pIds, std::make_unique<CPopServerStore>(pFolder));
  if (pWnd) pWnd->SendMessage(WM_SET_POP_CLIENT, 0, reinterpret_cast<LPARAM>(pClient));
  // The connect may wait for the login, and the window close meanwhile
  // with the folder and its client: then nothing more is touched or said.
  std::optional<CLoginWait> wait;
  if (pWnd && pWnd->m_hWnd) wait.emplace(*pWnd);
  const BOOL bConnected = pClient->Connect();
  // The window closed during the connect, so pFolder and pClient are not touched again.
  if (wait && wait->WindowClosed()) return FALSE;
  if (bConnected) return TRUE;
  // The failed client is destroyed before the window is told, so the window never keeps a pointer
  // to it.
  pFolder->client.reset();
  if (pWnd) pWnd->SendMessage(WM_SET_POP_CLIENT, 0, 0);
  AfxMessageBox(IDS_MAIL_CANNOT_CONNECT_POP);
  return FALSE;
}

void ClosePopClient(CPopServer* pFolder) { TakePopClient(pFolder).reset(); }

std::unique_ptr<CPop3Client> TakePopClient(CPopServer* pFolder) {
  pFolder->LoadIfNeeded();
  CPop3Client* pClient = GetPopClient(pFolder);
  // When no client runs, the window gets no message.
  if (!pClient) return nullptr;
  CPopRequest* request = pClient->GetRequest();
  if (request && request->window) request->window->SendMessage(WM_SET_POP_CLIENT, 0, 0);
  // Releasing empties the folder's slot, so a later StartPopSession does not destroy the client
  // handed back here.
  return std::unique_ptr<CPop3Client>(static_cast<CPop3Client*>(pFolder->client.release()));
}
