/*
 * Gives each news-store test a fresh temporary folder that serves as program, data and profile
 * location, with a NEWS subfolder, a recorder for message boxes and a news document. SetUp must
 * run before any helper, since every path is built from home. The helpers create group records and
 * spool files, build article headers from short specs, and turn headers and recorded boxes into
 * strings that tests can compare.
 */
#include "tests/news/NewsTestSupport.h"

#include <filesystem>

#include "platform/core/Home.h"
#include "shell/Globals.h"

namespace newstest {

void NewsStoreTest::SetUp() {
  // The trailing slash lets NewsFile append "NEWS/" directly.
  home = tmp.Path() + "/";
  g_ExeDir = home.c_str();
  g_DataDir = home.c_str();
  g_ProfileFile = (home + "pavlune.ini").c_str();
  // Store files are read and written under this subfolder, so it must exist before the document is
  // made.
  AfxCreateDirectory((home + "NEWS").c_str());
  boxes = std::make_unique<CMessageBoxScript>();
  doc = std::make_unique<CNewsDoc>();
}

void NewsStoreTest::TearDown() {
  // The document is released before the box recorder, the reverse of their creation.
  doc.reset();
  boxes.reset();
}

void NewsStoreTest::Write(const std::string& name, const std::string& bytes) const {
  ASSERT_TRUE(testsupport::WriteFileBytes(NewsFile(name), bytes)) << name;
}

bool NewsStoreTest::Exists(const std::string& name) const { return std::filesystem::exists(NewsFile(name)); }

CGroupEntry* NewsStoreTest::Group(const char* name) { return doc->AddGroup(name); }

CNewsGroupItem* NewsStoreTest::Record(const char* name, DWORD id) {
  CGroupEntry* entry = Group(name);
  CNewsGroupItem* item = doc->GetGroupItem(entry);
  if (!item) {
    item = new CNewsGroupItem(doc.get(), entry);
    doc->GetGroupMap().AddItem(name, item);
  }
  // The id is set only while the record has none, so Record("a", 5) followed by Record("a", 9)
  // keeps 5.
  if (item->m_nGroupId == 0) item->m_nGroupId = id;
  return item;
}

std::string NewsStoreTest::Spool(const std::string& text) {
  // The counter names the files spool1, spool2 and so on in one test. EXPECT lets the path return
  // even if writing fails.
  std::string path = tmp.File("spool" + std::to_string(++spools));
  EXPECT_TRUE(testsupport::WriteFileBytes(path, text));
  return path;
}

std::vector<std::string> NewsStoreTest::Shown() const {
  std::vector<std::string> out;
  for (const CShownMessageBox& box : boxes->Shown()) out.push_back(box.strText.str());
  return out;
}

std::unique_ptr<CArticleHeader> NewsStoreTest::Header(const HeaderSpec& spec) {
  auto h = std::make_unique<CArticleHeader>();
  h->m_nArticle = spec.number;
  h->m_dwFlags = spec.flags;
  // An empty messageId becomes a made-up id, so number 7 gives "<7@test>".
  std::string id = *spec.messageId ? spec.messageId : "<" + std::to_string(spec.number) + "@test>";
  // The six values go in the header's field order, with the author and the fourth value fixed.
  const std::string_view fields[HDR_FIELD_COUNT] = {id,  "Joe <joe@example.org>", spec.subject,
                                                    "3", spec.references,         spec.date};
  h->SetFields(fields);
  return h;
}

CArticleHeaderList NewsStoreTest::Headers(std::initializer_list<HeaderSpec> specs) {
  CArticleHeaderList out;
  for (const HeaderSpec& s : specs) out.push_back(Header(s));
  return out;
}

std::string NewsStoreTest::Numbers(const CArticleHeaderList& headers) {
  std::string out;
  for (const auto& h : headers) {
    if (!out.empty()) out += " ";
    out += std::to_string(h->m_nArticle);
    // Flags are shown only when nonzero, so headers 5 and 6 with flags 2 give "5 6:2".
    if (h->m_dwFlags) out += ":" + std::to_string(h->m_dwFlags);
  }
  return out;
}

std::string NewsStoreTest::Fields(const CArticleHeader& h) {
  std::string out = std::to_string(h.m_nArticle);
  for (int i = 0; i < HDR_FIELD_COUNT; ++i) {
    out += "|";
    // A missing field prints as "-", which keeps the columns countable.
    if (h.GetField(i))
      out += h.GetField(i);
    else
      out += "-";
  }
  return out;
}

}  // namespace newstest
