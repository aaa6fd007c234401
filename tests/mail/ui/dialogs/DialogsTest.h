#pragma once
// The folder and filter dialogs under test: a mailbox in a temporary
// program directory, a mail document that the dialogs find as the open one,
// a stand-in for the mail window's frame, and message boxes answered by a
// script. Dialogs run modally as in the program; the test acts on each once
// it is up, through the messages a user's clicks and choices send.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/NodeCtrl.h"
#include "mail/store/Criteria.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailFolderTree.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/MailWindows.h"
#include "mail/ui/StoreMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/mail/store/StoreTest.h"

namespace dialogstest {

// The mail document as the dialogs see it: its filters and folders.
class FakeDoc : public CMailFilterDocument {
 public:
  int GetCriteriaCount() override { return criteria.GetCriteriaCount(); }
  CCriteria* GetCriteriaAt(int i) override { return criteria.GetCriteriaAt(i); }
  void RemoveAllCriteria() override { criteria.RemoveAllCriteria(); }
  void AddCriteria(CCriteria* pCriteria) override { criteria.AddCriteria(pCriteria); }
  BOOL SaveCriteria(const char* path) override {
    ++saves;
    // As the mail document does: the user is told when it fails.
    MailStoreResult result;
    BOOL bSaved = criteria.SaveCriteria(path, result);
    TellMailStoreResult(result);
    return bSaved;
  }
  CMailFolder* FindFolder(const char* name) override;
  void GetFolders(std::vector<CMailFolder*>& out) override;
  CMailFolderTree* GetFolderTree() override { return nullptr; }
  void SetStatusText(const char*, int) override {}
  CMailFolderPane* GetFolderPane() override { return nullptr; }

  CCriteriaList criteria;
  std::vector<std::unique_ptr<CMailFolder>> folders;
  int saves = 0;
};

// The mail window's frame: runs the folder setup command when asked.
class CFakeMailFrame : public CWnd {
 public:
  std::function<void()> onFolderSetup;
  int folderSetups = 0;

 protected:
  afx_msg void OnFolderSetup();
  DECLARE_MESSAGE_MAP()
};

class MailDialogsTest : public MailStoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs dlg modally; action acts on it once it is up and must end it.
  static INT_PTR RunModal(CDialog& dlg, std::function<void(CDialog&)> action);
  // Acts on the next dialog titled title that comes up (from the loop of
  // whatever runs it).
  static void WhenDialogShows(const char* title, std::function<void(CDialog&)> action);

  static void Click(CWnd& dlg, int nID);
  static bool Enabled(CWnd& dlg, int nID);
  static bool Visible(CWnd& dlg, int nID);
  static std::string Text(CWnd& dlg, int nID);
  // Chooses entry index of a drop-down list as the user does.
  static void Choose(CWnd& dlg, int nID, int index);
  // The selected entry's text of a drop-down list.
  static std::string Chosen(CWnd& dlg, int nID);
  // A click on a tree row's text (onLabel) or picture.
  static void ClickRow(CNodeCtrl& ctrl, int row, bool onLabel = true);
  static void DoubleClickRow(CNodeCtrl& ctrl, int row);
  // The middle of a row's text or picture, in client coordinates; false
  // when the row has none shown.
  static bool RowPoint(CNodeCtrl& ctrl, int row, bool onLabel, CPoint& point);
  static std::vector<std::string> Rows(CNodeCtrl& ctrl);
  // Saves a picture of the window when WENDARO_SCREENSHOT_DIR names a
  // folder.
  static void Screenshot(CWnd& wnd, const char* name);

  // The texts of the message boxes shown so far: the boxes script's, which
  // takes the boxes while it exists.
  std::vector<std::string> Shown() const;

  // Adds a user folder with a file of its own to the document.
  CFolder* AddDocFolder(const char* name);

  FakeDoc doc;
  CFakeMailFrame frame;
  std::unique_ptr<CMessageBoxScript> boxes;
};

}  // namespace dialogstest
