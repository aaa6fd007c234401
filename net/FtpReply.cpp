#include "net/FtpReply.h"

#include <cstring>

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The line from p holds a reply code: three digits, then the end of the line
// or any character.
bool HasCode(const char* p, size_t nLineLength) {
  return nLineLength >= 3 && IsDigit(p[0]) && IsDigit(p[1]) && IsDigit(p[2]);
}

int ClassOf(char chFirst) {
  switch (chFirst) {
    case '1':
    case '3':
      return FTP_REPLY_PRELIMINARY;
    case '2':
      return FTP_REPLY_OK;
    case '4':
    case '5':
      return FTP_REPLY_ERROR;
    default:
      return FTP_REPLY_UNRECOGNISED;
  }
}

std::string WithoutLineEnd(const char* p, size_t n) {
  while (n > 0 && (p[n - 1] == '\n' || p[n - 1] == '\r')) --n;
  return std::string(p, n);
}

// The end of the line that starts at pos (one past its LF), or 0 when the
// line is not whole yet.
size_t LineEnd(const char* pData, size_t nLength, size_t pos) {
  const void* lf = std::memchr(pData + pos, '\n', nLength - pos);
  return lf ? static_cast<size_t>(static_cast<const char*>(lf) - pData) + 1 : 0;
}

}  // namespace

std::string CFtpReply::Message() const {
  if (strLastLine.size() <= 3) return std::string();
  return strLastLine.substr(4);
}

size_t FtpReadReply(const char* pData, size_t nLength, CFtpReply& reply) {
  reply = CFtpReply();
  size_t pos = 0;
  while (pos < nLength) {
    size_t end = LineEnd(pData, nLength, pos);
    if (end == 0) break;
    const char* line = pData + pos;
    if (!HasCode(line, end - pos)) {
      pos = end;  // noise between replies
      continue;
    }
    size_t last = pos;
    if (end - pos > 3 && line[3] == '-') {
      // A multi-line reply ends with the line that repeats the code without
      // the hyphen; lines in between may hold anything, digits included.
      bool bFound = false;
      for (size_t next = end; next < nLength;) {
        size_t nextEnd = LineEnd(pData, nLength, next);
        if (nextEnd == 0) break;
        const char* p = pData + next;
        if (nextEnd - next >= 3 && std::memcmp(p, line, 3) == 0 && (nextEnd - next == 3 || p[3] != '-')) {
          last = next;
          end = nextEnd;
          bFound = true;
          break;
        }
        next = nextEnd;
      }
      if (!bFound) {
        if (nLength - pos <= kMaxFtpReply) return pos;
        reply.nClass = FTP_REPLY_UNRECOGNISED;
        return nLength;
      }
    }
    reply.nCode = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    reply.nClass = ClassOf(line[0]);
    reply.strText.assign(line, end - pos);
    reply.strLastLine = WithoutLineEnd(pData + last, end - last);
    return end;
  }
  // Only part of a line is left; a line that never ends is dropped.
  if (nLength - pos > kMaxFtpReply) {
    reply.nClass = FTP_REPLY_UNRECOGNISED;
    return nLength;
  }
  return pos;
}

BOOL FtpReadListingLine(const char* pData, size_t nLength, size_t& nPos, CString& strLine) {
  if (nPos >= nLength) return FALSE;
  const void* lf = std::memchr(pData + nPos, '\n', nLength - nPos);
  size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - pData) + 1 : nLength;
  strLine = CString(pData + nPos, static_cast<int>(end - nPos));
  nPos = end;
  return TRUE;
}
