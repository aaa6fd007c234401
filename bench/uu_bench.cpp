// Uuencoded attachments of news postings: encoding a 50 MB file and cutting
// it into part files, and decoding it back, beside GMime 3's uuencode and
// uudecode steps and the mail store's uu codec on the same bytes in the same
// run. Each round runs every contender on every step: ours before both peers
// in one round and after both in the next, the peers swapping places every
// other round. Timed on the clock bench/Rounds.h chooses; its table gives
// the first round (a fresh process, as a user's first posting is), the best
// and the median with the ratio ours / peer (below 1.0: ours is faster).
//
//   encode        the file to its encoded text, file to file: ours
//                 (UUEncodeFile), GMime's uuencode step, the mail encoder
//   encode+split  ours as the post window does it (EncodeAttachment: encoded,
//                 then cut into part files written as text); the peers as
//                 for encode, which is all they do
//   decode        the encoded text as one article file back to the file:
//                 ours (UUDecodeParts), GMime's uudecode step, the mail
//                 decoder line by line
//   decode parts  ours from the part files as the store extracts them (a
//                 header each, CR LF lines); the peers as for decode
//
// The files lie in /dev/shm when there is one, so the disk is not measured.
// GMime comes from Debian's libgmime-3.0-dev; without it its column is
// empty.
//
//   uu_bench [megabytes] [rounds]   (default 50 and 7)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/Rounds.h"
#include "mail/store/Codec.h"
#include "news/store/UUCodec.h"
#include "platform/ui/MessageBoxScript.h"

#ifdef WENDARO_HAVE_GMIME
#include <gmime/gmime.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr size_t kChunk = 45 * 4096;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string ReadAll(const std::string& path) {
  std::string bytes;
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return bytes;
  char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) bytes.append(buf, n);
  return bytes;
}

struct Paths {
  std::string dir;
  std::string input;     // the attachment
  std::string encoded;   // its encoded text, LF lines
  std::string outbox;    // part files of encode+split
  std::string single;    // the encoded text as one article
  std::string partsDir;  // the part files as articles
  CStringArray parts;    // the articles of decode parts, from element 1
  std::string output;    // a peer's decoded file
};

// Ours ----------------------------------------------------------------------------

bool OursEncode(const Paths& p) {
  File in(std::fopen(p.input.c_str(), "rb"));
  File out(std::fopen(p.output.c_str(), "wb"));
  return in && out && UUEncodeFile(in.get(), "data.bin", out.get()) == 0;
}

bool OursEncodeSplit(const Paths& p) {
  CStringArray parts;
  bool ok = EncodeAttachment(parts, p.input.c_str(), p.outbox.c_str(), nullptr) != FALSE;
  for (int i = 0; i < parts.GetSize(); ++i) std::remove(parts[i]);
  return ok;
}

// The decoded file lies beside the articles, where the peers' output is
// moved to be checked.
bool OursDecode(const CStringArray& files, const Paths& p) {
  CString decoded;
  if (!UUDecodeParts(files, decoded)) return false;
  return std::rename(decoded, p.output.c_str()) == 0;
}

// The mail store's codec ------------------------------------------------------------

bool MailEncode(const Paths& p) {
  File in(std::fopen(p.input.c_str(), "rb"));
  File out(std::fopen(p.output.c_str(), "wb"));
  if (!in || !out) return false;
  CUuEncoder encoder("\n");
  std::string text;
  encoder.Begin("data.bin", text);
  std::vector<char> buf(kChunk);
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0;) {
    encoder.Encode(buf.data(), n, text);
    std::fwrite(text.data(), 1, text.size(), out.get());
    text.clear();
  }
  encoder.Finish(text);
  return std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
}

bool MailDecode(const Paths& p) {
  File in(std::fopen(p.encoded.c_str(), "rb"));
  File out(std::fopen(p.output.c_str(), "wb"));
  if (!in || !out) return false;
  CUuDecoder decoder;
  std::string pending, bytes;
  std::vector<char> buf(1 << 18);
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0;) {
    pending.append(buf.data(), n);
    size_t start = 0;
    for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
      decoder.DecodeLine(std::string_view(pending).substr(start, nl - start), bytes);
    pending.erase(0, start);
    std::fwrite(bytes.data(), 1, bytes.size(), out.get());
    bytes.clear();
  }
  return true;
}

// GMime's steps --------------------------------------------------------------------

#ifdef WENDARO_HAVE_GMIME
bool GmimeEncode(const Paths& p) {
  File in(std::fopen(p.input.c_str(), "rb"));
  File out(std::fopen(p.output.c_str(), "wb"));
  if (!in || !out) return false;
  std::fputs("begin 777 data.bin\n", out.get());
  std::vector<unsigned char> buf(kChunk), encoded(GMIME_UUENCODE_LEN(kChunk));
  unsigned char uubuf[60];
  int state = 0;
  guint32 save = 0;
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0;) {
    size_t m = g_mime_encoding_uuencode_step(buf.data(), n, encoded.data(), uubuf, &state, &save);
    std::fwrite(encoded.data(), 1, m, out.get());
  }
  size_t m = g_mime_encoding_uuencode_close(buf.data(), 0, encoded.data(), uubuf, &state, &save);
  std::fwrite(encoded.data(), 1, m, out.get());
  return std::fputs("end\n", out.get()) >= 0;
}

