// The news window's panes beside plain Qt views holding the same rows, in
// the same run, rounds interleaved and alternating who goes first:
//
//   group pane fill     150,000 groups shown in the group pane (all groups)
//                       until painted; beside a QTreeView over a
//                       QStandardItemModel filled with the same row texts
//                       and pictures;
//   group pane scroll   both scrolled to the last row and painted;
//   header reload       a 200,000-article group's header file read back and
//                       threaded, as a click on the group does; beside the
//                       same file read, parsed and threaded plainly;
//   header pane fill    the header pane rebuilt to its first painted row;
//                       beside the QTreeView filled with the same rows;
//   header pane scroll  both scrolled to the last row and painted;
//   article pane        a 1 MB article shown in the article pane until
//                       its whole text is laid out and painted; beside
//                       QTextEdit::setPlainText of the same text in a
//                       QTextEdit of the pane's size and body font, laid
//                       out whole and painted too.
//
// Before any clock starts, the set-up checks that both sides got what they
// are to show (the rows, the article's characters, the font ours shows it
// in) and says on stderr what they got; a row whose input is missing is not
// timed, and its closing lines and RESULT line say what is missing.
//
// Prints every round, then each row's first, best and median rounds with the
// ratio ours / Qt (below 1.0: ours is faster) and a RESULT line per row.
//
//   news_panes_bench [rounds] [articles] [groups]

#include <QApplication>
#include <QFontInfo>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/BenchHome.h"
#include "bench/Rounds.h"
#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsGroupView.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsView.h"
#include "news/store/NewsGroupItem.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

namespace {

class CApp : public CSuiteAppBase {
 public:
  CApp() : CSuiteAppBase("Wendaro") {}
};

QWidget* WidgetOf(CWnd* pWnd) { return pWnd ? AfxWidgetFromHandle(pWnd->m_hWnd) : nullptr; }

// Threads of up to eight articles: a start and replies that name it.
CArticleHeaderList MakeHeaders(DWORD nCount) {
  std::mt19937 rng(7);
  CArticleHeaderList list;
  list.reserve(nCount);
  for (DWORD n = 1; n <= nCount; ++n) {
    const DWORD root = n - ((n - 1) % 8);
    auto h = std::make_unique<CArticleHeader>();
    h->m_nArticle = n;
    const std::string id = "<" + std::to_string(n) + "@bench.example>";
    const std::string from = "Poster " + std::to_string(rng() % 5000) + " <p@example.org>";
    const std::string subject =
        (n == root ? "" : "Re: ") + std::string("Topic number ") + std::to_string(root);
    const std::string lines = std::to_string(5 + rng() % 200);
    const std::string refs = n == root ? "" : "<" + std::to_string(root) + "@bench.example>";
    const std::string_view fields[HDR_FIELD_COUNT] = {id, from, subject, lines, refs, ""};
    h->SetFields(fields);
    list.push_back(std::move(h));
  }
  return list;
}

// The peer of a reload, doing the same work plainly and efficiently: the
// group's header file read whole in one read and its records parsed in place
// (the layout the store writes: a 12-byte file header, then per article its
// number, record length, flags, attachment name and six fields, each with a
// 16-bit length; the fields kept as views of the file's bytes), then
// threaded: a hash of ids, each reply hung under the article its last
// reference names, roots in order. Answers the roots, 0 when the file could
// not be read.
size_t PlainReloadThreads(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return 0;
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || bytes.size() < 12) return 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  auto word = [data](size_t at) { return static_cast<size_t>(data[at] | data[at + 1] << 8); };
  struct Plain {
    uint32_t article = 0;
    std::string_view fields[HDR_FIELD_COUNT];
  };
  std::vector<Plain> headers;
  headers.reserve(bytes.size() / 64);
  constexpr size_t kPrefix = 4 + 2 + 4 + 13;
  for (size_t pos = 12; pos + kPrefix <= bytes.size();) {
    const size_t end = pos + 6 + word(pos + 4);
    if (end > bytes.size()) break;
    Plain& h = headers.emplace_back();
    std::memcpy(&h.article, data + pos, 4);
    size_t at = pos + kPrefix;
    for (std::string_view& field : h.fields) {
      if (at + 2 > end) break;
      const size_t len = word(at);
      at += 2;
      if (at + len > end) break;
      field = std::string_view(bytes.data() + at, len);
      at += len;
    }
    pos = end;
  }
  std::unordered_map<std::string_view, size_t> byId;
  byId.reserve(headers.size());
  for (size_t i = 0; i < headers.size(); ++i) byId.emplace(headers[i].fields[HDR_FIELD_MESSAGE_ID], i);
  std::vector<std::vector<size_t>> children(headers.size());
  std::vector<size_t> roots;
  for (size_t i = 0; i < headers.size(); ++i) {
    const std::string_view refs = headers[i].fields[HDR_FIELD_REFERENCES];
    const size_t at = refs.rfind('<');
    auto it = at == std::string_view::npos ? byId.end() : byId.find(refs.substr(at));
    if (it != byId.end())
      children[it->second].push_back(i);
    else
      roots.push_back(i);
  }
  return roots.size();
}

