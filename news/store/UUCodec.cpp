#include "news/store/UUCodec.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mail/store/Codec.h"
#include "news/store/NewsStrings.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"

namespace {

// A longer line is read in pieces, as a line buffer of this size would.
constexpr size_t kLineMax = 1024;
constexpr size_t kReadBlock = size_t{1} << 18;
// Encoded text is written out in blocks of about this size.
constexpr size_t kWriteBlock = size_t{1} << 20;
// The stored attachment name holds 12 characters and its terminator.
constexpr size_t kNameMax = 12;
constexpr size_t kExtensionMax = 4;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Closes the file and says whether everything written reached it.
bool CloseWritten(FilePtr& file) {
  std::FILE* f = file.release();
  bool ok = std::ferror(f) == 0;
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

void ShowStatus(const NewsStatusFn& status, UINT nID) {
  if (status) status(AfxLoadString(nID));
}

long long FileLength(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long length = std::ftell(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
  return length;
}

int Decode6(unsigned char c) { return (c - 32) & 63; }

// The lines of a file read as text: each with its line feed (the last one
// may have none), a CR before the line feed dropped, a line longer than
// kLineMax coming in pieces.
class CTextLineReader {
 public:
  explicit CTextLineReader(std::FILE* f) : m_file(f), m_buf(kReadBlock) {}

  // False at the end of the file, or when reading failed (Failed()).
  bool Next(std::string_view& line);
  bool Failed() const { return m_bError; }

 private:
  bool Fill();

  std::FILE* m_file;
  std::vector<char> m_buf;
  size_t m_pos = 0;
  size_t m_end = 0;
  bool m_bEof = false;
  bool m_bError = false;
};

bool CTextLineReader::Fill() {
  if (m_bEof) return false;
  if (m_pos > 0) {
    std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
    m_end -= m_pos;
    m_pos = 0;
  }
  size_t n = std::fread(m_buf.data() + m_end, 1, m_buf.size() - m_end, m_file);
  if (n == 0) {
    m_bEof = true;
    m_bError = std::ferror(m_file) != 0;
    return false;
  }
  m_end += n;
  return true;
}

bool CTextLineReader::Next(std::string_view& line) {
  for (;;) {
    char* start = m_buf.data() + m_pos;
    const size_t avail = m_end - m_pos;
    const size_t look = std::min(avail, kLineMax);
    if (const void* nl = std::memchr(start, '\n', look)) {
      size_t length = static_cast<size_t>(static_cast<char*>(const_cast<void*>(nl)) - start) + 1;
      m_pos += length;
      if (length >= 2 && start[length - 2] == '\r') {
        start[length - 2] = '\n';
        --length;
      }
      line = std::string_view(start, length);
      return true;
    }
    if (avail >= kLineMax || (m_bEof && avail > 0)) {
      m_pos += look;
      line = std::string_view(start, look);
      return true;
    }
    if (!Fill() && m_end == m_pos) return false;
  }
}

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

// Decodes the characters of a data line (its line end removed) into out,
// which has room for 63 bytes. As UUDecodeLine.
int DecodeData(std::string_view chars, unsigned char* out) {
  if (chars.empty()) return -1;
  const int n = Decode6(static_cast<unsigned char>(chars[0]));
  if (n == 0) return 0;
  // The last group may stop after the characters its bytes need.
  if (chars.size() - 1 < static_cast<size_t>((4 * n + 2) / 3)) return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(chars.data()) + 1;
  unsigned char* q = out;
  int left = n;
  for (; left >= 3; left -= 3, p += 4, q += 3) {
    const int d0 = Decode6(p[0]), d1 = Decode6(p[1]), d2 = Decode6(p[2]), d3 = Decode6(p[3]);
    q[0] = static_cast<unsigned char>(d0 << 2 | d1 >> 4);
    q[1] = static_cast<unsigned char>(d1 << 4 | d2 >> 2);
    q[2] = static_cast<unsigned char>(d2 << 6 | d3);
  }
  if (left > 0) {
    const int d0 = Decode6(p[0]), d1 = Decode6(p[1]);
    q[0] = static_cast<unsigned char>(d0 << 2 | d1 >> 4);
    if (left == 2) q[1] = static_cast<unsigned char>(d1 << 4 | Decode6(p[2]) >> 2);
  }
  return n;
}

// Every character before the line end is one that uuencode writes (blank
// to backquote), so a line of text, which has lower-case letters, is not
// taken for data.
bool HasOnlyDataCharacters(std::string_view line) {
  // Without an early exit, so the compiler can check many characters at once.
  unsigned bad = 0;
  for (char ch : WithoutLineEnd(line))
    bad |= static_cast<unsigned char>(static_cast<unsigned char>(ch) - 0x20) > 0x40;
  return bad == 0;
}

// Judged by structure only: the length fits the length character's claim
// and the characters are data characters.
bool LooksEncoded(std::string_view line) {
  if (line.empty()) return false;
  const int n = Decode6(static_cast<unsigned char>(line[0]));
  const long c = 4L * (n / 3 + (n % 3 != 0 ? 1 : 0));
  const long a = static_cast<long>(line.size());
  return a >= c - 1 && a <= c + 2 && HasOnlyDataCharacters(line);
}

// A full line's length character, on a line of data characters.
bool LooksFull(std::string_view line) {
  return !line.empty() && line[0] == 'M' && HasOnlyDataCharacters(line);
}

// "begin <mode> <name>", read as the pattern "begin %d %s" reads it: the
// mode in decimal, then the name up to the next blank. False when the line
// has no mode or no name.
bool ParseBeginLine(std::string_view line, std::string& name) {
  if (line.substr(0, 6) != "begin ") return false;
  auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  size_t i = 6;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  const size_t digits = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == digits) return false;
  while (i < line.size() && isBlank(line[i])) ++i;
  const size_t start = i;
  while (i < line.size() && !isBlank(line[i])) ++i;
  if (i == start) return false;
  name.assign(line.substr(start, i - start));
  return true;
}

// Leaves at most n bytes of text, without cutting a UTF-8 sequence in two
// (bytes that are not UTF-8 are cut where they are).
std::string CutUtf8(const std::string& text, size_t n) {
  if (text.size() <= n) return text;
  for (size_t back = 0; back < 4 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(text[n - back]);
    if ((c & 0xC0) != 0x80) return text.substr(0, c >= 0xC0 ? n - back : n);
  }
  return text.substr(0, n);
}

struct SafeName {
  std::string name;
  bool bShortened = false;
};

SafeName MakeSafeName(std::string_view begin) {
  size_t cut = begin.find_last_of("/\\");
  if (cut != std::string_view::npos) begin.remove_prefix(cut + 1);
  while (!begin.empty() && begin.front() == '.') begin.remove_prefix(1);
  SafeName safe{std::string(begin), false};
  for (char& ch : safe.name)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '_';
  if (safe.name.empty()) safe.name = "attach.bin";
  if (safe.name.size() > kNameMax) {
    safe.bShortened = true;
    size_t dot = safe.name.rfind('.');
    std::string ext;
    if (dot != std::string::npos && dot > 0 && safe.name.size() - dot - 1 >= 1 &&
        safe.name.size() - dot - 1 <= kExtensionMax)
      ext = safe.name.substr(dot);
    std::string stem =
        CutUtf8(safe.name.substr(0, ext.empty() ? safe.name.size() : dot), kNameMax - ext.size());
    safe.name = (stem.empty() ? std::string("attach") : stem) + ext;
  }
  return safe;
}

// A name of the folder not yet taken (and none of the part files), made from
// the shortened name with "~1", "~2", ... before its extension. Empty when
// none is free.
std::string UniqueName(const std::string& folder, const std::string& name, const CStringArray& parts) {
  size_t dot = name.rfind('.');
  std::string ext = dot != std::string::npos && dot > 0 ? name.substr(dot) : std::string();
  std::string stem = name.substr(0, name.size() - ext.size());
  for (int n = 1; n < 100000; ++n) {
    std::string tag(1, '~');
    tag += std::to_string(n);
    if (tag.size() + ext.size() > kNameMax) break;
    std::string candidate = CutUtf8(stem, kNameMax - ext.size() - tag.size()) + tag + ext;
    bool taken = AfxFileExists((folder + candidate).c_str()) != FALSE;
    for (int i = 1; !taken && i < parts.GetSize(); ++i) taken = parts[i] == (folder + candidate).c_str();
    if (!taken) return candidate;
  }
  return std::string();
}

// The decoded bytes on their way to the output file, and the output's
// removal unless the decode completes.
class CDecodeOutput {
 public:
  CDecodeOutput() : m_buf(kReadBlock) {}
  ~CDecodeOutput() {
    if (m_file) std::fclose(m_file.release());
    if (!m_strPath.IsEmpty()) std::remove(m_strPath);
  }

  bool Open(const std::string& folder) {
    m_file.reset(AfxOpenTempFile(folder.c_str(), "uu", nullptr, m_strPath));
    return m_file != nullptr;
  }
  // Decodes one data line; its byte count, or -1 for a damaged line or a
  // failed write.
  int Decode(std::string_view line) {
    if (m_used + 64 > m_buf.size() && !Flush()) return -1;
    int n = DecodeData(WithoutLineEnd(line), m_buf.data() + m_used);
    if (n > 0) m_used += static_cast<size_t>(n);
    return n;
  }
  // Puts the output in place under the target name.
  bool Commit(const std::string& target) {
    if (!Flush() || !CloseWritten(m_file)) return false;
    if (std::rename(m_strPath, target.c_str()) != 0) return false;
    m_strPath.Empty();
    return true;
  }

 private:
  bool Flush() {
    bool ok = m_used == 0 || std::fwrite(m_buf.data(), 1, m_used, m_file.get()) == m_used;
    m_used = 0;
    return ok;
  }

  FilePtr m_file;
  CString m_strPath;
  std::vector<unsigned char> m_buf;
  size_t m_used = 0;
};

bool IsDataLine(std::string_view line) { return line != ".\n" && (LooksFull(line) || LooksEncoded(line)); }

// Decodes the data lines from line on, while they are data and carry bytes.
// The line that ended the data is left in line (empty at the end of the
// file). False when a line was damaged or the output failed.
bool DecodeRun(CTextLineReader& reader, std::string_view& line, CDecodeOutput& output) {
  while (IsDataLine(line)) {
    int n = output.Decode(line);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!reader.Next(line)) {
      line = std::string_view();
      return !reader.Failed();
    }
  }
  return true;
}

bool IsZeroLine(std::string_view line) {
  return !line.empty() && Decode6(static_cast<unsigned char>(line[0])) == 0;
}

// After the data of the last part: "end", directly or after the line of
// zero length (which may also end the file).
bool EndsProperly(CTextLineReader& reader, std::string_view stop) {
  if (stop.substr(0, 3) == "end") return true;
  if (!IsZeroLine(stop)) return false;
  std::string_view next;
  if (!reader.Next(next)) return !reader.Failed();
  return next.substr(0, 3) == "end";
}

// A further part: its header is skipped, then the lines up to its first data
// line (a full line in a middle part, any data line in the last), from which
// the data is decoded.
bool DecodeNextPart(const char* pszPath, size_t nFullLine, bool bLast, CDecodeOutput& output) {
  FilePtr file(std::fopen(pszPath, "rb"));
  if (!file) return false;
  CTextLineReader reader(file.get());
  std::string_view line;
  bool found = false;
  while (reader.Next(line))
    if (line == "\n") break;
  while (!found && reader.Next(line))
    found = (line.size() == nFullLine && LooksFull(line)) || (bLast && LooksEncoded(line));
  if (reader.Failed()) return false;
  // A part without data would leave a hole in the file.
  if (!found) return false;
  if (!DecodeRun(reader, line, output)) return false;
  return !bLast || EndsProperly(reader, line);
}

}  // namespace

