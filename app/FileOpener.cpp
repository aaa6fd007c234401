/*
 * Decides a local file's kind and opens it by that kind. GetFileKind tries the user's helper
 * applications, the built-in extension table, the desktop's association and finally the
 * Association dialog, in that order. OpenFile then sends sounds, text, HTML and pictures to
 * viewers inside the program, and FILEKIND_HELPER to RunHelper. RunHelper refuses program files,
 * builds the argument vector with BuildHelperArguments and launches only after the user says Yes.
 * The helper-application functions pass straight through to the web settings' helper table, and
 * InstallFileOpenerServices publishes all of this through the services table.
 */
#include "app/FileOpener.h"

#include <cstring>

#include "controls/GraphicViewerDlg.h"
#include "net/Url.h"
#include "net/WholeFile.h"
#include "platform/core/Desktop.h"
#include "platform/core/Launch.h"
#include "platform/core/StringTable.h"
#include "platform/sound/Sound.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/ExternalBrowser.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"
#include "web/WebDialogs.h"
#include "web/WebSettings.h"
#include "web/store/WebHelperTable.h"

namespace {

// The built-in kinds, searched in order; the first equal extension wins.
struct KindRow {
  const char* pszExtension;
  int nKind;
};
// The null extension ends the scan in GetFileKind.
constexpr KindRow kKindTable[] = {
    {"txt", FILEKIND_TEXT},   {"asc", FILEKIND_TEXT}, {"bat", FILEKIND_TEXT}, {"htm", FILEKIND_HTML},
    {"html", FILEKIND_HTML},  {"gif", FILEKIND_GIF},  {"jpg", FILEKIND_JPEG}, {"jpeg", FILEKIND_JPEG},
    {"jpe", FILEKIND_JPEG},   {"xbm", FILEKIND_XBM},  {"bmp", FILEKIND_BMP},  {"dib", FILEKIND_BMP},
    {"au", FILEKIND_AU},      {"snd", FILEKIND_AU},   {"wav", FILEKIND_WAV},  {"mid", FILEKIND_MIDI},
    {"midi", FILEKIND_MIDI},  {"voc", FILEKIND_VOC},  {"aif", FILEKIND_AIFF}, {"aiff", FILEKIND_AIFF},
    {nullptr, FILEKIND_NONE},
};

// Stands for the file inside a command while it is split into arguments;
// commands with control characters are refused, so it cannot occur there.
constexpr char kFileMark = '\x01';

// Null when the main window does not exist yet, so message boxes then have no owner.
HWND MainWindow() {
  CWnd* pMain = AfxGetMainWnd();
  return pMain ? pMain->GetSafeHwnd() : nullptr;
}

// A path that starts with '-' would be read as an option by the program.
CString AsArgument(const char* pszPath) {
  // Example: "-v.txt" is passed as "./-v.txt", which names the same file relative to the working
  // directory.
  return pszPath[0] == '-' ? CString("./") + pszPath : CString(pszPath);
}

BOOL OpenText(LPCTSTR pszPath) {
  const CShellServices& services = ShellServices();
  CString text;
  // An unreadable or empty file opens nothing and returns FALSE, as does a services table without
  // a text window.
  if (!services.showTextWindow || !ReadWholeFile(pszPath, text) || text.IsEmpty()) return FALSE;
  services.showTextWindow(pszPath, text);
  return TRUE;
}

BOOL RunHelper(LPCTSTR pszPath, LPCTSTR pszCommand) {
  // Program files are refused before any command is built or any question asked.
  if (AfxIsProgramFile(pszPath)) {
    CString text;
    AfxFormatString1(text, IDS_WILL_NOT_RUN_PROGRAM, pszPath);
    AfxShowMessageBox(MainWindow(), text, nullptr, MB_OK | MB_ICONSTOP, IDS_WILL_NOT_RUN_PROGRAM);
    return FALSE;
  }
  std::vector<CString> args;
  if (!BuildHelperArguments(pszCommand, AsArgument(pszPath), args)) {
    TRACE("Helper command for %s is not usable\n", pszPath);
    return FALSE;
  }
  CString question;
  AfxFormatString2(question, IDS_OPEN_WITH_PROGRAM, pszPath, args.front());
  // MB_DEFBUTTON2 makes No the default, so pressing Enter does not launch anything.
  if (AfxShowMessageBox(MainWindow(), question, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                        IDS_OPEN_WITH_PROGRAM) != IDYES)
    return FALSE;
  CString program = args.front();
  args.erase(args.begin());
  int nError = 0;
  // The first argument is taken out as the program; the rest are passed as its arguments, not
  // through a shell.
  if (!AfxLaunchProgram(program, args, nullptr, &nError)) {
    TRACE("Cannot start %s: %s\n", program.c_str(), std::strerror(nError));
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int CFileOpener::GetFileKind(LPCTSTR pszPath, CString& strCommand) {
  CString path(pszPath ? pszPath : "");
  int nDot = path.ReverseFind('.');
  // A name without a dot, or ending in one such as "notes.", counts as text.
  if (nDot < 0 || nDot == path.GetLength() - 1) return FILEKIND_TEXT;
  CString extension = path.Mid(nDot + 1);
  // The dot belonged to a folder name.
  if (extension.FindOneOf("\\/") >= 0) return FILEKIND_TEXT;
  extension.MakeLower();

  CString application;
  // The user's own helper is checked first, so it overrides the built-in table for the same
  // extension.
  if (FindHelperApp(extension, application)) {
    strCommand = application;
    return FILEKIND_HELPER;
  }
  for (const KindRow* pRow = kKindTable; pRow->pszExtension; ++pRow)
    if (extension == pRow->pszExtension) return pRow->nKind;
  CString command;
  if (FindShellOpenCommand(extension, command)) {
    strCommand = command;
    return FILEKIND_HELPER;
  }
  CAssociationDialog dlg(nullptr);
  dlg.m_strExtension = extension;
  if (dlg.DoModal() == IDOK && !dlg.m_strApplication.IsEmpty()) {
    // Recording the choice means the next call for this extension stops at FindHelperApp and shows
    // no dialog.
    SetHelperApp(extension, dlg.m_strApplication);
    strCommand = dlg.m_strApplication;
    return FILEKIND_HELPER;
  }
  return FILEKIND_NONE;
}

BOOL CFileOpener::OpenFile(LPCTSTR pszPath, int nKind, LPCTSTR pszCommand) {
  // A null or empty path opens nothing.
  if (!pszPath || !*pszPath) return FALSE;
  switch (nKind) {
    case FILEKIND_WAV:
    case FILEKIND_MIDI:
    case FILEKIND_AU:
    case FILEKIND_VOC:
    case 5:
      return PlaySoundFile(MainWindow(), pszPath, nKind);
    case FILEKIND_TEXT:
      return OpenText(pszPath);
    case FILEKIND_HTML:
      return OpenUrlInChosenBrowser(PathToFileUrl(pszPath), FALSE);
    case FILEKIND_BMP:
    case FILEKIND_GIF:
    case FILEKIND_JPEG:
    case FILEKIND_XBM:
      // The viewer counts as opened when it returns a window.
      return CGraphicViewerDlg::OpenFile(pszPath, nKind, AfxGetMainWnd()) != nullptr;
    case FILEKIND_HELPER:
      return RunHelper(pszPath, pszCommand);
    default:
      return FALSE;
  }
}

BOOL FindShellOpenCommand(const char* pszExtension, CString& strCommand) {
  return AfxGetAssociatedCommand(pszExtension, strCommand);
}

CString PathToFileUrl(const char* pszPath) {
  CString url = "file://localhost";
  if (!pszPath || *pszPath != '/') url += '/';
  return url + FilePathToUrlPath(pszPath);
}

BOOL BuildHelperArguments(const char* pszCommand, const char* pszPath, std::vector<CString>& argv) {
  if (!pszCommand || !*pszCommand || !pszPath) return FALSE;
  CString command(pszCommand);
  for (char ch : command.view())
    if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') return FALSE;
  int nAt = command.Find("%1");
  // nAt > 0 leaves a "%1" at the very start unreplaced, and the path is then added as the last
  // argument.
  bool bSubstitute = nAt > 0;
  // The path is put in after splitting, so blanks or quotes in it can never split or regroup the
  // arguments.
  if (bSubstitute) command = command.Left(nAt) + kFileMark + command.Mid(nAt + 2);
  std::vector<CString> args = AfxSplitCommandLine(command);
  if (args.empty()) return FALSE;
  if (!bSubstitute) {
    args.emplace_back(pszPath);
  } else {
    for (size_t i = 0; i < args.size(); ++i) {
      int nMark = args[i].Find(kFileMark);
      if (nMark < 0) continue;
      // The file is never the program.
      if (i == 0) return FALSE;
      args[i] = args[i].Left(nMark) + pszPath + args[i].Mid(nMark + 1);
      break;
    }
  }
  argv = std::move(args);
  return TRUE;
}

// The helper applications are the browser's helper associations.
BOOL FindHelperApp(const char* pszExtension, CString& strApplication) {
  return g_WebSettings.m_helpers.FindHelperForExtension(pszExtension, strApplication);
}

void SetHelperApp(const char* pszExtension, const char* pszApplication) {
  g_WebSettings.m_helpers.SetHelperForExtension(pszExtension, pszApplication);
}

void ClearHelperApp(const char* pszExtension) {
  g_WebSettings.m_helpers.ClearHelperForExtension(pszExtension);
}

POSITION GetFirstHelperAppPosition() { return g_WebSettings.m_helpers.FindFirstHelper(); }

POSITION GetNextHelperApp(POSITION pos, CString& strExtensions, CString& strApplication) {
  return g_WebSettings.m_helpers.GetNextHelper(pos, strExtensions, strApplication);
}

void InstallFileOpenerServices(CShellServices& services) {
  services.getFileKind = [](const CString& strPath, CString& strCommand) {
    // Each call makes a fresh CFileOpener, which keeps no state between calls.
    return CFileOpener().GetFileKind(strPath, strCommand);
  };
  services.openFile = [](const CString& strPath, int nKind, const CString& strCommand) {
    return CFileOpener().OpenFile(strPath, nKind, strCommand);
  };
  services.listHelperApps = [](std::vector<CHelperApp>& apps) {
    CHelperApp app;
    // Records are appended to whatever apps already holds; app is reused, and every field is set
    // again by GetNextHelperApp.
    for (POSITION pos = GetFirstHelperAppPosition(); pos;) {
      pos = GetNextHelperApp(pos, app.m_strExtensions, app.m_strApplication);
      apps.push_back(app);
    }
  };
  services.setHelperApp = [](const CString& strExtension, const CString& strApplication) {
    SetHelperApp(strExtension, strApplication);
  };
  services.clearHelperApp = [](const CString& strExtension) { ClearHelperApp(strExtension); };
}
