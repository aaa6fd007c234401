// The tree/list control and the model-backed list beside a plain QTreeView
// over a model, on the same rows in the same run, round by round, who goes
// first alternating:
//   tree: insert 100,000 nodes (blocks of 512, as the panes fill), select
//         all, scroll to the end; Qt: QStandardItemModel, appendRows,
//         selectAll, scrollToBottom.
//   list: a report list of 50,000 rows in 4 columns filled, sorted by
//         subject and scrolled to the end. Ours is model-backed
//         (LVS_OWNERDATA: the rows are the owner's array, filled before the
//         clock starts, and sorted by the owner); so is the peer: a
//         QTreeView over a QAbstractItemModel that serves the same array
//         (sorted the same way, then the model reset). A second, labelled
//         line gives Qt's QStandardItemModel building its 200,000 items
//         inside the clock, as the list's earlier peer did.
// Each step is timed until the window has been laid out and painted.
// Prints every round, then for each order the first, best and median round
// with the ratio ours / Qt (the target is at most 1.0: no slower than Qt).
//
//   treectl_bench [rounds]

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/treectl/TreeCtl.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include "bench/BenchHome.h"
#include "bench/Rounds.h"

namespace {

constexpr int kNodes = 100000;
constexpr int kRows = 50000;
constexpr int kBlock = 512;

// Lays out and paints what is pending, as the event loop would.
void Settle(QAbstractItemView* view) {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  view->viewport()->repaint();
}

double Ms(bench::Stopwatch& t) { return t.Ms(); }

using Times = std::map<std::string, double>;  // milliseconds per step

std::vector<std::string> NodeTexts() {
  std::vector<std::string> texts;
  texts.reserve(kNodes);
  for (int i = 0; i < kNodes; ++i) texts.push_back("   12 news.group." + std::to_string(i * 7919LL % kNodes));
  return texts;
}

Times TreeOurs(const std::vector<std::string>& texts) {
  Times t;
  CWnd parent;
  parent.CreateEx(0, nullptr, "tree", WS_OVERLAPPEDWINDOW, 0, 0, 420, 320, nullptr, nullptr);
  parent.ShowWindow(SW_SHOW);
  QCoreApplication::processEvents();
  bench::Stopwatch clock;
  HWND h = CreateTreeWindow(nullptr, parent.m_hWnd, 0, 0, 400, 300,
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | PCTS_MULTISELECT, 0, 1);
  auto* view = dynamic_cast<QAbstractItemView*>(AfxWidgetFromHandle(h));
  PCTNODELIST list = AllocNodeList(nullptr, kBlock);
  for (int first = 0; first < kNodes; first += kBlock) {
    int n = std::min(kBlock, kNodes - first);
    for (int i = 0; i < n; ++i) {
      const std::string& s = texts[static_cast<size_t>(first + i)];
      SetListText(nullptr, list, i, static_cast<int>(s.size()), s.c_str(), 0);
      SetListData(nullptr, list, i, 0, const_cast<std::string*>(&s));
    }
    InsertNodesAtIndex(h, -1, n, list);
  }
  FreeNodeList(nullptr, list);
  Settle(view);
  t["tree insert"] = Ms(clock);
  SelectAll(h, 1);
  Settle(view);
  t["tree select all"] = Ms(clock);
  SetCaretIndex(h, kNodes - 1);
  Settle(view);
  t["tree scroll to end"] = Ms(clock);
  if (GetTopIndex(h) < kNodes - 40) std::fprintf(stderr, "tree did not scroll\n");
  parent.DestroyWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return t;
}

Times TreeQt(const std::vector<std::string>& texts) {
  Times t;
  QWidget parent;
  parent.resize(420, 320);
  parent.show();
  QCoreApplication::processEvents();
  bench::Stopwatch clock;
  auto* model = new QStandardItemModel(&parent);
  auto* view = new QTreeView(&parent);
  view->setGeometry(0, 0, 400, 300);
  view->setHeaderHidden(true);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setModel(model);
  view->show();
  QStandardItem* root = model->invisibleRootItem();
  for (int first = 0; first < kNodes; first += kBlock) {
    int n = std::min(kBlock, kNodes - first);
    QList<QStandardItem*> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i)
      items.append(new QStandardItem(QString::fromStdString(texts[static_cast<size_t>(first + i)])));
    root->appendRows(items);
  }
  Settle(view);
  t["tree insert"] = Ms(clock);
  view->selectAll();
  Settle(view);
  t["tree select all"] = Ms(clock);
  view->scrollToBottom();
  Settle(view);
  t["tree scroll to end"] = Ms(clock);
  // Untimed: removing the rows first spares the model a slow teardown.
  model->removeRows(0, model->rowCount());
  return t;
}

