/*
 * Holds one process-wide CWebHooks in a function-local static that SetWebHooks replaces. Each
 * query forwards to its hook when one is set; otherwise it falls back to the built-in association
 * table or, for viewers, answers FALSE.
 */
#include "net/WebHooks.h"

#include <cstring>

namespace {

CWebHooks& Hooks() {
  static CWebHooks hooks;
  return hooks;
}

}  // namespace

const std::vector<CBuiltInAssociation>& BuiltInHelperAssociations() {
  static const std::vector<CBuiltInAssociation> table = {
      {"text/html", {"htm", "html"}},
      {"text/plain", {"txt"}},
      {"image/gif", {"gif"}},
      {"image/x-xbitmap", {"xbm"}},
      {"image/jpeg", {"jpg", "jpeg", "jpe"}},
      {"audio/x-wav", {"wav"}},
      {"audio/x-aiff", {"aif", "aiff", "aifc"}},
      {"audio/basic", {"au", "snd"}},
  };
  return table;
}

// Replaces all three hooks at once; an empty function in the new set sends that query back to its
// fallback.
void SetWebHooks(CWebHooks hooks) { Hooks() = std::move(hooks); }

BOOL WebIsViewerType(const char* type) {
  if (!type) return FALSE;
  return Hooks().isViewerType ? Hooks().isViewerType(type) : FALSE;
}

BOOL WebLookupHelper(const char* type, CWebHelperInfo* pInfo) {
  if (!type) return FALSE;
  if (Hooks().lookupHelper) return Hooks().lookupHelper(type, pInfo);
  for (const CBuiltInAssociation& b : BuiltInHelperAssociations()) {
    if (std::strcmp(b.type, type) != 0) continue;
    if (pInfo) {
      pInfo->action = HELPER_VIEW_IN_BROWSER;
      pInfo->extensions.assign(b.extensions.begin(), b.extensions.end());
    }
    return TRUE;
  }
  return FALSE;
}

BOOL WebFindMimeForExtension(const char* ext, CString& type) {
  if (!ext) return FALSE;
  if (Hooks().findMimeForExtension) return Hooks().findMimeForExtension(ext, type);
  for (const CBuiltInAssociation& b : BuiltInHelperAssociations()) {
    // Table order decides: the first association holding the extension, compared without case,
    // wins, so "JPE" gives image/jpeg.
    for (const char* e : b.extensions) {
      if (CString(e).CompareNoCase(ext) == 0) {
        type = b.type;
        return TRUE;
      }
    }
  }
  return FALSE;
}
