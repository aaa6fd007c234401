/*
 * Records each builder call as one text entry so that a whole parse can be compared with a single
 * expected string. Call, AddAttribute and AddTextRun each start a new entry and clear m_textName.
 * Text instead extends the last entry while the same name continues, so a run of characters
 * becomes one quoted string.
 */
#include "tests/html/RecordingBuilder.h"

#include <cstdio>

#include "html/PageCharset.h"

// Escapes a backslash or a quote with a backslash and writes bytes outside 0x20 to 0x7E as \xNN.
// For example, a newline becomes \x0A.
std::string Printable(const char* pText, int nLength) {
  std::string out;
  for (int i = 0; i < nLength; ++i) {
    unsigned char ch = static_cast<unsigned char>(pText[i]);
    if (ch == '\\' || ch == '"') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch >= 0x20 && ch < 0x7F) {
      out += static_cast<char>(ch);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      out += hex;
    }
  }
  return out;
}

std::string CRecordingBuilder::Transcript() const {
  std::string out;
  for (const std::string& call : m_calls) {
    if (!out.empty()) out += "; ";
    out += call;
  }
  return out;
}

void CRecordingBuilder::Call(const char* pName) {
  m_calls.emplace_back(pName);
  m_textName.clear();
}

void CRecordingBuilder::Call(const char* pName, int nArgument) {
  m_calls.push_back(std::string(pName) + " " + std::to_string(nArgument));
  m_textName.clear();
}

void CRecordingBuilder::Text(const char* pName, int nChar) {
  if (m_textName != pName) {
    m_calls.push_back(std::string(pName) + " \"\"");
    m_textName = pName;
  }
  std::string& entry = m_calls.back();
  // Text entries always end with a quote, so size() - 1 inserts the new text just before the
  // closing quote.
  if (nChar < 0 || nChar > 0x10FFFF) {
    entry.insert(entry.size() - 1, "<out of range>");
    return;
  }
  // A character beyond ASCII as its UTF-8 bytes.
  char utf8[4];
  entry.insert(entry.size() - 1, Printable(utf8, EncodeUtf8(nChar, utf8)));
}

void CRecordingBuilder::AddAttribute(WORD nCode, CValueText value) {
  std::string call = "AddAttribute " + std::to_string(nCode);
  if (value.pText) call += " \"" + Printable(value.pText.get(), value.nLength) + "\"";
  m_calls.push_back(call);
  m_textName.clear();
}

void CRecordingBuilder::AddTextRun(CValueText text) {
  m_calls.push_back("AddTextRun \"" + (text.pText ? Printable(text.pText.get(), text.nLength) : "<none>") +
                    "\"");
  m_textName.clear();
}
