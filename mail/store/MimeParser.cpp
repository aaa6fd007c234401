#include "mail/store/MimeParser.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "mail/store/Attachm.h"
#include "mail/store/Codec.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MimeHeaders.h"
#include "mail/store/MimeText.h"
#include "platform/core/Charset.h"
#include "platform/core/File.h"
#include "shell/Globals.h"

namespace {

// A body of fewer than this many bytes (with its terminating NUL) is kept in
// the record; a longer one gets a message file.
constexpr size_t kInlineBodyLimit = 4097;
// Body text is assembled in memory up to this size, then in the scratch file.
constexpr size_t kSpillSize = 4 << 20;
constexpr size_t kWriteBlock = 64 * 1024;
// Deeper nesting of multiparts is taken as data.
constexpr size_t kMaxNesting = 32;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

bool AllBlank(std::string_view s) {
  for (char ch : s)
    if (!IsBlank(ch)) return false;
  return true;
}

}  // namespace

// Memory a parser uses again from one message and one part to the next: a
// fresh block for each costs page faults and a trip through the allocator
// every time. Each member has one user at a time.
struct CMimeParser::Buffers {
  CMimeReadBuffer read;  // the spool file's block
  std::string decoded;   // a part decoder's output
  std::string body;      // the body text while it is small
  std::string file;      // an attachment or message file's output
  std::string spill;     // the scratch file's output
  std::string part;      // a text part read in its charset
};

namespace {

// An output file written in large blocks and flushed to disk on Commit. A
// file that is neither committed nor kept is removed. The block is borrowed.
class COutFile {
 public:
  explicit COutFile(std::string& buffer) : m_buf(buffer) { m_buf.clear(); }
  ~COutFile() {
    if (m_bOpen) Discard();
  }
  BOOL Open(const CString& path) {
    m_path = path;
    if (!m_file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CFile::shareDenyWrite |
                               CFile::modeOwnerOnly))
      return FALSE;
    m_bOpen = true;
    return TRUE;
  }
  void Write(std::string_view data) {
    if (m_bFailed) return;
    m_size += data.size();
    // A large piece goes to the file as it is, without a copy.
    if (data.size() >= kWriteBlock) {
      FlushBuffer();
      WriteFile(data);
      return;
    }
    m_buf.append(data);
    if (m_buf.size() >= kWriteBlock) FlushBuffer();
  }
  // Writes what is buffered, flushes the file to disk and closes it.
  BOOL Commit() {
    FlushBuffer();
    if (m_bFailed) return FALSE;
    try {
      m_file.Flush();
      m_file.Close();
    } catch (CException* e) {
      e->Delete();
      m_bFailed = true;
      return FALSE;
    }
    m_bOpen = false;
    m_bCommitted = true;
    return TRUE;
  }
  // Closes (when open) and removes the file.
  void Discard() {
    if (m_bOpen) m_file.Abort();
    m_bOpen = false;
    if (!m_path.IsEmpty()) std::remove(m_path);
    m_path.Empty();
  }
  // Forgets the file: it stays where it is, now someone else's.
  void Keep() { m_path.Empty(); }
  void Truncate() {
    m_buf.clear();
    m_size = 0;
    if (m_bFailed || !m_bOpen) return;
    try {
      m_file.SetLength(0);
      m_file.SeekToBegin();
    } catch (CException* e) {
      e->Delete();
      m_bFailed = true;
    }
  }
  size_t Size() const { return m_size; }
  bool Failed() const { return m_bFailed; }
  const CString& Path() const { return m_path; }

 private:
  void FlushBuffer() {
    if (!m_buf.empty()) WriteFile(m_buf);
    m_buf.clear();
  }
  void WriteFile(std::string_view data) {
    if (m_bFailed) return;
    try {
      m_file.Write(data.data(), static_cast<UINT>(data.size()));
    } catch (CException* e) {
      e->Delete();
      m_bFailed = true;
    }
  }

