/*
 * Tests three on-disk stores of the web code: the disk cache of fetched bodies with its QVCACHE
 * index, the visit history in QVHIST, and the table that maps MIME types and extensions to helper
 * actions in QVASSOC. Each fixture points a store at a fresh temporary directory. The cache and
 * history fixtures also swap the clock for a member that each test moves, so eviction order,
 * expiry and stored times are fixed. Golden fixture files pin the exact saved bytes, and damaged
 * copies of them check that a load keeps what it read, renames the file to .bad and returns FALSE.
 * A lowered process file-size limit makes writes fail as on a full disk.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StoreFile.h"
#include "platform/core/Time.h"
#include "tests/support/Fixtures.h"
#include "web/store/HistoryTable.h"
#include "web/store/MapDiskCache.h"
#include "web/store/WebHelperTable.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// The clock value that tests start from; tests step the fixture's now forward from here or set it
// outright.
constexpr time_t kNow = 1500000000;  // July 2017
// Seconds in one day, so expiry thresholds given in days can be placed to the second; kNow - 60 *
// kDay is the exact edge that the expiry test uses.
constexpr DWORD kDay = 86400;

// Writes fail past this many bytes while it lives, as on a full disk.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of ending the
  // test process; the handler it replaces is kept for the destructor.
  explicit FileSizeLimit(rlim_t bytes) : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN)) {
    // Only the soft limit is lowered and the hard limit stays as read, so the destructor can raise
    // the soft limit back without privileges.
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit small = {bytes, m_old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // Puts back both the old limit and the old handler, so writes after the scope are no longer
  // capped.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  void (*m_oldHandler)(int);
  rlimit m_old{};
};

// A name starting with "QV0" (rfind at position 0 is a prefix test) marks a cache body; QVCACHE
// and its .bad copy do not match, so the count is of bodies alone, though a subdirectory with that
// prefix would count too.
int CountCacheFiles(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    n += e.path().filename().string().rfind("QV0", 0) == 0;
  return n;
}

// The fixture's index names its files in /var/cache/wendaro; the cache
// takes only files of its own folder, so the names are placed in dir.
std::string PlacedIn(std::string bytes, const std::string& dir) {
  // This prefix is 19 characters long.
  const std::string from = "/var/cache/wendaro/";
  // Each pass rewrites one occurrence and removes the fixture prefix from it, so the loop ends
  // once no occurrence is left.
  for (size_t at; (at = bytes.find(from)) != std::string::npos;) {
    // The byte just before each path is its one-byte length, which covers the whole path. For
    // example, a length of 31 leaves a 12-character name such as QV00002a.htm after the
    // 19-character prefix.
    const size_t length = static_cast<unsigned char>(bytes[at - 1]);
    const std::string path = dir + "/" + bytes.substr(at + from.size(), length - from.size());
    // The old length byte and path are replaced by a new length byte and the placed path. With dir
    // "/tmp/d" the example becomes 19 bytes; the length is cast to one char, so the placed path
    // must stay under 256 bytes.
    bytes.replace(at - 1, length + 1, std::string(1, static_cast<char>(path.size())) + path);
  }
  return bytes;
}

// The disk cache -------------------------------------------------------------

class DiskCacheTest : public testing::Test {
 protected:
  // The cache reads the time through this hook, so lastUse and freshness follow the now member and
  // a test can move the clock by assigning to it.
  void SetUp() override {
    AfxSetTimeSource([this] { return now; });
    // The cache's index and body files all live in this directory, which is new for each test.
    cache.SetDirectory(dir.Path().c_str());
    // The tests change enabled, limit and modificationCheck after this call and the cache acts on
    // the new values, so these members must outlive the cache's use of them.
    cache.BindSettings(enabled, limit, modificationCheck);
  }
  // Resets the time source so later tests are not left reading a fixture that has been destroyed.
  void TearDown() override { AfxSetTimeSource({}); }

  // Stores a body of size bytes under url, last used at t.
  bool Put(const char* url, DWORD size, DWORD t, const char* type = "text/html", char fill = 'x') {
    // NewFileName picks the next free body name in the directory; Add then writes size bytes of
    // fill to it and returns FALSE if the write fails or the file is refused.
    auto item = std::make_unique<CDiskCacheItem>();
    cache.NewFileName(item->file, "htm");
    item->lastUse = t;
    item->size = size;
    item->mimeType = type;
    const std::string body(size, fill);
    return cache.Add(std::move(item), url, body.data());
  }
  // The URLs, least recently used first.
  std::string Listing() const {
    // Joins the URLs in ForEach order with single spaces, so an empty cache gives "".
    std::string out;
    cache.ForEach(
        [&](const char* url, const CDiskCacheItem&) { out += std::string(out.empty() ? "" : " ") + url; });
    return out;
  }

  // Starts at kNow, so an entry given an earlier lastUse is older than the clock.
  time_t now = kNow;
  int enabled = 1;
  // A limit of 4000 bytes; the eviction cases compare totals against it with the limit inclusive.
  int limit = 4000;
  int modificationCheck = MODCHECK_ONCE_PER_SESSION;
  TempDir dir;
  CMapDiskCache cache;
};

// Loading the golden index, then saving it after deleting the file, must give back the same bytes,
// which checks the read and write formats against each other.
TEST_F(DiskCacheTest, TheIndexMatchesTheGoldenBytes) {
  const std::string golden = PlacedIn(ReadFileBytes(FixturePath("web/QVCACHE")), dir.Path());
  ASSERT_FALSE(golden.empty());
  ASSERT_TRUE(WriteFileBytes(dir.File("QVCACHE"), golden));
  ASSERT_TRUE(cache.Load());
  // Two entries of 2000 and 1000 bytes make up the 3000-byte total below.
  EXPECT_EQ(Listing(), "http://www.tarvix.net/ http://www.tarvix.net/logo.gif");
  EXPECT_EQ(cache.GetTotalBytes(), 3000u);
  // The counter agrees with the logo's file name QV00002b.gif.
  EXPECT_EQ(cache.GetNextFileNumber(), 0x2bu);
  const CDiskCacheItem* logo = cache.Find("http://www.tarvix.net/logo.gif");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->file, CString(dir.File("QV00002b.gif")));
  EXPECT_EQ(logo->serverTime, 900000100u);
  EXPECT_EQ(logo->size, 1000u);
  EXPECT_EQ(logo->mimeType, "image/gif");
  EXPECT_EQ(logo->sessionCount, 0);
  EXPECT_FALSE(cache.Load()) << "an index that holds entries is not loaded again";

  // The file is removed so Save has to write the whole index anew rather than leave the old bytes
  // in place.
  std::filesystem::remove(dir.File("QVCACHE"));
  ASSERT_TRUE(cache.Save());
  EXPECT_EQ(Printable(ReadFileBytes(dir.File("QVCACHE"))), Printable(golden));
}

// Each case starts from Clear and adds its documents in order, then checks which entries survived
// eviction, the byte total, and that the count of body files equals the count of entries.
TEST_F(DiskCacheTest, AddingEvictsTheLeastRecentlyUsedUntilTheDocumentFits) {
  struct PutCase {
    const char* url;
    DWORD size;
    DWORD time;
  };
  struct Case {
    const char* what;
    int limit;
    std::vector<PutCase> puts;
    const char* listing;  // least recently used first
    DWORD total;
  };
  // In the first case a (2000) and b (1000) hold 3000, and adding c (3000) needs 6000, so a, the
  // oldest, goes and 4000 remains. In the third case d needs room for 1000, so b at time 100 goes
  // and c a d is left in order of use. In the fourth case a second add of a raises the total to
  // 3500, above 3000, and still evicts nothing. In the fifth, c alone exceeds 4000, so everything
  // else goes and c is kept. In the last, exactly 3000 fits, so the limit is inclusive.
  const Case cases[] = {
      {"only the older entry goes",
       4000,
       {{"a", 2000, 100}, {"b", 1000, 200}, {"c", 3000, 300}},
       "b c",
       4000},
      {"equal times go in the order they came",
       3000,
       {{"a", 1000, 100}, {"b", 1000, 100}, {"c", 1000, 100}, {"d", 1000, 300}},
       "b c d",
       3000},
      {"newer first in the index, older first out",
       3000,
       {{"a", 1000, 300}, {"b", 1000, 100}, {"c", 1000, 200}, {"d", 1000, 400}},
       "c a d",
       3000},
      {"a second add of a URL evicts nothing",
       3000,
       {{"a", 1000, 100}, {"b", 1000, 150}, {"a", 2500, 200}},
       "b a",
       3500},
      {"a document over the limit empties the cache",
       4000,
       {{"a", 1000, 100}, {"b", 1000, 200}, {"c", 5000, 300}},
       "c",
       5000},
      {"a document that just fits evicts nothing", 3000, {{"a", 1000, 100}, {"b", 2000, 200}}, "a b", 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clear also deletes the body files, so CountCacheFiles starts from zero for each case.
    cache.Clear();
    // The cache reads the bound limit each time, so this assignment takes effect for the Put calls
    // that follow.
    limit = c.limit;
    for (const PutCase& p : c.puts) ASSERT_TRUE(Put(p.url, p.size, p.time));
    EXPECT_EQ(Listing(), c.listing);
    EXPECT_EQ(cache.GetTotalBytes(), c.total);
    EXPECT_EQ(CountCacheFiles(dir.Path()), cache.GetCount()) << "one file per entry, none left over";
  }
}

// A second Put of the same URL rewrites the first entry's file in place and replaces its size,
// type, lastUse and body.
TEST_F(DiskCacheTest, ASecondAddKeepsTheFileAndTakesTheNewBodyAndType) {
  ASSERT_TRUE(Put("http://h/x", 10, 100, "text/plain", 'a'));
  // The name is copied before the second add so the test can check that the same file is reused.
  const CString file = cache.Find("http://h/x")->file;
  ASSERT_TRUE(Put("http://h/x", 20, 200, "text/html", 'b'));
  ASSERT_EQ(cache.GetCount(), 1);
  const CDiskCacheItem* item = cache.Find("http://h/x");
  EXPECT_EQ(item->file, file);
  EXPECT_EQ(item->mimeType, "text/html") << "the type the server sent last";
  EXPECT_EQ(item->lastUse, 200u);
  EXPECT_EQ(cache.GetTotalBytes(), 20u);
  EXPECT_EQ(ReadFileBytes(file.str()), std::string(20, 'b'));
  // The count rises on each add within the session, and with MODCHECK_ONCE_PER_SESSION a copy
  // taken this session counts as fresh.
  EXPECT_EQ(item->sessionCount, 2) << "taken twice this session";
  EXPECT_TRUE(cache.IsFresh(*item));
}

// FindOldest returns the least recently used entry and its URL; Touch moves an entry to the newest
// end and sets lastUse from the clock.
TEST_F(DiskCacheTest, TouchingAndCheckingMoveAnEntryInTheOrderOfUse) {
  ASSERT_TRUE(Put("a", 10, 100));
  ASSERT_TRUE(Put("b", 10, 200));
  CString url;
  ASSERT_NE(cache.FindOldest(url), nullptr);
  EXPECT_EQ(url, "a");
  now = 300;
  // A server time of 0 gives no time, so only the order of use changes.
  cache.Touch("a", 0);
  EXPECT_EQ(cache.Find("a")->lastUse, 300u);
  ASSERT_NE(cache.FindOldest(url), nullptr);
  EXPECT_EQ(url, "b");
  EXPECT_EQ(Listing(), "b a");

  // Under MODCHECK_ALWAYS a copy is never fresh; under MODCHECK_NEVER it always is, read from the
  // bound setting at the moment of the check.
  modificationCheck = MODCHECK_ALWAYS;
  ASSERT_TRUE(Put("c", 10, 400));
  EXPECT_EQ(cache.Find("c")->sessionCount, 0);
  EXPECT_FALSE(cache.IsFresh(*cache.Find("c")));
  modificationCheck = MODCHECK_NEVER;
  EXPECT_TRUE(cache.IsFresh(*cache.Find("c")));
}

// Lookup returns null when the cache is disabled or the URL is absent. When the entry's file has
// gone, it also drops the entry and its bytes from the total.
TEST_F(DiskCacheTest, LookupFindsOnlyWhatIsThereWhileTheCacheIsOn) {
  ASSERT_TRUE(Put("http://h/a", 10, 100));
  ASSERT_TRUE(Put("http://h/b", 30, 100));
  EXPECT_NE(cache.Lookup("http://h/a"), nullptr);
  EXPECT_EQ(cache.Lookup("http://h/c"), nullptr);
  enabled = 0;
  EXPECT_EQ(cache.Lookup("http://h/a"), nullptr) << "the cache is off";
  enabled = 1;
  // A file deleted behind the program's back drops its entry.
  std::filesystem::remove(cache.Find("http://h/b")->file.str());
  EXPECT_EQ(cache.Lookup("http://h/b"), nullptr);
  EXPECT_EQ(cache.Find("http://h/b"), nullptr);
  // Only a's 10 bytes remain once b's 30 are dropped.
  EXPECT_EQ(cache.GetTotalBytes(), 10u);

  CString url;
  CString upper = cache.Find("http://h/a")->file;
  upper.MakeUpper();
  // FindUrlByFile compares file names without regard to letter case, so an upper-cased copy of a's
  // path still finds a.
  EXPECT_TRUE(cache.FindUrlByFile(upper, url)) << "letter case does not count";
  EXPECT_EQ(url, "http://h/a");
  EXPECT_FALSE(cache.FindUrlByFile(dir.File("QV000099.htm").c_str(), url));

  // Removing the last entry deletes its body, leaving no QV0 file.
  cache.Remove("http://h/a");
  EXPECT_TRUE(cache.IsEmpty());
  EXPECT_EQ(cache.GetTotalBytes(), 0u);
  EXPECT_EQ(CountCacheFiles(dir.Path()), 0);
}

// Each case sets the counter and asks for one name. The counter steps before it is used: 0 gives 1
// and 0x29 gives 0x2a. From 0xFFFFFE the next name wraps to 1, and a start at 0xFFFFFF or above
// also gives 1. Taken names are skipped, and when 0xFFFFFE is taken from a start of 0xFFFFFD no
// name is given and the counter is left at 0xFFFFFF. A null or empty extension, or one such as
// "../x", gives a name with no extension.
TEST_F(DiskCacheTest, FileNamesCountOnAndWrapOnce) {
  struct Case {
    DWORD next;
    const char* extension;
    std::vector<const char*> taken;  // files that exist already
    const char* name;                // "" for none
    DWORD nextAfter;
  };
  const Case cases[] = {
      {0, "gif", {}, "QV000001.gif", 1},
      {0x29, nullptr, {}, "QV00002a", 0x2a},
      {0x29, "", {}, "QV00002a", 0x2a},
      {0xFFFFFE, "htm", {}, "QV000001.htm", 1},
      {0xFFFFFE, "htm", {"QV000001.htm"}, "QV000002.htm", 2},
      {0xFFFFFD, "htm", {"QVfffffe.htm"}, "", 0xFFFFFF},
      {0xFFFFFF, "htm", {}, "QV000001.htm", 1},
      {0x12345678, "htm", {}, "QV000001.htm", 1},
      {0, "../x", {}, "QV000001", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    // Files that already exist are made before the case and removed after it, so the cases do not
    // affect one another.
    for (const char* f : c.taken) ASSERT_TRUE(WriteFileBytes(dir.File(f), ""));
    cache.SetNextFileNumber(c.next);
    CString name = "untouched";
    cache.NewFileName(name, c.extension);
    // An empty expected name means NewFileName set the name to "", replacing "untouched".
    EXPECT_EQ(name, *c.name ? dir.File(c.name).c_str() : "");
    EXPECT_EQ(cache.GetNextFileNumber(), c.nextAfter);
    for (const char* f : c.taken) std::filesystem::remove(dir.File(f));
  }
}

TEST_F(DiskCacheTest, AFailedWriteDropsTheEntryAndItsFile) {
  // A high limit keeps eviction out of this test, so any entry that is lost was dropped by a
  // failed write.
  limit = 100000;
  ASSERT_TRUE(Put("http://h/kept", 100, 100));
  ASSERT_TRUE(Put("http://h/x", 100, 100));
  {
    // With a 1024-byte cap, an 8192-byte body cannot be written, while the 100-byte bodies already
    // on disk stay as they are.
    FileSizeLimit full(1024);
    // A failed rewrite of an existing URL drops the old entry and its file as well, not just the
    // new body.
    EXPECT_FALSE(Put("http://h/x", 8192, 200)) << "again, too big for the disk";
    EXPECT_FALSE(Put("http://h/new", 8192, 200));
  }
  EXPECT_EQ(Listing(), "http://h/kept");
  EXPECT_EQ(cache.GetTotalBytes(), 100u);
  EXPECT_EQ(CountCacheFiles(dir.Path()), 1);

  // The item's file is left empty, so Add has no file to write and refuses the item without adding
  // an entry.
  auto item = std::make_unique<CDiskCacheItem>();
  item->size = 5;
  EXPECT_FALSE(cache.Add(std::move(item), "http://h/noname", "12345")) << "no free file name";
  EXPECT_EQ(cache.GetCount(), 1);
}

// Clear deletes the index and every body, resets the file counter to 0, and leaves non-cache files
// in the directory.
TEST_F(DiskCacheTest, ClearDeletesOnlyCacheFiles) {
  ASSERT_TRUE(Put("http://h/a", 10, 100));
  // An index naming a file that is not a cache file (a damaged or planted
  // index): the file is never deleted.
  const std::string precious = dir.File("precious.txt");
  ASSERT_TRUE(WriteFileBytes(precious, "keep"));
  {
    // A second cache in the same directory is given an item whose file is not a cache name; Add
    // refuses it, and Remove must not delete the file either.
    CMapDiskCache planted;
    planted.SetDirectory(dir.Path().c_str());
    auto item = std::make_unique<CDiskCacheItem>();
    item->file = precious.c_str();
    item->size = 4;
    EXPECT_FALSE(planted.Add(std::move(item), "http://evil/", "keep")) << "not a file of the cache";
    planted.Remove("http://evil/");
  }
  EXPECT_EQ(ReadFileBytes(precious), "keep");
  // Saving first puts QVCACHE on disk, so the check below shows that Clear removes it.
  ASSERT_TRUE(cache.Save());
  cache.Clear();
  EXPECT_TRUE(cache.IsEmpty());
  EXPECT_EQ(cache.GetTotalBytes(), 0u);
  EXPECT_EQ(cache.GetNextFileNumber(), 0u);
  EXPECT_EQ(CountCacheFiles(dir.Path()), 0);
  EXPECT_FALSE(AfxFileExists(dir.File("QVCACHE").c_str()));
  EXPECT_EQ(ReadFileBytes(precious), "keep");
}

// A planted or edited index that names files elsewhere: the cache neither
// replaces (a new fetch of the URL) nor deletes (eviction of a huge entry)
// them; the entries are dropped when the index is read.
TEST_F(DiskCacheTest, AnIndexNamingOtherFilesNeverTouchesThem) {
  // A sibling temporary directory; its own name is needed to build a "../" path that climbs out of
  // dir into it.
  TempDir outside;
  const std::string outsideName = std::filesystem::path(outside.Path()).filename().string();
  // The planted entries are a file outside the directory, a cache-style name outside it with a
  // size near the DWORD maximum, a cache-style name reached through "..", a non-cache name inside
  // the directory, and one proper cache file.
  struct Planted {
    const char* url;
    std::string file;
    DWORD size;
  } planted[] = {
      {"http://h/overwrite", outside.File("notes.txt"), 10},
      {"http://h/evict", outside.File("QV000001"), 0xFFFFFFF0u},
      {"http://h/climb", dir.File("../" + outsideName + "/QV000002.htm"), 3},
      {"http://h/not-a-cache-name", dir.File("precious.txt"), 4},
      {"http://h/ok", dir.File("QV000009.htm"), 2},
  };
  // Every named file is written with known bytes, so any later overwrite or deletion would show
  // up.
  for (const Planted& p : planted) ASSERT_TRUE(WriteFileBytes(p.file, "user's"));
  // Each entry its own object: the archive would write one object twice as
  // a reference.
  std::vector<CDiskCacheItem> items(std::size(planted));
  // The index is written by hand in the archive format: the magic, two header DWORDs, the entry
  // count, then a URL and an object for each entry.
  const BOOL bWritten = AfxWriteArchiveFile(dir.File("QVCACHE").c_str(), [&](CArchive& ar) {
    ar << CMapDiskCache::kMagic << DWORD{9} << DWORD{0};
    ar.WriteCount(static_cast<DWORD>(std::size(planted)));
    for (size_t i = 0; i < std::size(planted); ++i) {
      items[i].file = planted[i].file.c_str();
      items[i].size = planted[i].size;
      items[i].lastUse = 100;
      items[i].mimeType = "text/html";
      ar << CString(planted[i].url);
      ar.WriteObject(&items[i]);
    }
  });
  ASSERT_TRUE(bWritten);
  const std::string index = ReadFileBytes(dir.File("QVCACHE"));

  // A load that drops entries counts as damage: it returns FALSE, keeps the proper entry, and
  // leaves the index copied byte for byte as QVCACHE.bad.
  EXPECT_FALSE(cache.Load());
  EXPECT_EQ(Listing(), "http://h/ok");
  EXPECT_EQ(cache.GetTotalBytes(), 2u);
  EXPECT_EQ(ReadFileBytes(dir.File("QVCACHE.bad")), index) << "said once, as for damage, the index kept";
  for (const Planted& p : planted)
    EXPECT_EQ(cache.IsOwnFile(p.file.c_str()), std::string(p.url) == "http://h/ok" ? TRUE : FALSE) << p.file;

  // A new fetch of every planted URL, then one over the limit that evicts
  // everything, then a purge.
  for (const Planted& p : planted) EXPECT_TRUE(Put(p.url, 5, 200)) << p.url;
  // 5000 bytes exceed the default 4000 limit, so every other entry is evicted and its own file
  // deleted.
  EXPECT_TRUE(Put("http://h/huge", 5000, 300));
  EXPECT_EQ(Listing(), "http://h/huge");
  cache.Clear();
  for (const Planted& p : planted) {
    if (std::string(p.url) != "http://h/ok") {
      EXPECT_EQ(ReadFileBytes(p.file), "user's") << p.file;
    }
  }
  EXPECT_FALSE(AfxFileExists(dir.File("QV000009.htm").c_str())) << "the cache's own file goes with its entry";
}

// Two entries naming one file: the second is dropped, whatever URL it
// has, since the body could be either's. Names that share a file number but
// differ in extension or letter case are different files.
TEST_F(DiskCacheTest, EachFileServesOneEntry) {
  // Eight entries of one byte each, checked in the order they are read.
  const struct {
    const char* url;
    const char* file;
  } entries[] = {
      {"http://h/a", "QV000009.htm"}, {"http://h/b", "QV000009.htm"}, {"http://h/c", "QV000009.gif"},
      {"http://h/d", "QV00000a.htm"}, {"http://h/e", "QV00000A.htm"}, {"http://h/a", "QV000010.htm"},
      {"http://h/f", "QV000010.htm"}, {"http://h/g", "QV00000a.htm"},
  };
  // Each entry is its own object, so the archive writes each one in full.
  std::vector<CDiskCacheItem> items(std::size(entries));
  ASSERT_TRUE(AfxWriteArchiveFile(dir.File("QVCACHE").c_str(), [&](CArchive& ar) {
    ar << CMapDiskCache::kMagic << DWORD{0x10} << DWORD{0};
    ar.WriteCount(static_cast<DWORD>(std::size(entries)));
    for (size_t i = 0; i < std::size(entries); ++i) {
      items[i].file = dir.File(entries[i].file).c_str();
      items[i].size = 1;
      ar << CString(entries[i].url);
      ar.WriteObject(&items[i]);
    }
  }));
  // a takes QV000009.htm; b names the same file and is dropped; c's .gif and d's and e's names
  // differing in case are separate files and are kept. The second a is a URL stored twice, and
  // then f and g name files already claimed, so four entries and 4 bytes remain. The load still
  // returns TRUE.
  EXPECT_TRUE(cache.Load());
  // The second entry for http://h/a is dropped as a URL stored twice; its
  // file then serves no other URL either.
  EXPECT_EQ(Listing(), "http://h/a http://h/c http://h/d http://h/e");
  EXPECT_EQ(cache.GetTotalBytes(), 4u);
}

// An index cut inside its second entry: the first entry and its file stay;
// the second entry's file and a file no entry named go, as cache files,
// while other files, folders and what lies below them stay.
TEST_F(DiskCacheTest, ASetAsideIndexTakesTheFilesNoEntryNamesWithIt) {
  // Cutting three bytes leaves the index ending inside its second entry.
  const std::string golden = PlacedIn(ReadFileBytes(FixturePath("web/QVCACHE")), dir.Path());
  ASSERT_TRUE(WriteFileBytes(dir.File("QVCACHE"), golden.substr(0, golden.size() - 3)));
  const std::string first = dir.File("QV00002a.htm");
  // The golden index must name this file, so it is the first entry's body.
  ASSERT_NE(golden.find(first), std::string::npos);
  const struct {
    std::string file;
    bool kept;
  } files[] = {
      {first, true},
      {dir.File("QV00002b.gif"), false},  // the second entry's
      {dir.File("QV0000ff"), false},      // named by no entry
      {dir.File("QV0000FE.html"), false},
      {dir.File("notes.txt"), true},
      {dir.File("QVCACHE.old"), true},
      {dir.File("QV00010"), true},  // five digits: not a cache file's name
      {dir.File("QV000100/QV000101.htm"), true},
  };
  // A directory with a cache-style name, holding a cache-style file, must survive the sweep along
  // with its contents.
  std::filesystem::create_directory(dir.File("QV000100"));
  for (const auto& f : files) ASSERT_TRUE(WriteFileBytes(f.file, "body"));

  // The cut index is renamed to .bad, and cache-style files in the directory that no kept entry
  // names are deleted: QV00002b.gif, QV0000ff and QV0000FE.html. A name with five digits does not
  // count as a cache name.
  EXPECT_FALSE(cache.Load());
  EXPECT_EQ(Listing(), "http://www.tarvix.net/");
  for (const auto& f : files) EXPECT_EQ(AfxFileExists(f.file.c_str()), f.kept ? TRUE : FALSE) << f.file;
  EXPECT_TRUE(AfxDirectoryExists(dir.File("QV000100").c_str()));
  // TakeSetAside returns the path of the renamed index once and then "".
  EXPECT_EQ(cache.TakeSetAside(), CString(dir.File("QVCACHE.bad").c_str()));
  EXPECT_EQ(cache.TakeSetAside(), "") << "told once";

  // A whole index sets nothing aside and removes nothing.
  ASSERT_TRUE(cache.Save());
  // After a whole save, an unnamed cache-style file is added; a load of a whole index does not
  // sweep the directory.
  ASSERT_TRUE(WriteFileBytes(dir.File("QV0000fd"), "body"));
  // The entries are emptied so Load, which refuses a cache already holding entries, will read the
  // file again.
  cache.RemoveAll();
  EXPECT_TRUE(cache.Load());
  EXPECT_TRUE(AfxFileExists(dir.File("QV0000fd").c_str()));
  EXPECT_EQ(cache.TakeSetAside(), "");
}

// A conditional request asks about the copy on the server's own time for
// it, whatever this machine's clock says; showing the copy without asking
// moves only its place in the order of use, and a confirmation keeps the
// time unless it gives one. A saved index keeps the times and the order.
TEST_F(DiskCacheTest, OnlyTheServerRenewsTheTimeACopyIsAskedAbout) {
  // serverTime is set on the item before Add, so the stored time is the server's and not the time
  // of the fetch.
  const auto put = [&](const char* url, DWORD lastUse, DWORD serverTime) {
    auto item = std::make_unique<CDiskCacheItem>();
    cache.NewFileName(item->file, "htm");
    item->lastUse = lastUse;
    item->serverTime = serverTime;
    item->size = 4;
    return cache.Add(std::move(item), url, "body");
  };
  ASSERT_TRUE(put("a", 100, 40));
  ASSERT_TRUE(put("b", 200, 0));
  EXPECT_EQ(cache.Find("a")->serverTime, 40u) << "the server's time, not the fetch's";
  now = 300;
  // NoteUse sets lastUse to the clock (300) and leaves serverTime alone, which moves a after b.
  cache.NoteUse("a");
  EXPECT_EQ(cache.Find("a")->serverTime, 40u);
  EXPECT_EQ(cache.Find("a")->lastUse, 300u);
  EXPECT_EQ(Listing(), "b a");
  now = 400;
  // Touch with a nonzero server time stores it and moves b to the newest end.
  cache.Touch("b", 50);
  EXPECT_EQ(cache.Find("b")->serverTime, 50u);
  EXPECT_EQ(Listing(), "a b");
  now = 500;
  // Touch with 0 moves a to the newest end and keeps its serverTime of 40.
  cache.Touch("a", 0);
  EXPECT_EQ(cache.Find("a")->serverTime, 40u) << "a confirmation without a time keeps the copy's";
  EXPECT_EQ(Listing(), "b a");
  // Adding b again replaces its serverTime with the item's, here 0.
  ASSERT_TRUE(put("b", 600, 0));
  EXPECT_EQ(cache.Find("b")->serverTime, 0u) << "a copy fetched again takes its new time, or none";

  ASSERT_TRUE(cache.Save());
  CMapDiskCache loaded;
  loaded.SetDirectory(dir.Path().c_str());
  // A fresh cache in the same directory reads the saved index; FindOldest on it shows that the
  // saved order of use survives.
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.Find("a")->serverTime, 40u);
  EXPECT_EQ(loaded.Find("b")->serverTime, 0u);
  CString url;
  ASSERT_NE(loaded.FindOldest(url), nullptr);
  EXPECT_EQ(url, "a") << "the saved order of use";
}

// Save returns FALSE and writes nothing when the index is empty or the directory does not exist,
// and it does not create the directory.
TEST_F(DiskCacheTest, NothingToSaveOrNoDirectoryWritesNothing) {
  ASSERT_TRUE(WriteFileBytes(dir.File("QVCACHE"), "keep"));
  EXPECT_FALSE(cache.Save()) << "an empty index";
  EXPECT_EQ(ReadFileBytes(dir.File("QVCACHE")), "keep");
  ASSERT_TRUE(Put("a", 10, 100));
  cache.SetDirectory(dir.File("missing").c_str());
  EXPECT_FALSE(cache.Save());
  EXPECT_FALSE(AfxFileExists(dir.File("missing").c_str()));
}

// The history ----------------------------------------------------------------

class HistoryTest : public testing::Test {
 protected:
  // History visits stamp their time from this hook, so each test sets the now member before each
  // Visit.
  void SetUp() override {
    AfxSetTimeSource([this] { return now; });
    history.SetDirectory(dir.Path().c_str());
  }
  void TearDown() override { AfxSetTimeSource({}); }

  time_t now = kNow;
  TempDir dir;
  CHistoryTable history;
};

// Three visits to one URL and one to another must save to the golden bytes and load back with the
// counts and first times intact.
TEST_F(HistoryTest, TheTableMatchesTheGoldenBytes) {
  const std::string golden = ReadFileBytes(FixturePath("web/QVHIST"));
  ASSERT_FALSE(golden.empty());
  now = 900000000;
  for (int i = 0; i < 3; ++i) history.Visit("http://www.tarvix.net/");
  now = 900000100;
  EXPECT_EQ(history.Visit("http://www.tarvix.net/news.htm"), 1) << "a new URL counts one visit";
  ASSERT_TRUE(history.Save());
  EXPECT_EQ(Printable(ReadFileBytes(dir.File("QVHIST"))), Printable(golden));

  CHistoryTable loaded;
  loaded.SetDirectory(dir.Path().c_str());
  // Expiry type 0 keeps everything, so the loaded table matches what was saved regardless of the
  // days argument.
  ASSERT_TRUE(loaded.Load(0, 60));
  ASSERT_EQ(loaded.GetCount(), 2);
  EXPECT_EQ(loaded.Lookup("http://www.tarvix.net/")->count, 3);
  // The time is still 900000000 after three visits at that clock, so repeated visits at one moment
  // leave it unchanged.
  EXPECT_EQ(loaded.Lookup("http://www.tarvix.net/")->time, 900000000u);
  EXPECT_TRUE(loaded.IsVisited("http://www.tarvix.net/news.htm"));
  EXPECT_FALSE(loaded.IsVisited("http://www.tarvix.net/other.htm"));
  EXPECT_FALSE(loaded.Load(0, 60)) << "a table that holds entries is not loaded again";
}

// Three entries are saved at exactly 60 days old, one second older, and now; each case loads them
// with a different expiry type and age in days.
TEST_F(HistoryTest, ExpiryAtLoadKeepsWhatIsYoungEnoughToTheSecond) {
  struct Case {
    int type;
    int days;
    const char* kept;
  };
  // With a 60-day limit the exact entry stays and the older one goes, so the threshold is
  // inclusive. Type 0 keeps all. A limit of 0 days keeps only today. A limit of 30000 days is
  // 2,592,000,000 seconds, which is more than kNow, so the threshold lies before 1970 and nothing
  // goes.
  const Case cases[] = {
      {1, 60, "exact today"}, {0, 60, "exact older today"},
      {5, 60, "exact today"},                                   // any type but 0 expires
      {1, 0, "today"},        {1, 30000, "exact older today"},  // a threshold before 1970 drops nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.days);
    // A new table for each case, since Load refuses a table that already holds entries.
    CHistoryTable table;
    table.SetDirectory(dir.Path().c_str());
    now = kNow - 60 * kDay;
    table.Visit("exact");
    now = kNow - 60 * kDay - 1;
    table.Visit("older");
    now = kNow;
    table.Visit("today");
    ASSERT_TRUE(table.Save());
    CHistoryTable loaded;
    loaded.SetDirectory(dir.Path().c_str());
    ASSERT_TRUE(loaded.Load(c.type, c.days));
    std::string kept;
    loaded.ForEach(
        [&](const char* url, const CHistoryItem&) { kept += std::string(kept.empty() ? "" : " ") + url; });
    EXPECT_EQ(kept, c.kept);
  }
}

TEST_F(HistoryTest, VisitCountsWrapAndClearDeletesTheFile) {
  // The first visit of a new URL returns 1.
  EXPECT_EQ(history.Visit("http://h/"), 1);
  // Setting the count to 65535 directly means the next visit passes the top of the count.
  history.Lookup("http://h/")->count = 65535;
  now = kNow + 5;
  // The count wraps from 65535 to 0, and the visit's time is still stored.
  EXPECT_EQ(history.Visit("http://h/"), 0) << "the 65536th visit";
  EXPECT_EQ(history.Lookup("http://h/")->time, static_cast<DWORD>(kNow + 5));
  ASSERT_TRUE(history.Save());
  // Clear empties the table and deletes QVHIST.
  history.Clear();
  EXPECT_TRUE(history.IsEmpty());
  EXPECT_FALSE(AfxFileExists(dir.File("QVHIST").c_str()));
  ASSERT_TRUE(WriteFileBytes(dir.File("QVHIST"), "keep"));
  // An empty table returns FALSE from Save and leaves an existing file untouched.
  EXPECT_FALSE(history.Save()) << "an empty table writes nothing";
  EXPECT_EQ(ReadFileBytes(dir.File("QVHIST")), "keep");
}

// The helper associations ----------------------------------------------------

// "type=action:path:ext,ext" of each association, in the table's order.
std::string Listing(const CWebHelperTable& table) {
  // Walks the map with GetStartPosition and GetNextAssoc, so the order is the table's own
  // iteration order.
  std::string out;
  for (POSITION pos = table.GetStartPosition(); pos;) {
    CString type;
    CWebAssociation* a = nullptr;
    table.GetNextAssoc(pos, type, a);
    out += std::string(out.empty() ? "" : " ") + type.c_str() + "=" + std::to_string(a->action) + ":" +
           a->helperPath.c_str() + ":";
    for (int i = 0; i < a->extensions.GetSize(); ++i) out += (i ? "," : "") + a->extensions[i].str();
  }
  return out;
}

class HelperTableTest : public testing::Test {
 protected:
  // Only the directory is set, so a test starts from an empty table until it calls Load.
  void SetUp() override { table.SetDirectory(dir.Path().c_str()); }
  // The qualified call reaches the free Listing function, which this member of the same name would
  // otherwise hide.
  std::string Listing() const { return ::Listing(table); }

  TempDir dir;
  CWebHelperTable table;
};

// The eight built-in associations, all viewed in the browser with no helper path, as a table with
// no file lists them.
constexpr const char kDefaults[] =
    "text/html=0::htm,html text/plain=0::txt image/gif=0::gif image/x-xbitmap=0::xbm "
    "image/jpeg=0::jpg,jpeg,jpe audio/x-wav=0::wav audio/x-aiff=0::aif,aiff,aifc audio/basic=0::au,snd";

// Stored associations must save to the golden bytes; a load keeps the stored ones and adds only
// the built-ins that are missing.
TEST_F(HelperTableTest, TheTableMatchesTheGoldenBytesAndGainsTheBuiltIns) {
  const std::string golden = ReadFileBytes(FixturePath("web/QVASSOC"));
  ASSERT_FALSE(golden.empty());
  // Spaces around the extensions are trimmed, so "htm, html" is stored as htm and html.
  table.SetAssociation("text/html", HELPER_SAVE_TO_DISK, "htm, html", nullptr);
  // An extension with no known type gets a pseudo-type "__/" plus the extension; the listing shows
  // its action as 3, the same number a helper path gives in the list-text test.
  table.SetHelperForExtension(" xyz ", "/usr/bin/xyzview");
  EXPECT_EQ(Listing(), "text/html=1::htm,html __/xyz=3:/usr/bin/xyzview:xyz");
  ASSERT_TRUE(table.Save());
  EXPECT_EQ(Printable(ReadFileBytes(dir.File("QVASSOC"))), Printable(golden));

  CWebHelperTable loaded;
  loaded.SetDirectory(dir.Path().c_str());
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.GetCount(), 9) << "the stored two and the seven missing built-ins";
  EXPECT_EQ(loaded.Lookup("text/html")->action, HELPER_SAVE_TO_DISK) << "a stored association stands";
  EXPECT_EQ(loaded.Lookup("image/gif")->action, HELPER_VIEW_IN_BROWSER);
  EXPECT_EQ(loaded.Lookup("__/xyz")->ddeFlags, 1);

  CWebHelperTable fresh;
  fresh.SetDirectory(dir.File("nothing").c_str());
  // With no file, Load returns FALSE but still fills in the built-ins.
  EXPECT_FALSE(fresh.Load());
  EXPECT_EQ(::Listing(fresh), kDefaults) << "no file: exactly the eight built-ins";
}

// The same type is set five times in turn, so each case builds on the path left by the one before.
TEST_F(HelperTableTest, AssociationsAreSetFromTheListText) {
  struct Case {
    int action;
    const char* list;
    const char* path;
    const char* after;  // the association of image/png
  };
  const std::string tooLong(200, 'q');
  // Leading dots, blanks and empty items are dropped, and letter case is kept. An application
  // action with an empty path is listed as 2, as the prompt action is. A null path keeps the
  // previous path. An empty list leaves no extensions. A 200-character list is cut to
  // kMaxListText.
  const Case cases[] = {
      {HELPER_INVOKE_APPLICATION, " .png , .PNG", "", "image/png=2::png,PNG"},
      {HELPER_INVOKE_APPLICATION, "png", "  /usr/bin/viewer  ", "image/png=3:/usr/bin/viewer:png"},
      {HELPER_SAVE_TO_DISK, "a,,b, ,.c", nullptr, "image/png=1:/usr/bin/viewer:a,b,c"},
      {HELPER_PROMPT, "", nullptr, "image/png=2:/usr/bin/viewer:"},
      {HELPER_VIEW_IN_BROWSER, tooLong.c_str(), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    table.SetAssociation("image/png", c.action, c.list, c.path);
    if (c.after)
      EXPECT_EQ(Listing(), c.after) << c.list;
    else
      EXPECT_EQ(table.Lookup("image/png")->extensions[0].GetLength(), CWebHelperTable::kMaxListText);
  }
}

TEST_F(HelperTableTest, PseudoTypesGiveWayToRealTypes) {
  // Extensions with no known type each get a pseudo-type, listed in the order they were added.
  table.SetHelperForExtension("xyz", "/usr/bin/xyzview");
  table.SetHelperForExtension("abc", "/usr/bin/abcview");
  EXPECT_EQ(Listing(), "__/xyz=3:/usr/bin/xyzview:xyz __/abc=3:/usr/bin/abcview:abc");
  // Storing a pseudo-type back (the preferences do, for each shown type)
  // keeps it.
  table.SetAssociation("__/xyz", HELPER_INVOKE_APPLICATION, "xyz", "/usr/bin/xyzview");
  EXPECT_NE(table.Lookup("__/xyz"), nullptr);
  // A real type listing the extension takes its place.
  table.SetAssociation("application/x-xyz", HELPER_PROMPT, "XYZ", nullptr);
  EXPECT_EQ(table.Lookup("__/xyz"), nullptr);
  // A document of a type without association finds the pseudo-type by its
  // extension, and the association moves under the type.
  CWebAssociation* abc = table.FindForDocument("application/x-abc", "ABC");
  ASSERT_NE(abc, nullptr);
  EXPECT_EQ(abc->helperPath, "/usr/bin/abcview");
  EXPECT_EQ(table.Lookup("__/abc"), nullptr);
  EXPECT_EQ(table.Lookup("application/x-abc"), abc);
  // A type with no association and an unknown or null extension gives null.
  EXPECT_EQ(table.FindForDocument("application/x-none", "none"), nullptr);
  EXPECT_EQ(table.FindForDocument("application/x-none", nullptr), nullptr);
  CString type;
  EXPECT_TRUE(table.FindMimeForExtension("Abc", type));
  EXPECT_EQ(type, "application/x-abc");
}

TEST_F(HelperTableTest, ExtensionsFindTheirTypeAndApplication) {
  // There is no file in the new directory, so Load returns FALSE and the table holds the
  // built-ins.
  ASSERT_FALSE(table.Load());
  // Every row of the built-in table is found, whatever the letter case.
  const char* const builtIns[] = {
      "ai",   "aif",     "aifc", "aiff",  "au",   "avi", "bin",  "bmp",  "cpio", "csh", "dvi",  "eps",
      "exe",  "fif",     "gif",  "gtar",  "gz",   "hqx", "htm",  "html", "ief",  "jpe", "jpeg", "jpg",
      "js",   "latex",   "ls",   "mocha", "mov",  "mpe", "mpeg", "mpg",  "pbm",  "pgm", "pnm",  "ppm",
      "ps",   "qt",      "ras",  "rgb",   "rtf",  "sh",  "shar", "sit",  "snd",  "tar", "tcl",  "tex",
      "texi", "texinfo", "text", "tif",   "tiff", "txt", "wav",  "xbm",  "xpm",  "xwd", "z",    "zip"};
  for (const char* ext : builtIns) {
    CString upper = ext, type;
    upper.MakeUpper();
    // MimeForExtensionBuiltIn is static and matches without regard to case; each listed extension,
    // upper-cased, must be found.
    EXPECT_TRUE(CWebHelperTable::MimeForExtensionBuiltIn(upper, type)) << ext;
  }
  struct Case {
    const char* ext;
    const char* builtIn;  // null: not in the table
  };
  const Case cases[] = {
      {"JPG", "image/jpeg"}, {"bmp", "image/x-MS-bmp"}, {"Z", "application/x-compress"}, {"png", nullptr},
      {"", nullptr},         {"zzz", nullptr}};
  // On a miss the type argument is left as "untouched", and an empty extension is a miss.
  for (const Case& c : cases) {
    CString type = "untouched";
    EXPECT_EQ(CWebHelperTable::MimeForExtensionBuiltIn(c.ext, type), c.builtIn != nullptr) << c.ext;
    EXPECT_EQ(type, c.builtIn ? c.builtIn : "untouched") << c.ext;
  }

  // Binding known extensions joins their type's association; unknown ones
  // get a pseudo-type. Clearing leaves the browser's own types viewed.
  table.SetHelperForExtension("TXT", "/opt/editor");
  table.SetHelperForExtension("tar", "/opt/unpack");
  table.SetHelperForExtension("mp3", "/opt/player");
  EXPECT_EQ(table.Lookup("text/plain")->action, HELPER_INVOKE_APPLICATION);
  EXPECT_EQ(table.Lookup("text/plain")->extensions.GetSize(), 1) << "txt is there already";
  EXPECT_NE(table.Lookup("application/x-tar"), nullptr);
  CString path;
  EXPECT_TRUE(table.FindHelperForExtension("txt", path));
  EXPECT_EQ(path, "/opt/editor");
  std::vector<std::string> walked;
  CString extensions;
  // FindFirstHelper and GetNextHelper visit only the associations that invoke an application, in
  // the order they were bound, giving each one's extensions and path.
  for (POSITION pos = table.FindFirstHelper(); pos;) {
    pos = table.GetNextHelper(pos, extensions, path);
    walked.push_back(extensions.str() + " " + path.str());
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"txt /opt/editor", "tar /opt/unpack", "mp3 /opt/player"}));

  // Clearing trims spaces. A type the browser shows itself goes back to being viewed in the
  // browser and keeps its path, while another type falls back to prompting.
  table.ClearHelperForExtension(" txt ");
  table.ClearHelperForExtension("tar");
  EXPECT_EQ(table.Lookup("text/plain")->action, HELPER_VIEW_IN_BROWSER);
  EXPECT_EQ(table.Lookup("text/plain")->helperPath, "/opt/editor") << "the path stays";
  EXPECT_EQ(table.Lookup("application/x-tar")->action, HELPER_PROMPT);
  EXPECT_FALSE(table.FindHelperForExtension("txt", path));
  ASSERT_NE(table.FindFirstHelper(), nullptr);
  // Only mp3 is still bound, so the walk has one step and then returns null.
  EXPECT_EQ(table.GetNextHelper(table.FindFirstHelper(), extensions, path), nullptr);
  EXPECT_EQ(extensions, "mp3");
}

// All three files --------------------------------------------------------------

// One store as the damage tests see it: loads from a directory and lists
// what it holds.
struct StoreKind {
  // The store's file name in the directory.
  const char* file;
  // The class name stored in the file, which the damage cases search for to change the class and
  // schema bytes.
  const char* className;
  // Loads a store from the directory, sets *pWhole to Load's result and returns a short listing to
  // compare.
  std::function<std::string(const std::string& dir, BOOL* pWhole)> load;
};

// The listing is the byte total followed by the URLs in order of use.
std::string LoadCache(const std::string& dir, BOOL* pWhole) {
  CMapDiskCache cache;
  cache.SetDirectory(dir.c_str());
  *pWhole = cache.Load();
  std::string out = std::to_string(cache.GetTotalBytes());
  cache.ForEach([&](const char* url, const CDiskCacheItem&) { out += std::string(" ") + url; });
  return out;
}

std::string LoadHistory(const std::string& dir, BOOL* pWhole) {
  CHistoryTable history;
  history.SetDirectory(dir.c_str());
  // An expiry of a day would drop every entry of the fixture: it runs only
  // after a whole read.
  *pWhole = history.Load(1, 1);
  // The listing is the entry count followed by the URLs.
  std::string out = std::to_string(history.GetCount());
  history.ForEach([&](const char* url, const CHistoryItem&) { out += std::string(" ") + url; });
  return out;
}

std::string LoadAssociations(const std::string& dir, BOOL* pWhole) {
  CWebHelperTable table;
  table.SetDirectory(dir.c_str());
  *pWhole = table.Load();
  // The listing is the count, with text/html's action and the __/xyz pseudo-type appended when
  // present.
  std::string out = std::to_string(table.GetCount());
  if (table.Lookup("text/html")) out += " html=" + std::to_string(table.Lookup("text/html")->action);
  if (table.Lookup("__/xyz")) out += " xyz";
  return out;
}

// For each store, each damaged copy of the golden file is written in turn; a load must keep what
// came before the damage, return FALSE, and leave the exact bytes in .bad with the original file
// gone.
TEST(WebStoreFiles, DamagedFilesKeepWhatWasReadAndAreSetAside) {
  struct Expected {
    const char* whole;  // the listing after each kind of file
    const char* wrongMagic;
    const char* cutInSecond;
    const char* wrongClass;
  };
  const struct {
    StoreKind store;
    Expected expected;
  } stores[] = {
      {{"QVCACHE", "CDiskCacheItem", LoadCache},
       {"3000 http://www.tarvix.net/ http://www.tarvix.net/logo.gif", "0", "2000 http://www.tarvix.net/",
        "0"}},
      {{"QVHIST", "CHistoryItem", LoadHistory}, {"0", "0", "1 http://www.tarvix.net/", "0"}},
      {{"QVASSOC", "CWebAssociation", LoadAssociations},
       {"9 html=1 xyz", "8 html=0", "8 html=1", "8 html=0"}},
  };
  TempDir dir;
  for (const auto& s : stores) {
    SCOPED_TRACE(s.store.file);
    const std::string golden =
        PlacedIn(ReadFileBytes(FixturePath(std::string("web/") + s.store.file)), dir.Path());
    ASSERT_FALSE(golden.empty());
    std::string wrongClass = golden;
    // XOR with 0x20 flips the letter case of the second character of the class name, so the stored
    // name matches no known class.
    wrongClass[wrongClass.find(s.store.className) + 1] ^= 0x20;
    std::string wrongSchema = golden;
    // The byte four before the class name is set to 1, which the cases below label a schema other
    // than 0.
    wrongSchema[wrongSchema.find(s.store.className) - 4] = 1;
    const struct {
      const char* what;
      std::string bytes;
      const char* listing;
    } cases[] = {
        {"whole", golden, s.expected.whole},
        {"wrong magic", std::string("\x32\x75\x00\x00", 4) + golden.substr(4), s.expected.wrongMagic},
        {"cut inside the second entry", golden.substr(0, golden.size() - 3), s.expected.cutInSecond},
        {"an unknown class", wrongClass, s.expected.wrongClass},
        {"a schema other than 0", wrongSchema, s.expected.wrongClass},
        {"empty", "", s.expected.wrongMagic},
    };
    const std::string path = dir.File(s.store.file);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Removing any earlier .bad means the check below reads this case's bytes.
      std::filesystem::remove(path + ".bad");
      ASSERT_TRUE(WriteFileBytes(path, c.bytes));
      BOOL bWhole = FALSE;
      EXPECT_EQ(s.store.load(dir.Path(), &bWhole), c.listing);
      const bool damaged = std::string(c.what) != "whole";
      EXPECT_EQ(bWhole, !damaged);
      if (damaged) {
        EXPECT_EQ(ReadFileBytes(path + ".bad"), c.bytes);
        EXPECT_FALSE(AfxFileExists(path.c_str()));
      }
    }
    // A file that cannot be opened is left where it is.
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".bad");
    // A directory at the store's path cannot be opened as a file, so the load fails without
    // renaming anything.
    std::filesystem::create_directory(path);
    BOOL bWhole = TRUE;
    s.store.load(dir.Path(), &bWhole);
    EXPECT_FALSE(bWhole);
    EXPECT_TRUE(AfxDirectoryExists(path.c_str()));
    EXPECT_FALSE(AfxFileExists((path + ".bad").c_str()));
    std::filesystem::remove(path);
  }
  // Nor is it overwritten, though the table holds the built-ins.
  std::filesystem::create_directory(dir.File("QVASSOC"));
  CWebHelperTable table;
  table.SetDirectory(dir.Path().c_str());
  // With QVASSOC a directory, the table falls back to its eight built-ins, and Save refuses to
  // write over the directory.
  EXPECT_FALSE(table.Load());
  EXPECT_EQ(table.GetCount(), 8);
  EXPECT_FALSE(table.Save());
}

// Each store is filled with 100 entries so its saved file passes 1024 bytes. Under a 1024-byte
// cap, Save must return FALSE and leave the old file; with no cap it must succeed.
TEST(WebStoreFiles, ASaveThatCannotBeWrittenWhollyKeepsTheOldFile) {
  TempDir dir;
  // History visits take their times from this clock; the hook is reset at the end of the test.
  AfxSetTimeSource([] { return kNow; });
  CMapDiskCache cache;
  CHistoryTable history;
  CWebHelperTable helpers;
  cache.SetDirectory(dir.Path().c_str());
  history.SetDirectory(dir.Path().c_str());
  helpers.SetDirectory(dir.Path().c_str());
  // Loading first gives the table its built-ins alongside the bindings added below.
  helpers.Load();
  for (int i = 0; i < 100; ++i) {
    const std::string url = "http://www.tarvix.net/page" + std::to_string(i) + ".htm";
    auto item = std::make_unique<CDiskCacheItem>();
    cache.NewFileName(item->file, "htm");
    item->size = 1;
    ASSERT_TRUE(cache.Add(std::move(item), url.c_str(), "x"));
    history.Visit(url.c_str());
    helpers.SetHelperForExtension(("x" + std::to_string(i)).c_str(), "/usr/bin/viewer");
  }
  const struct {
    const char* file;
    std::function<BOOL()> save;
  } stores[] = {{"QVCACHE", [&] { return cache.Save(); }},
                {"QVHIST", [&] { return history.Save(); }},
                {"QVASSOC", [&] { return helpers.Save(); }}};
  for (const auto& s : stores) {
    SCOPED_TRACE(s.file);
    // The three-byte "old" file shows whether a failed save left the previous file as it was.
    ASSERT_TRUE(WriteFileBytes(dir.File(s.file), "old"));
    BOOL bSaved = TRUE;
    {
      FileSizeLimit full(1024);
      bSaved = s.save();
    }
    EXPECT_FALSE(bSaved);
    EXPECT_EQ(ReadFileBytes(dir.File(s.file)), "old");
    EXPECT_TRUE(s.save()) << "with room again";
    // A size past 1024 shows that the full save would have exceeded the cap.
    EXPECT_GT(ReadFileBytes(dir.File(s.file)).size(), 1024u);
  }
  AfxSetTimeSource({});
}

}  // namespace
