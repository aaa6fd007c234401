// Bytes to tokens: each case is scanned whole, a byte at a time and in 7-byte
// chunks, and must give the same tokens and values every time.
//
// Transcript: runs of CHARACTER as '...' (non-ASCII as \xNN), ">" for
// TAG_CLOSE, "=" for EQUALS, nbsp, other tokens by code; a token that carries
// a value text is followed by it in double quotes.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "html/HtmlLexer.h"
#include "html/HtmlTokens.h"
#include "html/PageCharset.h"
#include "tests/html/FakeView.h"
#include "tests/html/RecordingBuilder.h"

namespace {

bool CarriesValue(int token) {
  static const std::set<int> kValueWords = {399, 400, 448, 467, 468, 470, 471, 472, 473, 474, 475, 476,
                                            477, 478, 480, 481, 482, 483, 484, 485, 488, 489, 490};
  return token == TEXT_RUN || (token >= EMPTY_VALUE && token <= EMPTY_QUOTED) || kValueWords.count(token);
}

std::string Transcript(CHtmlLexer& lexer) {
  std::string out, chars;
  auto add = [&](const std::string& item) {
    if (!chars.empty()) {
      out += (out.empty() ? "'" : " '") + chars + "'";
      chars.clear();
    }
    if (!item.empty()) out += (out.empty() ? "" : " ") + item;
  };
  for (int i = 0; i < 100000; ++i) {
    int token = lexer.NextToken();
    if (token == 0) break;
    if (token == CHARACTER) {
      char utf8[4];
      const int n = EncodeUtf8(lexer.GetCharValue(), utf8);
      chars += n == 1 && utf8[0] == '\'' ? std::string("\\'") : Printable(utf8, n);
      continue;
    }
    std::string item = token == TAG_CLOSE ? ">"
                       : token == EQUALS  ? "="
                       : token == NBSP    ? "nbsp"
                                          : std::to_string(token);
    if (CarriesValue(token) && lexer.GetValue())
      item += "\"" + Printable(lexer.GetValue(), lexer.GetValueLength()) + "\"";
    add(item);
  }
  add("");
  return out;
}

std::string Scan(const std::string& bytes, int nChunk, bool bPlain = false) {
  CFakeView view(bytes, nChunk);
  CHtmlLexer lexer(&view);
  if (bPlain) lexer.PushCondition(COND_PLAIN);
  return Transcript(lexer);
}

struct ScanCase {
  const char* input;
  const char* tokens;
};

const ScanCase kCases[] = {
    // Entities: seven names in any case, the Latin-1 letters exactly, in
    // UTF-8 as the page's text.
    {"&amp;&AMP;&copy&gt;", "'&&\\xC2\\xA9>'"},
    {"&Eacute;&eacute;", "'\\xC3\\x89\\xC3\\xA9'"},
    {"&EACUTE;", "257\"&EACUTE;\""},
    {"&foo; x", "257\"&foo;\" ' x'"},
    {"&lt x", "'< x'"},
    {"&ltx", "'<x'"},
    {"&ampere;", "'&ere;'"},
    {"AT&T", "'AT' 257\"&T\""},
    {"& x", "'& x'"},
    // Numeric references: two to four digits, the character in UTF-8; 128
    // to 159 the Windows-1252 characters of those bytes.
    {"&#65;&#66 &#67x", "'AB Cx'"},
    {"&#6;", "'&#6;'"},
    {"&#123456;", "'\\xD3\\x9256;'"},
    {"&#8364;&#8217;&#8212;&#153;&#9999;",
     "'\\xE2\\x82\\xAC\\xE2\\x80\\x99\\xE2\\x80\\x94\\xE2\\x84\\xA2\\xE2\\x9C\\x8F'"},
    // The non-breaking space is a rule of its own.
    {"&nbsp;&NBSP x", "nbsp nbsp ' x'"},
    {"&nbsp<", "257\"&nbsp\" '<'"},
    // Tags, attributes and values.
    {"<A HREF=x.html>", "262 422 = 462\"x.html\" >"},
    {"<a\nhref = \"a\nb\"\tname=\"\">", "262 422 = 465\"a\\x0Ab\" 432 = 466\"\" >"},
    {"<IMG ALT=\">", "327 403 = 461 >"},
    {"<IMG ALT='a'>", "327 403 = 462\"'a'\" >"},
    {"<P ALIGN=center WIDTH=50%>", "351 402 = 477\"center\" 457 = 464\"50%\" >"},
    {"<HR SIZE=3 WIDTH=3x>", "322 446 = 463\"3\" 457 = 462\"3x\" >"},
    {"<A HREF=\r\"x\">", "262 422 = 465\"x\" >"},
    {"<A $TYPE=1>", "262 459 = 463\"1\" >"},
    {"<B _x/>", "273 398 398 398 >"},
    {"<TABLE BORDER>", "376 405 >"},
    {"<DIVISION><BQ><STRIKE><MENU>", "287 > 282 > 360 > 391 >"},
    {"<H1>x</H6>", "313 > 'x' 314"},
    // Unknown tags are skipped to the first ">", quotes or not.
    {"<FOO A=\"x>y\">z", "259 'y\\\">z'"},
    {"<textareax>", "259"},
    // End tags.
    {"</TD></td>", "260 260"},
    {"</A.B>", "261 '.B>'"},
    {"</A ></ A></A-></A x=\"1\">", "263 260 260 263"},
    {"</H2\n>", "314"},
    // Comments and declarations.
    {"<!-- a > b -->x", "'x'"},
    {"<!-- a ->x", "'x'"},
    {"<!-- a --->x<!--- b -- >y", "'xy'"},
    {"<!DOCTYPE html \"x>\">z", "'\\\">z'"},
    // TEXTAREA content is text up to its exact end tag.
    {"<TEXTAREA NAME=t><B>&amp;&lt\n</textarea >x</TEXTAREA>y",
     "379 432 = 462\"t\" > '<B>&&lt' 492 '</textarea >x' 380 'y'"},
    {"<textarea $x=1 rows=\"2\">", "379 398 = 463\"1\" 442 = 465\"2\" >"},
    // SCRIPT and STYLE content is never text, and a "<" in it opens no tag;
    // without its end tag it runs to the end.
    {"a<SCRIPT type=x>if (a<b) document.write(\"<P>x</P>\");</SCRIPT>b", "'ab'"},
    {"<style>p { color: red }</STYLE >c<Script>s</script\n>d", "'cd'"},
    {"<STYLE>x</STYLEX></style><b>", "273 >"},
    {"<SCRIPTS>x", "259 'x'"},
    {"<SCRIPT>never closed <B>bold</B>", ""},
    {"<TEXTAREA><SCRIPT>x</TEXTAREA>", "379 > '<SCRIPT>x' 380"},
    // A document that ends inside a construct simply ends.
    {"<A HREF=\"x", "262 422 = 465\"x\""},
    {"<!-- never closed", ""},
    {"<B", "273"},
    {"", ""},
};

TEST(HtmlScanner, TokensAndValues) {
  for (const ScanCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "input: " << Printable(c.input, static_cast<int>(strlen(c.input))));
    EXPECT_EQ(Scan(c.input, 1 << 30), c.tokens);
    EXPECT_EQ(Scan(c.input, 1), c.tokens) << "one byte at a time";
    EXPECT_EQ(Scan(c.input, 7), c.tokens) << "7-byte chunks";
  }
}

