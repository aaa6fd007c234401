/*
 * Keeps the helper table. Each MIME type, or a pseudo-type ("__/" and an extension) when no type
 * is known for an extension, maps to one CWebAssociation holding an action, a helper path and
 * extensions; the table deletes the associations it drops. QVCACHE-style storage applies here as
 * QVASSOC: the magic, a count, then each type with its archived association. Load reads only into
 * an empty table and then adds the built-in associations it lacks. Save writes only a non-empty
 * table, and not after a load that found the file unreadable, until RemoveAll. A pseudo-type gives
 * way once a real type claims one of its extensions.
 */
#include "web/store/WebHelperTable.h"

#include <iterator>
#include <memory>

#include "net/MimeTypes.h"
#include "net/WebStoreFile.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Home.h"

IMPLEMENT_SERIAL(CWebAssociation, CObject, 0)

namespace {

constexpr const char kAssociationsFile[] = "QVASSOC";
// IsPseudoType tests only the first two characters, so any key starting with "__" counts as a
// pseudo-type.
constexpr const char kPseudoTypePrefix[] = "__/";
// Only spaces and tabs are trimmed; other whitespace stays in an extension or path.
constexpr const char kBlanks[] = " \t";

struct ExtensionType {
  const char* extension;
  const char* type;
};

// Sorted by extension without regard to case, for a binary search.
constexpr ExtensionType kBuiltInTypes[] = {
    {"ai", "application/postscript"},
    {"aif", "audio/x-aiff"},
    {"aifc", "audio/x-aiff"},
    {"aiff", "audio/x-aiff"},
    {"au", "audio/basic"},
    {"avi", "video/x-msvideo"},
    {"bin", "application/octet-stream"},
    {"bmp", "image/x-MS-bmp"},
    {"cpio", "application/x-cpio"},
    {"csh", "application/x-csh"},
    {"dvi", "application/x-dvi"},
    {"eps", "application/postscript"},
    {"exe", "application/octet-stream"},
    {"fif", "application/fractals"},
    {"gif", "image/gif"},
    {"gtar", "application/x-gtar"},
    {"gz", "application/x-gzip"},
    {"hqx", "application/mac-binhex40"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ief", "image/ief"},
    {"jpe", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "application/x-javascript"},
    {"latex", "application/x-latex"},
    {"ls", "application/x-javascript"},
    {"mocha", "application/x-javascript"},
    {"mov", "video/quicktime"},
    {"mpe", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"pbm", "image/x-portable-bitmap"},
    {"pgm", "image/x-portable-graymap"},
    {"pnm", "image/x-portable-anymap"},
    {"ppm", "image/x-portable-pixmap"},
    {"ps", "application/postscript"},
    {"qt", "video/quicktime"},
    {"ras", "image/x-cmu-raster"},
    {"rgb", "image/x-rgb"},
    {"rtf", "application/rtf"},
    {"sh", "application/x-sh"},
    {"shar", "application/x-shar"},
    {"sit", "application/x-stuffit"},
    {"snd", "audio/basic"},
    {"tar", "application/x-tar"},
    {"tcl", "application/x-tcl"},
    {"tex", "application/x-tex"},
    {"texi", "application/x-texinfo"},
    {"texinfo", "application/x-texinfo"},
    {"text", "text/plain"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"txt", "text/plain"},
    {"wav", "audio/x-wav"},
    {"xbm", "image/x-xbitmap"},
    {"xpm", "image/x-xpixmap"},
    {"xwd", "image/x-xwindowdump"},
    {"z", "application/x-compress"},
    {"zip", "application/x-zip-compressed"},
};

bool IsPseudoType(const CString& type) { return type.Left(2) == "__"; }

// A null pointer gives an empty text.
CString Trimmed(const char* psz) {
  CString s(psz ? psz : "");
  s.TrimLeft(kBlanks);
  s.TrimRight(kBlanks);
  return s;
}

}  // namespace

// CWebAssociation ---------------------------------------------------------------

void CWebAssociation::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The action is written as a WORD and widened back on reading; the extensions follow in both
    // directions, in the same order.
    ar << static_cast<WORD>(action) << helperPath;
  } else {
    WORD wAction = 0;
    ar >> wAction >> helperPath;
    action = wAction;
  }
  extensions.Serialize(ar);
}

// Compared without regard to case: "GIF" matches a stored "gif". A null extension matches nothing.
BOOL CWebAssociation::HasExtension(const char* pszExtension) const {
  if (!pszExtension) return FALSE;
  for (int i = 0; i < extensions.GetSize(); ++i)
    if (extensions[i].CompareNoCase(pszExtension) == 0) return TRUE;
  return FALSE;
}