// Encoding ------------------------------------------------------------------------

namespace {

enum class EncodeResult { Ok, ReadFailed, WriteFailed };

// Encodes the input from its start to nLength bytes under the name, lines
// ending in lineEnd; sink takes the encoded text in pieces (whole lines)
// and says whether it kept them.
template <typename Sink>
EncodeResult EncodeInto(std::FILE* pIn, long long nLength, const char* pszName, std::string_view lineEnd,
                        Sink sink) {
  CUuEncoder encoder(lineEnd);
  std::string out;
  encoder.Begin(pszName ? pszName : "", out);
  std::vector<unsigned char> buf(45 * 4096);
  for (long long left = nLength; left > 0;) {
    const size_t want = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(buf.size())));
    const size_t got = std::fread(buf.data(), 1, want, pIn);
    if (got < want) return EncodeResult::ReadFailed;
    encoder.Encode(buf.data(), got, out);
    left -= static_cast<long long>(got);
    if (!sink(std::string_view(out))) return EncodeResult::WriteFailed;
    out.clear();
  }
  encoder.Finish(out);
  return sink(std::string_view(out)) ? EncodeResult::Ok : EncodeResult::WriteFailed;
}

}  // namespace

int UUEncodeFile(std::FILE* pIn, const char* pszName, std::FILE* pOut) {
  if (!pIn || !pOut) return 1;
  const long long length = FileLength(pIn);
  if (length < 0) return 1;
  EncodeResult result = EncodeInto(pIn, length, pszName, "\n", [pOut](std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), pOut) == text.size();
  });
  return result == EncodeResult::Ok && std::fflush(pOut) == 0 ? 0 : 1;
}

