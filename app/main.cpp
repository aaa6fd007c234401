// The program's entry. The application object shows the main frame; the
// shell's own application class takes its place.
#include "platform/ui/Frame.h"
#include "platform/ui/WinApp.h"

namespace {

class CStartApp : public CWinApp {
 public:
  CStartApp() : CWinApp("Wendaro") {}

  BOOL InitInstance() override {
    auto* pFrame = new CMDIFrameWnd;
    if (!pFrame->Create(nullptr, "Wendaro")) return FALSE;
    m_pMainWnd = pFrame;
    pFrame->ShowWindow(m_nCmdShow);
    pFrame->UpdateWindow();
    return TRUE;
  }
};

CStartApp theApp;

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
