/*
 * Fills and updates the text fields of article headers, tells whether a thread has unread members,
 * and normalises Message-IDs for comparison. SetFields copies the six texts into one new block,
 * each NUL-terminated, and swaps that block in only after the size check passes. SetField rebuilds
 * the whole set through SetFields.
 */
#include "news/store/ArticleHeader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

BOOL CArticleHeader::SetFields(const std::string_view (&fields)[HDR_FIELD_COUNT]) {
  size_t total = 0, strings = 0;
  for (const std::string_view& f : fields) {
    // total counts a terminator for each present field; strings counts only text bytes, as the
    // stored record does. Fields of 10 and 5 bytes give total 17 and strings 15, so the record
    // length is 29 + 15 = 44.
    total += f.empty() ? 0 : f.size() + 1;
    strings += f.size();
  }
  // Returning here leaves the old block, pointers and lengths as they were.
  if (strings > kMaxStringBytes) return FALSE;
  std::unique_ptr<char[]> block(total ? new char[total] : nullptr);
  char* p = block.get();
  for (int i = 0; i < HDR_FIELD_COUNT; ++i) {
    const std::string_view& f = fields[i];
    if (f.empty()) {
      m_pszFields[i] = nullptr;
      m_nLengths[i] = 0;
      continue;
    }
    std::memcpy(p, f.data(), f.size());
    p[f.size()] = '\0';
    m_pszFields[i] = p;
    m_nLengths[i] = static_cast<DWORD>(f.size());
    p += f.size() + 1;
  }
  // Moving the new block in frees the old one, so this must follow every copy: SetField's views
  // point into the old block.
  m_block = std::move(block);
  m_nRecordLength = static_cast<WORD>(kFixedRecordLength + strings);
  return TRUE;
}

BOOL CArticleHeader::SetField(int nIndex, std::string_view text) {
  // The old texts stay valid until the new block holds their copies.
  std::string_view fields[HDR_FIELD_COUNT];
  for (int i = 0; i < HDR_FIELD_COUNT; ++i) fields[i] = GetFieldView(i);
  fields[nIndex] = text;
  return SetFields(fields);
}

void CArticleHeader::SetAttachmentName(const char* pszName) {
  std::memset(m_szAttachment, 0, sizeof m_szAttachment);
  // The memset leaves the last of the 13 bytes zero, so the stored name always ends in NUL.
  if (pszName) std::strncpy(m_szAttachment, pszName, sizeof m_szAttachment - 1);
}

BOOL CArticleThread::HasUnread() const {
  return std::any_of(m_members.begin(), m_members.end(),
                     [](const CArticleHeader* h) { return !h->TestFlag(HDR_READ); })
             ? TRUE
             : FALSE;
}

void MessageIdKey(std::string_view id, std::string& key) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!id.empty() && blank(id.front())) id.remove_prefix(1);
  while (!id.empty() && blank(id.back())) id.remove_suffix(1);
  if (id.empty() || id == "<0>") {
    key.clear();
    return;
  }
  key.assign(id);
  // The last "@" is used; it and everything after it are lowered, while the part before it keeps
  // its case.
  const size_t at = key.rfind('@');
  if (at != std::string::npos)
    std::transform(key.begin() + static_cast<std::ptrdiff_t>(at), key.end(),
                   key.begin() + static_cast<std::ptrdiff_t>(at),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

std::string MessageIdKey(std::string_view id) {
  std::string key;
  MessageIdKey(id, key);
  return key;
}
