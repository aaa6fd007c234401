#pragma once
// Colour settings written as text: "red,green,blue" in decimal, as the mail
// and news windows keep them in the profile file.

#include "platform/core/WinTypes.h"

// The colour of a "red,green,blue" text. Only the first 31 characters count.
// Fields are separated by commas, a run of commas counting as one and
// commas at either end ignored; each of the first three fields is read as a
// decimal number (leading blanks and a sign allowed, reading stops at the
// first other character, no digits give 0) and keeps its low 8 bits. A
// missing green or blue field counts as 0; no field at all gives black.
COLORREF ColorFromString(const char* pszText);
