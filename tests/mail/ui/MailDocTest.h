#pragma once
// A mailbox in a temporary program directory for the mail reader document:
// its profile values, folder trees and folder files made in code, a folder
// pane that records what the document asks of it, and the message boxes
// recorded instead of shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailWindows.h"
#include "mail/ui/GetMailDoc.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/View.h"
#include "tests/support/Fixtures.h"

namespace maildoctest {

// The folder pane as the document uses it. StartPopSession is recorded and
// answered with startResult unless a real job is wanted (realJobs), which
// runs it through the network layer with this pane's window.
class CTestPane : public CView, public CMailFolderPane, public CMessageListView {
 public:
  CMailFolder* GetSelectedFolder() override { return nullptr; }
  void FillAndSelect(const char*) override {}
  void SetPopFolder(CPopServer* pFolder) override;
  BOOL StartPopSession(CPopServer* pFolder, int nJob, CStringList* pIds) override;
  BOOL IsClosed() const override { return !m_hWnd || IsDeletePending(); }
  void SetNextCurrentMessage(CMailFolder* pFolder, CStringList& ids) override;
  void RefreshMessageList(int keepSelection) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The test owns the pane, also after its window is gone.
  void PostNcDestroy() override {}

  BOOL startResult = TRUE;
  bool realJobs = false;
  // The pane's part of the new-mail job: on each success the document
  // starts the next server folder's job.
  CGetMailDoc* newMailDoc = nullptr;
  bool newMailEnded = false;
  bool newMailFailed = false;
  std::vector<std::string> calls;
};

// A record as the store keeps it, with an id and a Message-ID line.
CMailMsg* MakeMsg(const char* id, const char* subject = "");

class MailDocTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes mailfold.bin with one server node per tag (host 127.0.0.1, the
  // port given or 110) and one folder node per name, whose file is the
  // lower-case name in the mailbox directory.
  struct ServerNode {
    const char* tag;
    int port = 110;
  };
  void WriteTree(const std::vector<ServerNode>& servers, const std::vector<const char*>& folders);
  void WriteStandardTree(const std::vector<const char*>& more = {});
  // The file of a folder of WriteTree, and of the inbox database.
  std::string FolderFile(const char* name) const;
  std::string DatabaseFile() const;
  // Writes a folder file holding the messages (owned by the call).
  void WriteFolder(const std::string& file, const std::vector<CMailMsg*>& msgs);
  // The records a fresh folder object reads from a folder file.
  std::vector<std::string> IdsOnDisk(const std::string& file) const;

  // Opens a document as the template would (without a frame); null after
  // a failed open.
  std::unique_ptr<CGetMailDoc> Open();
  // A pane made a view of the document (without a window).
  CTestPane* AttachPane(CGetMailDoc& doc);
  // The same with a hidden window that receives the jobs' reports.
  CTestPane* CreatePaneWindow(CGetMailDoc& doc);

  std::vector<std::string> Shown() const;
  void ClearShown();
  std::string Ini(const char* section, const char* key) const;
  void SetIni(const char* section, const char* key, const char* value) const;

  std::string home;
  std::string mailDir;
  std::unique_ptr<CMessageBoxScript> script;

 private:
  testsupport::TempDir m_tmp;
  std::vector<std::unique_ptr<CTestPane>> m_panes;
};

}  // namespace maildoctest
