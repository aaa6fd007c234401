/*
 * A test fixture for the message list and message text panes. SetUp points the program's home at a
 * temporary directory, creates the mail directory, and writes the profile entries for the current
 * user and mailbox. It then loads the mail settings, installs a script that records message boxes,
 * and opens an Inbox folder. MakeFrame lays a CTestReaderFrame out with the header list, a folder
 * tree window and the text view, and links the list to both. The frame's reader-link callbacks
 * write into string vectors for tests to compare. TearDown undoes SetUp's environment and registry
 * changes.
 */
#include "tests/mail/ui/MailPanesTest.h"

#include "mail/store/Attachm.h"
#include "mail/ui/MailSettings.h"
#include "net/MailMessages.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/ui/Doc.h"
#include "shell/Globals.h"
#include "shell/Services.h"

namespace mailpanes {

namespace {

// A document with no behaviour of its own; both views receive it through the create context as
// their current document.
class CPanesDoc : public CDocument {
  DECLARE_DYNCREATE(CPanesDoc)
};
IMPLEMENT_DYNCREATE(CPanesDoc, CDocument)

// Not the frame's pane id: the test frame places its panes itself.
constexpr UINT kListId = 1000;
constexpr UINT kTextId = 1001;

}  // namespace

// Hit-tests a screen point against the tree window's rectangle. The upper half gives "Work", the
// lower half "Outbox", and a point outside or a missing tree gives an empty name. For a tree with
// top 0 and height 240, y 119 gives "Work" and y 120 gives "Outbox".
CString CTestReaderFrame::FolderNameAt(POINT pt) {
  if (!treeWnd) return CString();
  CRect rect;
  ::GetWindowRect(treeWnd, &rect);
  if (!rect.PtInRect(pt)) return CString();
  return pt.y < rect.top + rect.Height() / 2 ? "Work" : "Outbox";
}

// Records a drop as one string. The verb depends on whether Ctrl is held (GetKeyState is negative
// while the key is down), and the selected ids are appended in list order, e.g. "copy to Work m1
// m2". A point off the tree gives "move to " with no folder name.
void CTestReaderFrame::DropMessagesAt(POINT pt) {
  CStringList ids;
  list->GetSelectedIds(ids);
  std::string call =
      std::string(GetKeyState(VK_CONTROL) < 0 ? "copy" : "move") + " to " + FolderNameAt(pt).str();
  for (POSITION pos = ids.GetHeadPosition(); pos;) call += " " + ids.GetNext(pos).str();
  calls.push_back(call);
}

void CTestReaderFrame::FindFirst(const CMsgSearch& search) { list->GetListCtrl().FindFirst(search); }
void CTestReaderFrame::FindNext(const CMsgSearch& search) { list->GetListCtrl().FindNext(search); }

// Command 33439 is recorded and consumed here. Every other command goes to the frame's usual
// handling.
BOOL CTestReaderFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == 33439) {
    calls.push_back("get selected messages");
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

// Status texts are recorded as "wParam:text" and not passed on, e.g. wParam 1 with "Ready" gives
// "1:Ready". A null lParam records an empty text, e.g. "0:".
LRESULT CTestReaderFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MAIL_STATUSTEXT) {
    status.push_back(std::to_string(wParam) + ":" + (lParam ? reinterpret_cast<const char*>(lParam) : ""));
    return 0;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

void MailPanesTest::SetUp() {
  // The variable must be set before InitProgramPaths and the registry reload, so that both resolve
  // into the temporary home.
  setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
  InitProgramPaths();
  AfxReloadRegistry();
  std::string mailDir = m_home.Path() + "/mail/";
  AfxCreateDirectory(mailDir.c_str());
  g_MailboxDir = mailDir.c_str();
  // Written before GetMailSettings().Load() so that Load reads this user and mailbox.
  WritePrivateProfileString("ZO3Duvod", "Current User", "Test Box", g_ProfileFile);
  WritePrivateProfileString("Mailbox", "Test Box", "TestBox", g_ProfileFile);
  GetMailSettings().Load();
  // Message boxes shown while this script lives are collected; Messages() reads them back in
  // order.
  script = std::make_unique<CMessageBoxScript>();
  folder = std::make_unique<CFolder>("Inbox", (mailDir + "inbox").c_str());
}

void MailPanesTest::TearDown() {
  // The window may already be gone if a test destroyed it, so it is destroyed only while its
  // handle is still a window.
  if (frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();
  frame = nullptr;
  folder.reset();
  // Restores default-constructed shell services so the next test starts without any that this one
  // installed.
  ShellServices() = CShellServices();
  script.reset();
  unsetenv("WENDARO_HOME");
  // Reloading after the unset makes the registry stop reading the temporary home.
  AfxReloadRegistry();
}

// Lays out the list over the top half at three quarters of the width, the tree beside it, and the
// text view across the bottom half. For a 600x400 client: top 200 and list width 450; the tree
// spans x 450 to 600 and the text y 200 to 400.
void MailPanesTest::MakeFrame(int width, int height) {
  frame = new CTestReaderFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Mail", WS_OVERLAPPEDWINDOW, CRect(0, 0, width, height)));
  CRect client;
  frame->GetClientRect(&client);
  int top = client.Height() / 2;
  int listWidth = client.Width() * 3 / 4;
  CCreateContext context;
  // Both views are created with this one document through the shared context.
  context.m_pCurrentDoc = new CPanesDoc;
  context.m_pNewViewClass = RUNTIME_CLASS(CMailHeaderView);
  frame->list = static_cast<CMailHeaderView*>(RUNTIME_CLASS(CMailHeaderView)->CreateObject());
  ASSERT_TRUE(frame->list->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, listWidth, top), frame,
                                  kListId, &context));
  context.m_pNewViewClass = RUNTIME_CLASS(CMailMsgView);
  frame->text = static_cast<CMailMsgView*>(RUNTIME_CLASS(CMailMsgView)->CreateObject());
  ASSERT_TRUE(frame->text->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW,
                                  CRect(0, top, client.Width(), client.Height()), frame, kTextId, &context));
  auto* tree = new CWnd;
  tree->Create(nullptr, "Folders", WS_CHILD | WS_VISIBLE, CRect(listWidth, 0, client.Width(), top), frame,
               900);
  frame->treeWnd = tree->m_hWnd;
  frame->ShowWindow(SW_SHOW);
  // The frame's client area is known once it is shown.
  frame->GetClientRect(&client);
  // The first sizes came from the client area before the frame was shown; the views are moved to
  // the client area measured after ShowWindow.
  top = client.Height() / 2;
  listWidth = client.Width() * 3 / 4;
  frame->list->MoveWindow(0, 0, listWidth, top);
  tree->MoveWindow(listWidth, 0, client.Width() - listWidth, top);
  frame->text->MoveWindow(0, top, client.Width(), client.Height() - top);
  // Initial updates run after the final sizes. The list is linked to the text view and to the
  // frame's reader links only after both updates.
  frame->list->OnInitialUpdate();
  frame->text->OnInitialUpdate();
  frame->list->GetListCtrl().SetMsgView(frame->text);
  frame->list->GetListCtrl().SetReaderLinks(frame);
}

