#include "mail/store/MailFolderTree.h"

#include <cstdlib>
#include <new>
#include <string>

#include "mail/store/DatabaseFileMapping.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailStrings.h"
#include "mail/store/StoreFiles.h"
#include "platform/core/Archive.h"
#include "platform/core/StoreFile.h"
#include "platform/core/StringTable.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

namespace {

// The user name of the application's dial-up connection when one exists;
// without an application (tests, tools) there is none.
CString DialupUserName() {
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp ? pApp->GetDialupUserName() : CString();
}

// The path a folder file is read and written at: without a ".bin" extension.
CString FolderFilePath(const CString& file) {
  if (file.Find(".bin") < 0) return file;
  return file.Left(file.ReverseFind('.'));
}

}  // namespace

CMailFolderTree::CMailFolderTree() : servers(10), folders(10) {}

CMailFolderTree::~CMailFolderTree() { RemoveAll(); }

void CMailFolderTree::RemoveAll() {
  for (POSITION pos = servers.GetHeadPosition(); pos;) delete servers.GetNext(pos);
  servers.RemoveAll();
  for (POSITION pos = folders.GetHeadPosition(); pos;) delete folders.GetNext(pos);
  folders.RemoveAll();
}

BOOL CMailFolderTree::LoadIfExists(const char* path, MailStoreResult& result, BOOL bKeepDamaged) {
  if (!StoreFileExists(path)) return FALSE;
  return Load(path, result, bKeepDamaged);
}

BOOL CMailFolderTree::Load(const char* path, MailStoreResult& result, BOOL bKeepDamaged) {
  if (!StoreFileExists(path) && !CreateDefault(path, result)) return FALSE;
  m_readResult = MailStoreResult();
  switch (AfxReadArchiveFile(path, [this](CArchive& ar) { Serialize(ar); })) {
    case AfxStoreRead::Whole:
      if (!m_readResult.Ok()) result = m_readResult;
      return TRUE;
    case AfxStoreRead::Damaged: {
      if (!bKeepDamaged) return FALSE;
      const CString aside = AfxSetFileAside(path, AfxAside::Copy);
      SetMailStoreResult(&result, MailStoreStatus::Damaged, IDS_MAIL_FOLDER_LIST_DAMAGED,
                         aside.IsEmpty() ? CString(path) : aside);
      return FALSE;
    }
    case AfxStoreRead::Missing:
    case AfxStoreRead::Unreadable:
      break;
  }
  return FALSE;
}

BOOL CMailFolderTree::Save(const char* path, MailStoreResult& result) {
  MailStoreResult saved;
  BOOL bSaved = SaveArchiveFile(path, [this](CArchive& ar) { Serialize(ar); }, saved);
  if (!saved.Ok()) result = saved;
  return bSaved;
}

void CMailFolderTree::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<WORD>(servers.GetCount());
    for (POSITION pos = servers.GetHeadPosition(); pos;) servers.GetNext(pos)->Serialize(ar);
    ar << static_cast<WORD>(folders.GetCount());
    for (POSITION pos = folders.GetHeadPosition(); pos;) folders.GetNext(pos)->Serialize(ar);
    for (POSITION pos = folders.GetHeadPosition(); pos;) {
      CString line;
      line.Format("%d\r\n", static_cast<CFolderName*>(folders.GetNext(pos))->newMail);
      ar.WriteString(line);
    }
    return;
  }

  RemoveAll();
  WORD n = 0;
  ar >> n;
  for (WORD i = 0; i < n; ++i) {
    CPopServerName* server = new (std::nothrow) CPopServerName;
    if (!server) {
      SetMailStoreResult(&m_readResult, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_CREATE_POPSERVER);
      return;
    }
    try {
      server->Serialize(ar);
    } catch (...) {
      delete server;
      throw;
    }
    // An old tree kept the inbox as a server node: it becomes a folder, and
    // the server node the account's message database.
    if (server->tag == "Inbox") {
      CFolderName* inbox = new (std::nothrow) CFolderName("Inbox", server->file, 0);
      if (!inbox) {
        delete server;
        SetMailStoreResult(&m_readResult, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_CREATE_FOLDER_NAME);
        return;
      }
      folders.AddTail(inbox);
      server->tag = "DB";
      CDatabaseFileMapping mapping;
      server->file = mapping.GetInboxFile();
    }
    servers.AddTail(server);
  }
  WORD m = 0;
  ar >> m;
  for (WORD i = 0; i < m; ++i) {
    CFolderName* folder = new (std::nothrow) CFolderName;
    if (!folder) {
      SetMailStoreResult(&m_readResult, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_CREATE_FOLDER_NAME);
      return;
    }
    try {
      folder->Serialize(ar);
    } catch (...) {
      delete folder;
      throw;
    }
    folders.AddTail(folder);
  }
  for (POSITION pos = folders.GetHeadPosition(); pos;) {
    CFolderName* folder = static_cast<CFolderName*>(folders.GetNext(pos));
    char line[260];
    folder->newMail = ar.ReadString(line, 259) ? std::atoi(line) : 0;
  }
}

