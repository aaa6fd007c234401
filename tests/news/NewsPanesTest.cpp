// The news window's panes and commands, offscreen, with the document filled
// in memory: the group list's modes, images and limits, the header pane's
// rows, marks, navigation, deletion and search, the article pane's address
// finder, and the commands that build a reply or refuse a cancel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/Dialer.h"
#include "net/NetApi.h"
#include "news/ArticleHeaderView.h"
#include "news/NewsCommands.h"
#include "news/NewsDoc.h"
#include "news/NewsGroupView.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsView.h"
#include "news/PostNewsDoc.h"
#include "news/PostNewsMDIChildWnd.h"
#include "news/PostNewsView.h"
#include "news/store/NewsGroupItem.h"
#include "platform/core/Home.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/Print.h"
#include "platform/ui/HeldKeys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/ComposeRequest.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/FindReplaceDialog.h"
#include "platform/ui/RichEditCtrl.h"
#include "tests/support/CharsetNames.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/InnServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/NewsFixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ThreadClock.h"
#include "tests/support/ToolkitInput.h"
#include "tests/support/WindowFixture.h"

namespace {

struct Art {
  DWORD number;
  const char* subject;
  const char* references = "";
  DWORD flags = 0;
  const char* from = "Joe Bloggs <joe@example.org>";
  const char* id = nullptr;  // "<number@test>" when null
};

class NewsPanesTest : public ::testing::Test {
 public:
  void SetUp() override {
    home = tmp.Path() + "/";
    g_ExeDir = home.c_str();
    g_DataDir = home.c_str();
    g_ProfileFile = (home + "pavlune.ini").c_str();
    boxes = std::make_unique<CMessageBoxScript>();
    ASSERT_TRUE(main.Create(900, 600));
    tmpl = main.AddTemplate(128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsMDIChildWnd),
                            RUNTIME_CLASS(CNewsView));
    testsupport::TestApp().m_pNewsTemplate = tmpl;
    doc = dynamic_cast<CNewsDoc*>(tmpl->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    frame = testsupport::FrameOf<CNewsMDIChildWnd>(doc);
    ASSERT_NE(frame, nullptr);
    groups = frame->GetGroupView();
    headers = frame->GetHeaderView();
    ASSERT_TRUE(groups && headers && frame->GetArticleView());
  }
  void TearDown() override {
    main.Destroy();
    boxes.reset();
  }

  std::vector<UINT> BoxIds() const {
    std::vector<UINT> ids;
    for (const CShownMessageBox& box : boxes->Shown()) ids.push_back(box.nIDPrompt);
    return ids;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < headers->GetNodeCount(); ++i) rows.push_back(headers->GetTextAtIndex(i));
    return rows;
  }
  void Select(CPCTreeView* pane, int row) {
    pane->SelectAll(FALSE);
    pane->SetCaretIndex(row);
    pane->SelectIndex(row, TRUE);
  }
  // Article 1 of the group stored with text and shown in the article pane:
  // the pane's text, empty when it could not be shown.
  std::string ShowArticle1(CGroupEntry* entry, const std::string& text) {
    if (!testsupport::WriteFileBytes(home + "ARTICLE.TMP", text) ||
        !doc->StoreArticleBody(entry, 1, nullptr) || !doc->GetArticleText(Article(1), entry)) {
      ADD_FAILURE() << "the article was not stored";
      return std::string();
    }
    CNewsView* view = frame->GetArticleView();
    view->ShowArticleText(entry);
    CString shown;
    view->GetWindowText(shown);
    return shown.c_str();
  }
  // The character format in the article pane at what (plus nOffset) in
  // its text all.
  CHARFORMAT FormatAt(const std::string& all, const std::string& what, int nOffset = 0) {
    const size_t at = all.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    const long n = static_cast<long>(at) + nOffset;
    CRichEditCtrl& ctrl = frame->GetArticleView()->GetRichEditCtrl();
    ctrl.SetSel(n, n + 1);
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    ctrl.GetSelectionCharFormat(cf);
    return cf;
  }
  // A subscribed group whose headers are in memory, shown in the header
  // pane.
  CGroupEntry* ShowGroup(const std::vector<Art>& arts) {
    CGroupEntry* entry = doc->AddGroup("comp.test");
    if (!doc->GetGroupItem(entry)) doc->ToggleSubscription(entry);
    CNewsGroupItem* item = doc->GetGroupItem(entry);
    if (item->m_nGroupId == 0) item->m_nGroupId = doc->NewGroupId();
    CArticleHeaderList list;
    for (const Art& a : arts) {
      auto h = std::make_unique<CArticleHeader>();
      h->m_nArticle = a.number;
      h->m_dwFlags = a.flags;
      const std::string id = a.id ? a.id : "<" + std::to_string(a.number) + "@test>";
      const std::string_view fields[HDR_FIELD_COUNT] = {id, a.from, a.subject, "12", a.references, ""};
      h->SetFields(fields);
      list.push_back(std::move(h));
    }
    // Stored, then read back and threaded as a click on the group does.
    EXPECT_TRUE(item->WriteHeaderFile(list, item->m_nGroupId));
    frame->SetCurrentGroup(entry);
    doc->ReloadGroup(entry);
    headers->RebuildHeaders();
    return entry;
  }
  CArticleHeader* Article(DWORD number) { return doc->FindArticle(frame->GetCurrentGroup(), number); }

  // The group pane ----------------------------------------------------------------
  using Names = std::vector<std::string>;
  static constexpr const char* kFive[] = {"alt.a", "alt.b", "alt.c", "alt.d", "alt.e"};
  // Five subscribed groups with two unread articles stored each (their
  // subject the group's name), listed afresh in the group pane; the first
  // is current.
  void ShowFiveGroups() {
    frame->SetCurrentGroup(nullptr);
    CMapStringToPtr old;
    for (const char* name : kFive)
      if (CGroupEntry* entry = doc->FindGroup(name, nullptr)) old.SetAt(name, entry);
    doc->RemoveGroups(old);
    for (const char* name : kFive) {
      CGroupEntry* entry = doc->AddGroup(name);
      doc->ToggleSubscription(entry);
      CNewsGroupItem* item = doc->GetGroupItem(entry);
      item->m_nGroupId = doc->NewGroupId();
      CArticleHeaderList list;
      for (DWORD n : {1u, 2u}) {
        auto h = std::make_unique<CArticleHeader>();
        h->m_nArticle = n;
        const std::string id = "<" + std::to_string(n) + "@" + name + ">";
        const std::string_view fields[HDR_FIELD_COUNT] = {id, "Joe <joe@example.org>", name, "12", "", ""};
        h->SetFields(fields);
        list.push_back(std::move(h));
      }
      ASSERT_TRUE(item->WriteHeaderFile(list, item->m_nGroupId));
    }
    // Listed as the window lists them when it is shown.
    groups->DeleteAllNodes();
    frame->ActivateFrame();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
      MSG msg{};
      return groups->GetNodeCount() == 5 && !::PeekMessage(&msg, groups->m_hWnd, WM_NEWS_GROUP_VIEW_NOTIFY,
                                                           WM_NEWS_GROUP_VIEW_NOTIFY, PM_NOREMOVE);
    }));
  }
  void FocusGroups() {
    groups->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntilWindow(
        [&] { return frame->GetCommands().FocusPane() == CNewsCommands::Pane::paneGroups; }));
  }
  // The groups of the highlighted rows, and of the header pane's rows.
  Names Highlighted() {
    Names names;
    for (CGroupEntry* entry : groups->GetSelectedEntries()) names.push_back(entry->GetName());
    return names;
  }
  Names ShownGroups() {
    std::set<std::string> names;
    for (const std::string& row : Rows()) names.insert(row.substr(row.rfind(' ') + 1));
    return Names(names.begin(), names.end());
  }
  std::string CurrentGroup() {
    CGroupEntry* entry = frame->GetCurrentGroup();
    return entry ? entry->GetName() : "(none)";
  }
  // Group > Filter Group Messages, as the menu sends it to the window: the
  // dialog names this group, or with "(none)" the pane asks for a group.
  void ExpectFilterFor(const std::string& group) {
    boxes->Clear();
    std::string named = "(no dialog)";
    testsupport::DialogScript dialogs;
    if (group != "(none)") {
      dialogs.When("Filter Group Messages", [&](CDialog& dlg) {
        named = testsupport::DialogScript::Text(dlg, 1032);
        testsupport::DialogScript::Click(dlg, IDCANCEL);
      });
    }
    frame->SendMessage(WM_COMMAND, 32915, 0);
    if (group == "(none)") {
      EXPECT_EQ(BoxIds(), std::vector<UINT>{2189}) << "Filter Group Messages with no group highlighted";
    } else {
      EXPECT_TRUE(dialogs.AllShown()) << "Filter Group Messages";
      EXPECT_EQ(named, group) << "the group Filter Group Messages edits";
    }
    // The keyboard back in the group pane once the dialog is gone.
    main.Activate();
    FocusGroups();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == groups->m_hWnd; }));
  }
  // Group > Mark All Articles Read and Edit > Delete (answered Yes), as the
  // menu sends them to the window: they take these groups and no other.
  void ExpectCommandsActOn(const Names& names) {
    auto allRead = [&](CGroupEntry* entry) {
      CNewsGroupItem* item = doc->GetGroupItem(entry);
      CArticleHeaderList stored;
      if (!item->IsLoaded()) item->ReadHeaderFile(stored);
      const CArticleHeaderList& list = item->IsLoaded() ? item->m_headers : stored;
      return !list.empty() &&
             std::all_of(list.begin(), list.end(), [](const auto& h) { return h->TestFlag(HDR_READ); });
    };
    frame->SendMessage(WM_COMMAND, 33456, 0);
    Names read, left, files;
    for (const char* name : kFive)
      if (allRead(doc->FindGroup(name, nullptr))) read.push_back(name);
    EXPECT_EQ(read, names) << "the groups marked read";

    std::map<std::string, std::string> paths;
    for (const char* name : kFive)
      paths[name] = doc->GetGroupItem(doc->FindGroup(name, nullptr))->GetHeaderPath().c_str();
    boxes->Clear();
    boxes->AnswerId(2188, IDYES);
    frame->SendMessage(WM_COMMAND, 33476, 0);
    EXPECT_EQ(BoxIds(), names.empty() ? std::vector<UINT>{} : std::vector<UINT>{2188});
    Names expected;
    for (const char* name : kFive) {
      if (doc->FindGroup(name, nullptr)) left.push_back(name);
      if (std::filesystem::exists(paths[name])) files.push_back(name);
      if (std::find(names.begin(), names.end(), name) == names.end()) expected.push_back(name);
    }
    EXPECT_EQ(left, expected) << "the groups left after Delete";
    EXPECT_EQ(files, expected) << "the header files left after Delete";
    if (!names.empty()) {
      EXPECT_EQ(headers->GetNodeCount(), 0) << "the header pane after Delete";
    }
  }

  testsupport::TempDir tmp;
  std::string home;
  testsupport::CTestMainWindow main;
  CMultiDocTemplate* tmpl = nullptr;
  CNewsDoc* doc = nullptr;
  CNewsMDIChildWnd* frame = nullptr;
  CNewsGroupView* groups = nullptr;
  CArticleHeaderView* headers = nullptr;
  std::unique_ptr<CMessageBoxScript> boxes;
};

