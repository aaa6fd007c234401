/*
 * Converts the 13 numeric LOGFONT fields to and from one blank-separated line. Both directions
 * share a single format string, so whatever FontLogToText writes, FontLogFromText reads back.
 */
#include "shell/FontText.h"

#include <cstdio>

namespace {

constexpr char kFormat[] = "%d %d %d %d %d %d %d %d %d %d %d %d %d";

}  // namespace

BOOL FontLogFromText(const char* pszText, LOGFONT& lf) {
  int v[13];
  // The values go into a local array first, so lf is written only after all 13 have converted. Any
  // text after the thirteenth number is ignored.
  if (!pszText || std::sscanf(pszText, kFormat, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                              &v[9], &v[10], &v[11], &v[12]) != 13)
    return FALSE;
  lf.lfHeight = v[0];
  lf.lfWidth = v[1];
  lf.lfEscapement = v[2];
  lf.lfOrientation = v[3];
  lf.lfWeight = v[4];
  // The byte fields keep only the low 8 bits, so a stored 300 becomes 44.
  lf.lfItalic = static_cast<BYTE>(v[5]);
  lf.lfUnderline = static_cast<BYTE>(v[6]);
  lf.lfStrikeOut = static_cast<BYTE>(v[7]);
  lf.lfCharSet = static_cast<BYTE>(v[8]);
  lf.lfOutPrecision = static_cast<BYTE>(v[9]);
  lf.lfClipPrecision = static_cast<BYTE>(v[10]);
  lf.lfQuality = static_cast<BYTE>(v[11]);
  lf.lfPitchAndFamily = static_cast<BYTE>(v[12]);
  return TRUE;
}

CString FontLogToText(const LOGFONT& lf) {
  CString text;
  // The BYTE fields are promoted to int when passed through the variadic call, which matches %d.
  text.Format(kFormat, static_cast<int>(lf.lfHeight), static_cast<int>(lf.lfWidth),
              static_cast<int>(lf.lfEscapement), static_cast<int>(lf.lfOrientation),
              static_cast<int>(lf.lfWeight), lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet,
              lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily);
  return text;
}
