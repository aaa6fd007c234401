#pragma once
// The helper associations: for each MIME type, what the browser does with a
// document of that type (show it itself, save it, ask, or start a helper
// application on the saved file), and the file extensions of the type, so
// the same table tells the rest of the program which type an extension has
// and which application opens it. Extensions bound to an application
// without any known type are kept under a pseudo-type, "__/" and the
// extension. The table is kept in QVASSOC in the web data directory:
//
//   DWORD 30001, then a map of MIME type text to CWebAssociation (WORD
//   action, helper path text, extensions as an array of texts)
//
// in the framework's archive encoding (net/WebStoreFile.h). A loaded table
// always holds the eight types the browser shows itself.

#include "net/WebHooks.h"
#include "platform/core/Collections.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CArchive;

class CWebAssociation : public CObject {
  DECLARE_SERIAL(CWebAssociation)

 public:
  CWebAssociation() = default;
  void Serialize(CArchive& ar) override;
  // The extension is in the list, letter case not counted.
  BOOL HasExtension(const char* pszExtension) const;

  int action = HELPER_PROMPT;  // HELPER_VIEW_IN_BROWSER ... HELPER_INVOKE_APPLICATION
  CString helperPath;          // the application (action 3)
  CStringArray extensions;     // without the dot
  // A viewer another program registered through DDE; not stored.
  CString ddeServer;
  int ddeFlags = 1;
};

class CWebHelperTable {
 public:
  static constexpr DWORD kMagic = 30001;
  // The length the extension list text of SetAssociation is cut to.
  static constexpr int kMaxListText = 127;

  CWebHelperTable() = default;
  // Frees the associations; saving is the owner's call.
  ~CWebHelperTable();
  CWebHelperTable(const CWebHelperTable&) = delete;
  CWebHelperTable& operator=(const CWebHelperTable&) = delete;

  void SetDirectory(const char* pszDir) { m_strDir = pszDir ? pszDir : ""; }
  // The directory, "/" and QVASSOC.
  CString GetFilePath() const;

  // Unless the table holds associations: reads QVASSOC when it exists, then
  // adds the built-in associations that are missing (EnsureDefaults),
  // whether the file was read, missing or damaged. A damaged file (wrong
  // magic, a class other than CWebAssociation, a bad tag, a short file)
  // keeps the associations read before the damage and is set aside as
  // QVASSOC.bad; a file that cannot be opened is left alone and never
  // overwritten by Save. TRUE when the file was read whole.
  BOOL Load();
  // Replaces QVASSOC when the table holds associations; a failure keeps the
  // old file. TRUE when it was written.
  BOOL Save();
  // Forgets every association without touching the file.
  void RemoveAll();
  // For each of the eight built-in types not in the table: a new
  // association viewed in the browser with the type's usual extensions.
  void EnsureDefaults();

  // The association of a MIME type (exact text), or null.
  CWebAssociation* Lookup(const char* pszType) const;
  void Remove(const char* pszType);
  // The association of a document's type; when the type has none and an
  // extension is given, the first pseudo-type association listing it moves
  // under the type and is returned. Null when neither.
  CWebAssociation* FindForDocument(const char* pszType, const char* pszExtension);
  // Sets the type's association (made with action 2 when missing): the
  // action; the helper path, blanks trimmed, when pszPath is not null; an
  // action 3 without a path becomes 2. The extension list is rebuilt from
  // the list text (cut to 127 characters, split at ",", blanks and one
  // leading "." skipped in each piece, empty pieces left out). A non-empty
  // list text then removes the first other pseudo-type entry that lists any
  // of the new extensions.
  void SetAssociation(const char* pszType, int nAction, const char* pszList, const char* pszPath);
  // The key of the first association listing the extension (letter case not
  // counted), pseudo-types included. FALSE, type untouched, when none.
  BOOL FindMimeForExtension(const char* pszExtension, CString& type) const;
  // The type of the extension in the built-in table of 60 (letter case not
  // counted). FALSE, type untouched, when it is not there.
  static BOOL MimeForExtensionBuiltIn(const char* pszExtension, CString& type);
  // The application of the first association that starts one (action 3,
  // a path) and lists the extension. FALSE, path untouched, when none.
  BOOL FindHelperForExtension(const char* pszExtension, CString& path) const;
  // Walks the associations that start an application and list at least one
  // extension: the first position (null when none), then each one's
  // extensions joined with "," and its path with the next position (null
  // at the end).
  POSITION FindFirstHelper() const;
  POSITION GetNextHelper(POSITION pos, CString& strExtensions, CString& strPath) const;
  // Binds the extension (blanks trimmed) to the application: the
  // association of its type (from the table, else the built-in table)
  // starts the application and gains the extension; an extension without a
  // known type is kept under "__/" and the extension.
  void SetHelperForExtension(const char* pszExtension, const char* pszPath);
  // Every association listing the extension (blanks trimmed) stops starting
  // an application: the browser's own types are viewed in it again, the
  // others ask. The path and the list stay.
  void ClearHelperForExtension(const char* pszExtension);

  BOOL IsEmpty() const { return m_map.IsEmpty(); }
  int GetCount() const { return m_map.GetCount(); }
  // Walks the associations in the table's order.
  POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
  void GetNextAssoc(POSITION& pos, CString& type, CWebAssociation*& pAssociation) const {
    m_map.GetNextAssoc(pos, type, pAssociation);
  }

  // What the network layer reads of the table (net/WebHooks.h).
  BOOL GetHelperInfo(const char* pszType, CWebHelperInfo* pInfo) const;

 private:
  void ReadTable(CArchive& ar);
  void WriteTable(CArchive& ar) const;
  CWebAssociation* FindOrAdd(const char* pszType, int nNewAction);
  // The first pseudo-type entry other than pszExcept that lists one of the
  // extensions; its key in type. Null when none.
  CWebAssociation* FindPseudoType(const CStringArray& extensions, const char* pszExcept, CString& type) const;

  CMap<CString, const char*, CWebAssociation*, CWebAssociation*> m_map;  // owns the associations
  CString m_strDir;
  BOOL m_bUnreadable = FALSE;
};