// Builds an unread message with From and Subject header lines. The body length comes from strlen,
// so the default "" gives an empty body. The test fails unless the folder accepts the message.
CMailMsg* MailPanesTest::AddMsg(const char* id, const char* date, const char* from, const char* subject,
                                const char* body) {
  auto* msg = new CMailMsg;
  msg->id = id;
  msg->date = date;
  msg->from = from;
  msg->subject = subject;
  msg->read = 0;
  CString header;
  header.Format("From: %s", from);
  msg->headerLines.AddTail(header);
  header.Format("Subject: %s", subject);
  msg->headerLines.AddTail(header);
  msg->SetBody(body, static_cast<int>(std::strlen(body)));
  EXPECT_TRUE(folder->AddMessage(msg));
  return msg;
}

// The attachment's file path is the name under the temporary home; no file is written here. The
// message is also flagged as having attachments.
CAttachm* MailPanesTest::AddAttachment(CMailMsg* pMsg, const char* name, long size) {
  auto* att = new CAttachm;
  att->name = name;
  att->size = size;
  att->file = (m_home.Path() + "/" + name).c_str();
  pMsg->SetAttachment(att);
  pMsg->SetHasAttachments(1);
  return att;
}

std::string MailPanesTest::PaneText() {
  CString text;
  frame->text->GetWindowText(text);
  return text.str();
}

// Returns the texts of the recorded message boxes, in the order they were shown.
std::vector<std::string> MailPanesTest::Messages() const {
  std::vector<std::string> out;
  for (const CShownMessageBox& box : script->Shown()) out.push_back(box.strText.str());
  return out;
}

}  // namespace mailpanes