int SplitLinesPerPart(long long nLength, int nLineLength, int nLinesPerPart) {
  long long per = std::max(nLinesPerPart, 1);
  if (nLineLength <= 0) return static_cast<int>(per);
  const long long lines = nLength / nLineLength;
  long long parts = lines / per;
  if (parts > 15) {
    per = lines / 15;
    if (per > 0) {
      parts = lines / per;
      per = per + (lines % 15) / parts + 1;
    }
  }
  return static_cast<int>(std::clamp<long long>(per, 1, 0x7FFFFFFF));
}

namespace {

// The part files of one split: removed again unless the split completes.
// Every nPerPart lines the next part begins.
class CPartFiles {
 public:
  CPartFiles(CStringArray& parts, int nPerPart)
      : m_parts(parts), m_nFirst(parts.GetSize()), m_nPer(nPerPart) {}
  ~CPartFiles() {
    if (m_file) std::fclose(m_file.release());
    if (!m_strBase.IsEmpty()) std::remove(m_strBase);
    if (m_bDone) return;
    for (int i = m_parts.GetSize(); i-- > m_nFirst;) {
      std::remove(m_parts[i]);
      m_parts.RemoveAt(i);
    }
  }

  // Reserves the base name in the folder.
  bool Reserve(const char* pszFolder) {
    return AfxCreateTempFile(pszFolder, "at", nullptr, m_strBase) != FALSE;
  }
  // One line as a reader gave it (a piece without its line feed counts as a
  // line too), written as text: its line feed becomes CR LF.
  bool WriteLine(std::string_view line) {
    if (m_nLines++ % m_nPer == 0 && !Next()) return false;
    const bool bLf = !line.empty() && line.back() == '\n';
    if (bLf) line.remove_suffix(1);
    m_out.append(line);
    if (bLf) m_out += "\r\n";
    return m_out.size() < kWriteBlock || Flush();
  }
  // Text whose lines end in CR LF already, in any pieces: written as it is,
  // each line feed ending a line.
  bool Feed(std::string_view text) {
    size_t start = 0, pos = 0;
    while (pos < text.size()) {
      if (m_bAtLineStart) {
        if (m_nLines++ % m_nPer == 0) {
          if (!WriteRaw(text.substr(start, pos - start)) || !Next()) return false;
          start = pos;
        }
        m_bAtLineStart = false;
      }
      const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
      if (!nl) break;
      pos = static_cast<size_t>(static_cast<const char*>(nl) - text.data()) + 1;
      m_bAtLineStart = true;
    }
    return WriteRaw(text.substr(start));
  }
  bool Finish() {
    if (!Flush() || (m_file && !CloseWritten(m_file))) return false;
    m_bDone = true;
    return true;
  }
  int Count() const { return m_parts.GetSize() - m_nFirst; }

