// The chat windows' panes beside plain Qt views on the same data, in the
// same run, round by round (who goes first alternates):
//   names: a 2,000-member channel's NAMES reply (353 lines of 40 nicks,
//          then 366) through the session document, the engine and the
//          members pane to 2,000 rows; Qt: a QListView over a
//          QStandardItemModel filled once with the same nicks and icons.
//          The members pane is filled again after every 353 line, as the
//          list grows.
//   output: 100,000 lines of channel talk into a channel window's output
//          pane, which keeps its newest 30,720 characters; Qt: a
//          QPlainTextEdit with a block limit that keeps about as many.
// Each step is timed until the window has been laid out and painted.
// Prints every round, then the first, best and median rounds with the
// ratio ours / Qt.
//
//   irc_panes_bench [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "irc/IrcChanDoc.h"
#include "irc/IrcDoc.h"
#include "irc/IrcEngine.h"
#include "irc/IrcEvents.h"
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

constexpr int kNicks = 2000;
constexpr int kNicksPerLine = 40;
constexpr int kLines = 100000;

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

std::string Nick(int i) { return "member" + std::to_string(10000 + i); }

std::vector<std::string> NamesLines(const char* pszChannel) {
  std::vector<std::string> lines;
  std::string line;
  for (int i = 0; i < kNicks; ++i) {
    if (line.empty()) line = std::string(":irc.bench 353 jdoe = ") + pszChannel + " :";
    if (i % 50 == 0) line += '@';
    line += Nick(i);
    line += ' ';
    if ((i + 1) % kNicksPerLine == 0 || i + 1 == kNicks) {
      lines.push_back(line);
      line.clear();
    }
  }
  lines.push_back(std::string(":irc.bench 366 jdoe ") + pszChannel + " :End of NAMES list.");
  return lines;
}

std::string TalkLine(int n) {
  return "<member" + std::to_string(10000 + n % kNicks) + "> line " + std::to_string(n) +
         " of a busy channel, with a few more words to fill it";
}

void Feed(CIRCDoc& doc, const std::vector<std::string>& lines) {
  std::string block;
  for (const std::string& line : lines) block += line + "\r\n";
  doc.OnReceiveData(block.c_str());
}

struct Session {
  CIRCDoc* doc = nullptr;
  CIRCMDIChildWnd* channel = nullptr;
};

// A registered session with #big open in slot 1, without a server: the
// lines are handed to the document as the connection would.
Session OpenSession(CBenchApp& app) {
  Session s;
  s.doc = dynamic_cast<CIRCDoc*>(app.m_pIrcTemplate->OpenDocumentFile(nullptr));
  if (!s.doc) return s;
  // As the IRC Connection dialog sets it up once the line stands.
  s.doc->GetEngine()->SetConnectParams("irc.bench", 6667, "jdoe", "bench.host", "jdoe");
  Feed(*s.doc, {":irc.bench 001 jdoe :Welcome",
                ":irc.bench 002 jdoe :Your host is irc.bench, running version bench-1"});
  // No Join a Channel dialog: the channel is joined by a typed line.
  MSG msg;
  while (PeekMessage(&msg, s.doc->GetServerFrame()->m_hWnd, WM_IRC_EVENT, WM_IRC_EVENT, PM_REMOVE)) {
  }
  s.doc->GetServerFrame()->SendMessage(WM_IRC_EVENT, IRC_EVENT_INPUT, reinterpret_cast<LPARAM>("/join #big"));
  Feed(*s.doc, {":jdoe!j@h JOIN :#big"});
  s.channel = s.doc->GetSlotWindow(1);
  return s;
}

QWidget* WidgetOf(CWnd* pWnd) { return pWnd ? AfxWidgetFromHandle(pWnd->m_hWnd) : nullptr; }

Times NamesOurs(Session& s, const std::vector<std::string>& names) {
  Times t;
  CIrcNickListCtrl& list = s.channel->GetNickView()->GetListCtrl();
  QWidget* widget = WidgetOf(&list);
  // Our own join again: the engine starts the member list over.
  Feed(*s.doc, {":jdoe!j@h JOIN :#big"});
  Settle(widget);
  QElapsedTimer timer;
  timer.start();
  Feed(*s.doc, names);
  Settle(widget);
  t["names"] = Ms(timer);
  if (list.GetNodeCount() != kNicks + 1) std::fprintf(stderr, "names: %d rows\n", list.GetNodeCount());

  return t;
}

Times NamesQt(const std::vector<std::string>& nicks, const QIcon& member, const QIcon& op) {
  Times t;
  QListView view;
  view.resize(120, 600);
  view.show();
  QStandardItemModel model;
  view.setModel(&model);
  Settle(&view);
  QElapsedTimer timer;
  timer.start();
  for (const std::string& nick : nicks) {
    bool bOp = nick[0] == '@';
    model.appendRow(new QStandardItem(bOp ? op : member, QString::fromLatin1(nick.c_str() + (bOp ? 1 : 0))));
  }
  Settle(&view);
  t["names"] = Ms(timer);
  return t;
}

