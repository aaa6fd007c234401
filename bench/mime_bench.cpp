// MIME parse throughput on a generated corpus of about 100 MB (plain and
// quoted-printable text, multipart/alternative, nested multiparts, base64
// and uuencoded attachments), side by side with GMime 3 parsing the same
// files in the same run, and their ratio. Ours runs two ways: one parser
// for the whole run, as a POP3 job uses it, and a new parser for each
// message, as opening stored messages does. Each is paired with a run of
// GMime of its own; who goes first alternates round by round, so that the
// first round (each parser's first use in a fresh process, as a user's first
// fetch is) and a change in the machine's load touch both sides alike. For
// each order the first, best and median round are printed, with the page
// faults each side caused.
//
// Ours does the whole filing: every message becomes a record of a server
// folder with its body and decoded attachment files written and flushed (the
// mailbox lies in /dev/shm when there is one, so the disk is not measured).
// GMime builds each message's tree and decodes every leaf part's content into
// a null stream. GMime comes from Debian's libgmime-3.0-dev; without it only
// our figures are printed.
//
// A row of its own files one message with a 16 MB part of hostile bytes
// declared ISO-2022-JP (escapes in and out of kanji, 8-bit bytes, stray
// escapes: most of it unreadable), beside iconv converting the same part's
// bytes, each byte it cannot read skipped, in the same rounds. Reading a
// text should cost about what its length costs, whatever is in it.
//
//   mime_bench [megabytes] [rounds]   (defaults 100 and 8; 0 megabytes: only
//                                      the hostile part's row)

#include <fcntl.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "mail/store/Codec.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MimeParser.h"
#include "platform/core/Home.h"
#include "shell/Globals.h"

#include "bench/Rounds.h"

#ifdef WENDARO_HAVE_GMIME
#include <gmime/gmime.h>
#endif