// A thread of three (1, its replies 2 and 3) and two single articles.
const std::initializer_list<Art> kThreads = {{1, "Threads"},
                                             {2, "Re: Threads", "<1@test>"},
                                             {3, "Re: Threads", "<1@test>"},
                                             {4, "Single"},
                                             {5, "Other"}};

}  // namespace

// The group pane -------------------------------------------------------------------------

TEST_F(NewsPanesTest, GroupModesRowsAndQueuedGroups) {
  CGroupEntry* a = doc->AddGroup("alt.one");
  CGroupEntry* b = doc->AddGroup("comp.two");
  // Subscribed mode without subscriptions shows all groups.
  groups->ShowMode(CNewsGroupView::modeSubscribed, TRUE);
  EXPECT_EQ(groups->GetMode(), CNewsGroupView::modeAll);
  EXPECT_EQ(groups->GetNodeCount(), 2);

  doc->ToggleSubscription(b);
  doc->GetGroupItem(b)->m_nHeaderCount = 42;
  EXPECT_EQ(CNewsGroupView::FormatRowText(doc, a), "     alt.one");
  EXPECT_EQ(CNewsGroupView::FormatRowText(doc, b), "  42 comp.two");
  groups->ShowMode(CNewsGroupView::modeSubscribed, TRUE);
  EXPECT_EQ(groups->GetMode(), CNewsGroupView::modeSubscribed);
  ASSERT_EQ(groups->GetNodeCount(), 1);
  EXPECT_STREQ(groups->GetTextAtIndex(0), "  42 comp.two");

  // A queued group shows its picture and survives deleting.
  groups->ShowMode(CNewsGroupView::modeAll, TRUE);
  a->m_bTaskPending = 1;
  EXPECT_EQ(groups->GetRowImage(a), groups->GetImageIndex(CNewsGroupView::imgQueued));
  EXPECT_EQ(groups->GetRowImage(b), groups->GetImageIndex(CNewsGroupView::imgSubscribed));
  groups->SelectAll(TRUE);
  boxes->AnswerId(2188, IDYES);
  groups->DeleteSelectedGroups();
  EXPECT_EQ(groups->GetNodeCount(), 1);
  EXPECT_EQ(doc->FindGroup("alt.one", nullptr), a);
  EXPECT_EQ(doc->FindGroup("comp.two", nullptr), nullptr);
}

// After a click on the middle group, each key of the group pane leaves one
// group highlighted, and that group's headers are the ones shown; Mark All
// Articles Read and Delete then act on it and on no other. (Ctrl+Up and
// Ctrl+Down are the window's Collapse and Expand All.)
TEST_F(NewsPanesTest, EveryKeyAfterAClickLeavesTheHighlightedGroupShownAndActedOn) {
  const struct {
    const char* keys;
    const char* highlighted;
  } routes[] = {{"Home", "alt.a"},
                {"End", "alt.e"},
                {"PgUp", "alt.a"},
                {"PgDown", "alt.e"},
                {"Up", "alt.b"},
                {"Down", "alt.d"},
                {"x", "alt.c"},
                {"a", "alt.c"},
                {"", "alt.c"},
                // With Ctrl the caret moves alone: the clicked group stays highlighted.
                {"Ctrl+Home", "alt.c"},
                {"Ctrl+End", "alt.c"},
                {"Ctrl+PgUp", "alt.c"},
                {"Ctrl+PgDown", "alt.c"}};
  main.Activate();
  for (const auto& route : routes) {
    SCOPED_TRACE(std::string("after a click on alt.c: \"") + route.keys + "\"");
    ASSERT_NO_FATAL_FAILURE(ShowFiveGroups());
    ASSERT_TRUE(testsupport::ClickTreeRow(*groups, 2));
    ASSERT_NO_FATAL_FAILURE(FocusGroups());
    if (*route.keys) {
      ASSERT_TRUE(testsupport::PressKeys(route.keys));
    }
    const Names one = {route.highlighted};
    EXPECT_EQ(Highlighted(), one);
    EXPECT_EQ(ShownGroups(), one) << "the header pane's groups";
    EXPECT_EQ(CurrentGroup(), route.highlighted);
    ExpectCommandsActOn(one);
  }
}

// Ctrl-clicks add groups to the highlight and take them out, a double-click
// selects its row alone, and deleting the group shown (here or in another
// window) leaves the highlighted ones: the header pane shows a highlighted
// group, or none when none is, the commands on the highlighted groups act on
// them, and Filter Group Messages on the one shown.
TEST_F(NewsPanesTest, CtrlClicksInTheGroupPaneKeepTheShownGroupAHighlightedOne) {
  main.Activate();
  ASSERT_NO_FATAL_FAILURE(ShowFiveGroups());
  auto* other = dynamic_cast<CNewsMDIChildWnd*>(tmpl->CreateNewFrame(doc, nullptr));
  ASSERT_NE(other, nullptr);
  tmpl->InitialUpdateFrame(other, doc);
  CNewsGroupView* otherGroups = other->GetGroupView();
  enum Via { click, ctrlClick, keys, ctrlClickThenClick, deleteInOther, deleteBesideQueued };
  struct Step {
    const char* step;
    int row;
    Via via;
    Names highlighted;
    const char* shown;
  };
  auto take = [&](const Step& step) {
    switch (step.via) {
      case keys:
        ASSERT_NO_FATAL_FAILURE(FocusGroups());
        ASSERT_TRUE(testsupport::PressKeys(step.step));
        break;
      case click:
        ASSERT_TRUE(testsupport::ClickTreeRow(*groups, step.row));
        break;
      case ctrlClick:
        ASSERT_TRUE(testsupport::CtrlClickTreeRow(*groups, step.row));
        break;
      case ctrlClickThenClick:
        boxes->Clear();
        ASSERT_TRUE(testsupport::CtrlClickThenClickRow(*groups, step.row));
        // The double-click asks once for the group's new headers (this test
        // runs no news thread).
        EXPECT_EQ(BoxIds(), std::vector<UINT>{2143}) << "the double-click's fetch";
        break;
      case deleteInOther:
        // The row clicked and Del pressed in the other window, Yes answered.
        other->MDIActivate();
        otherGroups->SetFocus();
        ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
          return otherGroups->GetNodeCount() == groups->GetNodeCount() && ::GetFocus() == otherGroups->m_hWnd;
        }));
        ASSERT_TRUE(testsupport::ClickTreeRow(*otherGroups, step.row));
        boxes->AnswerId(2188, IDYES);
        ASSERT_TRUE(testsupport::PressKeys("Delete"));
        frame->MDIActivate();
        break;
      case deleteBesideQueued: {
        // The group of the row waits for its headers; Del, Yes here.
        auto* queued = static_cast<CGroupEntry*>(groups->GetNodeData(groups->GetNodeAtIndex(step.row)));
        queued->m_bTaskPending = 1;
        ASSERT_NO_FATAL_FAILURE(FocusGroups());
        boxes->AnswerId(2188, IDYES);
        ASSERT_TRUE(testsupport::PressKeys("Delete"));
        queued->m_bTaskPending = 0;
        break;
      }
    }
    EXPECT_EQ(Highlighted(), step.highlighted);
    EXPECT_EQ(CurrentGroup(), step.shown);
    EXPECT_EQ(ShownGroups(), *step.shown == '(' ? Names{} : Names{step.shown}) << "the header pane's groups";
    ASSERT_NO_FATAL_FAILURE(FocusGroups());
    ExpectFilterFor(step.shown);
  };
  const Step steps[] = {{"click alt.a", 0, click, {"alt.a"}, "alt.a"},
                        {"ctrl-click alt.c", 2, ctrlClick, {"alt.a", "alt.c"}, "alt.c"},
                        {"Ctrl+End", -1, keys, {"alt.a", "alt.c"}, "alt.c"},
                        {"ctrl-click alt.c again", 2, ctrlClick, {"alt.a"}, "alt.a"},
                        {"ctrl-click alt.a again", 0, ctrlClick, {}, "(none)"},
                        // The second click comes within the double-click time:
                        // the toolkit makes it a double-click.
                        {"ctrl-click alt.b", 1, ctrlClick, {"alt.b"}, "alt.b"},
                        {"ctrl-click alt.c", 2, ctrlClick, {"alt.b", "alt.c"}, "alt.c"},
                        {"ctrl-click alt.c out, then click it at once", 2, ctrlClickThenClick, {"alt.c"}, "alt.c"},
                        {"ctrl-click alt.c again", 2, ctrlClick, {}, "(none)"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.step);
    ASSERT_NO_FATAL_FAILURE(take(step));
  }
  // Nothing highlighted: nothing marked, no question, nothing deleted.
  ASSERT_NO_FATAL_FAILURE(FocusGroups());
  ExpectCommandsActOn({});

  ASSERT_TRUE(testsupport::CtrlClickTreeRow(*groups, 1));
  ASSERT_TRUE(testsupport::CtrlClickTreeRow(*groups, 3));
  EXPECT_EQ(Highlighted(), (Names{"alt.b", "alt.d"}));
  EXPECT_EQ(ShownGroups(), Names{"alt.d"});
  ASSERT_NO_FATAL_FAILURE(FocusGroups());
  ExpectCommandsActOn({"alt.b", "alt.d"});

  // Left: alt.a, alt.c, alt.e.
  const Step deletes[] = {{"ctrl-click alt.a", 0, ctrlClick, {"alt.a"}, "alt.a"},
                          {"ctrl-click alt.c", 1, ctrlClick, {"alt.a", "alt.c"}, "alt.c"},
                          {"alt.c deleted in the other window", 1, deleteInOther, {"alt.a"}, "alt.a"},
                          {"ctrl-click alt.e", 1, ctrlClick, {"alt.a", "alt.e"}, "alt.e"},
                          {"Del beside alt.a, its fetch queued", 0, deleteBesideQueued, {"alt.a"}, "alt.a"}};
  for (const Step& step : deletes) {
    SCOPED_TRACE(step.step);
    ASSERT_NO_FATAL_FAILURE(take(step));
  }
}