 private:
  // Closes the part in hand and starts the next one.
  bool Next() {
    if (m_file && (!Flush() || !CloseWritten(m_file))) return false;
    CString path;
    path.Format("%s.%d", m_strBase.c_str(), Count() + 1);
    m_file.reset(std::fopen(path, "wbx"));
    if (!m_file) return false;
    m_parts.Add(path);
    return true;
  }
  bool Flush() {
    bool ok = WriteRaw(m_out);
    m_out.clear();
    return ok;
  }
  bool WriteRaw(std::string_view bytes) {
    return bytes.empty() ||
           (m_file && std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) == bytes.size());
  }

  CStringArray& m_parts;
  const int m_nFirst;
  const long long m_nPer;
  CString m_strBase;
  FilePtr m_file;
  std::string m_out;
  long long m_nLines = 0;
  bool m_bAtLineStart = true;
  bool m_bDone = false;
};

}  // namespace

int SplitEncodedFile(const char* pszWorkFile, int nLinesPerPart, CStringArray& partFiles,
                     const char* pszOutboxDir, const NewsStatusFn& status, NewsStoreResult* pResult) {
  SetNewsStoreResult(pResult, NewsStoreStatus::Ok);
  FilePtr work(pszWorkFile ? std::fopen(pszWorkFile, "rb") : nullptr);
  if (!work) {
    SetNewsStoreResult(pResult, NewsStoreStatus::Failed, pszWorkFile);
    return 0;
  }
  const long long length = FileLength(work.get());
  if (length <= 0) {
    SetNewsStoreResult(pResult, NewsStoreStatus::EmptyFile, pszWorkFile);
    return 0;
  }
  int nLineLength = 0;
  {
    CTextLineReader head(work.get());
    std::string_view line;
    // The second line is a data line; the line buffer held 127 characters.
    if (head.Next(line) && head.Next(line))
      nLineLength = static_cast<int>(std::min<size_t>(line.size(), 127));
  }
  if (std::fseek(work.get(), 0, SEEK_SET) != 0) {
    SetNewsStoreResult(pResult, NewsStoreStatus::Failed, pszWorkFile);
    return 0;
  }
  const int per = SplitLinesPerPart(length, nLineLength, nLinesPerPart);
  ShowStatus(status, IDS_NEWS_SPLITTING_ATTACHMENT);

  CPartFiles parts(partFiles, per);
  if (!parts.Reserve(pszOutboxDir)) {
    SetNewsStoreResult(pResult, NewsStoreStatus::NoTempName, pszOutboxDir);
    return 0;
  }
  CTextLineReader reader(work.get());
  std::string_view line;
  bool ok = true;
  while (ok && reader.Next(line)) ok = parts.WriteLine(line);
  if (!ok || reader.Failed() || !parts.Finish()) {
    SetNewsStoreResult(pResult, NewsStoreStatus::CannotWrite, pszOutboxDir);
    return 0;
  }
  ShowStatus(status, IDS_NEWS_DONE);
  return parts.Count();
}

