// The post window, the outbox window and the posting run, driven as the
// news window and the user drive them, against a scripted news server and
// against INN.

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/Dialer.h"
#include "net/NetApi.h"
#include "net/NetStrings.h"
#include "news/NewsDoc.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsTask.h"
#include "news/NewsView.h"
#include "news/NewsViewStrings.h"
#include "news/OutboxDoc.h"
#include "news/OutboxMDIChildWnd.h"
#include "news/OutboxView.h"
#include "news/PostNewsDoc.h"
#include "news/PostNewsMDIChildWnd.h"
#include "news/PostNewsStrings.h"
#include "news/PostNewsText.h"
#include "news/PostNewsView.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsStrings.h"
#include "news/store/UUCodec.h"
#include "platform/core/Home.h"
#include "platform/net/WinsockTest.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "tests/news/NewsHomeTest.h"
#include "tests/support/Fixtures.h"
#include "tests/support/InnServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/WindowFixture.h"

// An outbox window that notes the gauge whenever an article starts.
class CRecordingOutboxFrame : public COutboxMDIChildWnd {
  // The dynamic-creation macros let the outbox template registered in SetUp build this frame
  // instead of the plain outbox frame, so every outbox window a test opens records its status
  // messages.
  DECLARE_DYNCREATE(CRecordingOutboxFrame)

 public:
  // Each status text is recorded. For a text that starts with "Posting message" and does not
  // contain "Done", the status bar's percent is also recorded. The percent is read before
  // OnNewsStatus handles this message, so it is the gauge as it stood when that article started.
  afx_msg LRESULT OnStatusRecord(WPARAM wParam, LPARAM lParam) {
    const char* pszText = reinterpret_cast<const char*>(lParam);
    if (pszText) {
      statuses.push_back(pszText);
      // rfind with position 0 matches only at the start of the text, so this is a prefix test.
      if (std::string(pszText).rfind("Posting message", 0) == 0 &&
          std::string(pszText).find("Done") == std::string::npos)
        gauges.push_back(GetStatusBar().GetPercent());
    }
    // The message is passed on, so the base frame still shows the status and returns its result.
    return OnNewsStatus(wParam, lParam);
  }
  // Every status text received, in order of arrival.
  std::vector<std::string> statuses;
  // The gauge percent at the start of each article, in posting order.
  std::vector<int> gauges;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRecordingOutboxFrame, COutboxMDIChildWnd)
BEGIN_MESSAGE_MAP(CRecordingOutboxFrame, COutboxMDIChildWnd)
ON_MESSAGE(WM_NEWS_STATUS, OnStatusRecord)
END_MESSAGE_MAP()

namespace {

using testsupport::ScriptedServer;

// A news server that takes postings: POST is answered with postReply, each
// article with the next of articleReplies (then 240), and every article is
// kept as it came (dot-stuffed lines, CR LF removed).
struct PostServerState {
  // The first line sent on each connection. A 502 here lets a test check a refused greeting.
  std::string greeting = "200 news ready";
  // A reply that does not start with 340 makes the server wait for the next command instead of
  // reading an article.
  std::string postReply = "340 send it";
  // Replies to the articles in the order they arrive, counted across all sessions. Once the list
  // runs out, each article gets "240 ok".
  std::vector<std::string> articleReplies;
  // Guards articles, because the server thread appends to it while the test thread reads it.
  std::mutex mutex;
  std::vector<std::vector<std::string>> articles;
  // The number of connections served one after another. A test whose posting run connects again
  // must raise this.
  int sessions = 1;
};

// The step accepts state->sessions connections in turn. Each one is greeted, then answers QUIT
// with 205 and anything but POST with 500. A POST gets postReply, and after a 340 the lines up to
// "." are stored as one article. A failed accept or greeting returns false, which ends the step as
// a failure.
ScriptedServer::Step ServePosts(std::shared_ptr<PostServerState> state) {
  return [state](ScriptedServer::Session& s) {
    // Declared outside the session loop, so a second connection keeps taking replies where the
    // first stopped.
    size_t nReply = 0;
    for (int n = 0; n < state->sessions; ++n) {
      if (!s.AcceptNext() || !s.SendRaw(state->greeting + "\r\n")) return false;
      std::string line;
      // A failed read, such as the client closing the socket, ends this session as QUIT does.
      while (s.ReadLine(line)) {
        if (line == "QUIT") {
          s.SendRaw("205 bye\r\n");
          break;
        }
        if (line != "POST") {
          s.SendRaw("500 what?\r\n");
          continue;
        }
        s.SendRaw(state->postReply + "\r\n");
        // After a refused POST no article follows, so none is read.
        if (state->postReply.rfind("340", 0) != 0) continue;
        std::vector<std::string> article;
        while (s.ReadLine(line) && line != ".") article.push_back(line);
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          // The lock pairs with the test's reads of articles. It keeps the append from racing a
          // size check.
          state->articles.push_back(article);
        }
        s.SendRaw((nReply < state->articleReplies.size() ? state->articleReplies[nReply++] : "240 ok") +
                  "\r\n");
      }
      // Closed after QUIT or end of input, before the next session is accepted.
      s.CloseCurrent();
    }
    return true;
  };
}

// Fixture that adds the post and outbox templates to the news home test and creates the outbox
// folder. It also builds outbox items on disk and picks headers and body lines out of the articles
// a server received.
class PostingTest : public NewsHomeTest {
 public:
  void SetUp() override {
    NewsHomeTest::SetUp();
    // A fatal failure in the base setup leaves no home to build on, so the rest is skipped.
    if (HasFatalFailure()) return;
    g_MailDomain = "example.net";
    // The outbox template takes CRecordingOutboxFrame, so OutboxFrame can cast every outbox frame
    // to it.
    postTemplate = main.AddTemplate(17, RUNTIME_CLASS(CPostNewsDoc), RUNTIME_CLASS(CPostNewsMDIChildWnd),
                                    RUNTIME_CLASS(CPostNewsView));
    outboxTemplate = main.AddTemplate(18, RUNTIME_CLASS(COutboxDoc), RUNTIME_CLASS(CRecordingOutboxFrame),
                                      RUNTIME_CLASS(COutboxView));
    // Code that opens post or outbox windows finds the templates through the app, so both are set
    // on it.
    testsupport::TestApp().m_pPostNewsTemplate = postTemplate;
    testsupport::TestApp().m_pOutboxTemplate = outboxTemplate;
    dialer->m_strFullName = "Jane Doe";
    testsupport::TestApp().m_strLoginName = "jdoe";
    folder = home + "NEWS/OUTBOX";
    // MakeItem writes into this folder, and posting reads from it.
    ASSERT_TRUE(AfxCreateDirectory(folder.c_str()));
  }
  void TearDown() override {
    NewsHomeTest::TearDown();
    // These globals would otherwise carry into the next test.
    testsupport::TestApp().m_strLoginName.Empty();
    g_MailDomain.Empty();
  }

