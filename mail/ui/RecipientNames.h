#pragma once
// The names a recipient of the compose window may be given instead of an
// address: the address book's groups (by name) and persons (by name or by
// address), case and the blanks between words not counted. A group stands
// for the addresses of the persons it reaches, a person for its address.
// A name that is both a person's name and another entry's key is the key's.
// A name that several persons share stands for none of them alone: the
// caller learns that, with their addresses, and asks which one is meant.
// Entries of one name whose addresses differ only in case are one person.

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

  enum class Match {
    None,     // the book does not know text
    One,      // an entry's key, or the name of one person
    Several,  // the name of more than one person
  };
  bool Knows(const CString& text) const;
  // What text names. One: the addresses it stands for are appended to
  // addresses; Several: each of the persons' addresses, in the book's
  // order; None: nothing is appended.
  Match Resolve(const CString& text, CStringList& addresses) const;

 private:
  struct Named {
    std::vector<CString> addresses;
    bool bPersonName = false;  // a person's name, not an entry's key
    bool bSeveral = false;     // several persons have this name
  };
  static std::string Key(const CString& text);

  std::map<std::string, Named> m_names;
};
