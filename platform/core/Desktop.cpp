/*
 * Finds browser and file-open commands from the desktop's own tools and files, and judges whether
 * a file is a program. The default browser comes from running xdg-settings, finding the desktop
 * entry it names under the XDG applications folders, reading that entry's Exec value and splitting
 * it into arguments, which AfxJoinCommandLine joins back together. $BROWSER entries are split on
 * colons and then on spaces. File types come from Qt's MIME database. Each command is returned
 * only when AfxFindProgram finds its program.
 */
#include "platform/core/Desktop.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Launch.h"

namespace {

// xdg-settings is a script that may ask the desktop; it must not hold up
// the program for long.
constexpr int kToolTimeoutMs = 5000;
// Output beyond 4096 bytes is cut off after the process has ended.
constexpr qint64 kMaxToolOutput = 4096;
// Only the first 256 KiB of a desktop entry are read, so an Exec line past that point is not seen.
constexpr qint64 kMaxDesktopEntry = 256 * 1024;

// Runs a program with arguments (no shell) and gives its standard output
// when it ends normally with status 0 in time.
bool RunForOutput(const CString& program, const QStringList& args, QByteArray& output) {
  // The tool is located first, so a missing tool fails without starting a process.
  CString path = AfxFindProgram(program);
  if (path.IsEmpty()) return false;
  QProcess process;
  process.setProgram(QString::fromUtf8(path.c_str()));
  process.setArguments(args);
  // Standard input is the null device, so a tool that reads input sees end of file instead of
  // waiting, and its error output is discarded.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted(kToolTimeoutMs)) return false;
  if (!process.waitForFinished(kToolTimeoutMs)) {
    // After the kill the process is waited for again, so it has ended before the QProcess goes out
    // of scope.
    process.kill();
    process.waitForFinished(kToolTimeoutMs);
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return false;
  output = process.readAllStandardOutput().left(kMaxToolOutput);
  return true;
}

// An unset variable and an empty one both give the fallback.
std::string Environment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Empty items are dropped, so "a::b:" gives "a" and "b", and an empty text gives no items.
std::vector<std::string> SplitList(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!item.empty()) out.push_back(item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The applications folders of the XDG base directories, most personal first.
std::vector<std::string> ApplicationDirs() {
  // Without HOME or XDG_DATA_HOME the personal folder is an empty string, which is dropped below.
  std::string home = Environment("HOME", "");
  std::vector<std::string> dirs = {
      Environment("XDG_DATA_HOME", home.empty() ? "" : (home + "/.local/share").c_str())};
  for (const std::string& dir : SplitList(Environment("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
    dirs.push_back(dir);
  std::vector<std::string> out;
  for (const std::string& dir : dirs)
    if (!dir.empty()) out.push_back(dir + "/applications/");
  return out;
}

// The file of a desktop entry id: "a-b-c.desktop" may also lie in
// applications/a/b-c.desktop or applications/a/b/c.desktop.
QString FindDesktopEntry(const std::string& id) {
  // Accepts only an id that ends in ".desktop" with something before it, contains no slash and
  // does not start with a dot.
  if (id.size() <= 8 || id.compare(id.size() - 8, 8, ".desktop") != 0 || id.find('/') != std::string::npos ||
      id[0] == '.')
    return QString();
  for (const std::string& dir : ApplicationDirs()) {
    std::string relative = id;
    // Each dash in turn, left to right, becomes a slash, and earlier replacements are kept.
    // "org-a-b.desktop" tries org-a-b.desktop, then org/a-b.desktop, then org/a/b.desktop, but
    // never org-a/b.desktop.
    for (size_t dash = 0;;) {
      QString path = QString::fromUtf8(dir + relative);
      if (QFileInfo(path).isFile()) return path;
      dash = relative.find('-', dash);
      if (dash == std::string::npos) break;
      relative[dash] = '/';
      ++dash;
    }
  }
  return QString();
}

// The Exec value of the [Desktop Entry] group, its string escapes undone.
bool ReadExecLine(const QString& path, std::string& exec) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray data = file.read(kMaxDesktopEntry);
  bool inEntry = false;
  // A group header sets whether later lines belong to [Desktop Entry], so Exec keys in any other
  // group are skipped. The first matching Exec line wins.
  for (const QByteArray& rawLine : data.split('\n')) {
    QByteArray line = rawLine.trimmed();
    if (line.startsWith('[')) {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry || !line.startsWith("Exec")) continue;
    int eq = line.indexOf('=');
    // Rejects keys that only start with Exec, such as "ExecPath" or "Exec[de]", while "Exec =x" is
    // still accepted.
    if (eq < 0 || line.left(eq).trimmed() != "Exec") continue;
    std::string value = line.mid(eq + 1).trimmed().toStdString();
    exec.clear();
    for (size_t i = 0; i < value.size(); ++i) {
      // A trailing lone backslash is kept as it is. After a backslash, s, n, t and r give space,
      // newline, tab and carriage return; any other character stands for itself, so a double
      // backslash gives one backslash.
      if (value[i] != '\\' || i + 1 == value.size()) {
        exec += value[i];
        continue;
      }
      char next = value[++i];
      exec += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return true;
  }
  return false;
}

// Splits an Exec line into arguments by the desktop entry rules (double
// quotes group; inside them a backslash escapes ", `, $ and \) and drops the
// field codes, which stand for files, URLs, the icon and the entry itself.
std::vector<CString> ExecArguments(const std::string& exec) {
  std::vector<CString> out;
  size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i == exec.size()) break;
    std::string arg;
    bool quoted = false, hadCode = false;
    // Inside double quotes, blanks do not end the argument; the quote characters themselves never
    // go into it.
    for (; i < exec.size() && (quoted || (exec[i] != ' ' && exec[i] != '\t')); ++i) {
      char ch = exec[i];
      if (ch == '"') {
        quoted = !quoted;
      } else if (quoted && ch == '\\' && i + 1 < exec.size()) {
        arg += exec[++i];
      } else if (ch == '%' && i + 1 < exec.size()) {
        char code = exec[++i];
        if (code == '%')
          arg += '%';
        else
          hadCode = true;
      } else {
        arg += ch;
      }
    }
    // An argument made only of field codes ("%u") is dropped. "--url=%u" keeps "--url=", and an
    // empty quoted "" stays as an empty argument.
    if (!(hadCode && arg.empty())) out.emplace_back(std::move(arg));
  }
  return out;
}

// inherits also matches subtypes, so a type derived from a listed type counts as a program too.
bool IsProgramType(const QMimeType& type) {
  static const char* const kProgramTypes[] = {
      "application/x-executable",
      "application/x-sharedlib",
      "application/x-shellscript",
      "application/x-desktop",
      "application/x-ms-dos-executable",
      "application/x-msdownload",
      "application/vnd.microsoft.portable-executable",
      "application/x-msi",
      "application/x-ms-shortcut",
      "application/x-java-archive",
      "application/x-java-jnlp-file",
      "application/vnd.appimage",
      "application/x-iso9660-appimage",
      "application/vnd.flatpak",
      "application/vnd.flatpak.ref",
      "application/vnd.flatpak.repo",
      "application/vnd.snap",
      "application/vnd.debian.binary-package",
      "application/x-rpm",
      "application/x-perl",
      "application/x-ruby",
      "application/x-php",
      "text/x-python",
      "application/javascript",
  };
  if (!type.isValid()) return false;
  for (const char* name : kProgramTypes)
    if (type.inherits(QString::fromLatin1(name))) return true;
  return false;
}

}  // namespace

BOOL AfxGetDefaultBrowserCommand(CString& strCommand) {
  QByteArray output;
  if (!RunForOutput("xdg-settings", {"get", "default-web-browser"}, output)) return FALSE;
  QString entry = FindDesktopEntry(output.trimmed().toStdString());
  std::string exec;
  if (entry.isEmpty() || !ReadExecLine(entry, exec)) return FALSE;
  std::vector<CString> args = ExecArguments(exec);
  // Fails when the Exec line gives no arguments or when its first word names no program that can
  // be found.
  if (args.empty() || AfxFindProgram(args[0]).IsEmpty()) return FALSE;
  strCommand = AfxJoinCommandLine(args);
  return TRUE;
}

BOOL AfxGetEnvironmentBrowserCommand(CString& strCommand) {
  for (const std::string& entry : SplitList(Environment("BROWSER", ""), ':')) {
    std::vector<CString> args;
    // Words are split on single spaces with no quoting. Only a word that is exactly "%s" is
    // dropped; a word such as "--url=%s" stays.
    for (const std::string& word : SplitList(entry, ' '))
      if (word != "%s") args.emplace_back(word);
    if (args.empty() || AfxFindProgram(args[0]).IsEmpty()) continue;
    strCommand = AfxJoinCommandLine(args);
    return TRUE;
  }
  return FALSE;
}

BOOL AfxGetAssociatedCommand(const char* pszExtension, CString& strCommand) {
  if (!pszExtension || !*pszExtension) return FALSE;
  QMimeDatabase db;
  // The extension is tested through a made-up file name "file.<ext>". The command returned is the
  // same for every known type, with %1 where the file goes.
  if (db.mimeTypesForFileName(QStringLiteral("file.") + QString::fromUtf8(pszExtension)).isEmpty())
    return FALSE;
  if (AfxFindProgram("xdg-open").IsEmpty()) return FALSE;
  strCommand = "xdg-open \"%1\"";
  return TRUE;
}

BOOL AfxIsProgramFile(const char* pszPath) {
  if (!pszPath || !*pszPath) return FALSE;
  QString path = QString::fromUtf8(pszPath);
  QFile file(path);
  // The first four bytes are sniffed for "#!", an ELF header or "MZ". A file that cannot be opened
  // is judged by its name alone.
  if (file.open(QIODevice::ReadOnly)) {
    QByteArray head = file.read(4);
    if (head.startsWith("#!") ||
        head.startsWith("\x7f"
                        "ELF") ||
        head.startsWith("MZ"))
      return TRUE;
  }
  QMimeDatabase db;
  // A name can match several types, so each one is tried before the content-based type is checked.
  for (const QMimeType& type : db.mimeTypesForFileName(QFileInfo(path).fileName()))
    if (IsProgramType(type)) return TRUE;
  return IsProgramType(db.mimeTypeForFile(path, QMimeDatabase::MatchContent));
}
