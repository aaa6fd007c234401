// The program's entry: the one application object, then the framework's
// start-up, message loop and exit.
#include "platform/ui/WinApp.h"
#include "app/SuiteApp.h"

CSuiteApp g_theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
