#pragma once
// A small reader frame for the message list and the message text pane: the
// two panes side by side, the frame's links recorded, a folder of messages
// made in code, and a program directory of its own with message boxes
// recorded instead of shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailMsgView.h"
#include "mail/ui/MailReaderLinks.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Fixtures.h"

namespace mailpanes {

class CTestReaderFrame : public CFrameWnd, public CMailReaderLinks {
 public:
  CMailMsg* GetNextCurrentMessage() override { return nextCurrent; }
  void ClearNextCurrentMessage() override { nextCurrent = nullptr; }
  void SetSortColumn(int nColumn) override { sortColumn = nColumn; }
  HWND GetFolderTreeWnd() override { return treeWnd; }
  CString FolderNameAt(POINT pt) override;
  BOOL CanDropAt(POINT pt) override { return !FolderNameAt(pt).IsEmpty() && FolderNameAt(pt) != "Outbox"; }
  void DropMessagesAt(POINT pt) override;
  void FindFirst(const CMsgSearch& search) override;
  void FindNext(const CMsgSearch& search) override;
  void OnFindDialogGone() override { findDialogGone = true; }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CMailHeaderView* list = nullptr;
  CMailMsgView* text = nullptr;
  CMailMsg* nextCurrent = nullptr;
  int sortColumn = 2;
  HWND treeWnd = nullptr;
  // The tree's folders: the upper half "Work", the lower half "Outbox".
  std::vector<std::string> calls;
  std::vector<std::string> status;  // "pane:text"
  bool findDialogGone = false;
};

class MailPanesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the frame with its two panes, the list showing folder (if any).
  void MakeFrame(int width = 640, int height = 480);
  // A message record: date "MM/DD/YY HH:MM:SS", sender, subject, body.
  CMailMsg* AddMsg(const char* id, const char* date, const char* from, const char* subject,
                   const char* body = "");
  CAttachm* AddAttachment(CMailMsg* pMsg, const char* name, long size);
  CMailListCtrl& List() { return frame->list->GetListCtrl(); }
  std::string Cell(int row, int col) { return List().GetItemText(row, col).str(); }
  std::string PaneText();
  std::vector<std::string> Messages() const;

  testsupport::TempDir m_home;
  std::unique_ptr<CMessageBoxScript> script;
  std::unique_ptr<CMailFolder> folder;
  CTestReaderFrame* frame = nullptr;
};

}  // namespace mailpanes
