#pragma once
// The mail reader window opened as the user opens it: an application object,
// a main MDI frame with the mail template, and a mailbox of the test's own.

#include <string>
#include <vector>

#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailDropView.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailMsgView.h"
#include "platform/ui/Frame.h"
#include "shell/SuiteAppBase.h"
#include "tests/mail/ui/MailDocTest.h"

class CDialer;

namespace readertest {

class CReaderTestApp : public CSuiteAppBase {
 public:
  CReaderTestApp() : CSuiteAppBase("Wendaro") {}
  CDialer* GetDialer() const override { return m_pDialer; }
  BOOL EnsureConnected() override { return TRUE; }
  CDialer* m_pDialer = nullptr;
};

CReaderTestApp& TestApp();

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

  CMDIFrameWnd* m_pMainFrame = nullptr;
  CMultiDocTemplate* m_pTemplate = nullptr;
  CGetMailMDIChildWnd* m_pFrame = nullptr;
};

}  // namespace readertest
