// The mail reader's message list and message text pane, and the compose
// window's reply, beside plain Qt views on the same data, in the same run,
// round by round, who goes first alternating:
//   list: a folder of 50,000 messages, a tenth with two attachments shown
//         as rows of their own: fill, page through every row (the slowest
//         page and the mean), re-sort by Size (a column click), delete one
//         message and refill; Qt: a QTreeView over a QStandardItemModel
//         holding the same rows (both keep every row's texts), appended,
//         paged, sorted by the size column, and cleared and refilled less
//         one row.
//   pane: a 2 MB body with 5,000 links displayed (headers bold, body, links
//         marked) and laid out whole, beside a read-only QTextEdit given the
//         same bytes as plain text (QString::fromUtf8 and QTextDocument's
//         own plain text load), laid out whole too; then the link hit test
//         per pointer move over the visible lines.
//   reply: the compose window quoting that body in a reply (the caret at
//         the end, after the quote, as the window leaves it), beside a
//         QTextEdit given the same reply text with its caret moved to the
//         end.
// Each step is timed until the window has been laid out and painted. Prints
// every round, then for each order the first, best and median round with
// the ratio ours / Qt (targets: the list and the reply no slower than Qt,
// display at most 1.5, a hit test under 1 ms; a page should take under
// 16 ms on an idle machine).
//
//   mail_list_bench [rounds] [list|pane|reply|pane-qt|reply-qt]
// (a part named runs only that side of it, once, for a profiler)

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailMsgView.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/ReplyForwardInfo.h"
#include "mail/ui/SendMailView.h"
#include "platform/core/Profile.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"

#include "bench/BenchHome.h"
#include "bench/Rounds.h"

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

double Ms(bench::Stopwatch& t) { return t.Ms(); }

// Says so when a text pane's clock stopped before its text was laid out.
void CheckLaidOut(const char* what, QWidget* pane) {
  if (const int n = BenchBlocksNotLaidOut(pane))
    std::fprintf(stderr, "%s: %d lines not laid out when the clock stopped\n", what, n);
}