// A QTreeView over a QStandardItemModel, as plain Qt shows a list.
struct QtList {
  QTreeView view;
  QStandardItemModel model;
  explicit QtList(const QFont& font) {
    view.setHeaderHidden(true);
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setFont(font);
    view.resize(400, 500);
    view.setModel(&model);
    view.show();
  }
  ~QtList() { model.removeRows(0, model.rowCount()); }
  void Fill(const std::vector<QString>& texts, const QIcon& icon) {
    QList<QStandardItem*> items;
    items.reserve(static_cast<int>(texts.size()));
    for (const QString& s : texts) items.append(new QStandardItem(icon, s));
    model.invisibleRootItem()->appendRows(items);
  }
};

// Says so when a text pane's clock stopped before its text was laid out.
void CheckLaidOut(const char* side, QWidget* pane) {
  if (const int n = BenchBlocksNotLaidOut(pane))
    std::fprintf(stderr, "%s: %d lines of the article not laid out when the clock stopped\n", side, n);
}

std::vector<QString> Texts(CPCTreeView* pane) {
  std::vector<QString> texts;
  for (int i = 0; i < pane->GetNodeCount(); ++i)
    texts.push_back(QString::fromLatin1(pane->GetTextAtIndex(i)));
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  const std::string home = StartWindowBench(argc, argv, "news_panes_bench", rounds);
  if (home.empty()) return 1;
  const CBenchDirRemover removeHome(home);
  // The news files go under the program directory too.
  g_DataDir = g_ExeDir;
  const DWORD nArticles = argc > 2 ? static_cast<DWORD>(std::atoi(argv[2])) : 200000;
  const int nGroups = argc > 3 ? std::atoi(argv[3]) : 150000;
  auto boxes = std::make_unique<CMessageBoxScript>();
  auto app = std::make_unique<CApp>();
  app->m_strLoginName = "jdoe";
  auto* pMain = new CMDIFrameWnd;
  pMain->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 760));
  app->m_pMainWnd = pMain;
  pMain->ShowWindow(SW_SHOW);
  app->m_pNewsTemplate = new CMultiDocTemplate(128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsMDIChildWnd),
                                               RUNTIME_CLASS(CNewsView));
  app->AddDocTemplate(app->m_pNewsTemplate);
  auto* doc = dynamic_cast<CNewsDoc*>(app->m_pNewsTemplate->OpenDocumentFile(nullptr));
  CNewsMDIChildWnd* frame = nullptr;
  if (doc) {
    POSITION pos = doc->GetFirstViewPosition();
    if (CView* pView = doc->GetNextView(pos))
      frame = dynamic_cast<CNewsMDIChildWnd*>(pView->GetParentFrame());
  }
  if (!frame || !frame->GetGroupView() || !frame->GetHeaderView() || !frame->GetArticleView()) {
    std::fprintf(stderr, "news_panes_bench: the news window did not open\n");
    return 1;
  }
  frame->MDIMaximize();
  CNewsGroupView* groups = frame->GetGroupView();
  CArticleHeaderView* headers = frame->GetHeaderView();
  CNewsView* article = frame->GetArticleView();
  QWidget* groupWidget = WidgetOf(groups);
  QWidget* headerWidget = WidgetOf(headers);
  QWidget* articleWidget = WidgetOf(article);

  // The groups, untimed. Added in order, so that each lands at the end of
  // the sorted array instead of moving the ones after it.
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(nGroups));
  for (int i = 0; i < nGroups; ++i)
    names.push_back("comp.bench.h" + std::to_string(i % 97) + ".group" + std::to_string(100000 + i));
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) doc->AddGroup(name.c_str());
  // The big group's header file, written once. Named to sort in the middle:
  // filling the group pane makes its first row current, which must not be
  // this group.
  CGroupEntry* big = doc->AddGroup("comp.bench.h50.big");
  doc->ToggleSubscription(big);
  CNewsGroupItem* item = doc->GetGroupItem(big);
  if (item->m_nGroupId == 0) item->m_nGroupId = doc->NewGroupId();
  const CArticleHeaderList source = MakeHeaders(nArticles);
  if (!item->WriteHeaderFile(source, item->m_nGroupId)) {
    std::fprintf(stderr, "news_panes_bench: the header file was not written\n");
    return 1;
  }
  const std::string headerPath = item->GetHeaderPath().str();

  // The rows ours shows, for the Qt lists (untimed): the group pane filled
  // first, as it makes its first row current; then the big group made
  // current, read and threaded.
  groups->ShowMode(CNewsGroupView::modeAll, TRUE);
  const std::vector<QString> groupTexts = Texts(groups);
  frame->SetCurrentGroup(big);
  doc->ReloadGroup(big);

  // A 1 MB article, stored as the first article's body.
  std::string text =
      "From: Poster <p@example.org>\r\nSubject: Topic number 1\r\nNewsgroups: comp.bench.h50.big\r\n\r\n";
  for (int n = 0; text.size() < 1024 * 1024; ++n)
    text += "Line " + std::to_string(n) +
            " of a long article, quoting > a few words and a link http://example.org/\r\n";
  std::ofstream(home + "/ARTICLE.TMP", std::ios::binary) << text;
  // The mark goes to the header file too, so every reload keeps it.
  const BOOL bStored = doc->StoreArticleBody(big, 1, nullptr) && item->MarkBodyStoredInFile(1);
  if (!bStored || !doc->GetArticleText(doc->FindArticle(big, 1), big)) {
    std::fprintf(stderr, "news_panes_bench: the article was not stored\n");
    return 1;
  }
  const QString plain = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));

  // The window laid out and painted once, as the Qt views are before their
  // clocks start.
  BenchSettle(WidgetOf(frame));
  headers->RebuildHeaders();
  const std::vector<QString> headerTexts = Texts(headers);
  QPixmap picture(16, 16);
  picture.fill(Qt::darkGreen);
  const QIcon icon(picture);
  const QFont font = groupWidget->font();
  // Qt's article pane gets the size of ours and the font ours shows the
  // body in, so that both lay out the same lines.
  article->ShowArticleText(big);
  BenchSettleText(articleWidget);
  const long shownChars = article->GetRichEditCtrl().GetTextLength();
  QFont articleFont = articleWidget->font();
  bool bFontShown = false;
  if (QTextDocument* shown = BenchTextDocument(articleWidget)) {
    const QTextBlock middle = shown->findBlockByNumber(shown->blockCount() / 2);
    if (!middle.begin().atEnd()) {
      articleFont = middle.begin().fragment().charFormat().font();
      bFontShown = true;
    }
  }
  const QSize articleSize = articleWidget->size();
  article->ClearArticle();

  // Both sides must get what they are to show: a row whose input is
  // missing on either side is not timed, and says what is missing.
  std::map<std::string, std::string> missing;
  const size_t nThreads = static_cast<size_t>(std::max(0, doc->GetThreadCount(big)));
  if (groupTexts.size() != static_cast<size_t>(nGroups) + 1) {
    const std::string why = "the group pane shows " + std::to_string(groupTexts.size()) + " of " +
                            std::to_string(nGroups + 1) + " groups";
    missing["group pane fill"] = missing["group pane scroll"] = why;
  }
  if (item->m_headers.size() != nArticles || PlainReloadThreads(headerPath) == 0)
    missing["header reload"] = "the group holds " + std::to_string(item->m_headers.size()) + " of " +
                               std::to_string(nArticles) + " articles";
  if (nThreads == 0 || headerTexts.size() != nThreads) {
    const std::string why = "the header pane shows " + std::to_string(headerTexts.size()) + " rows of " +
                            std::to_string(nThreads) + " threads";
    missing["header pane fill"] = missing["header pane scroll"] = why;
  }
  // The peer takes the font from the text ours shows: without it, it would
  // lay out in the application's default font instead.
  if (shownChars < static_cast<long>(text.size() / 2) || !bFontShown)
    missing["article pane 1 MB"] = "the article pane shows " + std::to_string(shownChars) +
                                   " characters of " + std::to_string(text.size()) +
                                   " bytes, so QTextEdit gets no font of it";
  std::fprintf(
      stderr,
      "fed: group panes %zu rows each (ours, QTreeView); header panes %zu rows each from %zu articles "
      "(ours, QTreeView); article panes %ld characters (ours) and %zu bytes (QTextEdit), both in %s "
      "%d px\n",
      groupTexts.size(), headerTexts.size(), item->m_headers.size(), shownChars, text.size(),
      qPrintable(QFontInfo(articleFont).family()), QFontInfo(articleFont).pixelSize());
  for (const auto& [row, why] : missing)
    std::fprintf(stderr, "not timed: %s: %s\n", row.c_str(), why.c_str());

  bench::Table table("news_panes_bench");
  table.AddRow("group pane fill", "QTreeView", "ms", bench::Better::Lower, 1.0);
  table.AddRow("group pane scroll", "QTreeView", "ms", bench::Better::Lower, 1.0);
  table.AddRow("header reload", "plain read, parse and threading", "ms", bench::Better::Lower);
  table.AddRow("header pane fill", "QTreeView", "ms", bench::Better::Lower, 1.0);
  table.AddRow("header pane scroll", "QTreeView", "ms", bench::Better::Lower, 1.0);
  table.AddRow("article pane 1 MB", "QTextEdit", "ms", bench::Better::Lower, 1.0);
  for (const auto& [row, why] : missing) table.Refuse(row, why);
  const bool bGroups = !table.Refused("group pane fill");
  const bool bReload = !table.Refused("header reload");
  const bool bHeaders = !table.Refused("header pane fill");
  const bool bArticle = !table.Refused("article pane 1 MB");
  std::printf(
      "news_panes_bench: %d groups, %u articles in %zu rows, %zu-byte article; %d rounds, interleaved (%s)\n",
      static_cast<int>(groupTexts.size()), static_cast<unsigned>(nArticles), headerTexts.size(), text.size(),
      rounds, bench::ClockName());
  std::printf("article panes: %dx%d, %s %g pt, the whole text laid out inside the clock\n",
              articleSize.width(), articleSize.height(), qPrintable(articleFont.family()),
              articleFont.pointSizeF());

  for (int r = 0; r < rounds; ++r) {
    std::map<std::string, double> o, q;
    auto ours = [&] {
      if (bGroups) {
        // No group current: the fill makes its first row current, as at
        // the window's opening.
        frame->SetCurrentGroup(nullptr);
        groups->DeleteAllNodes();
        headers->ClearHeaders();
        article->ClearArticle();
        BenchSettle(groupWidget);
        bench::Stopwatch clock;
        groups->ShowMode(CNewsGroupView::modeAll, TRUE);
        BenchSettle(groupWidget);
        o["group pane fill"] = clock.Ms();
        groups->SetCaretIndex(groups->GetNodeCount() - 1);
        BenchSettle(groupWidget);
        o["group pane scroll"] = clock.Ms();
        if (groups->GetTopIndex() < groups->GetNodeCount() - 60)
          std::fprintf(stderr, "groups did not scroll\n");
      }
      frame->SetCurrentGroup(big);
      headers->ClearHeaders();
      BenchSettle(headerWidget);
      bench::Stopwatch clock;
      doc->ReloadGroup(big);
      o["header reload"] = clock.Ms();
      if (bHeaders) {
        headers->RebuildHeaders();
        BenchSettle(headerWidget);
        o["header pane fill"] = clock.Ms();
        if (headers->GetNodeCount() != static_cast<int>(headerTexts.size()))
          std::fprintf(stderr, "the header pane shows %d rows\n", headers->GetNodeCount());
        headers->SetCaretIndex(headers->GetNodeCount() - 1);
        BenchSettle(headerWidget);
        o["header pane scroll"] = clock.Ms();
      }
      if (bArticle) {
        doc->GetArticleText(doc->FindArticle(big, 1), big);
        article->ClearArticle();
        BenchSettle(articleWidget);
        clock.Restart();
        article->ShowArticleText(big);
        BenchSettleText(articleWidget);
        o["article pane 1 MB"] = clock.Ms();
        CheckLaidOut("ours", articleWidget);
        if (article->GetRichEditCtrl().GetTextLength() < shownChars)
          std::fprintf(stderr, "the article pane shows %ld characters\n",
                       article->GetRichEditCtrl().GetTextLength());
      }
    };
    auto peer = [&] {
      // Filled, painted, scrolled to the end and painted.
      auto fillAndScroll = [&](const std::vector<QString>& texts, const char* fill, const char* scroll) {
        QtList list(font);
        BenchSettle(&list.view);
        bench::Stopwatch clock;
        list.Fill(texts, icon);
        BenchSettle(&list.view);
        q[fill] = clock.Ms();
        list.view.scrollToBottom();
        BenchSettle(&list.view);
        q[scroll] = clock.Ms();
      };
      if (bGroups) fillAndScroll(groupTexts, "group pane fill", "group pane scroll");
      if (bReload) {
        bench::Stopwatch clock;
        const size_t threads = PlainReloadThreads(headerPath);
        q["header reload"] = clock.Ms();
        if (threads == 0) std::fprintf(stderr, "no threads\n");
      }
      if (bHeaders) fillAndScroll(headerTexts, "header pane fill", "header pane scroll");
      if (bArticle) {
        QTextEdit edit;
        edit.setReadOnly(true);
        edit.setFont(articleFont);
        edit.resize(articleSize);
        edit.show();
        BenchSettle(&edit);
        bench::Stopwatch clock;
        edit.setPlainText(plain);
        BenchSettleText(&edit);
        q["article pane 1 MB"] = clock.Ms();
        CheckLaidOut("QTextEdit", &edit);
      }
    };
    bench::InOrder(r, ours, peer);
    for (const auto& [name, ms] : o)
      if (!table.Refused(name)) table.Add(name, r, ms, q[name]);
    table.PrintRound(r);
  }
  table.Print();
  pMain->DestroyWindow();
  return 0;
}