// The file ----------------------------------------------------------------------

CWebHelperTable::~CWebHelperTable() { RemoveAll(); }

CString CWebHelperTable::GetFilePath() const { return AfxPathJoin(m_strDir, kAssociationsFile); }

void CWebHelperTable::RemoveAll() {
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString type;
    CWebAssociation* pAssociation = nullptr;
    m_map.GetNextAssoc(pos, type, pAssociation);
    delete pAssociation;
  }
  m_map.RemoveAll();
  // Clearing the flag lets Save write the file again after the table has been emptied.
  m_bUnreadable = FALSE;
}

BOOL CWebHelperTable::Load() {
  // A table that already holds entries is not read into, and FALSE is returned without touching
  // the file.
  if (!m_map.IsEmpty()) return FALSE;
  const WebStoreRead result = ReadWebStore(GetFilePath(), [this](CArchive& ar) { ReadTable(ar); });
  // The flag keeps Save from replacing a file that could not be read.
  if (result == WebStoreRead::Unreadable) m_bUnreadable = TRUE;
  // Defaults are added whether the file was whole, damaged or missing, so a fresh table still has
  // the built-in types.
  EnsureDefaults();
  return result == WebStoreRead::Whole;
}

void CWebHelperTable::ReadTable(CArchive& ar) {
  DWORD magic = 0;
  ar >> magic;
  // A wrong magic ends the read with an archive exception before any entry is taken.
  if (magic != kMagic) AfxThrowArchiveException(CArchiveException::badIndex);
  DWORD nCount = ar.ReadCount();
  while (nCount-- > 0) {
    CString type;
    ar >> type;
    auto pAssociation = std::make_unique<CWebAssociation>();
    ReadWebStoreObject(ar, *pAssociation);
    // A type stored twice keeps its first association.
    CWebAssociation*& pSlot = m_map[type];
    // For a duplicate type the slot is already filled, so the unique_ptr frees the second
    // association at the end of the loop.
    if (!pSlot) pSlot = pAssociation.release();
  }
}

BOOL CWebHelperTable::Save() {
  if (m_map.IsEmpty() || m_bUnreadable) return FALSE;
  return WriteWebStore(GetFilePath(), [this](CArchive& ar) { WriteTable(ar); });
}

void CWebHelperTable::WriteTable(CArchive& ar) const {
  // The order (magic, count, then type and object per entry) is the one ReadTable reads back.
  ar << kMagic;
  ar.WriteCount(static_cast<DWORD>(m_map.GetCount()));
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString type;
    CWebAssociation* pAssociation = nullptr;
    m_map.GetNextAssoc(pos, type, pAssociation);
    ar << type;
    ar.WriteObject(pAssociation);
  }
}

void CWebHelperTable::EnsureDefaults() {
  for (const CBuiltInAssociation& d : BuiltInHelperAssociations()) {
    // A type already present, loaded or set, keeps its own association; only missing types get the
    // view-in-browser default.
    if (Lookup(d.type)) continue;
    auto* pAssociation = new CWebAssociation;
    pAssociation->action = HELPER_VIEW_IN_BROWSER;
    for (const char* pszExtension : d.extensions) pAssociation->extensions.Add(pszExtension);
    m_map.SetAt(d.type, pAssociation);
  }
}

// Associations ------------------------------------------------------------------

CWebAssociation* CWebHelperTable::Lookup(const char* pszType) const {
  CWebAssociation* pAssociation = nullptr;
  return pszType && m_map.Lookup(pszType, pAssociation) ? pAssociation : nullptr;
}

void CWebHelperTable::Remove(const char* pszType) {
  CWebAssociation* pAssociation = Lookup(pszType);
  if (!pAssociation) return;
  // RemoveKey runs only after Lookup found the entry, so the delete frees exactly the association
  // the map held.
  m_map.RemoveKey(pszType);
  delete pAssociation;
}

CWebAssociation* CWebHelperTable::FindOrAdd(const char* pszType, int nNewAction) {
  // The subscript creates an empty slot for a new type; only then does the new association take
  // nNewAction, and an existing one keeps its action.
  CWebAssociation*& pAssociation = m_map[pszType];
  if (!pAssociation) {
    pAssociation = new CWebAssociation;
    pAssociation->action = nNewAction;
  }
  return pAssociation;
}

