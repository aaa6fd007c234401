// The chat session's list road beside plain peers on the same lines, in the
// same run, round by round (who goes first alternates):
//   collect: 8,050 LIST lines handed one by one to the IRC List dialog,
//            which keeps 8,000 of them in 32 KB blocks; peer: the same
//            lines copied into a std::vector<std::string> (8,000 kept).
//   sort:    the dialog's order (A-Z folded only) over its line table;
//            peer: std::sort of the same 8,000 lines as std::string.
//   fill:    "End of /LIST" until the list window has been laid out and
//            painted: the sort, the window, and a row per insert into the
//            tree/list control; peer: a QTreeView over a QStandardItemModel
//            filled with the same 8,000 lines and icons, row by row, until
//            laid out and painted.
// Timed on the clock bench/Rounds.h chooses. Prints every round, then the
// first, best and median rounds with the ratio ours / peer, and a RESULT
// line per step. The fill has the target of the other list rows: no slower
// than the QTreeView (a ratio of at most 1.0) in every round.
//
//   irc_list_bench [rounds]

#include <QApplication>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "irc/IrcChanDoc.h"
#include "irc/IrcDoc.h"
#include "irc/IrcEvents.h"
#include "irc/IrcListDlg.h"
#include "irc/IrcListDoc.h"
#include "irc/IrcListMdiWnd.h"
#include "irc/IrcListView.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcViews.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

#include "bench/IrcBench.h"
#include "bench/Rounds.h"

namespace {

constexpr int kLines = 8050;

using Times = BenchTimes;

// A channel list as the session hands it to the dialog: the channel, the
// users and the topic, in no order.
std::vector<std::string> ListLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) {
    int n = (i * 7919) % kLines;
    char line[160];
    std::snprintf(line, sizeof line, "#%s%05d %*d  %s channel number %d, come and talk",
                  n % 3 ? "Chat" : "chat", n, -5, n % 300, n % 2 ? "The" : "the", n);
    lines.push_back(line);
  }
  return lines;
}

QWidget* WidgetOf(CWnd* pWnd) { return pWnd ? AfxWidgetFromHandle(pWnd->m_hWnd) : nullptr; }

Times Ours(CIRCDoc& doc, const std::vector<std::string>& lines) {
  Times t;
  if (doc.m_pListWindow) doc.m_pListWindow->SendMessage(WM_CLOSE);
  BenchSettle(nullptr);
  doc.OpenListDialog(1);
  CIrcListDlg* pDlg = doc.m_pListDlg;
  if (!pDlg) return t;
  BenchSettle(WidgetOf(pDlg));
  bench::Stopwatch clock;
  for (const std::string& line : lines)
    pDlg->SendMessage(WM_IRC_LIST_LINE, 0, reinterpret_cast<LPARAM>(line.c_str()));
  t["collect"] = clock.Ms();
  // The dialog's own order over a copy of its table.
  std::vector<const char*> table;
  for (int i = 0; i < pDlg->GetLineCount(); ++i) table.push_back(pDlg->GetLine(i));
  clock.Restart();
  std::sort(table.begin(), table.end(),
            [](const char* a, const char* b) { return CIrcListDlg::CompareLines(a, b) < 0; });
  t["sort"] = clock.Ms();
  pDlg->SendMessage(WM_IRC_LIST_LINE, 0, reinterpret_cast<LPARAM>("End of /LIST"));
  CWnd* pFrame = doc.m_pListWindow;
  BenchSettle(WidgetOf(pFrame));
  t["fill"] = clock.Ms();
  auto* pView =
      pFrame ? dynamic_cast<CIrcListView*>(static_cast<CFrameWnd*>(pFrame)->GetActiveView()) : nullptr;
  if (!pView) {
    POSITION pos = GetSuiteApp()->m_pIrcListTemplate->GetFirstDocPosition();
    CDocument* pListDoc = pos ? GetSuiteApp()->m_pIrcListTemplate->GetNextDoc(pos) : nullptr;
    POSITION viewPos = pListDoc ? pListDoc->GetFirstViewPosition() : nullptr;
    pView = viewPos ? dynamic_cast<CIrcListView*>(pListDoc->GetNextView(viewPos)) : nullptr;
  }
  if (!pView || pView->GetListCtrl().GetNodeCount() != CIrcListDlg::kMaxLines)
    std::fprintf(stderr, "fill: %d rows\n", pView ? pView->GetListCtrl().GetNodeCount() : -1);
  return t;
}

Times Peer(const std::vector<std::string>& lines, const QIcon& page) {
  Times t;
  QTreeView view;
  view.setHeaderHidden(true);
  view.setRootIsDecorated(false);
  view.resize(640, 480);
  view.show();
  QStandardItemModel model;
  view.setModel(&model);
  BenchSettle(&view);
  bench::Stopwatch clock;
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (kept.size() < static_cast<size_t>(CIrcListDlg::kMaxLines)) kept.push_back(line);
  t["collect"] = clock.Ms();
  std::sort(kept.begin(), kept.end());
  t["sort"] = clock.Ms();
  for (const std::string& line : kept)
    model.appendRow(new QStandardItem(page, QString::fromLatin1(line.c_str())));
  BenchSettle(&view);
  t["fill"] = clock.Ms();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  CIrcBench bench;
  if (!bench.Start(argc, argv, "irc_list_bench")) return 1;
  CSuiteAppBase& app = bench.App();
  const int rounds = bench.Rounds();
  auto* pDoc = dynamic_cast<CIRCDoc*>(app.m_pIrcTemplate->OpenDocumentFile(nullptr));
  if (!pDoc) {
    std::fprintf(stderr, "irc_list_bench: the session did not open\n");
    return 1;
  }
  if (CIrcMainWnd* pServer = pDoc->GetServerFrame()) pServer->DestroyConnectDlg();

  const std::vector<std::string> lines = ListLines();
  QPixmap page(14, 16);
  page.fill(Qt::yellow);
  const QIcon icon(page);

  bench::Table table("irc_list_bench");
  table.AddRow("collect", "std::vector<std::string>", "ms", bench::Better::Lower);
  table.AddRow("sort", "std::sort", "ms", bench::Better::Lower);
  table.AddRow("fill", "QTreeView over a QStandardItemModel", "ms", bench::Better::Lower, 1.0);
  std::printf("irc_list_bench: %d LIST lines, %d kept; %d rounds, interleaved (%s)\n", kLines,
              CIrcListDlg::kMaxLines, rounds, bench::ClockName());
  for (int r = 0; r < rounds; ++r) {
    Times o, q;
    bench::InOrder(
        r, [&] { o = Ours(*pDoc, lines); }, [&] { q = Peer(lines, icon); });
    if (o.size() != 3) {
      std::fprintf(stderr, "irc_list_bench: no list dialog\n");
      return 1;
    }
    for (const char* step : {"collect", "sort", "fill"}) table.Add(step, r, o[step], q[step]);
    table.PrintRound(r);
  }
  table.Print();
  return 0;
}
