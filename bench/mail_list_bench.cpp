// The mail reader's message list and message text pane beside plain Qt
// views on the same data, in the same run, round by round:
//   list: a folder of 50,000 messages, a tenth with two attachments shown
//         as rows of their own: fill, page through every row (the slowest
//         page and the mean), re-sort by Size (a column click), delete one
//         message and refill; Qt: a QTreeView over a QStandardItemModel
//         with the same rows, appended, paged, sorted by the size column,
//         and cleared and refilled less one row.
//   pane: a 2 MB body with 5,000 links displayed (headers, body, links
//         marked), beside a QTextEdit given the same text plainly; then the
//         link hit test per pointer move over the visible lines.
// Each step is timed until the window has been laid out and painted.
// Prints every round, then the first round and the best round with the
// ratio ours / Qt (targets: fill and re-sort at most 2, a page under 16 ms,
// display at most 3, a hit test under 1 ms).
//
//   mail_list_bench [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailSettings.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailMsgView.h"
#include "platform/core/Profile.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"

#include "bench/BenchHome.h"
#include "bench/StepTable.h"

namespace {

constexpr int kMessages = 50000;
constexpr int kBodyBytes = 2 * 1024 * 1024;
constexpr int kLinks = 5000;

class CBenchDoc : public CDocument {
  DECLARE_DYNCREATE(CBenchDoc)
};
IMPLEMENT_DYNCREATE(CBenchDoc, CDocument)

void Settle(QWidget* w) {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  w->repaint();
}

double Ms(QElapsedTimer& t) {
  double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  t.restart();
  return ms;
}

using Times = StepTimes;

// The folder is written as a folder file and read back, as a mailbox is
// opened.
std::unique_ptr<CFolder> MakeFolder(const std::string& dir) {
  std::string records;
  for (int i = 0; i < kMessages; ++i) {
    CMailMsg msg;
    msg.id.Format("id%06d", i);
    int day = 1 + i % 28, month = 1 + i / 28 % 12;
    msg.date.Format("%02d/%02d/%02d %02d:%02d:%02d", month, day, 90 + i % 10, i % 24, i % 60, (i * 7) % 60);
    msg.from.Format("Sender %d <sender%d@example.com>", i % 977, i % 977);
    msg.subject.Format("Subject line %d about something of interest", (i * 7919) % kMessages);
    std::string body(static_cast<size_t>(10 + (i * 104729LL) % 2000), 'b');
    msg.SetBody(body.data(), static_cast<int>(body.size()));
    msg.read = i % 3 != 0;
    if (i % 10 == 0) {
      for (int k = 0; k < 2; ++k) {
        auto* att = new CAttachm;
        att->name.Format("file%d-%d.dat", i, k);
        att->size = 1000 + i + k;
        msg.SetAttachment(att);
      }
      msg.SetHasAttachments(1);
    }
    std::string one;
    msg.AppendRecord(one);
    records += one;
  }
  std::fprintf(stderr, "records: %zu bytes\n", records.size());
  std::string path = dir + "/inbox";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return nullptr;
  std::fwrite(records.data(), 1, records.size(), f);
  std::fclose(f);
  auto folder = std::make_unique<CFolder>("Inbox", path.c_str());
  folder->Load();
  return folder;
}

struct Row {
  QString size, date, from, subject;
  qlonglong sizeValue;
};

std::vector<Row> RowsOf(CMailFolder& folder) {
  std::vector<Row> rows;
  for (int pos = folder.GetFirstMsgPos(); pos != -1;) {
    CMailMsg* m = folder.GetNextMsg(pos);
    rows.push_back(Row{QString::number(m->bodySize), QString::fromLatin1(m->date.c_str()),
                       QString::fromLatin1(m->from.c_str()), QString::fromLatin1(m->subject.c_str()),
                       m->bodySize});
    for (POSITION p = m->attachments.GetStartPosition(); p;) {
      CString key;
      CObject* ob = nullptr;
      m->attachments.GetNextAssoc(p, key, ob);
      auto* a = static_cast<CAttachm*>(ob);
      rows.push_back(Row{QString::number(a->size), QString::fromLatin1(a->name.c_str()), {}, {}, a->size});
    }
  }
  return rows;
}

// Pages through every row: the slowest page and the mean, each scrolled
// and painted.
void PageThrough(QAbstractItemView* view, Times& t) {
  QScrollBar* bar = view->verticalScrollBar();
  QElapsedTimer clock;
  double worst = 0, sum = 0;
  int pages = 0;
  bar->setValue(0);
  Settle(view);
  for (int v = 0;; v += bar->pageStep()) {
    clock.start();
    bar->setValue(v);
    view->viewport()->repaint();
    double ms = Ms(clock);
    worst = std::max(worst, ms);
    sum += ms;
    ++pages;
    if (v >= bar->maximum()) break;
  }
  t["page (worst)"] = worst;
  t["page (mean)"] = sum / pages;
}

// A shown frame holding one pane of the given view class, as the reader
// lays them out.
CView* MakePane(CRuntimeClass* pViewClass, CFrameWnd** ppFrame) {
  auto* frame = new CFrameWnd;
  frame->Create(nullptr, "Mail", WS_OVERLAPPEDWINDOW, CRect(0, 0, 820, 600));
  frame->ShowWindow(SW_SHOW);
  CCreateContext context;
  context.m_pCurrentDoc = new CBenchDoc;
  context.m_pNewViewClass = pViewClass;
  auto* pane = static_cast<CView*>(pViewClass->CreateObject());
  pane->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 800, 560), frame, AFX_IDW_PANE_FIRST,
               &context);
  frame->RecalcLayout();
  *ppFrame = frame;
  return pane;
}

