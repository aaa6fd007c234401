// Bytes to builder calls: each case is parsed whole, a byte at a time and in
// 7-byte chunks, and the recording builder must receive the same calls every
// time.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/HtmlLexer.h"
#include "html/HtmlParser.h"
#include "html/HtmlTokens.h"
#include "tests/html/FakeView.h"
#include "tests/html/RecordingBuilder.h"

namespace {

// Holds the joined transcript of builder calls and the builder's error count, both read once the
// parse has ended.
struct ParseResult {
  std::string calls;
  int nErrors;
};

// Runs one whole parse of the bytes, with the view handing them out nChunk at a time. The tests
// pass 1 << 30 for the whole input at once, 1 for a byte at a time, and 7 for chunks. The result
// must not depend on the chunk size.
ParseResult Parse(const std::string& bytes, int nChunk) {
  CFakeView view(bytes, nChunk);
  CHtmlLexer lexer(&view);
  CRecordingBuilder builder;
  // The lexer and the builder each hold a pointer to the other, and both links are set before
  // Reset starts the document.
  lexer.SetBuilder(&builder);
  builder.SetLexer(&lexer);
  builder.Reset();
  // Step returns zero once the parse has ended. The counter only records a failure after a million
  // steps; the loop itself still runs until Step returns zero.
  for (int i = 0; builder.Step(); ++i)
    if (i > 1000000) ADD_FAILURE() << "the parse does not end";
  // Transcript joins the recorded calls with "; ", so an empty input gives an empty string.
  return {builder.Transcript(), builder.GetErrorCount()};
}

// Pairs an input with its exact expected transcript. The comparison is a whole-string match, so
// spacing, quoting and the order of calls all count.
struct ParseCase {
  const char* input;
  const char* calls;
};

// Numbers after BeginElement, PushStyle, AddAttribute and similar calls are integer codes, written
// out as they are passed. An attribute with no value is printed without quotes, while one with an
// empty value gets a pair of quotes. So "<BR CLEAR>" gives AddAttribute 411, but "<BR CLEAR=\"\">"
// gives AddAttribute 411 "". Inputs that end inside a tag, or inside a stray end tag, expect no
// closing FlushText.
const ParseCase kCases[] = {
    // Attribute lists: only what the tag takes is handed on.
    {"<P HREF=x ALIGN=center>", "BeginElement 351; AddAttribute 402 \"center\"; OnParagraph; FlushText"},
    {"<P ALIGN>", "BeginElement 351; OnParagraph; FlushText"},
    {"<P ID=a FOO=\"b\" BAR ALIGN=\"right\">",
     "BeginElement 351; AddAttribute 424 \"a\"; AddAttribute 402 \"right\"; OnParagraph; FlushText"},
    {"<SUB ALIGN=top ID=x>", "BeginElement 372; AddAttribute 402 \"top\"; OnSub; FlushText"},
    {"<TABLE BORDER WIDTH=5>",
     "BeginElement 376; AddAttribute 405; AddAttribute 457 \"5\"; OnTable; FlushText"},
    {"<BR CLEAR>", "BeginElement 284; AddAttribute 411; OnBreak; FlushText"},
    {"<BR CLEAR=\"\">", "BeginElement 284; AddAttribute 411 \"\"; OnBreak; FlushText"},
    {"<IMG ALT=\">", "BeginElement 327; AddAttribute 403; OnImage; FlushText"},
    {"<OPTION SELECTED=1 VALUE=a>",
     "BeginElement 348; AddAttribute 444; AddAttribute 455 \"a\"; OnOption; FlushText"},
    {"<A HREF=\"x.html\" NAME=top $TYPE=1 TITLE=t REL=r>",
     "BeginElement 262; AddAttribute 422 \"x.html\"; AddAttribute 432 \"top\"; AddAttribute 459 \"1\"; "
     "AddAttribute 383 \"t\"; AddAttribute 440 \"r\"; OnAnchor; FlushText"},
    {"<INPUT TYPE=checkbox CHECKED NAME=c>",
     "BeginElement 328; AddAttribute 450 \"checkbox\"; AddAttribute 418; AddAttribute 432 \"c\"; OnInput; "
     "FlushText"},
    // Tags that need an attribute still complete without one.
    {"<A>text</A>", "BeginElement 262; OnAnchor; chars \"text\"; OnAnchorEnd; FlushText"},
    {"<IMG>", "BeginElement 327; OnImage; FlushText"},
    // The title takes characters only; anything else abandons it, and a
    // stray end tag discards up to the next ">".
    {"<TITLE>A&amp;B</TITLE>x", "OnTitleStart; title \"A&B\"; OnTitleEnd; chars \"x\"; FlushText"},
    {"<TITLE>One<B>Two", "OnTitleStart; title \"One\"; BeginElement 0; chars \"Two\"; FlushText"},
    {"x</TITLE>y<B>z", "chars \"x\"; BeginElement 0; chars \"z\"; FlushText"},
    // HTML and HEAD do nothing, except HTML with attributes.
    {"<HTML><HEAD></HEAD></HTML>", "FlushText"},
    {"<HTML LANG=en>", "BeginElement 323; OnBreak; FlushText"},
    {"<BODY BGCOLOR=white TEXT=\"#000000\" LINK=red>x</BODY>",
     "BeginElement 280; AddAttribute 469 \"white\"; AddAttribute 486 \"#000000\"; AddAttribute 479 \"red\"; "
     "OnBody; chars \"x\"; BeginElement 280; OnBreak; FlushText"},
    // Styles, phrases and blocks.
    {"<H2 ALIGN=center>x</H2>",
     "BeginElement 315; PushStyle 315; AddAttribute 402 \"center\"; OnHeading 315; chars \"x\"; EndBlock "
     "314; "
     "FlushText"},
    {"<B>x</B><CODE>y</CODE><STRIKE>z</S>",
     "BeginElement 273; PushStyle 273; chars \"x\"; PopStyle 274; BeginElement 297; PushStyle 297; OnPhrase "
     "297; "
     "chars \"y\"; PopStyle 298; BeginElement 360; PushStyle 360; chars \"z\"; PopStyle 361; FlushText"},
    {"<PRE>a b</PRE>",
     "BeginElement 357; PushStyle 357; SetBlankCollapsing 0; OnPre; chars \"a b\"; EndBlock 358; "
     "SetBlankCollapsing 1; FlushText"},
    {"<CENTER>x</CENTER><DIV ALIGN=right>y</DIV>",
     "BeginElement 287; OnCenter; chars \"x\"; EndBlock 288; BeginElement 287; AddAttribute 402 \"right\"; "
     "OnDiv; "
     "chars \"y\"; EndBlock 288; FlushText"},
    {"<NOBR>a</NOBR><Q>b</Q>",
     "BeginElement 346; OnNobr; chars \"a\"; PopStyle 347; BeginElement 353; OnQuote; chars \"b\"; "
     "OnQuoteEnd; "
     "FlushText"},
    {"<UL COMPACT PLAIN><LI>a</UL><OL COMPACT=1><DL><DT>t<DD>d</DL></OL>",
     "BeginElement 391; AddAttribute 416; AddAttribute 437; OnUnorderedList; BeginElement 338; OnListItem; "
     "chars \"a\"; EndBlock 392; BeginElement 349; AddAttribute 416 \"1\"; OnOrderedList; BeginElement 304; "
     "OnDefList; BeginElement 306; OnDt; chars \"t\"; BeginElement 303; OnDd; chars \"d\"; EndBlock 305; "
     "EndBlock 350; FlushText"},
    {"<BLOCKQUOTE>q</BQ><ADDRESS>a</ADDRESS><HR NOSHADE SIZE=2>",
     "BeginElement 282; OnBlockquote; chars \"q\"; EndBlock 283; BeginElement 268; PushStyle 268; OnAddress; "
     "chars \"a\"; EndBlock 269; BeginElement 322; AddAttribute 435; AddAttribute 446 \"2\"; "
     "OnHorizontalRule; "
     "FlushText"},
    {"<FONT SIZE=+1 COLOR=\"#ff0000\">x</FONT><BASEFONT SIZE=4>",
     "BeginElement 289; AddAttribute 446 \"+1\"; AddAttribute 412 \"#ff0000\"; OnFont; chars \"x\"; PopStyle "
     "290; "
     "BeginElement 276; AddAttribute 446 \"4\"; OnBaseFont; FlushText"},
    // Forms, tables and maps.
    {"<FORM ACTION=/cgi METHOD=post><TEXTAREA NAME=t ROWS=2>a\nb</TEXTAREA></FORM>",
     "BeginElement 311; AddAttribute 401 \"/cgi\"; AddAttribute 429 \"post\"; OnForm; BeginElement 379; "
     "AddAttribute 432 \"t\"; AddAttribute 442 \"2\"; OnTextArea; chars \"a\"; AddTextAreaNewline; chars "
     "\"b\"; "
     "OnTextAreaEnd; EndBlock 312; FlushText"},
    {"<SELECT MULTIPLE NAME=s><OPTION SELECTED>One</SELECT>",
     "BeginElement 364; AddAttribute 430; AddAttribute 432 \"s\"; OnSelect; BeginElement 348; AddAttribute "
     "444; "
     "OnOption; chars \"One\"; OnSelectEnd; FlushText"},
    {"<TABLE><CAPTION ALIGN=bottom>c</CAPTION><TR VALIGN=top><TH>h<TD COLSPAN=2 NOWRAP>x</TD></TR></TABLE>",
     "BeginElement 376; OnTable; BeginElement 285; AddAttribute 402 \"bottom\"; OnCaption; chars \"c\"; "
     "OnCaptionEnd; BeginElement 385; AddAttribute 454 \"top\"; OnTableRow; BeginElement 381; OnTableCell "
     "381; "
     "chars \"h\"; BeginElement 378; AddAttribute 414 \"2\"; AddAttribute 436; OnTableCell 378; chars \"x\"; "
     "BeginElement 260; OnTableRowEnd; OnTableEnd; FlushText"},
    {"<MAP NAME=m FOO=1><AREA SHAPE=rect COORDS=\"0,0,1,1\" NOHREF></MAP>",
     "BeginElement 340; AddAttribute 432 \"m\"; OnMap; BeginElement 270; AddAttribute 445 \"rect\"; "
     "AddAttribute 417 \"0,0,1,1\"; AddAttribute 434; OnArea; OnMapEnd; FlushText"},
    {"<BASE HREF=http://h/><LINK REL=up HREF=u><ISINDEX PROMPT=p>",
     "BeginElement 275; AddAttribute 422 \"http://h/\"; OnBase; BeginElement 339; AddAttribute 440 \"up\"; "
     "AddAttribute 422 \"u\"; BeginElement 333; AddAttribute 438 \"p\"; OnIsIndex; FlushText"},
    {"<FIG SRC=f ISMAP><MATH>m</MATH></FIG>",
     "BeginElement 309; AddAttribute 447 \"f\"; AddAttribute 425; OnFig; BeginElement 342; OnMath; chars "
     "\"m\"; "
     "EndBlock 343; EndBlock 310; FlushText"},
    // Unknown and broken tags, entities.
    {"<FOO BAR>x</FOO></A.B>",
     "BeginElement 259; chars \"x\"; BeginElement 260; BeginElement 261; chars \".B>\"; FlushText"},
    {"&nbsp;&foo;&#8364;",
     "BeginElement 395; OnNbsp; AddTextRun \"&foo;\"; chars \"\\xE2\\x82\\xAC\"; FlushText"},
    // A document that ends inside a tag stops; what was built stays.
    {"<P>hi<A HREF=x",
     "BeginElement 351; OnParagraph; chars \"hi\"; BeginElement 262; AddAttribute 422 \"x\""},
    {"<P>hi</TITLE>x", "BeginElement 351; OnParagraph; chars \"hi\""},
    {"", ""},
};

// Every case is parsed three ways and must give one identical transcript. Any state that the lexer
// carries across reads therefore has to leave the calls unchanged.
TEST(HtmlParser, BuilderCalls) {
  for (const ParseCase& c : kCases) {
    // The input is escaped with Printable so that bytes outside printable ASCII show as \xNN in a
    // failure message. strlen stops at the first zero byte, so no case can contain one.
    SCOPED_TRACE(testing::Message() << "input: " << Printable(c.input, static_cast<int>(strlen(c.input))));
    EXPECT_EQ(Parse(c.input, 1 << 30).calls, c.calls);
    EXPECT_EQ(Parse(c.input, 1).calls, c.calls) << "one byte at a time";
    EXPECT_EQ(Parse(c.input, 7).calls, c.calls) << "7-byte chunks";
  }
}

// Expected counts are given per recovery, not per bad byte. "<IMG>" counts one while a clean
// "<P>x</P>" counts none. After the same stray "</TITLE>", ending with "<P FOO>" still gives one
// error, but "<P ALIGN>" gives two.
TEST(HtmlParser, ErrorsAreCountedOncePerRecovery) {
  EXPECT_EQ(Parse("<P>x</P>", 1 << 30).nErrors, 0);
  EXPECT_EQ(Parse("<IMG>", 1 << 30).nErrors, 1);
  EXPECT_EQ(Parse("<P HREF=x ALIGN=center>", 1 << 30).nErrors, 1);
  EXPECT_EQ(Parse("x</TITLE>y<B>z<P FOO>", 1 << 30).nErrors, 1);
  EXPECT_EQ(Parse("x</TITLE>y<B>z<P ALIGN>", 1 << 30).nErrors, 2);
}

// Runs "<B>x" step by step to pin down when Step stops answering nonzero. The lexer is never given
// this builder through SetBuilder here.
TEST(HtmlParser, StepAnswersZeroOnceEnded) {
  CFakeView view("<B>x");
  CHtmlLexer lexer(&view);
  CRecordingBuilder builder;
  builder.SetLexer(&lexer);
  builder.Reset();
  int steps = 0;
  while (builder.Step()) ++steps;
  EXPECT_EQ(steps, 3);  // B, ">" and "x"; the end of the input ends it
  // A further Step after the end must still answer zero and add no calls. The transcript below
  // therefore holds a single FlushText.
  EXPECT_EQ(builder.Step(), 0);
  EXPECT_EQ(builder.Transcript(), "BeginElement 273; PushStyle 273; chars \"x\"; FlushText");
}

// A scanner fatal error (here the view's read failing) ends the parse as at
// the end of the document; the program carries on. The "c" was still being
// matched when the read failed, so it is not handed on.
TEST(HtmlParser, ScannerFatalErrorEndsTheParse) {
  CFakeView view("<P>abc<B>def", 1);
  view.FailAt(6);
  CHtmlLexer lexer(&view);
  CRecordingBuilder builder;
  builder.SetLexer(&lexer);
  builder.Reset();
  while (builder.Step()) {
  }
  // After the failed read, the lexer keeps reporting failure and NextToken answers zero rather
  // than reading on.
  EXPECT_TRUE(lexer.HasFailed());
  EXPECT_EQ(lexer.NextToken(), 0);
  EXPECT_EQ(builder.Transcript(), "BeginElement 351; OnParagraph; chars \"ab\"; FlushText");
}

// Reset clears the error count but not the recorded calls, so the transcript holds both runs back
// to back.
TEST(HtmlParser, ResetStartsANewDocument) {
  CFakeView view("<A>");
  CHtmlLexer lexer(&view);
  CRecordingBuilder builder;
  builder.SetLexer(&lexer);
  builder.Reset();
  while (builder.Step()) {
  }
  EXPECT_EQ(builder.GetErrorCount(), 1);
  // The view is rewound and the lexer restarted before the builder is reset, so that the second
  // document is read again from its first byte.
  view.Rewind();
  lexer.Restart();
  builder.Reset();
  EXPECT_EQ(builder.GetErrorCount(), 0);
  while (builder.Step()) {
  }
  EXPECT_EQ(builder.Transcript(),
            "BeginElement 262; OnAnchor; FlushText; BeginElement 262; OnAnchor; FlushText");
}

}  // namespace
