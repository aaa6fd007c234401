#pragma once
// The names a recipient of the compose window may be given instead of an
// address: the address book's groups (by name) and persons (by name or by
// address), case and the blanks between words not counted. A group stands
// for the addresses of the persons it reaches, a person for its address.
// A name that is both a person's name and another entry's key is the key's;
// of persons with the same name, the one the book holds first.

#include <map>
#include <string>
#include <vector>

#include "platform/core/String.h"

class CAddrBook;
class CStringList;

class CRecipientNames {
 public:
  // Names nothing.
  CRecipientNames() = default;
  // The entries of book (left as it was).
  explicit CRecipientNames(CAddrBook& book);
  // The book of the file at pszPath: what a missing or damaged file gave.
  static CRecipientNames FromFile(const char* pszPath);

  bool Knows(const CString& text) const;
  // TRUE, with the addresses it stands for appended to addresses, when the
  // book knows text; FALSE, nothing appended, otherwise.
  bool Resolve(const CString& text, CStringList& addresses) const;

 private:
  static std::string Key(const CString& text);
  void Add(const CString& name, std::vector<CString> addresses);

  std::map<std::string, std::vector<CString>> m_names;
};
