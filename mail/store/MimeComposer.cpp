#include "mail/store/MimeComposer.h"

#include <cstring>
#include <string_view>

#include "mail/store/Attachm.h"
#include "mail/store/Codec.h"
#include "mail/store/MailMsg.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"

namespace {

// The store keeps a message's date as "MM/DD/YY hh:mm:ss", which is no date
// a mail reader understands (RFC 5322 §3.3): such a line stays off the wire.
bool IsStoreDateLine(std::string_view line) {
  return line.starts_with("Date: ") && line.find('/') != std::string_view::npos;
}

constexpr size_t kFlushSize = 65536;
constexpr char kBodyPartName[] = "msgbody.txt";

// The run-time library's rand(): a linear congruential generator giving
// 0..32767.
struct BoundaryRandom {
  unsigned int state = 0;
  bool seeded = false;
  int Next() {
    if (!seeded) {
      state = static_cast<unsigned int>(CTime::GetCurrentTime().GetTime()) ^ GetTickCount();
      seeded = true;
    }
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};
BoundaryRandom g_boundaryRandom;

// A header line or name that would end its line early: the rest would become
// header lines or parts of its own.
bool BreaksStructure(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

// RFC 5322 §2.1.1: a line holds at most 998 characters before its CR LF.
constexpr size_t kMaxLineLength = 998;

// What a body text needs on the wire.
struct TextShape {
  bool eightBit = false;       // bytes above 127
  bool needsEncoding = false;  // 8-bit bytes, NULs or lines too long for SMTP
};

TextShape ShapeOf(std::string_view text) {
  TextShape shape;
  size_t column = 0;
  for (char ch : text) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (ch == '\n' || ch == '\r') {
      column = 0;
      continue;
    }
    if (u >= 0x80) shape.eightBit = true;
    if (u >= 0x80 || u == 0 || ++column > kMaxLineLength) shape.needsEncoding = true;
  }
  return shape;
}

// RFC 3629: well-formed UTF-8 (no overlong forms, no surrogates, nothing
// past U+10FFFF).
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0 || (n == 1 && c < 0xC2) || (n == 3 && c > 0xF4)) return false;
    if (n > 0 && i + static_cast<size_t>(n) >= text.size()) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    if (n == 2) {
      unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return false;
    }
    if (n == 3) {
      unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return false;
    }
    i += static_cast<size_t>(n) + 1;
  }
  return true;
}

// The charset a body's bytes are in: the program's text is UTF-8 where the
// bytes are well-formed UTF-8, else Windows-1252.
const char* CharsetOf(std::string_view text, const TextShape& shape) {
  if (!shape.eightBit) return "us-ascii";
  return IsUtf8(text) ? "utf-8" : "windows-1252";
}

// A name as an RFC 2045 quoted string: '"' and '\' are escaped.
std::string Quoted(const CString& name) {
  std::string out = "\"";
  for (char ch : name.str()) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  out += '"';
  return out;
}

}  // namespace

CMimeComposer::CMimeComposer(CMailMsg* pRecord) : record(pRecord) {
  if (!g_MailboxSection.IsEmpty())
    m_nEncode =
        static_cast<int>(GetPrivateProfileInt(g_MailboxSection, "Encode", encodeBase64, g_ProfileFile));
}

CMimeComposer::~CMimeComposer() = default;

void CMimeComposer::SeedBoundaries(unsigned int nSeed) {
  g_boundaryRandom.state = nSeed;
  g_boundaryRandom.seeded = true;
}

CString CMimeComposer::MakeBoundary() {
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += static_cast<char>('a' + static_cast<int>(g_boundaryRandom.Next() * 0.00076296274f));
  return CString(text);
}

BOOL CMimeComposer::WriteMessage() {
  if (m_bWritten || !record) return FALSE;
  m_bWritten = true;
  CString base = g_SendMailPath;
  if (base.IsEmpty() && !g_MailboxDir.IsEmpty()) base = AfxPathJoin(g_MailboxDir, "sendmail.tmp");
  if (base.IsEmpty()) return FALSE;
  m_spool = std::make_unique<CAtomicFileWriter>(base);
  bool ok = m_spool->Open() && WriteHeaders() && WriteBody();
  if (ok && record->hasAttachments) {
    POSITION pos = record->attachments.GetStartPosition();
    while (ok && pos) {
      CString name;
      CObject* pObject = nullptr;
      record->attachments.GetNextAssoc(pos, name, pObject);
      ok = WriteAttachment(*static_cast<CAttachm*>(pObject));
    }
  }
  if (ok && record->multipart) ok = Put("\r\n--" + boundary.str() + "--\r\n");
  ok = ok && Flush();
  if (!ok) {
    m_spool.reset();
    return FALSE;
  }
  m_spoolPath = m_spool->GetTempPath();
  return TRUE;
}