namespace {

namespace fs = std::filesystem;

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// One timed run of a parser over the corpus.
struct Run {
  double seconds = 0;
  long faults = 0;
  size_t done = 0;
};

std::string Words(std::mt19937& rng, size_t bytes) {
  static const char* kWords[] = {"the",
                                 "report",
                                 "meeting",
                                 "invoice",
                                 "draft",
                                 "numbers",
                                 "quarterly",
                                 "lunch",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 "caf\xC3\xA9",
                                 "schedule",
                                 "please",
                                 "attached"};
  std::string out;
  size_t column = 0;
  while (out.size() < bytes) {
    const char* w = kWords[rng() % (sizeof kWords / sizeof *kWords)];
    out += w;
    column += std::char_traits<char>::length(w);
    if (column > 66 || rng() % 40 == 0) {
      out += "\r\n";
      column = 0;
    } else {
      out += ' ';
      ++column;
    }
  }
  return out + "\r\n";
}

std::string Binary(std::mt19937& rng, size_t bytes) {
  std::string out(bytes, '\0');
  for (auto& ch : out) ch = static_cast<char>(rng());
  return out;
}

std::string Base64(const std::string& data) {
  CBase64Encoder encoder;
  std::string out;
  encoder.Encode(data.data(), data.size(), out);
  encoder.Finish(out);
  return out + "\r\n";
}

std::string Uuencode(const std::string& data, const std::string& name) {
  CUuEncoder encoder("\r\n");
  std::string out;
  encoder.Begin(name, out, "644");
  encoder.Encode(data.data(), data.size(), out);
  encoder.Finish(out);
  return out;
}

std::string Headers(int n, std::mt19937& rng) {
  char buf[512];
  std::snprintf(
      buf, sizeof buf,
      "Received: from relay%d.example.org (relay.example.org [192.0.2.%d])\r\n"
      "\tby mx.example.net (Postfix) with ESMTP id %08X\r\n"
      "\tfor <joe@example.net>; Tue, 3 Feb 1998 10:11:12 -0500\r\n"
      "From: \"Sender %d\" <s%d@example.org>\r\nTo: joe@example.net, \"Doe, Ann\" <ann@example.net>\r\n"
      "Subject: Message %d about the report\r\nDate: Tue, 3 Feb 1998 10:%02d:12 -0500\r\n"
      "Message-ID: <%d.%08X@example.org>\r\nMIME-Version: 1.0\r\n",
      n % 7, n % 250, static_cast<unsigned>(rng()), n, n, n, n % 60, n, static_cast<unsigned>(rng()));
  return buf;
}

// One message of the corpus; the mix repeats every ten messages.
std::string MakeMessage(int n, std::mt19937& rng) {
  std::string text = Headers(n, rng);
  switch (n % 10) {
    case 0:
    case 1:
    case 2:
      return text + "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + Words(rng, 2000 + rng() % 8000);
    case 3:
    case 4:
      return text +
             "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
             "quoted-printable\r\n\r\n" +
             EncodeQuotedPrintable(Words(rng, 4000 + rng() % 20000)) + "\r\n";
    case 5:
    case 6: {
      std::string plain = Words(rng, 3000);
      return text + "Content-Type: multipart/alternative; boundary=\"alt" + std::to_string(n) +
             "\"\r\n\r\n--alt" + std::to_string(n) +
             "\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
             EncodeQuotedPrintable(plain) + "\r\n--alt" + std::to_string(n) +
             "\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
             EncodeQuotedPrintable("<html><body><p>" + plain + "</p></body></html>") + "\r\n--alt" +
             std::to_string(n) + "--\r\n";
    }
    case 7:
    case 8: {
      std::string b = "mix" + std::to_string(n);
      std::string out =
          text + "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\nPreamble.\r\n--" + b +
          "\r\nContent-Type: multipart/alternative; boundary=\"in" + b + "\"\r\n\r\n--in" + b +
          "\r\nContent-Type: text/plain\r\n\r\n" + Words(rng, 1500) + "--in" + b +
          "\r\nContent-Type: text/html\r\n\r\n<p>" + Words(rng, 1500) + "</p>\r\n--in" + b + "--\r\n";
      int parts = 1 + static_cast<int>(rng() % 3);
      for (int i = 0; i < parts; ++i)
        out += "--" + b + "\r\nContent-Type: application/octet-stream; name=\"file" + std::to_string(i) +
               ".bin\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
               "filename=\"file" +
               std::to_string(i) + ".bin\"\r\n\r\n" + Base64(Binary(rng, 20000 + rng() % 180000));
      return out + "--" + b + "--\r\n";
    }
    default:
      return text +
             "Content-Type: multipart/mixed; boundary=UU\r\n\r\n--UU\r\nContent-Type: text/plain\r\n\r\n" +
             Words(rng, 1000) +
             "--UU\r\nContent-Type: application/octet-stream; name=\"old.zip\"\r\nContent-Transfer-Encoding: "
             "x-uuencode\r\n\r\n" +
             Uuencode(Binary(rng, 30000 + rng() % 60000), "old.zip") + "--UU--\r\n";
  }
}

std::string TempRoot() {
  struct stat st;
  return ::stat("/dev/shm", &st) == 0 ? "/dev/shm" : fs::temp_directory_path().string();
}

struct Corpus {
  std::vector<std::string> files;
  size_t bytes = 0;
};

Corpus Generate(const std::string& dir, size_t target) {
  Corpus corpus;
  std::mt19937 rng(1998);
  for (int n = 0; corpus.bytes < target; ++n) {
    std::string text = MakeMessage(n, rng);
    std::string path = dir + "/m" + std::to_string(n) + ".eml";
    std::ofstream(path, std::ios::binary) << text;
    corpus.files.push_back(path);
    corpus.bytes += text.size();
  }
  return corpus;
}

enum class Mode { OneParser, ParserPerMessage };

// Our parser filing the whole corpus into a fresh mailbox.
Run RunOurs(const Corpus& corpus, const std::string& mailbox, Mode mode) {
  fs::remove_all(mailbox);
  fs::create_directories(mailbox + "/msg");
  fs::create_directories(mailbox + "/attachm");
  g_MailboxDir = (mailbox + "/").c_str();
  g_ScratchPath = (mailbox + "/scratch.tmp").c_str();
  g_ProfileFile = (mailbox + "/pavlune.ini").c_str();
  CPopServer folder;
  Run run;
  long faults = MinorFaults();
  bench::Stopwatch clock;
  if (mode == Mode::OneParser) {
    CMimeParser parser(&folder);
    for (const std::string& path : corpus.files)
      run.done += parser.ParseMessage(path.c_str(), "") == CMimeParser::Result::Stored;
  } else {
    for (const std::string& path : corpus.files) {
      CMimeParser parser(&folder);
      run.done += parser.ParseMessage(path.c_str(), "") == CMimeParser::Result::Stored;
    }
  }
  run.seconds = clock.Seconds();
  run.faults = MinorFaults() - faults;
  folder.FreeMessages();
  return run;
}

#ifdef WENDARO_HAVE_GMIME
void DecodeLeaf(GMimeObject*, GMimeObject* part, gpointer data) {
  if (!GMIME_IS_PART(part)) return;
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
  if (content) g_mime_data_wrapper_write_to_stream(content, static_cast<GMimeStream*>(data));
}

Run RunGmime(const Corpus& corpus) {
  GMimeStream* sink = g_mime_stream_null_new();
  Run run;
  long faults = MinorFaults();
  bench::Stopwatch clock;
  for (const std::string& path : corpus.files) {
    GMimeStream* stream = g_mime_stream_fs_open(path.c_str(), O_RDONLY, 0, nullptr);
    if (!stream) continue;
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (message) {
      ++run.done;
      volatile const char* subject = g_mime_message_get_subject(message);
      (void)subject;
      g_mime_message_foreach(message, DecodeLeaf, sink);
      g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
  }
  run.seconds = clock.Seconds();
  run.faults = MinorFaults() - faults;
  g_object_unref(sink);
  return run;
}
#endif

// Hostile bytes declared ISO-2022-JP, in lines of 72: escapes into and out
// of kanji, bytes the charset has no use for (8-bit, stray escapes), and
// pairs of ASCII letters, which read as kanji after ESC $ B.
std::string HostileIso2022(size_t size) {
  std::mt19937 rng(7);
  std::string out;
  out.reserve(size + 80);
  size_t lineStart = 0;
  while (out.size() < size) {
    switch (rng() % 6) {
      case 0:
        out += "\x1b$B";
        break;
      case 1:
        out += "\x1b(B";
        break;
      case 2:
        out += static_cast<char>(0x80 + rng() % 0x80);
        break;
      case 3:
        out += '\x1b';
        out += static_cast<char>(0x21 + rng() % 0x5e);
        break;
      default:
        out += static_cast<char>(0x21 + rng() % 0x5e);
        out += static_cast<char>(0x21 + rng() % 0x5e);
        break;
    }
    if (out.size() - lineStart >= 72) {
      out += "\r\n";
      lineStart = out.size();
    }
  }
  return out;
}

// The message of the hostile row: a line of text, then the hostile part.
std::string HostileMessage(const std::string& part) {
  return "From: bench@example.org\r\nSubject: hostile\r\nMessage-ID: <hostile@bench>\r\n"
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"=_hostile_=\"\r\n\r\n"
         "--=_hostile_=\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nSee below.\r\n"
         "--=_hostile_=\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n"
         "Content-Transfer-Encoding: 8bit\r\n\r\n" +
         part + "\r\n--=_hostile_=--\r\n";
}

// iconv converting the part to UTF-8, each byte it cannot read skipped;
// the bytes it made.
size_t IconvRead(const std::string& part) {
  iconv_t cd = iconv_open("UTF-8", "ISO-2022-JP");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  std::string buffer(1 << 16, '\0');
  char* in = const_cast<char*>(part.data());
  size_t inLeft = part.size(), made = 0;
  while (inLeft > 0) {
    char* out = buffer.data();
    size_t outLeft = buffer.size();
    const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    made += buffer.size() - outLeft;
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // A byte it cannot read (or a sequence cut short): skipped, and read on
    // from its first state.
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return made;
}

// Our parser filing the hostile message into a fresh mailbox: the seconds.
double FileHostile(const std::string& path, const std::string& mailbox, bool* pStored) {
  fs::remove_all(mailbox);
  fs::create_directories(mailbox + "/msg");
  fs::create_directories(mailbox + "/attachm");
  g_MailboxDir = (mailbox + "/").c_str();
  g_ScratchPath = (mailbox + "/scratch.tmp").c_str();
  g_ProfileFile = (mailbox + "/pavlune.ini").c_str();
  CPopServer folder;
  bench::Stopwatch clock;
  CMimeParser parser(&folder);
  *pStored = parser.ParseMessage(path.c_str(), "") == CMimeParser::Result::Stored;
  const double seconds = clock.Seconds();
  folder.FreeMessages();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 100;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
  std::string root = TempRoot() + "/wendaro-mime-bench-" + std::to_string(::getpid());
  fs::create_directories(root + "/corpus");
  Corpus corpus = Generate(root + "/corpus", megabytes << 20);
  double mb = static_cast<double>(corpus.bytes) / (1 << 20);
  std::printf("corpus: %zu messages, %.1f MB in %s; %d rounds, who goes first alternating; %s\n",
              corpus.files.size(), mb, root.c_str(), rounds, bench::ClockName());

  // The corpus is read once before the rounds: the first round measures
  // each parser's own first use, not which of them read the new files first.
  size_t read = 0;
  for (const std::string& path : corpus.files) {
    std::ifstream in(path, std::ios::binary);
    read += std::string(std::istreambuf_iterator<char>(in), {}).size();
  }
  if (read != corpus.bytes) std::printf("the corpus reads back as %zu bytes\n", read);

  const struct {
    Mode mode;
    const char* name;
  } modes[] = {{Mode::OneParser, "one parser for the run"}, {Mode::ParserPerMessage, "a parser per message"}};
#ifdef WENDARO_HAVE_GMIME
  g_mime_init();
  bench::Table table("mime_bench");
  for (const auto& m : modes)
    table.AddRow(m.name, "GMime 3 (tree and every part decoded)", "MB/s", bench::Better::Higher, 1.5);
#endif
  for (int r = 0; r < rounds && corpus.bytes > 0; ++r) {
    std::printf("round %d (%s first):\n", r + 1, bench::OursFirst(r) ? "ours" : "GMime");
    // The two ways take turns too, every second round: a parser per
    // message goes first in a fresh process, as opening a stored message
    // does.
    const bool perMessageFirst = (r / 2) % 2 == 0;
    for (int k = 0; k < 2; ++k) {
      const auto& m = modes[perMessageFirst ? 1 - k : k];
      Run ours, theirs;
#ifdef WENDARO_HAVE_GMIME
      bench::InOrder(
          r, [&] { ours = RunOurs(corpus, root + "/mailbox", m.mode); }, [&] { theirs = RunGmime(corpus); });
#else
      ours = RunOurs(corpus, root + "/mailbox", m.mode);
#endif
      std::printf("  %-24s wendaro %7.1f MB/s (%zu of %zu filed, %ld page faults)", m.name, mb / ours.seconds,
                  ours.done, corpus.files.size(), ours.faults);
#ifdef WENDARO_HAVE_GMIME
      std::printf("; GMime 3 %7.1f MB/s (%zu parsed, %ld page faults); ratio %.2f", mb / theirs.seconds,
                  theirs.done, theirs.faults, theirs.seconds / ours.seconds);
      table.Add(m.name, r, mb / ours.seconds, mb / theirs.seconds);
#endif
      std::printf("\n");
      std::fflush(stdout);
    }
  }

  // The hostile part, ours filing the message beside iconv reading the part.
  const char* kHostile = "a 16 MB part of hostile bytes declared iso-2022-jp";
  const std::string part = HostileIso2022(size_t{16} << 20);
  const std::string hostilePath = root + "/hostile.eml";
  std::ofstream(hostilePath, std::ios::binary) << HostileMessage(part);
  bench::Table hostile("mime_bench");
  hostile.AddRow(kHostile, "iconv (the part's bytes, each it cannot read skipped)", "s", bench::Better::Lower);
  for (int r = 0; r < rounds; ++r) {
    double ours = 0, theirs = 0;
    bool stored = false;
    size_t made = 0;
    bench::InOrder(
        r, [&] { ours = FileHostile(hostilePath, root + "/mailbox", &stored); },
        [&] {
          bench::Stopwatch clock;
          made = IconvRead(part);
          theirs = clock.Seconds();
        });
    std::printf("round %d (%s first): hostile part: wendaro %.2f s (%s); iconv %.2f s (%zu bytes made)\n", r + 1,
                bench::OursFirst(r) ? "ours" : "iconv", ours, stored ? "filed" : "NOT FILED", theirs, made);
    std::fflush(stdout);
    hostile.Add(kHostile, r, ours, theirs);
  }
  hostile.Print();
#ifdef WENDARO_HAVE_GMIME
  table.Print();
  g_mime_shutdown();
#else
  std::printf("GMime 3 not found (libgmime-3.0-dev): no comparison\n");
#endif
  fs::remove_all(root);
  return 0;
}