  CPostNewsMDIChildWnd* OpenPost() {
    // Opening with nullptr makes a new untitled posting, as a fresh post window would be.
    CDocument* pDoc = postTemplate->OpenDocumentFile(nullptr);
    return pDoc ? testsupport::FrameOf<CPostNewsMDIChildWnd>(pDoc) : nullptr;
  }
  CRecordingOutboxFrame* OutboxFrame() {
    // Returns nullptr while no outbox document exists. Tests wait on this to see the outbox close
    // after a run.
    COutboxDoc* pDoc = FindOutboxDoc();
    return pDoc ? testsupport::FrameOf<CRecordingOutboxFrame>(pDoc) : nullptr;
  }
  // The write is checked with EXPECT, so the path comes back even when the write failed.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(AfxWriteFileAtomic(path.c_str(), bytes));
    return path;
  }
  // An item with a body and nParts part files, stored in OUTBOX.LST with
  // those before it.
  CNewsOutBoxItem* MakeItem(const std::string& subject, const std::string& body, int nParts) {
    // Files are named "PN" plus the subject for the body and "at" plus the subject, a dot and i
    // for part i. Part i holds "part i" and a line end. With an empty body no body file is
    // written, as for the cancel item.
    auto* pItem = new CNewsOutBoxItem;
    pItem->m_strNewsgroups = "alt.test";
    pItem->m_strSubject = subject.c_str();
    if (!body.empty()) pItem->m_strBodyFile = WriteFile("PN" + subject, body).c_str();
    for (int i = 1; i <= nParts; ++i)
      pItem->m_partFiles.Add(
          WriteFile("at" + subject + "." + std::to_string(i), "part " + std::to_string(i) + "\n").c_str());
    // stored keeps every item made so far, so each save rewrites OUTBOX.LST with all of them in
    // the order they were made.
    stored.AddTail(pItem);
    // A test that changes an item after this, as with m_strReferences, must save the list again
    // itself.
    EXPECT_TRUE(SaveOutboxList(GetOutboxListPath(), stored));
    return pItem;
  }
  std::vector<UINT> BoxIds() const {
    std::vector<UINT> ids;
    // The prompt ids of the boxes shown, in the order they were shown.
    for (const CShownMessageBox& box : boxes->Shown()) ids.push_back(box.nIDPrompt);
    return ids;
  }
  static std::string Header(const std::vector<std::string>& article, const std::string& name) {
    for (const std::string& line : article) {
      if (line.empty()) break;
      if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
    }
    return "<none>";
  }
  // Returns the lines after the first empty line. For {"From: x", "", "a"}, i stops at 1 and the
  // copy starts at 2, giving {"a"}. With no empty line, i + 1 is clamped to the size and the
  // result is empty.
  static std::vector<std::string> Body(const std::vector<std::string>& article) {
    size_t i = 0;
    while (i < article.size() && !article[i].empty()) ++i;
    return std::vector<std::string>(article.begin() + static_cast<long>(std::min(i + 1, article.size())),
                                    article.end());
  }

  std::string folder;
  CMultiDocTemplate* postTemplate = nullptr;
  CMultiDocTemplate* outboxTemplate = nullptr;
  // The list owns its items and frees them in the destructor, after each test ends.
  CObList stored;  // what MakeItem wrote; owned
  ~PostingTest() override { DeleteOutboxItems(stored); }
};

// The post window ----------------------------------------------------------------------------

TEST_F(PostingTest, FollowUpFillsSubjectReferencesAndQuote) {
  CPostNewsMDIChildWnd* w = OpenPost();
  ASSERT_NE(w, nullptr);
  // Sets the newsgroups field by message, as the news window does before it opens a followup.
  w->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>("alt.test"));
  // The text carries its own headers. Only the lines after the empty line are quoted.
  const std::string text = "Subject: Hello\r\n\r\none\r\ntwo\r\n";
  FollowUpInfo info;
  info.pszSubject = "Hello";
  info.pszFrom = "Ann <a@x>";
  info.pszMessageId = "<m@x>";
  info.pszText = text.c_str();
  info.nTextLength = static_cast<DWORD>(text.size());
  info.pszReferences = "<r@x>";
  // A return of 0 from the followup message is expected, as the window's answer when it has taken
  // the article.
  EXPECT_EQ(w->SendMessage(WM_POST_FOLLOWUP, 0, reinterpret_cast<LPARAM>(&info)), 0);
  CString subject, groups, body;
  w->GetHeaderBar().GetDlgItemText(IDC_POST_SUBJECT, subject);
  w->GetHeaderBar().GetDlgItemText(IDC_POST_NEWSGROUPS, groups);
  w->GetView()->GetWindowText(body);
  EXPECT_EQ(groups, "alt.test");
  EXPECT_EQ(subject, "Re: Hello");
  // The attribution is built from the message id and From. Each body line gets ">", and an empty
  // line follows the quote.
  EXPECT_EQ(body, "In article <m@x>,\r\n\tAnn <a@x> wrote:\r\n\r\n>one\r\n>two\r\n\r\n");
  testsupport::SaveScreenshot(main, "post-window.png");

  // Send Later stores the item with its References and body.
  EXPECT_TRUE(OpenOutboxWindow() == nullptr);
  // Send Later stores the posting in the outbox list. No outbox window is open here, so the list
  // file is the only place it shows up.
  w->SendMessage(WM_COMMAND, ID_POST_SEND_LATER);
  CObList read;
  ASSERT_EQ(LoadOutboxList(GetOutboxListPath(), read, folder.c_str()), NewsArchiveRead::Read);
  ASSERT_EQ(read.GetCount(), 1);
  auto* item = static_cast<CNewsOutBoxItem*>(read.GetHead());
  // The new References are the old ones with the answered article's message id added after them.
  EXPECT_EQ(item->m_strReferences, "<r@x> <m@x>");
  EXPECT_EQ(item->m_strSubject, "Re: Hello");
  std::string bytes;
  ASSERT_TRUE(ReadNewsFile(item->m_strBodyFile, bytes));
  // The stored body has one more CR LF than the window text, the line end WriteBodyFile puts after
  // the last line.
  EXPECT_EQ(bytes, "In article <m@x>,\r\n\tAnn <a@x> wrote:\r\n\r\n>one\r\n>two\r\n\r\n\r\n");
  DeleteOutboxItems(read);
  // The post window goes away after Send Later, so the test pumps messages until its document is
  // gone.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return testsupport::DocumentsOf(postTemplate).empty(); }));
  EXPECT_TRUE(boxes->Shown().empty()) << "a sent posting closes without asking";
}

