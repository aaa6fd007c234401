#include "mail/store/MimeHeaders.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "mail/store/Codec.h"
#include "mail/store/MimeParser.h"
#include "platform/core/Charset.h"
#include "platform/core/Collections.h"
#include "platform/core/File.h"

namespace {

constexpr size_t kReadBlock = 64 * 1024;
constexpr size_t kMinReadBlock = 4096;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool IsAsciiAlnum(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Takes one line (or piece of one) off the front of data.
bool SplitLine(std::string_view& data, std::string_view& line, bool& complete) {
  if (data.empty()) return false;
  size_t limit = std::min(data.size(), CMimeLineSource::kMaxPiece);
  const void* lf = std::memchr(data.data(), '\n', limit);
  if (lf == nullptr) {
    line = data.substr(0, limit);
    complete = limit == data.size();
    data.remove_prefix(limit);
    return true;
  }
  size_t n = static_cast<const char*>(lf) - data.data();
  size_t len = n > 0 && data[n - 1] == '\r' ? n - 1 : n;
  line = data.substr(0, len);
  data.remove_prefix(n + 1);
  complete = true;
  return true;
}

// One header: its name (lower case), the value on its first line and its
// continuation lines.
struct Field {
  std::string name;
  std::string value;
  std::vector<std::string> continuation;

  // The value with folding undone and each piece trimmed, pieces joined by
  // one blank.
  CString Joined() const {
    std::string out(Trim(value));
    for (const auto& line : continuation) {
      std::string_view piece = Trim(line);
      if (piece.empty()) continue;
      if (!out.empty()) out += ' ';
      out += piece;
    }
    return CString(std::move(out));
  }
  // RFC 5322 unfolding: the line breaks removed, the white space kept.
  std::string Unfolded() const {
    std::string out = value;
    for (const auto& line : continuation) out += line;
    return out;
  }
};

void TakeReceivedId(const Field& field, CMimeHeaders& h) {
  // Only the continuation lines are searched: the first line names the sender.
  for (const auto& line : field.continuation) {
    std::string_view text = Trim(line);
    size_t pos = text.find("id ");
    if (pos == std::string_view::npos) continue;
    std::string_view rest = Trim(text.substr(pos + 2));
    size_t n = 0;
    while (n < rest.size() && IsAsciiAlnum(rest[n])) ++n;
    h.receivedId = CString(rest.substr(0, n));
    if (!h.receivedId.IsEmpty()) return;
  }
}

void TakeMessageId(const Field& field, CMimeHeaders& h) {
  if (h.hasMessageId) return;
  std::string value(Trim(field.Joined().view()));
  size_t lt = value.find('<');
  size_t gt = value.rfind('>');
  std::string id = lt != std::string::npos && gt != std::string::npos && gt > lt
                       ? value.substr(lt + 1, gt - lt - 1)
                       : value;
  if (id.empty()) return;
  h.messageId = h.receivedId + CString(id);
  h.hasMessageId = true;
}

struct Names {
  std::string fromType;
  std::string fromDisposition;
  CString xAttachments;
};

// The parameters after a header value's first ';' as (name in lower case,
// value): quoted values without their quotes, token values trimmed.
std::vector<std::pair<std::string, std::string>> Parameters(std::string_view value) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = value.find(';');
  while (i != std::string_view::npos && i < value.size()) {
    while (i < value.size() && (value[i] == ';' || IsBlank(value[i]))) ++i;
    size_t start = i;
    while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
    std::string attr = Lower(Trim(value.substr(start, i - start)));
    if (i >= value.size() || value[i] != '=') continue;
    ++i;
    while (i < value.size() && IsBlank(value[i])) ++i;
    std::string text;
    if (i < value.size() && value[i] == '"') {
      for (++i; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == '"' || value[i + 1] == '\\')) ++i;
        text += value[i];
      }
      if (i < value.size()) ++i;
    } else {
      size_t end = value.find(';', i);
      if (end == std::string_view::npos) end = value.size();
      text = std::string(Trim(value.substr(i, end - i)));
      i = end;
    }
    if (!attr.empty()) out.emplace_back(std::move(attr), std::move(text));
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// RFC 2231 §4: %XX is the byte XX; anything else stands for itself.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    int hi = s[i] == '%' && i + 2 < s.size() ? HexValue(s[i + 1]) : -1;
    int lo = hi >= 0 ? HexValue(s[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Text in a charset as the program holds text, read as a body in that
// charset is.
std::string ToProgramText(const std::string& bytes, std::string_view charset) {
  // RFC 2231 §5: "charset*language".
  return AfxTextToUtf8(bytes, charset.substr(0, charset.find('*')));
}

// One RFC 2047 encoded word at text[i] ("=?charset?B?...?=" or "?Q?"): its
// charset and bytes, i moved past it; false when there is none there.
bool TakeEncodedWord(std::string_view text, size_t& i, std::string& charset, std::string& bytes) {
  if (text.substr(i, 2) != "=?") return false;
  size_t q1 = text.find('?', i + 2);
  if (q1 == std::string_view::npos || q1 + 2 >= text.size() || text[q1 + 2] != '?') return false;
  size_t end = text.find("?=", q1 + 3);
  if (end == std::string_view::npos) return false;
  char kind = text[q1 + 1];
  std::string_view data = text.substr(q1 + 3, end - q1 - 3);
  bytes.clear();
  if (kind == 'B' || kind == 'b') {
    CBase64Decoder decoder;
    decoder.DecodeLine(data, bytes);
    decoder.Finish(bytes);
  } else if (kind == 'Q' || kind == 'q') {
    for (size_t k = 0; k < data.size(); ++k) {
      int hi = data[k] == '=' && k + 2 < data.size() ? HexValue(data[k + 1]) : -1;
      int lo = hi >= 0 ? HexValue(data[k + 2]) : -1;
      if (lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        k += 2;
      } else {
        bytes += data[k] == '_' ? ' ' : data[k];
      }
    }
  } else {
    return false;
  }
  charset = Lower(text.substr(i + 2, q1 - i - 2));
  i = end + 2;
  return true;
}

// A text with RFC 2047 encoded words decoded; white space between two
// encoded words goes, a folded line break with it (§6.2). Each word is read
// on its own, as a word of a charset that keeps a state (ISO-2022-JP) stands
// alone; only the bytes of a character a word cuts short go on to the next
// word in the same charset, as mailers split a character between two words.
// Mailers put such words inside quoted parameter values too, where the RFC
// does not allow them; they are decoded there as well.
std::string DecodeEncodedWords(std::string_view text) {
  if (text.find("=?") == std::string_view::npos) return std::string(text);
  auto isSpace = [](char c) { return IsBlank(c) || c == '\r' || c == '\n'; };
  std::string out;
  std::string cutCharset, cut;  // the bytes of a character the last word cut short
  // The escapes that set the state the last word ended in (ISO-2022-JP).
  std::string stateCharset, state;
  auto flush = [&] {
    if (!cut.empty()) out += ToProgramText(cut, cutCharset);
    cut.clear();
  };
  size_t i = 0;
  bool afterWord = false;
  std::string charset, bytes;
  while (i < text.size()) {
    size_t at = i;
    if (afterWord)
      while (at < text.size() && isSpace(text[at])) ++at;
    if (!TakeEncodedWord(text, at, charset, bytes)) at = i;
    if (at != i) {
      // RFC 2231 §5: "charset*language".
      charset.erase(std::min(charset.find('*'), charset.size()));
      // A character the word before cut short ends here, and a word cut
      // from a run of kanji reads on in the kanji of the word before it
      // (one that starts in ASCII after a word that forgot to end in it
      // does not).
      std::string before;
      if (!cut.empty() && AfxSameCharset(charset, cutCharset)) {
        before = cut;
        cut.clear();
      }
      if (!state.empty() && AfxSameCharset(charset, stateCharset) && AfxReadsOnInState(before + bytes))
        before.insert(0, state);
      bytes.insert(0, before);
      flush();
      const size_t nCut = AfxUnfinishedCharacter(bytes, charset);
      out += ToProgramText(bytes.substr(0, bytes.size() - nCut), charset);
      cut = bytes.substr(bytes.size() - nCut);
      cutCharset = charset;
      state = AfxEscapeState(bytes, charset);
      stateCharset = charset;
      afterWord = true;
      i = at;
      continue;
    }
    flush();
    state.clear();
    afterWord = afterWord && isSpace(text[i]);
    out += text[i++];
  }
  flush();
  return out;
}

void ApplyContentType(const Field& field, CMimeHeaders& h, Names& names) {
  std::string unfolded = field.Unfolded();
  std::string lower = Lower(unfolded);
  std::string type(Trim(std::string_view(lower).substr(0, lower.find(';'))));
  h.messageType = StartsWith(type, "message/");
  h.textType = type.empty() || StartsWith(type, "text/") || h.messageType;
  if (StartsWith(type, "multipart")) h.multipart = true;
  if (Contains(lower, "octet-stream"))
    h.attachmentPart = 1;
  else if (Contains(lower, "text/plain"))
    h.attachmentPart = 0;
  h.charsetName = AfxCharsetParameter(unfolded);
  if (Contains(lower, "charset")) {
    if (Contains(lower, "us-ascii"))
      h.charset = 0;
    else if (Contains(lower, "iso-8859-1"))
      h.charset = 1;
  }
  if (h.multipart && h.boundary.empty()) h.boundary = MimeParameter(unfolded, "boundary");
  if (names.fromType.empty()) names.fromType = MimeFileNameParameter(unfolded, "name");
}

void ApplyTransferEncoding(const Field& field, CMimeHeaders& h) {
  std::string lower = Lower(field.Unfolded());
  if (Contains(lower, "base64")) {
    h.attachmentPart = 1;
    h.encoding = 0;
  } else if (Contains(lower, "uuencode") || Contains(lower, "x-uue")) {
    h.attachmentPart = 1;
    h.encoding = 1;
  } else if (Contains(lower, "quoted-printable")) {
    h.attachmentPart = 0;
    h.encoding = 2;
  } else {
    h.encoding = 3;
  }
}

void ApplyField(const Field& field, CMimeHeaders& h, Names& names) {
  const std::string& name = field.name;
  if (StartsWith(name, "from")) {
    h.from = field.Joined();
    h.fromAddress = h.from;
    CMimeParser::ExtractAddress(h.fromAddress);
  } else if (StartsWith(name, "subject")) {
    h.subject = field.Joined();
  } else if (name == "date") {
    h.date = field.Joined();
  } else if (StartsWith(name, "to") || StartsWith(name, "cc")) {
    CStringList list;
    CMimeParser::SplitAddresses(CString(field.Unfolded()), list);
    auto& out = name[0] == 't' ? h.toList : h.ccList;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
  } else if (StartsWith(name, "message-id")) {
    TakeMessageId(field, h);
  } else if (StartsWith(name, "received")) {
    if (h.receivedId.IsEmpty()) TakeReceivedId(field, h);
  }

  if (name == "content-type") {
    ApplyContentType(field, h, names);
  } else if (name == "content-transfer-encoding") {
    ApplyTransferEncoding(field, h);
  } else if (name == "content-disposition") {
    std::string unfolded = field.Unfolded();
    std::string type(Trim(Lower(unfolded.substr(0, unfolded.find(';')))));
    if (type == "attachment") h.attachmentDisposition = true;
    if (names.fromDisposition.empty()) names.fromDisposition = MimeFileNameParameter(unfolded, "filename");
  } else if (name == "mime-version") {
    h.mime = true;
  } else if (name == "x-attachments" && names.xAttachments.IsEmpty()) {
    // "X-Attachments: C:\DIR\FILE.ZIP;" names the file after the last '\'.
    std::string value = field.Joined().str();
    size_t slash = value.rfind('\\');
    if (slash != std::string::npos) value = value.substr(slash + 1);
    names.xAttachments = CString(value.substr(0, value.find(';')));
  }
}

}  // namespace

std::string MimeDecodeEncodedWords(std::string_view text) { return DecodeEncodedWords(text); }

// ---------------------------------------------------------------------------
// Line sources

bool CMimeLineSource::ReadLine(std::string_view& line, bool& complete) {
  if (m_bPushed) {
    m_bPushed = false;
    m_held.swap(m_pushed);
    line = m_held;
    complete = true;
    return true;
  }
  return ReadRaw(line, complete);
}

void CMimeLineSource::PushBack(std::string_view line) {
  m_pushed.assign(line.data(), line.size());
  m_bPushed = true;
}

bool CMimeMemorySource::ReadRaw(std::string_view& line, bool& complete) {
  return SplitLine(m_rest, line, complete);
}

bool CMimeVectorSource::ReadRaw(std::string_view& line, bool& complete) {
  if (m_next >= m_lines.size()) return false;
  line = m_lines[m_next++];
  complete = true;
  return true;
}

CMimeFileSource::CMimeFileSource(CMimeReadBuffer* buffer) : m_buf(buffer ? buffer : &m_own) {}
CMimeFileSource::~CMimeFileSource() {
  if (m_file) m_file->Abort();
}

BOOL CMimeFileSource::Open(const char* path) {
  m_file = std::make_unique<CFile>();
  if (!m_file->Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
    m_file.reset();
    m_bFailed = true;
    return FALSE;
  }
  try {
    m_nLeft = m_file->GetLength();
  } catch (CException* e) {
    e->Delete();
    m_nLeft = kReadBlock;
  }
  return TRUE;
}

bool CMimeFileSource::Fill() {
  if (!m_file) m_bEof = true;
  if (m_bEof) return false;
  // The unread bytes move to the front; the block grows only for a line
  // longer than what it holds (up to a piece and a block).
  size_t have = m_end - m_pos;
  if (m_pos > 0 && have > 0) std::memmove(m_buf->data.get(), m_buf->data.get() + m_pos, have);
  m_pos = 0;
  m_end = have;
  // A block as large as what is left of the file, up to kReadBlock: a
  // parser made for one short message gets a short block (its pages are
  // new to the process each time).
  const size_t block = std::clamp<size_t>(m_nLeft + 1, kMinReadBlock, kReadBlock);
  if (m_buf->capacity < have + block) {
    size_t capacity = std::max(have + block, 2 * m_buf->capacity);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (have > 0) std::memcpy(grown.get(), m_buf->data.get(), have);
    m_buf->data = std::move(grown);
    m_buf->capacity = capacity;
  }
  UINT n = 0;
  try {
    n = m_file->Read(m_buf->data.get() + m_end, static_cast<UINT>(m_buf->capacity - m_end));
  } catch (CException* e) {
    e->Delete();
    m_bFailed = true;
    n = 0;
  }
  m_end += n;
  m_nLeft -= std::min<size_t>(m_nLeft, n);
  if (n == 0) m_bEof = true;
  return n > 0;
}

bool CMimeFileSource::ReadRaw(std::string_view& line, bool& complete) {
  size_t scanned = 0;
  while (true) {
    size_t avail = m_end - m_pos;
    size_t limit = std::min(avail, CMimeLineSource::kMaxPiece);
    const char* start = m_buf->data.get() + m_pos;
    bool haveLine = scanned < limit && std::memchr(start + scanned, '\n', limit - scanned) != nullptr;
    if (haveLine || avail >= CMimeLineSource::kMaxPiece || (m_bEof && avail > 0)) {
      std::string_view rest(start, avail);
      SplitLine(rest, line, complete);
      // A piece without its line end that takes all the block holds is
      // complete only when the file ends there.
      if (complete && !m_bEof && line.size() == avail) complete = false;
      m_pos = m_end - rest.size();
      return true;
    }
    if (m_bEof) return false;
    scanned = limit;
    Fill();
  }
}

// ---------------------------------------------------------------------------
// Header blocks

void ReadMimeHeaderBlock(CMimeLineSource& source, CMimeHeaders& h,
                         const std::function<bool(std::string_view)>& isDelimiter) {
  Names names;
  Field field;
  bool haveField = false;
  std::string_view line;
  std::string held;
  bool complete = true;
  auto flush = [&] {
    if (haveField) ApplyField(field, h, names);
    haveField = false;
  };
  while (source.ReadLine(line, complete)) {
    if (!complete) {
      // A header line longer than a piece is hostile: the rest is dropped.
      // The piece is kept first, as reading on may move what it points at.
      held.assign(line.data(), line.size());
      line = held;
      std::string_view rest;
      bool restComplete = false;
      while (!restComplete && source.ReadLine(rest, restComplete)) {
      }
    }
    if (Trim(line).empty()) break;
    if (isDelimiter && isDelimiter(line)) {
      source.PushBack(line);
      break;
    }
    if (IsBlank(line[0])) {
      if (haveField) field.continuation.emplace_back(line);
      h.lines.emplace_back(line);
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      source.PushBack(line);
      break;
    }
    flush();
    std::string name(Trim(line.substr(0, colon)));
    h.lines.emplace_back(line);
    // A name with blanks inside (an mbox "From " line) is kept as a line but
    // says nothing.
    if (name.find_first_of(" \t") != std::string::npos) continue;
    field.name = Lower(name);
    field.value = std::string(line.substr(colon + 1));
    field.continuation.clear();
    haveField = true;
  }
  flush();
  std::string name = !names.fromDisposition.empty() ? names.fromDisposition : names.fromType;
  h.partName = PlainAttachmentName(name.empty() ? names.xAttachments : CString(name));
}

std::string MimeParameter(std::string_view value, std::string_view name) {
  std::string lower = Lower(value);
  std::string key = Lower(name) + "=";
  size_t pos = 0;
  while ((pos = lower.find(key, pos)) != std::string::npos) {
    // "name=" must not be the end of "filename=" or another word.
    char before = pos > 0 ? lower[pos - 1] : ';';
    if (IsAsciiAlnum(before) || before == '-' || before == '*' || before == '_') {
      pos += key.size();
      continue;
    }
    size_t i = pos + key.size();
    while (i < value.size() && IsBlank(value[i])) ++i;
    std::string out;
    if (i < value.size() && value[i] == '"') {
      for (++i; i < value.size() && value[i] != '"'; ++i) {
        // A backslash quotes '"' and itself; before anything else it is a
        // character of the name (a Windows path, as some mailers send it).
        if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == '"' || value[i + 1] == '\\')) ++i;
        out += value[i];
      }
    } else {
      for (; i < value.size() && value[i] != ';' && !IsBlank(value[i]); ++i) out += value[i];
    }
    return out;
  }
  return {};
}