Times ListOurs(CFolder& folder) {
  Times t;
  folder.SetSortColumn(2);
  CFrameWnd* frame = nullptr;
  auto* pane = static_cast<CMailHeaderView*>(MakePane(RUNTIME_CLASS(CMailHeaderView), &frame));
  pane->OnInitialUpdate();
  CMailListCtrl& list = pane->GetListCtrl();
  auto* view = dynamic_cast<QAbstractItemView*>(AfxWidgetFromHandle(list.m_hWnd));
  Settle(view);
  QElapsedTimer clock;
  clock.start();
  list.Fill(&folder);
  Settle(view);
  t["fill"] = Ms(clock);
  // Each round deletes one message (two rows at most) for good.
  if (list.GetItemCount() < kMessages + kMessages / 10 * 2 - 20)
    std::fprintf(stderr, "ours: %d rows\n", list.GetItemCount());
  PageThrough(view, t);
  NMLISTVIEW nm{};
  nm.hdr.hwndFrom = list.m_hWnd;
  nm.hdr.code = LVN_COLUMNCLICK;
  nm.iSubItem = 0;
  LRESULT result = 0;
  clock.restart();
  list.OnListNotify(&nm.hdr, &result);
  Settle(view);
  t["re-sort by size"] = Ms(clock);
  clock.restart();
  CMailMsg* victim = list.GetRowMessage(list.GetItemCount() / 2) ? list.GetRowMessage(list.GetItemCount() / 2)
                                                                 : list.GetRowMessage(0);
  folder.RemoveMessage(victim);
  delete victim;
  list.Fill(&folder);
  Settle(view);
  t["delete one, refill"] = Ms(clock);
  frame->DestroyWindow();
  return t;
}

void FillModel(QStandardItemModel& model, const std::vector<Row>& rows, const QIcon& icon, size_t skip) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i == skip) continue;
    const Row& r = rows[i];
    auto* size = new QStandardItem(icon, r.size);
    size->setData(r.sizeValue, Qt::UserRole);
    model.appendRow(
        {size, new QStandardItem(r.date), new QStandardItem(r.from), new QStandardItem(r.subject)});
  }
}

Times ListQt(const std::vector<Row>& rows) {
  Times t;
  QTreeView view;
  view.setRootIsDecorated(false);
  view.setUniformRowHeights(true);
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.resize(800, 560);
  view.show();
  QPixmap pixmap(24, 16);
  pixmap.fill(Qt::darkYellow);
  QIcon icon(pixmap);
  Settle(&view);
  QElapsedTimer clock;
  clock.start();
  QStandardItemModel model(0, 4);
  model.setHorizontalHeaderLabels({"Size", "Date", "Sender", "Subject"});
  model.setSortRole(Qt::UserRole);
  FillModel(model, rows, icon, rows.size());
  view.setModel(&model);
  view.setCurrentIndex(model.index(0, 0));
  Settle(&view);
  t["fill"] = Ms(clock);
  PageThrough(&view, t);
  clock.restart();
  model.sort(0);
  Settle(&view);
  t["re-sort by size"] = Ms(clock);
  clock.restart();
  // A new model, as a refill starts from scratch.
  auto refilled = std::make_unique<QStandardItemModel>(0, 4);
  refilled->setHorizontalHeaderLabels({"Size", "Date", "Sender", "Subject"});
  FillModel(*refilled, rows, icon, rows.size() / 2);
  view.setModel(refilled.get());
  view.setCurrentIndex(refilled->index(0, 0));
  Settle(&view);
  t["delete one, refill"] = Ms(clock);
  return t;
}

std::string BigBody() {
  std::string body;
  body.reserve(kBodyBytes + 200);
  int link = 0;
  for (int line = 0; body.size() < static_cast<size_t>(kBodyBytes); ++line) {
    // About 30,000 lines: a link every sixth one, all through the body.
    if (link < kLinks && line % 6 == 0) {
      body += "See http://www.example.com/path/" + std::to_string(link++) + "/page.html for the details.\r\n";
    } else {
      body += "Plain text of the message, line " + std::to_string(line) + ", with nothing special in it.\r\n";
    }
  }
  return body;
}