TEST_F(PostingTest, BodyFileSignatureAndFieldChecks) {
  // The signature file is NEWS/QVSIGN under home.
  ASSERT_TRUE(AfxWriteFileAtomic((home + "NEWS/QVSIGN").c_str(), std::string("-- \r\nJane")));
  CPostNewsMDIChildWnd* w = OpenPost();
  ASSERT_NE(w, nullptr);
  CPostNewsView* view = w->GetView();
  view->SetWindowText("abc");
  CString path;
  // "abc" is written with a CR LF added, as the last line of the body.
  ASSERT_EQ(view->WriteBodyFile(path), CPostNewsView::BodyResult::Written);
  std::string bytes;
  ASSERT_TRUE(ReadNewsFile(path, bytes));
  EXPECT_EQ(bytes, "abc\r\n");
  view->GetPostDoc()->m_bIncludeSignature = 1;
  // A 3000-character line has no break. The written body splits it into its display lines, so
  // removing every CR LF below must give back the line unchanged.
  const std::string longLine(3000, 'y');
  view->SetWindowText(longLine.c_str());
  ASSERT_EQ(view->WriteBodyFile(path), CPostNewsView::BodyResult::Written);
  ASSERT_TRUE(ReadNewsFile(path, bytes));
  // The signature follows the text after three CR LF pairs.
  const std::string signature = "\r\n\r\n\r\n-- \r\nJane";
  ASSERT_GT(bytes.size(), signature.size());
  EXPECT_EQ(bytes.substr(bytes.size() - signature.size()), signature);
  std::string text = bytes.substr(0, bytes.size() - signature.size());
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 2);
  EXPECT_EQ(text, longLine) << "a long paragraph goes as its display lines, nothing cut";
  view->SetWindowText("saved\r\ntext");
  // SavePosting writes the text as it stands, with no line end added, unlike WriteBodyFile.
  ASSERT_TRUE(view->SavePosting(tmp.File("saved.txt").c_str()));
  ASSERT_TRUE(ReadNewsFile(tmp.File("saved.txt").c_str(), bytes));
  EXPECT_EQ(bytes, "saved\r\ntext");
  view->SetWindowText("");
  // Empty text gives Empty, and nothing is reported as written.
  EXPECT_EQ(view->WriteBodyFile(path), CPostNewsView::BodyResult::Empty);

  // The fields: empty newsgroups, empty subject, a line break, then an
  // empty article that the user does not want sent.
  w->GetHeaderBar().SetDlgItemText(IDC_POST_NEWSGROUPS, "  ");
  // Newsgroups made only of spaces count as empty. The article is refused and a box is shown.
  EXPECT_FALSE(w->PrepareArticle());
  w->GetHeaderBar().SetDlgItemText(IDC_POST_NEWSGROUPS, " alt.test ");
  w->GetHeaderBar().SetDlgItemText(IDC_POST_SUBJECT, "   ");
  EXPECT_FALSE(w->PrepareArticle());
  // A line break in the subject is refused. The box for it is checked by its text, which names
  // Subject.
  w->GetHeaderBar().SetDlgItemText(IDC_POST_SUBJECT, "Hi\nControl: cancel <x>");
  EXPECT_FALSE(w->PrepareArticle());
  w->GetHeaderBar().SetDlgItemText(IDC_POST_SUBJECT, "Hi  ");
  // The empty-article question is answered No, so PrepareArticle refuses the article.
  boxes->AnswerId(IDS_POST_EMPTY_ARTICLE, IDNO);
  EXPECT_FALSE(w->PrepareArticle());
  // Four boxes: empty newsgroups, empty subject, the line break and the empty-article question.
  ASSERT_EQ(boxes->Shown().size(), 4u);
  EXPECT_EQ(boxes->Shown()[0].nIDPrompt, static_cast<UINT>(IDS_POST_EMPTY_NEWSGROUPS));
  EXPECT_EQ(boxes->Shown()[1].nIDPrompt, static_cast<UINT>(IDS_POST_EMPTY_SUBJECT));
  EXPECT_NE(boxes->Shown()[2].strText.Find("Subject"), -1);
  boxes->AnswerId(IDS_POST_EMPTY_ARTICLE, IDYES);
  // Answering Yes lets the empty article through, and the fields come back trimmed: " alt.test "
  // gives "alt.test" and "Hi  " gives "Hi".
  EXPECT_TRUE(w->PrepareArticle());
  EXPECT_EQ(w->GetComposedItem().m_strNewsgroups, "alt.test");
  EXPECT_EQ(w->GetComposedItem().m_strSubject, "Hi");

  // The Edit menu acts on the header bar's field that has the focus.
  main.Activate();
  // The subject field itself still holds "Hi  ", four characters, so Select All must select 0 to
  // 4.
  CWnd* pSubject = w->GetHeaderBar().GetDlgItem(IDC_POST_SUBJECT);
  pSubject->SetFocus();
  w->SendMessage(WM_COMMAND, ID_POST_SELECT_ALL);
  int nStart = -1, nEnd = -1;
  // FindBarEdit maps the focused control's handle to the header bar's edit.
  ASSERT_NE(w->FindBarEdit(pSubject->m_hWnd), nullptr);
  w->FindBarEdit(pSubject->m_hWnd)->GetSel(nStart, nEnd);
  EXPECT_EQ(nStart, 0);
  EXPECT_EQ(nEnd, 4);

  // Closing asks, even with nothing typed; No keeps the window.
  boxes->Clear();
  // The first close is answered No, and the posting's document must stay.
  boxes->AnswerId(IDS_POST_CANCEL_POSTING, IDNO);
  w->SendMessage(WM_CLOSE);
  EXPECT_EQ(testsupport::DocumentsOf(postTemplate).size(), 1u);
  boxes->AnswerId(IDS_POST_CANCEL_POSTING, IDYES);
  // Cancel asks the same question as closing. Yes closes the window.
  w->SendMessage(WM_COMMAND, ID_POST_CANCEL);
  EXPECT_TRUE(testsupport::DocumentsOf(postTemplate).empty());
  EXPECT_EQ(BoxIds(), (std::vector<UINT>{IDS_POST_CANCEL_POSTING, IDS_POST_CANCEL_POSTING}));
}

