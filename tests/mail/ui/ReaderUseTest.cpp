// The mail reader as a subscriber uses it, through its windows: Reply and
// Forward, saving an attachment, the list's columns in a laid-out window,
// sizes that heal, and the windows cascaded.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mail/store/Attachm.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/ReplyDlg.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "shell/QVMDIChildWnd.h"
#include "tests/mail/ui/ReaderTest.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/Pump.h"
#include "tests/support/ThreadClock.h"
#include "tests/support/ToolkitInput.h"
#include "tests/support/WindowFixture.h"

using readertest::Probe;
using readertest::ReaderTest;
using readertest::TestApp;

namespace {

constexpr char kBody[] = "The figures are in.\r\nSee you Monday.\r\n";

// A received message: from Jane, to the user and Ann, with a body.
CMailMsg* Received(const char* id, const char* subject) {
  CMailMsg* msg = maildoctest::MakeMsg(id, subject);
  msg->fromAddress = "jane@example.org";
  msg->toList.AddTail("joe@example.com, Ann <ann@example.org>");
  msg->headerLines.AddTail("From: Jane <jane@example.org>");
  msg->headerLines.AddTail(CString("Subject: ") + subject);
  msg->SetBody(kBody, static_cast<int>(std::strlen(kBody)));
  return msg;
}

CSendMailView* ComposeView() {
  std::vector<CDocument*> docs = testsupport::DocumentsOf(TestApp().m_pSendMailTemplate);
  return docs.empty() ? nullptr : testsupport::ViewOf<CSendMailView>(docs.front());
}

std::string EditorText(CSendMailView* pView) {
  CString text;
  pView->GetWindowText(text);
  return text.str();
}

// A received message whose body is in the message file msgName of its own,
// as the store keeps a long one; the body.
std::string WithBody(CMailMsg* msg, const std::string& mailDir, const char* msgName,
                     const std::string& body) {
  AfxCreateDirectory((mailDir + "msg").c_str());
  EXPECT_TRUE(testsupport::WriteFileBytes(mailDir + "msg/" + msgName, body));
  msg->msgFile = (mailDir + "msg/" + msgName).c_str();
  msg->body.reset();
  msg->bodySize = static_cast<LONG>(body.size() + 1);
  return body;
}

// The same with a body of about nBytes in lines.
std::string WithBodyFile(CMailMsg* msg, const std::string& mailDir, const char* msgName, size_t nBytes) {
  std::string body;
  body.reserve(nBytes + 100);
  for (int line = 0; body.size() < nBytes; ++line)
    body += "Line " + std::to_string(line) + " of a long message.\r\n";
  return WithBody(msg, mailDir, msgName, body);
}

// Reply and Forward open the compose window filled from the message the
// reader shows: recipients, subject and the quoted or forwarded text.
TEST_F(ReaderTest, ReplyAndForwardOpenTheComposeWindowFilled) {
  struct Case {
    UINT nCommand;
    const char* pszTo;
    const char* pszSubject;
    std::vector<std::string> bodyParts;  // in this order
  };
  const Case cases[] = {
      {ID_MAIL_REPLY,
       "jane@example.org",
       "Re: Figures",
       {"On 01/02/98 10:00:00 you wrote:\r\n>\r\n>The figures are in.\r\n>See you Monday.\r\n>\r\n\r\n"}},
      {ID_MAIL_FORWARD,
       "",
       "Fwd: Figures",
       {"------Begin forward message-------------------------\r\n\r\n", "From: Jane <jane@example.org>\r\n",
        "Subject: Figures\r\n\r\n", kBody, "------End forward message---------------------------\r\n"}},
  };
  WriteStandardTree();
  WriteFolder(FolderFile("Inbox"), {Received("f@x", "Figures")});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  ASSERT_NE(nullptr, List().GetCurrentMessage());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszSubject);
    // The Reply dialog's OK as it comes: quote the message, to the sender.
    if (c.nCommand == ID_MAIL_REPLY)
      testsupport::WhenDialogUp<CReplyDlg>([](CReplyDlg& d) { d.GetDlgItem(IDOK)->SendMessage(BM_CLICK); });
    m_pFrame->SendMessage(WM_COMMAND, c.nCommand);
    ASSERT_TRUE(testsupport::PumpUntil([] { return ComposeView() != nullptr; }, 5000));
    CSendMailView* pView = ComposeView();
    EXPECT_EQ(pView->GetFrame()->GetToText().str(), c.pszTo);
    EXPECT_EQ(pView->GetFrame()->GetSubject().str(), c.pszSubject);
    std::string text = EditorText(pView);
    size_t at = 0;
    for (const std::string& part : c.bodyParts) {
      size_t found = text.find(part, at);
      EXPECT_NE(found, std::string::npos)
          << testsupport::Printable(part) << " in " << testsupport::Printable(text);
      if (found != std::string::npos) at = found + part.size();
    }
    if (c.nCommand == ID_MAIL_REPLY) testsupport::SaveScreenshot(m_main, "mail-after-reply.png");
    // Closed as the user closes it: Yes to the question that a window
    // holding a message asks.
    script->Answer(IDYES);
    pView->GetFrame()->SendMessage(WM_CLOSE);
    ASSERT_TRUE(testsupport::PumpUntil([] { return ComposeView() == nullptr; }));
  }
}

