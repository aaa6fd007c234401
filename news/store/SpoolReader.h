#pragma once
// CSpoolReader: the lines of a header spool file, each whole however long
// (an overview line can run to many kilobytes), read in large blocks. A line
// longer than kMaxLine cannot be a header worth keeping: it is skipped and
// counted, never cut.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class CSpoolReader {
 public:
  static constexpr size_t kMaxLine = 1 << 20;

  // Reads from the open file, which stays the caller's.
  explicit CSpoolReader(std::FILE* pFile) : m_pFile(pFile) {}

  // The next line without its line end (LF or CR LF) and with a doubled
  // leading dot made single; bEndLine is set for the line "." alone. FALSE
  // at the end of the file. The view is valid until the next call.
  bool ReadLine(std::string_view& line, bool& bEndLine);

  int GetOverlongLines() const { return m_nOverlong; }
  // A read error happened (the rest of the file was not seen).
  bool Failed() const { return m_bFailed; }

 private:
  bool Fill();

  std::FILE* m_pFile;
  std::string m_buffer;
  size_t m_nPos = 0;
  bool m_bEof = false;
  bool m_bFailed = false;
  int m_nOverlong = 0;
};
