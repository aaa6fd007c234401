#pragma once
// Transfer encodings of mail bodies: base64 and quoted-printable (RFC 2045)
// and uuencode, each as a decoder fed one line at a time (the MIME parser)
// and an encoder fed blocks of bytes (the composer). Decoders never fail:
// characters they cannot use are skipped, so a damaged part still gives
// whatever bytes can be recovered.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// RFC 2045 §6.8. Line breaks are not data, so a quantum may run on across
// lines. '=' completes the quantum in hand; decoding then starts afresh,
// which also joins base64 pieces that were pasted one after another.
class CBase64Decoder {
 public:
  // Appends the bytes of one line (its line end removed or not) to out.
  void DecodeLine(std::string_view line, std::string& out);
  // Ends the data: a quantum left without its padding still yields the
  // bytes its sextets hold.
  void Finish(std::string& out);
  void Reset() { m_nCount = 0; }

 private:
  // Writes the bytes of the quantum in hand at dst; returns the new end.
  char* FlushTo(char* dst);

  uint8_t m_sextets[4] = {};
  int m_nCount = 0;
};

// RFC 2045 §6.7. Trailing blanks of a line were added in transport and are
// dropped; a line ending in '=' is a soft break and joins the next one;
// "=XX" (either letter case) is the byte XX; any other '=' stays as it is.
// Returns true when the line ended with a hard break, after which the caller
// writes its own line end.
bool DecodeQuotedPrintableLine(std::string_view line, std::string& out);

// Uuencoded data, line by line: "begin" lines are skipped; a line "end", a
// zero length character or the "`" line ends the data. Characters missing at
// the end of a line (blanks stripped in transport) count as zero.
class CUuDecoder {
 public:
  // Appends the bytes of one line to out; false once the data has ended.
  bool DecodeLine(std::string_view line, std::string& out);
  bool IsDone() const { return m_bDone; }
  void Reset() { m_bDone = false; }

 private:
  bool m_bDone = false;
};

// Base64 in lines of nLineLength characters, each break written as lineEnd
// (none after the last characters). The column and any incomplete group run
// on from one Encode call to the next.
class CBase64Encoder {
 public:
  explicit CBase64Encoder(int nLineLength = 76, std::string_view lineEnd = "\r\n")
      : m_nLineLength(nLineLength), m_lineEnd(lineEnd) {}
  void Encode(const void* pData, size_t nCount, std::string& out);
  // Writes the last group with its '=' padding.
  void Finish(std::string& out);

 private:
  void Put(char ch, std::string& out);

  int m_nLineLength;
  std::string m_lineEnd;
  int m_nColumn = 0;
  uint8_t m_pending[3] = {};
  int m_nPending = 0;
};

// Uuencoded lines: "begin <mode> <name>", lines of up to 45 bytes (a length
// character, then four characters per group of three bytes, 0 written as
// '`'), then the "`" line and "end". Each line ends with lineEnd.
class CUuEncoder {
 public:
  explicit CUuEncoder(std::string_view lineEnd = "\n") : m_lineEnd(lineEnd) {}
  void Begin(std::string_view name, std::string& out, std::string_view mode = "777");
  void Encode(const void* pData, size_t nCount, std::string& out);
  // Writes the last short line, the "`" line and "end".
  void Finish(std::string& out);

 private:
  void PutLine(const uint8_t* p, size_t n, std::string& out);

  std::string m_lineEnd;
  uint8_t m_line[45] = {};
  size_t m_nLine = 0;
};

// Quoted-printable text with lines of at most 76 characters: CR LF (or LF)
// in the data is a hard line break written as CR LF; '=', bytes outside
// 33..126 and a blank or tab before a line end are written as "=XX"; longer
// lines get soft breaks.
std::string EncodeQuotedPrintable(std::string_view data);