// Save Attachment is offered on an attachment row, and writes the
// attachment's bytes where the user chose.
TEST_F(ReaderTest, SaveAttachmentWritesTheAttachmentsBytes) {
  const std::string bytes = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + std::string(40, '\x7f');
  AfxCreateDirectory((mailDir + "attachm").c_str());
  ASSERT_TRUE(testsupport::WriteFileBytes(mailDir + "attachm/chart.gif", bytes));
  WriteStandardTree();
  CMailMsg* msg = Received("a@x", "Chart");
  auto* att = new CAttachm;
  att->name = "chart.gif";
  att->size = static_cast<LONG>(bytes.size());
  att->file = (mailDir + "attachm/chart.gif").c_str();
  msg->SetAttachment(att);
  msg->SetHasAttachments(1);
  WriteFolder(FolderFile("Inbox"), {msg});
  SetIni("TestBox", "ExpandAttach", "1");
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  ASSERT_EQ(2, List().GetItemCount());
  // A message row: Save Message Text, not Save Attachment.
  List().ClearSelection();
  List().SelectRow(0, TRUE);
  EXPECT_FALSE(Probe(m_pFrame, ID_MAIL_SAVE_ATTACHMENT).enabled);
  List().ClearSelection();
  List().SelectRow(1, TRUE);
  ASSERT_TRUE(List().IsAttachmentRow(1));
  EXPECT_TRUE(Probe(m_pFrame, ID_MAIL_SAVE_ATTACHMENT).enabled);
  std::string saved = home + "saved.gif";
  CFileDialog::QueueTestAnswer(IDOK, {CString(saved.c_str())});
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_SAVE_ATTACHMENT);
  EXPECT_EQ(testsupport::ReadFileBytes(saved), bytes);
}

