/*
 * Reads and writes the whole text of one file through CStdioFile text mode. Each method opens the
 * file itself and closes it before returning on success; on a file exception it aborts the file
 * and returns FALSE.
 */
#include "shell/TextFile.h"

#include "platform/core/Collections.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Home.h"
#include "platform/ui/MessageBox.h"
#include "shell/ShellStrings.h"

BOOL CTextFile::ReadText(CString& strOut, const char* pszSeparator) {
  if (!Open(m_strPath, modeRead | typeText)) return FALSE;
  strOut.Empty();
  CString strLine;
  try {
    while (ReadString(strLine)) {
      if (!strOut.IsEmpty()) strOut += pszSeparator;
      strOut += strLine;
    }
  } catch (CFileException* e) {
    e->Delete();
    // Abort closes the file without throwing again, so no open handle is left behind after the
    // failure.
    Abort();
    return FALSE;
  }
  Close();
  return TRUE;
}

BOOL CTextFile::ReadLines(CStringList& list) {
  if (!Open(m_strPath, modeRead | typeText)) {
    AfxMessageBox(IDS_CANNOT_OPEN_FILE);
    return FALSE;
  }
  list.RemoveAll();
  CString strLine;
  try {
    while (ReadString(strLine)) list.AddTail(strLine);
  } catch (CFileException* e) {
    e->Delete();
    Abort();
    return FALSE;
  }
  Close();
  return TRUE;
}

BOOL CTextFile::WriteText(CString strText) {
  // strText is a copy, so removing CR here leaves the caller's string as it was.
  strText.Remove('\r');
  CAtomicFileWriter writer(m_strPath);
  BOOL bWritten = FALSE;
  if (writer.Open() && Open(writer.GetTempPath(), modeCreate | modeWrite | typeText)) {
    try {
      WriteString(strText);
      Close();
      bWritten = writer.Commit();
    } catch (CFileException* e) {
      e->Delete();
      Abort();
    }
  }
  if (!bWritten) AfxMessageBox(IDS_CANNOT_OPEN_FILE);
  return bWritten;
}
