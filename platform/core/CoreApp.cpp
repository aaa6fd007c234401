/*
 * Creates the Qt core application object only when none exists, and reports whether one does.
 */
#include "platform/core/CoreApp.h"

#include <QCoreApplication>

void AfxInitCoreApp(int& argc, char** argv) {
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

bool AfxHaveCoreApp() { return QCoreApplication::instance() != nullptr; }
