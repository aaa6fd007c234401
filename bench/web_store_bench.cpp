// The disk cache index (QVCACHE) and the history (QVHIST) with 100,000
// entries each, beside SQLite doing the same work on one table indexed by
// time, in the same run. The two take turns round by round (which goes
// first alternates), timed on the clock bench/Rounds.h chooses; every round
// is printed, then each step's first, best and median round with the ratio
// ours / SQLite (below 1.0: ours is faster) and a RESULT line per step.
//
// The steps, for ours and for SQLite:
//   load       read the whole store: ours parses its file into the index;
//              SQLite opens the database and reads every row
//   lookups    100,000 lookups in random order; the cache's include the
//              check that the cache file is still there (a stat), on both
//   save       write the whole store: ours replaces its file; SQLite
//              replaces every row in one transaction
//   evict 5k, evict 50k
//              (cache) one small document added with the limit set so that
//              5,000, then 50,000 more, least recently used entries and
//              their files go: linear in what is removed means the second
//              costs about ten times the first
//   expire 50k (history) expiry that drops the older half
//
// Everything lives in /dev/shm when there is one, so the disk is not
// measured. SQLite comes from Debian's libsqlite3-dev; without it only our
// figures are printed.
//
//   web_store_bench [rounds]   (default 5)

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef WENDARO_HAVE_SQLITE3
#include <sqlite3.h>
#endif

#include "bench/Rounds.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/Time.h"
#include "web/store/HistoryTable.h"
#include "web/store/MapDiskCache.h"

namespace fs = std::filesystem;

