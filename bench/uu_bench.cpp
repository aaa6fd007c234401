// Uuencoded attachments of news postings: encoding a 50 MB file and cutting
// it into part files, and decoding it back, beside GMime 3's uuencode and
// uudecode steps and the mail store's uu codec on the same bytes in the same
// run. Each round runs every contender on every step, and who goes first
// turns round by round; the first round (a fresh process, as a user's first
// posting is), the best and the median are printed with the ratio to GMime
// (below 1.0: ours is faster).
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
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "mail/store/Codec.h"
#include "news/store/UUCodec.h"
#include "platform/ui/MessageBoxScript.h"

#ifdef WENDARO_HAVE_GMIME
#include <gmime/gmime.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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
#endif

// Rounds ----------------------------------------------------------------------------

enum Contender { kOurs, kGmime, kMail, kContenders };
const char* const kNames[kContenders] = {"ours", "GMime", "mail codec"};
const char* const kSteps[] = {"encode", "encode+split", "decode", "decode parts"};

using Step = std::function<bool()>;
// Seconds per step and contender, one entry a round.
using Times = std::map<std::string, std::array<std::vector<double>, kContenders>>;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void PrintTable(const Times& times, double megabytes) {
  std::printf("\n%-13s %-11s %10s %10s %10s %9s %9s\n", "step", "", "first", "best", "median", "MB/s best",
              "vs GMime");
  for (const char* step : kSteps) {
    const auto& row = times.at(step);
    for (int c = 0; c < kContenders; ++c) {
      const std::vector<double>& t = row[c];
      if (t.empty()) continue;
      const double best = *std::min_element(t.begin(), t.end());
      char ratio[64] = "";
      if (c != kGmime && !row[kGmime].empty()) {
        const std::vector<double>& g = row[kGmime];
        std::snprintf(ratio, sizeof ratio, "%.2f / %.2f / %.2f", t[0] / g[0],
                      best / *std::min_element(g.begin(), g.end()), Median(t) / Median(g));
      }
      std::printf("%-13s %-11s %8.1f ms %8.1f ms %8.1f ms %9.1f %s\n", c == 0 ? step : "", kNames[c],
                  t[0] * 1000, best * 1000, Median(t) * 1000, megabytes / best, ratio);
    }
  }
  std::printf("(vs GMime: first / best / median, time over GMime's time)\n");
}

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

  std::map<std::string, Step> steps[kContenders];
  steps[kOurs]["encode"] = [&] { return OursEncode(p); };
  steps[kOurs]["encode+split"] = [&] { return OursEncodeSplit(p); };
  steps[kOurs]["decode"] = [&] { return OursDecode(single, p); };
  steps[kOurs]["decode parts"] = [&] { return OursDecode(p.parts, p); };
  steps[kMail]["encode"] = steps[kMail]["encode+split"] = [&] { return MailEncode(p); };
  steps[kMail]["decode"] = steps[kMail]["decode parts"] = [&] { return MailDecode(p); };
#ifdef WENDARO_HAVE_GMIME
  steps[kGmime]["encode"] = steps[kGmime]["encode+split"] = [&] { return GmimeEncode(p); };
  steps[kGmime]["decode"] = steps[kGmime]["decode parts"] = [&] { return GmimeDecode(p); };
#endif

  std::printf("uu_bench: %zu MB, %d parts, %d rounds, who goes first turning round by round\n", megabytes,
              parts.GetSize(), rounds);
  const std::string expected = ReadAll(p.input);
  Times times;
  for (int r = 0; r < rounds; ++r) {
    std::printf("round %d:", r + 1);
    for (const char* step : kSteps) {
      for (int k = 0; k < kContenders; ++k) {
        const int c = (r + k) % kContenders;
        auto it = steps[c].find(step);
        if (it == steps[c].end()) continue;
        const auto start = Clock::now();
        const bool ok = it->second();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok) std::printf(" [%s %s failed]", kNames[c], step);
        times[step][c].push_back(seconds);
        // Every decoded file must be the attachment (checked once, untimed).
        if (r == 0 && std::string(step).starts_with("decode") && ReadAll(p.output) != expected)
          std::printf(" [%s decoded other bytes]", kNames[c]);
        std::remove(p.output.c_str());
      }
      std::printf(" %s", step);
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  PrintTable(times, static_cast<double>(megabytes));
  fs::remove_all(p.dir, ec);
  return 0;
}
