#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/store/MailMsg.h"
#include "mail/ui/MailListCtrl.h"
#include "mail/ui/MailTextScan.h"

namespace {

CString Select(const std::vector<const char*>& lines, BOOL bFull) {
  CStringList list;
  for (const char* line : lines) list.AddTail(line);
  return SelectHeaderLines(list, bFull);
}

TEST(MailTextScan, ShortHeaderSelection) {
  struct Case {
    std::vector<const char*> lines;
    const char* shown;
  } cases[] = {
      {{"Received: from x", "Date: Mon", "From: a@b", "Subject: hi", "X-Mailer: y"},
       "Date: Mon\r\nFrom: a@b\r\nSubject: hi\r\n\r\n"},
      // A To line carries its continuation; a Received line does not.
      {{"To: a@b,", " c@d", "Received: x", " by y"}, "To: a@b,\r\n c@d\r\n\r\n"},
      {{"to: a@b", "CC: c@d", "\tmore"}, "to: a@b\r\nCC: c@d\r\n\tmore\r\n\r\n"},
      // Exact case for the others: "subject:" is left out.
      {{"subject: hi", "from: x", "Resent-To: r", "Apparently-To: p"},
       "Resent-To: r\r\nApparently-To: p\r\n\r\n"},
      // A line that has its own line feed keeps it.
      {{"Date: Mon\r\n", "From: a\n"}, "Date: Mon\r\nFrom: a\n\r\n"},
      {{}, "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Select(c.lines, FALSE).str(), c.shown) << c.shown;
  EXPECT_EQ(Select({"Received: x", " by y", "subject: s"}, TRUE).str(),
            "Received: x\r\n by y\r\nsubject: s\r\n\r\n");
}

// A header line longer than any buffer is shown whole.
TEST(MailTextScan, LongHeaderLineIsKeptWhole) {
  std::string subject = "Subject: " + std::string(3000, 'x');
  EXPECT_EQ(Select({subject.c_str()}, FALSE).str(), subject + "\r\n\r\n");
}

std::vector<std::string> Links(const std::string& body) {
  std::vector<std::string> out;
  for (const CTextSpan& s : FindDisplayLinks(body.data(), body.size()))
    out.push_back(body.substr(s.start, s.end - s.start));
  return out;
}

TEST(MailTextScan, DisplayedLinkEnds) {
  struct Case {
    const char* body;
    std::vector<std::string> links;
  } cases[] = {
      {"See http://a.example/x.", {"http://a.example/x"}},
      {"<http://a.example/>", {"http://a.example"}},
      {"HTTP://A.example/p?q=1 and ftp://f.example/pub/", {"HTTP://A.example/p?q=1", "ftp://f.example/pub"}},
      // Links come in the order they start, whatever their prefix; one
      // prefix inside a link of another is a link of its own.
      {"ftp://f.example gopher://g.example http://h.example",
       {"ftp://f.example", "gopher://g.example", "http://h.example"}},
      {"http://a.example/ftp://b.example/x http://c",
       {"http://a.example/ftp://b.example/x", "ftp://b.example/x", "http://c"}},
      {"a http:// b", {"http"}},
      {"line\r\nhttp://x.example/a\r\nnext", {"http://x.example/a"}},
      {"no link here", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Links(c.body), c.links) << c.body;
}

// A line whose characters are 10 pixels wide.
std::string LinkAt(const char* line, int x) {
  CTextSpan span{};
  CString text(line);
  for (const char* prefix : {"http://", "ftp://", "gopher://"}) {
    if (FindLinkInLine(
            text, prefix, x, [](int i) { return i * 10; }, &span))
      return std::string(line + span.start, span.end - span.start);
  }
  return "";
}

TEST(MailTextScan, LinkUnderThePointer) {
  struct Case {
    const char* line;
    int x;
    const char* link;
  } cases[] = {
      {"See http://a.example/x.", 45, "http://a.example/x."},  // the full stop is part of it
      {"See http://a.example/x.", 35, ""},                     // left of the link
      {"<http://a.example/> more", 20, "http://a.example/"},
      {"<http://a.example/> more", 195, ""},
      {"(ftp://f.example) http://h.example", 200, "http://h.example"},
      {"two http://one.example, http://two.example", 280, "http://two.example"},
      {"x 'gopher://g.example' y", 50, "gopher://g.example"},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkAt(c.line, c.x), c.link) << c.line << " at " << c.x;
  EXPECT_EQ(LinkContinuationLength(CString("example/rest) tail")), 12u);
}

TEST(MailListCtrl, RowIconByMessageState) {
  struct Case {
    int deleted, retrieved, attachments, expand, read;
    int icon;
  } cases[] = {
      {1, 1, 1, 0, 1, CMailListCtrl::iconDeleted},      {0, 0, 0, 0, 1, CMailListCtrl::iconUnread},
      {0, 1, 1, 1, 1, CMailListCtrl::iconUnread},       {0, 1, 1, 0, 1, CMailListCtrl::iconReadAttach},
      {0, 1, 1, 0, 0, CMailListCtrl::iconUnreadAttach}, {0, 1, 0, 0, 1, CMailListCtrl::iconRead},
      {0, 1, 0, 1, 0, CMailListCtrl::iconUnread},
  };
  for (const Case& c : cases) {
    CMailMsg msg;
    msg.SetDeleted(c.deleted);
    msg.SetBodyRetrieved(c.retrieved);
    msg.SetHasAttachments(c.attachments);
    msg.read = c.read;
    EXPECT_EQ(CMailListCtrl::MessageIcon(msg, c.expand), c.icon)
        << c.deleted << c.retrieved << c.attachments << c.expand << c.read;
  }
}

TEST(MailListCtrl, CellTextIsCutByBisection) {
  int calls = 0;
  auto measure = [&calls](const char*, int n) {
    ++calls;
    return n * 7;
  };
  struct Case {
    const char* text;
    int width;
    int keep;
  } cases[] = {
      {"short", 35, -1},       // fits as it is
      {"abcdefghij", 69, 6},   // 6 characters and "..." = 63 pixels
      {"abcdefghij", 21, 0},   // only "..."
      {"abcdefghij", 20, -2},  // not even "...": all of it, clipped
  };
  for (const Case& c : cases)
    EXPECT_EQ(CMailListCtrl::FitCellText(c.text, c.width, measure), c.keep) << c.text;
  // A cell of 100,000 characters takes a few dozen measurements, not one
  // per character.
  calls = 0;
  CString longText(std::string(100000, 'x').c_str());
  EXPECT_EQ(CMailListCtrl::FitCellText(longText, 700, measure), 97);
  EXPECT_LT(calls, 30);
  // Never inside a UTF-8 character: "é" is two bytes.
  CString accented("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(CMailListCtrl::FitCellText(accented, 7 * 6, measure), 2);
}

}  // namespace
