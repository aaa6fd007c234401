// Loads, sorts and saves mail folders of 10,000 and 50,000 messages and
// prints the load rate beside a plain memcpy of the same bytes (an anchor,
// not a peer doing the same work). Load and copy take turns, who goes
// first alternating round by round; for each order the first, best and
// median round are printed.
//
//   mail_store_bench [messages...]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "platform/core/Home.h"
#include "shell/Globals.h"

#include "bench/Rounds.h"

namespace {

// The time passed since a reading of bench::Now(), in its units; every figure below is printed as
// seconds.
double Seconds(double since) { return bench::Now() - since; }

// A record as received mail leaves it: a dozen header lines, recipients, a
// body in a message file for most and inline for short ones.
CMailMsg* MakeMessage(int i, std::mt19937& rng) {
  static const char* kWords[] = {"report",  "meeting", "Re:",   "invoice",
                                 "holiday", "update",  "lunch", "draft"};
  // A value in [0, m) from the shared generator; each call advances it, so the order of the calls
  // below fixes every field for a given seed.
  auto r = [&rng](unsigned m) { return static_cast<unsigned>(rng() % m); };
  CMailMsg* msg = new CMailMsg;
  char buf[256];
  // The generator's value is always eight hex digits and the index follows it, so two messages
  // never share an id.
  std::snprintf(buf, sizeof buf, "A%08X%d@mail.example.com", static_cast<unsigned>(rng()), i);
  msg->id = buf;
  // Month 1 to 12, day 1 to 28 and a two-digit year 00 to 99, so every date is valid.
  std::snprintf(buf, sizeof buf, "%02u/%02u/%02u %02u:%02u:%02u", r(12) + 1, r(28) + 1, r(100), r(24), r(60),
                r(60));
  msg->date = buf;
  std::snprintf(buf, sizeof buf, "user%u@example.org", r(5000));
  msg->fromAddress = buf;
  // The sender's address is drawn apart from fromAddress, so the two need not agree.
  std::snprintf(buf, sizeof buf, "User %u <user%u@example.org>", r(5000), i);
  msg->from = buf;
  std::snprintf(buf, sizeof buf, "%s %s, part %d", kWords[r(8)], kWords[r(8)], i % 17);
  msg->subject = buf;
  // Zero-padded to seven digits, e.g. 1234 gives "0001234", so sizes compare as text in number
  // order.
  std::snprintf(buf, sizeof buf, "%07u", r(200000));
  msg->sizeText = buf;
  const char* headers[] = {"Received: from relay.example.net (relay.example.net [192.0.2.1])",
                           "\tby mx.example.com with ESMTP id 1A2B3C4D; Tue, 3 Feb 1998 10:11:12 -0500",
                           "Return-Path: <user@example.org>",
                           "MIME-Version: 1.0",
                           "Content-Type: text/plain; charset=us-ascii",
                           "Content-Transfer-Encoding: 7bit",
                           "X-Mailer: Example Mail 4.0"};
  for (const char* h : headers) msg->headerLines.AddTail(h);
  msg->headerLines.AddTail("From: " + msg->from);
  msg->headerLines.AddTail("Subject: " + msg->subject);
  msg->headerLines.AddTail("Date: Tue, 3 Feb 1998 10:11:12 -0500");
  msg->headerLines.AddTail("Message-ID: <" + msg->id + ">");
  msg->toList.AddTail("me@example.com");
  if (i % 3 == 0) msg->ccList.AddTail("team@example.com");
  msg->AddFolderRef("Inbox");
  msg->filteredTo = "Inbox";
  msg->filtered = 1;
  // One message in four (i % 4 == 0) keeps an inline body of 200 to 999 bytes; the others name a
  // file under the mailbox's msg directory with a stated size of 4000.
  if (i % 4 == 0) {
    std::string body(200 + r(800), 'x');
    msg->SetBody(body.data(), static_cast<int>(body.size()));
  } else {
    std::snprintf(buf, sizeof buf, "%smsg/msg%05d", g_MailboxDir.c_str(), i % 100000);
    msg->msgFile = buf;
    msg->bodySize = 4000;
  }
  return msg;
}

void Run(int count, const std::string& dir) {
  // Seeded with the count, so a folder of a given size holds the same messages in every run.
  std::mt19937 rng(count);
  std::string file = dir + "/mail/Bench" + std::to_string(count);
  {
    CFolder folder("Bench", file.c_str());
    for (int i = 0; i < count; ++i) folder.AddMessage(MakeMessage(i, rng));
    if (!folder.Save()) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      std::exit(1);
    }
  }
  std::string bytes;
  {
    // The saved file is read whole, both as the memcpy source and for the megabyte figure.
    FILE* f = std::fopen(file.c_str(), "rb");
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  // Decimal megabytes, used in every rate printed below.
  double mb = bytes.size() / 1e6;

  std::vector<char> copy(bytes.size());
  const int kCopies = 20;
  auto copyOnce = [&] {
    double t = bench::Now();
    for (int i = 0; i < kCopies; ++i) {
      std::memcpy(copy.data(), bytes.data(), bytes.size());
      bytes[i] ^= copy[bytes.size() - 1 - i];  // keep the copies from being folded away
    }
    // The mean of the copies, so one copy's time stands beside one load.
    return Seconds(t) / kCopies;
  };
  // Each load by a new folder object.
  int loaded = 0;
  // Construction happens before the clock starts; only GetMessageCount on the new object is timed,
  // and its count is kept for the printout.
  auto loadOnce = [&] {
    CFolder probe("Bench", file.c_str());
    double t = bench::Now();
    loaded = probe.GetMessageCount();
    return Seconds(t);
  };
  bench::Table table("mail_store_bench");
  const std::string row = "load " + std::to_string(count);
  // The target: a load at least a tenth of memcpy's rate.
  table.AddRow(row, "memcpy of the same bytes (an anchor)", "s", bench::Better::Lower, 10.0);
  // Start high, so the first round sets both minimums.
  double loadSec = 1e9, memcpySec = 1e9;
  // Six rounds; InOrder turns on r, so each side goes first in three of them.
  for (int r = 0; r < 6; ++r) {
    double load = 0, copied = 0;
    bench::InOrder(
        r, [&] { load = loadOnce(); }, [&] { copied = copyOnce(); });
    table.Add(row, r, load, copied);
    loadSec = std::min(loadSec, load);
    memcpySec = std::min(memcpySec, copied);
  }
  double t = 0;
  // A separate folder for the sort, add and save timings, loaded outside any clock.
  CFolder folder("Bench", file.c_str());
  folder.LoadIfNeeded();

  std::printf("%d messages, folder file %.1f MB\n", loaded, mb);
  std::printf("  load        %8.3f s  %8.1f MB/s  %8.0f messages/s\n", loadSec, mb / loadSec,
              loaded / loadSec);
  std::printf("  memcpy      %8.5f s  %8.1f MB/s  (load is %.0fx the copy)\n", memcpySec, mb / memcpySec,
              loadSec / memcpySec);
  table.Print();
  const char* names[] = {"subject", "sender", "size", "date"};
  // Paired with names by position: subject 0, sender 1, size 3, date 2.
  int columns[] = {0, 1, 3, 2};
  for (int k = 0; k < 4; ++k) {
    t = bench::Now();
    folder.SetSortColumn(columns[k]);
    std::printf("  sort %-7s %8.3f s\n", names[k], Seconds(t));
  }
  t = bench::Now();
  // The generator goes on from where the folder's messages left it, so the new message is unlike
  // the others.
  folder.AddMessage(MakeMessage(count + 1, rng));
  std::printf("  add one     %8.5f s\n", Seconds(t));
  t = bench::Now();
  bool saved = folder.Save();
  double saveSec = Seconds(t);
  // The rate uses the size of the file before the added message; a failed save is only marked, the
  // run goes on.
  std::printf("  save        %8.3f s  %8.1f MB/s%s\n", saveSec, mb / saveSec, saved ? "" : "  (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
  // A random suffix keeps concurrent runs out of each other's directories.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("wendaro-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir / "mail" / "msg");
  // Each global ends in a slash because the paths below are made by plain concatenation.
  g_ExeDir = (dir.string() + "/").c_str();
  g_DataDir = g_ExeDir;
  g_ProfileFile = g_ExeDir + "pavlune.ini";
  g_MailboxDir = g_ExeDir + "mail/";

  std::vector<int> counts;
  // Each argument is one folder size; none given means 10,000 and 50,000.
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10000, 50000};
  for (int n : counts) Run(n, dir.string());
  std::filesystem::remove_all(dir);
  return 0;
}
