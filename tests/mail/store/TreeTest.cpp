// The folder tree in mailfold.bin and the database mapping in database.bin.

#include <functional>
#include <string>

#include "mail/store/DatabaseFileMapping.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailFolderTree.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/StoreFiles.h"
#include "platform/core/Profile.h"
#include "tests/mail/store/StoreTest.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// An archive string, written here independently of the archive code.
std::string Str(const std::string& s) {
  // Writes the length as one byte when it is under 255, or else as 0xFF followed by a 16-bit
  // little-endian length; for example, 255 'h' gives FF FF 00, and the 300-byte path gives FF 2C
  // 01.
  std::string out;
  size_t n = s.size();
  if (n < 255) {
    out += static_cast<char>(n);
  } else {
    out += '\xff';
    out += static_cast<char>(n & 0xff);
    out += static_cast<char>(n >> 8);
  }
  return out + s;
}

// Two bytes, low byte first; for example, 110 gives 6E 00.
std::string Word(unsigned v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }

// Paths are stored with backslashes; Load turns them back, so "\\old\\inbox" reads as
// "/old/inbox".
std::string Stored(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

CFolderName* FolderAt(CMailFolderTree& tree, int i) {
  // FindIndex gives the position of the i-th node, and GetAt returns the node stored there.
  return static_cast<CFolderName*>(tree.folders.GetAt(tree.folders.FindIndex(i)));
}

CPopServerName* ServerAt(CMailFolderTree& tree, int i) {
  return static_cast<CPopServerName*>(tree.servers.GetAt(tree.servers.FindIndex(i)));
}

}  // namespace

TEST_F(MailStoreTest, FolderTreeGoldenBytes) {
  CMailFolderTree tree;
  // A password is written for this server, yet it reads back from the fixture as empty.
  tree.servers.AddTail(
      new CPopServerName("joe", "secret", "pop.example.net", 110, "DB", "/srv/wendaro/DB0000"));
  // A 254-byte user fits the one-byte length, while the 255-byte host and the 300-byte path need
  // the 0xFF form.
  tree.servers.AddTail(new CPopServerName(std::string(254, 'u').c_str(), "", std::string(255, 'h').c_str(),
                                          995, "Work", ("/srv/" + std::string(295, 'f')).c_str()));
  tree.folders.AddTail(new CFolderName("Inbox", "/srv/wendaro/mail/Inbox", 0));
  tree.folders.AddTail(new CFolderName("Letters", "/srv/wendaro/mail/Letters", 1));
  std::string path = home + "mailfold.bin";
  MailStoreResult treeResult;
  ASSERT_TRUE(tree.Save(path.c_str(), treeResult));
  EXPECT_EQ(Printable(ReadFileBytes(FixturePath("mail/mailfold.bin"))), Printable(ReadFileBytes(path)));

  CMailFolderTree back;
  ASSERT_TRUE(back.Load(FixturePath("mail/mailfold.bin").c_str(), treeResult));
  ASSERT_EQ(2, back.servers.GetCount());
  ASSERT_EQ(2, back.folders.GetCount());
  EXPECT_EQ("", ServerAt(back, 0)->password);
  EXPECT_EQ(995, ServerAt(back, 1)->port);
  EXPECT_EQ(CString(std::string(255, 'h').c_str()), ServerAt(back, 1)->host);
  EXPECT_EQ(CString(("/srv/" + std::string(295, 'f')).c_str()), ServerAt(back, 1)->file);
  EXPECT_EQ("/srv/wendaro/mail/Letters", FolderAt(back, 1)->file);
  EXPECT_EQ(1, FolderAt(back, 1)->newMail);
  // Folder names are matched without regard to case.
  EXPECT_TRUE(back.FolderExists("INBOX"));
}

