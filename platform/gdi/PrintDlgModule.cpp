// Opens the print dialogs' module (PrintDlgModule.h) when a dialog is first
// shown.

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include "platform/core/String.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/PrintDlgModule.h"

#define IDS_PRINTDLG_NOT_FOUND 151
#define IDS_PRINTDLG_OTHER_VERSION 152

// Set by the build: where it makes the module, and where it is installed
// relative to the program's folder.
#ifndef WENDARO_PRINTDLG_BUILD_PATH
#define WENDARO_PRINTDLG_BUILD_PATH ""
#endif
#ifndef WENDARO_PRINTDLG_INSTALL_DIR
#define WENDARO_PRINTDLG_INSTALL_DIR "../lib/wendaro"
#endif

namespace {

const WendaroPrintDlgTable* g_table = nullptr;
QString g_testPath;
bool g_haveTestPath = false;

QStringList Candidates() {
  if (g_haveTestPath) return {g_testPath};
  QStringList paths;
  const QString file = QStringLiteral(WENDARO_PRINTDLG_FILE);
  const QString dir = QCoreApplication::applicationDirPath();
  if (!dir.isEmpty()) {
    paths << dir + QLatin1Char('/') + file;
    paths << QFileInfo(dir + QStringLiteral("/" WENDARO_PRINTDLG_INSTALL_DIR "/") + file).absoluteFilePath();
  }
  const QString built = QString::fromUtf8(WENDARO_PRINTDLG_BUILD_PATH);
  if (!built.isEmpty()) paths << built;
  return paths;
}

// The table of the module at path, or nullptr with *pError saying why.
const WendaroPrintDlgTable* Open(const QString& path, QString* pError) {
  // Kept loaded for the rest of the run: the table points into it.
  QLibrary* lib = new QLibrary(path);
  auto entry = reinterpret_cast<WendaroPrintDlgEntry>(lib->resolve(WENDARO_PRINTDLG_ENTRY));
  const WendaroPrintDlgTable* table = entry ? entry() : nullptr;
  if (table && table->version == WENDARO_PRINTDLG_VERSION && table->RunPrint && table->RunPageSetup)
    return table;
  if (entry) {
    CString text;
    AfxFormatString1(text, IDS_PRINTDLG_OTHER_VERSION, path.toUtf8().constData());
    *pError = QString::fromUtf8(text.c_str());
  } else {
    *pError = lib->errorString();
  }
  lib->unload();
  delete lib;
  return nullptr;
}

}  // namespace

const WendaroPrintDlgTable* AfxPrintDlgModule(CString* pError) {
  if (g_table) return g_table;
  const QStringList paths = Candidates();
  QString error;  // of the first module found that would not load
  for (const QString& path : paths) {
    if (!QFileInfo::exists(path)) continue;
    QString why;
    if ((g_table = Open(path, &why))) return g_table;
    if (error.isEmpty()) error = why;
  }
  if (!pError) return nullptr;
  if (error.isEmpty()) {
    // Named where an installed program keeps it.
    const QString where = QFileInfo(paths.value(paths.size() > 1 ? 1 : 0)).path();
    AfxFormatString2(*pError, IDS_PRINTDLG_NOT_FOUND, WENDARO_PRINTDLG_FILE, where.toUtf8().constData());
  } else {
    *pError = CString(error.toUtf8().constData());
  }
  return nullptr;
}

void AfxSetPrintDlgModulePath(const char* lpszPath) {
  g_table = nullptr;
  g_haveTestPath = lpszPath != nullptr;
  g_testPath = lpszPath ? QString::fromUtf8(lpszPath) : QString();
}