CWebAssociation* CWebHelperTable::FindPseudoType(const CStringArray& extensions, const char* pszExcept,
                                                 CString& type) const {
  // Returns the first pseudo-type entry, in map order, that holds any of the extensions, skipping
  // pszExcept; type is written only on a match.
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString key;
    CWebAssociation* pAssociation = nullptr;
    m_map.GetNextAssoc(pos, key, pAssociation);
    if (!IsPseudoType(key) || (pszExcept && key == pszExcept)) continue;
    for (int i = 0; i < extensions.GetSize(); ++i) {
      if (pAssociation->HasExtension(extensions[i])) {
        type = key;
        return pAssociation;
      }
    }
  }
  return nullptr;
}

CWebAssociation* CWebHelperTable::FindForDocument(const char* pszType, const char* pszExtension) {
  if (!pszType) return nullptr;
  // An exact type match wins before any extension is considered.
  if (CWebAssociation* pAssociation = Lookup(pszType)) return pAssociation;
  if (!pszExtension || !*pszExtension) return nullptr;
  CStringArray wanted;
  wanted.Add(pszExtension);
  CString pseudoType;
  CWebAssociation* pAssociation = FindPseudoType(wanted, nullptr, pseudoType);
  if (!pAssociation) return nullptr;
  // The extension's type is known now: the association moves under it.
  m_map.RemoveKey(pseudoType);
  // Lookup failed above, so SetAt overwrites nothing. Example: "__/foo" holding "foo", asked for
  // "application/x-foo" with extension "foo", ends up under "application/x-foo" alone.
  m_map.SetAt(pszType, pAssociation);
  return pAssociation;
}

void CWebHelperTable::SetAssociation(const char* pszType, int nAction, const char* pszList,
                                     const char* pszPath) {
  if (!pszType) return;
  CWebAssociation* pAssociation = FindOrAdd(pszType, HELPER_PROMPT);
  pAssociation->action = nAction;
  // A null path keeps the old one.
  if (pszPath) pAssociation->helperPath = Trimmed(pszPath);
  // Invoking an application needs a path: an empty one turns the action into a prompt.
  if (pAssociation->action == HELPER_INVOKE_APPLICATION && pAssociation->helperPath.IsEmpty())
    pAssociation->action = HELPER_PROMPT;

  // Example: " .gif, jpg,,png" yields gif, jpg and png. Leading blanks go first so one leading dot
  // can be dropped, then the piece is trimmed again, and empty pieces are skipped.
  const CString list = CString(pszList ? pszList : "").Left(kMaxListText);
  pAssociation->extensions.RemoveAll();
  int nStart = 0;
  // The <= makes the piece after the last comma, or an empty list, run once; nStart then passes
  // the length and the loop ends.
  while (nStart <= list.GetLength()) {
    int nComma = list.Find(',', nStart);
    if (nComma < 0) nComma = list.GetLength();
    CString piece = list.Mid(nStart, nComma - nStart);
    piece.TrimLeft(kBlanks);
    if (piece.Left(1) == ".") piece = piece.Mid(1);
    piece = Trimmed(piece);
    if (!piece.IsEmpty()) pAssociation->extensions.Add(piece);
    nStart = nComma + 1;
  }
  // An empty list only clears the extensions; no pseudo-type is looked for.
  if (list.IsEmpty()) return;
  // An extension that had only a pseudo-type has found its type. The type
  // being set is never its own rival, so a pseudo-type stored back from the
  // preferences keeps its entry.
  CString pseudoType;
  // Only the first rival found is removed; another pseudo-type holding a different one of the
  // extensions stays.
  if (CWebAssociation* pRival = FindPseudoType(pAssociation->extensions, pszType, pseudoType)) {
    m_map.RemoveKey(pseudoType);
    delete pRival;
  }
}

