/*
 * Drives the program's news store (CNewsDoc) and NNTP client against the demo news server, with
 * every protocol step started from the report callback of a CNntpReportWnd rather than in sequence
 * here. Ready sends LIST; the group list is written and loaded, then GROUP goes out for each demo
 * group in turn, each 211 reply choosing a header range for XOVER, each merged header file moving
 * on to the next group, and after the last group ARTICLE fetches the full-stop message. A failure
 * text and bDone are shared with the pump loop, which stops on bDone; the checks afterwards read
 * only the store.
 */
#include "tests/demo/driver/NewsCheck.h"

#include <cstdio>
#include <map>
#include <memory>

#include "net/MemStream.h"
#include "net/NntpClient.h"
#include "net/SortedStringList.h"
#include "news/NewsDoc.h"
#include "news/store/NewsGroupItem.h"
#include "platform/core/Home.h"
#include "platform/ui/Wnd.h"
#include "shell/Globals.h"
#include "tests/support/NntpReportWnd.h"
#include "tests/support/Pump.h"

namespace {

constexpr const char kGeneral[] = "wendaro.demo.general";
constexpr const char kBinaries[] = "wendaro.demo.binaries";
constexpr const char kDots[] = "<dots@demo.wendaro.test>";

// Joins the subjects of a group's loaded headers with '|' in m_headers order, so "a|b" means a
// came first; empty when the group has no item.
std::string Subjects(CNewsDoc& doc, CGroupEntry* entry) {
  std::string out;
  CNewsGroupItem* item = doc.GetGroupItem(entry);
  if (!item) return out;
  for (const auto& h : item->m_headers)
    out += std::string(out.empty() ? "" : "|") + std::string(h->GetFieldView(HDR_FIELD_SUBJECT));
  return out;
}

}  // namespace

void CheckDemoNews(const std::function<void(bool, const std::string&)>& check) {
  check(g_NntpHost == "127.0.0.1" && g_NntpPort == 119, "the account service named the news server (" +
                                                            g_NntpHost.str() + ":" +
                                                            std::to_string(g_NntpPort) + ")");
  AfxCreateDirectory(g_DataDir + "NEWS");
  CNewsDoc doc;
  doc.m_nHeaderPromptType = 2;
  CNntpReportWnd owner;
  CNntpClient client(&owner);
  const char* groups[] = {kGeneral, kBinaries};
  size_t next = 0;
  CGroupEntry* entry = nullptr;
  bool bDone = false;
  std::string failure;
  bool bListed = false, bArticle = false;
  // Each case issues the next request, so the order LIST, GROUP, XOVER (per group), ARTICLE is
  // kept by the chain itself; any other report ends the run with its number as the failure.
  owner.onReport = [&](UINT m, void* data) {
    switch (m) {
      case WM_NEWS_READY:
        client.List();
        break;
      case WM_NEWS_LIST_DONE:
        doc.WriteGroupList(static_cast<CSortedStringList*>(data));
        bListed = doc.LoadGroups() == 0;
        client.Group(groups[next]);
        break;
      case WM_NEWS_GROUP_OK: {
        unsigned long count = 0, first = 0, last = 0;
        char name[256] = {};
        // For a reply such as "211 3 1 3 wendaro.demo.general" this yields count 3, first 1, last
        // 3 and the name; a reply that does not match leaves the name empty, so FindGroup finds
        // nothing and the run ends with "no range for ".
        std::sscanf(static_cast<const char*>(data), "211 %lu %lu %lu %255s", &count, &first, &last, name);
        entry = doc.FindGroup(name, nullptr);
        DWORD f = first, l = last;
        // GetHeaderRange may change f and l before XOVER asks for them; a false result ends the
        // run instead of sending a request.
        if (entry && doc.GetHeaderRange(entry, count, &f, &l))
          client.XOver(f, l);
        else
          failure = std::string("no range for ") + name, bDone = true;
        break;
      }
      case WM_NEWS_FILE_DONE:
        doc.MergeHeaderFile(entry, static_cast<const char*>(data));
        ++entry->m_nUseCount;
        doc.LoadGroupHeaders(entry);
        // With two groups, next goes 0, 1 and then 2, which equals the array size, so the article
        // is fetched by message id instead of another GROUP.
        if (++next < std::size(groups))
          client.Group(groups[next]);
        else
          client.Article(kDots);
        break;
      case WM_NEWS_ARTICLE_DONE: {
        CGroupEntry* general = doc.FindGroup(kGeneral, nullptr);
        CNewsGroupItem* item = doc.GetGroupItem(general);
        // The body is stored only under the general group's header whose Message-ID matches, and
        // bArticle needs both the store and the text load to succeed.
        if (item)
          for (const auto& h : item->m_headers)
            if (h->GetFieldView(HDR_FIELD_MESSAGE_ID) == kDots)
              bArticle = doc.StoreArticleBody(general, h->m_nArticle, static_cast<CMemStream*>(data)) &&
                         doc.GetArticleText(h.get(), general);
        bDone = true;
        break;
      }
      default:
        failure = "report " + std::to_string(m);
        bDone = true;
    }
  };
  // When Connect fails, failure is already set, so the pump is skipped and bEnded stays false.
  if (!client.Connect(g_NntpHost, g_NntpPort)) failure = "no connection";
  bool bEnded = failure.empty() && testsupport::PumpUntil([&] { return bDone; }, 60000);
  check(bEnded && failure.empty(), "the news server answered LIST, GROUP, XOVER and ARTICLE " + failure);
  check(bListed && doc.FindGroup(kGeneral, nullptr) && doc.FindGroup(kBinaries, nullptr) &&
            doc.FindGroup("wendaro.demo.test", nullptr),
        "the news server lists the three demo groups");
  CGroupEntry* general = doc.FindGroup(kGeneral, nullptr);
  CArticleThread* welcome = general ? doc.GetThread(0, general) : nullptr;
  check(welcome && welcome->GetArticleCount() == 3,
        "the welcome thread holds three articles: " + (general ? Subjects(doc, general) : std::string()));
  // This buffer holds the text loaded by GetArticleText in the article callback, so it is null or
  // stale unless that step ran.
  const char* text = general ? doc.GetArticleTextBuffer(general) : nullptr;
  check(bArticle && text &&
            std::string(text).find("\r\n.This line began with one full stop.\r\n..This one with two.\r\n") !=
                std::string::npos,
        "the article with full stops arrived as written");
  CGroupEntry* binaries = doc.FindGroup(kBinaries, nullptr);
  std::string parts = binaries ? Subjects(doc, binaries) : std::string();
  // Subjects keeps header order, so both parts must be listed next to each other, part 1 first.
  check(parts.find("picture.gif (1/2)|picture.gif (2/2)") != std::string::npos,
        "the picture's two parts are listed: " + parts);
}