BOOL EncodeAttachment(CStringArray& partFiles, const char* pszPath, const char* pszOutboxDir,
                      const NewsStatusFn& status, NewsStoreResult* pResult) {
  SetNewsStoreResult(pResult, NewsStoreStatus::Ok);
  if (!pszPath || !*pszPath) {
    SetNewsStoreResult(pResult, NewsStoreStatus::Failed);
    return FALSE;
  }
  FilePtr in(std::fopen(pszPath, "rb"));
  if (!in) {
    SetNewsStoreResult(pResult, NewsStoreStatus::NotFound, pszPath);
    return FALSE;
  }
  ShowStatus(status, IDS_NEWS_ENCODING_ATTACHMENT);
  const long long length = FileLength(in.get());
  if (length < 0) {
    SetNewsStoreResult(pResult, NewsStoreStatus::CannotRead, pszPath);
    return FALSE;
  }
  // The encoded text goes straight into the part files, cut where
  // SplitEncodedFile cuts it: its length and that of its second line (the
  // first data line, or the backquote line) are known beforehand.
  const CString name = AfxPathBaseName(pszPath);
  const long long rest = length % 45;
  const long long lastLine = rest ? 2 + 4 * ((rest + 2) / 3) : 0;
  const long long encodedLength = 11 + name.GetLength() + length / 45 * 62 + lastLine + 6;
  const int nSecondLine = static_cast<int>(length >= 45 ? 62 : rest ? lastLine : 2);
  ShowStatus(status, IDS_NEWS_SPLITTING_ATTACHMENT);
  CPartFiles parts(partFiles, SplitLinesPerPart(encodedLength, nSecondLine, 1000));
  if (!parts.Reserve(pszOutboxDir)) {
    SetNewsStoreResult(pResult, NewsStoreStatus::NoTempName, pszOutboxDir);
    return FALSE;
  }
  // Written as text, as the splitter writes the parts: lines end in CR LF.
  EncodeResult result = EncodeInto(in.get(), length, name, "\r\n",
                                   [&parts](std::string_view text) { return parts.Feed(text); });
  if (result == EncodeResult::Ok && !parts.Finish()) result = EncodeResult::WriteFailed;
  if (result == EncodeResult::ReadFailed) {
    SetNewsStoreResult(pResult, NewsStoreStatus::CannotRead, pszPath);
    return FALSE;
  }
  if (result == EncodeResult::WriteFailed) {
    SetNewsStoreResult(pResult, NewsStoreStatus::CannotWrite, pszOutboxDir);
    return FALSE;
  }
  ShowStatus(status, IDS_NEWS_DONE);
  ShowStatus(status, IDS_NEWS_ATTACHMENTS_CREATED);
  return TRUE;
}