BOOL CMailFolderTree::CreateDefault(const char* path, MailStoreResult& result) {
  RemoveAll();
  CString inbox;
  {
    CDatabaseFileMapping mapping;
    inbox = mapping.GetInboxFile();
  }
  CPopServerName* server =
      new (std::nothrow) CPopServerName(DialupUserName(), "", g_PopHost, 110, "DB", inbox);
  if (!server) {
    SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_CREATE_DATABASE);
    return FALSE;
  }
  servers.AddTail(server);

  struct Default {
    UINT nameId;
    const char* file;
    UINT errorId;
  };
  static const Default kDefaults[] = {
      {IDS_MAIL_FOLDER_INBOX, "Inbox", IDS_MAIL_CANNOT_CREATE_INBOX},
      {IDS_MAIL_FOLDER_OUTBOX, "Outbox", IDS_MAIL_CANNOT_CREATE_OUTBOX},
      {IDS_MAIL_FOLDER_SENTMSG, "SentMsg", IDS_MAIL_CANNOT_CREATE_SENTMSG},
      {IDS_MAIL_FOLDER_TRASH, "Trash", IDS_MAIL_CANNOT_CREATE_TRASH},
  };
  for (const Default& d : kDefaults) {
    CFolderName* folder = new (std::nothrow) CFolderName(AfxLoadString(d.nameId), g_MailboxDir + d.file, 0);
    if (!folder) {
      SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, d.errorId);
      return FALSE;
    }
    folders.AddTail(folder);
  }

  CString oldSaved = g_DataDir + "SavedMsg";
  if (StoreFileExists(oldSaved)) {
    CString newSaved = g_MailboxDir + "savedmsg";
    if (CFolderName* folder =
            new (std::nothrow) CFolderName(AfxLoadString(IDS_MAIL_FOLDER_SAVEDMSG), newSaved, 0)) {
      folders.AddTail(folder);
      // The old file moves in unless a file of the new name exists already,
      // which is never replaced.
      if (oldSaved != newSaved && !StoreFileExists(newSaved) && CopyStoreFile(oldSaved, newSaved))
        DeleteStoreFile(oldSaved);
    }
  }
  return Save(path, result);
}

CFolderName* CMailFolderTree::FindFolder(const char* name) const {
  for (POSITION pos = folders.GetHeadPosition(); pos;) {
    CFolderName* folder = static_cast<CFolderName*>(folders.GetNext(pos));
    if (folder->name.CompareNoCase(name) == 0) return folder;
  }
  return nullptr;
}

BOOL CMailFolderTree::AddFolder(const char* name, const char* file, MailStoreResult& result) {
  CFolderName* folder = new (std::nothrow) CFolderName(name, file, 0);
  if (!folder) {
    SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_CREATE_FOLDER_NAME);
    return FALSE;
  }
  folders.AddTail(folder);
  return TRUE;
}

BOOL CMailFolderTree::RemoveFolder(CFolderName* pNode, MailStoreResult& result) {
  POSITION pos = folders.Find(pNode);
  if (pos == nullptr) {
    SetMailStoreResult(&result, MailStoreStatus::NotFound, IDS_MAIL_FOLDER_NAME_NOT_FOUND);
    return FALSE;
  }
  folders.RemoveAt(pos);
  delete pNode;
  return TRUE;
}

BOOL CMailFolderTree::RenameFolder(CFolderName* pNode, const char* newName, const char* oldFile,
                                   const char* newFile, MailStoreResult& result) {
  if (folders.Find(pNode) == nullptr) {
    SetMailStoreResult(&result, MailStoreStatus::NotFound, IDS_MAIL_FOLDER_NAME_NOT_FOUND);
    return FALSE;
  }
  CString oldPath = FolderFilePath(oldFile);
  CString newPath = FolderFilePath(newFile);
  if (StoreFileExists(oldPath) && oldPath != newPath) {
    // The messages move with the name; a file already at the new path is
    // never replaced.
    if (StoreFileExists(newPath) || !CopyStoreFile(oldPath, newPath)) {
      SetMailStoreResult(&result, MailStoreStatus::CannotWrite, IDS_MAIL_CANNOT_WRITE_FOLDER);
      return FALSE;
    }
    DeleteStoreFile(oldPath);
  }
  RemoveFolder(pNode, result);
  return AddFolder(newName, newFile, result);
}

CString CMailFolderTree::MakeFolderFileName(const char* folderName) const {
  CString result(folderName);
  result.Replace(' ', '_');
  result.Replace('/', '_');
  result.Replace('\\', '_');
  // A name starting with '.' would make a hidden file, or ".." the parent.
  for (int i = 0; i < result.GetLength() && result[i] == '.'; ++i) result.SetAt(i, '_');
  if (result.GetLength() <= 8) return g_MailboxDir + result;
  // Suffixes 1 to 9, then A to Z: characters that are valid in file names.
  static const char kSuffixes[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (const char* s = kSuffixes; *s; ++s) {
    CString candidate = result.Left(8) + "." + *s;
    bool taken = false;
    for (POSITION pos = folders.GetHeadPosition(); pos && !taken;)
      taken = StoredBaseName(static_cast<CFolderName*>(folders.GetNext(pos))->file) == candidate;
    if (!taken) return g_MailboxDir + candidate;
  }
  return g_MailboxDir + result.Left(8) + ".0";
}