Times PaneOurs(const std::string& body) {
  Times t;
  CFrameWnd* frame = nullptr;
  auto* pane = static_cast<CMailMsgView*>(MakePane(RUNTIME_CLASS(CMailMsgView), &frame));
  pane->OnInitialUpdate();
  QWidget* widget = AfxWidgetFromHandle(pane->m_hWnd);
  Settle(widget);
  CMailMsg msg;
  msg.headerLines.AddTail("From: Ann <ann@example.com>");
  msg.headerLines.AddTail("Subject: a long one");
  msg.SetBody(body.data(), static_cast<int>(body.size()));
  QElapsedTimer clock;
  clock.start();
  pane->DisplayMessage(&msg);
  Settle(widget);
  t["display 2 MB"] = Ms(clock);
  // Half way down, then the pointer over every tenth pixel row.
  pane->GetRichEditCtrl().LineScroll(pane->GetRichEditCtrl().GetLineCount() / 2);
  Settle(widget);
  CRect client;
  pane->GetClientRect(&client);
  int moves = 0, hits = 0;
  clock.restart();
  for (int y = 2; y < client.bottom; y += 10) {
    for (int x = 10; x < 400; x += 60) {
      if (!pane->GetLinkAt(x, y).IsEmpty()) ++hits;
      ++moves;
    }
  }
  t["hit test (per move)"] = Ms(clock) / moves;
  if (hits == 0) std::fprintf(stderr, "ours: no link under the pointer\n");
  frame->DestroyWindow();
  return t;
}

Times PaneQt(const std::string& body) {
  Times t;
  QTextEdit edit;
  edit.setReadOnly(true);
  edit.resize(800, 560);
  edit.show();
  Settle(&edit);
  QString text = QString::fromUtf8("From: Ann <ann@example.com>\r\nSubject: a long one\r\n\r\n") +
                 QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
  QElapsedTimer clock;
  clock.start();
  edit.setPlainText(text);
  Settle(&edit);
  t["display 2 MB"] = Ms(clock);
  // Qt's own hit test: the cursor under the point and its character format.
  edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
  Settle(&edit);
  int moves = 0;
  clock.restart();
  for (int y = 2; y < edit.viewport()->height(); y += 10) {
    for (int x = 10; x < 400; x += 60) {
      QTextCursor c = edit.cursorForPosition(QPoint(x, y));
      if (c.charFormat().fontUnderline()) std::fprintf(stderr, "?");
      ++moves;
    }
  }
  t["hit test (per move)"] = Ms(clock) / moves;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  // A program directory of its own, for the mail settings' defaults.
  int rounds = 0;
  const std::string home = StartWindowBench(argc, argv, "mail_list_bench", rounds);
  if (home.empty()) return 1;
  GetMailSettings().Load();
  GetMailSettings().m_nExpandAttach = 1;
  std::string body = BigBody();
  if (argc > 2 && std::string(argv[2]) == "pane") {
    for (auto& [name, ms] : PaneOurs(body)) std::printf("%s %.2f ms\n", name.c_str(), ms);
    return 0;
  }
  std::unique_ptr<CFolder> folder = MakeFolder(home);
  if (!folder || folder->GetMessageCount() != kMessages) {
    std::fprintf(stderr, "mail_list_bench: the folder could not be made\n");
    return 1;
  }
  std::vector<Row> rows = RowsOf(*folder);
  const char* steps[] = {
      "fill",         "page (worst)",       "page (mean)", "re-sort by size", "delete one, refill",
      "display 2 MB", "hit test (per move)"};
  std::vector<Times> ours, qt;
  std::printf(
      "mail_list_bench: %d messages (%zu rows), a %zu-byte body; %d rounds, ours and Qt interleaved\n",
      kMessages, rows.size(), body.size(), rounds);
  // "list" or "pane" as a second argument runs only ours of that part, for
  // a profiler.
  if (argc > 2) {
    Times t = ListOurs(*folder);
    for (auto& [name, ms] : t) std::printf("%s %.2f ms\n", name.c_str(), ms);
    return 0;
  }
  for (int r = 0; r < rounds; ++r) {
    Times o = ListOurs(*folder), q = ListQt(rows);
    Times po = PaneOurs(body), pq = PaneQt(body);
    o.insert(po.begin(), po.end());
    q.insert(pq.begin(), pq.end());
    ours.push_back(o);
    qt.push_back(q);
    std::printf("round %d:", r + 1);
    for (const char* s : steps) std::printf("  %s %.2f/%.2f", s, o[s], q[s]);
    std::printf("  (ms, ours/Qt)\n");
    std::fflush(stdout);
  }
  PrintFirstAndBest(std::vector<const char*>(std::begin(steps), std::end(steps)), ours, qt, 2);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
