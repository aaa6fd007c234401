// Reads hostile news store input: a header spool of the NNTP client (XOVER,
// XHDR or HEAD) merged into a group that already has headers, bodies and a
// kill list, or one of the store's files (a<id>, NEWSGRPS.LST, NEWSGRPS.DAT,
// a<id>.art, a<id>.KIL); the first byte chooses. Whatever a file yields is
// written back and read again, and must come back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "net/MemStream.h"
#include "news/NewsDoc.h"
#include "news/store/NewsGroupItem.h"
#include "platform/core/Home.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {

std::string g_home;

// Runs its body once per process, with an empty g_home meaning not yet set up; it points the
// program and data directories at one scratch directory, so the store's NEWS files are made there.
void Setup() {
  if (!g_home.empty()) return;
  g_home = FuzzScratchDir("news");
  g_ExeDir = g_home.c_str();
  g_DataDir = g_home.c_str();
}

// Prints what before aborting, so a failing input shows which property broke.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Builds a header with the six fields in the order given, the subject third; every header made
// here shares the same first, second, fourth, fifth and sixth fields and differs only in number,
// subject and flags.
std::unique_ptr<CArticleHeader> Header(DWORD n, const char* subject, DWORD flags) {
  auto h = std::make_unique<CArticleHeader>();
  h->m_nArticle = n;
  h->m_dwFlags = flags;
  const std::string_view fields[HDR_FIELD_COUNT] = {"<id@x>", "a <a@x>", subject,
                                                    "3",      "",        "1 Jan 98 00:00 GMT"};
  h->SetFields(fields);
  return h;
}

// A group with three stored headers, the bodies of two and a kill list.
CNewsGroupItem* StoredGroup(CNewsDoc& doc) {
  // Group id 1 is what the files named a1, a1.art and a1.KIL in the cases below belong to.
  CGroupEntry* entry = doc.AddGroup("alt.fuzz");
  auto* item = new CNewsGroupItem(&doc, entry);
  doc.GetGroupMap().AddItem("alt.fuzz", item);
  item->m_nGroupId = 1;
  CArticleHeaderList headers;
  headers.push_back(Header(10, "one", 0));
  headers.push_back(Header(20, "two", 0));
  headers.push_back(Header(30, "kill me", 0));
  item->WriteHeaderFile(headers, 1);
  for (DWORD n : {10u, 20u}) {
    CMemStream stream;
    // 16 is the literal's exact length: "body\r\n" is 6 bytes, "..dot\r\n" 7 and ".\r\n" 3.
    stream.Write("body\r\n..dot\r\n.\r\n", 16);
    doc.StoreArticleBody(entry, n, &stream);
  }
  CStringArray subjects, authors;
  // The kill subject "kill" is a part of the third header's subject "kill me".
  subjects.Add("kill");
  item->WriteKillFile(subjects, authors);
  return item;
}

// Every header file the store writes reads back as written.
void CheckHeaderFile(CNewsGroupItem& item) {
  CArticleHeaderList headers;
  // A header file that does not load has nothing to compare.
  if (!item.LoadHeaders(&headers)) return;
  std::string first, second;
  item.WriteHeaders(headers, first);
  // A written header text must read again unless it is empty; rewriting what it read must then
  // give the same bytes.
  Check(CNewsGroupItem::ReadHeaders(first, item.m_nHeaderCount, headers) || first.empty(),
        "header file unreadable");
  item.WriteHeaders(headers, second);
  Check(first == second, "header file changed on the second writing");
}

void Spool(const char* tag, const uint8_t* data, size_t size) {
  CNewsDoc doc;
  CNewsGroupItem* item = StoredGroup(doc);
  // The spool starts with the tag line, so one input body is read as XOVER, XHDR or HEAD data
  // according to the tag.
  std::string spool = std::string(tag) + "\r\n" + std::string(reinterpret_cast<const char*>(data), size);
  std::string path = g_home + "spool";
  FuzzWriteAll(path, reinterpret_cast<const uint8_t*>(spool.data()), spool.size());
  // The input's size picks one of the four maintenance types, from 0 to 3.
  doc.m_nMaintenanceType = static_cast<int>(size % 4);
  doc.MergeHeaderFile(item->GetEntry(), path.c_str());
  CheckHeaderFile(*item);
  ++item->GetEntry()->m_nUseCount;
  doc.LoadGroupHeaders(item->GetEntry());
  for (auto& h : item->m_headers) item->GetArticleText(h.get());
}

