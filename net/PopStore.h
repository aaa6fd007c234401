#pragma once
// The POP3 job of a server folder: CPopServerStore files what the POP3
// client fetches into the folder through a MIME parser, and the functions
// below start and end the folder's client.

#include <memory>

#include "mail/store/MimeParser.h"
#include "net/Pop3Client.h"

class CPopServer;
class CStringList;
class CWnd;

// Starts a POP3 job (CPop3Client::Job) on the server folder reporting to
// pWnd, with the ids of the messages chosen for jobs 2 and 3; pWnd gets
// WM_SET_POP_CLIENT with the client first. FALSE, after "Cannot connect to
// incoming mail server." and WM_SET_POP_CLIENT with 0, when it cannot start.
// The connect may wait for the login (see CLoginWait): FALSE, with nothing
// touched or said, when pWnd has closed meanwhile; the caller holds its own
// CLoginWait on pWnd to learn it.
BOOL StartPopSession(CPopServer* pFolder, CWnd* pWnd, int nJob, CStringList* pIds);
// Deletes the client of the folder's finished job, telling its window
// (WM_SET_POP_CLIENT with 0) first.
void ClosePopClient(CPopServer* pFolder);
// The same, but the client is handed to the caller, which may read it after
// the folder has started another job; null when none runs.
std::unique_ptr<CPop3Client> TakePopClient(CPopServer* pFolder);
// The folder's running client, or null.
CPop3Client* GetPopClient(const CPopServer* pFolder);

class CPopServerStore : public CPop3Store {
 public:
  // folder is borrowed and must outlive this object.
  explicit CPopServerStore(CPopServer* folder);

  CString GetHost() override;
  int GetPort() override;
  void SetLeaveOnServer(BOOL bLeave) override { m_parser.SetLeaveOnServer(bLeave); }
  CString MakeKey(const std::vector<std::string>& headerLines, const CString& fallbackKey) override;
  CMailMsg* FindMessage(const CString& key, BOOL* pbBodyRetrieved, CString* pId) override;
  CMailMsg* AddHeaderRecord(const std::vector<std::string>& headerLines, const CString& fallbackKey) override;
  Result StoreMessage(const CString& path, const CString& fallbackKey, CMailMsg** ppRecord,
                      CMailMsg** ppReplaced) override;
  void DeleteRecord(CMailMsg* pMsg) override;
  BOOL Commit() override;

 private:
  CPopServer* m_pFolder;
  CMimeParser m_parser;
};