TEST_F(MailStoreTest, MissingTreeGetsTheDefault) {
  std::string path = home + "mailfold.bin";
  CMailFolderTree tree;
  MailStoreResult treeResult;
  // Loading a missing tree succeeds, builds the default tree and writes it to the path.
  ASSERT_TRUE(tree.Load(path.c_str(), treeResult));
  std::string mail = home + "mail/";
  // The default is one server with empty user and password, g_PopHost, port 110, tag "DB" and file
  // DB0000, then the four standard folders, then a "0" new-mail mark per folder as text lines.
  std::string expected = Word(1) + Str("") + Str("") + Str("pop.example.net") + Word(110) + Str("DB") +
                         Str(Stored(home + "DB0000")) + Word(4);
  for (const char* name : {"Inbox", "Outbox", "SentMsg", "Trash"})
    expected += Str(name) + Str(Stored(mail + name));
  expected += "0\r\n0\r\n0\r\n0\r\n";
  EXPECT_EQ(Printable(expected), Printable(ReadFileBytes(path)));
  ASSERT_EQ(1, tree.servers.GetCount());
  EXPECT_EQ(CString((home + "DB0000").c_str()), ServerAt(tree, 0)->file);
  EXPECT_EQ("Trash", FolderAt(tree, 3)->name);

  // The default load also put DB0000 into the database mapping.
  CDatabaseFileMapping mapping;
  ASSERT_EQ(1, mapping.GetCount());
  EXPECT_EQ(CString((home + "DB0000").c_str()), mapping.GetAt(0)->filePath);
}

TEST_F(MailStoreTest, DefaultTreeTakesInAnOldSavedMsgFile) {
  // An old SavedMsg file in the home directory is moved into the mailbox as "savedmsg" and becomes
  // a fifth folder; the original is gone afterwards.
  WriteFileBytes(home + "SavedMsg", "old saved messages");
  CMailFolderTree tree;
  MailStoreResult treeResult;
  ASSERT_TRUE(tree.Load((home + "mailfold.bin").c_str(), treeResult));
  ASSERT_EQ(5, tree.folders.GetCount());
  EXPECT_EQ("SavedMsg", FolderAt(tree, 4)->name);
  EXPECT_EQ(g_MailboxDir + "savedmsg", FolderAt(tree, 4)->file);
  EXPECT_EQ("old saved messages", ReadFileBytes(MailPath("savedmsg")));
  EXPECT_FALSE(StoreFileExists((home + "SavedMsg").c_str()));
}

TEST_F(MailStoreTest, OldInboxServerNodeIsMigrated) {
  // Two server nodes, tagged "Inbox" and "inbox", then one folder and a single mark "1".
  std::string file = Word(2) + Str("u") + Str("") + Str("h") + Word(110) + Str("Inbox") +
                     Str("\\old\\inbox") + Str("u2") + Str("") + Str("h2") + Word(110) + Str("inbox") +
                     Str("\\old\\other") + Word(1) + Str("Letters") + Str("\\old\\letters") + "1\r\n";
  std::string path = home + "mailfold.bin";
  WriteFileBytes(path, file);
  CMailFolderTree tree;
  MailStoreResult treeResult;
  ASSERT_TRUE(tree.Load(path.c_str(), treeResult));
  ASSERT_EQ(2, tree.folders.GetCount());
  // The server node tagged exactly "Inbox" becomes an Inbox folder at the front, with its old
  // file. Its server is given tag "DB" and file DB0000, while the node tagged "inbox" keeps its
  // tag.
  EXPECT_EQ("Inbox", FolderAt(tree, 0)->name);
  EXPECT_EQ("/old/inbox", FolderAt(tree, 0)->file);
  EXPECT_EQ(1, FolderAt(tree, 0)->newMail);  // the stored marks shift by one
  EXPECT_EQ(0, FolderAt(tree, 1)->newMail);
  EXPECT_EQ("DB", ServerAt(tree, 0)->tag);
  EXPECT_EQ(CString((home + "DB0000").c_str()), ServerAt(tree, 0)->file);
  EXPECT_EQ("inbox", ServerAt(tree, 1)->tag);
}

