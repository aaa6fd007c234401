#pragma once
// CMimeParser: turns one received message into a CMailMsg record of a POP
// server's message database (a CPopServer folder): the header fields, the body
// text (in the record, or in a message file when it has 4096 bytes or more)
// and every attachment decoded into an attachment file of its own. It also
// makes header-only records from the header block of a TOP reply.
//
// The input is the message itself (RFC 5322 text, as a POP3 client spools it
// after undoing the dot-stuffing). Lines are taken whole; line ends may be
// CR LF or LF.
//
// Nothing is half-stored: the record is added to the folder only after its
// message and attachment files have been written and flushed to disk; when a
// file cannot be written every file made for the message is removed and the
// folder is left as it was.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CMailMsg;
class CPopServer;
class CStringList;

class CMimeParser {
 public:
  enum class Result {
    Stored,         // the record was added (GetLastRecord)
    AlreadyStored,  // the folder already holds this message with its body
    NoKey,          // no Message-ID and no fallback key: nothing to file it under
    Failed,         // a file could not be read or written; nothing was stored
  };

  // folder is borrowed and must outlive the parser.
  explicit CMimeParser(CPopServer* folder);
  virtual ~CMimeParser();
  CMimeParser(const CMimeParser&) = delete;
  CMimeParser& operator=(const CMimeParser&) = delete;

  // New records are marked as left on the server (serverRef) when set: the
  // mailbox's "leave messages on server" setting.
  void SetLeaveOnServer(BOOL bLeave) { m_bLeaveOnServer = bLeave; }

  // Parses the message in the file at path (or in bytes). fallbackKey files a
  // message that has no Message-ID (the server's unique id). A header-only
  // record under the same key is replaced: it is taken out of the folder and
  // handed to the caller in *ppReplaced (owned by the caller then), else
  // *ppReplaced is null.
  Result ParseMessage(const char* path, const CString& fallbackKey, CMailMsg** ppReplaced = nullptr);
  Result ParseMessageBytes(std::string_view bytes, const CString& fallbackKey,
                           CMailMsg** ppReplaced = nullptr);

  // Makes a header-only record from the header lines of a TOP reply (line
  // ends removed) unless the folder already holds the key. TRUE when a header
  // block was read, whether or not a record was added.
  BOOL ParseHeaders(const std::vector<std::string>& lines, const CString& fallbackKey);

  // The key the message with these header lines is filed under: the id of the
  // first Received header (from its continuation lines) followed by the
  // Message-ID, else fallbackKey.
  static CString MakeKey(const std::vector<std::string>& lines, const CString& fallbackKey);

  // The record just added by the last parse, or null.
  CMailMsg* GetLastRecord() const { return m_pRecord; }

  // Reduces an address field to the bare address in place; empty when the
  // text holds no '@'.
  static void ExtractAddress(CString& text);
  // The bare addresses of an address list (To, Cc), split at commas that are
  // not inside quotes, angle brackets or comments.
  static void SplitAddresses(const CString& text, CStringList& out);
  // A Date header's text as "MM/DD/YY hh:mm:ss"; ten blanks when it cannot be
  // read.
  static CString NormalizeDate(const CString& date);

  struct Impl;
  struct Buffers;

 private:
  Result Parse(class CMimeLineSource& source, const CString& fallbackKey, CMailMsg** ppReplaced);

  CPopServer* m_pFolder;
  std::unique_ptr<Buffers> m_pBuffers;
  CMailMsg* m_pRecord = nullptr;
  BOOL m_bLeaveOnServer = FALSE;
};
