// Binary attachments in a group's stored articles: decoding a single part
// and the three parts of the fixture (gathered from the headers near the
// opened one), the results the header pane acts on, opening again, a
// decoded file that went, parts that cannot be found or have no body, and
// saving a copy.

#include <filesystem>
#include <map>

#include "mail/store/Codec.h"
#include "net/MemStream.h"
#include "news/store/NewsStrings.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/MessageBox.h"
#include "shell/Services.h"
#include "tests/news/NewsTestSupport.h"

namespace newstest {
namespace {

namespace fs = std::filesystem;

// An article as a user writes it (LF line ends), as the server sends it:
// CR LF line ends, a leading "." doubled, a "." line at the end.
std::string OnTheWire(const std::string& article) {
  // Example: "a\n.b" gives "a\r\n" and then "..b\r\n", since the last line has no newline and ends
  // the loop, and then the final ".\r\n". A trailing "\n" adds no empty line, and an empty article
  // gives only ".\r\n".
  std::string wire;
  size_t pos = 0;
  while (pos < article.size()) {
    size_t nl = article.find('\n', pos);
    std::string line = article.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line[0] == '.') wire += '.';
    wire += line + "\r\n";
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return wire + ".\r\n";
}

std::string Fixture(const std::string& name) {
  return testsupport::ReadFileBytes(testsupport::FixturePath("news/" + name));
}

class AttachmentTest : public NewsStoreTest {
 protected:
  void SetUp() override {
    NewsStoreTest::SetUp();
    // A copy of the services, restored in TearDown, so these stubs do not reach other tests.
    saved = ShellServices();
    // Every file gets a kind, with "viewer" as its command.
    ShellServices().getFileKind = [](const CString&, CString& command) {
      command = "viewer";
      return 1;
    };
    // Records each path opened and returns opens, so a test makes opening fail by setting opens to
    // FALSE.
    ShellServices().openFile = [this](const CString& path, int, const CString&) {
      opened.push_back(path.str());
      return opens;
    };
    attachments = home + "NEWS/ATTACHM";
  }
  void TearDown() override {
    ShellServices() = saved;
    // Sets the dialog's test answer back to -1, so an answer scripted by one test does not carry
    // into the next.
    CFileDialog::SetTestAnswer(-1);
    NewsStoreTest::TearDown();
  }

  // The group alt.binaries, shown in a pane, with a header per subject
  // (numbered from 1) and the bodies given stored. A header carries its
  // body's Message-ID, as the server's overview gives it.
  CNewsGroupItem* Group(const std::vector<std::string>& subjects,
                        const std::map<DWORD, std::string>& bodies) {
    entry = NewsStoreTest::Group("alt.binaries");
    // Id 2 puts the headers in a2 and the stored bodies in a2.art, which the tests read.
    CNewsGroupItem* item = Record("alt.binaries", 2);
    CArticleHeaderList headers;
    for (size_t i = 0; i < subjects.size(); ++i) {
      const DWORD number = static_cast<DWORD>(i + 1);
      // The id is cut from the body after "Message-ID: " (12 characters) up to the next newline.
      // "Message-ID: <x@y>\n" gives "<x@y>"; a body without that line gives an empty id.
      std::string id;
      if (auto body = bodies.find(number); body != bodies.end())
        if (size_t at = body->second.find("Message-ID: "); at != std::string::npos)
          id = body->second.substr(at + 12, body->second.find('\n', at) - at - 12);
      headers.push_back(Header({number, "", "", id.c_str()}));
      headers.back()->SetField(HDR_FIELD_SUBJECT, subjects[i]);
    }
    item->FreeAll();
    EXPECT_TRUE(item->WriteHeaderFile(headers, 2));
    entry->m_nUseCount = 1;
    // The bodies are stored only after the reload, against the headers just written.
    doc->ReloadGroup(entry);
    for (const auto& [number, article] : bodies) {
      CMemStream stream;
      std::string wire = OnTheWire(article);
      stream.Write(wire.data(), static_cast<UINT>(wire.size()));
      // The article number names the body that failed to store.
      EXPECT_TRUE(doc->StoreArticleBody(entry, number, &stream)) << number;
    }
    return item;
  }

  CArticleHeader* Article(DWORD number) { return doc->FindArticle(entry, number); }

  // pOut receives the article numbers of the headers DecodeAttachment put in out, in its order:
  // the parts it used, or the ones whose bodies it needs.
  int Decode(DWORD number, std::vector<DWORD>* pOut = nullptr) {
    CArticleHeaderRefs out;
    int result = doc->DecodeAttachment(entry, Article(number), out);
    if (pOut) {
      pOut->clear();
      for (CArticleHeader* h : out) pOut->push_back(h->m_nArticle);
    }
    return result;
  }

