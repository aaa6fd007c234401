// The FTP window's listing work on large directories, round by round:
//   parse:  a Unix LIST reply of 50,000 long-format lines into entries;
//   pair:   a non-Unix LIST of 10,000 lines paired with its NLST names (the
//           quadratic form, exchange sorts and a scan of every line per name,
//           is timed once on the same input for comparison);
//   fill:   the file list filled with the 50,000 files (rows formatted, node
//           lists of 512), beside a plain QTreeView over a
//           QStandardItemModel holding the same row texts; both timed until
//           the window has been laid out and painted.
// Who fills first alternates round by round. Prints every round, then the
// first and the best parse and pair, and for the fill, for each order, the
// first, best and median round with the ratio ours / Qt (the target is at
// most 1.0).
//
//   ftp_listing_bench [rounds]

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ftp/FtpFileListCtrl.h"
#include "ftp/FtpNodeData.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include "bench/Rounds.h"
#include "tests/support/FtpReferencePairing.h"

namespace {

constexpr int kUnixLines = 50000;
constexpr int kNonUnixNames = 10000;

void Settle(QAbstractItemView* view) {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  view->viewport()->repaint();
}

double Ms(bench::Stopwatch& t) { return t.Ms(); }

using Times = std::map<std::string, double>;

std::string Name(int i) {
  // Names of varied length, some holding others.
  static const char* const kStems[] = {"readme", "data", "log", "catalog", "src", "a", "archive.tar", "x"};
  return std::string(kStems[i % 8]) + "_" + std::to_string(i * 7919LL % 1000003) + (i % 3 ? ".txt" : "");
}

std::vector<std::string> UnixListing() {
  std::vector<std::string> lines;
  lines.push_back("total 123456\r\n");
  for (int i = 0; i < kUnixLines; ++i) {
    char line[256];
    std::snprintf(line, sizeof line, "%crw-r--r--   1 owner    group    %10d Mar %2d 09:%02d %s\r\n",
                  i % 50 ? '-' : 'd', i * 37, 1 + i % 28, i % 60, Name(i).c_str());
    lines.push_back(line);
  }
  return lines;
}

void NonUnixListing(std::vector<CString>& lines, std::vector<CString>& names) {
  for (int i = 0; i < kNonUnixNames; ++i) {
    std::string name = Name(i * 13 + 5);
    std::string line = "03-14-24  09:26AM       " +
                       (i % 9 ? std::to_string(1000 + i) + "        " : std::string("<DIR>")) + "          " +
                       name + "\r\n";
    lines.push_back(line.c_str());
    names.push_back((name + "\r\n").c_str());
  }
  std::reverse(names.begin(), names.end());
}

Times ParseAndPair(const std::vector<std::string>& unix, const std::vector<CString>& rawLines,
                   const std::vector<CString>& names, CFtpListingState* pPaired) {
  Times t;
  bench::Stopwatch clock;
  CFtpNodeData dir("/pub", "drwxr-xr-x", "0", "", "pub", TRUE);
  CFtpListingState state;
  std::vector<CFtpNodeData*> newEntries;
  size_t pos = 0;
  dir.ParseListing(
      [&](CString& line) {
        if (pos >= unix.size()) return FALSE;
        line = CString(unix[pos++].c_str());
        return TRUE;
      },
      newEntries, state);
  t["parse"] = Ms(clock);
  if (newEntries.size() != static_cast<size_t>(kUnixLines)) std::fprintf(stderr, "parse lost entries\n");
  CFtpListingState pairing;
  pairing.rawLines = rawLines;
  pairing.names = names;
  clock.Restart();
  FtpPairNonUnixListing(pairing);
  t["pair"] = Ms(clock);
  if (pPaired) *pPaired = pairing;
  return t;
}

double FillOurs(CFtpNodeData& dir) {
  CWnd parent;
  parent.CreateEx(0, nullptr, "list", WS_OVERLAPPEDWINDOW, 0, 0, 620, 420, nullptr, nullptr);
  parent.ShowWindow(SW_SHOW);
  QCoreApplication::processEvents();
  bench::Stopwatch clock;
  CFtpFileListCtrl list;
  list.Create(parent.m_hWnd, 0, 0, 600, 400, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 1, 1);
  list.InitControl();
  list.ShowEntries(&dir);
  Settle(dynamic_cast<QAbstractItemView*>(AfxWidgetFromHandle(list.m_hWnd)));
  double ms = Ms(clock);
  parent.DestroyWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return ms;
}

double FillQt(const std::vector<QString>& rows) {
  QWidget parent;
  parent.resize(620, 420);
  parent.show();
  QCoreApplication::processEvents();
  bench::Stopwatch clock;
  auto* model = new QStandardItemModel(&parent);
  auto* view = new QTreeView(&parent);
  view->setGeometry(0, 0, 600, 400);
  view->setHeaderHidden(true);
  view->setUniformRowHeights(true);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setModel(model);
  view->show();
  QList<QStandardItem*> items;
  items.reserve(static_cast<int>(rows.size()));
  for (const QString& row : rows) items.append(new QStandardItem(row));
  model->invisibleRootItem()->appendRows(items);
  Settle(view);
  double ms = Ms(clock);
  model->removeRows(0, model->rowCount());
  return ms;
}

void Print(const char* label, const Times& t) {
  std::printf("%-8s", label);
  for (const auto& [name, ms] : t) std::printf("  %s %8.1f ms", name.c_str(), ms);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int s_argc = argc;
  AfxInitGuiApp(s_argc, argv);

  std::vector<std::string> unix = UnixListing();
  std::vector<CString> rawLines, names;
  NonUnixListing(rawLines, names);

  // The files to fill the list with, and the same rows for Qt.
  CFtpNodeData dir("/pub", "drwxr-xr-x", "0", "", "pub", TRUE);
  for (int i = 0; i < kUnixLines; ++i) {
    CString name(Name(i).c_str());
    CString size;
    size.Format("%d", i * 37);
    dir.AddChild(
        std::make_unique<CFtpNodeData>("/pub/" + name, "-rw-r--r--", size, "Mar 14 09:26 ", name, FALSE));
  }
  std::vector<QString> qtRows;
  for (const auto& child : dir.m_children)
    qtRows.push_back(QString::fromUtf8(CFtpFileListCtrl::FormatRow(*child).c_str()));

  CFtpListingState paired;
  Times first, best;
  bench::Table table("ftp_listing_bench");
  table.AddRow("fill", "QTreeView over a QStandardItemModel of the same row texts", "ms",
               bench::Better::Lower, 1.0);
  std::printf("%d rounds, who fills first alternating; %s\n", rounds, bench::ClockName());
  for (int r = 0; r < rounds; ++r) {
    Times t = ParseAndPair(unix, rawLines, names, r == 0 ? &paired : nullptr);
    bench::InOrder(
        r, [&] { t["fill ours"] = FillOurs(dir); }, [&] { t["fill Qt"] = FillQt(qtRows); });
    table.Add("fill", r, t["fill ours"], t["fill Qt"]);
    char label[32];
    std::snprintf(label, sizeof label, "round %d", r + 1);
    Print(label, t);
    if (r == 0) first = best = t;
    for (auto& [name, ms] : t) best[name] = std::min(best[name], ms);
  }

  CFtpListingState quadratic;
  quadratic.rawLines = rawLines;
  quadratic.names = names;
  bench::Stopwatch clock;
  testsupport::FtpReferencePairing(quadratic);
  double quadraticMs = Ms(clock);
  bool same = quadratic.names == paired.names && quadratic.rawLines == paired.rawLines;

  std::printf("\n%d Unix lines, %d non-Unix names, %zu pairs\n", kUnixLines, kNonUnixNames,
              paired.names.size() - 1);
  Print("first", first);
  Print("best", best);
  std::printf("pair, quadratic form: %.1f ms (%s result)\n", quadraticMs, same ? "same" : "DIFFERENT");
  table.Print();
  return same ? 0 : 1;
}
