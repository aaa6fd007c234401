#include "mail/store/AddressList.h"

#include <string>

#include "platform/core/Collections.h"

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// One piece between separators: its words, and whether any part of it was
// structured (quoted, bracketed or a comment).
struct Piece {
  std::string text;
  bool structured = false;

  void Flush(CStringList& out, const std::function<bool(const CString&)>& keepWhole) {
    size_t first = text.find_first_not_of(" \t\r\n");
    CString trimmed;
    if (first != std::string::npos)
      trimmed = CString(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
    if (structured || (keepWhole && !trimmed.IsEmpty() && keepWhole(trimmed))) {
      if (!trimmed.IsEmpty()) out.AddTail(trimmed);
    } else {
      std::string word;
      for (char ch : text + ' ') {
        if (!IsBlank(ch)) {
          word += ch;
        } else if (!word.empty()) {
          out.AddTail(CString(word));
          word.clear();
        }
      }
    }
    text.clear();
    structured = false;
  }
};

}  // namespace

void SplitAddressList(const CString& text, CStringList& out,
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
      continue;
    }
    piece.text += ch;
  }
  piece.Flush(out, keepWhole);
}

CString CleanHeaderField(const CString& text) {
  std::string clean;
  clean.reserve(text.GetLength());
  for (char ch : text.str()) {
    auto byte = static_cast<unsigned char>(ch);
    if (ch == '\t')
      clean += ' ';
    else if (byte >= 0x20 && byte != 0x7F)
      clean += ch;
  }
  return CString(clean);
}
