#pragma once
// CMailFolderTree: a mailbox's server and folder nodes as kept in
// mailfold.bin: a WORD count and six items per server node, a WORD count and
// two items per folder node, then one text line per folder node with its
// new-mail mark ("%d\r\n"). No header or class tags.

#include "mail/store/MailStoreResult.h"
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
  // FALSE when the default cannot be made or the file cannot be read. A
  // damaged file is mended (MendDamaged), copied aside (".bad", ".bad1",
  // ...) and replaced at once by the mended tree; result says Damaged and
  // names the copy. With bKeepDamaged FALSE (a read that leaves the damage
  // to the opening of the mailbox to report: the new-mail check, the read
  // again at the close) a damaged file is FALSE and left as it is, the tree
  // holding the nodes read. A node that could not be made ends the reading
  // with TRUE and the nodes before it. What the user is to be told goes to
  // result.
  BOOL Load(const char* path, MailStoreResult& result, BOOL bKeepDamaged = TRUE);
  // FALSE when no file exists; else as Load.
  BOOL LoadIfExists(const char* path, MailStoreResult& result, BOOL bKeepDamaged = TRUE);
  // Writes the file in one step; FALSE, with "Cannot write to mail folder."
  // in result, when it cannot.
  BOOL Save(const char* path, MailStoreResult& result);
  void Serialize(CArchive& ar);
  // The default tree (the "DB" server node, Inbox, Outbox, SentMsg, Trash
  // and an old SavedMsg), saved at path. FALSE, with what failed in
  // result, when a node cannot be made.
  BOOL CreateDefault(const char* path, MailStoreResult& result);
  void RemoveAll();
  // After a damaged read: the nodes read whole stay (not a folder node
  // whose name or file is empty or holds control bytes, as damaged bytes
  // read as one do); the mailbox's "DB" server node, the standard folders
  // and every folder file in g_MailboxDir that holds mail and that no node
  // names come back, a file under the name it was made from.
  void MendDamaged();

  BOOL FolderExists(const char* name) const { return FindFolder(name) != nullptr; }
  CFolderName* FindFolder(const char* name) const;
  // FALSE, with what failed in result, when the node cannot be made, is
  // not in the tree, or the folder file cannot be moved to its new name.
  BOOL AddFolder(const char* name, const char* file, MailStoreResult& result);
  BOOL RemoveFolder(CFolderName* pNode, MailStoreResult& result);
  BOOL RenameFolder(CFolderName* pNode, const char* newName, const char* oldFile, const char* newFile,
                    MailStoreResult& result);
  CString MakeFolderFileName(const char* folderName) const;

  CObList servers;  // CPopServerName*, owned
  CObList folders;  // CFolderName*, owned

 private:
  // What the last reading of the file could not make (Serialize has no
  // result of its own).
  MailStoreResult m_readResult;
};
