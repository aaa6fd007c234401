// The chat windows' panes beside plain Qt views on the same data, in the
// same run, round by round (who goes first alternates):
//   names: a 2,000-member channel's NAMES reply (353 lines of 40 nicks,
//          then 366) through the session document, the engine and the
//          members pane to 2,000 rows; Qt: a QListView over a
//          QStandardItemModel filled once with the nicks parsed from the
//          same lines, with the same icons.
//          The members pane is filled again after every 353 line, as the
//          list grows.
//   output: 100,000 lines of channel talk into a channel window's output
//          pane, which keeps its newest 30,720 characters; Qt: a
//          QPlainTextEdit with a block limit that keeps about as many.
// Each step is timed until the window has been laid out and painted, on
// the clock bench/Rounds.h chooses. Prints every round, then the first,
// best and median rounds with the ratio ours / Qt (the target: no slower
// than Qt), and a RESULT line per step.
//
//   irc_panes_bench [rounds]

#include <QApplication>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "irc/IrcChanDoc.h"
#include "irc/IrcDoc.h"
#include "irc/IrcEngine.h"
#include "irc/IrcEvents.h"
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

constexpr int kNicks = 2000;
constexpr int kNicksPerLine = 40;
constexpr int kLines = 100000;

using Times = BenchTimes;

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

// A registered session with #big open, without a server: the lines are
// handed to the document as the connection would.
Session OpenSession(CSuiteAppBase& app) {
  Session s;
  s.doc = dynamic_cast<CIRCDoc*>(app.m_pIrcTemplate->OpenDocumentFile(nullptr));
  if (!s.doc) return s;
  // As the IRC Connection dialog sets it up once the line stands.
  s.doc->GetEngine()->SetConnectParams("irc.bench", 6667, "jdoe", "bench.host", "jdoe");
  Feed(*s.doc, {":irc.bench 001 jdoe :Welcome",
                ":irc.bench 002 jdoe :Your host is irc.bench, running version bench-1"});
  // The Join a Channel dialog that registration offers is not answered.
  MSG msg;
  while (PeekMessage(&msg, s.doc->GetServerFrame()->m_hWnd, WM_IRC_EVENT, WM_IRC_EVENT, PM_REMOVE)) {
  }
  // Joined as the session joins a channel named in a list or an invitation:
  // a slot is kept for it, and the window opens as the server's JOIN comes.
  s.doc->JoinChannel("#big", "", 0);
  const int t = s.doc->FindPendingJoin("#big");
  Feed(*s.doc, {":jdoe!j@h JOIN :#big"});
  s.channel = t > 0 ? s.doc->GetSlotWindow(t) : nullptr;
  return s;
}

QWidget* WidgetOf(CWnd* pWnd) { return pWnd ? AfxWidgetFromHandle(pWnd->m_hWnd) : nullptr; }

Times NamesOurs(Session& s, const std::vector<std::string>& names) {
  Times t;
  CIrcNickListCtrl& list = s.channel->GetNickView()->GetListCtrl();
  QWidget* widget = WidgetOf(&list);
  // Our own join again: the engine starts the member list over.
  Feed(*s.doc, {":jdoe!j@h JOIN :#big"});
  BenchSettle(widget);
  bench::Stopwatch clock;
  Feed(*s.doc, names);
  BenchSettle(widget);
  t["names"] = clock.Ms();
  if (list.GetNodeCount() != kNicks + 1) std::fprintf(stderr, "names: %d rows\n", list.GetNodeCount());

  return t;
}