TEST_F(PostingTest, SendLaterJoinsTheOpenOutbox) {
  // The item exists before the outbox opens, so the outbox starts with one entry.
  MakeItem("first", "one\n", 0);
  ASSERT_NE(OpenOutboxWindow(), nullptr);
  CPostNewsMDIChildWnd* w = OpenPost();
  ASSERT_NE(w, nullptr);
  w->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>("alt.test"));
  w->GetHeaderBar().SetDlgItemText(IDC_POST_SUBJECT, "second");
  w->GetView()->SetWindowText("two");
  // With the outbox open, Send Later adds the item to that document and to its list control, not
  // only to the file.
  w->SendMessage(WM_COMMAND, ID_POST_SEND_LATER);
  COutboxDoc* pDoc = FindOutboxDoc();
  ASSERT_NE(pDoc, nullptr);
  ASSERT_EQ(pDoc->GetItemCount(), 2);
  COutboxListCtrl& list = testsupport::ViewOf<COutboxView>(pDoc)->GetList();
  EXPECT_EQ(list.GetNodeCount(), 2);
  EXPECT_STREQ(list.GetTextAtIndex(1), "second");
  // The post window closes later, so the test pumps until it is gone before taking the screenshot.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return testsupport::DocumentsOf(postTemplate).empty(); }));
  testsupport::SaveScreenshot(main, "outbox-window.png");
  // Closing the outbox saves its list: the item sent later is still there.
  OutboxFrame()->SendMessage(WM_CLOSE);
  // After closing the outbox, the list on disk holds both items, so closing saved the document's
  // list.
  CObList read;
  ASSERT_EQ(LoadOutboxList(GetOutboxListPath(), read, folder.c_str()), NewsArchiveRead::Read);
  EXPECT_EQ(read.GetCount(), 2);
  DeleteOutboxItems(read);
}

// A list cut inside its second item still opens, with the first item; the
// second posting's text is named, and the damaged list is kept.
TEST_F(PostingTest, ADamagedListOpensWithTheItemsBeforeTheDamage) {
  // Subjects that give the files the names the post window gives them.
  MakeItem("a00001", "one\n", 0);
  // The second item has a body and one part, so the box must name both of its files.
  MakeItem("a00002", "two\n", 1);
  std::string bytes;
  ASSERT_TRUE(ReadNewsFile(GetOutboxListPath(), bytes));
  // Cutting the last three bytes leaves the second item incomplete, while the first stays whole.
  bytes.resize(bytes.size() - 3);
  ASSERT_TRUE(AfxWriteFileAtomic(GetOutboxListPath(), bytes));
  ASSERT_NE(OpenOutboxWindow(), nullptr);
  COutboxDoc* pDoc = FindOutboxDoc();
  ASSERT_NE(pDoc, nullptr);
  ASSERT_EQ(pDoc->GetItemCount(), 1);
  EXPECT_EQ(testsupport::ViewOf<COutboxView>(pDoc)->GetList().GetNodeCount(), 1);
  // Exactly one box, and it names the lost posting's files but not the first item's file.
  EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_OUTBOX_LIST_DAMAGED});
  EXPECT_NE(boxes->LastText().Find("PNa00002"), -1) << boxes->LastText();
  EXPECT_NE(boxes->LastText().Find("ata00002.1"), -1) << boxes->LastText();
  EXPECT_EQ(boxes->LastText().Find("PNa00001"), -1) << boxes->LastText();
  // The box also names where the damaged list was set aside.
  EXPECT_NE(boxes->LastText().Find("OUTBOX.LST.bad"), -1) << boxes->LastText();
  // The lost posting's body file stays on disk, so the user can still find its text.
  EXPECT_TRUE(AfxFileExists((folder + "/PNa00002").c_str()));
  OutboxFrame()->SendMessage(WM_CLOSE);
}

// Outbox on the news window reads the list once: a damaged list that cannot
// be set aside is reported once, and the window shows what was read.
TEST_F(PostingTest, OutboxCommandReportsADamagedListOnce) {
  MakeItem("a00001", "one\n", 0);
  MakeItem("a00002", "two\n", 1);
  std::string bytes;
  ASSERT_TRUE(ReadNewsFile(GetOutboxListPath(), bytes));
  bytes.resize(bytes.size() - 3);
  ASSERT_TRUE(AfxWriteFileAtomic(GetOutboxListPath(), bytes));
  // Every name the damaged list could be set aside as is taken.
  const std::string list = GetOutboxListPath().str();
  // Creates OUTBOX.LST.bad, then .bad1 through .bad9999, 10000 files in all, so no name is left to
  // set the damaged list aside under.
  for (int n = 0; n < 10000; ++n) {
    const std::string aside = list + ".bad" + (n ? std::to_string(n) : std::string());
    std::FILE* f = std::fopen(aside.c_str(), "wb");
    ASSERT_NE(f, nullptr) << aside;
    std::fclose(f);
  }
  // A news window is opened so the Outbox command comes from the news frame, as it does for the
  // user.
  CMultiDocTemplate* newsTemplate = main.AddTemplate(
      128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsMDIChildWnd), RUNTIME_CLASS(CNewsView));
  CDocument* pNews = newsTemplate->OpenDocumentFile(nullptr);
  ASSERT_NE(pNews, nullptr);
  CNewsMDIChildWnd* pNewsFrame = testsupport::FrameOf<CNewsMDIChildWnd>(pNews);
  ASSERT_NE(pNewsFrame, nullptr);
  boxes->Clear();
  pNewsFrame->SendMessage(WM_COMMAND, 32913);  // Outbox
  // Only one damaged-list box, though the command both checks the list and opens the outbox.
  EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_OUTBOX_LIST_DAMAGED});
  COutboxDoc* pDoc = FindOutboxDoc();
  ASSERT_NE(pDoc, nullptr);
  // The outbox opens with the one item read before the damage.
  EXPECT_EQ(pDoc->GetItemCount(), 1);
  EXPECT_TRUE(AfxFileExists(GetOutboxListPath())) << "the damaged list stays where it was";
  OutboxFrame()->SendMessage(WM_CLOSE);
}

// A list without postings opens no outbox: the user is told there is none.
TEST_F(PostingTest, OutboxCommandOnAnEmptyListLeavesNoOutboxOpen) {
  CObList none;
  // A list file with no items, as opposed to no list file.
  ASSERT_TRUE(SaveOutboxList(GetOutboxListPath(), none));
  CMultiDocTemplate* newsTemplate = main.AddTemplate(
      128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsMDIChildWnd), RUNTIME_CLASS(CNewsView));
  CDocument* pNews = newsTemplate->OpenDocumentFile(nullptr);
  ASSERT_NE(pNews, nullptr);
  CNewsMDIChildWnd* pNewsFrame = testsupport::FrameOf<CNewsMDIChildWnd>(pNews);
  ASSERT_NE(pNewsFrame, nullptr);
  boxes->Clear();
  pNewsFrame->SendMessage(WM_COMMAND, 32913);  // Outbox
  // The user is told there are no postings, and no outbox document or window is left open.
  EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_NEWS_NO_OUTBOX_MESSAGES});
  EXPECT_EQ(FindOutboxDoc(), nullptr);
  EXPECT_TRUE(testsupport::DocumentsOf(outboxTemplate).empty());
}