Times OutputOurs(Session& s) {
  Times t;
  CIRCDisplayView* pDisplay = s.channel->GetDisplayView();
  pDisplay->SetWindowText("");
  QWidget* widget = WidgetOf(pDisplay);
  Settle(widget);
  QElapsedTimer timer;
  timer.start();
  for (int n = 0; n < kLines; ++n) s.channel->ShowLine(TalkLine(n).c_str());
  Settle(widget);
  t["output 100,000 lines"] = Ms(timer);
  return t;
}

Times OutputQt(int nBlocks) {
  Times t;
  QPlainTextEdit edit;
  edit.setReadOnly(true);
  edit.setMaximumBlockCount(nBlocks);
  edit.resize(600, 400);
  edit.show();
  Settle(&edit);
  QElapsedTimer timer;
  timer.start();
  for (int n = 0; n < kLines; ++n) edit.appendPlainText(QString::fromLatin1(TalkLine(n).c_str()));
  Settle(&edit);
  t["output 100,000 lines"] = Ms(timer);
  return t;
}

void PrintTable(const std::vector<const char*>& steps, const std::vector<Times>& ours,
                const std::vector<Times>& qt) {
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("\n%-22s %11s %11s %6s  %11s %11s %6s  %11s %11s %6s\n", "step", "ours first", "Qt first",
              "ratio", "ours best", "Qt best", "ratio", "ours median", "Qt median", "ratio");
  for (const char* s : steps) {
    std::vector<double> o, q;
    for (size_t r = 0; r < ours.size(); ++r) {
      o.push_back(ours[r].at(s));
      q.push_back(qt[r].at(s));
    }
    double bo = *std::min_element(o.begin(), o.end()), bq = *std::min_element(q.begin(), q.end());
    double mo = median(o), mq = median(q);
    std::printf("%-22s %8.1f ms %8.1f ms %6.2f  %8.1f ms %8.1f ms %6.2f  %8.1f ms %8.1f ms %6.2f\n", s, o[0],
                q[0], o[0] / q[0], bo, bq, bo / bq, mo, mq, mo / mq);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 0;
  const std::string home = StartWindowBench(argc, argv, "irc_panes_bench", rounds);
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
  app.AddDocTemplate(app.m_pIrcTemplate);
  app.AddDocTemplate(app.m_pIrcChanTemplate);
  Session session = OpenSession(app);
  if (!session.channel || !session.channel->GetNickView()) {
    std::fprintf(stderr, "irc_panes_bench: the channel window did not open\n");
    return 1;
  }

  const std::vector<std::string> names = NamesLines("#big");
  std::vector<std::string> nicks;
  for (int i = 0; i < kNicks; ++i) {
    std::string nick = Nick(i);
    if (i % 50 == 0) nick.insert(0, 1, '@');
    nicks.push_back(nick);
  }
  nicks.push_back("jdoe");
  QPixmap face(14, 16), op(14, 16);
  face.fill(Qt::yellow);
  op.fill(Qt::darkYellow);
  // About the characters our output pane keeps, in whole lines.
  const int nBlocks = CIRCEditView::kTextLimit / static_cast<int>(TalkLine(kLines / 2).size() + 2);

  const char* steps[] = {"names", "output 100,000 lines"};
  std::vector<Times> ours, qt;
  std::printf("irc_panes_bench: %d members in %zu NAMES lines, %d output lines; %d rounds, interleaved\n",
              kNicks, names.size() - 1, kLines, rounds);
  for (int r = 0; r < rounds; ++r) {
    Times o, q;
    auto runOurs = [&] {
      Times a = NamesOurs(session, names), b = OutputOurs(session);
      o.insert(a.begin(), a.end());
      o.insert(b.begin(), b.end());
    };
    auto runQt = [&] {
      Times a = NamesQt(nicks, QIcon(face), QIcon(op)), b = OutputQt(nBlocks);
      q.insert(a.begin(), a.end());
      q.insert(b.begin(), b.end());
    };
    if (r % 2 == 0) {
      runOurs();
      runQt();
    } else {
      runQt();
      runOurs();
    }
    ours.push_back(o);
    qt.push_back(q);
    std::printf("round %d (%s first):", r + 1, r % 2 == 0 ? "ours" : "Qt");
    for (const char* s : steps) std::printf("  %s %.1f/%.1f", s, o[s], q[s]);
    std::printf("  (ms, ours/Qt)\n");
    std::fflush(stdout);
  }
  PrintTable(std::vector<const char*>(std::begin(steps), std::end(steps)), ours, qt);
  pMain->DestroyWindow();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