struct Message {
  std::string size, date, sender, subject;
};

std::vector<Message> Messages() {
  std::vector<Message> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    auto k = static_cast<int>(i * 104729LL % kRows);
    rows.push_back(
        Message{std::to_string(1000 + k % 9000), "Mon, " + std::to_string(1 + k % 28) + " Jan 1998",
                "sender" + std::to_string(k % 977) + "@example.net", "Subject number " + std::to_string(k)});
  }
  return rows;
}

// The owner of the model-backed list: serves the cells of its array.
class CMessageOwner : public CWnd {
 public:
  std::vector<Message> m_rows;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->code != LVN_GETDISPINFO) return CWnd::OnNotify(wParam, lParam, pResult);
    auto* di = reinterpret_cast<NMLVDISPINFO*>(lParam);
    if (!(di->item.mask & LVIF_TEXT)) return TRUE;
    const Message& m = m_rows[static_cast<size_t>(di->item.iItem)];
    const std::string* cells[] = {&m.size, &m.date, &m.sender, &m.subject};
    di->item.pszText = const_cast<char*>(cells[std::clamp(di->item.iSubItem, 0, 3)]->c_str());
    return TRUE;
  }
};

Times ListOurs(const std::vector<Message>& rows) {
  Times t;
  CMessageOwner owner;
  owner.m_rows = rows;
  owner.CreateEx(0, nullptr, "list", WS_OVERLAPPEDWINDOW, 0, 0, 620, 320, nullptr, nullptr);
  owner.ShowWindow(SW_SHOW);
  QCoreApplication::processEvents();
  bench::Stopwatch clock;
  CListCtrl list;
  list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, CRect(0, 0, 600, 300),
              &owner, 1);
  const char* headings[] = {"Size", "Date", "Sender", "Subject"};
  for (int c = 0; c < 4; ++c) list.InsertColumn(c, headings[c], LVCFMT_LEFT, 140);
  list.SetItemCount(kRows);
  auto* view = dynamic_cast<QAbstractItemView*>(AfxWidgetFromHandle(list.m_hWnd));
  Settle(view);
  t["list fill"] = Ms(clock);
  std::stable_sort(owner.m_rows.begin(), owner.m_rows.end(),
                   [](const Message& a, const Message& b) { return a.subject < b.subject; });
  list.RedrawItems(0, kRows - 1);
  Settle(view);
  t["list sort"] = Ms(clock);
  list.EnsureVisible(kRows - 1, FALSE);
  Settle(view);
  t["list scroll to end"] = Ms(clock);
  if (list.GetTopIndex() < kRows - 40) std::fprintf(stderr, "list did not scroll\n");
  owner.DestroyWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return t;
}

// A model serving the rows of an array, as the owner-data list does: the
// same work for a view over it.
class CMessageModel : public QAbstractItemModel {
 public:
  std::vector<Message> m_rows;
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= 4
               ? QModelIndex()
               : createIndex(row, column);
  }
  QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
  }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return 4; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
    const Message& m = m_rows[static_cast<size_t>(index.row())];
    const std::string* cells[] = {&m.size, &m.date, &m.sender, &m.subject};
    const std::string& cell = *cells[index.column()];
    return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* kHeadings[] = {"Size", "Date", "Sender", "Subject"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 4)
      return QVariant();
    return QString::fromLatin1(kHeadings[section]);
  }
  void Sorted() {
    beginResetModel();
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const Message& a, const Message& b) { return a.subject < b.subject; });
    endResetModel();
  }
};