// Send Later meets a damaged list: the items before the damage and the new
// one make the list, and only the posting that was lost is named.
TEST_F(PostingTest, SendLaterAfterADamagedListKeepsWhatItCould) {
  MakeItem("a00001", "one\n", 0);
  MakeItem("a00002", "two\n", 0);
  std::string bytes;
  ASSERT_TRUE(ReadNewsFile(GetOutboxListPath(), bytes));
  // The second item is cut, so only "a00001" can be read back.
  bytes.resize(bytes.size() - 3);
  ASSERT_TRUE(AfxWriteFileAtomic(GetOutboxListPath(), bytes));
  CPostNewsMDIChildWnd* w = OpenPost();
  ASSERT_NE(w, nullptr);
  w->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>("alt.test"));
  w->GetHeaderBar().SetDlgItemText(IDC_POST_SUBJECT, "third");
  w->GetView()->SetWindowText("three");
  w->SendMessage(WM_COMMAND, ID_POST_SEND_LATER);
  // Send Later reads the damaged list before adding to it, and reports the damage once.
  EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_OUTBOX_LIST_DAMAGED});
  const CString text = boxes->LastText();
  EXPECT_NE(text.Find("PNa00002"), -1) << text;
  CObList read;
  ASSERT_EQ(LoadOutboxList(GetOutboxListPath(), read, folder.c_str()), NewsArchiveRead::Read);
  // The rewritten list holds the item before the damage and the new item, with the new one last.
  ASSERT_EQ(read.GetCount(), 2);
  const auto* pNew = static_cast<CNewsOutBoxItem*>(read.GetTail());
  EXPECT_EQ(pNew->m_strSubject, CString("third"));
  // The new posting's body file is not among the files named as lost.
  EXPECT_EQ(text.Find(AfxPathBaseName(pNew->m_strBodyFile)), -1) << text;
  DeleteOutboxItems(read);
}

// The posting run -----------------------------------------------------------------------------

TEST_F(PostingTest, ItemWithBodyAndThreePartsIsFourArticles) {
  auto state = std::make_shared<PostServerState>();
  ScriptedServer server;
  server.Do(ServePosts(state));
  server.Start();
  // The posting run connects to this port, so it reaches the scripted server.
  g_NntpPort = server.Port();
  // Body lines that start with a dot must arrive stuffed: ".dot line" becomes "..dot line" and
  // "..two" becomes "...two".
  CNewsOutBoxItem* item = MakeItem("S", "hello\n.dot line\n..two\n", 3);
  item->m_strReferences = "<r@x>";
  // References was set after MakeItem saved, so the list is saved again.
  ASSERT_TRUE(SaveOutboxList(GetOutboxListPath(), stored));
  ASSERT_NE(OpenOutboxWindow(), nullptr);
  CRecordingOutboxFrame* w = OutboxFrame();
  w->SendMessage(WM_COMMAND, ID_OUTBOX_SEND_ALL);
  // The outbox closes by itself once the run empties it. The wait is limited to 10 seconds.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return FindOutboxDoc() == nullptr; }, 10000))
      << "the outbox closes";
  ASSERT_TRUE(ServedWell(server));
  ASSERT_EQ(state->articles.size(), 4u);
  // The body goes as article 0 and the three parts as 1 to 3, each with "[n/3]" added to the
  // subject.
  const char* subjects[] = {"S [0/3]", "S [1/3]", "S [2/3]", "S [3/3]"};
  for (size_t i = 0; i < 4; ++i) {
    const auto& a = state->articles[i];
    EXPECT_EQ(Header(a, "Subject"), subjects[i]);
    EXPECT_EQ(Header(a, "From"), "Jane Doe <jdoe@example.net>");
    EXPECT_EQ(Header(a, "Newsgroups"), "alt.test");
    EXPECT_EQ(Header(a, "References"), "<r@x>");
    EXPECT_EQ(Header(a, "Control"), "<none>");
    EXPECT_EQ(Header(a, "X-Newsreader"), "Wendaro/4.0");
    // The date is checked only by length, against a date of the same form, because its value
    // depends on the clock.
    EXPECT_EQ(Header(a, "Date").size(), std::string("Mon, 02 Feb 1998 10:20:30 GMT").size());
    EXPECT_EQ(a[0].rfind("From: ", 0), 0u) << "From first";
  }
  EXPECT_EQ(Body(state->articles[0]), (std::vector<std::string>{"hello", "..dot line", "...two"}));
  EXPECT_EQ(Body(state->articles[2]), (std::vector<std::string>{"part 2"}));
  CObList read;
  ASSERT_EQ(LoadOutboxList(GetOutboxListPath(), read, folder.c_str()), NewsArchiveRead::Read);
  // A posted item leaves the list, and its body and part files are deleted.
  EXPECT_EQ(read.GetCount(), 0) << "the posted item left the list";
  EXPECT_FALSE(AfxFileExists((folder + "/PNS").c_str()));
  EXPECT_FALSE(AfxFileExists((folder + "/atS.3").c_str()));
  EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(PostingTest, GaugeAndCancelItem) {
  auto state = std::make_shared<PostServerState>();
  ScriptedServer server;
  server.Do(ServePosts(state));
  server.Start();
  g_NntpPort = server.Port();
  MakeItem("G", "body\n", 3);
  // An item with no body and a Control header, posted as a cancel.
  CNewsOutBoxItem* cancel = MakeItem("ctlmsg <1@x>", "", 0);
  cancel->m_strControl = "cancel <1@x>";
  ASSERT_TRUE(SaveOutboxList(GetOutboxListPath(), stored));
  ASSERT_NE(OpenOutboxWindow(), nullptr);
  CRecordingOutboxFrame* w = OutboxFrame();
  // The gauges are read through a pointer taken while the frame exists. seen is copied on each
  // pump only while the outbox is still open, since the frame goes when it closes.
  std::vector<int>* gauges = &w->gauges;
  std::vector<int> seen;
  w->SendMessage(WM_COMMAND, ID_OUTBOX_SEND_ALL);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        if (FindOutboxDoc()) seen = *gauges;
        return FindOutboxDoc() == nullptr;
      },
      10000));
  ASSERT_TRUE(ServedWell(server));
  // Item G is four articles, so the gauge reads 0, 25, 50 and 75 as each starts, in steps of
  // 100/4. The cancel item is an item of its own and starts again at 0.
  EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 75, 0}));
  ASSERT_EQ(state->articles.size(), 5u);
  const auto& c = state->articles[4];
  EXPECT_EQ(Header(c, "Control"), "cancel <1@x>");
  EXPECT_EQ(Header(c, "Subject"), "ctlmsg <1@x>");
  // A bodiless item is sent with a body of one empty line.
  EXPECT_EQ(Body(c), (std::vector<std::string>{""})) << "one empty line";
}

