#pragma once
// CHtmlLexer: the scanner that cuts the bytes of an HTML (or plain-text)
// document into the tokens of HtmlTokens.h. It is a flex scanner (the rules
// are in HtmlLexer.l): longest match, the earlier rule on a tie, start
// conditions kept on a stack, and every input byte falls under some rule, so
// malformed HTML is never an error here.
//
// It pulls its input from the view (CEngineView::ReadParserInput) in reads of
// at most 8192 bytes into a 16384-byte buffer, which doubles when one token
// outgrows it. The view may hand over as little as one byte at a time; the
// tokens are the same however the document is cut.
//
// Values travel beside the tokens: the value text (attribute values, the text
// of an unknown entity) and the character value of CHARACTER. The parser
// reads them while it handles the token, before it asks for the next one.
//
// Only exhausted memory stops the scanner. Then the scanner's message goes to
// the trace and NextToken answers 0 from then on, as at the end of the
// document; the program keeps running.

#include <memory>
#include <string>

#include "platform/core/WinTypes.h"

// The generated scanner includes FlexLexer.h itself, under its own name for
// the base class.
#ifndef WENDARO_HTML_SCANNER
#undef yyFlexLexer
#define yyFlexLexer htmlFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

class CEngineView;
class CHtmlParser;
class CPageCharset;

// A value text: an allocated, zero-terminated copy and its length (the text
// may itself hold NUL bytes). pText is null when a token carries no value.
struct CValueText {
  std::unique_ptr<char[]> pText;
  int nLength = 0;
};

// The start conditions. COND_TEXT is the base; the others are entered by
// pushing and left by popping back to the one they came from.
enum HtmlCondition {
  COND_TEXT,           // document text
  COND_TAG,            // inside a known start tag
  COND_VALUE,          // after "=" in a tag
  COND_COMMENT,        // after "<!--"
  COND_DECLARATION,    // after "<!"
  COND_SKIP_TAG,       // inside an unknown start tag
  COND_PLAIN,          // a text/plain document; never left
  COND_TEXTAREA_TEXT,  // TEXTAREA content
  COND_TEXTAREA_TAG,   // inside the TEXTAREA start tag
};

class CHtmlLexer : public htmlFlexLexer {
 public:
  // pView is borrowed and must outlive the scanner; null reads nothing.
  explicit CHtmlLexer(CEngineView* pView);
  ~CHtmlLexer() override;

  // How the page's bytes are read (PageCharset.h): every byte the view
  // hands over goes through it, and the scanner sees the page as UTF-8. The
  // scanner has one of its own until it is given the builder's.
  void WatchCharset(std::shared_ptr<CPageCharset> pCharset) { m_pCharset = std::move(pCharset); }
  CPageCharset& GetCharset() const { return *m_pCharset; }
  // TRUE once the page must be read again (CPageCharset::NeedsReread) and
  // the scanner has scanned the text it read before, where a META tag may
  // yet declare how. The scanner then sees the end of its input: the view
  // makes the page again from its first byte (GetCharset says how to read
  // it), at once.
  BOOL NeedsReread() const { return m_bRereadDue; }

  // The builder that reads the values; set by the view before parsing.
  void SetBuilder(CHtmlParser* pBuilder) { m_pBuilder = pBuilder; }
  CHtmlParser* GetBuilder() const { return m_pBuilder; }

  // The next token code, its value left in the value text or the character
  // value; 0 at the end of the input and from then on.
  int NextToken();

  // The value text of the last value-carrying token, or null. Cleared at
  // every attribute name, so an attribute written without "=" has none.
  const char* GetValue() const { return m_pValue.get(); }
  int GetValueLength() const { return m_nValueLength; }
  // Hands the value text over; the scanner holds none afterwards.
  CValueText TakeValue();
  // The character of the last CHARACTER token, as its code point: one
  // beyond ASCII comes whole, in one token.
  int GetCharValue() const { return m_nCharValue; }

  // Enters a start condition, keeping the current one on the stack. The view
  // pushes COND_PLAIN before the first token of a text/plain document.
  void PushCondition(HtmlCondition condition);

  // Starts reading again from the view's first byte in COND_TEXT with an
  // empty stack, for a second parse of the same document. A scanner that
  // stopped on a fatal error stays stopped.
  void Restart();

  // TRUE once a fatal error has stopped the scanner.
  BOOL HasFailed() const { return m_bFailed; }

  // The keyword tables: each answers the code of the name (case-insensitive),
  // or 0 when it is not in the table. LookupEndTag takes the name with the
  // ">" that ends the tag.
  static WORD LookupStartTag(const char* pName, int nLength);
  static WORD LookupEndTag(const char* pName, int nLength);
  static WORD LookupAttribute(const char* pName, int nLength);
  static WORD LookupValueWord(const char* pName, int nLength);
  // An end tag written with white space: the text after "</" up to and with
  // its ">". Leading white space is dropped; the rest is cut at its first
  // white space and looked up as an end tag. Without white space after the
  // name the tag is unknown: "A >" ends A, " A>" and "A->" are unknown.
  static WORD LookupEndTagSpaced(const char* pText, int nLength);
  // The entity tables: the seven names matched in any case, then the Latin-1
  // accented letters matched exactly. -1 when unknown.
  static int LookupEntity(const char* pName, int nLength);
  // The character a numeric character reference stands for: 128 to 159
  // are the Windows-1252 characters of those bytes (150 the en dash), as
  // browsers read them; a surrogate or a value past U+10FFFF is U+FFFD;
  // other values are themselves.
  static int MapCodePoint(int nValue);
  // Windows-1252: the byte of a Unicode code point, -1 when the set has
  // none; the code point of a byte.
  static int Windows1252Byte(int nCodePoint);
  static int Windows1252CodePoint(BYTE b);

  int yylex() override;

 protected:
  // Asks the view for up to nMaximum bytes; 0 ends the document.
  int LexerInput(char* pBuffer, int nMaximum) override;
  // The scanner's fatal errors: throws, and NextToken ends the scan.
  [[noreturn]] void LexerError(const char* pMessage) override;

 private:
  // Rule helpers; each works on the current match.
  int DecodeEntity();
  int DecodeNumericRef();
  int CharacterOf(int nCodePoint);
  int Utf8Character();
  void MetaCharset();
  int AttributeName();
  int ValueWord();
  void CopyValue();
  void SetEmptyValue();
  void ClearValue();

  CEngineView* m_pView;
  CHtmlParser* m_pBuilder = nullptr;
  std::shared_ptr<CPageCharset> m_pCharset;
  // The page's bytes read as UTF-8 and not yet scanned, from m_nRead on.
  std::string m_read;
  size_t m_nRead = 0;
  BOOL m_bReadBegun = FALSE;
  BOOL m_bInputEnded = FALSE;
  BOOL m_bRereadDue = FALSE;
  std::string m_meta;  // the text of the META tag being read
  std::unique_ptr<char[]> m_pValue;
  int m_nValueLength = 0;
  int m_nCharValue = 0;
  BOOL m_bEnded = FALSE;
  BOOL m_bFailed = FALSE;
};
