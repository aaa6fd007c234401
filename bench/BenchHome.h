#pragma once
// The start of a benchmark with windows: Qt's offscreen platform unless
// another one is chosen, the application, the number of rounds from the
// first argument, and a program directory of its own under /tmp, which the
// benchmark removes when it ends; and the settling of a window before and
// after a timed step.

#include <QCoreApplication>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <string>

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

// Lets what was posted run, then paints w at once.
inline void BenchSettle(QWidget* w) {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  if (w) w->repaint();
}
