#pragma once
// A line-oriented text file bound to one path (CR LF in the file, LF in
// memory): read whole into one string or into a list of lines, or written as
// a whole. Each operation opens the file and closes it before it returns.

#include "platform/core/File.h"
#include "platform/core/String.h"

class CStringList;

class CTextFile : public CStdioFile {
 public:
  explicit CTextFile(const CString& strPath) : m_strPath(strPath) {}

  // Empties strOut and appends every line, with pszSeparator between a line
  // and the text before it (empty lines before the first non-empty one add
  // nothing). FALSE, showing nothing, when the file cannot be opened.
  BOOL ReadText(CString& strOut, const char* pszSeparator);

  // Empties the list and appends every line. Lines of any length stay
  // whole. "Cannot open file." and FALSE when the file cannot be opened.
  BOOL ReadLines(CStringList& list);

  // Replaces the file's content with strText, CR characters removed (each LF
  // becomes CR LF in the file). The new content is written beside the file
  // and renamed over it, so a failure leaves the old file whole. "Cannot open
  // file." and FALSE when it cannot be written.
  BOOL WriteText(CString strText);

 private:
  CString m_strPath;
};