  CFile m_file;
  CString m_path;
  std::string& m_buf;
  size_t m_size = 0;
  bool m_bOpen = false;
  bool m_bCommitted = false;
  bool m_bFailed = false;
};

class CByteSink {
 public:
  virtual ~CByteSink() = default;
  virtual void Write(std::string_view data) = 0;
};

class CFileSink : public CByteSink {
 public:
  explicit CFileSink(COutFile& file) : m_file(file) {}
  void Write(std::string_view data) override { m_file.Write(data); }

 private:
  COutFile& m_file;
};

// A text part of a multipart message, gathered to be read in its own
// charset: the parts joined in the body may each be in another one, so each
// goes into the body in UTF-8. A message inside the message is read as a
// message is shown, its header as a header and each of its parts in its own
// charset. A part too long to hold goes on as it came.
class CPartText : public CByteSink {
 public:
  enum class Kind { Text, Message };
  CPartText(CByteSink& body, Kind kind, std::string charset, std::string& buffer)
      : m_body(body), m_kind(kind), m_charset(std::move(charset)), m_buf(buffer) {
    m_buf.clear();
  }
  void Write(std::string_view data) override {
    if (m_bPassed) {
      m_body.Write(data);
      return;
    }
    m_buf.append(data);
    if (m_buf.size() < kMaxReadPart) return;
    m_bPassed = true;
    m_body.Write(m_buf);
    m_buf.clear();
  }
  void End() {
    if (!m_bPassed && !m_buf.empty())
      m_body.Write(m_kind == Kind::Message ? MimeEntityAsText(m_buf) : AfxTextToUtf8(m_buf, m_charset));
    m_buf.clear();
  }

 private:
  static constexpr size_t kMaxReadPart = size_t{64} << 20;
  CByteSink& m_body;
  Kind m_kind;
  std::string m_charset;
  std::string& m_buf;
  bool m_bPassed = false;
};

// The body text of the record: in memory while small, in the scratch file
// beyond that.
class CBodyText : public CByteSink {
 public:
  // mem and spillBuffer are borrowed: the text while it is small, and the
  // scratch file's output block.
  CBodyText(std::string& mem, std::string& spillBuffer, std::string& fileBuffer)
      : m_mem(mem), m_spillBuffer(spillBuffer), m_fileBuffer(fileBuffer) {
    m_mem.clear();
  }
  void Write(std::string_view data) override {
    m_bUsed = true;
    if (!data.empty()) m_chLast = data.back();
    if (m_spill) {
      m_spill->Write(data);
      return;
    }
    m_mem.append(data);
    if (m_mem.size() >= kSpillSize) Spill();
  }
  // Text appended from a later part starts on a line of its own.
  void StartLine() {
    if (m_chLast != '\n' && Size() > 0) Write("\r\n");
  }
  void Clear() {
    m_bUsed = false;
    m_chLast = '\n';
    m_mem.clear();
    if (m_spill) m_spill->Truncate();
  }
  bool Used() const { return m_bUsed; }
  size_t Size() const { return m_spill ? m_spill->Size() : m_mem.size(); }
  bool Failed() const { return m_bFailed || (m_spill && m_spill->Failed()); }

