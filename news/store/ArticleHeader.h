#pragma once
// The items of a group's header tree: CArticleHeader, one article header with
// its state flags, and CArticleThread, the headers that threading put
// together. Both derive from CArticleItem, so a pane can hold either.
//
// A header keeps its six fields in one block of its own: the texts are read
// far more often than they change, and a group holds hundreds of thousands of
// headers.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/WinTypes.h"

class CArticleThread;

// Header flags, as stored in the header file.
enum : DWORD {
  HDR_EXPIRED = 0x01,     // the server no longer had the article
  HDR_MARKED = 0x02,      // marked by the user for retrieval
  HDR_RETRIEVING = 0x04,  // an article request is queued
  HDR_READ = 0x08,
  HDR_ATTACHMENT = 0x10,  // the attachment was decoded; the name holds its file
  HDR_HASBODY = 0x20,     // the body is in the group's article file
};

// Field indexes.
enum : int {
  HDR_FIELD_MESSAGE_ID = 0,
  HDR_FIELD_FROM = 1,
  HDR_FIELD_SUBJECT = 2,
  HDR_FIELD_LINES = 3,
  HDR_FIELD_REFERENCES = 4,
  HDR_FIELD_DATE = 5,
  HDR_FIELD_COUNT = 6,
};

class CArticleItem {
 public:
  virtual ~CArticleItem() = default;
  virtual BOOL IsArticle() const = 0;
  virtual int GetArticleCount() const = 0;
};

class CArticleHeader : public CArticleItem {
 public:
  // The bytes of a stored record after its length field besides the six
  // strings: flags (4), attachment name (13) and six string lengths (12).
  static constexpr WORD kFixedRecordLength = 29;
  static constexpr int kAttachmentNameSize = 13;
  static constexpr size_t kMaxStringBytes = 0xFFFF - kFixedRecordLength;

  CArticleHeader() = default;
  CArticleHeader(const CArticleHeader&) = delete;
  CArticleHeader& operator=(const CArticleHeader&) = delete;

  BOOL IsArticle() const override { return TRUE; }
  int GetArticleCount() const override { return 1; }

  // Field nIndex (HDR_FIELD_...), or null when the article has none.
  const char* GetField(int nIndex) const { return m_pszFields[nIndex]; }
  // The length of field nIndex (0 when absent).
  size_t GetFieldLength(int nIndex) const { return m_nLengths[nIndex]; }
  std::string_view GetFieldView(int nIndex) const {
    return m_pszFields[nIndex] ? std::string_view(m_pszFields[nIndex], m_nLengths[nIndex])
                               : std::string_view();
  }
  // Replaces field nIndex; an empty text leaves it absent. The record length
  // follows. FALSE, the header unchanged, when the record would outgrow its
  // 16-bit length (kMaxStringBytes for the six texts together).
  BOOL SetField(int nIndex, std::string_view text);
  // Sets all six fields at once (empty views are absent), the cheap way for
  // the readers; FALSE as for SetField.
  BOOL SetFields(const std::string_view (&fields)[HDR_FIELD_COUNT]);

  // The stored record length: 29 plus the lengths of the six strings.
  WORD GetRecordLength() const { return m_nRecordLength; }

  BOOL TestFlag(DWORD dwFlag) const { return (m_dwFlags & dwFlag) != 0; }
  void SetFlag(DWORD dwFlag) { m_dwFlags |= dwFlag; }
  void ClearFlag(DWORD dwFlag) { m_dwFlags &= ~dwFlag; }

  // The attachment's file name, NUL-padded to 13 bytes.
  const char* GetAttachmentName() const { return m_szAttachment; }
  // Keeps at most 12 characters.
  void SetAttachmentName(const char* pszName);

  DWORD m_nArticle = static_cast<DWORD>(-1);
  DWORD m_dwFlags = 0;
  // The thread the header was put in; not owned.
  CArticleThread* m_pThread = nullptr;
  char m_szAttachment[kAttachmentNameSize] = {};

 private:
  WORD m_nRecordLength = kFixedRecordLength;
  const char* m_pszFields[HDR_FIELD_COUNT] = {};
  DWORD m_nLengths[HDR_FIELD_COUNT] = {};
  std::unique_ptr<char[]> m_block;
};

// The form in which two Message-IDs compare (RFC 5536 §3.1.3): without the
// blanks around it, and its part after the "@" in small letters, as that
// part is a domain. Empty for none, and for "<0>", which a server that gave
// none leaves in its place.
std::string MessageIdKey(std::string_view id);
// The same into key, whose storage a scan over many headers reuses.
void MessageIdKey(std::string_view id, std::string& key);

// The headers of a group, owning them.
using CArticleHeaderList = std::vector<std::unique_ptr<CArticleHeader>>;
// Headers held by others (out arrays, selections).
using CArticleHeaderRefs = std::vector<CArticleHeader*>;
// Headers by article number, for deleting articles.
using CArticleNumberMap = std::unordered_map<DWORD, CArticleHeader*>;
// The article numbers a change touches.
using CArticleNumberSet = std::set<DWORD>;

class CArticleThread : public CArticleItem {
 public:
  BOOL IsArticle() const override { return FALSE; }
  int GetArticleCount() const override { return static_cast<int>(m_members.size()); }

  CArticleHeader* GetArticle(int nIndex) const { return m_members[static_cast<size_t>(nIndex)]; }
  // Some member is not read.
  BOOL HasUnread() const;

  // The members in thread order; not owned (the group record owns them).
  CArticleHeaderRefs m_members;
};

using CArticleThreadList = std::vector<std::unique_ptr<CArticleThread>>;
