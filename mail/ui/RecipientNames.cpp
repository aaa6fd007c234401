#include "mail/ui/RecipientNames.h"

#include <cctype>
#include <utility>

#include "mail/ui/AddrBook.h"
#include "platform/core/Collections.h"

CRecipientNames::CRecipientNames(CAddrBook& book) {
  // Keys first, so that a person's name never hides another entry's key.
  for (int nPass = 0; nPass < 2; ++nPass) {
    for (POSITION pos = book.GetStartPosition(); pos;) {
      CAddrEntry* pEntry = book.GetNextEntry(pos);
      if (IsGroupEntry(pEntry)) {
        if (nPass == 1) continue;
        CStringList members;
        static_cast<CAliasEntry*>(pEntry)->ExpandMembers(members);
        std::vector<CString> addresses;
        for (POSITION p = members.GetHeadPosition(); p;) addresses.push_back(members.GetNext(p));
        Add(pEntry->GetKey(), std::move(addresses));
      } else if (IsPersonEntry(pEntry)) {
        Add(nPass == 0 ? pEntry->GetKey() : pEntry->m_strUserName, {pEntry->GetKey()});
      }
    }
  }
}

CRecipientNames CRecipientNames::FromFile(const char* pszPath) {
  CAddrBook book;
  book.Load(pszPath);
  return CRecipientNames(book);
}

std::string CRecipientNames::Key(const CString& text) {
  std::string key;
  bool bBlank = false;
  for (char ch : text.str()) {
    if (ch == ' ' || ch == '\t') {
      bBlank = !key.empty();
      continue;
    }
    if (bBlank) key += ' ';
    bBlank = false;
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return key;
}

void CRecipientNames::Add(const CString& name, std::vector<CString> addresses) {
  std::string key = Key(name);
  if (!key.empty()) m_names.emplace(std::move(key), std::move(addresses));
}

bool CRecipientNames::Knows(const CString& text) const { return m_names.count(Key(text)) != 0; }

bool CRecipientNames::Resolve(const CString& text, CStringList& addresses) const {
  auto it = m_names.find(Key(text));
  if (it == m_names.end()) return false;
  for (const CString& address : it->second) addresses.AddTail(address);
  return true;
}
