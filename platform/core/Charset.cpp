#include "platform/core/Charset.h"

#include <QByteArray>
#include <QStringDecoder>

#include "platform/core/String.h"

namespace {

// Windows-1252 differs from Latin-1 in 0x80..0x9F; the five unassigned
// positions keep their Latin-1 control characters.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One byte as a character of Windows-1252.
void AppendCp1252(std::string& out, unsigned char c, long offset, std::vector<long>* pGrown) {
  const size_t before = out.size();
  AppendUtf8(out, AfxCp1252Char(c));
  if (pGrown)
    for (size_t k = before + 1; k < out.size(); ++k) pGrown->push_back(offset);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

enum class Reading { Undeclared, Utf8, Windows1252, Other };

Reading ReadingOf(const std::string& cs) {
  if (cs.empty()) return Reading::Undeclared;
  if (cs == "utf-8" || cs == "utf8") return Reading::Utf8;
  if (cs == "us-ascii" || cs == "ascii" || cs == "iso-8859-1" || cs == "iso_8859-1" || cs == "iso8859-1" ||
      cs == "latin1" || cs == "latin-1" || cs == "l1" || cs == "windows-1252" || cs == "cp1252" ||
      cs == "x-cp1252")
    return Reading::Windows1252;
  return Reading::Other;
}

// Where a text decoded by the toolkit grew in UTF-8, as AfxTextToUtf8's
// pGrown gives it. A charset of one byte a character (KOI8-R, the ISO-8859
// family, the Windows code pages) maps byte i to character i; any other is
// fed to a decoder a byte at a time to see which bytes make each character.
// A character shorter in UTF-8 than in its charset cannot be told.
void DecodedGrowth(const QByteArray& name, std::string_view bytes, const QString& text,
                   std::vector<long>& grown) {
  auto utf8Length = [](char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; };
  if (static_cast<size_t>(text.size()) == bytes.size()) {
    bool bSingle = true;
    for (QChar c : text) bSingle = bSingle && !c.isSurrogate();
    if (bSingle) {
      for (qsizetype i = 0; i < text.size(); ++i)
        for (int k = 1; k < utf8Length(text[i].unicode()); ++k) grown.push_back(static_cast<long>(i));
      return;
    }
  }
  QStringDecoder decoder(name.constData());
  size_t start = 0;  // the first byte of the character being made
  for (size_t i = 0; i < bytes.size(); ++i) {
    const QString piece = decoder.decode(QByteArrayView(bytes.data() + i, 1));
    if (piece.isEmpty()) continue;
    const long n = static_cast<long>(piece.toUtf8().size()) - static_cast<long>(i + 1 - start);
    for (long k = 0; k < n; ++k) grown.push_back(static_cast<long>(start));
    start = i + 1;
  }
}

}  // namespace

char16_t AfxCp1252Char(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

bool AfxIsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = AfxUtf8SequenceAt(bytes.data() + i, bytes.size() - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string AfxTextToUtf8(std::string_view bytes, std::string_view charset, std::vector<long>* pGrown) {
  if (pGrown) pGrown->clear();
  Reading reading = ReadingOf(Lower(charset));
  if (reading == Reading::Other) {
    const QByteArray name = QByteArray(charset.data(), static_cast<qsizetype>(charset.size())).trimmed();
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (decoder.isValid()) {
      const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
      const QByteArray utf8 = text.toUtf8();
      if (pGrown) DecodedGrowth(name, bytes, text, *pGrown);
      return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
    }
    // A charset the program cannot read: as if none were declared.
    reading = Reading::Undeclared;
  }
  if (reading == Reading::Undeclared) reading = AfxIsUtf8(bytes) ? Reading::Utf8 : Reading::Windows1252;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = u[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const size_t len = reading == Reading::Utf8 ? AfxUtf8SequenceAt(bytes.data() + i, bytes.size() - i) : 0;
    if (len == 0) {
      AppendCp1252(out, c, static_cast<long>(i), pGrown);
      ++i;
    } else {
      out.append(bytes.data() + i, len);
      i += len;
    }
  }
  return out;
}

std::string AfxCharsetParameter(std::string_view contentType) {
  const std::string lower = Lower(contentType);
  size_t at = 0;
  while ((at = lower.find("charset", at)) != std::string::npos) {
    const bool bStart = at > 0 && (lower[at - 1] == ';' || lower[at - 1] == ' ' || lower[at - 1] == '\t');
    size_t i = at + 7;
    at = i;
    if (!bStart) continue;
    while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
    if (i >= lower.size() || lower[i] != '=') continue;
    ++i;
    while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
    std::string value;
    if (i < lower.size() && lower[i] == '"') {
      const size_t end = lower.find('"', i + 1);
      value = lower.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    } else {
      size_t end = i;
      while (end < lower.size() && lower[end] != ';' && lower[end] != ' ' && lower[end] != '\t' &&
             lower[end] != '\r' && lower[end] != '\n')
        ++end;
      value = lower.substr(i, end - i);
    }
    return value;
  }
  return std::string();
}