Times ListModelQt(const std::vector<Message>& rows) {
  Times t;
  CMessageModel model;
  model.m_rows = rows;
  QWidget parent;
  parent.resize(620, 320);
  parent.show();
  QCoreApplication::processEvents();
  bench::Stopwatch clock;
  auto* view = new QTreeView(&parent);
  view->setGeometry(0, 0, 600, 300);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setModel(&model);
  for (int c = 0; c < 4; ++c) view->setColumnWidth(c, 140);
  view->show();
  Settle(view);
  t["list fill"] = Ms(clock);
  model.Sorted();
  Settle(view);
  t["list sort"] = Ms(clock);
  view->scrollToBottom();
  Settle(view);
  t["list scroll to end"] = Ms(clock);
  delete view;
  return t;
}

Times ListQt(const std::vector<Message>& rows) {
  Times t;
  QWidget parent;
  parent.resize(620, 320);
  parent.show();
  QCoreApplication::processEvents();
  bench::Stopwatch clock;
  auto* model = new QStandardItemModel(0, 4, &parent);
  model->setHorizontalHeaderLabels({"Size", "Date", "Sender", "Subject"});
  auto* view = new QTreeView(&parent);
  view->setGeometry(0, 0, 600, 300);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setModel(model);
  for (int c = 0; c < 4; ++c) view->setColumnWidth(c, 140);
  view->show();
  for (const Message& m : rows) {
    QList<QStandardItem*> cells = {new QStandardItem(QString::fromStdString(m.size)),
                                   new QStandardItem(QString::fromStdString(m.date)),
                                   new QStandardItem(QString::fromStdString(m.sender)),
                                   new QStandardItem(QString::fromStdString(m.subject))};
    model->appendRow(cells);
  }
  Settle(view);
  t["list fill"] = Ms(clock);
  model->sort(3);
  Settle(view);
  t["list sort"] = Ms(clock);
  view->scrollToBottom();
  Settle(view);
  t["list scroll to end"] = Ms(clock);
  model->removeRows(0, model->rowCount());
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
  StartGuiApp(argv);
  PctRegisterClass();
  std::vector<std::string> texts = NodeTexts();
  std::vector<Message> rows = Messages();
  const char* kItems = "QTreeView over a QStandardItemModel";
  const char* kModel = "QTreeView over a QAbstractItemModel serving the same array";
  bench::Table table("treectl_bench");
  using bench::Better;
  for (const char* step : {"tree insert", "tree select all", "tree scroll to end"})
    table.AddRow(step, kItems, "ms", Better::Lower, 1.0);
  for (const char* step : {"list fill", "list sort", "list scroll to end"})
    table.AddRow(step, kModel, "ms", Better::Lower, 1.0);
  // Not like with like: the items are built inside the clock.
  for (const char* step : {"list fill", "list sort", "list scroll to end"})
    table.AddRow(std::string(step) + " (Qt building items)", kItems, "ms", Better::Lower);
  std::printf(
      "treectl_bench: tree of %d nodes, list of %d rows; %d rounds, ours and Qt's QTreeView in turn, who "
      "goes first "
      "alternating; %s\n",
      kNodes, kRows, rounds, bench::ClockName());
  for (int r = 0; r < rounds; ++r) {
    Times o, q, items;
    auto add = [](Times& into, const Times& from) { into.insert(from.begin(), from.end()); };
    bench::InOrder(
        r, [&] { add(o, TreeOurs(texts)); }, [&] { add(q, TreeQt(texts)); });
    bench::InOrder(
        r, [&] { add(o, ListOurs(rows)); }, [&] { add(q, ListModelQt(rows)); });
    items = ListQt(rows);
    for (const auto& [name, ms] : o) table.Add(name, r, ms, q[name]);
    for (const auto& [name, ms] : items) table.Add(name + " (Qt building items)", r, o[name], ms);
    table.PrintRound(r);
  }
  table.Print();
  return 0;
}
