#pragma once
// Line helpers shared by the chat engine and the network clients: cutting a
// received block into lines at a separator, and turning bare LF line ends
// into CR LF before text goes to a peer. Both work on zero-terminated 8-bit
// texts into caller buffers and allocate nothing.

// Copies the text of source before the first occurrence of separator (a
// byte-exact substring, usually "\r\n") into dest and returns the position
// right after the separator (possibly source's terminator), or null when the
// separator does not occur:
// - a null or empty source empties dest and returns null;
// - no separator: source is copied whole, cut to size - 1 characters;
// - separator at the very start: dest becomes empty;
// - otherwise dest is zero-filled and receives at most size - 1 characters.
// dest always ends up terminated. size must be at least 1; separator must not
// be empty.
const char* split_at(const char* source, const char* separator, char* dest, int size);

// Copies source into dest, writing a CR before every LF that does not
// already follow one. dest must hold 2 * strlen(source) + 1 bytes and is
// always terminated.
void lf_to_crlf(const char* source, char* dest);