  std::vector<std::string> AttachmentFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload makes a missing directory yield no entries instead of throwing; the
    // names are sorted so that vectors compare.
    for (const auto& e : fs::directory_iterator(attachments, ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string Uuencoded(const std::string& bytes, const std::string& name) {
    // Lines end in "\n" and the begin line carries mode 644; the tests look for "begin 644" to
    // find encoded text.
    CUuEncoder encoder("\n");
    std::string text;
    encoder.Begin(name, text, "644");
    encoder.Encode(bytes.data(), bytes.size(), text);
    encoder.Finish(text);
    return text;
  }

  CShellServices saved;
  std::vector<std::string> opened;
  BOOL opens = TRUE;
  std::string attachments;
  CGroupEntry* entry = nullptr;
};

TEST_F(AttachmentTest, ASinglePartIsDecodedOpenedAndOpenedAgainUntilItsFileGoes) {
  const std::string picture = Fixture("picture.gif");
  CNewsGroupItem* item =
      Group({"Look at this", "Other"},
            {{1, "Subject: Look at this\n\nA picture:\n" + Uuencoded(picture, "picture.gif")},
             {2, "Subject: Other\n\nText.\n"}});
  std::vector<DWORD> out;
  // On failure, the first message box shown, if there is one, explains why.
  ASSERT_EQ(Decode(1, &out), CNewsGroupItem::decodeOpened)
      << testsupport::Printable(Shown().empty() ? "" : Shown()[0]);
  EXPECT_EQ(out, (std::vector<DWORD>{1}));
  EXPECT_TRUE(testsupport::ReadFileBytes(attachments + "/picture.gif") == picture);
  EXPECT_EQ(AttachmentFiles(), (std::vector<std::string>{"picture.gif"})) << "the part's article file went";
  EXPECT_EQ(opened, (std::vector<std::string>{attachments + "/picture.gif"}));
  CArticleHeader* h = Article(1);
  EXPECT_EQ(h->m_dwFlags, static_cast<DWORD>(HDR_ATTACHMENT | HDR_READ));
  EXPECT_STREQ(h->GetAttachmentName(), "picture.gif");
  EXPECT_TRUE(item->IsModified());
  EXPECT_NE(std::string(item->GetArticleTextBuffer()).find("Filename: picture.gif"), std::string::npos);
  // Only the other article's body is left.
  EXPECT_TRUE(Article(2)->TestFlag(HDR_HASBODY));
  // a2.art no longer holds the encoded part: the body went with the decode.
  EXPECT_EQ(Read("a2.art").find("begin 644"), std::string::npos);
  EXPECT_TRUE(Shown().empty());

  // The file is still there, so the header opens it again and openFile is called a second time.
  EXPECT_EQ(Decode(1), CNewsGroupItem::decodeOpenedEarlier);
  EXPECT_EQ(opened.size(), 2u);

  fs::remove(attachments + "/picture.gif");
  // With the file gone, the header's attachment mark and name are cleared, and out names the
  // header.
  EXPECT_EQ(Decode(1, &out), CNewsGroupItem::decodeFileGone);
  EXPECT_EQ(out, (std::vector<DWORD>{1}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Cannot find attachment."}));
  EXPECT_FALSE(h->TestFlag(HDR_ATTACHMENT));
  EXPECT_STREQ(h->GetAttachmentName(), "");
  // The body went with the first decode: it must be fetched again.
  EXPECT_EQ(Decode(1, &out), CNewsGroupItem::decodeNeedBodies);
  EXPECT_EQ(out, (std::vector<DWORD>{1}));
  EXPECT_TRUE(AttachmentFiles().empty());
}

TEST_F(AttachmentTest, WhatASinglePartNeedsBeforeItDecodes) {
  // Header 1 has a body with no encoding, header 2 an empty subject, and header 3 no body.
  Group({"Only words", "", "x.gif"}, {{1, "Subject: Only words\n\nNo picture here.\n"}});
  const std::string before = Read("a2.art");
  EXPECT_EQ(Decode(1), CNewsGroupItem::decodeFailed);
  EXPECT_EQ(Decode(2), CNewsGroupItem::decodeFailed);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"There is no binary attachment associated with this message.",
                                               "No subject line for this message. Cannot continue."}));
  EXPECT_TRUE(Article(1)->TestFlag(HDR_HASBODY));
  // Neither failure touched the stored bodies.
  EXPECT_EQ(Read("a2.art"), before);
  EXPECT_TRUE(AttachmentFiles().empty());

  opens = FALSE;
  // A second Group call writes the headers again, this time with a body only for header 3.
  Group({"Only words", "", "x.gif"}, {{3, "Subject: x.gif\n\n" + Uuencoded("GIF89a", "x.gif")}});
  EXPECT_EQ(Decode(3), CNewsGroupItem::decodeOpened);
  EXPECT_EQ(Shown().back(), "Cannot open attachment.");

  // The attachment directory lies under a regular file, so it cannot be created.
  doc->m_strAttachmentDir = (home + "pavlune.ini/ATTACHM").c_str();
  ASSERT_TRUE(testsupport::WriteFileBytes(home + "pavlune.ini", ""));
  EXPECT_EQ(Decode(1), CNewsGroupItem::decodeFailed);
  EXPECT_EQ(Shown().back(), "Cannot create attachment directory.");
}

// The fixture's three parts (headers 1, 3, 4) among other headers, and
// one more "part 2" too far from them to count, with another file's data.
class ThreePartTest : public AttachmentTest {
 protected:
  // Headers 1, 3 and 4 carry parts 3, 1 and 2. Header 31 repeats part 2 after 26 "Other" headers,
  // with the other data's first 20 characters cut, which is exactly "begin 644 chart.bin\n".
  CNewsGroupItem* ThreeParts(bool bSecondBody = true) {
    std::vector<std::string> subjects = {"chart.bin (3/3)", "Other", "chart.bin (1/3)", "chart.bin (2/3)"};
    for (int i = 5; i <= 30; ++i) subjects.push_back("Other " + std::to_string(i));
    subjects.push_back("chart.bin (2/3)");
    std::map<DWORD, std::string> bodies = {{1, Fixture("threeparts/3.txt")},
                                           {3, Fixture("threeparts/1.txt")}};
    // Without the second body, part 2 at header 4 has headers but nothing to decode.
    if (bSecondBody) bodies[4] = Fixture("threeparts/2.txt");
    bodies[31] = "Subject: chart.bin (2/3)\n\n" + Uuencoded(std::string(3000, 'x'), "chart.bin").substr(20);
    return Group(subjects, bodies);
  }
};

TEST_F(ThreePartTest, PartsOutOfOrderNearTheOpenedHeaderDecodeByteExact) {
  CNewsGroupItem* item = ThreeParts();
  std::vector<DWORD> out;
  ASSERT_EQ(Decode(3, &out), CNewsGroupItem::decodeOpened) << (Shown().empty() ? "" : Shown()[0]);
  // Part order, not header order: parts 1, 2 and 3 sit at headers 3, 4 and 1.
  EXPECT_EQ(out, (std::vector<DWORD>{3, 4, 1}));
  EXPECT_TRUE(testsupport::ReadFileBytes(attachments + "/chart.bin") == Fixture("threeparts/chart.bin"));
  EXPECT_EQ(AttachmentFiles(), (std::vector<std::string>{"chart.bin"}));
  for (DWORD n : {1u, 3u, 4u}) {
    EXPECT_EQ(Article(n)->m_dwFlags, static_cast<DWORD>(HDR_ATTACHMENT | HDR_READ)) << n;
    EXPECT_STREQ(Article(n)->GetAttachmentName(), "chart.bin") << n;
  }
  EXPECT_TRUE(Article(31)->TestFlag(HDR_HASBODY)) << "the far header was not taken";
  EXPECT_TRUE(item->IsModified());
  // Any part opens the file now.
  EXPECT_EQ(Decode(1), CNewsGroupItem::decodeOpenedEarlier);

  // The file went: the opened header is reset, and the next open asks for
  // every part's body.
  fs::remove(attachments + "/chart.bin");
  EXPECT_EQ(Decode(4, &out), CNewsGroupItem::decodeFileGone);
  EXPECT_EQ(out, (std::vector<DWORD>{4}));
  EXPECT_EQ(Decode(4, &out), CNewsGroupItem::decodeNeedBodies);
  // Every part's body must be fetched again, not only the one opened.
  EXPECT_EQ(out, (std::vector<DWORD>{3, 4, 1}));
}

TEST_F(ThreePartTest, AMissingBodyAsksForThePartsAndLeavesNothing) {
  ThreeParts(false);
  const std::string before = Read("a2.art");
  std::vector<DWORD> out;
  EXPECT_EQ(Decode(1, &out), CNewsGroupItem::decodeNeedBodies);
  // All three parts are asked for, though only one body is missing.
  EXPECT_EQ(out, (std::vector<DWORD>{3, 4, 1}));
  EXPECT_TRUE(AttachmentFiles().empty()) << "the parts already extracted went";
  EXPECT_EQ(Read("a2.art"), before);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(AttachmentTest, PartsThatCannotAllBeFound) {
  struct Case {
    const char* what;
    std::vector<std::string> subjects;
  } cases[] = {
      {"part 3 of 5 missing", {"a.zip (1/5)", "a.zip (2/5)", "a.zip (4/5)", "a.zip (5/5)"}},
      {"a total larger than the group", {"a.zip (1/99999999)", "a.zip (2/99999999)"}},
      {"another file's part", {"a.zip (1/2)", "b.zip (2/2)"}},
  };
  for (const Case& c : cases) {
    boxes->Clear();
    Group(c.subjects, {});
    EXPECT_EQ(Decode(1), CNewsGroupItem::decodeFailed) << c.what;
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Cannot find all attachment parts."})) << c.what;
  }

  // Parts more than three times the total away are not looked at.
  std::vector<std::string> far = {"a.zip (1/2)"};
  // Six "Other" headers put part 2 at header 8, seven away from part 1 and beyond three times the
  // total of 2, which is 6.
  for (int i = 0; i < 6; ++i) far.push_back("Other");
  far.push_back("a.zip (2/2)");
  boxes->Clear();
  Group(far, {});
  EXPECT_EQ(Decode(1), CNewsGroupItem::decodeFailed);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Cannot find all attachment parts."}));
}

TEST_F(ThreePartTest, DamagedPartsShowAMessageAndKeepTheBodies) {
  std::vector<std::string> subjects = {"chart.bin (1/3)", "chart.bin (2/3)", "chart.bin (3/3)"};
  std::string last = Fixture("threeparts/3.txt");
  // Cutting at the last "`\nend" drops the end line of the final part, and a signature follows in
  // its place.
  last = last.substr(0, last.rfind("`\nend"));
  Group(subjects,
        {{1, Fixture("threeparts/1.txt")}, {2, Fixture("threeparts/2.txt")}, {3, last + "\n-- \nJoe\n"}});
  const std::string before = Read("a2.art");
  // Decoding from the middle part still gathers all three and fails on the last.
  EXPECT_EQ(Decode(2), CNewsGroupItem::decodeFailed);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Cannot decode attachment."}));
  EXPECT_EQ(Read("a2.art"), before);
  EXPECT_TRUE(AttachmentFiles().empty());
  EXPECT_TRUE(Article(2)->TestFlag(HDR_HASBODY));
}

TEST_F(AttachmentTest, SavingACopy) {
  Group({"x.gif"}, {{1, "Subject: x.gif\n\n" + Uuencoded("GIF89a-data", "x.gif")}});
  CArticleHeader* h = Article(1);
  // Before any decode there is no file to copy.
  EXPECT_FALSE(doc->SaveAttachment(entry, h)) << "nothing decoded yet";
  ASSERT_EQ(Decode(1), CNewsGroupItem::decodeOpened);

  const std::string copy = tmp.File("copy.gif");
  // The dialog answers OK with the copy's path.
  CFileDialog::SetTestAnswer(IDOK, {copy.c_str()});
  EXPECT_TRUE(doc->SaveAttachment(entry, h));
  EXPECT_EQ(testsupport::ReadFileBytes(copy), "GIF89a-data");
  // Onto itself, the user saying yes to the question: the file stays whole.
  boxes->AnswerText("already exists", IDYES);
  CFileDialog::SetTestAnswer(IDOK, {(attachments + "/x.gif").c_str()});
  EXPECT_TRUE(doc->SaveAttachment(entry, h));
  EXPECT_EQ(testsupport::ReadFileBytes(attachments + "/x.gif"), "GIF89a-data");
  // A folder that is not there is refused in the dialog; one that takes no
  // file fails the copy.
  CFileDialog::SetTestAnswer(IDOK, {tmp.File("no/such/dir/x.gif").c_str()});
  EXPECT_FALSE(doc->SaveAttachment(entry, h));
  EXPECT_EQ(Shown().back(),
            "The file cannot be saved in " + tmp.File("no/such/dir/") + ": the folder does not exist.");
  // /proc exists but takes no new file, so the copy itself fails.
  CFileDialog::SetTestAnswer(IDOK, {"/proc/x.gif"});
  EXPECT_FALSE(doc->SaveAttachment(entry, h));
  EXPECT_EQ(Shown().back(), "Cannot save attachment.");
  CFileDialog::SetTestAnswer(IDCANCEL);
  // Cancel saves nothing and returns false.
  EXPECT_FALSE(doc->SaveAttachment(entry, h));

  fs::remove(attachments + "/x.gif");
  // With the decoded file gone, saving fails and the header loses its attachment mark, as decoding
  // does.
  EXPECT_FALSE(doc->SaveAttachment(entry, h));
  EXPECT_EQ(Shown().back(), "Cannot find attachment.");
  EXPECT_FALSE(h->TestFlag(HDR_ATTACHMENT));
  CGroupEntry* other = NewsStoreTest::Group("alt.none");
  // A header asked for under another group is refused by both calls.
  EXPECT_FALSE(doc->SaveAttachment(other, h));
  CArticleHeaderRefs out;
  EXPECT_EQ(doc->DecodeAttachment(other, h, out), CNewsGroupItem::decodeFailed);
}

}  // namespace
}  // namespace newstest
