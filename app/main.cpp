// The program's entry: the one application object, then the framework's
// start-up, message loop and exit.
#include "app/SuiteApp.h"
#include "platform/ui/WinApp.h"

CSuiteApp g_theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
