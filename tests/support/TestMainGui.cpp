// main() of the test programs that need a GUI application (fonts, widgets,
// the clipboard): GoogleTest inside a QApplication on the offscreen platform,
// made the way the application object makes it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "platform/ui/WinApp.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int s_argc = argc;
  AfxInitGuiApp(s_argc, argv);
  return RUN_ALL_TESTS();
}