TEST_F(NewsPanesTest, TheSubscriptionBeyondTheLimitStopsTheBatch) {
  for (int i = 0; i < CNewsGroupView::kMaxSubscribed; ++i) {
    CGroupEntry* entry = doc->AddGroup(("g." + std::to_string(10000 + i)).c_str());
    doc->ToggleSubscription(entry);
  }
  doc->AddGroup("z.first");
  doc->AddGroup("z.second");
  groups->ShowMode(CNewsGroupView::modeAll, TRUE);
  const int n = groups->GetNodeCount();
  ASSERT_EQ(n, CNewsGroupView::kMaxSubscribed + 2);
  groups->SelectAll(FALSE);
  groups->SelectIndex(n - 2, TRUE);
  groups->SelectIndex(n - 1, TRUE);
  groups->ToggleSelectedSubscriptions();
  EXPECT_EQ(doc->GetSubscribedCount(), CNewsGroupView::kMaxSubscribed + 1) << "the 3001st is subscribed";
  EXPECT_EQ(doc->GetGroupItem(doc->FindGroup("z.second", nullptr)), nullptr) << "then the batch stops";
  ASSERT_EQ(boxes->Shown().size(), 1u);
  EXPECT_EQ(boxes->LastText(), "You cannot subscribe to more than 3000 groups");
}

// The header pane --------------------------------------------------------------------------

TEST_F(NewsPanesTest, RowsTextsAndTheTwoImageOrders) {
  ShowGroup(kThreads);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"    3 Threads", "   12 Single (Joe Bloggs)",
                                              "   12 Other (Joe Bloggs)"}));
  headers->ExpandAll();
  EXPECT_EQ(Rows()[1], "   12  Joe Bloggs") << "a child row shows the author";

  CArticleHeader both;
  both.m_dwFlags = HDR_HASBODY | HDR_ATTACHMENT;
  EXPECT_EQ(CArticleHeaderView::ArticleImage(&both, FALSE), CArticleHeaderView::imgBody);
  EXPECT_EQ(CArticleHeaderView::ArticleImage(&both, TRUE), CArticleHeaderView::imgAttachment);
  both.m_dwFlags = HDR_RETRIEVING | HDR_EXPIRED;
  EXPECT_EQ(CArticleHeaderView::ArticleImage(&both, FALSE), CArticleHeaderView::imgRetrieving);
  EXPECT_EQ(CArticleHeaderView::ArticleImage(&both, TRUE), CArticleHeaderView::imgExpired);
}

TEST_F(NewsPanesTest, NavigationBeepsAtTheEndsAndOpensCollapsedThreads) {
  ShowGroup({{1, "First", "", HDR_READ}, {2, "Threads"}, {3, "Re: Threads", "<2@test>"}});
  Select(headers, 0);
  ASSERT_TRUE(headers->NextUnread());
  EXPECT_EQ(headers->GetNodeCount(), 4) << "the thread opened on the way";
  EXPECT_EQ(headers->GetCaretIndex(), 2);
  EXPECT_EQ(headers->GetSelectedHeader(), Article(2));
  Article(3)->SetFlag(HDR_READ);
  EXPECT_FALSE(headers->NextUnread());
  EXPECT_EQ(boxes->Beeps(), std::vector<UINT>{MB_ICONASTERISK});
  EXPECT_EQ(headers->GetSelectedHeader(), Article(2)) << "the selection stays";
  Select(headers, 0);
  EXPECT_FALSE(headers->PreviousUnread());
  EXPECT_EQ(boxes->Beeps().size(), 2u);
}

TEST_F(NewsPanesTest, MarkingReadTakesEveryThreadMemberButSkipsQueuedSingles) {
  ShowGroup({{1, "Threads", "", HDR_RETRIEVING},
             {2, "Re: Threads", "<1@test>", HDR_EXPIRED},
             {3, "Queued", "", HDR_RETRIEVING},
             {4, "Gone", "", HDR_EXPIRED},
             {5, "Plain"}});
  headers->SelectAll(TRUE);
  headers->MarkRead(TRUE);
  EXPECT_TRUE(Article(1)->TestFlag(HDR_READ));
  EXPECT_TRUE(Article(2)->TestFlag(HDR_READ));
  EXPECT_FALSE(Article(3)->TestFlag(HDR_READ));
  EXPECT_FALSE(Article(4)->TestFlag(HDR_READ));
  EXPECT_TRUE(Article(5)->TestFlag(HDR_READ));
  // The retrieval mark skips what is queued, stored or expired.
  headers->SelectAll(TRUE);
  headers->MarkForRetrieval(TRUE);
  EXPECT_FALSE(Article(3)->TestFlag(HDR_MARKED));
  EXPECT_TRUE(Article(5)->TestFlag(HDR_MARKED));
}

TEST_F(NewsPanesTest, DeletingTheOnlySiblingLeavesASingleArticleRow) {
  ShowGroup({{1, "Pair"}, {2, "Re: Pair", "<1@test>"}, {3, "Alone"}});
  headers->ExpandAll();
  ASSERT_EQ(headers->GetNodeCount(), 4);
  Select(headers, 2);
  boxes->AnswerId(2192, IDYES);
  headers->DeleteSelectedArticles();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"   12 Pair", "   12 Alone (Joe Bloggs)"}));
  EXPECT_EQ(Article(2), nullptr);
  EXPECT_NE(headers->GetSelectedHeader(), nullptr) << "the former thread row is an article row";
  // No deletes without the Yes.
  Select(headers, 0);
  boxes->AnswerId(2192, IDNO);
  headers->DeleteSelectedArticles();
  EXPECT_EQ(headers->GetNodeCount(), 2);
}

TEST_F(NewsPanesTest, FindTopicSearchesThreadRowsOnly) {
  ShowGroup({{1, "Threads"}, {2, "needle in a reply", "<1@test>"}, {3, "A NEEDLE"}});
  headers->ExpandAll();
  ASSERT_TRUE(headers->FindTopic("needle", FALSE, FALSE, 0, FALSE));
  EXPECT_EQ(headers->GetSelectedHeader(), Article(3)) << "the child row is never compared";
  EXPECT_TRUE(Article(3)->TestFlag(HDR_READ));
  EXPECT_FALSE(headers->FindTopic("needle", TRUE, FALSE, 2, FALSE));
  EXPECT_EQ(BoxIds(), std::vector<UINT>{2492});
}

// The article pane -------------------------------------------------------------------------

TEST(NewsAddressFinder, Cases) {
  struct Case {
    const char* text;
    const char* address;  // null: none
  } cases[] = {
      {"see http://example.org/page.", "http://example.org/page"},
      {"(FTP://files.example.org/pub/)", "FTP://files.example.org/pub/"},
      {"ftp://host/pub/.", "ftp://host/pub/"},
      {"http:///", nullptr},
      {"Gopher://hole.example.org/1 rest", "Gopher://hole.example.org/1"},
      {"a/b then http://example.org", nullptr},
      {"mailto:jo@example.org", nullptr},
      {"mailto://jo@example.org", "mailto://jo@example.org"},
      {"news://example.org/x", nullptr},
      {"http://", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CNewsAddress found;
    const std::string text = c.text;
    const BOOL bFound = FindWebAddress(text.c_str(), static_cast<int>(text.size()), &found);
    ASSERT_EQ(bFound != FALSE, c.address != nullptr);
    if (c.address) {
      EXPECT_EQ(text.substr(found.nStart, found.nEnd - found.nStart + 1), c.address);
    }
  }
}

// Commands ---------------------------------------------------------------------------------------

TEST(NewsCommandText, QuotingAndAccountCheck) {
  EXPECT_EQ(QuoteArticleForMail("a\r\nb\r\n", 6), ">a\r\n>b\r\n>\r\n");
  EXPECT_EQ(QuoteArticleForMail("", 0), ">\r\n");
  EXPECT_TRUE(IsOwnArticle("Bob <bob@Isp.example>", "bob", "isp.example"));
  EXPECT_FALSE(IsOwnArticle("jimbob@isp.example", "bob", "isp.example"));
  EXPECT_FALSE(IsOwnArticle("bob@isp.example.evil", "bob", "isp.example"));
  EXPECT_FALSE(IsOwnArticle("Bob@isp.example", "bob", "isp.example"));
}

TEST_F(NewsPanesTest, ReplyQuotesTheArticleIntoTheComposeRequest) {
  CGroupEntry* entry = ShowGroup({{1, "Question", "", 0, " Ann <ann@example.org> "}});
  // The body arrives as the queue stores it, then the pane shows it.
  ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", "Subject: Question\r\n\r\nWhy?\r\n"));
  ASSERT_TRUE(doc->StoreArticleBody(entry, 1, nullptr));
  ASSERT_TRUE(doc->GetArticleText(Article(1), entry));
  std::vector<std::string> seen;
  auto saved = ShellServices().openComposeWindow;
  ShellServices().openComposeWindow = [&](const CComposeRequest* r) {
    seen = {r->m_strTo.c_str(), r->m_strSubject.c_str(), r->m_pszBody ? r->m_pszBody : "",
            std::to_string(r->m_nBodyLength)};
    return TRUE;
  };
  ASSERT_TRUE(testsupport::ClickTreeRow(*headers, 0));
  frame->GetCommands().OnReplyByMail();
  ShellServices().openComposeWindow = saved;
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "ann@example.org");
  EXPECT_EQ(seen[1], "Question");
  EXPECT_EQ(seen[2].substr(0, 1), ">");
  EXPECT_EQ(seen[3], std::to_string(seen[2].size()));
}

// Reply by Mail and Forward quote the stored text of the article the pane
// shows, whatever row is selected. With none on screen (the group left and
// taken up again) they answer nothing: a beep.
TEST_F(NewsPanesTest, MailQuotesTheArticleThePaneShowsNotTheSelectedRow) {
  CGroupEntry* entry = ShowGroup({{1, "One", "", 0, "Ann <ann@example.org>"}, {2, "Two"}});
  for (DWORD n : {1u, 2u}) {
    const std::string name = n == 1 ? "one" : "two";
    ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP",
                                            "Subject: " + name + "\r\n\r\nbody " + name + "\r\n"));
    ASSERT_TRUE(doc->StoreArticleBody(entry, n, nullptr));
  }
  struct Case {
    const char* name;
    bool reply;
    bool groupTakenUp;  // the pane then shows nothing
  };
  for (const Case& c :
       {Case{"reply by mail", true, false}, Case{"forward", false, false},
        Case{"reply by mail, nothing shown", true, true}, Case{"forward, nothing shown", false, true}}) {
    SCOPED_TRACE(c.name);
    // The pane shows article 2; then the group may be left and taken up.
    ASSERT_TRUE(doc->GetArticleText(Article(2), entry));
    frame->GetArticleView()->ShowArticleText(entry, Article(2));
    if (c.groupTakenUp) {
      frame->SetCurrentGroup(nullptr);
      frame->SetCurrentGroup(entry);
      doc->ReloadGroup(entry);
      headers->RebuildHeaders();
    }
    Select(headers, 0);
    boxes->Clear();
    std::string body;
    int opened = 0;
    auto saved = ShellServices().openComposeWindow;
    ShellServices().openComposeWindow = [&](const CComposeRequest* r) {
      ++opened;
      body = r->m_pszBody ? r->m_pszBody : "";
      return TRUE;
    };
    if (c.reply)
      frame->GetCommands().OnReplyByMail();
    else
      frame->GetCommands().OnForward();
    ShellServices().openComposeWindow = saved;
    CString shown;
    frame->GetArticleView()->GetWindowText(shown);
    if (c.groupTakenUp) {
      EXPECT_EQ(opened, 0) << body;
      EXPECT_EQ(boxes->Beeps().size(), 1u);
      EXPECT_EQ(shown, "");
      continue;
    }
    EXPECT_NE(body.find(">body two"), std::string::npos) << body;
    EXPECT_EQ(body.find("one"), std::string::npos) << body;
    // The pane shows the article that was quoted.
    EXPECT_NE(std::string(shown.c_str()).find("body two"), std::string::npos);
  }
}