  // Gives the record its body: in memory when small, else in a new message
  // file written and flushed to disk. FALSE when that file cannot be made.
  BOOL StoreInto(CMailMsg& msg) {
    if (Failed()) return FALSE;
    size_t size = Size();
    if (size > 0x7FFFFFF0) return FALSE;
    if (size + 1 < kInlineBodyLimit) {
      msg.SetBody(m_mem.data(), static_cast<int>(m_mem.size()));
      return TRUE;
    }
    if (!msg.SetMsgFileName()) return FALSE;
    if (m_spill) {
      if (!m_spill->Commit()) return FALSE;
      try {
        CFile::Rename(m_spill->Path(), msg.msgFile);
      } catch (CException* e) {
        e->Delete();
        return FALSE;
      }
      m_spill->Keep();
      m_msgFile = msg.msgFile;
    } else {
      COutFile out(m_fileBuffer);
      if (!out.Open(msg.msgFile)) return FALSE;
      out.Write(m_mem);
      if (!out.Commit()) return FALSE;
      out.Keep();
      m_msgFile = msg.msgFile;
    }
    msg.body.reset();
    msg.bodySize = static_cast<LONG>(size + 1);
    return TRUE;
  }
  // Removes a message file made by StoreInto (the parse failed after it).
  void DiscardFile() {
    if (!m_msgFile.IsEmpty()) std::remove(m_msgFile);
    m_msgFile.Empty();
  }

 private:
  void Spill() {
    CString path = g_ScratchPath.IsEmpty() ? g_MailboxDir + "scratch.tmp" : g_ScratchPath;
    m_spill = std::make_unique<COutFile>(m_spillBuffer);
    if (!m_spill->Open(path)) {
      m_bFailed = true;
      m_spill.reset();
      m_mem.clear();
      return;
    }
    m_spill->Write(m_mem);
    m_mem.clear();
  }

  std::string& m_mem;
  std::string& m_spillBuffer;
  std::string& m_fileBuffer;
  std::unique_ptr<COutFile> m_spill;
  CString m_msgFile;
  bool m_bUsed = false;
  bool m_bFailed = false;
  char m_chLast = '\n';
};

// Decodes the lines of one part into a sink by its transfer encoding. The
// line break before a boundary belongs to the boundary (RFC 2046 §5.1.1), so
// a line's break is written only when another line follows, or at the end
// of the message.
class CPartDecoder {
 public:
  // out (borrowed) holds the decoded bytes until they go to the sink.
  CPartDecoder(int encoding, CByteSink& sink, std::string& out)
      : m_nEncoding(encoding), m_sink(sink), m_out(out) {
    m_out.clear();
  }

  void Line(std::string_view line, bool complete) {
    switch (m_nEncoding) {
      case 0:
        m_base64.DecodeLine(line, m_out);
        break;
      case 1:
        m_uu.DecodeLine(line, m_out);
        break;
      case 2:
        TextLine(line, complete, true);
        break;
      default:
        TextLine(line, complete, false);
        break;
    }
    if (m_out.size() >= kWriteBlock) Drain();
  }

  // bAtBoundary: the part ended at a boundary line, which owns the last
  // line break.
  void End(bool bAtBoundary) {
    if (m_nEncoding == 0) m_base64.Finish(m_out);
    if (m_bPendingBreak && !bAtBoundary) m_out += "\r\n";
    m_bPendingBreak = false;
    Drain();
  }

 private:
  void TextLine(std::string_view line, bool complete, bool bQuotedPrintable) {
    if (m_bPendingBreak) m_out += "\r\n";
    m_bPendingBreak = false;
    if (!bQuotedPrintable) {
      m_out += line;
      m_bPendingBreak = complete;
      return;
    }
    bool bHard = DecodeQuotedPrintableLine(line, m_out);
    m_bPendingBreak = complete && bHard;
  }
  void Drain() {
    if (!m_out.empty()) m_sink.Write(m_out);
    m_out.clear();
  }

  int m_nEncoding;
  CByteSink& m_sink;
  CBase64Decoder m_base64;
  CUuDecoder m_uu;
  std::string& m_out;
  bool m_bPendingBreak = false;
};

// A base64 text part without a name is text to show, not a file to save.
void ClassifyPart(CMimeHeaders& h) {
  if (h.encoding == 0 && h.textType && h.partName.IsEmpty() && !h.attachmentDisposition) h.attachmentPart = 0;
}