bool CMimeComposer::WriteHeaders() {
  POSITION pos = record->headerLines.GetHeadPosition();
  while (pos) {
    std::string_view line = record->headerLines.GetNext(pos).view();
    // Lines of received mail keep their line end.
    if (line.ends_with("\r\n"))
      line.remove_suffix(2);
    else if (line.ends_with('\n'))
      line.remove_suffix(1);
    if (line.empty() || IsStoreDateLine(line)) continue;
    if (BreaksStructure(line)) return false;
    Put(line.data(), line.size());
    Put("\r\n", 2);
  }
  Put("MIME-Version: 1.0\r\n", 19);
  if (record->multipart) {
    boundary = MakeBoundary();
    Put("Content-Type: multipart/mixed; boundary=\"" + boundary.str() + "\"\r\n");
    Put("\r\nThis is a multi-part message in MIME format.\r\n");
  }
  return !m_bFailed;
}

bool CMimeComposer::WriteBody() {
  CString name = record->partName.IsEmpty() ? CString(kBodyPartName) : record->partName;
  if (BreaksStructure(name.view())) return false;
  bool bLoaded = !record->body;
  if (!record->LoadBody()) return false;
  std::string_view text;
  if (record->body && record->bodySize > 1)
    text = std::string_view(record->body.get(), static_cast<size_t>(record->bodySize - 1));
  // The body is labelled with the charset it is in; 8-bit text or lines too
  // long for SMTP go as quoted-printable (RFC 2045 §6.7).
  TextShape shape = ShapeOf(text);
  WritePartHeader(name, Kind::Text, CharsetOf(text, shape), shape.needsEncoding);
  if (shape.needsEncoding)
    Put(EncodeQuotedPrintable(text));
  else
    Put(text.data(), text.size());
  if (bLoaded) record->UnloadBody();
  return !m_bFailed;
}

void CMimeComposer::WritePartHeader(const CString& name, Kind kind, const char* pszCharset,
                                    bool bQuotedPrintable) {
  if (record->multipart) Put("\r\n--" + boundary.str() + "\r\n");
  if (kind == Kind::Text) {
    std::string type = std::string("Content-Type: text/plain; charset=") + pszCharset;
    if (name == kBodyPartName)
      Put(type + "\r\n");
    else
      Put(type + "; name=" + Quoted(name) + "\r\n");
    if (bQuotedPrintable) Put("Content-Transfer-Encoding: quoted-printable\r\n");
  } else {
    Put("Content-Type: application/octet-stream; name=" + Quoted(name) + "\r\n");
    Put(m_nEncode == encodeUuencode ? "Content-Transfer-Encoding: x-uuencode\r\n"
                                    : "Content-Transfer-Encoding: base64\r\n");
    Put("Content-Disposition: attachment; filename=" + Quoted(name) + "\r\n");
  }
  Put("\r\n", 2);
}

bool CMimeComposer::WriteAttachment(const CAttachm& attachm) {
  if (BreaksStructure(attachm.name.view()) || attachm.file.IsEmpty()) return false;
  CFile file;
  if (!file.Open(attachm.file, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return false;
  try {
    // Text when every byte is printable ASCII, CR, LF or TAB and no line is
    // too long for SMTP; anything else is encoded.
    Kind kind = Kind::Text;
    char buf[4096];
    size_t column = 0;
    for (UINT got; kind == Kind::Text && (got = file.Read(buf, sizeof buf)) > 0;) {
      for (UINT i = 0; i < got; ++i) {
        unsigned char ch = static_cast<unsigned char>(buf[i]);
        column = ch == '\r' || ch == '\n' ? 0 : column + 1;
        if (((ch < 32 || ch > 126) && ch != '\r' && ch != '\n' && ch != '\t') || column > kMaxLineLength) {
          kind = Kind::Data;
          break;
        }
      }
    }
    file.SeekToBegin();
    WritePartHeader(attachm.name, kind);
    if (kind == Kind::Text) {
      for (UINT got; (got = file.Read(buf, sizeof buf)) > 0;) Put(buf, got);
    } else if (m_nEncode == encodeUuencode) {
      CUuEncoder encoder;
      std::string text;
      encoder.Begin(attachm.name.view(), text);
      for (UINT got; (got = file.Read(buf, 1500)) > 0; text.clear()) {
        encoder.Encode(buf, got, text);
        Put(text);
      }
      encoder.Finish(text);
      Put(text);
    } else {
      CBase64Encoder encoder;
      std::string text;
      for (UINT got; (got = file.Read(buf, 1500)) > 0; text.clear()) {
        encoder.Encode(buf, got, text);
        Put(text);
      }
      encoder.Finish(text);
      Put(text);
    }
    file.Close();
  } catch (CFileException* e) {
    e->Delete();
    return false;
  }
  return !m_bFailed;
}

bool CMimeComposer::Put(const char* pData, size_t nCount) {
  m_out.append(pData, nCount);
  if (m_out.size() >= kFlushSize) return Flush();
  return !m_bFailed;
}

bool CMimeComposer::Flush() {
  if (!m_bFailed && !m_out.empty()) {
    if (!m_spool->Write(m_out.data(), m_out.size())) m_bFailed = true;
    length += static_cast<int>(m_out.size());
  }
  m_out.clear();
  return !m_bFailed;
}
