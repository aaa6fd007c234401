// Opens and closes a mailbox whose Inbox and server folder hold 50,000
// messages each, left on the server, after an account change (so the open
// rebuilds every server reference), beside the mail store's plain load and
// save of the same two folder files. Who goes first alternates round by
// round; for each order the first, best and median round are printed, with
// the ratio (the target is at most 1.5).
//
//   mail_doc_bench [messages] [rounds]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "mail/store/DatabaseFileMapping.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailFolderTree.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/GetMailDoc.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"

#include "bench/Rounds.h"

namespace {

// A received message as the store keeps it: a dozen header lines, recipients
// and a body in a message file.
CMailMsg* MakeMessage(int i, std::mt19937& rng, bool record) {
  auto r = [&rng](unsigned m) { return static_cast<unsigned>(rng() % m); };
  CMailMsg* msg = new CMailMsg;
  char buf[256];
  std::snprintf(buf, sizeof buf, "B%08d@mail.example.com", i);
  msg->id = buf;
  std::snprintf(buf, sizeof buf, "%02u/%02u/%02u %02u:%02u:%02u", r(12) + 1, r(28) + 1, r(100), r(24), r(60),
                r(60));
  msg->date = buf;
  std::snprintf(buf, sizeof buf, "User %u <user%u@example.org>", r(5000), i);
  msg->from = buf;
  msg->fromAddress = "user@example.org";
  std::snprintf(buf, sizeof buf, "report %d", i);
  msg->subject = buf;
  msg->sizeText = "0004000";
  const char* headers[] = {"Received: from relay.example.net (relay.example.net [192.0.2.1])",
                           "\tby mx.example.com with ESMTP id 1A2B3C4D; Tue, 3 Feb 1998 10:11:12 -0500",
                           "Return-Path: <user@example.org>", "MIME-Version: 1.0",
                           "Content-Type: text/plain; charset=us-ascii"};
  for (const char* h : headers) msg->headerLines.AddTail(h);
  msg->headerLines.AddTail("From: " + msg->from);
  msg->headerLines.AddTail("Subject: " + msg->subject);
  msg->headerLines.AddTail("Message-ID: <" + msg->id + ">");
  msg->toList.AddTail("me@example.com");
  msg->serverRef = 1;
  if (record) {
    // The old account's bookkeeping, which the open replaces.
    msg->AddFolderRef("Old");
    msg->filtered = 1;
    msg->filteredTo = "Inbox";
  }
  std::snprintf(buf, sizeof buf, "%smsg/msg%05d", g_MailboxDir.c_str(), i % 100000);
  msg->msgFile = buf;
  msg->bodySize = 4000;
  return msg;
}

void WriteFolder(const CString& file, int count, bool records) {
  std::mt19937 rng(count);
  CFolder folder("writer", file);
  for (int i = 0; i < count; ++i) folder.AddMessage(MakeMessage(i, rng, records));
  if (!folder.Save()) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

// The anchor: the store loads and saves both folder files.
double PlainLoadSave(const CString& db, const CString& inbox) {
  bench::Stopwatch t;
  int n = 0;
  bool ok = false;
  {
    CPopServer server;
    server.SetName("DB");
    server.SetFile(db);
    CFolder folder("Inbox", inbox);
    n = server.GetMessageCount() + folder.GetMessageCount();
    ok = server.Save() && folder.Save();
  }
  double sec = t.Seconds();
  if (!ok || n == 0) std::fprintf(stderr, "plain load and save failed\n");
  return sec;
}

// Ours: the mail window's document opens and closes the mailbox.
double OpenClose(int count) {
  WritePrivateProfileString("TestBox", "NewDBFileUsed", "1", g_ProfileFile);
  bench::Stopwatch t;
  auto doc = std::make_unique<CGetMailDoc>();
  doc->m_bAutoDelete = FALSE;
  if (!doc->OnNewDocument()) {
    std::fprintf(stderr, "the mailbox did not open\n");
    std::exit(1);
  }
  int copies = doc->GetInbox()->GetMessageCount();
  int records = doc->GetPopServer()->GetMessageCount();
  // The open rebuilt the references: the first record names Inbox again.
  CMailMsg* first = doc->GetPopServer()->FindMessage("B00000000@mail.example.com");
  if (!first || first->GetFolderRefCount() != 1 || first->GetFolderRefName(0) != "Inbox")
    std::fprintf(stderr, "the references were not rebuilt\n");
  doc.reset();
  double sec = t.Seconds();
  if (copies != count || records != count) std::fprintf(stderr, "%d copies, %d records\n", copies, records);
  return sec;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int s_argc = 1;
  AfxInitGuiApp(s_argc, argv);
  int count = argc > 1 ? std::atoi(argv[1]) : 50000;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 6;

  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("wendaro-doc-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir / "mail" / "msg");
  g_ExeDir = (dir.string() + "/").c_str();
  g_DataDir = g_ExeDir;
  g_ProfileFile = g_ExeDir + "pavlune.ini";
  g_MailboxDir = g_ExeDir + "mail/";
  g_MailboxName = "Test Box";
  g_bMailboxInProgramDir = FALSE;
  g_PopHost = "pop.example.net";
  WritePrivateProfileString("ZO3Duvod", "Primary", "Test Box", g_ProfileFile);
  WritePrivateProfileString("ZO3Duvod", "Current User", "Test Box", g_ProfileFile);
  WritePrivateProfileString("Mailbox", "Test Box", "TestBox", g_ProfileFile);
  WritePrivateProfileString("TestBox", "AfterDownload", "1", g_ProfileFile);
  WritePrivateProfileString("TestBox", "RurUZAruzIvadev", "0", g_ProfileFile);
  CMessageBoxScript boxes;  // nothing is shown

  CString db;
  {
    CDatabaseFileMapping mapping;
    db = mapping.GetInboxFile();
  }
  CString inbox = g_MailboxDir + "inbox";
  {
    CMailFolderTree tree;
    tree.servers.AddTail(new CPopServerName("joe", "", "pop.example.net", 110, "DB", db));
    for (const char* name : {"Inbox", "Outbox", "SentMsg", "Trash"}) {
      CString lower(name);
      lower.MakeLower();
      CString file = g_MailboxDir + lower;
      tree.folders.AddTail(new CFolderName(name, file, 0));
    }
    MailStoreResult result;
    tree.Save(g_MailboxDir + "mailfold.bin", result);
  }
  WriteFolder(db, count, true);
  WriteFolder(inbox, count, false);
  std::printf("%d messages in the server folder and in Inbox, %.1f MB and %.1f MB\n", count,
              std::filesystem::file_size(db.c_str()) / 1e6, std::filesystem::file_size(inbox.c_str()) / 1e6);

  bench::Table table("mail_doc_bench");
  table.AddRow("open + close", "the store's plain load and save of the same files", "s", bench::Better::Lower,
               1.5);
  std::printf("%d rounds, who goes first alternating; %s\n", rounds, bench::ClockName());
  for (int round = 0; round < rounds; ++round) {
    double plain = 0, ours = 0;
    bench::InOrder(
        round, [&] { ours = OpenClose(count); }, [&] { plain = PlainLoadSave(db, inbox); });
    table.Add("open + close", round, ours, plain);
    table.PrintRound(round);
  }
  table.Print();
  if (!boxes.Shown().empty())
    std::printf("  (a message was shown: %s)\n", boxes.Shown().front().strText.c_str());
  std::filesystem::remove_all(dir);
  return 0;
}