namespace {

using StepTimes = std::map<std::string, double>;  // milliseconds per step

constexpr int kEntries = 100000;
constexpr DWORD kEntrySize = 1000;
constexpr time_t kNow = 1500000000;
constexpr DWORD kHistorySpacing = 864;  // seconds: 100 entries a day
constexpr int kExpiryDays = 500;        // keeps the newer 50,000

double Milliseconds(double since) { return (bench::Now() - since) * 1000; }

std::string TempRoot() {
  struct stat st;
  return ::stat("/dev/shm", &st) == 0 ? "/dev/shm" : fs::temp_directory_path().string();
}

// The stores' contents: URLs with the last use of each (a random
// permutation, so the order of use is not the order of the index), and the
// order the lookups ask in.
struct Data {
  std::string cacheDir;
  std::vector<std::string> urls;
  std::vector<std::string> files;
  std::vector<DWORD> lastUse;
  std::vector<int> lookupOrder;
};

Data MakeData(const std::string& root) {
  Data d;
  d.cacheDir = root + "/cache";
  fs::create_directories(d.cacheDir);
  std::mt19937 rng(1998);
  std::vector<DWORD> times(kEntries);
  for (int i = 0; i < kEntries; ++i) times[i] = static_cast<DWORD>(kNow - kEntries + i);
  std::shuffle(times.begin(), times.end(), rng);
  for (int i = 0; i < kEntries; ++i) {
    char url[160], file[64];
    std::snprintf(url, sizeof url, "http://www%u.example%u.com/section/%u/page%d.htm",
                  static_cast<unsigned>(rng() % 10), static_cast<unsigned>(rng() % 500),
                  static_cast<unsigned>(rng() % 100), i);
    std::snprintf(file, sizeof file, "/QV%06x.htm", i + 1);
    d.urls.push_back(url);
    d.files.push_back(d.cacheDir + file);
    d.lastUse.push_back(times[i]);
    d.lookupOrder.push_back(i);
  }
  std::shuffle(d.lookupOrder.begin(), d.lookupOrder.end(), rng);
  return d;
}

// Every cache file there, as before a round.
void MakeCacheFiles(const Data& d) {
  for (const std::string& f : d.files)
    if (::access(f.c_str(), F_OK) != 0)
      if (FILE* fp = std::fopen(f.c_str(), "wb")) std::fclose(fp);
}

DWORD HistoryTime(int i) { return static_cast<DWORD>(kNow - static_cast<time_t>(i) * kHistorySpacing - 1); }

// Ours ------------------------------------------------------------------------

// The stores' files as every round finds them (a round's save writes them
// again as they were). The index is written directly: adding 100,000
// documents would write 100,000 bodies.
void PrepareOurs(const Data& d, const std::string& root) {
  std::vector<int> byUse(kEntries);
  for (int i = 0; i < kEntries; ++i) byUse[i] = i;
  std::sort(byUse.begin(), byUse.end(), [&](int a, int b) { return d.lastUse[a] < d.lastUse[b]; });
  CFile file(CString((d.cacheDir + "/QVCACHE").c_str()), CFile::modeCreate | CFile::modeWrite);
  {
    CArchive ar(&file, CArchive::store);
    ar << CMapDiskCache::kMagic << static_cast<DWORD>(kEntries) << static_cast<DWORD>(kEntries * kEntrySize);
    ar.WriteCount(kEntries);
    std::vector<CDiskCacheItem> items(kEntries);
    for (int i : byUse) {
      CDiskCacheItem& item = items[i];
      item.file = d.files[i].c_str();
      item.serverTime = d.lastUse[i];
      item.size = kEntrySize;
      item.mimeType = i % 4 ? "text/html" : "image/gif";
      ar << CString(d.urls[i].c_str());
      ar.WriteObject(&item);
    }
    ar.Close();
  }
  file.Close();
  CHistoryTable history;
  history.SetDirectory(root.c_str());
  for (int i = 0; i < kEntries; ++i) {
    AfxSetTimeSource([i] { return static_cast<time_t>(HistoryTime(i)); });
    for (int n = 0; n <= i % 3; ++n) history.Visit(d.urls[i].c_str());
  }
  AfxSetTimeSource([] { return kNow; });
  history.Save();
}

StepTimes RunOursCache(const Data& d) {
  StepTimes t;
  int nEnabled = 1, nLimit = 0x7FFFFFFF, nCheck = MODCHECK_ONCE_PER_SESSION;
  CMapDiskCache cache;
  cache.BindSettings(nEnabled, nLimit, nCheck);
  cache.SetDirectory(d.cacheDir.c_str());
  auto start = bench::Now();
  cache.Load();
  t["cache load"] = Milliseconds(start);
  if (cache.GetCount() != kEntries) std::printf("ours: %d entries loaded\n", cache.GetCount());

  start = bench::Now();
  int found = 0;
  for (int i : d.lookupOrder) found += cache.Lookup(d.urls[i].c_str()) != nullptr;
  t["cache lookups"] = Milliseconds(start);
  if (found != kEntries) std::printf("ours: %d found\n", found);

  start = bench::Now();
  cache.Save();
  t["cache save"] = Milliseconds(start);

  for (int evict : {5000, 50000}) {
    const int before = cache.GetCount();
    nLimit = static_cast<int>(static_cast<DWORD>(before - evict) * kEntrySize);
    auto item = std::make_unique<CDiskCacheItem>();
    cache.NewFileName(item->file, "htm");
    item->lastUse = item->serverTime = static_cast<DWORD>(kNow);
    item->size = 0;
    start = bench::Now();
    cache.Add(std::move(item), "http://new.example.com/", "");
    t[evict == 5000 ? "cache evict 5k" : "cache evict 50k"] = Milliseconds(start);
    if (before + 1 - cache.GetCount() != evict)
      std::printf("ours: %d evicted\n", before + 1 - cache.GetCount());
    cache.Remove("http://new.example.com/");
  }
  return t;
}

StepTimes RunOursHistory(const Data& d, const std::string& root) {
  StepTimes t;
  CHistoryTable history;
  history.SetDirectory(root.c_str());
  auto start = bench::Now();
  history.Load(0, 0);
  t["history load"] = Milliseconds(start);

  start = bench::Now();
  int found = 0;
  for (int i : d.lookupOrder) found += history.Lookup(d.urls[i].c_str()) != nullptr;
  t["history lookups"] = Milliseconds(start);
  if (found != kEntries) std::printf("ours: %d visited\n", found);

  start = bench::Now();
  history.Save();
  t["history save"] = Milliseconds(start);

  start = bench::Now();
  history.Expire(kExpiryDays);
  t["history expire 50k"] = Milliseconds(start);
  if (history.GetCount() != kEntries / 2) std::printf("ours: %d left after expiry\n", history.GetCount());
  return t;
}

// SQLite ----------------------------------------------------------------------

#ifdef WENDARO_HAVE_SQLITE3

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::printf("sqlite: %s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    std::exit(1);
  }
}

