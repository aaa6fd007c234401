#pragma once
// The pieces of the MIME parser that read text: line sources over a file or
// a block of memory, and the header block of a message or of a part with the
// fields the store keeps. Used by CMimeParser only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CFile;

// A header value with its RFC 2047 encoded words decoded into the program's
// text (UTF-8), each read in its charset as a body is; white space between
// two encoded words goes, a folded line break with it. Also for the news windows, whose headers carry the
// same words.
std::string MimeDecodeEncodedWords(std::string_view text);

// Lines without their line end (LF, or CR LF), handed out as views that
// stay valid until the next call. A line longer than kMaxPiece comes in
// pieces: complete is false for every piece but the last.
class CMimeLineSource {
 public:
  static constexpr size_t kMaxPiece = 1 << 20;

  virtual ~CMimeLineSource() = default;
  // False at the end of the input (or when it cannot be read: see Failed).
  bool ReadLine(std::string_view& line, bool& complete);
  // The next ReadLine returns this whole line again (a copy is kept).
  void PushBack(std::string_view line);
  virtual bool Failed() const { return false; }

 protected:
  virtual bool ReadRaw(std::string_view& line, bool& complete) = 0;

 private:
  std::string m_pushed;
  std::string m_held;  // the pushed line while it is being read again
  bool m_bPushed = false;
};

class CMimeMemorySource : public CMimeLineSource {
 public:
  explicit CMimeMemorySource(std::string_view bytes) : m_rest(bytes) {}

 protected:
  bool ReadRaw(std::string_view& line, bool& complete) override;

 private:
  std::string_view m_rest;
};

// The block a file source reads into. A parser keeps one for all its
// messages: a fresh block for each costs page faults every time.
struct CMimeReadBuffer {
  std::unique_ptr<char[]> data;
  size_t capacity = 0;
};

class CMimeFileSource : public CMimeLineSource {
 public:
  // buffer (borrowed) is the block to read into; null uses one of its own.
  explicit CMimeFileSource(CMimeReadBuffer* buffer = nullptr);
  ~CMimeFileSource() override;
  BOOL Open(const char* path);
  bool Failed() const override { return m_bFailed; }

 protected:
  bool ReadRaw(std::string_view& line, bool& complete) override;

 private:
  bool Fill();

  std::unique_ptr<CFile> m_file;
  CMimeReadBuffer m_own;
  CMimeReadBuffer* m_buf;
  size_t m_pos = 0;  // the unread bytes are [m_pos, m_end)
  size_t m_end = 0;
  size_t m_nLeft = 0;  // what the file's length says is still to read
  bool m_bEof = false;
  bool m_bFailed = false;
};

class CMimeVectorSource : public CMimeLineSource {
 public:
  explicit CMimeVectorSource(const std::vector<std::string>& lines) : m_lines(lines) {}

 protected:
  bool ReadRaw(std::string_view& line, bool& complete) override;

 private:
  const std::vector<std::string>& m_lines;
  size_t m_next = 0;
};

// What a header block says. The message's own block fills every field; a
// part's block only the raw lines, the name and the content fields.
struct CMimeHeaders {
  std::vector<std::string> lines;  // as received, line ends removed

  CString from;
  CString fromAddress;
  CString subject;
  CString date;
  std::vector<CString> toList;
  std::vector<CString> ccList;
  CString receivedId;
  CString messageId;  // receivedId + the Message-ID text; empty without one
  bool hasMessageId = false;

  CString partName;
  bool mime = false;
  bool multipart = false;
  std::string boundary;
  bool textType = true;  // text/*, message/* or no Content-Type
  bool messageType = false;  // message/*: a message of its own, with its own header
  bool attachmentDisposition = false;
  WORD attachmentPart = 0;
  WORD charset = 0;         // 0 US-ASCII, 1 ISO-8859-1
  std::string charsetName;  // as the Content-Type declares it; not kept in the record
  WORD encoding = 3;        // 0 base64, 1 uuencode, 2 quoted-printable, 3 none
};

// Reads a header block: lines up to the empty line that ends it (consumed),
// the end of the input, or a line that cannot belong to a header (left for
// the body). A line for which isDelimiter (when given) is true also ends the
// block and is left for the caller.
void ReadMimeHeaderBlock(CMimeLineSource& source, CMimeHeaders& headers,
                         const std::function<bool(std::string_view)>& isDelimiter = {});

// The value of a Content-Type or Content-Disposition parameter (quoted or
// not), searched without regard to case; empty when absent.
std::string MimeParameter(std::string_view value, std::string_view name);

// A file name parameter ("name" of Content-Type, "filename" of
// Content-Disposition) decoded: the RFC 2231 forms (name*=charset''text,
// continuations name*0, name*1* ...) win over the plain one; a plain value
// has its RFC 2047 encoded words decoded. The name is read in its charset
// as a body is, into UTF-8. Empty when absent.
std::string MimeFileNameParameter(std::string_view value, std::string_view name);

// A file name from a message reduced to a plain name: the text after the
// last '/' or '\', without control characters, trimmed.
CString PlainAttachmentName(const CString& name);
