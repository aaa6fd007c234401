#include "mail/store/MailFolderTree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "mail/store/DatabaseFileMapping.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailStrings.h"
#include "mail/store/RecordFormat.h"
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

// The folders every mailbox has, with their files under g_MailboxDir.
struct DefaultFolder {
  UINT nameId;
  const char* file;
  UINT errorId;
};
constexpr DefaultFolder kDefaultFolders[] = {
    {IDS_MAIL_FOLDER_INBOX, "Inbox", IDS_MAIL_CANNOT_CREATE_INBOX},
    {IDS_MAIL_FOLDER_OUTBOX, "Outbox", IDS_MAIL_CANNOT_CREATE_OUTBOX},
    {IDS_MAIL_FOLDER_SENTMSG, "SentMsg", IDS_MAIL_CANNOT_CREATE_SENTMSG},
    {IDS_MAIL_FOLDER_TRASH, "Trash", IDS_MAIL_CANNOT_CREATE_TRASH},
};
constexpr char kSavedMsgFile[] = "savedmsg";

// The mailbox's own server node: its inbox database, on the POP server the
// provider named.
CPopServerName* NewDefaultServer() {
  CDatabaseFileMapping mapping;
  const CString inbox = mapping.GetInboxFile();
  return new (std::nothrow) CPopServerName(DialupUserName(), "", g_PopHost, 110, "DB", inbox);
}

bool HasControlByte(const CString& text) {
  for (char c : text.view())
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

// A name MakeFolderFileName gives a folder file: up to 8 bytes, or 8, a
// dot and one more; never a copy kept aside (".bad", ".bad1", ...), an
// inbox database ("DB" and digits) or a hidden file.
bool IsFolderFileName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  if (name.size() > 8 && !(name.size() == 10 && name[8] == '.')) return false;
  if (name.find_first_of(" /\\") != std::string_view::npos) return false;
  const size_t bad = name.rfind(".bad");
  if (bad != std::string_view::npos && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(bad) + 4,
                                                   name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  if (name.size() > 2 && name.substr(0, 2) == "DB" &&
      std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return true;
}

// The file holds mail: it starts with a record's marker line.
bool HoldsMail(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(recordformat::kMarker.size(), '\0');
  return in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == recordformat::kMarker;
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
      // The mailbox opens with what could be read and the folders the list
      // lost; the mended list replaces the damaged one at once, so it is
      // told once.
      MendDamaged();
      MailStoreResult saved;
      const AfxMendedFile mended = AfxMendDamagedFile(path, [&] { return Save(path, saved); });
      SetMailStoreResult(&result, MailStoreStatus::Damaged, IDS_MAIL_FOLDER_LIST_DAMAGED, mended.Named(path));
      return TRUE;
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
  CPopServerName* server = NewDefaultServer();
  if (!server) {
    SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, IDS_MAIL_CANNOT_CREATE_DATABASE);
    return FALSE;
  }
  servers.AddTail(server);

  for (const DefaultFolder& d : kDefaultFolders) {
    CFolderName* folder = new (std::nothrow) CFolderName(AfxLoadString(d.nameId), g_MailboxDir + d.file, 0);
    if (!folder) {
      SetMailStoreResult(&result, MailStoreStatus::OutOfMemory, d.errorId);
      return FALSE;
    }
    folders.AddTail(folder);
  }

  CString oldSaved = g_DataDir + "SavedMsg";
  if (StoreFileExists(oldSaved)) {
    CString newSaved = g_MailboxDir + kSavedMsgFile;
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

void CMailFolderTree::MendDamaged() {
  // A node read from damaged bytes runs into its neighbours' length bytes.
  for (POSITION pos = folders.GetHeadPosition(); pos;) {
    POSITION at = pos;
    auto* folder = static_cast<CFolderName*>(folders.GetNext(pos));
    if (folder->name.IsEmpty() || folder->file.IsEmpty() || HasControlByte(folder->name) ||
        HasControlByte(folder->file)) {
      folders.RemoveAt(at);
      delete folder;
    }
  }
  bool bDatabase = false;
  std::set<std::string> named;  // folder file names the tree holds
  for (POSITION pos = servers.GetHeadPosition(); pos;) {
    auto* server = static_cast<CPopServerName*>(servers.GetNext(pos));
    bDatabase = bDatabase || server->tag.CompareNoCase("DB") == 0;
    named.insert(StoredBaseName(FolderFilePath(server->file)).str());
  }
  for (POSITION pos = folders.GetHeadPosition(); pos;)
    named.insert(StoredBaseName(FolderFilePath(static_cast<CFolderName*>(folders.GetNext(pos))->file)).str());
  if (!bDatabase)
    if (CPopServerName* server = NewDefaultServer()) servers.AddTail(server);
  // The folder files that hold mail and that no node names.
  std::vector<std::string> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(g_MailboxDir.str(), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code kindError;
    if (IsFolderFileName(name) && !named.count(name) && it->is_regular_file(kindError) &&
        HoldsMail(it->path().string()))
      found.push_back(std::move(name));
  }
  std::sort(found.begin(), found.end());
  auto add = [this, &named](const CString& name, const std::string& file) {
    if (FindFolder(name) || named.count(file)) return;
    if (CFolderName* folder = new (std::nothrow) CFolderName(name, g_MailboxDir + file.c_str(), 0)) {
      folders.AddTail(folder);
      named.insert(file);
    }
  };
  // The folders every mailbox has, on their files in whatever letter case
  // they are found; then the others, under the names their files were made
  // from.
  for (const DefaultFolder& d : kDefaultFolders) {
    auto it = std::find_if(found.begin(), found.end(), [&d](const std::string& file) {
      return CString(file.c_str()).CompareNoCase(d.file) == 0;
    });
    add(AfxLoadString(d.nameId), it == found.end() ? std::string(d.file) : *it);
  }
  for (const std::string& file : found) {
    CString name(file.c_str());
    if (name.CompareNoCase(kSavedMsgFile) == 0) name = AfxLoadString(IDS_MAIL_FOLDER_SAVEDMSG);
    if (!named.count(file))
      TRACE("mailfold.bin: the folder file %s is given back as %s\n", file.c_str(), name.c_str());
    add(name, file);
  }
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