bool GmimeDecode(const Paths& p) {
  File in(std::fopen(p.encoded.c_str(), "rb"));
  File out(std::fopen(p.output.c_str(), "wb"));
  if (!in || !out) return false;
  // The step decodes from after the begin line, which its caller finds.
  char line[256];
  if (!std::fgets(line, sizeof line, in.get())) return false;
  std::vector<unsigned char> buf(1 << 18), decoded(1 << 18);
  int state = GMIME_UUDECODE_STATE_BEGIN;
  guint32 save = 0;
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0;) {
    size_t m = g_mime_encoding_uudecode_step(buf.data(), n, decoded.data(), &state, &save);
    std::fwrite(decoded.data(), 1, m, out.get());
    if (state & GMIME_UUDECODE_STATE_END) break;
  }
  return true;
}
constexpr bool kHaveGmime = true;
#else
constexpr bool kHaveGmime = false;
bool GmimeEncode(const Paths&) { return false; }
bool GmimeDecode(const Paths&) { return false; }
#endif

// Rounds ----------------------------------------------------------------------------

enum Contender { kOurs, kGmime, kMail, kContenders };
const char* const kNames[kContenders] = {"ours", "GMime", "mail codec"};
const char* const kSteps[] = {"encode", "encode+split", "decode", "decode parts"};

using Step = std::function<bool()>;

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
#ifdef WENDARO_HAVE_GMIME
  g_mime_init();
#endif
  CMessageBoxScript boxes;
  std::error_code ec;
  Paths p;
  const std::string base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : fs::temp_directory_path().string();
  std::string tmpl = base + "/uu_bench-XXXXXX";
  if (!mkdtemp(tmpl.data())) return 1;
  p.dir = tmpl;
  p.input = p.dir + "/data.bin";
  p.encoded = p.dir + "/encoded.txt";
  p.outbox = p.dir + "/outbox";
  p.single = p.dir + "/single/article";
  p.partsDir = p.dir + "/parts";
  p.output = p.dir + "/peer.out";
  for (const std::string& d : {p.outbox, p.dir + "/single", p.partsDir}) fs::create_directories(d);

  {
    std::mt19937 rng(1998);
    std::string data(megabytes << 20, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    File f(std::fopen(p.input.c_str(), "wb"));
    std::fwrite(data.data(), 1, data.size(), f.get());
  }
  // The inputs of the decode steps: the encoded text, as one article and as
  // the articles of its parts.
  {
    File in(std::fopen(p.input.c_str(), "rb"));
    File out(std::fopen(p.encoded.c_str(), "wb"));
    UUEncodeFile(in.get(), "data.bin", out.get());
  }
  fs::copy_file(p.encoded, p.single, fs::copy_options::overwrite_existing);
  CStringArray parts;
  EncodeAttachment(parts, p.input.c_str(), p.outbox.c_str(), nullptr);
  p.parts.Add(CString());
  for (int i = 0; i < parts.GetSize(); ++i) {
    std::string article = p.partsDir + "/part" + std::to_string(i + 1);
    File f(std::fopen(article.c_str(), "wb"));
    std::string bytes = "Subject: data.bin (" + std::to_string(i + 1) + "/" +
                        std::to_string(parts.GetSize()) + ")\r\n\r\n" + ReadAll(parts[i].str());
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    std::remove(parts[i]);
    p.parts.Add(article.c_str());
  }
  CStringArray single;
  single.Add(CString());
  single.Add(p.single.c_str());

  struct Contenders {
    Step step[kContenders];
  };
  const Contenders steps[] = {
      {{[&] { return OursEncode(p); }, [&] { return GmimeEncode(p); }, [&] { return MailEncode(p); }}},
      {{[&] { return OursEncodeSplit(p); }, [&] { return GmimeEncode(p); }, [&] { return MailEncode(p); }}},
      {{[&] { return OursDecode(single, p); }, [&] { return GmimeDecode(p); },
        [&] { return MailDecode(p); }}},
      {{[&] { return OursDecode(p.parts, p); }, [&] { return GmimeDecode(p); },
        [&] { return MailDecode(p); }}},
  };

  bench::Table table("uu_bench");
  for (const char* step : kSteps) {
#ifdef WENDARO_HAVE_GMIME
    table.AddRow(step, std::string("GMime 3's ") + (step[0] == 'e' ? "uuencode" : "uudecode") + " step", "ms",
                 bench::Better::Lower);
#endif
    table.AddRow(std::string(step) + " (mail codec)", "the mail store's uu codec", "ms",
                 bench::Better::Lower);
  }
  std::printf("uu_bench: %zu MB, %d parts, %d rounds, ours first and last by turns (%s)\n", megabytes,
              parts.GetSize(), rounds, bench::ClockName());
  const std::string expected = ReadAll(p.input);
  for (int r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < std::size(kSteps); ++i) {
      double ms[kContenders] = {};
      auto run = [&](int c) {
        bench::Stopwatch clock;
        const bool ok = steps[i].step[c]();
        ms[c] = clock.Ms();
        if (!ok) std::printf(" [%s %s failed]", kNames[c], kSteps[i]);
        // Every decoded file must be the attachment (checked once, untimed).
        if (r == 0 && std::string(kSteps[i]).starts_with("decode") && ReadAll(p.output) != expected)
          std::printf(" [%s decoded other bytes]", kNames[c]);
        std::remove(p.output.c_str());
      };
      auto peers = [&] {
        const bool gmimeFirst = r % 4 == 0 || r % 4 == 3;
        for (int c : {gmimeFirst ? kGmime : kMail, gmimeFirst ? kMail : kGmime})
          if (c != kGmime || kHaveGmime) run(c);
      };
      bench::InOrder(
          r, [&] { run(kOurs); }, peers);
      if (kHaveGmime) table.Add(kSteps[i], r, ms[kOurs], ms[kGmime]);
      table.Add(std::string(kSteps[i]) + " (mail codec)", r, ms[kOurs], ms[kMail]);
    }
    table.PrintRound(r);
  }
  table.Print();
  fs::remove_all(p.dir, ec);
  return 0;
}