TEST_F(PostingTest, ItemSentDuringARunJoinsIt) {
  auto state = std::make_shared<PostServerState>();
  // With the default of one session, the second item must go over the connection the first run
  // already opened.
  ScriptedServer server;  // one connection only
  server.Do(ServePosts(state));
  server.Start();
  g_NntpPort = server.Port();
  MakeItem("one", "1\n", 0);
  MakeItem("two", "2\n", 0);
  ASSERT_NE(OpenOutboxWindow(), nullptr);
  CRecordingOutboxFrame* w = OutboxFrame();
  // Both requests are queued, so the second arrives while the run for the first is under way.
  w->PostMessage(WM_OUTBOX_POST_ITEM, 0);
  w->PostMessage(WM_OUTBOX_POST_ITEM, 1);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return FindOutboxDoc() == nullptr; }, 10000));
  ASSERT_TRUE(ServedWell(server));
  std::vector<std::string> subjects;
  for (const auto& a : state->articles) subjects.push_back(Header(a, "Subject"));
  EXPECT_EQ(subjects, (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(boxes->Shown().empty()) << boxes->LastText();
}

TEST_F(PostingTest, RefusedArticleKeepsTheItemAndTheNextRunResumes) {
  auto state = std::make_shared<PostServerState>();
  // The body article [0/2] is accepted and part [1/2] is refused. Later articles get 240 because
  // the reply list has run out.
  state->articleReplies = {"240 ok", "441 posting failed"};
  // A second session serves the Send that follows the refusal.
  state->sessions = 2;
  ScriptedServer server;
  server.Do(ServePosts(state));
  server.Start();
  g_NntpPort = server.Port();
  MakeItem("R", "body\n", 2);
  ASSERT_NE(OpenOutboxWindow(), nullptr);
  CRecordingOutboxFrame* w = OutboxFrame();
  w->PostMessage(WM_OUTBOX_POST_ITEM, 99);
  // The run ends with a box, so the test waits for it.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !boxes->Shown().empty(); }, 10000));
  // The server's own words, and what the Outbox lets the user do about
  // them.
  ASSERT_EQ(boxes->Shown().size(), 1u);
  EXPECT_EQ(boxes->LastText(),
            "The news server did not accept the posting. It answered:\n\n441 posting failed\n\nThe posting "
            "stays in the Outbox, and any posting after it was not sent. If the server will not take it, "
            "select it in the Outbox and choose Delete; to send the others, select each in turn and choose "
            "Send.");
  // After the refusal the run has stopped. The item and all of its files stay.
  EXPECT_FALSE(w->IsPosting());
  EXPECT_EQ(FindOutboxDoc()->GetItemCount(), 1);
  EXPECT_TRUE(AfxFileExists((folder + "/PNR").c_str()));
  EXPECT_TRUE(AfxFileExists((folder + "/atR.2").c_str()));
  // The next Send posts from the article the server refused.
  w->SendMessage(WM_COMMAND, ID_OUTBOX_SEND);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return FindOutboxDoc() == nullptr; }, 10000));
  ASSERT_TRUE(ServedWell(server));
  std::vector<std::string> subjects;
  for (const auto& a : state->articles) subjects.push_back(Header(a, "Subject"));
  EXPECT_EQ(subjects, (std::vector<std::string>{"R [0/2]", "R [1/2]", "R [1/2]", "R [2/2]"}));
}

// A posting the server refuses stops the run, and the postings behind it
// wait; the box's advice holds: Send takes the others one by one, and
// Delete takes the refused one.
TEST_F(PostingTest, AfterARefusalTheOthersGoOneByOneAndTheRefusedOneIsDeleted) {
  auto state = std::make_shared<PostServerState>();
  // The first article is refused. All articles after it get 240.
  state->articleReplies = {"441 no such newsgroup"};
  state->sessions = 2;
  ScriptedServer server;
  server.Do(ServePosts(state));
  server.Start();
  g_NntpPort = server.Port();
  MakeItem("refused", "1\n", 0);
  MakeItem("waiting", "2\n", 0);
  // Reads the count under the server's lock, since the server thread appends to articles.
  auto posted = [&] {
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->articles.size();
  };
  ASSERT_NE(OpenOutboxWindow(), nullptr);
  OutboxFrame()->SendMessage(WM_COMMAND, ID_OUTBOX_SEND_ALL);
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return !boxes->Shown().empty() && !OutboxFrame()->IsPosting(); }, 10000));
  EXPECT_NE(boxes->LastText().Find("choose Delete"), -1) << boxes->LastText();
  // Only the refused posting reached the server. "waiting" was not sent.
  EXPECT_EQ(posted(), 1u) << "the run stops at the refusal";
  ASSERT_EQ(FindOutboxDoc()->GetItemCount(), 2);

  COutboxListCtrl& list = testsupport::ViewOf<COutboxView>(FindOutboxDoc())->GetList();
  list.SelectAll(FALSE);
  // Only index 1, "waiting", is selected, so Send posts just that item.
  list.SelectIndex(1, TRUE);
  OutboxFrame()->SendMessage(WM_COMMAND, ID_OUTBOX_SEND);
  // After that Send the outbox window closes, though the refused item is still in the list.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return posted() == 2 && !OutboxFrame(); }, 10000));

  ASSERT_NE(OpenOutboxWindow(), nullptr);
  // Reopened, the outbox holds only the refused item.
  ASSERT_EQ(FindOutboxDoc()->GetItemCount(), 1);
  COutboxListCtrl& left = testsupport::ViewOf<COutboxView>(FindOutboxDoc())->GetList();
  left.SelectIndex(0, TRUE);
  // Delete removes the selected item and its body file without posting anything.
  OutboxFrame()->SendMessage(WM_COMMAND, ID_OUTBOX_DELETE);
  EXPECT_EQ(FindOutboxDoc()->GetItemCount(), 0);
  EXPECT_FALSE(AfxFileExists((folder + "/PNrefused").c_str()));
  // boxes was not cleared, so the one box is still the refusal. Neither the Send nor the Delete
  // showed another.
  EXPECT_EQ(boxes->Shown().size(), 1u) << boxes->LastText();
  ASSERT_TRUE(ServedWell(server));
  EXPECT_EQ(Header(state->articles[1], "Subject"), "waiting");
}