// Save Attachment offers the name up to its first '.' (at most eight
// characters) and up to three characters after its last '.' as the
// extension, each cut between characters, never inside one.
TEST_F(ReaderTest, SaveAttachmentOffersNamesCutBetweenCharacters) {
  const struct {
    const char* name;
    const char* offered;
    const char* ext;
  } cases[] = {
      {"na\xc3\xafvet\xc3\xa9-Liste.txt", "na\xc3\xafvet\xc3\xa9-", "txt"},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4"
       "\xe3\x83\xab\xe5\x90\x8d.\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88",
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4"
       "\xe3\x83\xab",
       "\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9"},
      {"x\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80.ics",
       "x\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80", "ics"},
      {"ab.\xc3\xa9\xc3\xa8\xc3\xa0\xc3\xbc", "ab", "\xc3\xa9\xc3\xa8\xc3\xa0"},
  };
  AfxCreateDirectory((mailDir + "attachm").c_str());
  WriteStandardTree();
  std::vector<CMailMsg*> msgs;
  int n = 0;
  for (const auto& c : cases) {
    const std::string file = mailDir + "attachm/a" + std::to_string(++n);
    ASSERT_TRUE(testsupport::WriteFileBytes(file, c.name));
    CMailMsg* msg = Received("a@x", ("Attachment " + std::to_string(n)).c_str());
    auto* att = new CAttachm;
    att->name = c.name;
    att->size = static_cast<LONG>(std::strlen(c.name));
    att->file = file.c_str();
    msg->SetAttachment(att);
    msg->SetHasAttachments(1);
    msgs.push_back(msg);
  }
  WriteFolder(FolderFile("Inbox"), msgs);
  SetIni("TestBox", "ExpandAttach", "1");
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  ASSERT_EQ(2 * static_cast<int>(std::size(cases)), List().GetItemCount());
  // The save dialog the reader shows, answered with a name without an
  // extension: the file gets the one offered.
  static CSaveAsRequest s_offered;
  static StoreSavePathHook s_dialog = nullptr;
  s_dialog = SetStoreSavePathHook([](const CSaveAsRequest& request, CString& path) -> BOOL {
    s_offered = request;
    return s_dialog(request, path);
  });
  for (int nRow = 1; nRow < List().GetItemCount(); nRow += 2) {
    ASSERT_TRUE(List().IsAttachmentRow(nRow));
    // The row of the message it belongs to is the one above.
    const CMailMsg* msg = List().GetRowMessage(nRow - 1);
    ASSERT_NE(msg, nullptr);
    const auto& c = cases[std::atoi(msg->subject.str().substr(std::strlen("Attachment ")).c_str()) - 1];
    SCOPED_TRACE(c.name);
    List().ClearSelection();
    List().SelectRow(nRow, TRUE);
    const std::string saved = home + "saved" + std::to_string(nRow);
    CFileDialog::QueueTestAnswer(IDOK, {CString(saved.c_str())});
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_SAVE_ATTACHMENT);
    EXPECT_EQ(testsupport::Printable(s_offered.defaultName.str()), testsupport::Printable(c.offered));
    EXPECT_EQ(testsupport::ReadFileBytes(saved + "." + c.ext), c.name);
  }
  SetStoreSavePathHook(s_dialog);
}

// Five messages with an attachment each, the reader at its size in front of
// a maximized window: a double-click on the third row opens that message's
// attachment row under it, and the reader is maximized once the
// double-click is done.
TEST_F(ReaderTest, ADoubleClickBesideAMaximizedWindowOpensTheRowClicked) {
  AfxCreateDirectory((mailDir + "attachm").c_str());
  WriteStandardTree();
  std::vector<CMailMsg*> msgs;
  for (const char* subject : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"}) {
    const std::string file = mailDir + "attachm/" + subject + ".txt";
    ASSERT_TRUE(testsupport::WriteFileBytes(file, subject));
    CMailMsg* msg = Received("a@x", subject);
    auto* att = new CAttachm;
    att->name = (std::string(subject) + ".txt").c_str();
    att->size = static_cast<LONG>(std::strlen(subject));
    att->file = file.c_str();
    msg->SetAttachment(att);
    msg->SetHasAttachments(1);
    msgs.push_back(msg);
  }
  WriteFolder(FolderFile("Inbox"), msgs);
  SetIni("TestBox", "ExpandAttach", "0");
  SetIni("Mail", "MaximizeReadmailWin", "0");
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  ASSERT_EQ(5, List().GetItemCount());
  CMailMsg* pThird = List().GetRowMessage(2);
  ASSERT_NE(pThird, nullptr);
  CMDIChildWnd* pOther = testsupport::OpenMaximizedBehind(m_main, *m_pFrame);
  ASSERT_NE(pOther, nullptr);

  ASSERT_TRUE(testsupport::DoubleClickRowActivating(List(), 2));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return List().GetItemCount() == 6; }));
  EXPECT_EQ(List().GetRowMessage(2), pThird);
  EXPECT_TRUE(List().IsAttachmentRow(3));
  EXPECT_TRUE(testsupport::PumpUntilWindow(
      [&] { return m_pMainFrame->MDIGetActive() == m_pFrame && m_pFrame->IsZoomed(); }));
  EXPECT_FALSE(pOther->IsZoomed());
}