using Times = std::map<std::string, double>;  // milliseconds per step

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
  bench::Stopwatch clock;
  double worst = 0, sum = 0;
  int pages = 0;
  bar->setValue(0);
  Settle(view);
  for (int v = 0;; v += bar->pageStep()) {
    clock.Restart();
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
  bench::Stopwatch clock;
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
  clock.Restart();
  list.OnListNotify(&nm.hdr, &result);
  Settle(view);
  t["re-sort by size"] = Ms(clock);
  clock.Restart();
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
  bench::Stopwatch clock;
  QStandardItemModel model(0, 4);
  model.setHorizontalHeaderLabels({"Size", "Date", "Sender", "Subject"});
  model.setSortRole(Qt::UserRole);
  FillModel(model, rows, icon, rows.size());
  view.setModel(&model);
  view.setCurrentIndex(model.index(0, 0));
  Settle(&view);
  t["fill"] = Ms(clock);
  PageThrough(&view, t);
  clock.Restart();
  model.sort(0);
  Settle(&view);
  t["re-sort by size"] = Ms(clock);
  clock.Restart();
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

// A text pane made, initialised and shown, before any clock starts.
CView* MakeTextPane(CRuntimeClass* pViewClass, CFrameWnd** ppFrame, QWidget** ppWidget) {
  CView* pane = MakePane(pViewClass, ppFrame);
  pane->OnInitialUpdate();
  *ppWidget = AfxWidgetFromHandle(pane->m_hWnd);
  Settle(*ppWidget);
  return pane;
}

Times PaneOurs(const std::string& body) {
  Times t;
  CFrameWnd* frame = nullptr;
  QWidget* widget = nullptr;
  auto* pane = static_cast<CMailMsgView*>(MakeTextPane(RUNTIME_CLASS(CMailMsgView), &frame, &widget));
  CMailMsg msg;
  msg.headerLines.AddTail("From: Ann <ann@example.com>");
  msg.headerLines.AddTail("Subject: a long one");
  msg.SetBody(body.data(), static_cast<int>(body.size()));
  bench::Stopwatch clock;
  pane->DisplayMessage(&msg);
  BenchSettleText(widget);
  t["display 2 MB"] = Ms(clock);
  CheckLaidOut("ours: display", widget);
  // Half way down, then the pointer over every tenth pixel row.
  pane->GetRichEditCtrl().LineScroll(pane->GetRichEditCtrl().GetLineCount() / 2);
  Settle(widget);
  CRect client;
  pane->GetClientRect(&client);
  int moves = 0, hits = 0;
  clock.Restart();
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
  const std::string message = "From: Ann <ann@example.com>\r\nSubject: a long one\r\n\r\n" + body;
  // The same bytes as ours gets, read as text inside the clock, as ours
  // reads them.
  bench::Stopwatch clock;
  edit.setPlainText(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
  BenchSettleText(&edit);
  t["display 2 MB"] = Ms(clock);
  CheckLaidOut("Qt: display", &edit);
  // Qt's own hit test: the cursor under the point and its character format.
  edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
  Settle(&edit);
  int moves = 0;
  clock.Restart();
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

// The reply text the compose window makes of a body, for Qt's side.
std::string ReplyText(const std::string& body) {
  std::string text = "On 01/02/98 10:00:00 you wrote:\r\n>\r\n";
  size_t start = 0;
  for (size_t i = body.find('\n'); i != std::string::npos; i = body.find('\n', start)) {
    text += '>';
    if (i == start || (i == start + 1 && body[start] == '\r'))
      text += "\r\n";
    else
      text.append(body, start, i + 1 - start);
    start = i + 1;
  }
  return text + ">\r\n\r\n";
}

Times ReplyOurs(const std::string& body) {
  Times t;
  CFrameWnd* frame = nullptr;
  QWidget* widget = nullptr;
  auto* pane = static_cast<CSendMailView*>(MakeTextPane(RUNTIME_CLASS(CSendMailView), &frame, &widget));
  CMailMsg msg;
  msg.date = "01/02/98 10:00:00";
  msg.from = "Ann <ann@example.com>";
  msg.fromAddress = "ann@example.com";
  msg.subject = "a long one";
  msg.SetBody(body.data(), static_cast<int>(body.size()));
  CReplyForwardInfo info;
  info.m_nIncludeOriginal = 1;
  info.m_pSourceMsg = &msg;
  bench::Stopwatch clock;
  pane->QuoteReply(&info);
  Settle(widget);
  t["reply quoting 2 MB"] = Ms(clock);
  CheckLaidOut("ours: reply", widget);
  if (pane->GetRichEditCtrl().GetTextLength() < static_cast<long>(body.size()))
    std::fprintf(stderr, "ours: the reply does not quote the body\n");
  frame->DestroyWindow();
  return t;
}

Times ReplyQt(const std::string& body) {
  Times t;
  QTextEdit edit;
  edit.resize(800, 560);
  edit.show();
  Settle(&edit);
  std::string reply = ReplyText(body);
  bench::Stopwatch clock;
  edit.setPlainText(QString::fromUtf8(reply.data(), static_cast<qsizetype>(reply.size())));
  edit.moveCursor(QTextCursor::End);
  Settle(&edit);
  t["reply quoting 2 MB"] = Ms(clock);
  CheckLaidOut("Qt: reply", &edit);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  // A program directory of its own, for the mail settings' defaults.
  int rounds = 0;
  const std::string home = StartWindowBench(argc, argv, "mail_list_bench", rounds);
  if (home.empty()) return 1;
  // Gone however the run ends, a part run's and a failed one's too.
  const CBenchDirRemover removeHome(home);
  // Six rounds unless asked: three for each order.
  if (argc <= 1) rounds = 6;
  GetMailSettings().Load();
  GetMailSettings().m_nExpandAttach = 1;
  std::string body = BigBody();
  const std::string part = argc > 2 ? argv[2] : "";
  if (part == "pane" || part == "reply" || part == "pane-qt" || part == "reply-qt") {
    Times t = part == "pane"      ? PaneOurs(body)
              : part == "reply"   ? ReplyOurs(body)
              : part == "pane-qt" ? PaneQt(body)
                                  : ReplyQt(body);
    for (auto& [name, ms] : t) std::printf("%s %.2f ms\n", name.c_str(), ms);
    return 0;
  }
  std::unique_ptr<CFolder> folder = MakeFolder(home);
  if (!folder || folder->GetMessageCount() != kMessages) {
    std::fprintf(stderr, "mail_list_bench: the folder could not be made\n");
    return 1;
  }
  if (part == "list") {
    for (auto& [name, ms] : ListOurs(*folder)) std::printf("%s %.2f ms\n", name.c_str(), ms);
    return 0;
  }
  std::vector<Row> rows = RowsOf(*folder);
  const char* kModel = "QTreeView over a QStandardItemModel of the same rows";
  const char* kText = "QTextEdit given the same text (QTextDocument)";
  bench::Table table("mail_list_bench");
  using bench::Better;
  table.AddRow("fill", kModel, "ms", Better::Lower, 1.0);
  table.AddRow("page (worst)", kModel, "ms", Better::Lower, 1.0);
  table.AddRow("page (mean)", kModel, "ms", Better::Lower, 1.0);
  table.AddRow("re-sort by size", kModel, "ms", Better::Lower, 1.0);
  table.AddRow("delete one, refill", kModel, "ms", Better::Lower, 1.0);
  table.AddRow("display 2 MB", kText, "ms", Better::Lower, 1.5);
  table.AddRow("hit test (per move)", "QTextEdit::cursorForPosition", "ms", Better::Lower, 0, 1);
  table.AddRow("reply quoting 2 MB", "QTextEdit given the same reply, caret to the end", "ms", Better::Lower,
               1.0);
  std::printf(
      "mail_list_bench: %d messages (%zu rows), a %zu-byte body; %d rounds, ours and Qt in turn, who goes "
      "first "
      "alternating; %s\n",
      kMessages, rows.size(), body.size(), rounds, bench::ClockName());
  for (int r = 0; r < rounds; ++r) {
    Times o, q;
    auto add = [](Times& into, const Times& from) { into.insert(from.begin(), from.end()); };
    bench::InOrder(
        r, [&] { add(o, ListOurs(*folder)); }, [&] { add(q, ListQt(rows)); });
    bench::InOrder(
        r, [&] { add(o, PaneOurs(body)); }, [&] { add(q, PaneQt(body)); });
    bench::InOrder(
        r, [&] { add(o, ReplyOurs(body)); }, [&] { add(q, ReplyQt(body)); });
    for (const auto& [name, ms] : o) table.Add(name, r, ms, q[name]);
    table.PrintRound(r);
  }
  table.Print();
  return 0;
}