TEST_F(MailStoreTest, ShortAndDamagedTrees) {
  std::string path = home + "mailfold.bin";
  // No folder marks follow the folder node; the folder loads with newMail 0.
  std::string noMarks = Word(0) + Word(1) + Str("Inbox") + Str("\\x\\Inbox");
  WriteFileBytes(path, noMarks);
  CMailFolderTree tree;
  MailStoreResult treeResult;
  ASSERT_TRUE(tree.Load(path.c_str(), treeResult));
  EXPECT_EQ(0, FolderAt(tree, 0)->newMail);

  // Two folders are claimed, but the second name's length byte says 9 and only 3 bytes follow.
  std::string damaged = Word(0) + Word(2) + Str("Inbox") + Str("\\x\\Inbox") + "\x09Let";
  WriteFileBytes(path, damaged);
  // A check in the background leaves the file to the window that reports it.
  MailStoreResult quiet;
  // With FALSE, a damaged file fails quietly: the result stays Ok and nothing is kept aside.
  EXPECT_FALSE(tree.LoadIfExists(path.c_str(), quiet, FALSE));
  EXPECT_TRUE(quiet.Ok());
  EXPECT_FALSE(AfxFileExists((path + ".bad").c_str()));
  // Opened, the node read whole stays and the standard folders come back.
  EXPECT_TRUE(tree.Load(path.c_str(), treeResult));
  // Inbox, read whole, is kept and the standard folders are added back to make four; the file is
  // kept as .bad, and the result names that copy.
  ASSERT_EQ(4, tree.folders.GetCount());
  EXPECT_EQ("/x/Inbox", FolderAt(tree, 0)->file);
  EXPECT_EQ("Trash", FolderAt(tree, 3)->name);
  EXPECT_EQ(damaged, ReadFileBytes(path + ".bad"));
  EXPECT_EQ(MailStoreStatus::Damaged, treeResult.status);
  EXPECT_EQ(IDS_MAIL_FOLDER_LIST_DAMAGED, treeResult.nStringId);
  EXPECT_EQ(path + ".bad", treeResult.strArg.str());
}

TEST_F(MailStoreTest, FolderFileNames) {
  CMailFolderTree tree;
  // "Long_Nam.1" is taken, so the next long name cut to the same eight characters gets ".2".
  tree.folders.AddTail(new CFolderName("Taken", g_MailboxDir + "Long_Nam.1", 0));
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"a b", "a_b"}, {"My Old/Letters", "My_Old_L.1"}, {"Long Name Here", "Long_Nam.2"},
      {"..", "__"},   {"back\\slash", "back_sla.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(g_MailboxDir + c.file, tree.MakeFolderFileName(c.name)) << c.name;
}

TEST_F(MailStoreTest, RenameMovesTheFileAndTheNode) {
  CMailFolderTree tree;
  MailStoreResult treeResult;
  tree.AddFolder("Old", g_MailboxDir + "Old", treeResult);
  tree.AddFolder("Other", g_MailboxDir + "Other", treeResult);
  FolderAt(tree, 0)->newMail = 1;
  WriteFileBytes(MailPath("Old"), "messages");
  // The renamed node moves to the end of the list, loses its new-mail mark, and its file moves to
  // the new path.
  ASSERT_TRUE(tree.RenameFolder(FolderAt(tree, 0), "New", g_MailboxDir + "Old", g_MailboxDir + "New", treeResult));
  EXPECT_EQ("Other", FolderAt(tree, 0)->name);
  EXPECT_EQ("New", FolderAt(tree, 1)->name);
  EXPECT_EQ(0, FolderAt(tree, 1)->newMail);
  EXPECT_EQ("messages", ReadFileBytes(MailPath("New")));
  CFolderName stray("Stray", "", 0);
  MailStoreResult result;
  // A node that isn't in the tree can't be removed, and the result says so.
  EXPECT_FALSE(tree.RemoveFolder(&stray, result));
  EXPECT_EQ(MailStoreStatus::NotFound, result.status);
  EXPECT_EQ(IDS_MAIL_FOLDER_NAME_NOT_FOUND, result.nStringId);
  // The store tells the user nothing itself.
  EXPECT_TRUE(Shown().empty());
}

