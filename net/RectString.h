#pragma once
// CRectString: a rectangle and a text kept as one record.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// A rectangle's four integers followed by a text, kept as one record; the
// chat session hands the user's modes over in one (four flags and the away
// text).
struct CRectString {
  RECT m_rect{};
  CString m_string;
};
