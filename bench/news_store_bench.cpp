// The news store with a large group, beside plain peers on the same data in
// the same run, rounds interleaved and alternating who goes first:
//
//   merge   a 200,000-line XOVER spool parsed and merged into 200,000 stored
//           headers, and the header file written; beside SQLite writing the
//           same 400,000 rows in one transaction;
//   reload  the header file read back; beside SQLite reading those rows;
//   thread  the headers threaded; beside a plain threading of the same
//           headers (standard maps keyed by copies of the texts);
//   groups  150,000 group names written to NEWSGRPS.LST, read back, and each
//           looked up and a new one added; beside SQLite writing the names in
//           one transaction, reading them in order and looking each up by its
//           index.
//
// Both sides write to the same disk and flush as they commit. Timed on the
// clock bench/Rounds.h chooses. Printed: every round, then each step's
// first, best and median round with the ratio ours / peer (below 1.0: ours
// is faster), and a RESULT line per step.
//
//   news_store_bench [headers] [rounds]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef WENDARO_HAVE_SQLITE
#include <sqlite3.h>
#endif

#include "bench/Rounds.h"
#include "net/SortedStringList.h"
#include "news/NewsDoc.h"
#include "news/store/NewsGroupItem.h"
#include "platform/core/Home.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"

namespace {

// One article as the overview has it.
struct Row {
  DWORD number;
  std::string subject, from, date, id, refs, lines;
};

// Threads of up to eight articles: a start and replies that name it first.
Row MakeRow(DWORD n, std::mt19937& rng) {
  // The thread's start heads each block of eight: n = 11 gives (11 - 1) % 8 = 2, so root 9;
  // numbers 1 to 8 share root 1.
  DWORD root = n - ((n - 1) % 8);
  Row r;
  r.number = n;
  // Only a start's subject lacks "Re: ", so replies never share a subject with their start.
  r.subject = n == root ? "" : "Re: ";
  r.subject += "discussion of topic ";
  r.subject += std::to_string(root);
  // The rng calls run in a fixed order per row, so main's fixed seed gives the same rows every
  // run.
  r.from = "User " + std::to_string(rng() % 5000) + " <user" + std::to_string(n % 7919) + "@example.org>";
  r.date = "Tue, 0" + std::to_string(1 + rng() % 9) + " Feb 1998 12:00:00 GMT";
  r.id = "<" + std::to_string(n) + ".article@news.example.org>";
  // References name the start, then the parent when it differs: n = 11 gives <9...> <10...>, n =
  // 10 only <9...>.
  if (n != root) r.refs = "<" + std::to_string(root) + ".article@news.example.org>";
  if (n != root && n - 1 != root) r.refs += " <" + std::to_string(n - 1) + ".article@news.example.org>";
  r.lines = std::to_string(5 + rng() % 200);
  return r;
}

// Number, subject, from, date, id, references, bytes, lines and Xref, tab-separated and ended by
// CRLF.
std::string OverviewLine(const Row& r) {
  return std::to_string(r.number) + "\t" + r.subject + "\t" + r.from + "\t" + r.date + "\t" + r.id + "\t" +
         r.refs + "\t" + std::to_string(r.lines.size() * 61) + "\t" + r.lines +
         "\tXref: news.example.org alt.bench:" + std::to_string(r.number) + "\r\n";
}

// Per-round milliseconds by step name, for our side and for the peer.
struct Steps {
  std::map<std::string, double> ours, peer;
};

// The order steps are reported in; main skips a step the peer did not time that round.
const std::vector<const char*> kSteps = {"merge", "reload", "thread", "groups"};

// Ends the process on failure, since the bench cannot run without its inputs.
void WriteFile(const std::string& path, const std::string& bytes) {
  if (!AfxWriteFileAtomic(path.c_str(), bytes)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Ours -----------------------------------------------------------------------

void OursRound(CNewsDoc& doc, const std::string& storedFile, const std::string& spoolBytes,
               const std::vector<std::string>& names, const std::string& dir, Steps& s, size_t expected) {
  // The item is made and registered in the group map only when the doc has none for this entry.
  CGroupEntry* entry = doc.AddGroup("alt.bench");
  CNewsGroupItem* item = doc.GetGroupItem(entry);
  if (!item) {
    item = new CNewsGroupItem(&doc, entry);
    doc.GetGroupMap().AddItem("alt.bench", item);
  }
  item->FreeAll();
  item->m_nGroupId = 1;
  // Each round merges into a fresh copy of the prebuilt stored file, so earlier rounds leave no
  // trace.
  std::filesystem::copy_file(storedFile, doc.GetNewsPath("a1").c_str(),
                             std::filesystem::copy_options::overwrite_existing);
  // The stored file holds half the expected headers: 200,000 of 400,000 by default.
  item->m_nHeaderCount = static_cast<DWORD>(expected / 2);
  // Written before the stopwatch starts, so only parsing and merging are timed.
  const std::string spool = dir + "/spool";
  WriteFile(spool, spoolBytes);

  bench::Stopwatch t;
  if (!doc.MergeHeaderFile(entry, spool.c_str())) std::fprintf(stderr, "the merge failed\n");
  s.ours["merge"] = t.Ms();

  t.Restart();
  // Freeing first makes LoadHeaders read the header file back from disk.
  item->FreeAll();
  item->LoadHeaders(nullptr);
  s.ours["reload"] = t.Ms();
  if (item->m_headers.size() != expected)
    std::fprintf(stderr, "%zu headers reloaded\n", item->m_headers.size());

  t.Restart();
  item->BuildThreads();
  s.ours["thread"] = t.Ms();
  // Articles come in eights, so 400,000 headers make 50,000 threads.
  if (item->m_threads.size() != expected / 8) std::fprintf(stderr, "%zu threads\n", item->m_threads.size());

  t.Restart();
  // Building, writing, reading back and searching the list are all timed, as on the SQLite side.
  auto* list = new CSortedStringList;
  for (const std::string& n : names) list->Insert(n);
  doc.WriteGroupList(list);
  doc.LoadGroupList();
  size_t found = 0;
  for (const std::string& n : names) found += doc.FindGroup(n.c_str(), nullptr) != nullptr;
  // Adding an unknown group is timed too, matching the peer's single insert.
  doc.AddGroup("zz.new.group");
  s.ours["groups"] = t.Ms();
  if (found != names.size()) std::fprintf(stderr, "%zu groups found\n", found);
}

// A plain threading: the same rule with standard maps keyed by copies.
size_t PlainThreads(const CArticleHeaderList& headers) {
  // Keys are std::string copies of the field texts.
  std::unordered_map<std::string, size_t> bySubject;
  std::unordered_map<std::string, size_t> byId, byRef;
  std::vector<std::vector<const CArticleHeader*>> threads;
  std::vector<size_t> threadOf(headers.size());
  // Puts header i in thread t and indexes its message id; a repeated id keeps the later position.
  auto add = [&](size_t i, size_t t) {
    threads[t].push_back(headers[i].get());
    threadOf[i] = t;
    if (headers[i]->GetField(HDR_FIELD_MESSAGE_ID)) byId[headers[i]->GetField(HDR_FIELD_MESSAGE_ID)] = i;
  };
  // Opens a thread; emplace keeps the first thread registered for a repeated subject.
  auto fresh = [&](size_t i) {
    threads.emplace_back();
    if (headers[i]->GetField(HDR_FIELD_SUBJECT))
      bySubject.emplace(headers[i]->GetField(HDR_FIELD_SUBJECT), threads.size() - 1);
    return threads.size() - 1;
  };
  // First pass: starts join by subject or open a thread, so every start's id is indexed before any
  // reply looks for it.
  for (size_t i = 0; i < headers.size(); ++i) {
    if (headers[i]->GetField(HDR_FIELD_REFERENCES)) continue;
    auto it = headers[i]->GetField(HDR_FIELD_SUBJECT)
                  ? bySubject.find(headers[i]->GetField(HDR_FIELD_SUBJECT))
                  : bySubject.end();
    add(i, it != bySubject.end() ? it->second : fresh(i));
  }
  // Second pass, in list order: by subject, else by the id of the first reference, else by an
  // earlier reply with the same first reference.
  for (size_t i = 0; i < headers.size(); ++i) {
    const char* refs = headers[i]->GetField(HDR_FIELD_REFERENCES);
    if (!refs) continue;
    std::string first(refs);
    // "<9.article@...> <10.article@...>" becomes "<9.article@...>"; with no space, npos keeps all
    // of it.
    first = first.substr(0, first.find(' '));
    // The largest size_t means no thread was found.
    size_t t = static_cast<size_t>(-1);
    if (auto it = headers[i]->GetField(HDR_FIELD_SUBJECT)
                      ? bySubject.find(headers[i]->GetField(HDR_FIELD_SUBJECT))
                      : bySubject.end();
        it != bySubject.end())
      t = it->second;
    else if (auto id = byId.find(first); id != byId.end())
      t = threadOf[id->second];
    else if (auto ref = byRef.find(first); ref != byRef.end())
      t = threadOf[ref->second];
    add(i, t != static_cast<size_t>(-1) ? t : fresh(i));
    // So a later reply whose first reference is not in the list still joins this one's thread.
    byRef[first] = i;
  }
  return threads.size();
}

#ifdef WENDARO_HAVE_SQLITE

// A failure is printed and the caller carries on.
void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

// SQLITE_STATIC makes SQLite use the text without copying, so the string must outlive the step;
// rows and names do.
void Bind(sqlite3_stmt* st, int i, const std::string& s) {
  sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_STATIC);
}

void SqliteRound(const std::string& dir, const std::vector<Row>& rows, const std::vector<std::string>& names,
                 Steps& s) {
  const std::string path = dir + "/bench.sqlite";
  // A new file each round, so no rows or tables carry over.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(
      db,
      "CREATE TABLE headers (number INTEGER PRIMARY KEY, flags INTEGER, subject TEXT, sender TEXT, date TEXT,"
      " id TEXT, refs TEXT, lines TEXT)");
  bench::Stopwatch t;
  // One transaction, so the disk is flushed once at COMMIT rather than per row.
  Exec(db, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO headers VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
  for (const Row& r : rows) {
    sqlite3_bind_int64(insert, 1, r.number);
    sqlite3_bind_int(insert, 2, 8);
    Bind(insert, 3, r.subject);
    Bind(insert, 4, r.from);
    Bind(insert, 5, r.date);
    Bind(insert, 6, r.id);
    Bind(insert, 7, r.refs);
    Bind(insert, 8, r.lines);
    sqlite3_step(insert);
    // Reset lets the statement run again; the next binds replace the old values.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  s.peer["merge"] = t.Ms();

  t.Restart();
  std::vector<Row> back;
  back.reserve(rows.size());
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT number, subject, sender, date, id, refs, lines FROM headers ORDER BY number",
                     -1, &select, nullptr);
  // A NULL column reads as an empty string.
  auto text = [select](int i) {
    const unsigned char* p = sqlite3_column_text(select, i);
    return std::string(p ? reinterpret_cast<const char*>(p) : "", sqlite3_column_bytes(select, i));
  };
  while (sqlite3_step(select) == SQLITE_ROW)
    back.push_back({static_cast<DWORD>(sqlite3_column_int64(select, 0)), text(1), text(2), text(3), text(4),
                    text(5), text(6)});
  sqlite3_finalize(select);
  s.peer["reload"] = t.Ms();
  if (back.size() != rows.size()) std::fprintf(stderr, "sqlite read %zu rows\n", back.size());

  t.Restart();
  // The primary key gives the index the lookups use; creating it is inside the timed groups step.
  Exec(db, "CREATE TABLE groups (name TEXT PRIMARY KEY) WITHOUT ROWID");
  Exec(db, "BEGIN");
  // OR IGNORE skips a repeated name; main's names are unique through their index suffix.
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO groups VALUES (?)", -1, &insert, nullptr);
  for (const std::string& n : names) {
    Bind(insert, 1, n);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  std::vector<std::string> read;
  sqlite3_prepare_v2(db, "SELECT name FROM groups ORDER BY name", -1, &select, nullptr);
  while (sqlite3_step(select) == SQLITE_ROW)
    read.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                      sqlite3_column_bytes(select, 0));
  sqlite3_finalize(select);
  sqlite3_prepare_v2(db, "SELECT 1 FROM groups WHERE name = ?", -1, &select, nullptr);
  size_t found = 0;
  for (const std::string& n : names) {
    Bind(select, 1, n);
    found += sqlite3_step(select) == SQLITE_ROW;
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  // The new group, as our side adds one at the end of its step.
  Exec(db, "INSERT INTO groups VALUES ('zz.new.group')");
  s.peer["groups"] = t.Ms();
  if (found != names.size()) std::fprintf(stderr, "sqlite found %zu groups\n", found);
  sqlite3_close(db);
}

#endif

}  // namespace

int main(int argc, char** argv) {
  // Qt stays off any real display unless the caller chose a platform.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Only the program name reaches app start-up, so the bench's arguments are not read as options;
  // static so it outlives the call.
  static int s_argc = 1;
  AfxInitGuiApp(s_argc, argv);
  // A non-numeric argument reads as 0.
  const DWORD count = argc > 1 ? static_cast<DWORD>(std::atoi(argv[1])) : 200000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  // 150,000 names for the default 200,000 headers.
  const size_t nameCount = count * 3 / 4;

  // On the disk of the temporary directory, for both sides.
  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("wendaro-news-bench-" + std::to_string(std::random_device{}())))
                              .string();
  std::filesystem::create_directories(dir + "/NEWS");
  // Both directories point at the temporary one, so the doc's files share the disk with the SQLite
  // file.
  g_ExeDir = (dir + "/").c_str();
  g_DataDir = g_ExeDir;
  // Records message boxes instead of showing them; the first one is printed at the end.
  CMessageBoxScript boxes;

  std::mt19937 rng(7);
  std::vector<Row> rows;
  rows.reserve(count * 2);
  // Twice the count: the first half is stored, the second becomes the spool.
  for (DWORD n = 1; n <= 2 * count; ++n) rows.push_back(MakeRow(n, rng));
  // The stored half as a header file, the new half as the client's spool.
  std::string storedFile = dir + "/stored-a1";
  {
    CNewsDoc doc;
    CNewsGroupItem item(&doc, nullptr);
    CArticleHeaderList headers;
    for (DWORD i = 0; i < count; ++i) {
      const Row& r = rows[i];
      auto h = std::make_unique<CArticleHeader>();
      h->m_nArticle = r.number;
      const std::string_view f[HDR_FIELD_COUNT] = {r.id, r.from, r.subject, r.lines, r.refs, r.date};
      h->SetFields(f);
      headers.push_back(std::move(h));
    }
    std::string bytes;
    // Written once outside the rounds; each round copies it in.
    item.WriteHeaders(headers, bytes);
    WriteFile(storedFile, bytes);
  }
  // Articles count + 1 to 2 * count after an XOVER line, ended by a lone dot line.
  std::string spool = "XOVER\r\n";
  for (DWORD i = count; i < 2 * count; ++i) spool += OverviewLine(rows[i]);
  spool += ".\r\n";
  std::vector<std::string> names;
  for (size_t i = 0; i < nameCount; ++i) {
    const char* top[] = {"alt", "comp", "rec", "sci", "soc", "talk", "news", "misc", "de", "fr"};
    // The index suffix keeps every name distinct.
    names.push_back(std::string(top[rng() % 10]) + ".group" + std::to_string(rng() % 1000) + ".n" +
                    std::to_string(i));
  }
  std::printf("%u stored headers (%.1f MB), an XOVER spool of %u lines (%.1f MB), %zu group names\n", count,
              std::filesystem::file_size(storedFile) / 1e6, count, spool.size() / 1e6, nameCount);

  // The plain threading works on the same headers, made once.
  CArticleHeaderList peerHeaders;
  // Built once outside the timing, so the plain threading times only threading.
  for (const Row& r : rows) {
    auto h = std::make_unique<CArticleHeader>();
    h->m_nArticle = r.number;
    const std::string_view f[HDR_FIELD_COUNT] = {r.id, r.from, r.subject, r.lines, r.refs, r.date};
    h->SetFields(f);
    peerHeaders.push_back(std::move(h));
  }

  bench::Table table("news_store_bench");
  table.AddRow("merge", "SQLite", "ms", bench::Better::Lower);
  table.AddRow("reload", "SQLite", "ms", bench::Better::Lower);
  table.AddRow("thread", "plain threading", "ms", bench::Better::Lower);
  table.AddRow("groups", "SQLite", "ms", bench::Better::Lower);
  std::printf("%d rounds, who goes first alternating; %s\n", rounds, bench::ClockName());
  for (int round = 0; round < rounds; ++round) {
    Steps s;
    // A new doc per round, so no state carries over.
    CNewsDoc doc;
    doc.m_nMaintenanceType = 3;
    auto ours = [&] { OursRound(doc, storedFile, spool, names, dir, s, 2 * count); };
    auto peers = [&] {
      bench::Stopwatch t;
      size_t threads = PlainThreads(peerHeaders);
      s.peer["thread"] = t.Ms();
      if (threads != 2 * count / 8) std::fprintf(stderr, "plain threading made %zu threads\n", threads);
#ifdef WENDARO_HAVE_SQLITE
      SqliteRound(dir, rows, names, s);
#endif
    };
    // InOrder chooses by round which side runs first.
    bench::InOrder(round, ours, peers);
    for (const char* step : kSteps)
      if (s.peer.count(step)) table.Add(step, round, s.ours[step], s.peer[step]);
    table.PrintRound(round);
  }
  table.Print();
  if (!boxes.Shown().empty())
    std::printf("(a message was shown: %s)\n", boxes.Shown().front().strText.c_str());
  // Removes the stored file, the SQLite file and everything else the rounds wrote there.
  std::filesystem::remove_all(dir);
  return 0;
}