// Article A is on screen when a route selects another row. A route that
// selects a row the user asked for (Find Topic, Enter on a closed thread)
// shows it as a click does; the caret row that Mark as Read or Mark for
// Retrieval selects afterwards is not shown. Reply by Mail, Forward and
// Followup answer the article whose text the pane shows, and mark nothing.
TEST_F(NewsPanesTest, AnAnswerGoesToTheArticleOnScreenWhateverSelectedARow) {
  CMultiDocTemplate* pPost = main.AddTemplate(
      17, RUNTIME_CLASS(CPostNewsDoc), RUNTIME_CLASS(CPostNewsMDIChildWnd), RUNTIME_CLASS(CPostNewsView));
  testsupport::TestApp().m_pPostNewsTemplate = pPost;
  // The template goes with this test's main window.
  struct ForgetPostTemplate {
    ~ForgetPostTemplate() { testsupport::TestApp().m_pPostNewsTemplate = nullptr; }
  } forget;
  CGroupEntry* entry = ShowGroup({{1, "Alpha", "", 0, "News Desk <news@example.org>"},
                                  {2, "Beta", "", 0, "Walker <walker@example.org>"},
                                  {3, "Gamma", "", 0, "Gina <gina@example.org>"},
                                  {4, "Re: Gamma", "<3@test>", 0, "Hal <hal@example.org>"}});
  const char* const names[] = {"", "alpha", "beta", "gamma", "hal"};
  const char* const subjects[] = {"", "Alpha", "Beta", "Gamma", "Re: Gamma"};
  const char* const addresses[] = {"", "news@example.org", "walker@example.org", "gina@example.org",
                                   "hal@example.org"};
  for (DWORD n = 1; n <= 4; ++n) {
    ASSERT_TRUE(testsupport::WriteFileBytes(
        home + "ARTICLE.TMP", std::string("Subject: ") + subjects[n] + "\r\n\r\nbody " + names[n] + "\r\n"));
    ASSERT_TRUE(doc->StoreArticleBody(entry, n, nullptr));
  }
  const int kAlpha = 0, kBeta = 1, kThread = 2;
  auto shown = [&] {
    CString text;
    frame->GetArticleView()->GetWindowText(text);
    return std::string(text.c_str());
  };
  auto readArticles = [&] {
    std::set<DWORD> read;
    for (DWORD n = 1; n <= 4; ++n)
      if (Article(n)->TestFlag(HDR_READ)) read.insert(n);
    return read;
  };
  auto focusHeaders = [&] {
    main.Activate();
    frame->MDIActivate();
    headers->SetFocus();
    return testsupport::PumpUntilWindow([&] { return ::GetFocus() == headers->m_hWnd; });
  };
  // Edit > Find... (Ctrl+F) in the header pane, the text typed, Mark for
  // Retrieval ticked or not, the marking chosen, Find First, Done.
  auto findTopic = [&](const char* text, int nMarking, bool bRetrieval) {
    if (!testsupport::PressKeys("Ctrl+F")) return false;
    CWnd* dlg = nullptr;
    if (!testsupport::PumpUntilWindow([&] {
          dlg = CWnd::GetActiveWindow();
          CString caption;
          if (dlg) dlg->GetWindowText(caption);
          return caption == "Find Topic" && ::GetFocus() == dlg->GetDlgItem(1036)->m_hWnd;
        }))
      return false;
    const int kMarkingRadios[] = {1043, 1045, 1046};
    if (!testsupport::TypeText(text)) return false;
    if ((dlg->IsDlgButtonChecked(1042) != 0) != bRetrieval && !testsupport::ClickInto(*dlg->GetDlgItem(1042)))
      return false;
    return testsupport::ClickInto(*dlg->GetDlgItem(kMarkingRadios[nMarking])) &&
           testsupport::ClickInto(*dlg->GetDlgItem(1037)) && testsupport::ClickInto(*dlg->GetDlgItem(IDOK)) &&
           testsupport::PumpUntilWindow([&] {
             CString caption;
             if (CWnd* active = CWnd::GetActiveWindow()) active->GetWindowText(caption);
             return caption != "Find Topic";
           });
  };
  // A ctrl-click on a row and another: the row is in the selection and out
  // of it again, the caret left on it, the pane back on the row selected.
  auto caretOn = [&](int nRow) {
    return testsupport::CtrlClickTreeRow(*headers, nRow) && testsupport::CtrlClickTreeRow(*headers, nRow);
  };

  enum class Route { FindTopic, MarkRead, MarkRetrieval, EnterOnCaret, EnterOnClicked };
  const struct {
    const char* why;
    Route route;
    int nMarking;             // Find Topic's: 0 mark read, 1 mark unread, 2 neither
    DWORD shownArticle;       // on screen after the route, the one answered
    std::set<DWORD> read;     // the articles read then
    bool bRetrieval = false;  // Find Topic's Mark for Retrieval ticked
  } cases[] = {
      {"Find Topic", Route::FindTopic, 2, 2, {1, 2}},
      {"Find Topic, Mark as Read", Route::FindTopic, 0, 2, {1, 2}},
      {"Find Topic, Mark as Unread", Route::FindTopic, 1, 2, {1}},
      {"Find Topic, Mark for Retrieval and Mark as Unread", Route::FindTopic, 1, 2, {1}, true},
      {"Find Topic, Mark for Retrieval and Neither", Route::FindTopic, 2, 2, {1, 2}, true},
      {"Mark as Read, the caret on B", Route::MarkRead, 2, 1, {1, 2}},
      {"Mark for Retrieval, the caret on B", Route::MarkRetrieval, 2, 1, {1, 2}},
      {"Enter on a closed thread, the caret on it", Route::EnterOnCaret, 2, 3, {1, 3}},
      {"Enter on a closed thread clicked", Route::EnterOnClicked, 2, 3, {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (DWORD n = 1; n <= 4; ++n) Article(n)->ClearFlag(HDR_READ | HDR_MARKED);
    headers->RebuildHeaders();
    frame->GetArticleView()->ClearArticle();
    ASSERT_EQ(Rows(),
              (std::vector<std::string>{"   12 Alpha (News Desk)", "   12 Beta (Walker)", "    2 Gamma"}));
    ASSERT_TRUE(focusHeaders());
    // A clicked: on screen.
    ASSERT_TRUE(testsupport::ClickTreeRow(*headers, kAlpha));
    ASSERT_NE(shown().find("body alpha"), std::string::npos) << shown();

    switch (c.route) {
      case Route::FindTopic:
        ASSERT_TRUE(findTopic("beta", c.nMarking, c.bRetrieval));
        break;
      case Route::MarkRead:
        ASSERT_TRUE(caretOn(kBeta));
        ASSERT_TRUE(testsupport::PressKeys("Ctrl+R"));
        break;
      case Route::MarkRetrieval:
        ASSERT_TRUE(caretOn(kBeta));
        ASSERT_TRUE(testsupport::PressKeys("M"));
        break;
      case Route::EnterOnCaret:
        ASSERT_TRUE(caretOn(kThread));
        ASSERT_TRUE(testsupport::PressKeys("Return"));
        break;
      case Route::EnterOnClicked:
        ASSERT_TRUE(testsupport::ClickTreeRow(*headers, kThread));
        ASSERT_TRUE(testsupport::PressKeys("Return"));
        break;
    }
    const std::string body = std::string("body ") + names[c.shownArticle];
    EXPECT_NE(shown().find(body), std::string::npos) << shown();
    EXPECT_EQ(readArticles(), c.read);

    // What Reply by Mail, Forward and Followup made of it.
    struct {
      int composed = 0;
      std::string replyTo, replyBody, forwardTo, forwardBody, followupSubject, followupBody;
    } answers;
    auto saved = ShellServices().openComposeWindow;
    ShellServices().openComposeWindow = [&](const CComposeRequest* r) {
      ++answers.composed;
      (r->m_strTo.IsEmpty() ? answers.forwardTo : answers.replyTo) = r->m_strTo.c_str();
      (r->m_strTo.IsEmpty() ? answers.forwardBody : answers.replyBody) = r->m_pszBody ? r->m_pszBody : "";
      return TRUE;
    };
    boxes->Clear();
    frame->SendMessage(WM_COMMAND, 33450);  // Reply by Mail
    frame->SendMessage(WM_COMMAND, 33452);  // Forward Article
    ShellServices().openComposeWindow = saved;
    frame->SendMessage(WM_COMMAND, 32885);  // Post Followup Article
    auto* post = dynamic_cast<CPostNewsMDIChildWnd*>(main.Get()->MDIGetActive());
    if (post) {
      CString subject, text;
      post->GetHeaderBar().GetDlgItemText(IDC_POST_SUBJECT, subject);
      post->GetView()->GetWindowText(text);
      answers.followupSubject = subject.c_str();
      answers.followupBody = text.c_str();
      EXPECT_TRUE(boxes->Shown().empty()) << boxes->LastText();
      boxes->AnswerId(2175, IDYES);  // the posting given up
      post->SendMessage(WM_CLOSE);
    } else {
      EXPECT_TRUE(boxes->Shown().empty()) << boxes->LastText();
    }
    EXPECT_TRUE(boxes->Beeps().empty());
    EXPECT_EQ(answers.composed, 2);
    EXPECT_EQ(answers.replyTo, addresses[c.shownArticle]);
    EXPECT_EQ(answers.forwardTo, "");
    for (const std::string& quoted : {answers.replyBody, answers.forwardBody, answers.followupBody}) {
      EXPECT_NE(quoted.find(">" + body), std::string::npos) << quoted;
      for (DWORD n = 1; n <= 4; ++n) {
        if (n == c.shownArticle) continue;
        EXPECT_EQ(quoted.find(std::string("body ") + names[n]), std::string::npos) << quoted;
      }
    }
    EXPECT_EQ(answers.followupSubject, std::string("Re: ") + subjects[c.shownArticle]);
    // Nothing answered was marked read on the way.
    EXPECT_EQ(readArticles(), c.read);
    EXPECT_NE(shown().find(body), std::string::npos) << shown();
  }
}

// An article without a Message-ID on screen is known by its number only: it
// is answered while its header is there, not another article that a new
// numbering gave that number.
TEST_F(NewsPanesTest, AnArticleWithoutMessageIdIsAnsweredNotTheOneThatTookItsNumber) {
  const struct {
    const char* why;
    const char* idAfter;  // the Message-ID of article 1 after the rewrite
    int composed;
  } cases[] = {
      {"the same article", "", 1},
      {"another article took its number", "<other@test>", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CGroupEntry* entry = ShowGroup({{1, "No id", "", 0, "Ann <ann@example.org>", ""}});
    ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", "Subject: No id\r\n\r\nbody one\r\n"));
    ASSERT_TRUE(doc->StoreArticleBody(entry, 1, nullptr));
    main.Activate();
    frame->MDIActivate();
    ASSERT_TRUE(testsupport::ClickTreeRow(*headers, 0));
    // The group's headers read anew: article 1 is that one, or another.
    ShowGroup({{1, "Some other", "", 0, "Bob <bob@example.org>", c.idAfter}});
    ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", "Subject: Some other\r\n\r\nbody two\r\n"));
    ASSERT_TRUE(doc->StoreArticleBody(entry, 1, nullptr));
    int composed = 0;
    auto saved = ShellServices().openComposeWindow;
    ShellServices().openComposeWindow = [&](const CComposeRequest*) { return ++composed, TRUE; };
    boxes->Clear();
    frame->SendMessage(WM_COMMAND, 33450);  // Reply by Mail
    ShellServices().openComposeWindow = saved;
    EXPECT_EQ(composed, c.composed);
  }
}

// A body that arrives is shown, and marked read, where the pane waits for
// it: the user chose the row to read. A row merely selected for the user
// (after a delete, or as the pane took the keyboard) only has its row
// redrawn.
TEST_F(NewsPanesTest, AnArrivingBodyIsShownAndReadOnlyWhereThePaneWaitsForIt) {
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  g_NntpHost = "127.0.0.1";
  auto dialer = std::make_unique<CDialer>(nullptr);
  testsupport::TestApp().m_pDialer = dialer.get();
  struct Online {
    std::unique_ptr<CDialer>& dialer;
    ~Online() {
      testsupport::TestApp().m_pDialer = nullptr;
      dialer.reset();
      delete g_pNetApi;
      g_pNetApi = nullptr;
      g_NntpHost.Empty();
    }
  } online{dialer};
  // Every ARTICLE answered with a body naming its Message-ID.
  testsupport::ScriptedServer server;
  server.Do([](testsupport::ScriptedServer::Session& s) {
    while (s.AcceptNext()) {
      if (!s.SendRaw("200 ready\r\n")) return false;
      for (std::string line; s.ReadLine(line);) {
        const std::string verb = line.substr(0, line.find(' '));
        const std::string arg = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
        std::string out = "500 what?\r\n";
        if (verb == "GROUP") out = "211 3 1 3 comp.test\r\n";
        if (verb == "ARTICLE")
          out = "220 0 " + arg + "\r\nMessage-ID: " + arg + "\r\nSubject: s\r\n\r\nbody of " + arg +
                "\r\n.\r\n";
        if (verb == "QUIT") out = "205 bye\r\n";
        if (!s.SendRaw(out) || verb == "QUIT") break;
      }
      s.CloseCurrent();
    }
    return true;
  });
  server.Start();
  g_NntpPort = server.Port();

  enum class Route { ClickedEnter, MarkedThenDelete, EnterOnTheRowSelectedForTheUser };
  const struct {
    const char* why;
    Route route;
    DWORD article;  // fetched
    bool shown;     // and shown and read when its body has come
  } cases[] = {
      {"a row clicked, Enter", Route::ClickedEnter, 2, true},
      {"a marked row selected for the user after a delete, Get Marked", Route::MarkedThenDelete, 2, false},
      {"Enter on the row the pane selected as it took the keyboard", Route::EnterOnTheRowSelectedForTheUser,
       1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ShowGroup({{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}});
    frame->GetArticleView()->ClearArticle();
    main.Activate();
    frame->MDIActivate();
    auto shown = [&] {
      CString text;
      frame->GetArticleView()->GetWindowText(text);
      return std::string(text.c_str());
    };
    switch (c.route) {
      case Route::ClickedEnter:
        headers->SetFocus();
        ASSERT_TRUE(testsupport::ClickTreeRow(*headers, 1));
        ASSERT_TRUE(testsupport::PressKeys("Return"));
        break;
      case Route::MarkedThenDelete:
        headers->SetFocus();
        ASSERT_TRUE(testsupport::ClickTreeRow(*headers, 1));
        ASSERT_TRUE(testsupport::PressKeys("M"));
        ASSERT_TRUE(testsupport::ClickTreeRow(*headers, 0));
        boxes->AnswerId(2192, IDYES);
        ASSERT_TRUE(testsupport::PressKeys("Delete"));
        ASSERT_EQ(headers->GetSelectedHeader(), Article(2));
        frame->SendMessage(WM_COMMAND, 33440);  // Get Articles for Marked Headers
        break;
      case Route::EnterOnTheRowSelectedForTheUser:
        groups->SetFocus();
        ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == groups->m_hWnd; }));
        ASSERT_TRUE(testsupport::PressKeys("Tab"));
        ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == headers->m_hWnd; }));
        ASSERT_EQ(headers->GetSelectedHeader(), Article(1));
        ASSERT_TRUE(testsupport::PressKeys("Return"));
        break;
    }
    // Stored, and shown or not, by the one report of its arrival.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Article(c.article)->TestFlag(HDR_HASBODY) != 0; }, 10000))
        << server.Report();
    const std::string body = "body of <" + std::to_string(c.article) + "@test>";
    EXPECT_EQ(shown().find(body) != std::string::npos, c.shown) << shown();
    EXPECT_EQ(Article(c.article)->TestFlag(HDR_READ) != 0, c.shown);
    frame->StopAllTasks();
  }
}