// The same lines as ours gets, parsed plainly: the nicks after the " :" of
// each 353 line, split at the spaces, an operator's '@' taken off; our own
// nick as the JOIN before them adds it.
Times NamesQt(const std::vector<std::string>& lines, const QIcon& member, const QIcon& op) {
  Times t;
  QListView view;
  view.resize(120, 600);
  view.show();
  QStandardItemModel model;
  view.setModel(&model);
  BenchSettle(&view);
  bench::Stopwatch clock;
  model.appendRow(new QStandardItem(member, QStringLiteral("jdoe")));
  for (const std::string& line : lines) {
    const size_t code = line.find(' ');
    if (code == std::string::npos || line.compare(code + 1, 4, "353 ") != 0) continue;
    const size_t list = line.find(" :", code);
    if (list == std::string::npos) continue;
    for (size_t at = list + 2; at < line.size();) {
      size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      if (end > at) {
        const bool bOp = line[at] == '@';
        const size_t from = at + (bOp ? 1 : 0);
        model.appendRow(new QStandardItem(
            bOp ? op : member, QString::fromLatin1(line.data() + from, static_cast<qsizetype>(end - from))));
      }
      at = end + 1;
    }
  }
  BenchSettle(&view);
  t["names"] = clock.Ms();
  return t;
}

Times OutputOurs(Session& s) {
  Times t;
  CIRCDisplayView* pDisplay = s.channel->GetDisplayView();
  pDisplay->SetWindowText("");
  QWidget* widget = WidgetOf(pDisplay);
  BenchSettle(widget);
  bench::Stopwatch clock;
  for (int n = 0; n < kLines; ++n) s.channel->ShowLine(TalkLine(n).c_str());
  BenchSettle(widget);
  t["output 100,000 lines"] = clock.Ms();
  return t;
}

Times OutputQt(int nBlocks) {
  Times t;
  QPlainTextEdit edit;
  edit.setReadOnly(true);
  edit.setMaximumBlockCount(nBlocks);
  edit.resize(600, 400);
  edit.show();
  BenchSettle(&edit);
  bench::Stopwatch clock;
  for (int n = 0; n < kLines; ++n) edit.appendPlainText(QString::fromLatin1(TalkLine(n).c_str()));
  BenchSettle(&edit);
  t["output 100,000 lines"] = clock.Ms();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  CIrcBench bench;
  if (!bench.Start(argc, argv, "irc_panes_bench")) return 1;
  CSuiteAppBase& app = bench.App();
  const int rounds = bench.Rounds();
  Session session = OpenSession(app);
  if (!session.channel || !session.channel->GetNickView()) {
    std::fprintf(stderr, "irc_panes_bench: the channel window did not open\n");
    return 1;
  }

  const std::vector<std::string> names = NamesLines("#big");
  QPixmap face(14, 16), op(14, 16);
  face.fill(Qt::yellow);
  op.fill(Qt::darkYellow);
  // About the characters our output pane keeps, in whole lines.
  const int nBlocks = CIRCEditView::kTextLimit / static_cast<int>(TalkLine(kLines / 2).size() + 2);

  const char* steps[] = {"names", "output 100,000 lines"};
  bench::Table table("irc_panes_bench");
  table.AddRow("names", "QListView over a QStandardItemModel", "ms", bench::Better::Lower, 1.0);
  table.AddRow("output 100,000 lines", "QPlainTextEdit with a block limit", "ms", bench::Better::Lower, 1.0);
  std::printf(
      "irc_panes_bench: %d members in %zu NAMES lines, %d output lines; %d rounds, interleaved (%s)\n",
      kNicks, names.size() - 1, kLines, rounds, bench::ClockName());
  for (int r = 0; r < rounds; ++r) {
    Times o, q;
    bench::InOrder(
        r,
        [&] {
          Times a = NamesOurs(session, names), b = OutputOurs(session);
          o.insert(a.begin(), a.end());
          o.insert(b.begin(), b.end());
        },
        [&] {
          Times a = NamesQt(names, QIcon(face), QIcon(op)), b = OutputQt(nBlocks);
          q.insert(a.begin(), a.end());
          q.insert(b.begin(), b.end());
        });
    for (const char* step : steps) table.Add(step, r, o[step], q[step]);
    table.PrintRound(r);
  }
  table.Print();
  return 0;
}