// The list's columns follow the laid-out window: the first three a quarter
// of the list each, the subject the rest, also once the window is
// maximized.
TEST_F(ReaderTest, TheSubjectColumnTakesTheRestOfTheLaidOutList) {
  WriteStandardTree();
  WriteFolder(FolderFile("Inbox"), {Received("f@x", "Figures")});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  for (bool bMaximized : {false, true}) {
    SCOPED_TRACE(bMaximized ? "maximized" : "as opened");
    if (bMaximized) m_pFrame->MDIMaximize();
    CRect rect, client;
    // The columns follow the list's size in their own time.
    testsupport::PumpUntilWindow([&] {
      List().GetWindowRect(&rect);
      List().GetClientRect(&client);
      return (!bMaximized || m_pFrame->IsZoomed()) && List().GetColumnWidth(0) == rect.Width() / 4 &&
             List().GetColumnWidth(3) == client.Width() - 3 * (rect.Width() / 4);
    });
    int used = 0;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(List().GetColumnWidth(c), rect.Width() / 4) << "column " << c;
      used += List().GetColumnWidth(c);
    }
    EXPECT_EQ(List().GetColumnWidth(3), client.Width() - used);
    EXPECT_GT(rect.Width(), 400);
  }
}

// Pane sizes that a damaged profile holds heal when read (the panes get
// their first-start share of the window), and squeezed sizes of panes and
// window are never written.
TEST_F(ReaderTest, PaneSizesHealAndAreNeverSavedBelowAUsableSize) {
  WriteStandardTree();
  SetIni("Mail", "FolderViewWidth", "0");
  SetIni("Mail", "FolderViewHeight", "20");
  SetIni("Mail", "ReadMailWindowSize", "10 10 810 610");
  SetIni("Mail", "MaximizeReadmailWin", "0");
  ASSERT_NE(nullptr, OpenReader());
  CRect client, pane;
  m_pFrame->GetClientRect(&client);
  Pane().GetWindowRect(&pane);
  EXPECT_GE(pane.Width(), client.Width() / 4 - 8);
  EXPECT_GE(pane.Height(), client.Height() / 4);
  // Squeezed to a title bar, as a cascade once did.
  m_pFrame->SetWindowPos(nullptr, 0, 0, 120, 28, SWP_NOMOVE | SWP_NOZORDER);
  AfxPumpWaitingMessages();  // what the squeeze queued
  m_pFrame->SendMessage(WM_CLOSE);
  m_pFrame = nullptr;
  testsupport::PumpUntil([&] { return m_pTemplate->GetFirstDocPosition() == nullptr; });
  for (const char* key : {"FolderViewWidth", "FolderViewHeight"})
    EXPECT_GE(std::atoi(Ini("Mail", key).c_str()), CQVMDIChildWnd::kMinSavedPane) << key;
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(
      4, std::sscanf(Ini("Mail", "ReadMailWindowSize").c_str(), "%d %d %d %d", &left, &top, &right, &bottom));
  EXPECT_GE(right - left, CQVMDIChildWnd::kMinSavedWidth);
  EXPECT_GE(bottom - top, CQVMDIChildWnd::kMinSavedHeight);
}

