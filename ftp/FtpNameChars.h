#pragma once
// The characters of a name from a server. A name that is valid UTF-8 is
// counted by its UTF-8 characters, any other byte by byte (as the platform
// shows such text), so a name is never cut inside a character.

#include <cstddef>
#include <string_view>

// The bytes the first nChars characters of the text take (all of it when
// it has fewer); *pnCounted, when given, gets how many characters that is.
size_t FtpCharsPrefix(std::string_view text, size_t nChars, size_t* pnCounted = nullptr);