// SQLite set up as a store one program owns: it keeps its lock and its page
// cache (large enough for the whole table) between statements, as ours
// keeps its index in memory.
sqlite3* Open(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::printf("sqlite: cannot open %s\n", path.c_str());
    std::exit(1);
  }
  Exec(db, "PRAGMA locking_mode=EXCLUSIVE");
  Exec(db, "PRAGMA cache_size=-131072");
  return db;
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    std::printf("sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
    std::exit(1);
  }
  return stmt;
}

// The rows of a store, as the save step writes them.
struct Row {
  std::string url, file, mime;
  DWORD time = 0, size = 0, count = 0;
};

void WriteCacheRows(sqlite3* db, const std::vector<Row>& rows) {
  Exec(db, "BEGIN");
  Exec(db, "DELETE FROM cache");
  sqlite3_stmt* insert =
      Prepare(db, "INSERT INTO cache(url, file, lastuse, size, mime) VALUES (?, ?, ?, ?, ?)");
  for (const Row& r : rows) {
    sqlite3_bind_text(insert, 1, r.url.data(), static_cast<int>(r.url.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, r.file.data(), static_cast<int>(r.file.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert, 3, r.time);
    sqlite3_bind_int64(insert, 4, r.size);
    sqlite3_bind_text(insert, 5, r.mime.data(), static_cast<int>(r.mime.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
}

void WriteHistoryRows(sqlite3* db, const std::vector<Row>& rows) {
  Exec(db, "BEGIN");
  Exec(db, "DELETE FROM history");
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO history(url, count, time) VALUES (?, ?, ?)");
  for (const Row& r : rows) {
    sqlite3_bind_text(insert, 1, r.url.data(), static_cast<int>(r.url.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert, 2, r.count);
    sqlite3_bind_int64(insert, 3, r.time);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
}

std::vector<Row> CacheRows(const Data& d) {
  std::vector<Row> rows(kEntries);
  for (int i = 0; i < kEntries; ++i)
    rows[i] = {d.urls[i], d.files[i], i % 4 ? "text/html" : "image/gif", d.lastUse[i], kEntrySize, 0};
  return rows;
}

std::vector<Row> HistoryRows(const Data& d) {
  std::vector<Row> rows(kEntries);
  for (int i = 0; i < kEntries; ++i)
    rows[i] = {d.urls[i], "", "", HistoryTime(i), 0, static_cast<DWORD>(i % 3 + 1)};
  return rows;
}

void PrepareSqlite(const Data& d, const std::string& path) {
  fs::remove(path);
  sqlite3* db = Open(path);
  Exec(db,
       "CREATE TABLE cache(url TEXT PRIMARY KEY, file TEXT NOT NULL, lastuse INTEGER NOT NULL, "
       "size INTEGER NOT NULL, mime TEXT NOT NULL)");
  Exec(db, "CREATE INDEX cache_lastuse ON cache(lastuse)");
  Exec(db, "CREATE TABLE history(url TEXT PRIMARY KEY, count INTEGER NOT NULL, time INTEGER NOT NULL)");
  Exec(db, "CREATE INDEX history_time ON history(time)");
  WriteCacheRows(db, CacheRows(d));
  WriteHistoryRows(db, HistoryRows(d));
  sqlite3_close(db);
}

StepTimes RunSqliteCache(const Data& d, const std::string& path) {
  StepTimes t;
  // Load: open the store and read every row, as ours reads its file.
  auto start = bench::Now();
  sqlite3* db = Open(path);
  std::vector<Row> rows;
  rows.reserve(kEntries);
  DWORD total = 0;
  {
    sqlite3_stmt* all = Prepare(db, "SELECT url, file, lastuse, size, mime FROM cache");
    while (sqlite3_step(all) == SQLITE_ROW) {
      Row r;
      r.url.assign(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)), sqlite3_column_bytes(all, 0));
      r.file.assign(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)), sqlite3_column_bytes(all, 1));
      r.time = static_cast<DWORD>(sqlite3_column_int64(all, 2));
      r.size = static_cast<DWORD>(sqlite3_column_int64(all, 3));
      r.mime.assign(reinterpret_cast<const char*>(sqlite3_column_text(all, 4)), sqlite3_column_bytes(all, 4));
      total += r.size;
      rows.push_back(std::move(r));
    }
    sqlite3_finalize(all);
  }
  t["cache load"] = Milliseconds(start);

  start = bench::Now();
  int found = 0;
  {
    sqlite3_stmt* find = Prepare(db, "SELECT file, lastuse, size, mime FROM cache WHERE url = ?");
    for (int i : d.lookupOrder) {
      sqlite3_bind_text(find, 1, d.urls[i].data(), static_cast<int>(d.urls[i].size()), SQLITE_STATIC);
      if (sqlite3_step(find) == SQLITE_ROW) {
        struct stat st;
        found += ::stat(reinterpret_cast<const char*>(sqlite3_column_text(find, 0)), &st) == 0;
      }
      sqlite3_reset(find);
    }
    sqlite3_finalize(find);
  }
  t["cache lookups"] = Milliseconds(start);
  if (found != kEntries) std::printf("sqlite: %d found\n", found);

  start = bench::Now();
  WriteCacheRows(db, rows);
  t["cache save"] = Milliseconds(start);

  // Eviction: the oldest rows by the time index, their files deleted, until
  // the new document fits; then the document's row.
  int count = kEntries;
  for (int evict : {5000, 50000}) {
    const DWORD limit = static_cast<DWORD>(count - evict) * kEntrySize;
    start = bench::Now();
    Exec(db, "BEGIN");
    sqlite3_stmt* oldest = Prepare(db, "SELECT rowid, file, size FROM cache ORDER BY lastuse, rowid");
    sqlite3_stmt* remove = Prepare(db, "DELETE FROM cache WHERE rowid = ?");
    std::vector<sqlite3_int64> gone;
    while (total > limit && sqlite3_step(oldest) == SQLITE_ROW) {
      gone.push_back(sqlite3_column_int64(oldest, 0));
      ::unlink(reinterpret_cast<const char*>(sqlite3_column_text(oldest, 1)));
      total -= static_cast<DWORD>(sqlite3_column_int64(oldest, 2));
    }
    sqlite3_finalize(oldest);
    for (sqlite3_int64 rowid : gone) {
      sqlite3_bind_int64(remove, 1, rowid);
      sqlite3_step(remove);
      sqlite3_reset(remove);
    }
    sqlite3_finalize(remove);
    Exec(db,
         "INSERT INTO cache(url, file, lastuse, size, mime) VALUES "
         "('http://new.example.com/', '/nonexistent/QV0fffff.htm', 1500000000, 0, 'text/html')");
    Exec(db, "COMMIT");
    if (FILE* fp = std::fopen((d.cacheDir + "/QV0fffff.htm").c_str(), "wb")) std::fclose(fp);
    t[evict == 5000 ? "cache evict 5k" : "cache evict 50k"] = Milliseconds(start);
    count -= static_cast<int>(gone.size());
    if (static_cast<int>(gone.size()) != evict) std::printf("sqlite: %zu evicted\n", gone.size());
    Exec(db, "DELETE FROM cache WHERE url = 'http://new.example.com/'");
  }
  sqlite3_close(db);
  return t;
}

StepTimes RunSqliteHistory(const Data& d, const std::string& path) {
  StepTimes t;
  auto start = bench::Now();
  sqlite3* db = Open(path);
  std::vector<Row> rows;
  rows.reserve(kEntries);
  {
    sqlite3_stmt* all = Prepare(db, "SELECT url, count, time FROM history");
    while (sqlite3_step(all) == SQLITE_ROW) {
      Row r;
      r.url.assign(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)), sqlite3_column_bytes(all, 0));
      r.count = static_cast<DWORD>(sqlite3_column_int64(all, 1));
      r.time = static_cast<DWORD>(sqlite3_column_int64(all, 2));
      rows.push_back(std::move(r));
    }
    sqlite3_finalize(all);
  }
  t["history load"] = Milliseconds(start);

  start = bench::Now();
  int found = 0;
  {
    sqlite3_stmt* find = Prepare(db, "SELECT count, time FROM history WHERE url = ?");
    for (int i : d.lookupOrder) {
      sqlite3_bind_text(find, 1, d.urls[i].data(), static_cast<int>(d.urls[i].size()), SQLITE_STATIC);
      found += sqlite3_step(find) == SQLITE_ROW;
      sqlite3_reset(find);
    }
    sqlite3_finalize(find);
  }
  t["history lookups"] = Milliseconds(start);
  if (found != kEntries) std::printf("sqlite: %d visited\n", found);

  start = bench::Now();
  WriteHistoryRows(db, rows);
  t["history save"] = Milliseconds(start);

  start = bench::Now();
  char sql[128];
  std::snprintf(sql, sizeof sql, "DELETE FROM history WHERE time < %lld",
                static_cast<long long>(kNow) - static_cast<long long>(kExpiryDays) * 86400);
  Exec(db, sql);
  t["history expire 50k"] = Milliseconds(start);
  if (sqlite3_changes(db) != kEntries / 2) std::printf("sqlite: %d expired\n", sqlite3_changes(db));
  sqlite3_close(db);
  return t;
}

#endif

const std::vector<const char*> kSteps = {"cache load",      "cache lookups",   "cache save",
                                         "cache evict 5k",  "cache evict 50k", "history load",
                                         "history lookups", "history save",    "history expire 50k"};

void PrintRound(int round, const char* who, const StepTimes& t) {
  std::printf("round %d %-7s", round, who);
  for (const char* s : kSteps) std::printf(" %s %.1f;", s, t.at(s));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string root = TempRoot() + "/wendaro-web-store-bench-" + std::to_string(::getpid());
  fs::create_directories(root);
  AfxSetTimeSource([] { return kNow; });
  const Data d = MakeData(root);
  const std::string dbPath = root + "/web.db";
  std::printf("%d cache entries of %u bytes and %d history entries in %s, %d rounds\n", kEntries, kEntrySize,
              kEntries, root.c_str(), rounds);

  PrepareOurs(d, root);
#ifdef WENDARO_HAVE_SQLITE3
  PrepareSqlite(d, dbPath + ".prepared");
#endif

  bench::Table table("web_store_bench");
  for (const char* step : kSteps) table.AddRow(step, "SQLite", "ms", bench::Better::Lower);
  std::printf("who goes first alternating; %s\n", bench::ClockName());
  for (int round = 0; round < rounds; ++round) {
    StepTimes mine, peer;
    auto runOurs = [&] {
      MakeCacheFiles(d);
      mine = RunOursCache(d);
      for (auto& [k, v] : RunOursHistory(d, root)) mine[k] = v;
    };
#ifdef WENDARO_HAVE_SQLITE3
    auto runPeer = [&] {
      MakeCacheFiles(d);
      fs::copy_file(dbPath + ".prepared", dbPath, fs::copy_options::overwrite_existing);
      peer = RunSqliteCache(d, dbPath);
      for (auto& [k, v] : RunSqliteHistory(d, dbPath)) peer[k] = v;
    };
    bench::InOrder(round, runOurs, runPeer);
    for (const char* step : kSteps) table.Add(step, round, mine.at(step), peer.at(step));
#else
    runOurs();
#endif
    PrintRound(round + 1, "ours", mine);
    if (!peer.empty()) PrintRound(round + 1, "SQLite", peer);
  }
  table.Print();
#ifndef WENDARO_HAVE_SQLITE3
  std::printf("SQLite not found (libsqlite3-dev): no comparison\n");
#endif
  fs::remove_all(root);
  return 0;
}