// Each failing step hands back what the window is to say, and leaves the tree
// and the files as they were.
TEST_F(MailStoreTest, TreeStepsHandBackWhatFailed) {
  CFolderName stray("Stray", "", 0);
  struct Case {
    const char* what;
    // Each step gets the tree and a result to fill, and returns whether it succeeded.
    std::function<BOOL(CMailFolderTree&, MailStoreResult&)> step;
    MailStoreStatus status;
    UINT nStringId;
  } cases[] = {
      {"remove a node not in the tree",
       [&](CMailFolderTree& t, MailStoreResult& r) { return t.RemoveFolder(&stray, r); },
       MailStoreStatus::NotFound, IDS_MAIL_FOLDER_NAME_NOT_FOUND},
      {"rename a node not in the tree",
       [&](CMailFolderTree& t, MailStoreResult& r) {
         return t.RenameFolder(&stray, "New", g_MailboxDir + "Old", g_MailboxDir + "New", r);
       },
       MailStoreStatus::NotFound, IDS_MAIL_FOLDER_NAME_NOT_FOUND},
      {"rename onto a file that exists",
       [&](CMailFolderTree& t, MailStoreResult& r) {
         // "Taken" already exists on disk, so the rename must fail without writing over it.
         return t.RenameFolder(FolderAt(t, 0), "Taken", g_MailboxDir + "Old", g_MailboxDir + "Taken", r);
       },
       MailStoreStatus::CannotWrite, IDS_MAIL_CANNOT_WRITE_FOLDER},
  };
  // Each case starts with fresh files and a tree holding only "Old", so the checks after the
  // failed step show nothing changed.
  for (const Case& c : cases) {
    WriteFileBytes(MailPath("Old"), "old messages");
    WriteFileBytes(MailPath("Taken"), "other messages");
    CMailFolderTree tree;
    MailStoreResult result;
    tree.AddFolder("Old", g_MailboxDir + "Old", result);
    EXPECT_FALSE(c.step(tree, result)) << c.what;
    EXPECT_EQ(c.status, result.status) << c.what;
    EXPECT_EQ(c.nStringId, result.nStringId) << c.what;
    EXPECT_EQ(1, tree.folders.GetCount()) << c.what;
    EXPECT_EQ("Old", FolderAt(tree, 0)->name) << c.what;
    EXPECT_EQ("old messages", ReadFileBytes(MailPath("Old"))) << c.what;
    EXPECT_EQ("other messages", ReadFileBytes(MailPath("Taken"))) << c.what;
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(MailStoreTest, DatabaseGoldenBytes) {
  std::string path = home + "database.bin";
  {
    // A mapping made on a missing file is empty. Add takes the POP server, SMTP server, login and
    // file, in that order, as GetAt(0)->loginName shows.
    CDatabaseFileMapping mapping(path.c_str());
    EXPECT_EQ(0, mapping.GetCount());
    mapping.Add(std::string(254, 'p').c_str(), std::string(255, 's').c_str(), std::string(300, 'l').c_str(),
                "/srv/wendaro/DB0000");
    mapping.Add("pop.example.net", "smtp.example.net", "", "/srv/wendaro/Mailbox/Work/DB0001");
    ASSERT_TRUE(mapping.Save());
    // A second save writes the same table.
    ASSERT_TRUE(mapping.Save());
  }
  EXPECT_EQ(Printable(ReadFileBytes(FixturePath("mail/database.bin"))), Printable(ReadFileBytes(path)));
  std::string copy = home + "copy.bin";
  WriteFileBytes(copy, ReadFileBytes(FixturePath("mail/database.bin")));
  CDatabaseFileMapping back(copy.c_str());
  ASSERT_EQ(2, back.GetCount());
  // An index past the last entry gives null.
  EXPECT_EQ(nullptr, back.GetAt(2));
  EXPECT_EQ(CString(std::string(300, 'l').c_str()), back.GetAt(0)->loginName);
  // Host names are matched regardless of case, but the login has to match: "someone" against an
  // empty login finds nothing.
  EXPECT_EQ("/srv/wendaro/Mailbox/Work/DB0001", back.Lookup("POP.example.NET", "smtp.EXAMPLE.net", ""));
  EXPECT_EQ("", back.Lookup("pop.example.net", "smtp.example.net", "someone"));
}

// The next name is one past the highest DBnnnn number among the entries, four digits at least:
// after DB9999 comes DB10000, and digits in directory names, as in "/d0/x70/", are ignored.
TEST_F(MailStoreTest, DatabaseFileNumbers) {
  struct Case {
    std::vector<std::string> paths;
    const char* next;
  } cases[] = {
      {{}, "DB0000"},
      {{"/a/DB0000", "/a/DB0001", "/a/DB0002", "/a/DB0003", "/a/DB0004", "/a/DB0005", "/a/DB0006",
        "/a/DB0007", "/a/DB0008", "/a/DB0009"},
       "DB0010"},
      {{"/a/DB0123"}, "DB0124"},
      {{"/a/DB9999"}, "DB10000"},
      {{"/d0/x70/DB0002"}, "DB0003"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own table file, so entries from earlier cases don't carry over.
    std::string path = home + "db" + std::to_string(n++) + ".bin";
    CDatabaseFileMapping mapping(path.c_str());
    for (const std::string& p : c.paths) mapping.Add("p", "s", "l", p.c_str());
    EXPECT_EQ(CString(c.next), mapping.MakeNewFileName());
  }
}

TEST_F(MailStoreTest, InboxFileOfPrimaryAndOtherMailboxes) {
  const char* ini = g_ProfileFile;
  // The profile names the primary and current mailboxes; the Mailbox section maps each mailbox to
  // its directory name.
  WritePrivateProfileString("ZO3Duvod", "Primary", "My Mailbox", ini);
  WritePrivateProfileString("ZO3Duvod", "Current User", "My Mailbox", ini);
  WritePrivateProfileString("Mailbox", "My Mailbox", "Mail", ini);
  WritePrivateProfileString("Mailbox", "Work", "Mail2", ini);
  WritePrivateProfileString("Mail2", "PopServer", "pop.work.example", ini);
  std::string path = home + "database.bin";
  {
    CDatabaseFileMapping mapping(path.c_str());
    // For the primary mailbox, the inbox is DB0000 in the home directory; asking twice gives the
    // same file.
    EXPECT_EQ(CString((home + "DB0000").c_str()), mapping.GetInboxFile());
    EXPECT_EQ(CString((home + "DB0000").c_str()), mapping.GetInboxFile());
  }
  WritePrivateProfileString("ZO3Duvod", "Current User", "Work", ini);
  {
    CDatabaseFileMapping mapping(path.c_str());
    // With the other files of that mailbox, where deleting it looks.
    EXPECT_EQ(CString((home + "Mailbox/Mail2/DB0001").c_str()), mapping.GetInboxFile());
    EXPECT_TRUE(AfxDirectoryExists((home + "Mailbox/Mail2").c_str()));
    EXPECT_EQ("pop.work.example", mapping.GetAt(1)->popServer);
  }
  CDatabaseFileMapping reread(path.c_str());
  // The table was saved with one entry per mailbox.
  EXPECT_EQ(2, reread.GetCount());
}

// A table that lost its entries must not hand an existing inbox file to a
// second account.
TEST_F(MailStoreTest, NewInboxFileSkipsFilesThatExist) {
  WritePrivateProfileString("ZO3Duvod", "Primary", "My Mailbox", g_ProfileFile);
  WritePrivateProfileString("ZO3Duvod", "Current User", "My Mailbox", g_ProfileFile);
  WritePrivateProfileString("Mailbox", "My Mailbox", "Mail", g_ProfileFile);
  // DB0000 and DB0001 exist, one of them empty, and the table holds only a single byte, so it has
  // no entries.
  WriteFileBytes(home + "DB0000", "From ###@###\r\n");
  WriteFileBytes(home + "DB0001", "");
  std::string path = home + "database.bin";
  WriteFileBytes(path, "\x03");
  {
    CDatabaseFileMapping mapping(path.c_str());
    EXPECT_EQ(0, mapping.GetCount());
    // Files that exist are passed over even though no entry names them.
    EXPECT_EQ(CString((home + "DB0002").c_str()), mapping.GetInboxFile());
  }
  CDatabaseFileMapping mapping(path.c_str());
  mapping.Add("p", "s", "l", (home + "DB0007").c_str());
  // Given a directory, the next name also skips files that exist there; without one, only the
  // entries count, so DB0008 comes back again.
  EXPECT_EQ("DB0008", mapping.MakeNewFileName(home.c_str()));
  WriteFileBytes(home + "DB0008", "");
  EXPECT_EQ("DB0009", mapping.MakeNewFileName(home.c_str()));
  EXPECT_EQ("DB0008", mapping.MakeNewFileName());
}

TEST_F(MailStoreTest, DamagedDatabaseKeepsCompleteEntries) {
  std::string path = home + "database.bin";
  // Two entries are claimed, but the second is cut off after "\x05po".
  std::string damaged =
      Word(2) + Str("/a/DB0000") + Str("p") + Str("s") + Str("l") + Str("/a/DB0001") + "\x05po";
  WriteFileBytes(path, damaged);
  {
    CDatabaseFileMapping mapping(path.c_str());
    // Only the complete first entry is kept.
    EXPECT_EQ(1, mapping.GetCount());
    // What was read is on disk already, before the mapping is done with.
    CDatabaseFileMapping meanwhile(path.c_str());
    EXPECT_EQ(1, meanwhile.GetCount());
  }
  EXPECT_EQ(damaged, ReadFileBytes(path + ".bad"));
  ASSERT_EQ(1u, Told().size()) << "told once, by the mapping that found the damage";
  EXPECT_EQ(MailStoreStatus::Damaged, Told()[0].status);
  EXPECT_EQ(IDS_MAIL_DATABASE_DAMAGED, Told()[0].nStringId);
  EXPECT_EQ(CString((path + ".bad").c_str()), Told()[0].strArg);
  CDatabaseFileMapping reread(path.c_str());
  EXPECT_EQ(1, reread.GetCount());
  EXPECT_EQ(1u, Told().size());
  EXPECT_FALSE(StoreFileExists((path + ".bad1").c_str()));
}

// A table that exists but cannot be opened is told once, with its path, and
// never written over.
TEST_F(MailStoreTest, UnopenableDatabaseIsToldAndKept) {
  std::string path = home + "database.bin";
  // database.bin is a directory, so it exists but can't be opened as a file.
  AfxCreateDirectory(path.c_str());
  WriteFileBytes(path + "/keep", "x");
  {
    CDatabaseFileMapping mapping(path.c_str());
    ASSERT_EQ(1u, Told().size());
    EXPECT_EQ(MailStoreStatus::CannotWrite, Told()[0].status);
    EXPECT_EQ(IDS_MAIL_CANNOT_WRITE_FOLDER, Told()[0].nStringId);
    EXPECT_EQ(CString(path.c_str()), Told()[0].strArg);
    MailStoreResult result;
    // Load fails again with the same string, and Save refuses to write over the directory.
    EXPECT_FALSE(mapping.Load(result));
    EXPECT_EQ(IDS_MAIL_CANNOT_WRITE_FOLDER, result.nStringId);
    EXPECT_FALSE(mapping.Save());
  }
  EXPECT_EQ(1u, Told().size());
  // The directory's contents are left as they were.
  EXPECT_EQ("x", ReadFileBytes(path + "/keep"));
  EXPECT_TRUE(Shown().empty());
}