TEST_F(PostingTest, ServerAndConnectionFailures) {
  struct Case {
    const char* name;
    bool listen;
    const char* greeting;
    const char* postReply;
    UINT box;  // 0: a text with the server's reply
  };
  // A refused POST, nothing listening on the port, and a 502 greeting.
  for (const Case& c : {Case{"POST refused", true, "200 ready", "440 no posting", 0},
                        Case{"connection refused", false, "", "", IDS_NEWS_CANNOT_CONNECT},
                        Case{"502 greeting", true, "502 go away", "", IDS_NEWS_CONNECTION_DENIED_BOX}}) {
    SCOPED_TRACE(c.name);
    boxes->Clear();
    auto state = std::make_shared<PostServerState>();
    state->greeting = c.greeting;
    state->postReply = c.postReply;
    // Only the listening cases get a server. Otherwise a free loopback port is used, where a
    // connection is refused.
    std::unique_ptr<ScriptedServer> server;
    if (c.listen) {
      server = std::make_unique<ScriptedServer>();
      server->Do(ServePosts(state));
      server->Start();
      g_NntpPort = server->Port();
    } else {
      g_NntpPort = testsupport::FreeLoopbackPort();
    }
    // Each case leaves the item in the outbox, so it is made only once and later cases post the
    // same item.
    if (stored.IsEmpty()) MakeItem("F", "body\n", 0);
    ASSERT_NE(OpenOutboxWindow(), nullptr);
    OutboxFrame()->SendMessage(WM_COMMAND, ID_OUTBOX_SEND_ALL);
    // Each case ends with the run stopped. The wait is limited to 10 seconds.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !OutboxFrame()->IsPosting(); }, 10000));
    // The socket layer may tell its own error first.
    ASSERT_FALSE(boxes->Shown().empty());
    // Only the last box is checked, since a box from the socket layer may come before it.
    EXPECT_EQ(BoxIds().back(), c.box) << boxes->LastText();
    if (!c.box) {
      // For the refused POST, the box quotes the server's reply.
      EXPECT_NE(boxes->LastText().str().find("answered:\n\n440 no posting\n"), std::string::npos);
    }
    EXPECT_EQ(FindOutboxDoc()->GetItemCount(), 1) << "nothing leaves the outbox";
    if (server) {
      EXPECT_TRUE(ServedWell(*server));
    }
  }
  // No news server known: the run does not start.
  boxes->Clear();
  // With no host set, the run fails before connecting and shows its own box.
  g_NntpHost.Empty();
  OutboxFrame()->SendMessage(WM_COMMAND, ID_OUTBOX_SEND_ALL);
  EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_POSTING_CANNOT_CONNECT});
  // Send without a selection; Delete of the selected item.
  boxes->Clear();
  COutboxListCtrl& list = testsupport::ViewOf<COutboxView>(FindOutboxDoc())->GetList();
  list.SelectAll(FALSE);
  // With nothing selected, Send only asks for a selection.
  OutboxFrame()->SendMessage(WM_COMMAND, ID_OUTBOX_SEND);
  EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_OUTBOX_SELECT_TO_POST});
  list.SelectIndex(0, TRUE);
  // Delete empties both the document and the list control, and removes the body file.
  OutboxFrame()->SendMessage(WM_COMMAND, ID_OUTBOX_DELETE);
  EXPECT_EQ(FindOutboxDoc()->GetItemCount(), 0);
  EXPECT_EQ(list.GetNodeCount(), 0);
  EXPECT_FALSE(AfxFileExists((folder + "/PNF").c_str()));
}

TEST_F(PostingTest, SendNowOpensTheOutboxAndPosts) {
  auto state = std::make_shared<PostServerState>();
  ScriptedServer server;
  server.Do(ServePosts(state));
  server.Start();
  g_NntpPort = server.Port();
  CPostNewsMDIChildWnd* w = OpenPost();
  ASSERT_NE(w, nullptr);
  w->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>("alt.test"));
  w->GetHeaderBar().SetDlgItemText(IDC_POST_SUBJECT, "now");
  w->GetView()->SetWindowText("sent at once");
  // Send Now goes through the outbox: the outbox opens, posts the item and closes, and the post
  // window closes too.
  w->SendMessage(WM_COMMAND, ID_POST_SEND_NOW);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return state->articles.size() == 1 && FindOutboxDoc() == nullptr; }, 10000));
  ASSERT_TRUE(ServedWell(server));
  EXPECT_EQ(Header(state->articles[0], "Subject"), "now");
  EXPECT_EQ(Body(state->articles[0]), std::vector<std::string>{"sent at once"});
  EXPECT_TRUE(testsupport::DocumentsOf(postTemplate).empty());
  EXPECT_TRUE(boxes->Shown().empty());
}

