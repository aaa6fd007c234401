#pragma once
// Reading FTP server replies (RFC 959 §4.2), for every FTP control client,
// and the lines of a listing, for every data connection that receives one.
//
// A reply is one line "xyz text", or several: "xyz-first line", any lines,
// and a last line that starts with the same code and no hyphen. Only whole
// lines count, so a reply split anywhere by the network reads the same as one
// that came at once. Lines outside a reply that carry no code are noise and
// are skipped. A reply that grows past kMaxFtpReply bytes without ending is
// dropped as unrecognised.

#include <cstddef>
#include <string>

#include "platform/core/String.h"

// Reply classes.
enum : int {
  FTP_REPLY_INCOMPLETE = 0,    // no whole reply yet
  FTP_REPLY_PRELIMINARY = 1,   // 1yz positive preliminary, 3yz positive intermediate
  FTP_REPLY_OK = 2,            // 2yz positive completion
  FTP_REPLY_ERROR = 3,         // 4yz and 5yz
  FTP_REPLY_UNRECOGNISED = 4,  // a code that begins with another digit, or a runaway reply
};

inline constexpr size_t kMaxFtpReply = 64 * 1024;

struct CFtpReply {
  int nClass = FTP_REPLY_INCOMPLETE;
  int nCode = 0;            // the three digits as a number; 0 for a runaway reply
  std::string strLastLine;  // the reply's last line, without its line end
  std::string strText;      // every line of the reply as received, line ends kept

  // 1yz: the command has started and another reply follows.
  bool IsPreliminary() const { return nCode >= 100 && nCode < 200; }
  // The text of the last line after the code and its separator.
  std::string Message() const;
};

// Reads the first whole reply at the start of the data into reply and returns
// how many bytes it took, with any noise before it; the caller drops them.
// When no whole reply is there, reply.nClass is FTP_REPLY_INCOMPLETE and the
// count covers only the noise skipped (often 0).
size_t FtpReadReply(const char* pData, size_t nLength, CFtpReply& reply);

// The next line of a complete listing, from nPos up to and including its
// line feed: TRUE, the line in strLine, nPos after it. A last line without a
// line feed is a line all the same. FALSE, nPos kept, when nothing is left.
BOOL FtpReadListingLine(const char* pData, size_t nLength, size_t& nPos, CString& strLine);