void CopyList(const std::vector<CString>& from, CStringList& to) {
  for (const CString& s : from) to.AddTail(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// One parse: the record being built and every file made for it.

struct CMimeParser::Impl {
  enum class LineKind { Data, Delimiter, Close };

  Impl(CMimeLineSource& src, CMailMsg& msg, const CMimeHeaders& headers, Buffers& bufs)
      : source(src), record(msg), message(headers), buffers(bufs), body(bufs.body, bufs.spill, bufs.file) {}

  CMimeLineSource& source;
  CMailMsg& record;
  const CMimeHeaders& message;
  Buffers& buffers;
  CBodyText body;
  std::vector<std::unique_ptr<COutFile>> files;
  std::vector<std::string> stack;  // "--" + boundary, outermost first
  size_t level = 0;                // stack index of the last boundary line
  bool failed = false;

  LineKind Classify(std::string_view line) {
    if (line.size() < 2 || line[0] != '-' || line[1] != '-') return LineKind::Data;
    for (size_t i = stack.size(); i-- > 0;) {
      const std::string& delim = stack[i];
      if (line.substr(0, delim.size()) != delim) continue;
      std::string_view rest = line.substr(delim.size());
      LineKind kind = LineKind::Data;
      if (AllBlank(rest))
        kind = LineKind::Delimiter;
      else if (rest.substr(0, 2) == "--" && AllBlank(rest.substr(2)))
        kind = LineKind::Close;
      if (kind == LineKind::Data) continue;
      level = i;
      return kind;
    }
    return LineKind::Data;
  }

  // Feeds lines to the decoder (when given) until a boundary line or the end;
  // returns what ended it (Data for the end of the input).
  LineKind Pump(CPartDecoder* decoder) {
    std::string_view line;
    bool complete = true;
    bool atLineStart = true;
    while (source.ReadLine(line, complete)) {
      if (atLineStart) {
        LineKind kind = stack.empty() ? LineKind::Data : Classify(line);
        if (kind != LineKind::Data && complete) {
          if (decoder) decoder->End(true);
          return kind;
        }
      }
      if (decoder) decoder->Line(line, complete);
      atLineStart = complete;
    }
    if (source.Failed()) failed = true;
    if (decoder) decoder->End(false);
    return LineKind::Data;
  }

  void TextPart(const CMimeHeaders& part, LineKind& next) {
    body.StartLine();
    body.Write({});
    if (!part.textType) {
      CPartDecoder decoder(part.encoding, body, buffers.decoded);
      next = Pump(&decoder);
      return;
    }
    CPartText text(body, part.messageType ? CPartText::Kind::Message : CPartText::Kind::Text,
                   part.charsetName, buffers.part);
    CPartDecoder decoder(part.encoding, text, buffers.decoded);
    next = Pump(&decoder);
    text.End();
  }

  CString AttachmentName(const CMimeHeaders& part, int index) {
    CString name = part.partName;
    if (name.IsEmpty() && index == 1) name = message.partName;
    if (name.IsEmpty()) name.Format("ATTACH%d.___", index);
    // Two parts of one name are both kept: the later one gets a number.
    if (record.FindAttachment(name)) {
      CString base = name, ext;
      int dot = name.ReverseFind('.');
      if (dot > 0) {
        base = name.Left(dot);
        ext = name.Mid(dot);
      }
      for (int n = 2; record.FindAttachment(name); ++n) name.Format("%s_%d%s", base.c_str(), n, ext.c_str());
    }
    return name;
  }

  // A part decoded into an attachment file of its own.
  void AttachmentPart(const CMimeHeaders& part, int index, LineKind& next) {
    auto att = std::make_unique<CAttachm>();
    att->name = AttachmentName(part, index);
    for (const auto& line : part.lines) att->headerLines.AddTail(CString(line));
    att->attachmentPart = part.attachmentPart;
    att->charset = part.charset;
    att->encoding = part.encoding;
    att->CreateFile();
    auto out = std::make_unique<COutFile>(buffers.file);
    if (att->file.IsEmpty() || !out->Open(att->file)) {
      failed = true;
      next = Pump(nullptr);
      return;
    }
    CFileSink sink(*out);
    CPartDecoder decoder(part.encoding, sink, buffers.decoded);
    next = Pump(&decoder);
    att->size = static_cast<LONG>(out->Size());
    if (!out->Commit()) failed = true;
    files.push_back(std::move(out));
    record.SetAttachment(att.release());
  }

  void Leaf(const CMimeHeaders& part, int index, LineKind& next) {
    if (!part.attachmentPart && (index == 1 || part.partName.IsEmpty())) {
      if (index == 1) {
        record.attachmentPart = part.attachmentPart;
        record.encoding = part.encoding;
      }
      TextPart(part, next);
    } else {
      AttachmentPart(part, index, next);
    }
  }

  void Multipart() {
    stack.push_back("--" + message.boundary);
    // The preamble is not shown, unless no boundary ever comes: then the
    // whole body is text.
    LineKind next;
    {
      CPartDecoder decoder(3, body, buffers.decoded);
      next = Pump(&decoder);
    }
    if (next == LineKind::Data) return;
    body.Clear();
    int index = 0;
    auto isDelimiter = [this](std::string_view line) { return Classify(line) != LineKind::Data; };
    while (!failed) {
      if (next == LineKind::Data) return;
      if (next == LineKind::Close) {
        stack.resize(level);
        if (stack.empty()) return;  // the epilogue is not shown
        next = Pump(nullptr);
        continue;
      }
      stack.resize(level + 1);
      CMimeHeaders part;
      ReadMimeHeaderBlock(source, part, isDelimiter);
      ClassifyPart(part);
      if (part.multipart && !part.boundary.empty() && stack.size() < kMaxNesting) {
        stack.push_back("--" + part.boundary);
        next = Pump(nullptr);
        continue;
      }
      Leaf(part, ++index, next);
    }
  }

  void SinglePart() {
    if (message.attachmentPart) {
      LineKind next;
      AttachmentPart(message, 1, next);
      return;
    }
    CPartDecoder decoder(message.encoding, body, buffers.decoded);
    body.Write({});
    Pump(&decoder);
  }

  void DiscardFiles() {
    for (auto& file : files) file->Discard();
    body.DiscardFile();
  }
};

// ---------------------------------------------------------------------------

CMimeParser::CMimeParser(CPopServer* folder) : m_pFolder(folder), m_pBuffers(std::make_unique<Buffers>()) {}
CMimeParser::~CMimeParser() = default;

namespace {

void FillRecord(CMailMsg& msg, const CMimeHeaders& h, const CString& key, BOOL bLeaveOnServer) {
  CopyList(h.toList, msg.toList);
  CopyList(h.ccList, msg.ccList);
  for (const auto& line : h.lines) msg.headerLines.AddTail(CString(line));
  msg.id = key;
  msg.subject = h.subject;
  msg.from = h.from;
  msg.fromAddress = h.fromAddress;
  msg.partName = h.partName;
  msg.date = CMimeParser::NormalizeDate(h.date);
  msg.mime = h.mime;
  msg.multipart = h.multipart;
  msg.attachmentPart = h.attachmentPart;
  msg.charset = h.charset;
  msg.encoding = h.encoding;
  msg.boundary = CString(h.boundary);
  msg.serverRef = bLeaveOnServer ? 1 : 0;
  msg.filtered = 0;
  msg.read = 0;
}

}  // namespace

CMimeParser::Result CMimeParser::ParseMessage(const char* path, const CString& fallbackKey,
                                              CMailMsg** ppReplaced) {
  CMimeFileSource source(&m_pBuffers->read);
  if (ppReplaced) *ppReplaced = nullptr;
  m_pRecord = nullptr;
  if (!source.Open(path)) return Result::Failed;
  return Parse(source, fallbackKey, ppReplaced);
}

CMimeParser::Result CMimeParser::ParseMessageBytes(std::string_view bytes, const CString& fallbackKey,
                                                   CMailMsg** ppReplaced) {
  CMimeMemorySource source(bytes);
  return Parse(source, fallbackKey, ppReplaced);
}

CMimeParser::Result CMimeParser::Parse(CMimeLineSource& source, const CString& fallbackKey,
                                       CMailMsg** ppReplaced) {
  if (ppReplaced) *ppReplaced = nullptr;
  m_pRecord = nullptr;
  CMimeHeaders h;
  ReadMimeHeaderBlock(source, h);
  ClassifyPart(h);
  CString key = h.hasMessageId ? h.messageId : fallbackKey;
  if (key.IsEmpty()) return Result::NoKey;
  m_pFolder->LoadIfNeeded();
  CMailMsg* existing = m_pFolder->FindMessage(key);
  if (existing && existing->IsDownloaded()) return Result::AlreadyStored;

  auto msg = std::make_unique<CMailMsg>();
  FillRecord(*msg, h, key, m_bLeaveOnServer);
  Impl parse(source, *msg, h, *m_pBuffers);
  if (h.multipart && !h.boundary.empty())
    parse.Multipart();
  else
    parse.SinglePart();
  if (source.Failed()) parse.failed = true;
  if (!parse.failed && parse.body.Used() && !parse.body.StoreInto(*msg)) parse.failed = true;
  if (parse.failed) {
    parse.DiscardFiles();
    return Result::Failed;
  }
  msg->hasAttachments = msg->attachments.IsEmpty() ? 0 : 1;
  msg->bodyRetrieved = 1;
  msg->UpdateSizeText();
  if (existing) {
    m_pFolder->RemoveMessage(existing);
    if (ppReplaced)
      *ppReplaced = existing;
    else
      delete existing;
  }
  m_pRecord = msg.get();
  m_pFolder->AddMessage(msg.release());
  m_pFolder->newMail = 1;
  return Result::Stored;
}

BOOL CMimeParser::ParseHeaders(const std::vector<std::string>& lines, const CString& fallbackKey) {
  m_pRecord = nullptr;
  CMimeVectorSource source(lines);
  CMimeHeaders h;
  ReadMimeHeaderBlock(source, h);
  ClassifyPart(h);
  CString key = h.hasMessageId ? h.messageId : fallbackKey;
  if (h.lines.empty() || key.IsEmpty()) return FALSE;
  m_pFolder->LoadIfNeeded();
  if (m_pFolder->FindMessage(key)) return TRUE;
  auto msg = std::make_unique<CMailMsg>();
  FillRecord(*msg, h, key, m_bLeaveOnServer);
  msg->hasAttachments = 0;
  msg->bodyRetrieved = 0;
  m_pRecord = msg.get();
  m_pFolder->AddMessage(msg.release());
  m_pFolder->newMail = 1;
  return TRUE;
}

CString CMimeParser::MakeKey(const std::vector<std::string>& lines, const CString& fallbackKey) {
  CMimeVectorSource source(lines);
  CMimeHeaders h;
  ReadMimeHeaderBlock(source, h);
  return h.hasMessageId ? h.messageId : fallbackKey;
}

// ---------------------------------------------------------------------------
// Addresses and dates

void CMimeParser::ExtractAddress(CString& text) {
  std::string s = text.str();
  size_t start = s.find_first_not_of(" \t");
  s = start == std::string::npos ? std::string() : s.substr(start);
  if (s.find('@') == std::string::npos) {
    text.Empty();
    return;
  }
  size_t q = s.find('"');
  if (q != std::string::npos) {
    size_t q2 = s.find('"', q + 1);
    s = s.substr(0, q) + (q2 != std::string::npos ? s.substr(q2 + 1) : std::string());
  }
  size_t p = s.find('(');
  if (p != std::string::npos) {
    size_t r = s.rfind(')');
    s = s.substr(0, p) + (r != std::string::npos && r > p ? s.substr(r + 1) : std::string());
  }
  size_t lt = s.find('<');
  if (lt != std::string::npos) {
    s = s.substr(lt + 1);
    size_t gt = s.find('>');
    if (gt != std::string::npos) s = s.substr(0, gt);
  }
  size_t first = s.find_first_not_of(" \t");
  size_t last = s.find_last_not_of(" \t");
  text = first == std::string::npos ? CString() : CString(s.substr(first, last - first + 1));
}

void CMimeParser::SplitAddresses(const CString& text, CStringList& out) {
  const std::string& s = text.str();
  std::string piece;
  bool inQuote = false;
  int angle = 0, comment = 0;
  auto take = [&] {
    CString address(piece);
    ExtractAddress(address);
    if (!address.IsEmpty()) out.AddTail(address);
    piece.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char ch = s[i];
    if (inQuote) {
      if (ch == '\\' && i + 1 < s.size()) {
        piece += ch;
        ch = s[++i];
      } else if (ch == '"') {
        inQuote = false;
      }
    } else if (ch == '"') {
      inQuote = true;
    } else if (ch == '(') {
      ++comment;
    } else if (ch == ')' && comment > 0) {
      --comment;
    } else if (ch == '<' && comment == 0) {
      ++angle;
    } else if (ch == '>' && angle > 0 && comment == 0) {
      --angle;
    } else if (ch == ',' && angle == 0 && comment == 0) {
      take();
      continue;
    }
    piece += ch;
  }
  take();
}

CString CMimeParser::NormalizeDate(const CString& date) {
  const CString blanks("          ");
  if (date.IsEmpty()) return blanks;
  std::string s = date.str();
  size_t comma = s.find(',');
  size_t i = comma == std::string::npos ? 0 : comma + 1;
  auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
  auto isLetter = [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); };
  auto skipBlanks = [&] {
    while (i < s.size() && IsBlank(s[i])) ++i;
  };
  // Reads a run of accepted characters up to a blank; false on anything else.
  auto field = [&](auto accept, std::string& out) {
    skipBlanks();
    while (i < s.size() && !IsBlank(s[i])) {
      if (!accept(s[i])) return false;
      out += s[i++];
    }
    return true;
  };
  std::string day, month, year, time;
  if (!field(isDigit, day) || !field(isLetter, month) || !field(isDigit, year)) return blanks;
  skipBlanks();
  while (i < s.size() && (isDigit(s[i]) || s[i] == ':')) time += s[i++];
  if (day.size() == 1) day = "0" + day;
  if (year.size() == 4) year = year.substr(2);
  // A one-digit hour keeps the columns of "hh:mm:ss" in line.
  if (time.size() > 1 && time[1] == ':') time = "0" + time;
  std::string m = CString(month).str();
  for (char& ch : m)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  const char* number = "";
  char c1 = m.size() > 1 ? m[1] : 0, c2 = m.size() > 2 ? m[2] : 0;
  switch (m.empty() ? 0 : m[0]) {
    case 'f':
      number = "02";
      break;
    case 'j':
      number = c1 == 'a' ? "01" : c2 == 'n' ? "06" : "07";
      break;
    case 'm':
      number = c2 == 'r' ? "03" : "05";
      break;
    case 'n':
      number = "11";
      break;
    case 'o':
      number = "10";
      break;
    case 's':
      number = "09";
      break;
    case 'd':
      number = "12";
      break;
    case 'a':
      number = c1 == 'p' ? "04" : "08";
      break;
    default:
      break;
  }
  std::string out =
      std::string(number).substr(0, 2) + "/" + day.substr(0, 2) + "/" + year.substr(0, 2) + " " + time;
  return CString(out);
}