std::string MimeFileNameParameter(std::string_view value, std::string_view name) {
  std::string key = Lower(name);
  std::string extended;
  bool haveExtended = false;
  // RFC 2231 §3: name*0, name*1 ... (each with a '*' of its own when it is
  // percent-encoded) run in order from 0; only the first names the charset.
  std::map<int, std::pair<std::string, bool>> pieces;
  for (const auto& [attr, text] : Parameters(value)) {
    if (attr.compare(0, key.size(), key) != 0 || attr.size() <= key.size() || attr[key.size()] != '*')
      continue;
    std::string_view rest = std::string_view(attr).substr(key.size() + 1);
    if (rest.empty()) {
      if (!haveExtended) extended = text;
      haveExtended = true;
      continue;
    }
    bool encoded = rest.back() == '*';
    if (encoded) rest.remove_suffix(1);
    if (rest.empty() || rest.size() > 3 || rest.find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    pieces.emplace(std::stoi(std::string(rest)), std::make_pair(text, encoded));
  }
  std::string charset;
  auto splitCharset = [&charset](const std::string& text) {
    // charset'language'text
    size_t q1 = text.find('\'');
    size_t q2 = q1 == std::string::npos ? std::string::npos : text.find('\'', q1 + 1);
    if (q2 == std::string::npos) return text;
    charset = text.substr(0, q1);
    return text.substr(q2 + 1);
  };
  if (haveExtended) {
    std::string bytes = PercentDecoded(splitCharset(extended));
    return ToProgramText(bytes, charset);
  }
  if (!pieces.empty() && pieces.begin()->first == 0) {
    std::string bytes;
    int next = 0;
    for (const auto& [index, piece] : pieces) {
      if (index != next++) break;
      const auto& [text, encoded] = piece;
      bytes += encoded ? PercentDecoded(index == 0 ? splitCharset(text) : text) : text;
    }
    return ToProgramText(bytes, charset);
  }
  return DecodeEncodedWords(MimeParameter(value, name));
}

CString PlainAttachmentName(const CString& name) {
  std::string text = name.str();
  size_t slash = text.find_last_of("/\\");
  if (slash != std::string::npos) text = text.substr(slash + 1);
  std::string out;
  for (char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) out += ch;
  return CString(std::string(Trim(out)));
}