// Sorting from View > Sort By and from a column header is one re-sort: the
// rows move, the selected message stays selected and shown, the keyboard
// stays in the list and no other message is marked read.
TEST_F(ReaderTest, SortingKeepsTheSelectionTheKeyboardAndTheReadMarks) {
  struct Case {
    const char* route;
    UINT nCommand;      // a Sort By item, or
    int nHeaderColumn;  // a click on this column's header
    std::vector<std::string> subjects;
  };
  const Case cases[] = {
      {"menu, by subject", ID_MAIL_SORT_SUBJECT, -1, {"Apples", "Figures", "Lunch"}},
      {"menu, by date", ID_MAIL_SORT_DATE, -1, {"Lunch", "Apples", "Figures"}},
      {"header, by subject", 0, 3, {"Apples", "Figures", "Lunch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    WriteStandardTree();
    // Unread, one a month; the same sender.
    std::vector<CMailMsg*> msgs = {Received("f@x", "Figures"), Received("a@x", "Apples"),
                                   Received("l@x", "Lunch")};
    for (size_t i = 0; i < msgs.size(); ++i) {
      msgs[i]->date.Format("%02d/02/98 10:00:00", static_cast<int>(i) + 1);
      msgs[i]->read = 0;
    }
    WriteFolder(FolderFile("Inbox"), msgs);
    ASSERT_NE(nullptr, OpenReader());
    SelectFolder("Inbox");
    // Sorted by sender first, so that every route changes the order.
    List().SortBy(1);
    const int nFigures = List().FindRow(List().GetFolder()->FindMessage("f@x"));
    ASSERT_GE(nFigures, 0);
    List().ClearSelection();
    List().SelectRow(nFigures, TRUE);
    CMailMsg* shown = List().GetCurrentMessage();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->subject.str(), "Figures");
    List().SetFocus();
    const HWND hFocus = ::GetFocus();
    auto readMarks = [this] {
      std::map<std::string, int> marks;
      for (int row = 0; row < List().GetItemCount(); ++row)
        marks[List().GetRowMessage(row)->id.str()] = List().GetRowMessage(row)->read;
      return marks;
    };
    const std::map<std::string, int> marksBefore = readMarks();
    ASSERT_EQ(marksBefore.at("a@x"), 0);
    if (c.nCommand) {
      m_pFrame->SendMessage(WM_COMMAND, c.nCommand);
    } else {
      NMLISTVIEW nm{};
      nm.hdr.hwndFrom = List().m_hWnd;
      nm.hdr.idFrom = static_cast<UINT_PTR>(List().GetDlgCtrlID());
      nm.hdr.code = LVN_COLUMNCLICK;
      nm.iItem = -1;
      nm.iSubItem = c.nHeaderColumn;
      m_pFrame->GetHeaderView()->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    std::vector<std::string> subjects;
    testsupport::PumpUntil([&] {
      subjects.clear();
      for (int row = 0; row < List().GetItemCount(); ++row)
        subjects.push_back(List().GetRowMessage(row)->subject.str());
      return subjects == c.subjects;
    });
    EXPECT_EQ(subjects, c.subjects);
    EXPECT_EQ(List().GetCurrentMessage(), shown);
    const int nSelected = List().GetSelectedIndex();
    ASSERT_GE(nSelected, 0);
    EXPECT_EQ(List().GetRowMessage(nSelected), shown);
    EXPECT_EQ(readMarks(), marksBefore);
    EXPECT_EQ(::GetFocus(), hFocus);
    m_pFrame->SendMessage(WM_CLOSE);
    testsupport::PumpUntil([&] { return m_pTemplate->GetFirstDocPosition() == nullptr; });
    m_pFrame = nullptr;
  }
}

// Window > Cascade leaves the reader a usable window with its panes.
TEST_F(ReaderTest, CascadeLeavesTheReaderUsable) {
  WriteStandardTree();
  WriteFolder(FolderFile("Inbox"), {Received("f@x", "Figures"), Received("g@x", "Lunch on Friday")});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  TestApp().ActivateSendMailWindow();
  ASSERT_TRUE(testsupport::PumpUntil([] { return ComposeView() != nullptr; }, 5000));
  m_pFrame->MDIActivate();
  m_pMainFrame->MDICascade();
  CRect client, frame, pane;
  testsupport::PumpUntilWindow([&] {
    ::GetClientRect(m_pMainFrame->m_hWndMDIClient, &client);
    m_pFrame->GetWindowRect(&frame);
    return frame.Width() >= client.Width() * 2 / 3 && frame.Height() >= client.Height() * 2 / 3;
  });
  EXPECT_GE(frame.Width(), client.Width() * 2 / 3);
  EXPECT_GE(frame.Height(), client.Height() * 2 / 3);
  Pane().GetWindowRect(&pane);
  EXPECT_GE(pane.Height(), CQVMDIChildWnd::kMinSavedPane);
  testsupport::SaveScreenshot(m_main, "mail-after-cascade.png");
}

// Reply and Forward of a message far longer than the message pane shows
// come in a small multiple of the time they take for a 1 MB message (this
// thread's processor time) and in bounded memory: the reply quotes the
// pane's part and says the rest is left out, the forward carries the whole
// body as an attachment. Laid out whole the long body took minutes and
// gigabytes.
TEST_F(ReaderTest, ReplyAndForwardOfAHugeMessageTakeBoundedTimeAndMemory) {
  WriteStandardTree();
  CMailMsg* small = Received("small@x", "Small");
  CMailMsg* huge = Received("huge@x", "Huge");
  // Older: the reader opens on the small one, not laying out the huge one's
  // part once more.
  huge->date = "01/01/98 10:00:00";
  WithBodyFile(small, mailDir, "msg00001", 1 << 20);
  const std::string hugeBody = WithBodyFile(huge, mailDir, "msg00002", 16 << 20);
  const std::string total = std::to_string(hugeBody.size());
  WriteFolder(FolderFile("Inbox"), {small, huge});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  // A command on the message shown: the processor time until the compose
  // window is laid out to its end, as the user scrolls there, and the
  // peak memory it took.
  auto command = [&](UINT nCommand, int64_t* pGrowth) {
    testsupport::PeakMemory peak;
    double start = testsupport::ThreadSeconds();
    if (nCommand == ID_MAIL_REPLY)
      testsupport::WhenDialogUp<CReplyDlg>([](CReplyDlg& d) { d.GetDlgItem(IDOK)->SendMessage(BM_CLICK); });
    m_pFrame->SendMessage(WM_COMMAND, nCommand);
    EXPECT_TRUE(testsupport::PumpUntil([] { return ComposeView() != nullptr; }));
    if (CSendMailView* pView = ComposeView()) {
      pView->UpdateWindow();
      pView->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
      pView->UpdateWindow();
    }
    double seconds = testsupport::ThreadSeconds() - start;
    if (pGrowth) *pGrowth = peak.Growth();
    return seconds;
  };
  // Closed as the user closes it: nothing else was shown, and Yes to the
  // question that a window holding a message asks.
  auto close = [&] {
    CSendMailView* pView = ComposeView();
    if (!pView) return;
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    script->Answer(IDYES);
    pView->GetFrame()->SendMessage(WM_CLOSE);
    EXPECT_TRUE(testsupport::PumpUntil([] { return ComposeView() == nullptr; }));
    EXPECT_EQ(std::vector<std::string>{"Are you sure you want to cancel this message?"}, Shown());
    ClearShown();
  };
  auto endsWith = [](const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  // The reader's own record, shown in the pane.
  auto show = [&](const char* id) {
    List().ClearSelection();
    List().SelectRow(List().FindRow(Doc()->GetInbox()->FindMessage(id)), TRUE);
    CMailMsg* pShown = List().GetCurrentMessage();
    return pShown ? pShown->id.str() : std::string();
  };
  ASSERT_EQ("small@x", show("small@x"));
  double smallReply = command(ID_MAIL_REPLY, nullptr);
  close();
  double smallForward = command(ID_MAIL_FORWARD, nullptr);
  close();
  ASSERT_EQ("huge@x", show("huge@x"));
  int64_t growth = 0;
  double hugeReply = command(ID_MAIL_REPLY, &growth);
  ASSERT_NE(nullptr, ComposeView());
  EXPECT_LT(hugeReply, 12 * smallReply) << "1 MB: " << smallReply << " s, 16 MB: " << hugeReply << " s";
  EXPECT_LT(growth, int64_t{160} << 20) << "bytes more at the peak of Reply";
  std::string text = EditorText(ComposeView());
  EXPECT_LT(text.size(), (4u << 20) + (1u << 20));
  EXPECT_NE(text.find(">Line 0 of a long message.\r\n"), std::string::npos);
  const std::string replyEnd = " of the message's " + total + " bytes are quoted here.]\r\n>\r\n\r\n";
  EXPECT_TRUE(endsWith(text, replyEnd)) << testsupport::Printable(text.substr(text.size() - 200));
  close();

  double hugeForward = command(ID_MAIL_FORWARD, &growth);
  ASSERT_NE(nullptr, ComposeView());
  EXPECT_LT(hugeForward, 12 * smallForward)
      << "1 MB: " << smallForward << " s, 16 MB: " << hugeForward << " s";
  EXPECT_LT(growth, int64_t{160} << 20) << "bytes more at the peak of Forward";
  text = EditorText(ComposeView());
  const std::string forwardEnd = "\r\n[The message's text of " + total +
                                 " bytes goes with it whole, as the attachment message.txt.]\r\n"
                                 "------End forward message---------------------------\r\n";
  EXPECT_TRUE(endsWith(text, forwardEnd)) << testsupport::Printable(text.substr(text.size() - 200));
  // Sent later, the forward carries the whole body as "message.txt".
  ComposeView()->GetFrame()->SetToText("ann@example.org");
  ComposeView()->GetFrame()->SendMessage(WM_COMMAND, ID_SEND_LATER);
  ASSERT_TRUE(testsupport::PumpUntil([] { return ComposeView() == nullptr; }));
  CMailMsg* pSent = nullptr;
  for (int pos = Doc()->GetOutbox()->GetFirstMsgPos(); pos >= 0;) pSent = Doc()->GetOutbox()->GetNextMsg(pos);
  ASSERT_NE(nullptr, pSent);
  CAttachm* pAttachm = pSent->FindAttachment("message.txt");
  ASSERT_NE(nullptr, pAttachm);
  EXPECT_TRUE(testsupport::ReadFileBytes(pAttachm->file.str()) == hugeBody) << "the whole body";
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

// A message of one word of 1 MB, with no place to break a line, is shown,
// replied to and forwarded in a small multiple of the time a message of
// 1 MB in lines takes (this thread's processor time, each laid out to its
// end): laying the word out cost the square of its length. The word comes
// back as it came, without a break: copied from the pane, quoted and
// forwarded.
TEST_F(ReaderTest, AMessageOfOneLongWordIsReadAsFastAsOneOfLines) {
  WriteStandardTree();
  CMailMsg* lines = Received("lines@x", "Lines");
  CMailMsg* word = Received("word@x", "Word");
  WithBodyFile(lines, mailDir, "msg00001", 1 << 20);
  const std::string body = WithBody(word, mailDir, "msg00002", testsupport::OneLongWord(1 << 20));
  WriteFolder(FolderFile("Inbox"), {lines, word});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  // Scrolled to the end, and the rows shown counted: the whole text laid
  // out.
  int rows = 0;
  auto toEnd = [&rows](CRichEditView* pView) {
    pView->UpdateWindow();
    pView->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    pView->UpdateWindow();
    rows = pView->GetRichEditCtrl().GetLineCount();
  };
  // Each step of the reader on a message, timed.
  auto show = [&](const char* id) {
    const double start = testsupport::ThreadSeconds();
    List().ClearSelection();
    List().SelectRow(List().FindRow(Doc()->GetInbox()->FindMessage(id)), TRUE);
    toEnd(m_pFrame->GetMsgView());
    return testsupport::ThreadSeconds() - start;
  };
  auto compose = [&](UINT nCommand) {
    const double start = testsupport::ThreadSeconds();
    if (nCommand == ID_MAIL_REPLY)
      testsupport::WhenDialogUp<CReplyDlg>([](CReplyDlg& d) { d.GetDlgItem(IDOK)->SendMessage(BM_CLICK); });
    m_pFrame->SendMessage(WM_COMMAND, nCommand);
    EXPECT_TRUE(testsupport::PumpUntil([] { return ComposeView() != nullptr; }));
    if (ComposeView()) toEnd(ComposeView());
    return testsupport::ThreadSeconds() - start;
  };
  auto close = [&] {
    if (!ComposeView()) return;
    script->Answer(IDYES);
    ComposeView()->GetFrame()->SendMessage(WM_CLOSE);
    EXPECT_TRUE(testsupport::PumpUntil([] { return ComposeView() == nullptr; }));
  };
  struct Times {
    double shown, replied, forwarded;
  };
  int wordRows = 0;
  auto read = [&](const char* id) {
    Times t{};
    t.shown = show(id);
    wordRows = rows;
    t.replied = compose(ID_MAIL_REPLY);
    close();
    t.forwarded = compose(ID_MAIL_FORWARD);
    return t;
  };
  const Times inLines = read("lines@x");
  close();
  const Times inOneWord = read("word@x");
  const std::string forwarded = ComposeView() ? EditorText(ComposeView()) : "";
  close();
  EXPECT_GT(wordRows, 1000) << "the word goes on from row to row";
  EXPECT_LT(inOneWord.shown, 4 * inLines.shown) << "shown, in seconds";
  EXPECT_LT(inOneWord.replied, 4 * inLines.replied) << "replied to, in seconds";
  EXPECT_LT(inOneWord.forwarded, 4 * inLines.forwarded) << "forwarded, in seconds";
  EXPECT_NE(forwarded.find("Subject: Word\r\n\r\n" + body + "------End forward message"), std::string::npos);
  compose(ID_MAIL_REPLY);
  const std::string quoted = ComposeView() ? EditorText(ComposeView()) : "";
  close();
  EXPECT_NE(quoted.find(">\r\n>" + body + "\r\n>\r\n"), std::string::npos);
  // Copied as the user copies it: the pane focused, Select All, Copy.
  m_main.Activate();
  m_pFrame->GetMsgView()->SetFocus();
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_SELECT_ALL);
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_EDIT_COPY);
  const std::string copied = testsupport::ClipboardText();
  EXPECT_TRUE(copied == "From: Jane <jane@example.org>\r\nSubject: Word\r\n\r\n" + body)
      << "copied from the pane: " << copied.size()
      << " bytes: " << testsupport::Printable(copied.substr(0, 100));
}

// Save Message Text of a huge message copies its body a piece at a time:
// the saved text is the whole message, and the peak memory stays small
// where the body was read whole and copied twice.
TEST_F(ReaderTest, SaveMessageTextOfAHugeMessageHoldsLittleOfIt) {
  WriteStandardTree();
  CMailMsg* huge = Received("huge@x", "Huge");
  const std::string body = WithBodyFile(huge, mailDir, "msg00001", 16 << 20);
  WriteFolder(FolderFile("Inbox"), {huge});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  List().ClearSelection();
  List().SelectRow(List().FindRow(Doc()->GetInbox()->FindMessage("huge@x")), TRUE);
  std::string saved = home + "saved.txt";
  CFileDialog::QueueTestAnswer(IDOK, {CString(saved.c_str())});
  testsupport::PeakMemory peak;
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_SAVE_TEXT);
  EXPECT_LT(peak.Growth(), int64_t{16} << 20) << "bytes more at the peak";
  EXPECT_TRUE(testsupport::ReadFileBytes(saved) ==
              "Message-ID: <huge@x>\r\nFrom: Jane <jane@example.org>\r\nSubject: Huge\r\n\r\n" + body)
      << "the whole message";
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

}  // namespace