// A second window reads article A; the first deletes it. The second window
// shows nothing then, and activating it (a click on its caption) marks no
// article read; Reply by Mail there answers nothing.
TEST_F(NewsPanesTest, AWindowWhoseArticleWasDeletedElsewhereMarksNothingReadWhenActivated) {
  CGroupEntry* entry = ShowGroup({{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}});
  for (DWORD n = 1; n <= 3; ++n) {
    ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP",
                                            "Subject: s\r\n\r\nbody " + std::to_string(n) + "\r\n"));
    ASSERT_TRUE(doc->StoreArticleBody(entry, n, nullptr));
  }
  auto* other = dynamic_cast<CNewsMDIChildWnd*>(tmpl->CreateNewFrame(doc, nullptr));
  ASSERT_NE(other, nullptr);
  tmpl->InitialUpdateFrame(other, doc);
  other->SetCurrentGroup(entry);
  CArticleHeaderView* otherHeaders = other->GetHeaderView();
  otherHeaders->RebuildHeaders();
  auto shown = [](CNewsMDIChildWnd* w) {
    CString text;
    w->GetArticleView()->GetWindowText(text);
    return std::string(text.c_str());
  };
  auto focusHeaders = [&](CNewsMDIChildWnd* w) {
    main.Activate();
    w->MDIActivate();
    w->GetHeaderView()->SetFocus();
    return testsupport::PumpUntilWindow([&] { return ::GetFocus() == w->GetHeaderView()->m_hWnd; });
  };
  // A read in the second window, its header pane the one with the keyboard.
  ASSERT_TRUE(focusHeaders(other));
  ASSERT_TRUE(testsupport::ClickTreeRow(*otherHeaders, 0));
  ASSERT_NE(shown(other).find("body 1"), std::string::npos) << shown(other);
  // Deleted in the first.
  ASSERT_TRUE(focusHeaders(frame));
  ASSERT_TRUE(testsupport::ClickTreeRow(*headers, 0));
  boxes->AnswerId(2192, IDYES);
  ASSERT_TRUE(testsupport::PressKeys("Delete"));
  ASSERT_EQ(otherHeaders->GetNodeCount(), 2);
  EXPECT_EQ(shown(other), "");

  ASSERT_TRUE(testsupport::PressCaption(*other));
  testsupport::ReleaseHeld();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == otherHeaders->m_hWnd; }));
  EXPECT_FALSE(Article(2)->TestFlag(HDR_READ));
  EXPECT_FALSE(Article(3)->TestFlag(HDR_READ));
  EXPECT_EQ(shown(other), "");

  int composed = 0;
  auto saved = ShellServices().openComposeWindow;
  ShellServices().openComposeWindow = [&](const CComposeRequest*) { return ++composed, TRUE; };
  boxes->Clear();
  other->SendMessage(WM_COMMAND, 33450);  // Reply by Mail
  ShellServices().openComposeWindow = saved;
  EXPECT_EQ(composed, 0);
  EXPECT_EQ(boxes->Beeps().size(), 1u);
  EXPECT_FALSE(Article(2)->TestFlag(HDR_READ));
}

// A header pane that takes the focus with rows and no selection selects the
// top row; its article is not shown, nor marked read: the user did not
// choose it.
TEST_F(NewsPanesTest, TheRowSelectedForTheUserIsNotShownOrMarkedRead) {
  CGroupEntry* entry = ShowGroup({{1, "One"}});
  ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", "Subject: One\r\n\r\nbody one\r\n"));
  ASSERT_TRUE(doc->StoreArticleBody(entry, 1, nullptr));
  frame->GetArticleView()->ClearArticle();
  ASSERT_EQ(headers->GetFirstSelectedNode(), nullptr);
  frame->MDIActivate();
  headers->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return headers->GetFirstSelectedNode() != nullptr; }, 10000));
  EXPECT_EQ(headers->GetSelectedHeader(), Article(1));
  CString shown;
  frame->GetArticleView()->GetWindowText(shown);
  EXPECT_EQ(shown, "");
  EXPECT_FALSE(Article(1)->TestFlag(HDR_READ));
}

