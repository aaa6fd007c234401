// The bookmarks and the DDE interface, each beside a plain peer in the same
// run:
//   load, save   DEFAULT.BMK with 10,000 bookmarks in 500 folders of 20
//                (no peer: the figures stand alone)
//   menu         the Bookmarks menu rebuilt as at every web window's
//                activation: the old entries deleted, a separator and the
//                list's entries appended (15 a level, then "&More
//                Bookmarks..."), beside a QMenu cleared and filled directly
//                with the same items and submenus
//   version      1,000 WWW_Version round trips through the DDE library
//                (a conversation of this program with its own server, as
//                between two programs: a local socket each way), beside a
//                QLocalSocket echo of a frame of the same size
// The two sides take turns round by round, alternating who goes first;
// every round is printed, then each step's first round and best round.
//
//   web_bookmark_bench [rounds]   (default 5)

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchHome.h"
#include "bench/StepTable.h"
#include "platform/dde/Ddeml.h"
#include "platform/ui/Menu.h"
#include "web/Bookmarks.h"
#include "web/DdeServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFolders = 500;
constexpr int kPerFolder = 20;
constexpr int kRoundTrips = 1000;
// A request frame of the DDE wire with "WWW_Version" and a short item, as
// near as a plain echo can stand in for it.
constexpr int kFrameBytes = 48;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void Fill(CBookmarkList& list) {
  for (int f = 0; f < kFolders; ++f) {
    CString title;
    title.Format("Folder %d", f);
    CWebMarkItem* folder = list.Add(std::make_unique<CWebMarkItem>(CWebMarkItem::kFolder, "", title));
    for (int i = 0; i < kPerFolder; ++i) {
      CString url, name;
      url.Format("http://www.example%d.org/section/page%d.html", f, i);
      name.Format("Page %d of folder %d", i, f);
      folder->m_children.Add(std::make_unique<CWebMarkItem>(CWebMarkItem::kBookmark, url, name))->m_pParent =
          folder;
    }
  }
}

// Ours: the menu of a web window's Bookmarks popup, rebuilt.
double RebuildOurs(CMenu& popup, CBookmarkList& list) {
  auto t0 = Clock::now();
  while (popup.GetMenuItemCount() > 2) popup.DeleteMenu(2, MF_BYPOSITION);
  popup.AppendMenu(MF_SEPARATOR);
  UINT nLast = 50000;
  list.AppendToMenu(&popup, nLast);
  return Ms(t0, Clock::now());
}

// Qt: the same items, cleared and filled directly.
double RebuildQt(QMenu& menu, const CBookmarkList& list) {
  auto t0 = Clock::now();
  menu.clear();
  menu.addAction("&Add to Bookmarks\tCtrl+A");
  menu.addAction("&Go to Bookmarks\tCtrl+B");
  menu.addSeparator();
  for (int f = 0; f < list.GetCount() && f < 15; ++f) {
    const CWebMarkItem* folder = list.GetAt(f);
    QMenu* sub = menu.addMenu(QString::fromStdString(folder->m_strTitle.str()));
    for (int i = 0; i < folder->m_children.GetCount() && i < 15; ++i)
      sub->addAction(QString::fromStdString(folder->m_children.GetAt(i)->GetShownText().str()));
    sub->addAction("&More Bookmarks...");
  }
  menu.addAction("&More Bookmarks...");
  return Ms(t0, Clock::now());
}

double VersionTrips(DWORD client, HCONV hConv, HSZ hszItem) {
  auto t0 = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    HDDEDATA h = DdeClientTransaction(nullptr, 0, hConv, hszItem, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
    if (!h) {
      std::printf("version: no answer (%u)\n", DdeGetLastError(client));
      return -1;
    }
    DdeFreeDataHandle(h);
  }
  return Ms(t0, Clock::now());
}

