// The compose window's texts that need no window: recipient lines, reply
// and forward subjects and recipients, quoting, dates and ids.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mail/store/MailMsg.h"
#include "mail/ui/ComposeText.h"
#include "platform/core/Collections.h"
#include "platform/core/Time.h"
#include "tests/support/Fixtures.h"

using testsupport::Printable;

namespace {

std::string Lines(const CStringList& list) {
  std::string joined;
  for (POSITION pos = list.GetHeadPosition(); pos;) joined += "[" + list.GetNext(pos).str() + "]";
  return joined;
}

TEST(ComposeText, RecipientLinesFromAField) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a;b c,,d", "[To: a][To: b][To: c][To: d]"},
      {"John Smith <j@x>", "[To: John Smith <j@x>]"},
      {"\"Smith, John\" <j@x>, k@y", "[To: \"Smith, John\" <j@x>][To: k@y]"},
      {"j@x (John)", "[To: j@x (John)]"},
      // A leading separator gives no empty recipient.
      {", ;j@x", "[To: j@x]"},
      {"", ""},
      // A line break cannot start a header line of its own.
      {"j@x\r\nBcc: evil@y", "[To: j@x][To: Bcc:][To: evil@y]"},
  };
  for (const Case& c : cases) {
    CStringList lines;
    SplitRecipients(c.in, "To: ", lines);
    EXPECT_EQ(Lines(lines), c.out) << "input: " << c.in;
  }
}

// The recipient the question names is found where it stands as a
// recipient of its own, never as a word of a display name or of a longer
// recipient before it.
TEST(ComposeText, FindRecipientTable) {
  struct Case {
    const char* field;
    const char* recipient;
    int at;
  };
  const Case cases[] = {
      {"joanne@x, ann", "ann", 10},
      {"ann lee <al@x>, ann", "ann", 16},
      {"\"Jo ann\" <j@x>, ann", "ann", 16},
      {"j@x (ann), ann", "ann", 11},
      {"John Smith Jr <j@x>, John Smith", "John Smith", 21},
      // Bare words are recipients of their own, as the send splits them.
      {"kb jd", "jd", 3},
      {"ann lee <al@x>", "ann", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindRecipient(c.field, c.recipient), c.at) << c.field << " / " << c.recipient;
}

TEST(ComposeText, ReplyAndForwardSubjects) {
  struct Case {
    const char* subject;
    const char* reply;
    const char* forward;
  };
  const Case cases[] = {
      {"Figures", "Re: Figures", "Fwd: Figures"},
      {"RE: Figures", "RE: Figures", "Fwd: RE: Figures"},
      {"re:x", "re:x", "Fwd: re:x"},
      {"Reply: Figures", "Re: Reply: Figures", "Fwd: Reply: Figures"},
      {"FWD: x", "Re: FWD: x", "FWD: x"},
      {"", "Re: ", "Fwd: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplySubject(c.subject).str(), c.reply) << c.subject;
    EXPECT_EQ(ForwardSubject(c.subject).str(), c.forward) << c.subject;
  }
}

TEST(ComposeText, ReplyToAllComparesWholeAddresses) {
  struct Case {
    const char* name;
    std::vector<const char*> to;
    std::vector<const char*> cc;
    const char* wantTo;
    const char* wantCc;
  };
  const Case cases[] = {
      {"sender and others",
       {"ann@x.org, bob@y.org"},
       {"carl@z.org"},
       "joe@a.org, ann@x.org, bob@y.org",
       "carl@z.org"},
      // An address inside a longer one is a recipient of its own.
      {"contained address", {"ann@x.org"}, {"n@x.org"}, "joe@a.org, ann@x.org", "n@x.org"},
      {"case ignored", {"ANN@X.ORG"}, {"ann@x.org", "Joe@A.org"}, "joe@a.org, ANN@X.ORG", ""},
      {"display names with commas",
       {"\"Smith, John\" <john@x.org>, Ann <ann@x.org>"},
       {},
       "joe@a.org, john@x.org, ann@x.org",
       ""},
      {"empty pieces", {", ,"}, {"carl@z.org (Carl, the boss)"}, "joe@a.org", "carl@z.org"},
  };
  for (const Case& c : cases) {
    CMailMsg msg;
    msg.fromAddress = "joe@a.org";
    for (const char* t : c.to) msg.toList.AddTail(t);
    for (const char* t : c.cc) msg.ccList.AddTail(t);
    CString to, cc;
    ReplyRecipients(msg, true, to, cc);
    EXPECT_EQ(to.str(), c.wantTo) << c.name;
    EXPECT_EQ(cc.str(), c.wantCc) << c.name;
    ReplyRecipients(msg, false, to, cc);
    EXPECT_EQ(to.str(), "joe@a.org") << c.name;
    EXPECT_EQ(cc.str(), "") << c.name;
  }
}

TEST(ComposeText, QuotingTable) {
  struct Case {
    const char* name;
    std::string body;
    std::string quoted;
  };
  const Case cases[] = {
      {"one line without a line feed", "Hello", ">Hello\r\n"},
      {"lines with CR LF", "a\r\nb\r\n", ">a\r\n>b\r\n"},
      {"empty lines", "a\r\n\r\nb", ">a\r\n>\r\n>b\r\n"},
      // Empty lines of one LF grow to three bytes each: more than twice
      // the body.
      {"bare LF empty lines", "\n\n\n\n", ">\r\n>\r\n>\r\n>\r\n"},
      {"bare LF text lines keep their end", "a\nb\n", ">a\n>b\n"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Printable(QuoteBody(c.body.data(), c.body.size())), Printable(c.quoted)) << c.name;
}

TEST(ComposeText, DateAndIdOfOneMoment) {
  CTime time(1998, 2, 14, 9, 5, 7);
  EXPECT_EQ(FormatStoreDate(time).str(), "02/14/98 09:05:07");
  std::string wire = FormatWireDate(time).str();
  EXPECT_EQ(wire.substr(0, 26), "Sat, 14 Feb 1998 09:05:07 ");
  ASSERT_EQ(wire.size(), 31u);
  EXPECT_TRUE(wire[26] == '+' || wire[26] == '-') << wire;

  // Ids of one second differ; each names the process.
  SetMessageIdSource(4711, 1);
  std::set<std::string> ids;
  for (int i = 0; i < 100; ++i) ids.insert(MakeMessageId(time, "example.net").str());
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(*ids.begin(), "<19980214090507.1.4711@example.net>");
  SetMessageIdSource(0, 1);
  EXPECT_NE(MakeMessageId(time, "x").str().find(".1."), std::string::npos);
}

}  // namespace
