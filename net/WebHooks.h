#pragma once
// What the HTTP client and the web helpers ask of the web browser, which
// lies above the network layer: the viewer table (types that other programs
// registered to view through the browser's DDE interface) and the helper
// association table (what the browser does with each MIME type). The web
// settings install the answers when they load; see CWebHooks for each
// entry's contract.
//
// Without them (tests, tools, a program without the browser) no viewer is
// registered, and the helper table answers as a freshly loaded one does:
// the browser's own types are viewed in the browser and nothing else has an
// association.

#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// Actions of a helper association.
enum : int {
  HELPER_VIEW_IN_BROWSER = 0,
  HELPER_SAVE_TO_DISK = 1,
  HELPER_PROMPT = 2,
  HELPER_INVOKE_APPLICATION = 3,
  HELPER_NONE = 5,  // what GetHelperAction answers for a type without association
};

// One association as the network layer reads it.
struct CWebHelperInfo {
  int action = HELPER_PROMPT;
  std::vector<CString> extensions;  // without the dot, in the table's order
};

struct CWebHooks {
  // An external viewer registered for this MIME type (exact text).
  std::function<BOOL(const char* type)> isViewerType;
  // The association of this MIME type (exact text): TRUE and *pInfo filled,
  // or FALSE with *pInfo untouched.
  std::function<BOOL(const char* type, CWebHelperInfo* pInfo)> lookupHelper;
  // The MIME type of the first association whose extension list holds ext
  // (compared without regard to case), pseudo-types included: TRUE and the
  // type, or FALSE with type untouched.
  std::function<BOOL(const char* ext, CString& type)> findMimeForExtension;
};

// The associations a helper table starts with: the eight types the browser
// shows itself, each viewed in the browser, with their usual extensions.
struct CBuiltInAssociation {
  const char* type;
  std::vector<const char*> extensions;
};
const std::vector<CBuiltInAssociation>& BuiltInHelperAssociations();

void SetWebHooks(CWebHooks hooks);

// Each asks the installed hook, or answers as described above.
BOOL WebIsViewerType(const char* type);
BOOL WebLookupHelper(const char* type, CWebHelperInfo* pInfo);
BOOL WebFindMimeForExtension(const char* ext, CString& type);