// The first entry in map order holding the extension wins, and its key may be a pseudo-type.
BOOL CWebHelperTable::FindMimeForExtension(const char* pszExtension, CString& type) const {
  if (!pszExtension) return FALSE;
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString key;
    CWebAssociation* pAssociation = nullptr;
    m_map.GetNextAssoc(pos, key, pAssociation);
    if (pAssociation->HasExtension(pszExtension)) {
      type = key;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CWebHelperTable::MimeForExtensionBuiltIn(const char* pszExtension, CString& type) {
  if (!pszExtension) return FALSE;
  const CString extension(pszExtension);
  // The binary search needs kBuiltInTypes sorted without regard to case, so an entry added out of
  // order may never be found.
  int nLow = 0, nHigh = static_cast<int>(std::size(kBuiltInTypes)) - 1;
  while (nLow <= nHigh) {
    const int nMiddle = (nLow + nHigh) / 2;
    const int nOrder = extension.CompareNoCase(kBuiltInTypes[nMiddle].extension);
    if (nOrder == 0) {
      type = kBuiltInTypes[nMiddle].type;
      return TRUE;
    }
    if (nOrder < 0)
      nHigh = nMiddle - 1;
    else
      nLow = nMiddle + 1;
  }
  return FALSE;
}

// Helper applications -----------------------------------------------------------

namespace {

bool StartsApplication(const CWebAssociation& a) {
  // An application helper needs both the invoke action and a path.
  return a.action == HELPER_INVOKE_APPLICATION && !a.helperPath.IsEmpty();
}

}  // namespace

// Returns the first application helper in map order that lists the extension.
BOOL CWebHelperTable::FindHelperForExtension(const char* pszExtension, CString& path) const {
  if (!pszExtension) return FALSE;
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString key;
    CWebAssociation* pAssociation = nullptr;
    m_map.GetNextAssoc(pos, key, pAssociation);
    if (StartsApplication(*pAssociation) && pAssociation->HasExtension(pszExtension)) {
      path = pAssociation->helperPath;
      return TRUE;
    }
  }
  return FALSE;
}

POSITION CWebHelperTable::FindFirstHelper() const {
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    // The position before the entry is returned, so GetNextHelper can read that entry with
    // GetNextAssoc. Enumeration starts with FindFirstHelper and calls GetNextHelper until it
    // returns null.
    const POSITION at = pos;
    CString key;
    CWebAssociation* pAssociation = nullptr;
    m_map.GetNextAssoc(pos, key, pAssociation);
    if (StartsApplication(*pAssociation) && pAssociation->extensions.GetSize() > 0) return at;
  }
  return nullptr;
}

// Fills the entry at pos and returns the position of the next application helper. The extensions
// are joined with commas and no blanks: gif and jpg give "gif,jpg".
POSITION CWebHelperTable::GetNextHelper(POSITION pos, CString& strExtensions, CString& strPath) const {
  if (!pos) return nullptr;
  CString key;
  CWebAssociation* pAssociation = nullptr;
  m_map.GetNextAssoc(pos, key, pAssociation);
  strExtensions.Empty();
  for (int i = 0; i < pAssociation->extensions.GetSize(); ++i) {
    if (i > 0) strExtensions += ',';
    strExtensions += pAssociation->extensions[i];
  }
  strPath = pAssociation->helperPath;
  while (pos) {
    const POSITION at = pos;
    m_map.GetNextAssoc(pos, key, pAssociation);
    if (StartsApplication(*pAssociation) && pAssociation->extensions.GetSize() > 0) return at;
  }
  return nullptr;
}

void CWebHelperTable::SetHelperForExtension(const char* pszExtension, const char* pszPath) {
  const CString extension = Trimmed(pszExtension);
  if (extension.IsEmpty()) return;
  CString type;
  // The type comes from the table, else the built-in list, else a pseudo-type: an unknown "xyz" is
  // filed under "__/xyz".
  if (!FindMimeForExtension(extension, type) && !MimeForExtensionBuiltIn(extension, type))
    type = kPseudoTypePrefix + extension;
  CWebAssociation* pAssociation = FindOrAdd(type, HELPER_INVOKE_APPLICATION);
  // An existing association is switched to invoking even when it held another action.
  pAssociation->action = HELPER_INVOKE_APPLICATION;
  // The path is taken untrimmed; with an empty path the entry is not counted as a helper by
  // StartsApplication.
  pAssociation->helperPath = pszPath ? pszPath : "";
  // The extension is added once, compared without regard to case.
  if (!pAssociation->HasExtension(extension)) pAssociation->extensions.Add(extension);
}

void CWebHelperTable::ClearHelperForExtension(const char* pszExtension) {
  const CString extension = Trimmed(pszExtension);
  if (extension.IsEmpty()) return;
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString type;
    CWebAssociation* pAssociation = nullptr;
    m_map.GetNextAssoc(pos, type, pAssociation);
    // Every association listing the extension is reset; the path and the extension list stay.
    if (pAssociation->HasExtension(extension))
      pAssociation->action = IsInternalType(type) ? HELPER_VIEW_IN_BROWSER : HELPER_PROMPT;
  }
}

BOOL CWebHelperTable::GetHelperInfo(const char* pszType, CWebHelperInfo* pInfo) const {
  const CWebAssociation* pAssociation = Lookup(pszType);
  if (!pAssociation) return FALSE;
  // A null pInfo only reports whether the type has an association.
  if (pInfo) {
    pInfo->action = pAssociation->action;
    pInfo->extensions.clear();
    for (int i = 0; i < pAssociation->extensions.GetSize(); ++i)
      pInfo->extensions.push_back(pAssociation->extensions[i]);
  }
  return TRUE;
}
