/*
 * Checks that a newly created default mail folder tree names its first server folder after the
 * running application's dial-up user name, and leaves that name empty when no application exists.
 * DialupApp stubs the suite application so that only GetDialupUserName returns data.
 * DefaultServerUser builds the tree in the temporary directory and reads the first server's user.
 * The test points the mailbox and data directory globals at that directory and puts them back at
 * the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "mail/store/FolderName.h"
#include "mail/store/MailFolderTree.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"
#include "tests/support/Fixtures.h"

namespace {

// An application whose dial-up connection has the user name given.
class DialupApp : public CSuiteAppBase {
 public:
  explicit DialupApp(const char* pszUser) : CSuiteAppBase("Wendaro"), m_strUser(pszUser) {}
  CDialer* GetDialer() const override { return nullptr; }
  BOOL EnsureConnected() override { return TRUE; }
  BOOL StartConnect() override { return FALSE; }
  BOOL Disconnect() override { return TRUE; }
  BOOL IsLoginDialogOpen() const override { return FALSE; }
  CString GetDialupUserName() const override { return m_strUser; }
  void SetStatusPaneText(const char*, int) override {}
  void SetStatusPaneBitmap(UINT, int) override {}
  void RebuildInternetMenu() override {}
  void OnChildCloseRefused() override {}
  int GetLaunchBarWidth() override { return 0; }
  int GetLaunchBarHeight() override { return 0; }
  void ActivateSendMailWindow() override {}
  void SetCloseHook(BOOL) override {}

  CString m_strUser;
};

CString DefaultServerUser(const testsupport::TempDir& dir) {
  CMailFolderTree tree;
  MailStoreResult result;
  EXPECT_TRUE(tree.CreateDefault(CString(dir.File("mailfold.bin")), result));
  if (tree.servers.IsEmpty()) return "<none>";
  return static_cast<CPopServerName*>(tree.servers.GetHead())->user;
}

TEST(DialupUserNameTest, NamesTheServerFolderOfANewMailbox) {
  testsupport::TempDir dir;
  CMessageBoxScript boxes;
  // The checks in between are all EXPECT_*, which do not return early, so the restoring lines at
  // the end are reached.
  const CString oldMailboxDir = g_MailboxDir, oldDataDir = g_DataDir;
  // The trailing slash matches how SettingsTest sets g_ExeDir, where the global is used as a
  // directory prefix.
  g_MailboxDir = CString(dir.Path() + "/");
  g_DataDir = g_MailboxDir;
  {
    // While app lives, CreateDefault takes its dial-up name; leaving the block destroys it, and
    // the next check expects GetSuiteApp to be null again.
    DialupApp app("jdoe");
    EXPECT_EQ(DefaultServerUser(dir).str(), "jdoe");
  }
  // Without an application there is no connection, and no name.
  EXPECT_EQ(GetSuiteApp(), nullptr);
  EXPECT_EQ(DefaultServerUser(dir).str(), "");
  EXPECT_TRUE(boxes.Shown().empty());
  g_MailboxDir = oldMailboxDir;
  g_DataDir = oldDataDir;
}

}  // namespace
