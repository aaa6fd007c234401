// The start-up benchmark's peer: a minimal Qt MDI program, a maximized main
// window with an MDI area, a menu bar and a status bar, and nothing else.

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Minimal MDI");
  window.setCentralWidget(new QMdiArea);
  window.menuBar()->addMenu("&File")->addAction("E&xit", &app, &QApplication::quit);
  window.statusBar()->showMessage("Ready");
  window.showMaximized();
  return app.exec();
}
