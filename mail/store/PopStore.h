#pragma once
// CPopServerStore: the mail store's side of a POP3 job. It files what the
// POP3 client fetches into one server folder through a MIME parser.

#include "mail/store/MimeParser.h"
#include "net/Pop3Client.h"

class CPopServer;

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
