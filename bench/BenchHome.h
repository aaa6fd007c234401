#pragma once
// The start of a benchmark with windows: Qt's offscreen platform unless
// another one is chosen, the application, the number of rounds from the
// first argument, and a program directory of its own under /tmp, which the
// benchmark removes when it ends; and the settling of a window before and
// after a timed step.

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/ui/WinApp.h"
#include "shell/Globals.h"

// Qt's offscreen platform unless another one is chosen, and the application
// (given none of the benchmark's arguments).
inline void StartGuiApp(char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int s_argc = 1;
  AfxInitGuiApp(s_argc, argv);
}

// The program directory's path, empty when it could not be made.
inline std::string StartWindowBench(int argc, char** argv, const char* pszName, int& nRounds) {
  nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  StartGuiApp(argv);
  std::string home = std::string("/tmp/") + pszName + ".XXXXXX";
  if (!mkdtemp(home.data())) return std::string();
  setenv("WENDARO_HOME", home.c_str(), 1);
  InitProgramPaths();
  return home;
}

// Removes a directory and all it holds when it goes out of scope, so that a
// benchmark leaves nothing behind whichever way main() returns.
class CBenchDirRemover {
 public:
  explicit CBenchDirRemover(std::string dir) : m_dir(std::move(dir)) {}
  ~CBenchDirRemover() {
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }
  CBenchDirRemover(const CBenchDirRemover&) = delete;
  CBenchDirRemover& operator=(const CBenchDirRemover&) = delete;

 private:
  std::string m_dir;
};

// Lets what was posted run, then paints w at once.
inline void BenchSettle(QWidget* w) {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  if (w) w->repaint();
}

// The document of a rich text pane (a QTextEdit, or a widget holding one),
// or null.
inline QTextDocument* BenchTextDocument(QWidget* w) {
  if (!w) return nullptr;
  auto* edit = qobject_cast<QTextEdit*>(w);
  if (!edit) edit = w->findChild<QTextEdit*>();
  return edit ? edit->document() : nullptr;
}

// A text pane settled as BenchSettle does, with its whole text laid out
// first. A large new text is laid out only as far as the first paint needs;
// the rest is laid out from the event loop in steps, which would otherwise
// fall after the clock stopped, into whatever runs next, or be dropped with
// the widget. Asking for the last block's place finishes the layout, in
// Qt's layout and in the rich edit's own.
inline void BenchSettleText(QWidget* w) {
  QCoreApplication::processEvents();
  if (QTextDocument* doc = BenchTextDocument(w))
    (void)doc->documentLayout()->blockBoundingRect(doc->lastBlock());
  QCoreApplication::processEvents();
  if (w) w->repaint();
}

// The blocks of a text pane's document that are not laid out yet: 0 once
// its layout is finished.
inline int BenchBlocksNotLaidOut(QWidget* w) {
  QTextDocument* doc = BenchTextDocument(w);
  if (!doc) return 0;
  int n = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    if (!b.layout() || b.layout()->lineCount() == 0) ++n;
  return n;
}
