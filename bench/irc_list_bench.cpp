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
// Prints every round, then the first, best and median rounds with the
// ratio ours / peer.
//
//   irc_list_bench [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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
#include "irc/IrcNetworks.h"
#include "irc/IrcViews.h"
#include "net/NetApi.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

#include "bench/BenchHome.h"

namespace {

constexpr int kLines = 8050;

using Times = std::map<std::string, double>;

class CBenchApp : public CSuiteAppBase {
 public:
  CBenchApp() : CSuiteAppBase("Wendaro") {}
};

void Settle(QWidget* w) {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  if (w) w->repaint();
}

double Ms(QElapsedTimer& t) {
  double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  t.restart();
  return ms;
}

// A channel list as the session hands it to the dialog: the channel, the
// users and the topic, in no order.
std::vector<std::string> ListLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) {
    int n = (i * 7919) % kLines;
    char line[160];
    std::snprintf(line, sizeof line, "#%s%05d %*d  %s channel number %d, come and talk", n % 3 ? "Chat" : "chat",
                  n, -5, n % 300, n % 2 ? "The" : "the", n);
    lines.push_back(line);
  }
  return lines;
}

QWidget* WidgetOf(CWnd* pWnd) { return pWnd ? AfxWidgetFromHandle(pWnd->m_hWnd) : nullptr; }

Times Ours(CIRCDoc& doc, const std::vector<std::string>& lines) {
  Times t;
  if (doc.m_pListWindow) doc.m_pListWindow->SendMessage(WM_CLOSE);
  Settle(nullptr);
  doc.OpenListDialog(1);
  CIrcListDlg* pDlg = doc.m_pListDlg;
  if (!pDlg) return t;
  Settle(WidgetOf(pDlg));
  QElapsedTimer timer;
  timer.start();
  for (const std::string& line : lines)
    pDlg->SendMessage(WM_IRC_LIST_LINE, 0, reinterpret_cast<LPARAM>(line.c_str()));
  t["collect"] = Ms(timer);
  // The dialog's own order over a copy of its table.
  std::vector<const char*> table;
  for (int i = 0; i < pDlg->GetLineCount(); ++i) table.push_back(pDlg->GetLine(i));
  timer.restart();
  std::sort(table.begin(), table.end(),
            [](const char* a, const char* b) { return CIrcListDlg::CompareLines(a, b) < 0; });
  t["sort"] = Ms(timer);
  pDlg->SendMessage(WM_IRC_LIST_LINE, 0, reinterpret_cast<LPARAM>("End of /LIST"));
  CWnd* pFrame = doc.m_pListWindow;
  Settle(WidgetOf(pFrame));
  t["fill"] = Ms(timer);
  auto* pView = pFrame ? dynamic_cast<CIrcListView*>(static_cast<CFrameWnd*>(pFrame)->GetActiveView()) : nullptr;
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
  Settle(&view);
  QElapsedTimer timer;
  timer.start();
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (kept.size() < static_cast<size_t>(CIrcListDlg::kMaxLines)) kept.push_back(line);
  t["collect"] = Ms(timer);
  std::sort(kept.begin(), kept.end());
  t["sort"] = Ms(timer);
  for (const std::string& line : kept) model.appendRow(new QStandardItem(page, QString::fromLatin1(line.c_str())));
  Settle(&view);
  t["fill"] = Ms(timer);
  return t;
}

void PrintTable(const std::vector<const char*>& steps, const std::vector<Times>& ours,
                const std::vector<Times>& peer) {
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("\n%-8s %11s %11s %6s  %11s %11s %6s  %11s %11s %6s\n", "step", "ours first", "peer first", "ratio",
              "ours best", "peer best", "ratio", "ours median", "peer median", "ratio");
  for (const char* s : steps) {
    std::vector<double> o, q;
    for (size_t r = 0; r < ours.size(); ++r) {
      o.push_back(ours[r].at(s));
      q.push_back(peer[r].at(s));
    }
    double bo = *std::min_element(o.begin(), o.end()), bq = *std::min_element(q.begin(), q.end());
    double mo = median(o), mq = median(q);
    std::printf("%-8s %8.2f ms %8.2f ms %6.2f  %8.2f ms %8.2f ms %6.2f  %8.2f ms %8.2f ms %6.2f\n", s, o[0], q[0],
                o[0] / q[0], bo, bq, bo / bq, mo, mq, mo / mq);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 0;
  const std::string home = StartWindowBench(argc, argv, "irc_list_bench", rounds);
  if (home.empty()) return 1;
  g_ClientVersion = "4.0";
  // No ident server, no network list to fetch, no boxes.
  WritePrivateProfileString("IRC", "IdentPort", "0", g_ProfileFile);
  CStringArray blocks;
  blocks.Add("127.0.0.1 6667");
  IrcWriteNetworks(g_ExeDir + "ircnets", "4.0", "Bench,bench", blocks);
  CMessageBoxScript boxes;
  g_pNetApi = new CNetApi;
  g_pNetApi->LoadWinsock("wsock32.dll");

  CBenchApp app;
  app.m_strLoginName = "jdoe";
  auto* pMain = new CMDIFrameWnd;
  pMain->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 760));
  app.m_pMainWnd = pMain;
  pMain->ShowWindow(SW_SHOW);
  app.m_pIrcTemplate =
      new CMultiDocTemplate(6, RUNTIME_CLASS(CIRCDoc), RUNTIME_CLASS(CIrcMainWnd), RUNTIME_CLASS(CIRCView));
  app.m_pIrcChanTemplate = new CMultiDocTemplate(263, RUNTIME_CLASS(CIrcChanDoc), RUNTIME_CLASS(CIrcChanWnd),
                                                 RUNTIME_CLASS(CIRCView));
  app.m_pIrcListTemplate = new CMultiDocTemplate(6, RUNTIME_CLASS(CIrcListDoc), RUNTIME_CLASS(CIrcListMdiWnd),
                                                 RUNTIME_CLASS(CIrcListView));
  app.AddDocTemplate(app.m_pIrcTemplate);
  app.AddDocTemplate(app.m_pIrcChanTemplate);
  app.AddDocTemplate(app.m_pIrcListTemplate);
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

  const char* steps[] = {"collect", "sort", "fill"};
  std::vector<Times> ours, peer;
  std::printf("irc_list_bench: %d LIST lines, %d kept; %d rounds, interleaved\n", kLines, CIrcListDlg::kMaxLines,
              rounds);
  for (int r = 0; r < rounds; ++r) {
    Times o, q;
    if (r % 2 == 0) {
      o = Ours(*pDoc, lines);
      q = Peer(lines, icon);
    } else {
      q = Peer(lines, icon);
      o = Ours(*pDoc, lines);
    }
    if (o.size() != 3) {
      std::fprintf(stderr, "irc_list_bench: no list dialog\n");
      return 1;
    }
    ours.push_back(o);
    peer.push_back(q);
    std::printf("round %d (%s first):", r + 1, r % 2 == 0 ? "ours" : "peer");
    for (const char* s : steps) std::printf("  %s %.2f/%.2f", s, o[s], q[s]);
    std::printf("  (ms, ours/peer)\n");
    std::fflush(stdout);
  }
  PrintTable(std::vector<const char*>(std::begin(steps), std::end(steps)), ours, peer);
  pMain->DestroyWindow();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
