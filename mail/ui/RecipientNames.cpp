/*
 * Builds a lookup from case- and blank-insensitive names to mail addresses out of an address book.
 * Pass 0 maps each person's or group's key to its address or to its expanded members. Pass 1 adds
 * each person's user name, gathering the addresses of people who share one name and marking that
 * name as several. Knows and Resolve look text up through the same Key normalisation.
 */
#include "mail/ui/RecipientNames.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "mail/ui/AddrBook.h"
#include "platform/core/Collections.h"

CRecipientNames::CRecipientNames(CAddrBook& book) {
  // Keys first, so that a person's name never hides another entry's key.
  for (int nPass = 0; nPass < 2; ++nPass) {
    for (POSITION pos = book.GetStartPosition(); pos;) {
      CAddrEntry* pEntry = book.GetNextEntry(pos);
      const bool bPerson = IsPersonEntry(pEntry);
      if (nPass == 0 && (bPerson || IsGroupEntry(pEntry))) {
        // Keys that differ only in case: the first one the book gives.
        auto [it, bNew] = m_names.try_emplace(Key(pEntry->GetKey()));
        if (!bNew) continue;
        if (bPerson) {
          it->second.addresses.push_back(pEntry->GetKey());
          continue;
        }
        CStringList members;
        static_cast<CAliasEntry*>(pEntry)->ExpandMembers(members);
        for (POSITION p = members.GetHeadPosition(); p;) it->second.addresses.push_back(members.GetNext(p));
      } else if (nPass == 1 && bPerson) {
        std::string key = Key(pEntry->m_strUserName);
        if (key.empty()) continue;
        auto [it, bNew] = m_names.try_emplace(std::move(key));
        // A key taken in pass 0 is not a person name, so a user name equal to it is dropped.
        if (!bNew && !it->second.bPersonName) continue;
        it->second.bPersonName = true;
        // The same address in another case is the same person again.
        std::vector<CString>& addresses = it->second.addresses;
        const CString address = pEntry->GetKey();
        if (std::any_of(addresses.begin(), addresses.end(),
                        [&address](const CString& held) { return held.CompareNoCase(address) == 0; }))
          continue;
        addresses.push_back(address);
        it->second.bSeveral = addresses.size() > 1;
      }
    }
  }
  // Drops the entry that an empty book key would have made in pass 0.
  m_names.erase(std::string());
}

CRecipientNames CRecipientNames::FromFile(const char* pszPath) {
  CAddrBook book;
  book.Load(pszPath);
  return CRecipientNames(book);
}

std::string CRecipientNames::Key(const CString& text) {
  std::string key;
  bool bBlank = false;
  // Blanks are trimmed at both ends and runs of them collapse to one space: "  Ann\t Lee " gives
  // "ann lee".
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

bool CRecipientNames::Knows(const CString& text) const { return m_names.count(Key(text)) != 0; }

CRecipientNames::Match CRecipientNames::Resolve(const CString& text, CStringList& addresses) const {
  auto it = m_names.find(Key(text));
  if (it == m_names.end()) return Match::None;
  // Addresses are appended to the caller's list; the list is not cleared first.
  for (const CString& address : it->second.addresses) addresses.AddTail(address);
  return it->second.bSeveral ? Match::Several : Match::One;
}
