/*
 * Splits a recipient list in one left-to-right pass. SplitAddressListSpans tracks quotes, comments
 * and angle brackets, and collects the bytes between separators in a Piece. Flush turns each piece
 * into spans of the original text. SplitAddressList copies those spans out as strings, and
 * CleanHeaderField strips a field's text down to one header line.
 */
#include "mail/store/AddressList.h"

#include <string>
#include <vector>

#include "platform/core/Collections.h"

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// One piece between separators: where it starts in the text, its bytes,
// and whether any part of it was structured (quoted, bracketed or a
// comment).
struct Piece {
  size_t start = 0;
  std::string text;
  bool structured = false;

  // text[k] is always s[start + k], because every byte after a separator is appended, so trimmed
  // and word offsets map straight back: " x  y " starting at 10 gives spans (11,1) and (14,1) when
  // split at blanks.
  void Flush(std::vector<CRecipientSpan>& out, const std::function<bool(const CString&)>& keepWhole) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos) {
      const size_t length = text.find_last_not_of(" \t\r\n") - first + 1;
      if (structured || (keepWhole && keepWhole(CString(text.substr(first, length))))) {
        out.push_back({static_cast<int>(start + first), static_cast<int>(length)});
      } else {
        size_t word = std::string::npos;
        // The loop runs one past the end, so a word that reaches the end of the piece is closed
        // there.
        for (size_t i = 0; i <= text.size(); ++i) {
          const bool bBlank = i == text.size() || IsBlank(text[i]);
          if (!bBlank && word == std::string::npos) {
            word = i;
          } else if (bBlank && word != std::string::npos) {
            out.push_back({static_cast<int>(start + word), static_cast<int>(i - word)});
            word = std::string::npos;
          }
        }
      }
    }
    // The piece is reset for the next one; the caller sets its start.
    text.clear();
    structured = false;
  }
};

}  // namespace

void SplitAddressListSpans(const CString& text, std::vector<CRecipientSpan>& out,
                           const std::function<bool(const CString&)>& keepWhole) {
  const std::string& s = text.str();
  Piece piece;
  bool inQuote = false;
  int angle = 0, comment = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char ch = s[i];
    if (inQuote) {
      // A backslash quotes the next character, a quote among them.
      if (ch == '\\' && i + 1 < s.size()) {
        piece.text += ch;
        ch = s[++i];
      } else if (ch == '"') {
        inQuote = false;
      }
    } else if (comment > 0) {
      if (ch == '\\' && i + 1 < s.size()) {
        piece.text += ch;
        ch = s[++i];
      } else if (ch == '(') {
        ++comment;
      } else if (ch == ')') {
        --comment;
      }
    } else if (ch == '"') {
      inQuote = true;
      piece.structured = true;
    } else if (ch == '(') {
      ++comment;
      piece.structured = true;
    } else if (ch == '<') {
      ++angle;
      piece.structured = true;
    } else if (ch == '>' && angle > 0) {
      --angle;
    } else if ((ch == ',' || ch == ';') && angle == 0) {
      piece.Flush(out, keepWhole);
      piece.start = i + 1;
      continue;
    }
    piece.text += ch;
  }
  // The last piece has no separator after it, so it is flushed here.
  piece.Flush(out, keepWhole);
}

void SplitAddressList(const CString& text, CStringList& out,
                      const std::function<bool(const CString&)>& keepWhole) {
  std::vector<CRecipientSpan> spans;
  SplitAddressListSpans(text, spans, keepWhole);
  for (const CRecipientSpan& span : spans) out.AddTail(CString(text.Mid(span.nStart, span.nLength)));
}

CString CleanHeaderField(const CString& text) {
  std::string clean;
  clean.reserve(text.GetLength());
  for (char ch : text.str()) {
    auto byte = static_cast<unsigned char>(ch);
    // Bytes of 0x80 and above stay, so multibyte text survives; "a\r\nb\tc" becomes "ab c".
    if (ch == '\t')
      clean += ' ';
    else if (byte >= 0x20 && byte != 0x7F)
      clean += ch;
  }
  return CString(clean);
}