// Decoding ------------------------------------------------------------------------

int UUDecodeLine(char* pszLine) {
  if (!pszLine) return -1;
  unsigned char out[64];
  int n = DecodeData(WithoutLineEnd(pszLine), out);
  if (n > 0) std::memcpy(pszLine, out, static_cast<size_t>(n));
  return n;
}

BOOL IsUUEncodedLine(const char* pszLine) { return pszLine && LooksEncoded(pszLine) ? TRUE : FALSE; }

CString AttachmentFileName(const char* pszBeginName) {
  return CString(MakeSafeName(pszBeginName ? pszBeginName : "").name);
}

BOOL UUDecodeParts(const CStringArray& files, CString& strPath, const NewsAskFn& replaceExisting) {
  const int k = files.GetSize() - 1;
  if (k < 1) return FALSE;
  FilePtr first(std::fopen(files[1], "rb"));
  if (!first) return FALSE;
  CTextLineReader reader(first.get());
  std::string_view line;
  std::string beginName;
  bool found = false;
  while (!found && reader.Next(line)) found = ParseBeginLine(line, beginName);
  if (!found) return FALSE;

  const std::string firstPath = files[1].str();
  const size_t slash = firstPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : firstPath.substr(0, slash + 1);
  SafeName safe = MakeSafeName(beginName);
  std::string target = folder + safe.name;
  bool bOwnPart = false;
  for (int i = 1; i <= k; ++i) bOwnPart = bOwnPart || files[i] == target.c_str();
  if (bOwnPart || (safe.bShortened && AfxFileExists(target.c_str()))) {
    // Two long names may shorten to one: the earlier file stays.
    std::string unique = UniqueName(folder, safe.name, files);
    if (unique.empty()) return FALSE;
    target = folder + unique;
  } else if (AfxFileExists(target.c_str()) && !(replaceExisting && replaceExisting(target.c_str()))) {
    strPath = target.c_str();
    return TRUE;
  }

  CDecodeOutput output;
  if (!output.Open(folder)) return FALSE;
  if (!reader.Next(line)) return FALSE;
  const size_t nFullLine = line.size();
  if (k == 1) {
    while (line != ".\n") {
      int n = output.Decode(line);
      if (n < 0) return FALSE;
      if (n == 0) break;
      if (!reader.Next(line)) return FALSE;
    }
    std::string_view end;
    if (!reader.Next(end) || end.substr(0, 3) != "end") return FALSE;
  } else {
    if (!DecodeRun(reader, line, output)) return FALSE;
    first.reset();
    for (int i = 2; i <= k; ++i)
      if (!DecodeNextPart(files[i], nFullLine, i == k, output)) return FALSE;
  }
  if (!output.Commit(target)) return FALSE;
  strPath = target.c_str();
  return TRUE;
}

