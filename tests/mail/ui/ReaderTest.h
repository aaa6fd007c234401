#pragma once
// The mail reader window opened as the user opens it: the window tests' main
// window (tests/support/WindowFixture.h) with the mail reader and Send Mail
// templates, and a mailbox of the test's own.

#include <string>
#include <vector>

#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailDropView.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailMsgView.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Frame.h"
#include "tests/mail/ui/MailDocTest.h"
#include "tests/support/WindowFixture.h"

namespace readertest {

using testsupport::TestApp;

// A command's state as the menu would show it.
class CProbeCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    enabled = bOn != FALSE;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int nCheck) override { checked = nCheck; }
  void SetText(LPCTSTR lpszText) override { text = lpszText; }
  bool enabled = false;
  int checked = -1;
  std::string text;
};
CProbeCmdUI Probe(CFrameWnd* pFrame, UINT nID);

class ReaderTest : public maildoctest::MailDocTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the reader on the mailbox written before; null when it failed.
  CGetMailMDIChildWnd* OpenReader();
  CGetMailDoc* Doc() const { return m_pFrame ? m_pFrame->GetMailDoc() : nullptr; }
  CMailDropView& Pane() const { return *m_pFrame->GetDropView(); }
  CMailListCtrl& List() const { return m_pFrame->GetHeaderView()->GetListCtrl(); }
  // The text of a pane of the reader's status bar.
  std::string StatusText(int nPane) const;
  // Selects the tree's row of the folder.
  void SelectFolder(const char* name);
  // The ids a fresh folder object reads from the folder's file.
  std::vector<std::string> IdsOf(const char* folder) const { return IdsOnDisk(FolderFile(folder)); }

  testsupport::CTestMainWindow m_main;
  CMDIFrameWnd* m_pMainFrame = nullptr;
  CMultiDocTemplate* m_pTemplate = nullptr;
  CGetMailMDIChildWnd* m_pFrame = nullptr;
};

// The reader of the mailbox "TestBox", whose POP server is on 127.0.0.1,
// with the network taken as up.
class ReaderOnlineTest : public ReaderTest {
 protected:
  void SetUp() override;
};

}  // namespace readertest
