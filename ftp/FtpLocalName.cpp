/*
 * Turns a remote name into a short local base and extension. It converts the name to UTF-8, keeps
 * the part after the last slash, drops control characters and the leading '.', '#', '_' and '-',
 * then cuts at the first dot, keeping whole characters only.
 */
#include "ftp/FtpLocalName.h"

#include <string_view>

#include "ftp/FtpNameChars.h"
#include "platform/core/Charset.h"

namespace {

constexpr size_t kMaxBase = 8;
constexpr size_t kMaxExt = 3;
constexpr char kFallbackBase[] = "file";

CString WithoutControls(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x20 && text[i] != 0x7F) out += text[i];
  return out;
}

// The first characters of the text, never half of one.
CString LeadingChars(const CString& text, size_t nChars) {
  const std::string_view view(text.c_str(), static_cast<size_t>(text.GetLength()));
  return text.Left(static_cast<int>(FtpCharsPrefix(view, nChars)));
}

}  // namespace

// Example: "dir/..readme.txt.gz" leaves "readme.txt.gz", base "readme" and extension "txt";
// "_.profile" gives "profile" and no extension; "...." gives the fallback "file".
void FtpMakeLocalName(const CString& strRemote, CString& strBase, CString& strExt) {
  // Read whole, in one way, as the list shows it, before it is cut.
  CString name(AfxTextToUtf8(strRemote.view()));
  int slash = name.FindOneOf("/\\");
  while (slash >= 0) {
    name = name.Mid(slash + 1);
    slash = name.FindOneOf("/\\");
  }
  name = WithoutControls(name);
  int skip = 0;
  while (skip < name.GetLength() &&
         (name[skip] == '.' || name[skip] == '#' || name[skip] == '_' || name[skip] == '-'))
    ++skip;
  name = name.Mid(skip);
  int dot = name.Find('.');
  strBase = LeadingChars(dot < 0 ? name : name.Left(dot), kMaxBase);
  strExt = dot > 0 ? LeadingChars(name.Mid(dot + 1), kMaxExt) : CString();
  if (strBase.IsEmpty()) strBase = kFallbackBase;
}
