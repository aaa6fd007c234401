#pragma once
// CSortedStringList: the group names of a LIST or NEWGROUPS reply in
// ascending order of their bytes (strcmp order); equal names are all kept.
// The NNTP client fills it and hands it to its owner, which frees it.
//
// Names that arrive in ascending order are added in constant time each and
// any other order costs one sort when the list is first read, so a listing
// of a hundred thousand groups in whatever order the server keeps them is
// never quadratic.

#include <string>
#include <string_view>
#include <vector>

class CSortedStringList {
 public:
  CSortedStringList() = default;
  ~CSortedStringList() { RemoveAll(); }
  CSortedStringList(const CSortedStringList&) = delete;
  CSortedStringList& operator=(const CSortedStringList&) = delete;

  // Empties the list (as RemoveAll).
  void Init() { RemoveAll(); }
  // Adds a copy of the name in its place.
  void Insert(std::string_view name);
  // Frees every name; the list is empty afterwards.
  void RemoveAll();

  int GetCount() const { return static_cast<int>(m_names.size()); }
  bool IsEmpty() const { return m_names.empty(); }
  // Name nIndex (from 0) in ascending order; valid until the list changes.
  const std::string& GetAt(int nIndex) const;
  // Every name in ascending order, for range-for.
  const std::vector<std::string>& Names() const;

 private:
  void Sort() const;

  // Kept in arrival order until a reader needs the order.
  mutable std::vector<std::string> m_names;
  mutable bool m_bSorted = true;
};
