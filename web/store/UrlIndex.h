#pragma once
// The index the web stores keep their entries in: a hash map from the URL
// text to the entry, held in place (a pointer to an entry stays good until
// it is removed), looked up by the text's bytes, so a const char* needs no
// copy.

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "platform/core/String.h"

struct CUrlKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  size_t operator()(const CString& s) const { return (*this)(s.view()); }
};

struct CUrlKeyEqual {
  using is_transparent = void;
  static std::string_view View(std::string_view s) { return s; }
  static std::string_view View(const CString& s) { return s.view(); }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return View(a) == View(b);
  }
};

template <class T>
using CUrlIndex = std::unordered_map<CString, T, CUrlKeyHash, CUrlKeyEqual>;