// Subjects and authors in RFC 2047 encoded words read as the writer wrote
// them, in the header pane and in the article's header block: each word on
// its own (a word of ISO-2022-JP starts in ASCII, unless it reads on in the
// kanji the word before it ended in), a character split between two words
// in one charset by any of its names joined, and the white space between
// two words, a folded line break with it, gone.
TEST_F(NewsPanesTest, EncodedWordsAreShownDecoded) {
  CGroupEntry* entry = ShowGroup({{1, "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?= aus =?ISO-8859-1?B?S/Zsbg==?=", "", 0,
                                   "=?ISO-8859-1?Q?J=FCrgen?= <j@example.org>"},
                                  {2, "=?ISO-2022-JP?B?GyRCRnxLXA==?=  =?ISO-2022-JP?Q?-Reise?=", "", 0,
                                   "=?utf-8?Q?J=C3?= =?UTF8?Q?=BCrgen?= <j@example.org>"},
                                  {3, "=?iso-2022-jp?B?GyRCRnxLXA==?= =?iso-2022-jp?B?OGwkTjdvTD4bKEI=?=", "",
                                   0, "=?utf-16be?B?2D0=?= =?utf-16be?B?3gAAeA==?= <x@example.org>"}});
  ASSERT_EQ(Rows().size(), 3u);
  EXPECT_NE(Rows()[0].find("Gr\xC3\xBC\xC3\x9F"
                           "e aus K\xC3\xB6ln (J\xC3\xBCrgen)"),
            std::string::npos)
      << Rows()[0];
  EXPECT_NE(Rows()[1].find("\xE6\x97\xA5\xE6\x9C\xAC-Reise (J\xC3\xBCrgen)"), std::string::npos)
      << testsupport::Printable(Rows()[1]);
  // Cut in a run of kanji, and between the two halves of a surrogate pair.
  EXPECT_NE(
      Rows()[2].find(
          "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE4\xBB\xB6\xE5\x90\x8D (\xF0\x9F\x98\x80x)"),
      std::string::npos)
      << testsupport::Printable(Rows()[2]);
  ASSERT_TRUE(
      testsupport::WriteFileBytes(home + "ARTICLE.TMP",
                                  "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\nX-Evil: =?UTF-8?Q?a=0D=0Ab?=\r\n"
                                  "\r\nbody =?UTF-8?Q?stays?=\r\n"));
  ASSERT_TRUE(doc->StoreArticleBody(entry, 1, nullptr));
  ASSERT_TRUE(doc->GetArticleText(Article(1), entry));
  const std::string text(doc->GetArticleTextBuffer(entry), doc->GetArticleTextLength(entry));
  EXPECT_NE(text.find("Subject: Gr\xC3\xBC\xC3\x9F"
                      "e\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("X-Evil: a  b\r\n"), std::string::npos) << "no line break from a header" << text;
  EXPECT_NE(text.find("\r\n\r\nbody =?UTF-8?Q?stays?=\r\n"), std::string::npos) << "the body is as written";
  ASSERT_TRUE(
      testsupport::WriteFileBytes(home + "ARTICLE.TMP",
                                  "Subject: =?ISO-2022-JP?B?GyRCRnxLXA==?=\r\n =?ISO-2022-JP?Q?-Reise?=\r\n"
                                  "From: =?utf-8?Q?J=C3?=\r\n\t=?UTF8?Q?=BCrgen?= <j@example.org>\r\n"
                                  "\r\nbody\r\n"));
  ASSERT_TRUE(doc->StoreArticleBody(entry, 2, nullptr));
  ASSERT_TRUE(doc->GetArticleText(Article(2), entry));
  frame->GetArticleView()->ShowArticleText(entry, Article(2));
  CString shown;
  frame->GetArticleView()->GetWindowText(shown);
  EXPECT_NE(shown.str().find("Subject: \xE6\x97\xA5\xE6\x9C\xAC-Reise\r\n"), std::string::npos)
      << testsupport::Printable(shown.str());
  EXPECT_NE(shown.str().find("J\xC3\xBCrgen <j@example.org>\r\n"), std::string::npos)
      << testsupport::Printable(shown.str());
}

// An article's body is shown with the characters its writer wrote: in the
// charset it declares, else read one way for the whole body (bytes of a
// Latin-1 text that happen to form UTF-8 stay Latin-1).
TEST_F(NewsPanesTest, TheArticlePaneShowsTheBodyInTheCharsetItIsIn) {
  struct Case {
    const char* contentType;  // null: no MIME headers
    const char* body;
    const char* shown;  // in UTF-8
  };
  const Case cases[] = {
      {nullptr, "D\xe9j\xe0\xa0\xbb et l'\xe9t\xe9\xa0\x96 la suite.",
       "D\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb et l'\xc3\xa9t\xc3\xa9\xc2\xa0\xe2\x80\x93 la suite."},
      {"text/plain; charset=ISO-8859-1", "CAF\xc9\x92s menu", "CAF\xc3\x89\xe2\x80\x99s menu"},
      // A line of a body is read as the whole body is.
      {nullptr, "CAF\xc9\x92s menu\r\nd\xe9j\xe0 vu", "CAF\xc3\x89\xe2\x80\x99s menu"},
      {nullptr, "\x93Oui\x94 \x97 non\x85", "\xe2\x80\x9cOui\xe2\x80\x9d \xe2\x80\x94 non\xe2\x80\xa6"},
      {nullptr, "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
      {"text/plain; charset=\"utf-8\"", "caf\xc3\xa9 \xe9t\xc3\xa9 \xe6\x97\xa5",
       "caf\xc3\xa9 \xc3\xa9t\xc3\xa9 \xe6\x97\xa5"},
      {"text/plain; charset=iso-8859-5", "\xbf\xe0\xd8\xd2\xd5\xe2",
       "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
      // The kanji after a byte ISO-2022-JP cannot read stay kanji.
      {"text/plain; charset=iso-2022-jp", "\x1b$BF|\xffK\\8l\x1b(B ok",
       "\xe6\x97\xa5\xc3\xbf\xe6\x9c\xac\xe8\xaa\x9e ok"},
      // A stray ESC and the letters after it are text.
      {"text/plain; charset=iso-2022-jp",
       "line ab\x1b"
       "cd \x1b$B\x1b$BF|K\\\x1b(B ok",
       "line ab\x1b"
       "cd \xe6\x97\xa5\xe6\x9c\xac ok"},
      // Each part of a multipart body in its own charset.
      {"multipart/mixed; boundary=\"b1\"",
       "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nK\xc3\xb6ln\r\n"
       "--b1\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\nCAF\xc9\x92s menu\r\n--b1--",
       "CAF\xc3\x89\xe2\x80\x99s menu"},
      {"multipart/alternative; boundary=b2",
       "--b2\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nK\xc3\xb6ln\r\n"
       "--b2\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\nCAF\xc9\x92s menu\r\n--b2--",
       "K\xc3\xb6ln"},
      // The pane shows a base64 body as it came: ASCII, not text in the
      // UTF-16 it declares.
      {"text/plain; charset=utf-16\r\nContent-Transfer-Encoding: base64",
       "//5LAPYAbABuAA==", "//5LAPYAbABuAA=="},
  };
  const char kAnn[] = "Ann <ann@x>";
  CGroupEntry* entry = ShowGroup({{1, "1", "", 0, kAnn},
                                  {2, "2", "", 0, kAnn},
                                  {3, "3", "", 0, kAnn},
                                  {4, "4", "", 0, kAnn},
                                  {5, "5", "", 0, kAnn},
                                  {6, "6", "", 0, kAnn},
                                  {7, "7", "", 0, kAnn},
                                  {8, "8", "", 0, kAnn},
                                  {9, "9", "", 0, kAnn},
                                  {10, "10", "", 0, kAnn},
                                  {11, "11", "", 0, kAnn},
                                  {12, "12", "", 0, kAnn}});
  DWORD nArticle = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ++nArticle;
    std::string article = "Subject: One\r\n";
    if (c.contentType) article += std::string("MIME-Version: 1.0\r\nContent-Type: ") + c.contentType + "\r\n";
    ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", article + "\r\n" + c.body + "\r\n"));
    ASSERT_TRUE(doc->StoreArticleBody(entry, nArticle, nullptr));
    ASSERT_TRUE(doc->GetArticleText(Article(nArticle), entry));
    frame->GetArticleView()->ShowArticleText(entry, Article(nArticle));
    CString shown;
    frame->GetArticleView()->GetWindowText(shown);
    EXPECT_NE(shown.str().find(std::string("\r\n") + c.shown + "\r\n"), std::string::npos)
        << testsupport::Printable(shown.str());
    // Reply by Mail and Forward quote what the pane shows.
    for (bool bReply : {true, false}) {
      std::string body;
      auto saved = ShellServices().openComposeWindow;
      ShellServices().openComposeWindow = [&](const CComposeRequest* r) {
        body = r->m_pszBody ? r->m_pszBody : "";
        return TRUE;
      };
      if (bReply)
        frame->GetCommands().OnReplyByMail();
      else
        frame->GetCommands().OnForward();
      ShellServices().openComposeWindow = saved;
      EXPECT_NE(body.find(std::string("\r\n>") + c.shown + "\r\n"), std::string::npos)
          << (bReply ? "reply " : "forward ") << testsupport::Printable(body);
    }
  }
}

// An article whose body declares its charset by any of its names is shown in
// that charset.
TEST_F(NewsPanesTest, EveryNameOfACharsetReadsAsThatCharsetInTheArticlePane) {
  std::vector<Art> arts;
  for (DWORD n = 1; n <= std::size(testsupport::kCharsetNames); ++n) arts.push_back({n, "One"});
  CGroupEntry* entry = ShowGroup(arts);
  DWORD nArticle = 0;
  for (const auto& c : testsupport::kCharsetNames) {
    SCOPED_TRACE(c.name);
    ++nArticle;
    const std::string article =
        std::string("Subject: One\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=") + c.name +
        "\r\n\r\n" + c.bytes + "\r\n";
    ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", article));
    ASSERT_TRUE(doc->StoreArticleBody(entry, nArticle, nullptr));
    ASSERT_TRUE(doc->GetArticleText(Article(nArticle), entry));
    frame->GetArticleView()->ShowArticleText(entry, Article(nArticle));
    CString shown;
    frame->GetArticleView()->GetWindowText(shown);
    EXPECT_NE(shown.str().find(std::string("\r\n") + c.shown + "\r\n"), std::string::npos)
        << testsupport::Printable(shown.str());
  }
}

TEST_F(NewsPanesTest, AForeignCancelIsRefusedBeforeAnyQuestion) {
  ShowGroup({{1, "Mine?", "", 0, "jimbob@isp.example"}});
  auto dialer = std::make_unique<CDialer>(nullptr);
  testsupport::TestApp().m_pDialer = dialer.get();
  testsupport::TestApp().m_strLoginName = "bob";
  g_MailDomain = "ISP.example";
  Select(headers, 0);
  frame->GetCommands().OnCancelPosting();
  testsupport::TestApp().m_pDialer = nullptr;
  EXPECT_EQ(BoxIds(), std::vector<UINT>{2156});
}

// An article of one word of 1 MB, with no place to break a line, is shown
// in a small multiple of the time an article of 1 MB in lines takes (this
// thread's processor time, laid out to its end): laying the word out cost
// the square of its length. Copied from the pane, the word comes back as
// it came.
TEST_F(NewsPanesTest, AnArticleOfOneLongWordIsShownAsFastAsOneOfLines) {
  CGroupEntry* entry = ShowGroup({{1, "Lines"}, {2, "Word"}});
  std::string lines;
  for (int line = 0; lines.size() < (1u << 20); ++line)
    lines += "Line " + std::to_string(line) + " of a long article.\r\n";
  const std::string articles[] = {"Subject: Lines\r\n\r\n" + lines,
                                  "Subject: Word\r\n\r\n" + testsupport::OneLongWord(1 << 20)};
  for (DWORD n : {1u, 2u}) {
    ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", articles[n - 1]));
    ASSERT_TRUE(doc->StoreArticleBody(entry, n, nullptr));
  }
  CNewsView* pane = frame->GetArticleView();
  auto show = [&](const char* subject) {
    const std::vector<std::string> rows = Rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const std::string& r) { return r.find(subject) != std::string::npos; });
    const double start = testsupport::ThreadSeconds();
    EXPECT_TRUE(testsupport::ClickTreeRow(*headers, static_cast<int>(row - rows.begin())));
    // Scrolled to the end, and the rows shown counted: the whole text laid
    // out.
    pane->UpdateWindow();
    pane->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    pane->UpdateWindow();
    pane->GetRichEditCtrl().GetLineCount();
    return testsupport::ThreadSeconds() - start;
  };
  const double inLines = show("Lines");
  EXPECT_EQ(pane->GetRichEditCtrl().GetTextLength(), static_cast<long>(articles[0].size())) << "shown";
  const double inOneWord = show("Word");
  EXPECT_GT(pane->GetRichEditCtrl().GetLineCount(), 1000) << "the word goes on from row to row";
  EXPECT_LT(inOneWord, 4 * inLines) << "1 MB in lines: " << inLines << " s, one word: " << inOneWord << " s";
  main.Activate();
  pane->SetFocus();
  frame->SendMessage(WM_COMMAND, 33429);  // Select All
  frame->SendMessage(WM_COMMAND, 57634);  // Copy
  const std::string copied = testsupport::ClipboardText();
  EXPECT_TRUE(copied == articles[1]) << copied.size()
                                     << " bytes: " << testsupport::Printable(copied.substr(0, 100));
}

TEST_F(NewsPanesTest, PrintAndSaveTheStoredArticle) {
  CGroupEntry* entry = ShowGroup({{1, "Printed"}, {2, "Not stored"}});
  Select(headers, 1);
  frame->GetCommands().OnPrintArticle();
  EXPECT_EQ(BoxIds(), std::vector<UINT>{23765}) << "no body: nothing to print";
  ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", "Subject: Printed\r\n\r\nInk on paper.\r\n"));
  ASSERT_TRUE(doc->StoreArticleBody(entry, 1, nullptr));
  ASSERT_TRUE(doc->GetArticleText(Article(1), entry));
  frame->GetArticleView()->ShowArticleText(entry);
  Select(headers, 0);

  const std::string saved = tmp.File("saved.txt");
  ASSERT_TRUE(frame->GetArticleView()->WriteArticle(saved.c_str()));
  EXPECT_EQ(testsupport::ReadFileBytes(saved), "Subject: Printed\r\n\r\nInk on paper.\r\n");

  // Save Article (File > Save Article...) writes the article on screen;
  // with none, the selected row's stored article, which it neither shows
  // nor marks read; with nothing to write it says so.
  const struct {
    const char* why;
    int clicked;        // the row clicked first, -1 for none
    bool headersFocus;  // else the group pane has the keyboard
    INT_PTR answer;     // to the file dialog
    bool written;       // the file holds article 1
    std::vector<UINT> boxes;
    bool read;  // article 1 then
    bool shown;
  } saves[] = {
      {"the article clicked", 0, true, IDOK, true, {}, true, true},
      {"the row the header pane selected for the user", -1, true, IDOK, true, {}, false, false},
      {"the topmost row, none selected, Cancel", -1, false, IDCANCEL, false, {}, false, false},
      {"the row clicked has no body", 1, true, IDOK, false, {2475}, false, false},
  };
  for (const auto& c : saves) {
    SCOPED_TRACE(c.why);
    std::remove(saved.c_str());
    Article(1)->ClearFlag(HDR_READ);
    headers->RebuildHeaders();
    frame->GetArticleView()->ClearArticle();
    main.Activate();
    frame->MDIActivate();
    CWnd* pane = c.headersFocus ? static_cast<CWnd*>(headers) : static_cast<CWnd*>(groups);
    pane->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pane->m_hWnd; }));
    if (c.clicked >= 0) {
      ASSERT_TRUE(testsupport::ClickTreeRow(*headers, c.clicked));
    }
    boxes->Clear();
    CFileDialog::SetTestAnswer(c.answer, {saved.c_str()});
    frame->SendMessage(WM_COMMAND, 32911);  // Save Article
    CFileDialog::SetTestAnswer(-1);
    EXPECT_EQ(testsupport::ReadFileBytes(saved),
              c.written ? "Subject: Printed\r\n\r\nInk on paper.\r\n" : "");
    EXPECT_EQ(BoxIds(), c.boxes);
    EXPECT_EQ(Article(1)->TestFlag(HDR_READ) != 0, c.read);
    CString text;
    frame->GetArticleView()->GetWindowText(text);
    EXPECT_EQ(std::string(text.c_str()).find("Ink on paper.") != std::string::npos, c.shown) << text.c_str();
  }
  ASSERT_TRUE(doc->GetArticleText(Article(1), entry));
  frame->GetArticleView()->ShowArticleText(entry, Article(1));
  Select(headers, 0);

  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  const std::string pdf = tmp.File("article.pdf");
  auto printed = [&] {
    std::remove(pdf.c_str());
    PrinterSettings settings;
    settings.outputFile = pdf.c_str();
    CPrintDialog::SetTestAnswer(IDOK, &settings);
    frame->GetCommands().OnPrintArticle();
    CPrintDialog::SetTestAnswer(-1);
    std::string text;
    if (FILE* p = popen(("pdftotext '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
      pclose(p);
    }
    return text;
  };
  EXPECT_NE(printed().find("Ink on paper."), std::string::npos);

  // Print on a row selected for the user, the pane empty: its article is
  // shown, as a click shows it, and printed.
  frame->GetArticleView()->ClearArticle();
  Select(headers, 0);
  const std::string text = printed();
  EXPECT_NE(text.find("Ink on paper."), std::string::npos) << text;
}

TEST_F(NewsPanesTest, CtrlRMarksFromAnyPaneAndTabCyclesThePanes) {
  ShowGroup({{1, "Unread"}, {2, "Other"}});
  frame->ActivateFrame();
  auto key = [&](UINT nKey) {
    MSG msg{};
    msg.hwnd = frame->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = nKey;
    return frame->GetCommands().TranslateKey(&msg);
  };
  Select(headers, 0);
  frame->GetGroupView()->SetFocus();
  AfxHoldModifierKeys(MK_CONTROL);
  EXPECT_TRUE(key('R'));
  AfxHoldModifierKeys(0);
  EXPECT_TRUE(Article(1)->TestFlag(HDR_READ));
  EXPECT_FALSE(Article(2)->TestFlag(HDR_READ));
  EXPECT_FALSE(key('Q')) << "other keys pass on";

  using Pane = CNewsCommands::Pane;
  main.Activate();
  frame->GetArticleView()->SetFocus();
  ASSERT_TRUE(
      testsupport::PumpUntilWindow([&] { return frame->GetCommands().FocusPane() == Pane::paneArticle; }));
  EXPECT_TRUE(key(VK_TAB));
  EXPECT_EQ(frame->GetCommands().FocusPane(), Pane::paneGroups) << "the article pane's Tab goes round";
  AfxHoldModifierKeys(MK_SHIFT);
  EXPECT_TRUE(key(VK_TAB));
  AfxHoldModifierKeys(0);
  EXPECT_EQ(frame->GetCommands().FocusPane(), Pane::paneArticle) << "Shift+Tab goes back";
}

// The article pane's formats: the header block bold, a quoted line in the
// quote colour, an address underlined without the full stop after it.
TEST_F(NewsPanesTest, TheArticlePaneFormatsHeadersQuotesAndAddresses) {
  CGroupEntry* entry = ShowGroup({{1, "Threads"}});
  doc->m_colors[CNewsDoc::colorQuote] = RGB(0, 128, 0);
  const std::string text =
      "From: Joe\r\nSubject: Threads\r\n\r\nJoe wrote:\r\n> quoted text\r\nSee http://example.org/page. "
      "Bye\r\n";
  const std::string all = ShowArticle1(entry, text);
  auto formatAt = [&](const std::string& what, int nOffset = 0) { return FormatAt(all, what, nOffset); };
  EXPECT_TRUE(formatAt("Subject").dwEffects & CFE_BOLD);
  EXPECT_FALSE(formatAt("Joe wrote").dwEffects & CFE_BOLD);
  EXPECT_EQ(formatAt("quoted").crTextColor, RGB(0, 128, 0));
  EXPECT_TRUE(formatAt("http://").dwEffects & CFE_UNDERLINE);
  EXPECT_TRUE(formatAt("page.", 3).dwEffects & CFE_UNDERLINE);
  EXPECT_FALSE(formatAt("page.", 4).dwEffects & CFE_UNDERLINE) << "the full stop is no part of it";
  EXPECT_FALSE(formatAt("Bye").dwEffects & CFE_UNDERLINE);
}

// Quote markers beyond ASCII, as many as the box takes: a line is a quote
// when it starts with one of the marker characters, the last one too, and
// not when it only shares a byte with one. They come back so from the
// settings file.
TEST_F(NewsPanesTest, QuoteMarkersBeyondAsciiMatchWholeCharacters) {
  CGroupEntry* entry = ShowGroup({{1, "Threads"}});
  doc->m_colors[CNewsDoc::colorQuote] = RGB(0, 128, 0);
  const CString markers = "\xc2\xbb\xe2\x80\xba\xe3\x80\x8b\xef\xbd\x9c>";  // five characters
  doc->m_strReplyMarkers = markers;
  doc->WriteSettings();
  doc->m_strReplyMarkers = ">";
  doc->ReadSettings();
  EXPECT_EQ(doc->m_strReplyMarkers, markers);
  doc->UpdateAllViews(nullptr, CNewsDoc::hintArticleView);
  const std::string text =
      "From: Joe\r\nSubject: Threads\r\n\r\n\xc2\xbb angle\r\n\xc2\xa9 copyright\r\n\xef\xbd\x9c bar\r\n"
      "\xef\xbc\x81 bang\r\n> plain\r\n";
  const std::string all = ShowArticle1(entry, text);
  const struct {
    const char* word;
    bool bQuote;
  } lines[] = {{"angle", true}, {"copyright", false}, {"bar", true}, {"bang", false}, {"plain", true}};
  for (const auto& l : lines) {
    ASSERT_NE(all.find(l.word), std::string::npos) << l.word;
    EXPECT_EQ(FormatAt(all, l.word).crTextColor == RGB(0, 128, 0), l.bQuote) << l.word;
  }
}

// A long article opens scrolled past its header block: the first body line
// is the pane's first visible line, however long the rest is.
TEST_F(NewsPanesTest, TheArticlePaneOpensAtTheFirstBodyLine) {
  CGroupEntry* entry = ShowGroup({{1, "Threads"}});
  frame->MDIMaximize();
  std::string text = "From: Joe\r\nSubject: Threads\r\nNewsgroups: alt.test\r\n\r\n";
  for (int n = 0; n < 5000; ++n) text += "Body line " + std::to_string(n) + " of a long article\r\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", text));
  ASSERT_TRUE(doc->StoreArticleBody(entry, 1, nullptr));
  ASSERT_TRUE(doc->GetArticleText(Article(1), entry));
  CNewsView* view = frame->GetArticleView();
  CRichEditCtrl& ctrl = view->GetRichEditCtrl();
  for (int pass = 0; pass < 2; ++pass) {  // a second showing starts from the top again
    view->ShowArticleText(entry);
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), 3) << "pass " << pass;
    char line[64] = {};
    const int n = ctrl.GetLine(ctrl.GetFirstVisibleLine(), line, sizeof line - 1);
    EXPECT_EQ(std::string(line, static_cast<size_t>(std::max(n, 0))), "")
        << "the empty line after the headers";
  }
}