// A Followup quotes the article with the characters its writer wrote (read
// in its charset, or one way for the whole body) and posts them in UTF-8,
// saying so.
TEST_F(PostingTest, AFollowupQuotesAndPostsTheArticlesOwnCharacters) {
  struct Case {
    // With no MIME headers the body is read the way the comment above the test describes, one way
    // for the whole body.
    const char* contentType;  // null: no MIME headers
    const char* body;
    const char* shown;  // in UTF-8
  };
  // shown is the quoted line expected in UTF-8. Where the body has more than one line, shown
  // covers only the line that is checked.
  const Case cases[] = {
      {nullptr, "D\xe9j\xe0\xa0\xbb et l'\xe9t\xe9\xa0\x96 la suite.",
       "D\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb et l'\xc3\xa9t\xc3\xa9\xc2\xa0\xe2\x80\x93 la suite."},
      {"text/plain; charset=iso-8859-1", "CAF\xc9\x92s menu", "CAF\xc3\x89\xe2\x80\x99s menu"},
      {nullptr, "CAF\xc9\x92s menu\r\nd\xe9j\xe0 vu", "CAF\xc3\x89\xe2\x80\x99s menu"},
      {nullptr, "\x93Oui\x94 \x97 non\x85", "\xe2\x80\x9cOui\xe2\x80\x9d \xe2\x80\x94 non\xe2\x80\xa6"},
      {nullptr, "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
      {"text/plain; charset=utf-8", "caf\xc3\xa9 \xe9t\xc3\xa9 \xe6\x97\xa5",
       "caf\xc3\xa9 \xc3\xa9t\xc3\xa9 \xe6\x97\xa5"},
      {"multipart/mixed; boundary=b1",
       "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nK\xc3\xb6ln\r\n"
       "--b1\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\nCAF\xc9\x92s menu\r\n--b1--",
       "CAF\xc3\x89\xe2\x80\x99s menu"},
  };
  auto state = std::make_shared<PostServerState>();
  // The server takes one connection per case, because each case posts with its own Send Now.
  state->sessions = static_cast<int>(std::size(cases));
  ScriptedServer server;
  server.Do(ServePosts(state));
  server.Start();
  g_NntpPort = server.Port();
  size_t nPosted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    CPostNewsMDIChildWnd* w = OpenPost();
    ASSERT_NE(w, nullptr);
    w->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>("alt.test"));
    // The followup text is headers, an empty line, then the body.
    std::string text = "Subject: Hello\r\n";
    if (c.contentType) text += std::string("MIME-Version: 1.0\r\nContent-Type: ") + c.contentType + "\r\n";
    text += std::string("\r\n") + c.body + "\r\n";
    FollowUpInfo info;
    info.pszSubject = "Hello";
    info.pszFrom = "Ann <a@x>";
    info.pszMessageId = "<m@x>";
    info.pszText = text.c_str();
    info.nTextLength = static_cast<DWORD>(text.size());
    info.pszReferences = "";
    EXPECT_EQ(w->SendMessage(WM_POST_FOLLOWUP, 0, reinterpret_cast<LPARAM>(&info)), 0);
    CString body;
    w->GetView()->GetWindowText(body);
    // The window's quote must hold ">" plus shown as a whole line between CR LF pairs.
    EXPECT_NE(body.str().find(std::string("\r\n>") + c.shown + "\r\n"), std::string::npos)
        << testsupport::Printable(body.str());
    w->SendMessage(WM_COMMAND, ID_POST_SEND_NOW);
    // nPosted is the number of articles expected so far, so each case waits for its own article.
    ++nPosted;
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
          std::lock_guard<std::mutex> lock(state->mutex);
          return state->articles.size() == nPosted && FindOutboxDoc() == nullptr;
        },
        10000));
    const std::vector<std::string>& posted = state->articles.back();
    // Every followup is posted with a UTF-8 Content-Type.
    EXPECT_EQ(Header(posted, "Content-Type"), "text/plain; charset=utf-8");
    const std::vector<std::string> lines = Body(posted);
    // The posted body must hold the same quoted line the window showed.
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(">") + c.shown), lines.end())
        << testsupport::Printable(::testing::PrintToString(lines));
  }
  ASSERT_TRUE(ServedWell(server));
  EXPECT_TRUE(boxes->Shown().empty());
}

// INN --------------------------------------------------------------------------------------------

TEST_F(PostingTest, PostsToInnAndTheAttachmentDecodes) {
  // The test needs a local INN and is skipped without one.
  if (!testsupport::InnServer::Available()) GTEST_SKIP() << testsupport::InnServer::kMissing;
  testsupport::TempDir innDir;
  testsupport::InnServer inn(innDir.Path(), {"alt.test"});
  ASSERT_TRUE(inn.Up()) << inn.Log();
  g_NntpPort = inn.Port();
  // A binary file of three parts (lines per part 1000: a little over 2000
  // lines of 45 bytes).
  std::string binary;
  // 45 * 2100 bytes, from a formula that mixes the position with the line number so the byte
  // values differ from line to line.
  for (int i = 0; i < 45 * 2100; ++i) binary += static_cast<char>((i * 7 + i / 45) & 0xFF);
  const std::string source = tmp.File("picture.bin");
  ASSERT_TRUE(AfxWriteFileAtomic(source.c_str(), binary));
  CPostNewsMDIChildWnd* w = OpenPost();
  ASSERT_NE(w, nullptr);
  w->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>("alt.test"));
  w->GetHeaderBar().SetDlgItemText(IDC_POST_SUBJECT, "Picture");
  // The attachment field names the file that is split into the parts.
  w->GetHeaderBar().SetDlgItemText(IDC_POST_ATTACHMENT, source.c_str());
  // A body line that starts with a dot checks dot-stuffing on a real server.
  w->GetView()->SetWindowText("see the parts\r\n.a dot");
  w->SendMessage(WM_COMMAND, ID_POST_SEND_NOW);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return FindOutboxDoc() == nullptr && testsupport::DocumentsOf(postTemplate).empty(); }, 20000));
  EXPECT_TRUE(boxes->Shown().empty()) << boxes->LastText();

  // Read them back with the test's own NNTP reader and decode the parts.
  ScriptedServer reader;
  std::vector<std::string> texts;
  // The ScriptedServer session acts as a client here: it connects to INN and reads the four
  // articles.
  reader.Do([&](ScriptedServer::Session& s) {
    if (!s.ConnectTo(inn.Port())) return false;
    std::string line;
    if (!s.ReadLine(line)) return false;
    s.SendRaw("GROUP alt.test\r\n");
    // The GROUP reply must start "211 4 ", so the group holds exactly the four articles posted.
    if (!s.ReadLine(line) || line.rfind("211 4 ", 0) != 0) {
      s.Fail("GROUP: " + line);
      return false;
    }
    for (int n = 1; n <= 4; ++n) {
      s.SendRaw("ARTICLE " + std::to_string(n) + "\r\n");
      if (!s.ReadLine(line) || line.rfind("220", 0) != 0) return false;
      std::string text;
      while (s.ReadLine(line) && line != ".")
        text += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\n";
      texts.push_back(text);
    }
    s.SendRaw("QUIT\r\n");
    return true;
  });
  reader.Start();
  ASSERT_TRUE(reader.Finish(20000)) << inn.Log();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_NE(texts[0].find("Subject: Picture [0/3]\n"), std::string::npos);
  // The body's dot line comes back as it was typed.
  EXPECT_NE(texts[0].find("\n\nsee the parts\n.a dot\n"), std::string::npos);
  CStringArray files;
  // The list starts with an empty name, so part i sits at index i when it goes to UUDecodeParts.
  files.Add("");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NE(texts[static_cast<size_t>(i)].find("Subject: Picture [" + std::to_string(i) + "/3]\n"),
              std::string::npos);
    const std::string path = tmp.File("dl/part" + std::to_string(i));
    AfxCreateDirectory(tmp.File("dl").c_str());
    ASSERT_TRUE(AfxWriteFileAtomic(path.c_str(), texts[static_cast<size_t>(i)]));
    files.Add(path.c_str());
  }
  CString decoded;
  // The parts are decoded to a file, and its bytes must equal the source file's bytes.
  ASSERT_TRUE(UUDecodeParts(files, decoded));
  std::string bytes;
  ASSERT_TRUE(ReadNewsFile(decoded, bytes));
  EXPECT_TRUE(bytes == binary) << "decoded " << bytes.size() << " bytes of " << binary.size();
}

}  // namespace
