#pragma once
// CMimeComposer: writes the wire text of one outgoing message into a spool
// file, from which the SMTP client streams it after DATA: the record's header
// lines (without a "Date: " line in the store's "MM/DD/YY" form),
// "MIME-Version: 1.0", the body as text/plain
// (labelled with the charset its bytes are in, and quoted-printable when it
// has 8-bit bytes or lines longer than 998 octets) and, for a multipart
// record, a multipart/mixed structure whose parts carry the attachment files,
// as plain text or in base64 or uuencode (RFC 2045, 2046).
//
// Every composer writes a spool file of its own, so two send jobs never share
// one; the file goes with the composer. Lines of the spool end in CR LF,
// except uuencoded data, whose lines end in LF (the SMTP client puts every
// line end into CR LF form on the wire).

#include <memory>
#include <string>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CAtomicFileWriter;
class CAttachm;
class CMailMsg;

class CMimeComposer {
 public:
  // Attachment encodings of files that are not plain text (the mailbox
  // setting Encode).
  enum : int { encodeBase64 = 0, encodeUuencode = 1 };

  // record is borrowed and must outlive the composer. Reads Encode from the
  // current mailbox's profile section.
  explicit CMimeComposer(CMailMsg* record);
  // Removes the spool file.
  virtual ~CMimeComposer();
  CMimeComposer(const CMimeComposer&) = delete;
  CMimeComposer& operator=(const CMimeComposer&) = delete;

  // Writes the whole message text into a new spool file named after
  // g_SendMailPath (else "sendmail.tmp" in the mailbox directory) with a
  // unique ending, and records its length. FALSE, with no spool file left,
  // when the file cannot be made or written, the body or an attachment file
  // cannot be read, or a header line or name holds a CR, LF or NUL (which
  // would let it add header lines or parts of its own). Runs once.
  BOOL WriteMessage();

  // The spool file; empty unless WriteMessage succeeded.
  const CString& GetSpoolPath() const { return m_spoolPath; }
  // The spool file's length; 0 unless WriteMessage succeeded.
  int GetLength() const { return length; }
  const CString& GetBoundary() const { return boundary; }

  void SetEncode(int nEncode) { m_nEncode = nEncode; }
  int GetEncode() const { return m_nEncode; }

  // A new boundary: 30 letters from 'a' to 'y' drawn from the boundary
  // generator, which is seeded once from the clock unless a seed was given.
  static CString MakeBoundary();
  static void SeedBoundaries(unsigned int nSeed);

 private:
  enum class Kind { Text, Data };

  bool WriteHeaders();
  bool WriteBody();
  bool WriteAttachment(const CAttachm& attachm);
  // A text part's charset and transfer encoding are given; a data part is
  // always base64 or uuencode.
  void WritePartHeader(const CString& name, Kind kind, const char* pszCharset = "us-ascii",
                       bool bQuotedPrintable = false);
  bool Put(const char* pData, size_t nCount);
  bool Put(const std::string& text) { return Put(text.data(), text.size()); }
  bool Flush();

  int length = 0;
  CMailMsg* record;
  CString boundary;
  int m_nEncode = encodeBase64;
  std::unique_ptr<CAtomicFileWriter> m_spool;
  CString m_spoolPath;
  std::string m_out;  // written text not yet in the file
  bool m_bFailed = false;
  bool m_bWritten = false;
};
