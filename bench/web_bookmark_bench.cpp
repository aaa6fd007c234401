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
// every round is printed, then the first, best and median rounds. Targets:
// a menu rebuild under 50 ms, a round trip within twice the echo's time.
//
//   web_bookmark_bench [rounds]   (default 5)

#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchHome.h"
#include "bench/Rounds.h"
#include "platform/dde/Ddeml.h"
#include "platform/ui/Menu.h"
#include "web/WWWMDIChildWnd.h"
#include "web/store/Bookmarks.h"
#include "web/DdeServer.h"

namespace {

constexpr int kFolders = 500;
constexpr int kPerFolder = 20;
constexpr int kRoundTrips = 1000;
// A request frame of the DDE wire with "WWW_Version" and a short item, as
// near as a plain echo can stand in for it.
constexpr int kFrameBytes = 48;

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
  bench::Stopwatch clock;
  while (popup.GetMenuItemCount() > 2) popup.DeleteMenu(2, MF_BYPOSITION);
  popup.AppendMenu(MF_SEPARATOR);
  UINT nLast = 50000;
  AppendBookmarksToMenu(list, &popup, nLast);
  return clock.Ms();
}

// Qt: the same items, cleared and filled directly.
double RebuildQt(QMenu& menu, const CBookmarkList& list) {
  bench::Stopwatch clock;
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
  return clock.Ms();
}

double VersionTrips(DWORD client, HCONV hConv, HSZ hszItem) {
  bench::Stopwatch clock;
  for (int i = 0; i < kRoundTrips; ++i) {
    HDDEDATA h = DdeClientTransaction(nullptr, 0, hConv, hszItem, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
    if (!h) {
      std::printf("version: no answer (%u)\n", DdeGetLastError(client));
      return -1;
    }
    DdeFreeDataHandle(h);
  }
  return clock.Ms();
}

double EchoTrips(QLocalSocket& socket) {
  const QByteArray frame(kFrameBytes, 'x');
  bench::Stopwatch clock;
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
  return clock.Ms();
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

  bench::Table table("web_bookmark_bench");
  table.AddRow("menu rebuild", "a QMenu cleared and filled with the same items", "ms", bench::Better::Lower,
               0, 50.0);
  table.AddRow("1000 Version round trips", "a QLocalSocket echo of a frame of the same size", "ms",
               bench::Better::Lower, 2.0);
  std::printf("%d rounds, who goes first alternating; %s\n", nRounds, bench::ClockName());
  std::vector<double> loads, saves;
  for (int r = 0; r < nRounds; ++r) {
    CBookmarkList list;
    bench::Stopwatch clock;
    list.Load(path.c_str());
    loads.push_back(clock.Ms());
    list.SetChanged();
    clock.Restart();
    list.Save();
    saves.push_back(clock.Ms());
    double menuOurs = 0, menuPeer = 0, tripsOurs = 0, tripsPeer = 0;
    bench::InOrder(
        r,
        [&] {
          menuOurs = RebuildOurs(popup, list);
          tripsOurs = VersionTrips(client, hConv, hszItem);
        },
        [&] {
          menuPeer = RebuildQt(qmenu, list);
          tripsPeer = EchoTrips(echo);
        });
    table.Add("menu rebuild", r, menuOurs, menuPeer);
    table.Add("1000 Version round trips", r, tripsOurs, tripsPeer);
    std::printf("load %.2f ms, save %.2f ms; ", loads.back(), saves.back());
    table.PrintRound(r);
  }
  auto summary = [](const char* name, std::vector<double> v) {
    const double first = v.front();
    std::sort(v.begin(), v.end());
    std::printf("%s (no peer): first %.2f ms, best %.2f ms, median %.2f ms\n", name, first, v.front(),
                v[v.size() / 2]);
  };
  summary("DEFAULT.BMK load", loads);
  summary("DEFAULT.BMK save", saves);
  table.Print();

  DdeDisconnect(hConv);
  DdeUninitialize(client);
  g_DdeServer.Unregister();
  std::filesystem::remove_all(home);
  return 0;
}
