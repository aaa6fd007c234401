/*
 * Starts the program an entry describes and writes its fields to an archive or reads them back in
 * one fixed order; a launch failure is reported to the user.
 */
#include "controls/ApplicationInfo.h"

#include <cstring>

#include "controls/TooltipsButton.h"
#include "platform/core/Archive.h"
#include "platform/core/Home.h"
#include "platform/core/Launch.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/ShellStrings.h"

// The entry owns its button.
CApplicationInfo::~CApplicationInfo() { delete m_pButton; }

void CApplicationInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strApplicationPath << m_strApplicationParameter << m_strWorkingDirectory << m_strDescription
       << m_strMenuItem << m_strName << m_strIconFile << m_nIconIndex << m_nAppletNumber;
  } else {
    // Loading reads the fields in exactly the order storing writes them.
    ar >> m_strApplicationPath >> m_strApplicationParameter >> m_strWorkingDirectory >> m_strDescription >>
        m_strMenuItem >> m_strName >> m_strIconFile >> m_nIconIndex >> m_nAppletNumber;
  }
}

int CApplicationInfo::Launch(CLaunchBar*) {
  // A working directory that is gone does not stop the program: it starts
  // in the current directory instead.
  const char* pszDirectory = nullptr;
  // An empty or missing directory leaves pszDirectory null, so the program does not get a
  // directory of its own.
  if (!m_strWorkingDirectory.IsEmpty() && AfxDirectoryExists(m_strWorkingDirectory))
    pszDirectory = m_strWorkingDirectory;
  int nError = 0;
  if (!AfxLaunchProgram(m_strApplicationPath, AfxSplitCommandLine(m_strApplicationParameter), pszDirectory,
                        &nError)) {
    TRACE("Launch of %s failed: %s\n", m_strApplicationPath.c_str(), std::strerror(nError));
    CString strText;
    // The description is placed as %1 in the failure message.
    AfxFormatString1(strText, IDS_LAUNCH_FAILED, m_strDescription);
    AfxMessageBox(strText);
  }
  // Returns 0 whether the launch worked or not.
  return 0;
}