TEST(HtmlScanner, PlainTextIsAllCharacters) {
  EXPECT_EQ(Scan("<B>&amp;\n", 1 << 30, true), "'<B>&amp;\\x0A'");
  EXPECT_EQ(Scan("<B>&amp;\n", 1, true), "'<B>&amp;\\x0A'");
}

TEST(HtmlScanner, ReadsAtMost8192BytesAtATime) {
  std::string page(100000, 'x');
  CFakeView view(page);
  CHtmlLexer lexer(&view);
  int n = 0;
  while (lexer.NextToken()) ++n;
  EXPECT_EQ(n, 100000);
  EXPECT_LE(view.GetLargestRequest(), 8192);
}

TEST(HtmlScanner, TokenLongerThanTheBufferGrowsIt) {
  std::string value(100000, 'v');
  std::string page = "<A HREF=\"" + value + "\">";
  CFakeView view(page);
  CHtmlLexer lexer(&view);
  EXPECT_EQ(lexer.NextToken(), TAG_A);
  EXPECT_EQ(lexer.NextToken(), ATTR_HREF);
  EXPECT_EQ(lexer.NextToken(), EQUALS);
  EXPECT_EQ(lexer.NextToken(), QUOTED);
  EXPECT_EQ(std::string(lexer.GetValue(), static_cast<size_t>(lexer.GetValueLength())), value);
  EXPECT_EQ(lexer.NextToken(), TAG_CLOSE);
  EXPECT_EQ(lexer.NextToken(), 0);
  EXPECT_FALSE(lexer.HasFailed());
}

TEST(HtmlScanner, EndOfInputIsFinal) {
  CFakeView view("x");
  CHtmlLexer lexer(&view);
  EXPECT_EQ(lexer.NextToken(), CHARACTER);
  EXPECT_EQ(lexer.NextToken(), 0);
  EXPECT_EQ(lexer.NextToken(), 0);
}

TEST(HtmlScanner, RestartReadsTheDocumentAgain) {
  CFakeView view("<B x=\"1");
  CHtmlLexer lexer(&view);
  std::string first = Transcript(lexer);
  view.Rewind();
  lexer.Restart();
  EXPECT_EQ(Transcript(lexer), first);
  EXPECT_EQ(first, "273 398 = 465\"1\"");
}

}  // namespace
