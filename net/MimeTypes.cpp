/*
 * Answers MIME type and extension questions from fixed tables, first asking the user's helper
 * associations through WebLookupHelper and WebFindMimeForExtension where a user choice applies.
 * Type comparisons are exact and case-sensitive, extension comparisons ignore case, and a null
 * argument matches nothing. The image-kind functions tie the three inline image types to their
 * extensions and back.
 */
#include "net/MimeTypes.h"

#include <cstring>

#include "net/Url.h"
#include "net/WebHooks.h"

namespace {

// Both treat a null argument as no match, so callers may pass a null type or extension.
bool EqualNoCase(const char* a, const char* b) { return a && b && CString(a).CompareNoCase(b) == 0; }
bool Equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

BOOL IsInternalType(const char* pszType) {
  static const char* const types[] = {"text/html",       "image/gif",   "image/jpeg",   "text/plain",
                                      "image/x-xbitmap", "audio/basic", "audio/x-aiff", "audio/x-wav"};
  for (const char* t : types)
    if (Equal(pszType, t)) return TRUE;
  return FALSE;
}

BOOL IsInlineImageType(const char* pszType) {
  return Equal(pszType, "image/gif") || Equal(pszType, "image/jpeg") || Equal(pszType, "image/x-xbitmap");
}

BOOL IsTextType(const char* pszType) { return Equal(pszType, "text/html") || Equal(pszType, "text/plain"); }

BOOL IsBuiltInExtension(const char* pszExt) {
  static const char* const exts[] = {"gif", "jpg", "jpeg", "jpe",  "xbm",  "txt", "htm", "html",
                                     "mdl", "wav", "aif",  "aiff", "aifc", "au",  "snd"};
  for (const char* e : exts)
    if (EqualNoCase(pszExt, e)) return TRUE;
  return FALSE;
}

BOOL ExtensionForMime(const char* pszType, CString& out) {
  CWebHelperInfo info;
  // A helper association with at least one extension overrides the built-in table.
  if (WebLookupHelper(pszType, &info) && !info.extensions.empty()) {
    out = info.extensions.front();
    return TRUE;
  }
  // Only five of the browser's own types have a default extension here; the audio types return
  // FALSE.
  static const char* const pairs[][2] = {{"image/gif", "gif"},
                                         {"text/html", "htm"},
                                         {"image/jpeg", "jpg"},
                                         {"image/x-xbitmap", "xbm"},
                                         {"text/plain", "txt"}};
  for (const auto& pair : pairs) {
    if (Equal(pszType, pair[0])) {
      out = pair[1];
      return TRUE;
    }
  }
  return FALSE;
}

BOOL MimeForExtension(const char* pszExt, CString& out) {
  // A user-table entry wins, even for a built-in extension.
  if (WebFindMimeForExtension(pszExt, out)) return TRUE;
  if (!IsBuiltInExtension(pszExt)) return FALSE;
  // A built-in extension the user's table no longer lists: the type it has
  // in a fresh table ("mdl" has none).
  static const char* const pairs[][2] = {
      {"gif", "image/gif"},       {"jpg", "image/jpeg"},   {"jpeg", "image/jpeg"},   {"jpe", "image/jpeg"},
      {"xbm", "image/x-xbitmap"}, {"txt", "text/plain"},   {"htm", "text/html"},     {"html", "text/html"},
      {"wav", "audio/x-wav"},     {"aif", "audio/x-aiff"}, {"aiff", "audio/x-aiff"}, {"aifc", "audio/x-aiff"},
      {"au", "audio/basic"},      {"snd", "audio/basic"}};
  for (const auto& pair : pairs) {
    if (EqualNoCase(pszExt, pair[0])) {
      out = pair[1];
      return TRUE;
    }
  }
  return FALSE;
}

int GetHelperAction(const char* pszType) {
  CWebHelperInfo info;
  return WebLookupHelper(pszType, &info) ? info.action : HELPER_NONE;
}

void FileFilterForExtension(const char* pszExt, CString& filter) {
  // Other extensions, and a null one, leave filter as it was, so callers set it beforehand.
  if (EqualNoCase(pszExt, "gif")) {
    filter = "GIF files (*.gif)|*.gif|";
  } else if (EqualNoCase(pszExt, "jpg")) {
    filter = "JPEG files (*.jpg,*.jpeg)|*.jpg;*.jpeg|";
  } else if (EqualNoCase(pszExt, "htm") || EqualNoCase(pszExt, "html")) {
    filter = "HTML files (*.htm,*.html)|*.htm;*.html|";
  }
}

int ImageKindFromMime(const char* pszType) {
  if (Equal(pszType, "image/gif")) return IMAGE_KIND_GIF;
  if (Equal(pszType, "image/jpeg")) return IMAGE_KIND_JPEG;
  if (Equal(pszType, "image/x-xbitmap")) return IMAGE_KIND_XBM;
  return IMAGE_KIND_UNKNOWN;
}

// Substring tests in order, anywhere in the text: "a.jpg?x.xbm" gives JPEG since "jpg" is tested
// first; text with neither gives GIF, never IMAGE_KIND_UNKNOWN.
int ImageKindFromUrl(const char* pszText) {
  if (FindNoCase(pszText, "jpg")) return IMAGE_KIND_JPEG;
  if (FindNoCase(pszText, "xbm")) return IMAGE_KIND_XBM;
  return IMAGE_KIND_GIF;
}

// Null for IMAGE_KIND_UNKNOWN or any other value, so callers must check before use.
const char* ImageKindToExtension(int nKind) {
  switch (nKind) {
    case IMAGE_KIND_GIF:
      return "gif";
    case IMAGE_KIND_JPEG:
      return "jpg";
    case IMAGE_KIND_XBM:
      return "xbm";
    default:
      return nullptr;
  }
}

void ImageKindToMime(int nKind, CString& out) {
  switch (nKind) {
    case IMAGE_KIND_GIF:
      out = "image/gif";
      break;
    case IMAGE_KIND_JPEG:
      out = "image/jpeg";
      break;
    case IMAGE_KIND_XBM:
      out = "image/x-xbitmap";
      break;
    default:
      // Unknown kinds empty the output, unlike FileFilterForExtension, which leaves its own alone.
      out.Empty();
      break;
  }
}
