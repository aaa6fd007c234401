#pragma once
// The news store in a temporary data directory, with message boxes recorded
// instead of shown, and small makers of headers and spool files.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "news/NewsDoc.h"
#include "news/store/ArticleHeader.h"
#include "news/store/GroupEntry.h"
#include "news/store/NewsGroupItem.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Fixtures.h"

namespace newstest {

struct HeaderSpec {
  DWORD number;
  const char* subject = "";
  const char* references = "";
  const char* messageId = "";
  const char* date = "";
  DWORD flags = 0;
};

class NewsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string NewsFile(const std::string& name) const { return home + "NEWS/" + name; }
  std::string Read(const std::string& name) const { return testsupport::ReadFileBytes(NewsFile(name)); }
  void Write(const std::string& name, const std::string& bytes) const;
  bool Exists(const std::string& name) const;

  // The group's entry in the all-groups list (added when missing) and its
  // record, made with the id when it has none.
  CGroupEntry* Group(const char* name);
  CNewsGroupItem* Record(const char* name, DWORD id);
  // A spool file of the client holding the text; its path.
  std::string Spool(const std::string& text);
  // Message boxes shown so far, by their text.
  std::vector<std::string> Shown() const;

  static std::unique_ptr<CArticleHeader> Header(const HeaderSpec& spec);
  static CArticleHeaderList Headers(std::initializer_list<HeaderSpec> specs);
  // "number subject" of each header, or with flags ("number:flags"), one per
  // line, for readable comparisons.
  static std::string Numbers(const CArticleHeaderList& headers);
  static std::string Fields(const CArticleHeader& header);

  testsupport::TempDir tmp;
  std::string home;
  std::unique_ptr<CNewsDoc> doc;
  std::unique_ptr<CMessageBoxScript> boxes;
  int spools = 0;
};

}  // namespace newstest