TEST_F(NewsPanesTest, Screenshot) {
  if (!std::getenv("WENDARO_SCREENSHOT_DIR")) GTEST_SKIP() << "WENDARO_SCREENSHOT_DIR is not set";
  doc->AddGroup("alt.other");
  CGroupEntry* entry =
      ShowGroup({{1, "Threads"}, {2, "Re: Threads", "<1@test>"}, {3, "Read one", "", HDR_READ}});
  doc->m_colors[CNewsDoc::colorQuote] = RGB(0, 128, 0);
  groups->ShowMode(CNewsGroupView::modeAll, TRUE);
  headers->ExpandAll();
  ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP",
                                          "From: Joe\r\nSubject: Threads\r\n\r\nJoe wrote:\r\n> quoted "
                                          "text\r\nSee http://example.org/page. Bye\r\n"));
  ASSERT_TRUE(doc->StoreArticleBody(entry, 1, nullptr));
  ASSERT_TRUE(doc->GetArticleText(Article(1), entry));
  frame->GetArticleView()->ShowArticleText(entry);
  frame->GetArticleView()->GetRichEditCtrl().LineScroll(-10);
  frame->MDIMaximize();
  EXPECT_FALSE(testsupport::SaveScreenshot(main, "news_panes.png").empty());
}

// Against inn2: subscribe, fetch the new headers, open an article and put
// the fixtures' two-part picture together from the server's parts.
TEST_F(NewsPanesTest, AgainstInnSubscribeReadAndAssembleThePicture) {
  if (!testsupport::InnServer::Available()) GTEST_SKIP() << testsupport::InnServer::kMissing;
  testsupport::TempDir innDir;
  testsupport::InnServer inn(innDir.Path(), {"wendaro.demo.binaries"});
  ASSERT_TRUE(inn.Up()) << inn.Log();
  std::vector<std::string> binaries;
  for (const std::string& a : testsupport::NewsFixtureArticles())
    if (a.find("Newsgroups: wendaro.demo.binaries") != std::string::npos) binaries.push_back(a);
  ASSERT_EQ(binaries.size(), 3u);
  std::string error;
  ASSERT_TRUE(testsupport::PostNewsArticles(inn.Port(), binaries, error)) << error;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return testsupport::NewsGroupCount(inn.Port(), "wendaro.demo.binaries") >= 3; }, 10000));

  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  g_NntpHost = "127.0.0.1";
  g_NntpPort = inn.Port();
  auto dialer = std::make_unique<CDialer>(nullptr);
  testsupport::TestApp().m_pDialer = dialer.get();
  CShellServices saved = ShellServices();
  std::vector<std::string> opened;
  ShellServices().getFileKind = [](const CString&, CString& command) {
    command = "viewer";
    return 1;
  };
  ShellServices().openFile = [&](const CString& path, int, const CString&) {
    opened.push_back(path.str());
    return TRUE;
  };

  CGroupEntry* g = doc->AddGroup("wendaro.demo.binaries");
  groups->ShowMode(CNewsGroupView::modeAll, TRUE);
  groups->SelectGroupRow(g);
  groups->ToggleSelectedSubscriptions();
  ASSERT_NE(doc->GetGroupItem(g), nullptr);
  frame->SetCurrentGroup(g);
  groups->GetHeadersForSelection(CNewsTask::modeNewHeaders);
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return headers->GetNodeCount() == 3 && !g->m_bTaskPending; }, 20000))
      << inn.Log();

  // The article about the picture, fetched and shown.
  int about = -1, first = -1;
  for (int i = 0; i < headers->GetNodeCount(); ++i) {
    const std::string text = headers->GetTextAtIndex(i);
    if (text.find("About the picture") != std::string::npos) about = i;
    if (text.find("picture.gif (1/2)") != std::string::npos) first = i;
  }
  ASSERT_GE(about, 0);
  ASSERT_GE(first, 0);
  Select(headers, about);
  CArticleHeader* pAbout = headers->GetSelectedHeader();
  headers->GetArticlesForSelection();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return pAbout->TestFlag(HDR_HASBODY); }, 20000));

  // The picture: both parts are fetched, then decoded and opened.
  Select(headers, first);
  frame->GetCommands().OnLaunchAttachment();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !opened.empty(); }, 20000)) << inn.Log();
  const std::string picture = testsupport::ReadFileBytes(testsupport::FixturePath("news/picture.gif"));
  EXPECT_EQ(testsupport::ReadFileBytes(opened[0]), picture);

  frame->StopAllTasks();
  ShellServices() = saved;
  testsupport::TestApp().m_pDialer = nullptr;
  dialer.reset();
  delete g_pNetApi;
  g_pNetApi = nullptr;
  g_NntpHost.Empty();
}

