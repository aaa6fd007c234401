/*
 * Exercises the tree control's handle-based API: inserting from node lists, walking and deleting
 * nodes, selection, notifications, hit testing, the display callback, scrolling, type-ahead and
 * large trees. SetUp creates a parent CWnd and a multi-select tree, then registers Record as the
 * notify callback, so every notification appends a Note snapshot of the tree's state at that
 * moment. Record can then forward to m_onNotify, which some tests use to change or destroy the
 * tree from inside a notification. Mouse and key input is built as Qt events and sent to the
 * QTreeView behind the handle. Rows are compared as "level:text" strings.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/treectl/TreeCtl.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/Wnd.h"
#include "tests/support/Fixtures.h"

namespace {

// Snapshot of one notification, taken inside the callback before any handler runs.
struct Note {
  int code;
  int row;
  int reason;
  // The event node and index as GetEventNode and GetEventIndex report them while the notification
  // is in progress.
  PCTNODE eventNode;
  int eventIndex;
  int selected;  // the selected rows, as a bit set of the first 31
  int caret;
};

class TreeCtlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        m_parent.CreateEx(0, nullptr, "tree test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 260, nullptr, nullptr));
    m_parent.ShowWindow(SW_SHOW);
    m_hTree = CreateTreeWindow(nullptr, m_parent.m_hWnd, 0, 0, 300, 240,
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | PCTS_MULTISELECT, 0, 1);
    ASSERT_NE(m_hTree, nullptr);
    // SetNotifyCallback returns 0 on success; this pointer comes back as pUser in Record.
    ASSERT_EQ(SetNotifyCallback(m_hTree, &TreeCtlTest::Record, this), 0);
  }
  void TearDown() override { m_parent.DestroyWindow(); }

  // Builds the selection bit set by walking GetFirstSelectedNode and GetNextSelectedNode; for
  // example, rows 1 and 3 selected give 0b01010. Rows from 31 up are left out so the set fits in a
  // positive int. The return value is always 0.
  static int Record(HWND hWnd, int code, int row, int reason, void* pUser) {
    auto* self = static_cast<TreeCtlTest*>(pUser);
    int selected = 0;
    for (PCTNODE n = GetFirstSelectedNode(hWnd); n; n = GetNextSelectedNode(hWnd, n)) {
      int r = GetNodeIndex(hWnd, n);
      if (r < 31) selected |= 1 << r;
    }
    self->m_notes.push_back(
        Note{code, row, reason, GetEventNode(hWnd), GetEventIndex(hWnd), selected, GetCaretIndex(hWnd)});
    // The hook runs after the snapshot is stored, so a Note shows the tree as it was before the
    // handler changed it.
    if (self->m_onNotify) self->m_onNotify(hWnd, code);
    return 0;
  }

  // A list with one entry per text; the data of entry i is data + i.
  static PCTNODELIST List(const std::vector<std::string>& texts, intptr_t data = 0) {
    PCTNODELIST list = AllocNodeList(nullptr, static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
      SetListText(nullptr, list, static_cast<int>(i), static_cast<int>(texts[i].size()), texts[i].c_str(), 0);
      // Entry i gets data + i; with data 200, the first entry holds 200 and the second 201.
      SetListData(nullptr, list, static_cast<int>(i), 0,
                  reinterpret_cast<void*>(data + static_cast<intptr_t>(i)));
    }
    return list;
  }
  int Insert(PCTNODE parent, const std::vector<std::string>& texts, intptr_t data = 0) {
    PCTNODELIST list = List(texts, data);
    int r = InsertChildNodes(m_hTree, parent, static_cast<int>(texts.size()), list);
    // The list is freed as soon as the insert returns; the rows still read back their texts
    // afterwards, so the tree keeps its own copies.
    FreeNodeList(nullptr, list);
    return r;
  }
  // Every row as "level:text", in row order.
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    // The count is read again on each pass and the row index is passed to GetTextAtIndex.
    for (int i = 0; i < GetNodeCount(m_hTree); ++i) {
      PCTNODE n = GetNodeAtIndex(m_hTree, i);
      out.push_back(std::to_string(GetNodeLevel(m_hTree, n)) + ":" + GetTextAtIndex(m_hTree, i));
    }
    return out;
  }
  // dynamic_cast gives null if the widget behind the handle is not a QTreeView.
  QTreeView* View() const { return dynamic_cast<QTreeView*>(AfxWidgetFromHandle(m_hTree)); }
  QPoint RowPoint(int row, int dx = 8) const {
    QTreeView* v = View();
    // Forces the item layout so that visualRect is correct right after an insert, before any paint
    // has happened.
    v->doItemsLayout();
    QRect r = v->visualRect(v->model()->index(row, 0));
    // dx is measured from the row's left edge; the default of 8 lands on the label, while the
    // hit-test test passes 0.
    return QPoint(r.left() + dx, r.center().y());
  }
  void Click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* vp = View()->viewport();
    QPoint at = RowPoint(row);
    // The press carries the button in its button state; the release carries no buttons, as a real
    // release does.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, vp->mapToGlobal(at), button,
                    type == QEvent::MouseButtonPress ? button : Qt::NoButton, mods);
      QApplication::sendEvent(vp, &e);
    }
  }
  void DoubleClick(int row) {
    QWidget* vp = View()->viewport();
    QPoint at = RowPoint(row);
    // Press, release, double-click, release is the sequence Qt delivers for a real double click.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      // Only the release events have no button held down.
      bool down = type != QEvent::MouseButtonRelease;
      QMouseEvent e(type, at, vp->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
      QApplication::sendEvent(vp, &e);
    }
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    // Keys go to the view itself rather than to its viewport, because the view handles key
    // presses.
    QApplication::sendEvent(View(), &e);
  }

  CWnd m_parent;
  HWND m_hTree = nullptr;
  std::vector<Note> m_notes;
  // An optional hook that Record calls after each snapshot.
  std::function<void(HWND, int)> m_onNotify;
};

TEST_F(TreeCtlTest, ThreeLevelsAreWalkedInRowOrder) {
  // Data starts at 100, so Inbox holds 100 and Folders holds 101.
  ASSERT_EQ(Insert(nullptr, {"Inbox", "Folders"}, 100), 0);
  PCTNODE folders = GetRootNode(m_hTree, 1);
  ASSERT_EQ(Insert(folders, {"Work", "Home"}, 200), 0);
  PCTNODE work = GetFirstChildNode(m_hTree, folders);
  ASSERT_EQ(Insert(work, {"2023", "2024"}, 300), 0);
  // "new" goes under Inbox, so in row order it sits between Inbox and Folders even though it was
  // inserted last.
  ASSERT_EQ(Insert(GetRootNode(m_hTree, 0), {"new"}, 400), 0);

  EXPECT_EQ(Rows(), (std::vector<std::string>{"0:Inbox", "1:new", "0:Folders", "1:Work", "2:2023", "2:2024",
                                              "1:Home"}));
  EXPECT_EQ(GetNodeCount(m_hTree), 7);
  EXPECT_EQ(GetRootCount(m_hTree), 2);
  // A root index past the root count gives null.
  EXPECT_EQ(GetRootNode(m_hTree, 2), nullptr);
  // Down, across and up again.
  PCTNODE y2024 = GetNextSiblingNode(m_hTree, GetFirstChildNode(m_hTree, work));
  EXPECT_STREQ(GetTextAtIndex(m_hTree, GetNodeIndex(m_hTree, y2024)), "2024");
  EXPECT_EQ(GetNextSiblingNode(m_hTree, y2024), nullptr);
  EXPECT_EQ(GetParentNode(m_hTree, y2024), work);
  EXPECT_EQ(GetParentNode(m_hTree, work), folders);
  EXPECT_EQ(GetParentNode(m_hTree, folders), nullptr);
  EXPECT_EQ(GetNextSiblingNode(m_hTree, GetRootNode(m_hTree, 0)), folders);
  // 2024 is the second entry of the list whose data starts at 300, so its data is 301.
  EXPECT_EQ(GetNodeData(m_hTree, y2024), reinterpret_cast<void*>(301));
  // Row 6 is Home, the second entry of the list starting at 200, so its data is 201.
  EXPECT_EQ(GetNodeData(m_hTree, GetNodeAtIndex(m_hTree, 6)), reinterpret_cast<void*>(201));
  EXPECT_EQ(GetFirstChildNode(m_hTree, y2024), nullptr);
  // Row 7 is one past the last of the 7 rows.
  EXPECT_EQ(GetNodeAtIndex(m_hTree, 7), nullptr);
  EXPECT_EQ(GetTextAtIndex(m_hTree, -1), nullptr);

  // Collapsing deletes the children; deleting takes the subtree.
  EXPECT_EQ(CollapseNode(m_hTree, work), 0);
  // Work keeps its row; only 2023 and 2024 are gone.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0:Inbox", "1:new", "0:Folders", "1:Work", "1:Home"}));
  EXPECT_EQ(DeleteNode(m_hTree, folders), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0:Inbox", "1:new"}));
  EXPECT_EQ(GetRootCount(m_hTree), 1);
  EXPECT_EQ(DeleteAllNodes(m_hTree), 0);
  EXPECT_EQ(GetNodeCount(m_hTree), 0);
}

TEST_F(TreeCtlTest, InsertsChildSiblingAndAtIndexFromOneList) {
  ASSERT_EQ(Insert(nullptr, {"a", "d"}), 0);
  PCTNODE a = GetRootNode(m_hTree, 0);
  PCTNODE d = GetRootNode(m_hTree, 1);
  // One list kept for the whole test, filled again for every insert.
  PCTNODELIST one = AllocNodeList(nullptr, 1);
  // A length of -1 takes the whole C string, as the rows "a1" and "a0" show.
  auto put = [&](const char* text) { ASSERT_EQ(SetListText(nullptr, one, 0, -1, text, 0), 0); };
  put("b");
  // Flag 0 inserts after the given node, so b lands between a and d.
  EXPECT_EQ(InsertSiblingNodes(m_hTree, a, 0, 1, one), 0);
  put("c");
  // Flag 1 inserts before the given node, so c lands ahead of d.
  EXPECT_EQ(InsertSiblingNodes(m_hTree, d, 1, 1, one), 0);
  put("a1");
  EXPECT_EQ(InsertChildNodes(m_hTree, a, 1, one), 0);
  put("a0");
  // a1 is a's only child, so inserting before it makes a0 the first child.
  EXPECT_EQ(InsertSiblingNodes(m_hTree, GetFirstChildNode(m_hTree, a), 1, 1, one), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0:a", "1:a0", "1:a1", "0:b", "0:c", "0:d"}));

  struct Case {
    int row;
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      // Before the node at the row, as its sibling.
      {2, "x", {"0:a", "1:a0", "1:x", "1:a1", "0:b", "0:c", "0:d"}},
      {0, "y", {"0:y", "0:a", "1:a0", "1:x", "1:a1", "0:b", "0:c", "0:d"}},
      // At the end of the top level.
      {-1, "z", {"0:y", "0:a", "1:a0", "1:x", "1:a1", "0:b", "0:c", "0:d", "0:z"}},
      {9, "w", {"0:y", "0:a", "1:a0", "1:x", "1:a1", "0:b", "0:c", "0:d", "0:z", "0:w"}},
  };
  // Each case refills the single entry and inserts it at c.row. Row 2 is a1, so x becomes a
  // level-1 sibling ahead of it. Rows -1 and 9 (equal to the row count at that point) both append
  // at the top level.
  for (const Case& c : cases) {
    put(c.text);
    EXPECT_EQ(InsertNodesAtIndex(m_hTree, c.row, 1, one), 0) << c.text;
    EXPECT_EQ(Rows(), c.expected) << c.text;
  }
  // Rows past the end, and more entries than the list has, are refused.
  EXPECT_LT(InsertNodesAtIndex(m_hTree, 11, 1, one), 0);
  // Asks for two entries from a list that holds one.
  EXPECT_LT(InsertChildNodes(m_hTree, nullptr, 2, one), 0);
  EXPECT_LT(SetListText(nullptr, one, 1, -1, "out", 0), 0);
  // The refused calls added nothing, so the count stays at 10.
  EXPECT_EQ(GetNodeCount(m_hTree), 10);
  FreeNodeList(nullptr, one);

  // A list of three, inserted twice; the second insert copies it again.
  PCTNODELIST three = List({"p", "q", "r"}, 7);
  SetListTextColor(nullptr, three, 1, RGB(0, 0, 255));
  // p, q and r go under d with data 7, 8 and 9.
  EXPECT_EQ(InsertChildNodes(m_hTree, d, 3, three), 0);
  SetListText(nullptr, three, 0, 1, "sX", 0);  // only the length counts
  // Inserts only the first two entries at row 0, giving rows "s" and "q" at the top.
  EXPECT_EQ(InsertNodesAtIndex(m_hTree, 0, 2, three), 0);
  FreeNodeList(nullptr, three);
  std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[0], "0:s");
  EXPECT_EQ(rows[1], "0:q");
  // Row 1 is q, the list's second entry, so its data is 8; the second insert took the data as well
  // as the text.
  EXPECT_EQ(GetNodeData(m_hTree, GetNodeAtIndex(m_hTree, 1)), reinterpret_cast<void*>(8));
  PCTNODE r = GetNextSiblingNode(m_hTree, GetNextSiblingNode(m_hTree, GetFirstChildNode(m_hTree, d)));
  EXPECT_STREQ(GetTextAtIndex(m_hTree, GetNodeIndex(m_hTree, r)), "r");
  // d's children come before z and w at the end, so r is third from the last row: with 15 rows,
  // its index is 12.
  EXPECT_EQ(GetNodeIndex(m_hTree, r), GetNodeCount(m_hTree) - 3);
}

TEST_F(TreeCtlTest, ClicksSelectWithCaretAndEventNodeDuringTheNotification) {
  ASSERT_EQ(Insert(nullptr, {"zero", "one", "two", "three", "four"}), 0);
  // four.a becomes row 5, which no selection below includes.
  ASSERT_EQ(Insert(GetRootNode(m_hTree, 4), {"four.a"}), 0);
  // The program's own selection changes report nothing.
  SelectIndex(m_hTree, 3, 1);
  SetCaretIndex(m_hTree, 3);
  EXPECT_TRUE(m_notes.empty());
  // Clears the selection so the clicks start from nothing selected.
  SelectAll(m_hTree, 0);

  Click(1);
  Click(3, Qt::ControlModifier);
  Click(4, Qt::ShiftModifier);
  Click(3, Qt::ControlModifier);
  ASSERT_EQ(m_notes.size(), 4u);
  struct Expect {
    int row;
    int selected;
  } expected[] = {{1, 0b00010}, {3, 0b01010}, {4, 0b11000}, {3, 0b10000}};
  for (size_t i = 0; i < 4; ++i) {
    const Note& n = m_notes[i];
    EXPECT_EQ(n.code, PCTN_SELECT) << i;
    EXPECT_EQ(n.row, expected[i].row) << i;
    // While the notification runs, the event index, event node and caret all match the clicked
    // row.
    EXPECT_EQ(n.eventIndex, expected[i].row) << i;
    EXPECT_EQ(n.eventNode, GetNodeAtIndex(m_hTree, expected[i].row)) << i;
    EXPECT_EQ(n.caret, expected[i].row) << i;
    EXPECT_EQ(n.selected, expected[i].selected) << i;
    EXPECT_EQ(n.reason, PCTR_MOUSE) << i;
  }
  // Shift ranged from the anchor (the ctrl-clicked row 3) to row 4.
  EXPECT_EQ(GetSelectedNode(m_hTree), GetNodeAtIndex(m_hTree, 4));  // the first selected: the caret is not
  EXPECT_EQ(GetSelectedIndex(m_hTree), 4);
  // The last ctrl-click took row 3 out of the selection.
  EXPECT_EQ(IsNodeSelected(m_hTree, GetNodeAtIndex(m_hTree, 3)), 0);

  // Keys: the caret moves and selects; Enter and a double click activate.
  m_notes.clear();
  // The caret was on row 3 after the last click, so Down moves it to row 4 and selects only that
  // row, as the bit set 0b10000 shows.
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  DoubleClick(0);
  std::vector<std::pair<int, int>> got;
  for (const Note& n : m_notes) got.emplace_back(n.code, n.eventIndex);
  std::vector<std::pair<int, int>> want = {
      {PCTN_SELECT, 4}, {PCTN_ACTIVATE, 4}, {PCTN_SELECT, 0}, {PCTN_ACTIVATE, 0}};
  EXPECT_EQ(got, want);
  ASSERT_EQ(m_notes.size(), 4u);
  EXPECT_EQ(m_notes[0].reason, PCTR_KEYBOARD);
  EXPECT_EQ(m_notes[0].selected, 0b10000);
  EXPECT_EQ(m_notes[1].reason, PCTR_ACTIVATE);
  EXPECT_EQ(m_notes[3].reason, PCTR_ACTIVATE);
  // Row 0, "zero", has no children, so it cannot be expanded.
  EXPECT_EQ(IsEventNodeExpanded(m_hTree), 0);
  // DoubleClick uses RowPoint's default dx of 8, which lands on the label.
  EXPECT_EQ(IsEventOnLabel(m_hTree), 1);

  // A click on the selected caret row changes nothing and reports nothing.
  m_notes.clear();
  // After the double click, row 0 is both the caret and the selection.
  Click(0);
  EXPECT_TRUE(m_notes.empty());
}

TEST_F(TreeCtlTest, SingleSelectionAndTheProgramsSelectionCalls) {
  DestroyWindow(m_hTree);
  // Without PCTS_MULTISELECT the tree allows one selected row; the new window has no notify
  // callback until one is set below.
  m_hTree = CreateTreeWindow(nullptr, m_parent.m_hWnd, 0, 0, 300, 240, WS_CHILD | WS_VISIBLE, 0, 1);
  ASSERT_NE(m_hTree, nullptr);
  ASSERT_EQ(Insert(nullptr, {"a", "b", "c"}), 0);
  EXPECT_EQ(GetSelectedNode(m_hTree), nullptr);
  EXPECT_EQ(GetSelectedIndex(m_hTree), -1);
  EXPECT_EQ(GetCaretIndex(m_hTree), -1);
  SelectIndex(m_hTree, 0, 1);
  // In single selection, selecting row 2 drops row 0.
  SelectIndex(m_hTree, 2, 1);
  EXPECT_EQ(IsNodeSelected(m_hTree, GetNodeAtIndex(m_hTree, 0)), 0);
  EXPECT_EQ(GetFirstSelectedNode(m_hTree), GetNodeAtIndex(m_hTree, 2));
  EXPECT_EQ(GetNextSelectedNode(m_hTree, GetNodeAtIndex(m_hTree, 2)), nullptr);
  // Selecting all is refused with a negative result in single selection; clearing is still
  // accepted.
  EXPECT_LT(SelectAll(m_hTree, 1), 0);
  EXPECT_EQ(SelectAll(m_hTree, 0), 0);
  EXPECT_EQ(GetFirstSelectedNode(m_hTree), nullptr);
  // Ctrl does not add to a single selection.
  SetNotifyCallback(m_hTree, &TreeCtlTest::Record, this);
  Click(0);
  Click(1, Qt::ControlModifier);
  ASSERT_EQ(m_notes.size(), 2u);
  // Only row 1 is selected after the ctrl-click.
  EXPECT_EQ(m_notes[1].selected, 0b010);
}

TEST_F(TreeCtlTest, HandlersMayChangeTheTreeDuringANotification) {
  ASSERT_EQ(Insert(nullptr, {"group", "person"}), 0);
  PCTNODE group = GetRootNode(m_hTree, 0);
  // As the address book does: selecting a group expands or collapses it.
  m_onNotify = [this, group](HWND hWnd, int code) {
    if (code != PCTN_SELECT || GetEventNode(hWnd) != group) return;
    // The expanded state is read from the event node while the notification is in progress.
    if (IsEventNodeExpanded(hWnd))
      CollapseNode(hWnd, group);
    else
      Insert(group, {"member 1", "member 2"});
  };
  // The first click selects group, which is not expanded, so the handler inserts two members.
  Click(0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0:group", "1:member 1", "1:member 2", "0:person"}));
  // Selecting row 3, person, moves the selection off group; clicking the already selected caret
  // row would report nothing, so this step is needed before group can be selected again.
  Click(3);
  // Group is expanded now, so the handler collapses it and its members go.
  Click(0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0:group", "0:person"}));
  // A handler that empties the tree takes the event node and caret with it.
  m_onNotify = [](HWND hWnd, int) { DeleteAllNodes(hWnd); };
  Click(1);
  EXPECT_EQ(GetNodeCount(m_hTree), 0);
  EXPECT_EQ(GetEventNode(m_hTree), nullptr);
  EXPECT_EQ(GetCaretIndex(m_hTree), -1);
  // And one that destroys the window.
  ASSERT_EQ(Insert(nullptr, {"last"}), 0);
  m_onNotify = [](HWND hWnd, int) { DestroyWindow(hWnd); };
  // The window is destroyed from inside its own click notification.
  Click(0);
  EXPECT_FALSE(IsWindow(m_hTree));
  // Runs pending DeferredDelete events here in the test rather than leaving them for later.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TreeCtlTest, HitTestSetsTheEventNode) {
  ASSERT_EQ(Insert(nullptr, {"alpha", "beta"}), 0);
  // dx 0 gives the row's left edge.
  QPoint p = RowPoint(1, 0);
  // Right of the text, then on it.
  int textX = p.x() + 250;
  // A nonzero result means a row was hit; the hit also sets the event fields read below.
  EXPECT_NE(HitTest(m_hTree, textX, p.y()), 0);
  EXPECT_EQ(GetEventNode(m_hTree), GetNodeAtIndex(m_hTree, 1));
  EXPECT_EQ(GetEventIndex(m_hTree), 1);
  EXPECT_EQ(IsEventOnLabel(m_hTree), 0);
  // A hit test is not a notification, so the reason stays PCTR_NONE.
  EXPECT_EQ(GetEventReason(m_hTree), PCTR_NONE);
  EXPECT_NE(HitTest(m_hTree, p.x() + 5, p.y()), 0);
  EXPECT_EQ(IsEventOnLabel(m_hTree), 1);
  // Below the last row.
  EXPECT_EQ(HitTest(m_hTree, textX, p.y() + 100), 0);
  EXPECT_EQ(GetEventNode(m_hTree), nullptr);
  EXPECT_EQ(GetEventIndex(m_hTree), -1);
}

TEST_F(TreeCtlTest, TheDisplayCallbackGivesTextsJustBeforeDrawing) {
  // The entries get data but no text, so every text has to come from the callback.
  PCTNODELIST list = AllocNodeList(nullptr, 500);
  for (int i = 0; i < 500; ++i)
    SetListData(nullptr, list, i, 0, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  ASSERT_EQ(InsertChildNodes(m_hTree, nullptr, 500, list), 0);
  FreeNodeList(nullptr, list);
  // Static, so the callback lambda can use these without captures and still convert to a plain
  // function pointer.
  static std::vector<int> asked;
  static int refused;
  asked.clear();
  refused = 0;
  SetNodeDisplayCallback(
      m_hTree,
      [](HWND hWnd, PCTNODE node, int, void*) {
        auto i = static_cast<int>(reinterpret_cast<intptr_t>(GetNodeData(hWnd, node)));
        asked.push_back(i);
        std::string text = "group " + std::to_string(i);
        // The callback sets the node's text from inside the display pass.
        SetNodeText(hWnd, node, static_cast<int>(text.size()), text.c_str(), 0);
        // The callback tries to delete each node; every attempt must be refused, as the check
        // after drawing shows.
        if (DeleteNode(hWnd, node) != 0) ++refused;
        return 0;
      },
      1, nullptr);
  // grab renders the view off screen, which makes the tree ask the callback for the rows it draws.
  View()->grab();
  ASSERT_FALSE(asked.empty());
  EXPECT_LT(asked.size(), 50u);  // only the rows shown
  EXPECT_STREQ(GetTextAtIndex(m_hTree, 0), "group 0");
  // Row 400 was never drawn, so it was never asked for and has an empty text.
  EXPECT_STREQ(GetTextAtIndex(m_hTree, 400), "");
  EXPECT_EQ(refused, static_cast<int>(asked.size()));
  EXPECT_EQ(GetNodeCount(m_hTree), 500);
  SetNodeDisplayCallback(m_hTree, nullptr, 1, nullptr);
}

TEST_F(TreeCtlTest, CaretAndTopIndexScroll) {
  std::vector<std::string> texts;
  for (int i = 0; i < 200; ++i) texts.push_back("row " + std::to_string(i));
  ASSERT_EQ(Insert(nullptr, texts), 0);
  EXPECT_EQ(GetTopIndex(m_hTree), 0);
  // Moving the caret scrolls row 150 into view; the top row ends up between 101 and 150.
  SetCaretIndex(m_hTree, 150);
  int top = GetTopIndex(m_hTree);
  EXPECT_GT(top, 100);
  EXPECT_LE(top, 150);
  EXPECT_EQ(SetTopIndex(m_hTree, 20), 0);
  EXPECT_EQ(GetTopIndex(m_hTree), 20);
  // Row 200 is past the last row, 199.
  EXPECT_LT(SetTopIndex(m_hTree, 200), 0);
  // A type-ahead search finds the next row that begins with the keys.
  SetTimeoutMs(m_hTree, 1000);
  SetCaretIndex(m_hTree, 0);
  // The search starts after the caret on row 0, so "r" finds row 1.
  Key(Qt::Key_R, Qt::NoModifier, "r");
  EXPECT_EQ(GetCaretIndex(m_hTree), 1);
  // "ro" still matches row 1, so the caret stays put.
  Key(Qt::Key_O, Qt::NoModifier, "o");
  EXPECT_EQ(GetCaretIndex(m_hTree), 1);
  Key(Qt::Key_W, Qt::NoModifier, "w");
  Key(Qt::Key_Space, Qt::NoModifier, " ");
  Key(Qt::Key_1, Qt::NoModifier, "1");
  Key(Qt::Key_9, Qt::NoModifier, "9");
  // "row 19" first matches row 19, which comes before row 190.
  EXPECT_STREQ(GetTextAtIndex(m_hTree, GetCaretIndex(m_hTree)), "row 19");
}

TEST_F(TreeCtlTest, ManyNodesStayFast) {
  // Blocks of 512, as the panes fill themselves; then rows of the last.
  PCTNODELIST list = AllocNodeList(nullptr, 512);
  for (int i = 0; i < 512; ++i) SetListText(nullptr, list, i, -1, "node", 0);
  // Each pass appends 512 top-level rows; after 200 passes there are 102400.
  for (int b = 0; b < 200; ++b) ASSERT_EQ(InsertNodesAtIndex(m_hTree, -1, 512, list), 0);
  FreeNodeList(nullptr, list);
  ASSERT_EQ(GetNodeCount(m_hTree), 102400);
  // Every node is a root, so the root index equals the row index.
  PCTNODE last = GetRootNode(m_hTree, 102399);
  EXPECT_EQ(GetNodeIndex(m_hTree, last), 102399);
  // Deleting from the end backwards keeps rows right.
  for (int i = 0; i < 100; ++i) DeleteNode(m_hTree, GetNodeAtIndex(m_hTree, 102399 - 2 * i));
  EXPECT_EQ(GetNodeCount(m_hTree), 102300);
  EXPECT_EQ(GetNodeIndex(m_hTree, GetRootNode(m_hTree, 102299)), 102299);
  EXPECT_EQ(SelectAll(m_hTree, 1), 0);
  EXPECT_EQ(GetFirstSelectedNode(m_hTree), GetNodeAtIndex(m_hTree, 0));
  SetCaretIndex(m_hTree, 102299);
  // With the caret on the last row, the view scrolls close to the end.
  EXPECT_GT(GetTopIndex(m_hTree), 102200);
}

}  // namespace