double EchoTrips(QLocalSocket& socket) {
  const QByteArray frame(kFrameBytes, 'x');
  auto t0 = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    socket.write(frame);
    socket.flush();
    qint64 got = 0;
    while (got < kFrameBytes) {
      QEventLoop loop;
      if (socket.bytesAvailable() == 0) {
        QObject::connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
        loop.exec();
      }
      got += socket.read(kFrameBytes - got).size();
    }
  }
  return Ms(t0, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
  int nRounds = 5;
  const std::string home = StartWindowBench(argc, argv, "web_bookmark_bench", nRounds);
  if (home.empty()) return 1;
  nRounds = argc > 1 ? nRounds : 5;
  setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  const std::string path = home + "/DEFAULT.BMK";

  // The file, written once.
  {
    CBookmarkList list;
    list.Load(path.c_str());
    Fill(list);
    if (!list.Save()) return 1;
  }
  std::printf("DEFAULT.BMK: %d bookmarks in %d folders, %ju bytes\n", kFolders * kPerFolder, kFolders,
              static_cast<uintmax_t>(std::filesystem::file_size(path)));

  // The DDE conversation and the echo.
  if (!g_DdeServer.Register()) return 1;
  DWORD client = 0;
  DdeInitialize(
      &client,
      [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) -> HDDEDATA { return nullptr; },
      APPCMD_CLIENTONLY, 0);
  HSZ hszService = DdeCreateStringHandle(client, "NETSCAPE", CP_WINANSI);
  HSZ hszTopic = DdeCreateStringHandle(client, "WWW_Version", CP_WINANSI);
  HSZ hszItem = DdeCreateStringHandle(client, "x", CP_WINANSI);
  HCONV hConv = DdeConnect(client, hszService, hszTopic, nullptr);
  if (!hConv) return 1;
  QLocalServer echoServer;
  const QString echoName = QString::fromStdString(home + "/echo.sock");
  if (!echoServer.listen(echoName)) return 1;
  QObject::connect(&echoServer, &QLocalServer::newConnection, [&] {
    QLocalSocket* s = echoServer.nextPendingConnection();
    QObject::connect(s, &QLocalSocket::readyRead, [s] { s->write(s->readAll()); });
  });
  QLocalSocket echo;
  echo.connectToServer(echoName);
  if (!echo.waitForConnected(5000)) return 1;

  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING, 33303, "&Add to Bookmarks\tCtrl+A");
  popup.AppendMenu(MF_STRING, 33309, "&Go to Bookmarks\tCtrl+B");
  QMenu qmenu;

  std::vector<StepTimes> ours, peer;
  std::printf("%-6s %10s %10s %12s %12s %12s %12s\n", "round", "load", "save", "menu", "QMenu", "version",
              "echo");
  for (int r = 0; r < nRounds; ++r) {
    StepTimes o, p;
    CBookmarkList list;
    auto t0 = Clock::now();
    list.Load(path.c_str());
    o["load"] = Ms(t0, Clock::now());
    p["load"] = o["load"];
    list.SetChanged();
    t0 = Clock::now();
    list.Save();
    o["save"] = Ms(t0, Clock::now());
    p["save"] = o["save"];
    const bool bOursFirst = r % 2 == 0;
    for (int k = 0; k < 2; ++k) {
      if ((k == 0) == bOursFirst) {
        o["menu rebuild"] = RebuildOurs(popup, list);
        o["1000 round trips"] = VersionTrips(client, hConv, hszItem);
      } else {
        p["menu rebuild"] = RebuildQt(qmenu, list);
        p["1000 round trips"] = EchoTrips(echo);
      }
    }
    std::printf("%-6d %7.2f ms %7.2f ms %9.3f ms %9.3f ms %9.2f ms %9.2f ms\n", r + 1, o["load"], o["save"],
                o["menu rebuild"], p["menu rebuild"], o["1000 round trips"], p["1000 round trips"]);
    ours.push_back(o);
    peer.push_back(p);
  }
  std::printf(
      "\n(peer: QMenu for the menu, a QLocalSocket echo for the round trips; load and save stand alone)");
  PrintFirstAndBest({"load", "save", "menu rebuild", "1000 round trips"}, ours, peer, 3);

  DdeDisconnect(hConv);
  DdeUninitialize(client);
  g_DdeServer.Unregister();
  std::filesystem::remove_all(home);
  return 0;
}