// Windows opened from the news window --------------------------------------------------------

namespace {

using testsupport::Shown;

}  // namespace

// Find (Edit > Find..., Ctrl+F) opens the search of the pane that has the
// keyboard, and the user sees it.
TEST_F(NewsPanesTest, FindShowsTheSearchOfTheFocusedPane) {
  ShowGroup(kThreads);
  main.Activate();
  frame->ActivateFrame();
  const struct {
    CWnd* pane;
    const char* caption;
  } cases[] = {{groups, "Find News Group"}, {headers, "Find Topic"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    c.pane->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == c.pane->m_hWnd; }));
    frame->SendMessage(WM_COMMAND, ID_EDIT_FIND);
    CWnd* pDlg = nullptr;
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
      pDlg = CWnd::GetActiveWindow();
      CString caption;
      if (pDlg) pDlg->GetWindowText(caption);
      return caption == c.caption && Shown(pDlg);
    }));
    if (pDlg) pDlg->SendMessage(WM_COMMAND, IDCANCEL);
    main.Activate();
  }
}

// Find in the article pane finds the words the pane shows, whatever
// charset the article is in, in either case unless Match Case is on.
TEST_F(NewsPanesTest, FindInTheArticlePaneFindsTheWordsShown) {
  using namespace std::string_literals;
  const char* milk = "\xd0\xbc\xd0\xbe\xd0\xbb\xd0\xbe\xd0\xba\xd0\xbe";  // молоко
  const struct {
    const char* charset;
    std::string bytes;
    const char* typed;
    bool bMatchCase;
    const char* selected;  // empty: not found
  } cases[] = {
      {"utf-16", "H\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d\0"s, "world", false, "world"},
      {"utf-32", "\0\0\0a\0\0\0t\0\0\0 \0\0\0n\0\0\0o\0\0\0o\0\0\0n"s, "NOON", false, "noon"},
      {"koi8-r", "\xcd\xcf\xcc\xcf\xcb\xcf \xc9 \xc8\xcc\xc5\xc2"s, milk, true, milk},
      {"koi8-r", "\xcd\xcf\xcc\xcf\xcb\xcf \xc9 \xc8\xcc\xc5\xc2"s,
       "\xd0\x9c\xd0\x9e\xd0\x9b\xd0\x9e\xd0\x9a\xd0\x9e", false, milk},
      {"iso-8859-1", "Bonjour, \xe7"s + "a va ?", "\xc3\x87" "A VA", false, "\xc3\xa7" "a va"},
      {"iso-8859-1", "Bonjour, \xe7"s + "a va ?", "\xc3\x87" "A VA", true, ""},
  };
  std::vector<Art> arts;
  for (DWORD n = 1; n <= std::size(cases); ++n) arts.push_back({n, "One"});
  CGroupEntry* entry = ShowGroup(arts);
  main.Activate();
  frame->ActivateFrame();
  CRichEditCtrl& ctrl = frame->GetArticleView()->GetRichEditCtrl();
  DWORD nArticle = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + ": " + c.typed + (c.bMatchCase ? " (match case)" : ""));
    ++nArticle;
    const std::string article = std::string("Subject: One\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=") +
                                c.charset + "\r\n\r\n" + c.bytes + "\r\n";
    ASSERT_TRUE(testsupport::WriteFileBytes(home + "ARTICLE.TMP", article));
    ASSERT_TRUE(doc->StoreArticleBody(entry, nArticle, nullptr));
    ASSERT_TRUE(doc->GetArticleText(Article(nArticle), entry));
    frame->GetArticleView()->ShowArticleText(entry, Article(nArticle));
    ctrl.SetSel(0, 0);
    frame->GetArticleView()->SetFocus();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == frame->GetArticleView()->m_hWnd; }));
    frame->SendMessage(WM_COMMAND, ID_EDIT_FIND);
    CWnd* pDlg = nullptr;
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
      pDlg = CWnd::GetActiveWindow();
      return pDlg && dynamic_cast<CFindReplaceDialog*>(pDlg) && Shown(pDlg);
    }));
    pDlg->SetDlgItemText(IDC_FIND_WHAT, c.typed);
    pDlg->CheckDlgButton(IDC_FIND_MATCHCASE, c.bMatchCase ? BST_CHECKED : BST_UNCHECKED);
    pDlg->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    CString shown;
    ctrl.GetWindowText(shown);
    EXPECT_EQ(ctrl.GetSelText().str(), c.selected) << testsupport::Printable(shown.str());
    pDlg->SendMessage(WM_COMMAND, IDCANCEL);
    main.Activate();
    frame->ActivateFrame();
  }
}

// Ctrl+N in the news window, which opens maximized, brings up the post
// window maximized, laid out and active, with the keyboard in it.
TEST_F(NewsPanesTest, CtrlNInTheMaximizedNewsWindowOpensAUsablePostWindow) {
  CMultiDocTemplate* pPost = main.AddTemplate(
      17, RUNTIME_CLASS(CPostNewsDoc), RUNTIME_CLASS(CPostNewsMDIChildWnd), RUNTIME_CLASS(CPostNewsView));
  testsupport::TestApp().m_pPostNewsTemplate = pPost;
  main.Activate();
  frame->MDIMaximize();
  groups->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == groups->m_hWnd; }));
  AfxSimulateKey(groups->m_hWnd, 'N', MK_CONTROL, "");
  CPostNewsMDIChildWnd* pWindow = nullptr;
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
    const std::vector<CDocument*> docs = testsupport::DocumentsOf(pPost);
    pWindow = docs.empty() ? nullptr : testsupport::FrameOf<CPostNewsMDIChildWnd>(docs.front());
    return pWindow != nullptr;
  }));
  EXPECT_TRUE(
      testsupport::PumpUntilWindow([&] { return ::IsChild(pWindow->m_hWnd, ::GetFocus()) != FALSE; }));
  EXPECT_EQ(main.Get()->MDIGetActive(), pWindow);
  EXPECT_TRUE(pWindow->IsZoomed());
  EXPECT_TRUE(Shown(&pWindow->GetHeaderBar()));
  EXPECT_TRUE(Shown(pWindow->GetView()));
  EXPECT_TRUE(Shown(&pWindow->GetStatusBar()));
}
