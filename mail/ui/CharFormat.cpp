#include "mail/ui/CharFormat.h"

#include <cstring>

void MakeCharFormat(const LOGFONT& font, int nSize, COLORREF color, CHARFORMAT* pFormat) {
  pFormat->dwMask = CFM_BOLD | CFM_ITALIC | CFM_FACE | CFM_SIZE | CFM_COLOR;
  pFormat->dwEffects = 0;
  if (font.lfItalic) pFormat->dwEffects |= CFE_ITALIC;
  if (font.lfWeight > 400) pFormat->dwEffects |= CFE_BOLD;
  pFormat->crTextColor = color;
  // A face read from the profile fills the whole field: the copy is
  // terminated whatever it holds.
  std::memcpy(pFormat->szFaceName, font.lfFaceName, LF_FACESIZE);
  pFormat->szFaceName[LF_FACESIZE - 1] = '\0';
  // Tenths of a point to twips.
  pFormat->yHeight = nSize * 2;
}