// roundTrip reads the file at path and returns that file's bytes afterwards, so the second call
// reads what the first left behind; equal results mean one save leaves the file stable.
template <typename RoundTrip>
void FileRoundTrip(const char* name, const uint8_t* data, size_t size, RoundTrip roundTrip) {
  const std::string path = g_home + "NEWS/" + name;
  FuzzWriteAll(path, data, size);
  std::string first = roundTrip(path);
  std::string second = roundTrip(path);
  Check(first == second, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Setup();
  CMessageBoxScript script;
  std::error_code ec;
  // Clears NEWS on every input so no file from an earlier input is read in this one.
  std::filesystem::remove_all(g_home + "NEWS", ec);
  std::filesystem::create_directories(g_home + "NEWS");
  const uint8_t choice = data[0];
  ++data;
  --size;
  // 0 to 2 merge a spool, 3 to 5 rewrite a header file, the group list or the group map, 6 reads
  // bodies and 7 a kill file.
  switch (choice % 8) {
    case 0:
      Spool("XOVER", data, size);
      break;
    case 1:
      Spool("XHDR", data, size);
      break;
    case 2:
      Spool("HEAD", data, size);
      break;
    case 3: {
      CNewsDoc doc;
      CNewsGroupItem item(&doc, nullptr);
      item.m_nGroupId = 1;
      FileRoundTrip("a1", data, size, [&](const std::string& path) {
        CArticleHeaderList headers;
        // A file that fails to load is left as the input wrote it, and so stays the same on both
        // calls.
        if (item.LoadHeaders(&headers)) item.WriteHeaderFile(headers, 1);
        return FuzzReadAll(path);
      });
      break;
    }
    case 4:
      FileRoundTrip("NEWSGRPS.LST", data, size, [](const std::string& path) {
        CNewsDoc doc;
        if (doc.LoadGroupList() == 0) doc.SaveGroupList();
        return FuzzReadAll(path);
      });
      break;
    case 5:
      FileRoundTrip("NEWSGRPS.DAT", data, size, [](const std::string& path) {
        CNewsDoc doc;
        doc.GetGroupMap().Load();
        doc.GetGroupMap().Save();
        return FuzzReadAll(path);
      });
      break;
    case 6: {
      CNewsDoc doc;
      CNewsGroupItem* item = StoredGroup(doc);
      // Replaces group 1's body file written by StoredGroup with the input.
      FuzzWriteAll(g_home + "NEWS/a1.art", data, size);
      ++item->GetEntry()->m_nUseCount;
      doc.LoadGroupHeaders(item->GetEntry());
      CArticleNumberMap remove;
      for (auto& h : item->m_headers) {
        // Marks every header as having a body, so each text read and extraction goes to the
        // hostile body file.
        h->SetFlag(HDR_HASBODY);
        item->GetArticleText(h.get());
        item->ExtractArticle(h.get(), (g_home + "extract").c_str());
        // Only article 20 goes into the removal map.
        if (h->m_nArticle == 20) remove[20] = h.get();
      }
      item->RemoveArticleBodies(remove);
      break;
    }
    default: {
      CNewsDoc doc;
      CNewsGroupItem item(&doc, nullptr);
      item.m_nGroupId = 1;
      FileRoundTrip("a1.KIL", data, size, [&](const std::string& path) {
        CStringArray subjects, authors;
        item.ReadKillFile(subjects, authors);
        item.WriteKillFile(subjects, authors);
        return FuzzReadAll(path);
      });
      break;
    }
  }
  return 0;
}