// Part numbers --------------------------------------------------------------------

BOOL ParsePartNumbers(const char* pszSubject, int& nPart, int& nTotal, CString* pPrefix) {
  const std::string_view subject(pszSubject ? pszSubject : "");
  std::string first, second;
  size_t firstPos = 0;
  long firstValue = 0, secondValue = 0;
  int state = 0;
  bool matched = false;
  auto reset = [&] {
    first.clear();
    second.clear();
    state = 0;
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  for (size_t i = 0; i < subject.size() && !matched; ++i) {
    const char c = subject[i];
    switch (state) {
      case 0:  // outside
        if (isDigit(c)) {
          first.assign(1, c);
          firstPos = i;
          state = 1;
        }
        break;
      case 1:  // in the first number
        if (isDigit(c)) {
          if (first.size() == 7)
            reset();
          else
            first += c;
        } else if (c == '/' || isSpace(c)) {
          firstValue = std::stol(first);
          state = c == '/' ? 3 : 2;
        } else {
          reset();
        }
        break;
      case 2:  // after the first number
        if (isSpace(c)) break;
        if ((c == 'o' || c == 'O') && i + 1 < subject.size() &&
            (subject[i + 1] == 'f' || subject[i + 1] == 'F')) {
          if (i + 2 < subject.size() && (subject[i + 2] == ' ' || subject[i + 2] == '\t')) {
            state = 3;
            ++i;
          } else {
            reset();
          }
        } else if (c == '/') {
          state = 3;
        } else if (isDigit(c)) {
          first.assign(1, c);
          firstPos = i;
          state = 1;
        } else {
          reset();
        }
        break;
      case 3:  // before the second number
        if (isSpace(c)) break;
        if (isDigit(c)) {
          second.assign(1, c);
          state = 4;
        } else {
          reset();
        }
        break;
      default:  // in the second number
        if (isDigit(c)) {
          if (second.size() == 8)
            reset();
          else
            second += c;
        } else {
          secondValue = std::stol(second);
          if (secondValue >= firstValue)
            matched = true;
          else
            reset();
        }
        break;
    }
  }
  if (first.empty() || second.empty()) return FALSE;
  if (!matched) secondValue = std::stol(second);
  nPart = static_cast<int>(firstValue);
  nTotal = static_cast<int>(secondValue);
  if (pPrefix) *pPrefix = CString(subject.substr(0, firstPos));
  return TRUE;
}
