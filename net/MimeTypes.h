#pragma once
// MIME types, extensions and image kinds of the web browser and the HTML
// engine. Types and extensions that depend on the user's helper associations
// are answered through net/WebHooks.h.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The kinds of inline image.
enum : int {
  IMAGE_KIND_GIF = 103,     // 'g'
  IMAGE_KIND_JPEG = 106,    // 'j'
  IMAGE_KIND_XBM = 120,     // 'x'
  IMAGE_KIND_UNKNOWN = 94,  // '^'
};

// The eight types the browser shows itself.
BOOL IsInternalType(const char* pszType);
// image/gif, image/jpeg, image/x-xbitmap (exact text).
BOOL IsInlineImageType(const char* pszType);
// text/html, text/plain (exact text).
BOOL IsTextType(const char* pszType);
// The 15 extensions of the browser's own types, without regard to case.
BOOL IsBuiltInExtension(const char* pszExt);
// The first extension of the type's helper association, else the usual one
// of the browser's own types; FALSE when there is none.
BOOL ExtensionForMime(const char* pszType, CString& out);
// The type of the first helper association that lists the extension, else
// the type of a built-in extension; FALSE when none is known.
BOOL MimeForExtension(const char* pszExt, CString& out);
// The action of the type's helper association; HELPER_NONE without one.
int GetHelperAction(const char* pszType);
// The file-dialog filter of gif, jpg, htm and html; out is untouched for
// other extensions.
void FileFilterForExtension(const char* pszExt, CString& filter);
int ImageKindFromMime(const char* pszType);
// JPEG when "jpg" occurs in the text, XBM for "xbm", else GIF.
int ImageKindFromUrl(const char* pszText);
// "gif", "jpg", "xbm", or null.
const char* ImageKindToExtension(int nKind);
void ImageKindToMime(int nKind, CString& out);
