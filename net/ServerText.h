#pragma once
// What a server sent, made fit to show: in a message box or the status bar
// the bytes of a hostile or broken server must not carry control characters
// (which a dialog would render as boxes or break lines with) or run to
// megabytes.

#include <cstddef>
#include <string_view>

#include "platform/core/String.h"

// The longest text shown of one server line, and of a multi-line text.
inline constexpr size_t kMaxShownServerLine = 200;
inline constexpr size_t kMaxShownServerText = 4000;

// The first line of text (up to its first CR or LF), control characters
// left out and tabs as blanks, cut to kMaxShownServerLine characters ("..."
// marks the cut).
CString ServerLineForDisplay(std::string_view text);

// The whole text with its line breaks (CR, LF) kept, other control
// characters left out and tabs as blanks, cut to kMaxShownServerText
// characters ("..." marks the cut).
CString ServerTextForDisplay(std::string_view text);
