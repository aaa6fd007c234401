#pragma once
// CMailFolderTree: a mailbox's server and folder nodes as kept in
// mailfold.bin: a WORD count and six items per server node, a WORD count and
// two items per folder node, then one text line per folder node with its
// new-mail mark ("%d\r\n"). No header or class tags.

#include "platform/core/Collections.h"
#include "platform/core/String.h"

class CArchive;
class CFolderName;
class CPopServerName;

class CMailFolderTree {
 public:
  CMailFolderTree();
  virtual ~CMailFolderTree();
  CMailFolderTree(const CMailFolderTree&) = delete;
  CMailFolderTree& operator=(const CMailFolderTree&) = delete;

  // Reads the file, writing the default tree first when there is none.
  // FALSE when the default cannot be made, the file cannot be read or it is
  // damaged (the tree keeps the nodes read; the damaged file is copied aside
  // as ".bad").
  BOOL Load(const char* path);
  // FALSE when no file exists; else as Load.
  BOOL LoadIfExists(const char* path);
  // Writes the file in one step; FALSE after "Cannot write to mail folder."
  BOOL Save(const char* path);
  void Serialize(CArchive& ar);
  // The default tree (the "DB" server node, Inbox, Outbox, SentMsg, Trash
  // and an old SavedMsg), saved at path.
  BOOL CreateDefault(const char* path);
  void RemoveAll();

  BOOL FolderExists(const char* name) const { return FindFolder(name) != nullptr; }
  CFolderName* FindFolder(const char* name) const;
  BOOL AddFolder(const char* name, const char* file);
  BOOL RemoveFolder(CFolderName* pNode);
  BOOL RenameFolder(CFolderName* pNode, const char* newName, const char* oldFile, const char* newFile);
  CString MakeFolderFileName(const char* folderName) const;

  CObList servers;  // CPopServerName*, owned
  CObList folders;  // CFolderName*, owned
};
