#include "platform/core/Charset.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <optional>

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

// UTF-16 (its surrogates paired) as UTF-8.
void AppendUtf16(std::string& out, QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t cp = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    if (cp < 0x10000) {
      AppendUtf8(out, cp);
      continue;
    }
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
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

// The names of the charsets the program reads itself: those of UTF-8, those
// of Latin-1, read as Windows-1252 as browsers read them, and those of
// US-ASCII (the WHATWG Encoding labels and the IANA aliases).
// The byte order a name of UTF-16 or UTF-32 gives: left to the text (a
// mark, else the order its units read better in), one order whatever the
// text, or big-endian unless a mark says otherwise.
enum class Order { Text, Little, Big, BigUnlessMarked };

// The platform's wchar_t: UCS-4 in the machine's order.
constexpr Order kHostOrder = std::endian::native == std::endian::little ? Order::Little : Order::Big;

const struct {
  const char* name;
  CharsetReading reading;
  Order order = Order::Text;
} kCharsetNames[] = {
    {"utf-8", CharsetReading::Utf8},
    {"utf8", CharsetReading::Utf8},
    {"unicode-1-1-utf-8", CharsetReading::Utf8},
    {"unicode11utf8", CharsetReading::Utf8},
    {"unicode20utf8", CharsetReading::Utf8},
    {"x-unicode20utf8", CharsetReading::Utf8},
    {"csutf8", CharsetReading::Utf8},
    {"windows-1252", CharsetReading::Windows1252},
    {"cp1252", CharsetReading::Windows1252},
    {"x-cp1252", CharsetReading::Windows1252},
    {"cswindows1252", CharsetReading::Windows1252},
    {"iso-8859-1", CharsetReading::Windows1252},
    {"iso8859-1", CharsetReading::Windows1252},
    {"iso_8859-1", CharsetReading::Windows1252},
    {"iso88591", CharsetReading::Windows1252},
    {"iso_8859-1:1987", CharsetReading::Windows1252},
    {"iso-8859-1:1987", CharsetReading::Windows1252},
    {"iso-ir-100", CharsetReading::Windows1252},
    {"latin1", CharsetReading::Windows1252},
    {"latin-1", CharsetReading::Windows1252},
    {"l1", CharsetReading::Windows1252},
    {"cp819", CharsetReading::Windows1252},
    {"ibm819", CharsetReading::Windows1252},
    {"csisolatin1", CharsetReading::Windows1252},
    {"us-ascii", CharsetReading::Ascii},
    {"ascii", CharsetReading::Ascii},
    {"ansi_x3.4-1968", CharsetReading::Ascii},
    {"ansi_x3.4-1986", CharsetReading::Ascii},
    {"iso-ir-6", CharsetReading::Ascii},
    {"iso_646.irv:1991", CharsetReading::Ascii},
    {"iso646-us", CharsetReading::Ascii},
    {"us", CharsetReading::Ascii},
    {"ibm367", CharsetReading::Ascii},
    {"cp367", CharsetReading::Ascii},
    {"csascii", CharsetReading::Ascii},
    {"utf-16", CharsetReading::Utf16},
    {"utf16", CharsetReading::Utf16},
    {"ucs-2", CharsetReading::Utf16},
    {"ucs2", CharsetReading::Utf16},
    {"unicode", CharsetReading::Utf16},
    {"csunicode", CharsetReading::Utf16},
    {"x-unicode", CharsetReading::Utf16},
    {"iso-10646-ucs-2", CharsetReading::Utf16},
    {"utf-32", CharsetReading::Utf32},
    {"utf32", CharsetReading::Utf32},
    {"ucs-4", CharsetReading::Utf32},
    {"ucs4", CharsetReading::Utf32},
    {"iso-10646-ucs-4", CharsetReading::Utf32},
    {"csucs4", CharsetReading::Utf32},
    // The names that fix the order (those iconv knows as well).
    {"utf-16le", CharsetReading::Utf16, Order::Little},
    {"utf-16be", CharsetReading::Utf16, Order::Big},
    {"ucs-2le", CharsetReading::Utf16, Order::Little},
    {"ucs-2be", CharsetReading::Utf16, Order::Big},
    {"unicodelittle", CharsetReading::Utf16, Order::Little},
    {"unicodebig", CharsetReading::Utf16, Order::Big},
    {"utf-32le", CharsetReading::Utf32, Order::Little},
    {"utf-32be", CharsetReading::Utf32, Order::Big},
    {"ucs-4le", CharsetReading::Utf32, Order::Little},
    {"ucs-4be", CharsetReading::Utf32, Order::Big},
    {"wchar_t", CharsetReading::Utf32, kHostOrder},
    {"iso-10646", CharsetReading::Utf32, Order::BigUnlessMarked},
    {"10646-1:1993", CharsetReading::Utf32, Order::BigUnlessMarked},
    {"iso-10646/ucs4", CharsetReading::Utf32, Order::BigUnlessMarked},
};

// A charset's name as the table holds it: lower case, without blanks or
// quotes.
std::string CharsetKey(std::string_view name) {
  std::string key;
  for (char c : name)
    if (c != ' ' && (c < '\t' || c > '\r') && c != '"' && c != '\'') key += c;
  return Lower(key);
}

Order OrderOf(std::string_view name) {
  const std::string key = CharsetKey(name);
  for (const auto& entry : kCharsetNames)
    if (key == entry.name) return entry.order;
  return Order::Text;
}

enum class Reading { Undeclared, Utf8, Windows1252 };

// The bytes read as UTF-8 (a stray byte as one character of Windows-1252)
// or as Windows-1252, appended to out; base is the offset of the first byte
// in the whole text, for pGrown.
void AppendRead(std::string& out, std::string_view bytes, Reading reading, long base,
                std::vector<long>* pGrown) {
  if (reading == Reading::Undeclared) reading = AfxIsUtf8(bytes) ? Reading::Utf8 : Reading::Windows1252;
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
      AppendCp1252(out, c, base + static_cast<long>(i), pGrown);
      ++i;
    } else {
      out.append(bytes.data() + i, len);
      i += len;
    }
  }
}

bool IsC1(char16_t c) { return c >= 0x80 && c < 0xA0; }

// Whether each surrogate of a decoded text has its pair: a decoder of UTF-16
// or UTF-32 hands on one that a malformed text left alone.
bool SurrogatesPaired(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!text[i].isSurrogate()) continue;
    if (!text[i].isHighSurrogate() || i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
    ++i;
  }
  return true;
}

// Whether a text the toolkit decoded may hold a character made of a byte it
// could not read: U+FFFD, a C1 control or a surrogate without its pair.
bool MaySubstitute(const QString& text) {
  for (QChar c : text)
    if (c.unicode() == 0xFFFD || IsC1(c.unicode())) return true;
  return !SurrogatesPaired(text);
}

// Whether what the decoder made of a group of bytes is what they stand for:
// no surrogate without its pair, and no lone byte made a C1 control (the
// ISO-8859 sets leave 0x80..0x9F to them, which no text means).
bool ReadsAsMade(const QString& made, std::string_view group) {
  if (group.size() == 1 && made.size() == 1 && IsC1(made[0].unicode())) return false;
  return SurrogatesPaired(made);
}

// Whether a decoded text has one character for each of its bytes, as a
// charset of one byte a character (KOI8-R, the ISO-8859 family, the Windows
// code pages) reads.
bool OneCharacterAByte(const QString& text, std::string_view bytes) {
  if (static_cast<size_t>(text.size()) != bytes.size()) return false;
  for (QChar c : text)
    if (c.isSurrogate()) return false;
  return true;
}

// Where a text decoded by the toolkit grew in UTF-8, as AfxTextToUtf8's
// pGrown gives it. A charset of one byte a character (KOI8-R, the ISO-8859
// family, the Windows code pages) maps byte i to character i; any other is
// fed to a decoder a byte at a time to see which bytes make each character.
// A character shorter in UTF-8 than in its charset cannot be told.
void DecodedGrowth(const QByteArray& name, std::string_view bytes, const QString& text,
                   std::vector<long>& grown) {
  auto utf8Length = [](char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; };
  if (OneCharacterAByte(text, bytes)) {
    for (qsizetype i = 0; i < text.size(); ++i)
      for (int k = 1; k < utf8Length(text[i].unicode()); ++k) grown.push_back(static_cast<long>(i));
    return;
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

bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Whether the named decoder reads the bytes of ASCII text as those
// characters; true when the toolkit has no decoder of that name.
bool DecoderReadsAscii(const QByteArray& name) {
  static constexpr char kProbe[] = "\t\r\n !09AZaz~";
  QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
  if (!decoder.isValid()) return true;
  const QString text = decoder.decode(QByteArrayView(kProbe));
  return !decoder.hasError() && text == QLatin1StringView(kProbe);
}

// A run of bytes the decoder could not read, read as an undeclared text is,
// by the reading decided over the whole text. In a charset that reads no
// ASCII (UTF-16, UTF-32) such a run is the bytes of a unit, not characters
// of the text: those that would read as a control (a NUL among them) are
// left out.
void AppendUnread(std::string& out, std::string_view run, Reading reading, bool bReadsAscii, long base,
                  std::vector<long>* pGrown) {
  if (bReadsAscii) {
    AppendRead(out, run, reading, base, pGrown);
    return;
  }
  size_t from = 0;
  for (size_t i = 0; i <= run.size(); ++i) {
    if (i < run.size() && !IsControlByte(run[i])) continue;
    if (i > from)
      AppendRead(out, run.substr(from, i - from), reading, base + static_cast<long>(from), pGrown);
    from = i + 1;
  }
}

// Whether a charset (by the toolkit's name of it) keeps a state from
// character to character: escapes or shifts change what the next bytes
// mean.
bool Stateful(std::string_view name) {
  return name.starts_with("ISO-2022") || name == "UTF-7" || name.starts_with("HZ");
}

// The length of the escape sequence (ESC, intermediate bytes 0x20..0x2F, a
// final byte 0x30..0x7E) the bytes start with; 0 when they start with none.
size_t EscapeAt(std::string_view bytes) {
  if (bytes.empty() || bytes[0] != '\x1b') return 0;
  size_t k = 1;
  while (k < bytes.size() && bytes[k] >= 0x20 && bytes[k] <= 0x2F) ++k;
  return k < bytes.size() && bytes[k] >= 0x30 && bytes[k] <= 0x7E ? k + 1 : 0;
}

bool IsShift(char c) { return c == '\x0e' || c == '\x0f'; }

// The state a text in a charset of ISO 2022 has set: the last escape that
// designated each of the sets G0..G3, and the last shift; a fresh decoder
// fed these bytes reads on in that state.
class CShifts {
 public:
  // Takes note of the escapes and shifts among the bytes.
  void Note(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (IsShift(bytes[i])) m_shift = bytes[i];
      const size_t n = EscapeAt(bytes.substr(i));
      if (n < 3) continue;
      // ESC ( B and ESC $ B designate G0, as ESC $ ( D does; ESC ) and
      // ESC $ ) G1, and so on.
      std::string_view between = bytes.substr(i + 1, n - 2);
      if (between == "$") between = "(";
      if (between.size() > 1 && between[0] == '$') between.remove_prefix(1);
      const size_t set = std::string_view("(),-*.+/").find(between[0]);
      if (set != std::string_view::npos) m_designations[set / 2] = std::string(bytes.substr(i, n));
      i += n - 1;
    }
  }
  std::string Designations() const {
    std::string out;
    for (const auto& designation : m_designations) out += designation;
    return out;
  }
  std::string Bytes() const { return m_shift ? Designations() + m_shift : Designations(); }

 private:
  std::string m_designations[4];
  char m_shift = 0;
};

// The length of the escape sequences and shifts (SO, SI) the bytes start
// with that the charset defines, noted in shifts. Only those may set the
// state or be left out of the text: a fresh decoder takes an escape of its
// charset alone, and a shift after the designations noted, without an
// error. Any other escape (a stray ESC, a terminal's colour) is text.
// Whether the charset's decoder takes the escapes and shifts without an
// error. Asked once for each: a text may hold millions of escapes, and a
// decoder costs far more to make than a lookup.
bool Defines(const QByteArray& name, const std::string& sequence) {
  thread_local std::unordered_map<std::string, bool> known;
  std::string key = sequence;
  key += '\0';
  key.append(name.constData(), static_cast<size_t>(name.size()));
  if (auto it = known.find(key); it != known.end()) return it->second;
  QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
  const QString none = decoder.decode(QByteArrayView(sequence.data(), static_cast<qsizetype>(sequence.size())));
  const bool bDefined = !decoder.hasError();
  // The escapes a text can hold are few but for hostile ones: the table is
  // kept small.
  if (known.size() > 4096) known.clear();
  known.emplace(std::move(key), bDefined);
  return bDefined;
}

size_t DefinedShiftsAt(const QByteArray& name, std::string_view bytes, CShifts& shifts) {
  size_t i = 0;
  while (i < bytes.size()) {
    const bool bShift = IsShift(bytes[i]);
    const size_t n = bShift ? 1 : EscapeAt(bytes.substr(i));
    if (n == 0) break;
    const std::string sequence =
        (bShift ? shifts.Designations() : std::string()) + std::string(bytes.substr(i, n));
    if (!Defines(name, sequence)) break;
    shifts.Note(bytes.substr(i, n));
    i += n;
  }
  return i;
}

// A decoder whose error can be cleared: one fed a text's escapes to start
// in its state, which may find one of them out of place, still tells the
// errors of what follows.
class CReadOnDecoder : public QStringDecoder {
 public:
  explicit CReadOnDecoder(const char* name) : QStringDecoder(name) {}
  void ClearError() { state.invalidChars = 0; }
  // Back to the state it was made in, as a new one would be: making one
  // for each byte that does not read would cost far more than the reading.
  void Restart() {
    resetState();
    state.remainingChars = 0;
    state.invalidChars = 0;
  }
};

// A text the decoder could not read whole: fed to it a byte at a time, each
// group of bytes that makes characters is kept when they read, and the
// bytes of the others (and those of a sequence the text cuts short at its
// end) are read as an undeclared text is (unread: the reading decided over
// the whole text). In a charset that reads ASCII, only the first byte of a
// group the decoder could not read is taken as unread, as the bytes after
// it may start the next character; a fresh decoder reads on from there in
// the state the escapes of the text have set (ISO-2022-JP), so the kanji
// after a stray byte stay kanji. An escape of the charset the decoder finds
// out of place (one right after another) still sets the state; any other is
// text. A high surrogate without
// its pair is a unit of its own, so the character after it still reads.
void ReadByGroups(const QByteArray& name, std::string_view bytes, Reading unread, std::string& out,
                  std::vector<long>* pGrown) {
  const bool bReadsAscii = DecoderReadsAscii(name);
  // Made in place: a decoder moved keeps telling its errors to where it
  // was made.
  std::optional<CReadOnDecoder> decoder(std::in_place, name.constData());
  const bool bStateful = Stateful(decoder->name());
  CShifts shifts;
  auto restart = [&] {
    decoder->Restart();
    const std::string state = shifts.Bytes();
    if (state.empty()) return;
    // Escapes make no characters; a buffer takes what they might.
    std::vector<QChar> none(static_cast<size_t>(decoder->requiredSpace(static_cast<qsizetype>(state.size()))) + 8);
    decoder->appendToBuffer(none.data(), QByteArrayView(state.data(), static_cast<qsizetype>(state.size())));
    decoder->ClearError();
  };
  QString made;        // what the bytes from start have made
  size_t start = 0;    // the first byte of the group being made
  size_t highEnd = 0;  // where the bytes of a high surrogate ending made end
  // Where the run of bytes not read, up to start, begins.
  size_t unreadAt = std::string_view::npos;
  auto flush = [&](size_t end) {
    if (unreadAt == std::string_view::npos) return;
    AppendUnread(out, bytes.substr(unreadAt, end - unreadAt), unread, bReadsAscii,
                 static_cast<long>(unreadAt), pGrown);
    unreadAt = std::string_view::npos;
  };
  auto skip = [&](size_t from) {
    if (unreadAt == std::string_view::npos) unreadAt = from;
  };
  // One byte makes a few characters at most: they go to a buffer, not a
  // string of their own.
  QChar buffer[64];
  for (size_t i = 0; i < bytes.size(); ++i) {
    const QChar* pEnd = decoder->appendToBuffer(buffer, QByteArrayView(bytes.data() + i, 1));
    const QStringView piece(buffer, pEnd - buffer);
    made += piece;
    const bool bError = decoder->hasError();
    // A high surrogate the next character does not pair: a unit of its
    // own, which does not read.
    if (!bError && made.size() > 1 && made[0].isHighSurrogate() && !made[1].isLowSurrogate()) {
      skip(start);
      made.remove(0, 1);
      start = highEnd;
    }
    if (!bError && made.isEmpty()) continue;
    // A high surrogate waits for its pair.
    if (!bError && made.back().isHighSurrogate()) {
      if (!piece.isEmpty()) highEnd = i + 1;
      continue;
    }
    const std::string_view group = bytes.substr(start, i + 1 - start);
    if (bError && bReadsAscii) {
      const size_t nShifts = bStateful ? DefinedShiftsAt(name, group, shifts) : 0;
      if (nShifts == 0)
        skip(start);
      else
        flush(start);
      restart();
      made.resize(0);  // keeps its room
      start += std::max<size_t>(nShifts, 1);
      i = start - 1;
      continue;
    }
    if (bError || !ReadsAsMade(made, group)) {
      skip(start);
      if (bError) restart();
    } else {
      flush(start);
      if (bStateful) shifts.Note(group);
      const size_t before = out.size();
      AppendUtf16(out, made);
      if (pGrown)
        for (size_t k = group.size(); k < out.size() - before; ++k) pGrown->push_back(static_cast<long>(start));
    }
    made.resize(0);  // keeps its room
    start = i + 1;
  }
  // Escapes that end the text (ESC ( B back to ASCII) made nothing, as
  // they mean nothing more.
  size_t end = bytes.size();
  if (bStateful && DefinedShiftsAt(name, bytes.substr(start), shifts) == end - start) end = start;
  if (start < end) skip(start);
  flush(end);
}

// How well the units of a text in UTF-16 or UTF-32 read in one byte order.
// A line break, tab or space, a surrogate pair and a unit in the same block
// of 256 as the one before it (the letters of a script lie together) speak
// for the order; a control, a surrogate without its pair, a character of
// private use and a value beyond Unicode speak against it. Zero bytes alone
// tell nothing: U+4E00, U+8A00, U+3000 and U+AC00 end in one.
int OrderScore(std::string_view bytes, size_t unit, bool bLittle) {
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  auto valueAt = [&](size_t i) {
    char32_t v = 0;
    for (size_t k = 0; k < unit; ++k) v = v << 8 | u[i + (bLittle ? unit - 1 - k : k)];
    return v;
  };
  int score = 0;
  char32_t previous = 0;
  for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
    const char32_t v = valueAt(i);
    if (v == '\t' || v == '\n' || v == '\r' || v == ' ')
      score += 4;
    else if (v > 0x10FFFF || (v > 0 && v < 0x20) || (v >= 0x7F && v < 0xA0) || v == 0xFFFE || v == 0xFFFF)
      score -= 4;
    else if (v >= 0xE000 && v < 0xF900)
      score -= 2;
    else if (v >= 0xD800 && v < 0xE000) {
      const bool bPair = v < 0xDC00 && i + 2 * unit <= bytes.size() && valueAt(i + unit) >= 0xDC00 &&
                         valueAt(i + unit) < 0xE000;
      score += bPair ? 4 : -4;
      if (bPair) i += unit;
    }
    if (i > 0 && v >> 8 == previous >> 8) ++score;
    previous = v;
  }
  return score;
}

// Which byte order a text in UTF-16 or UTF-32 without a byte order mark
// has: the one its units read better in. When they read as well in both (a
// word or two), the high byte of most characters is zero (ASCII, Latin),
// first in big-endian, last in little-endian; big-endian when that cannot
// be told either (RFC 2781 §4.3).
bool LittleEndian(std::string_view bytes, size_t unit) {
  const int little = OrderScore(bytes, unit, true), big = OrderScore(bytes, unit, false);
  if (little != big) return little > big;
  size_t nFirst = 0, nLast = 0;
  for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
    nFirst += bytes[i] == '\0';
    nLast += bytes[i + unit - 1] == '\0';
  }
  return nLast > nFirst;
}

// The name the toolkit reads a text of this charset by: UTF-16 and UTF-32,
// by any of their names, without a byte order mark in the order their bytes
// show, as the toolkit would read them in the machine's.
QByteArray DecoderName(std::string_view charset, std::string_view bytes) {
  const QByteArray name = QByteArray(charset.data(), static_cast<qsizetype>(charset.size())).trimmed();
  auto startsWith = [bytes](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  const Order order = OrderOf(charset);
  switch (AfxCharsetReading(charset)) {
    case CharsetReading::Utf16:
      if (order == Order::Little || order == Order::Big) return order == Order::Little ? "UTF-16LE" : "UTF-16BE";
      if (startsWith("\xfe\xff"sv) || startsWith("\xff\xfe"sv)) return "UTF-16";
      return LittleEndian(bytes, 2) ? "UTF-16LE" : "UTF-16BE";
    case CharsetReading::Utf32:
      if (order == Order::Little || order == Order::Big) return order == Order::Little ? "UTF-32LE" : "UTF-32BE";
      if (startsWith("\0\0\xfe\xff"sv) || startsWith("\xff\xfe\0\0"sv)) return "UTF-32";
      if (order == Order::BigUnlessMarked) return "UTF-32BE";
      return LittleEndian(bytes, 4) ? "UTF-32LE" : "UTF-32BE";
    case CharsetReading::Utf8:
    case CharsetReading::Windows1252:
    case CharsetReading::Ascii:
    case CharsetReading::Other:
      break;
  }
  return name;
}

// The bytes read by the toolkit's converter of that name, into out; false
// when it has none.
bool ReadByToolkit(std::string_view charset, std::string_view bytes, std::string& out,
                   std::vector<long>* pGrown) {
  // The bytes after the last whole unit of UTF-16 or UTF-32 make no
  // character: the decoder would drop them (a text of one byte would read
  // as nothing); they read as the bytes of a unit that does not read.
  const CharsetReading reading = AfxCharsetReading(charset);
  const size_t unit = reading == CharsetReading::Utf16 ? 2 : reading == CharsetReading::Utf32 ? 4 : 1;
  if (const size_t nOver = bytes.size() % unit; nOver > 0) {
    const std::string_view whole = bytes.substr(0, bytes.size() - nOver);
    if (!whole.empty() && !ReadByToolkit(charset, whole, out, pGrown)) return false;
    const Reading unread = AfxIsUtf8(bytes) ? Reading::Utf8 : Reading::Windows1252;
    AppendUnread(out, bytes.substr(whole.size()), unread, false, static_cast<long>(whole.size()), pGrown);
    return true;
  }
  const QByteArray name = DecoderName(charset, bytes);
  QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
  if (!decoder.isValid()) return false;
  QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (decoder.hasError() || MaySubstitute(text)) {
    const Reading unread = AfxIsUtf8(bytes) ? Reading::Utf8 : Reading::Windows1252;
    if (decoder.hasError() || unread == Reading::Utf8 || !OneCharacterAByte(text, bytes)) {
      ReadByGroups(name, bytes, unread, out, pGrown);
      return true;
    }
    // Byte i made character i: one that made U+FFFD or a C1 control reads
    // as Windows-1252, without feeding the decoder byte by byte.
    QChar* p = text.data();
    for (size_t i = 0; i < bytes.size(); ++i)
      if (p[i].unicode() == 0xFFFD || IsC1(p[i].unicode()))
        p[i] = QChar(AfxCp1252Char(static_cast<unsigned char>(bytes[i])));
  }
  const QByteArray utf8 = text.toUtf8();
  if (pGrown) DecodedGrowth(name, bytes, text, *pGrown);
  out.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
  return true;
}

// The bytes at the end of the text that begin a UTF-8 sequence the text
// cuts short.
size_t Utf8Unfinished(std::string_view bytes) {
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t n = 1; n <= 3 && n <= bytes.size(); ++n) {
    const unsigned char c = u[bytes.size() - n];
    if (c >= 0x80 && c < 0xC0) continue;
    const size_t len = c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    return len > n ? n : 0;
  }
  return 0;
}

}  // namespace

bool AfxSameCharset(std::string_view a, std::string_view b) {
  const CharsetReading ra = AfxCharsetReading(a), rb = AfxCharsetReading(b);
  if (ra != CharsetReading::Other || rb != CharsetReading::Other) return ra == rb;
  const QByteArray na = QByteArray(a.data(), static_cast<qsizetype>(a.size())).trimmed();
  const QByteArray nb = QByteArray(b.data(), static_cast<qsizetype>(b.size())).trimmed();
  QStringDecoder da(na.constData()), db(nb.constData());
  if (da.isValid() && db.isValid()) return std::string_view(da.name()) == db.name();
  return na.compare(nb, Qt::CaseInsensitive) == 0;
}

size_t AfxUnfinishedCharacter(std::string_view bytes, std::string_view charset) {
  switch (AfxCharsetReading(charset)) {
    case CharsetReading::Windows1252:
      return 0;
    case CharsetReading::Utf8:
    case CharsetReading::Ascii:
      return Utf8Unfinished(bytes);
    case CharsetReading::Utf16:
    case CharsetReading::Utf32:
    case CharsetReading::Other:
      break;
  }
  const QByteArray name = DecoderName(charset, bytes);
  QStringDecoder decoder(name.constData());
  // One the program cannot read is read as undeclared, UTF-8 where it is.
  if (!decoder.isValid()) return Utf8Unfinished(bytes);
  const bool bStateful = Stateful(decoder.name());
  // The decoder holds the bytes of a character it has not seen the end of:
  // the last few are fed one at a time to see which made nothing.
  const size_t head = bytes.size() > 8 ? bytes.size() - 8 : 0;
  // The decoder reads when what it makes is taken.
  const QString before = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(head)));
  size_t made = head;  // the bytes up to here made characters
  for (size_t i = head; i < bytes.size(); ++i) {
    const QString piece = decoder.decode(QByteArrayView(bytes.data() + i, 1));
    // A high surrogate is half a character: its pair comes next.
    if (decoder.hasError() || (!piece.isEmpty() && !piece.back().isHighSurrogate())) made = i + 1;
  }
  // Escapes make nothing, yet they finish what they are.
  CShifts shifts;
  if (bStateful && DefinedShiftsAt(name, bytes.substr(made), shifts) == bytes.size() - made) return 0;
  return bytes.size() - made;
}

bool AfxReadsOnInState(std::string_view bytes) {
  if (bytes.empty() || bytes[0] == '\x1b') return false;
  const size_t at = bytes.find_first_of("\x1b\x0e\x0f");
  if (at == std::string_view::npos) return false;
  const std::string_view rest = bytes.substr(at);
  return rest[0] == '\x0f' || rest.starts_with("\x1b(B") || rest.starts_with("\x1b(J");
}

std::string AfxEscapeState(std::string_view bytes, std::string_view charset) {
  if (AfxCharsetReading(charset) != CharsetReading::Other ||
      bytes.find_first_of("\x1b\x0e\x0f") == std::string_view::npos)
    return std::string();
  const QByteArray name = DecoderName(charset, bytes);
  QStringDecoder decoder(name.constData());
  if (!decoder.isValid() || !Stateful(decoder.name())) return std::string();
  CShifts shifts;
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = DefinedShiftsAt(name, bytes.substr(i), shifts);
    i += n > 0 ? n : 1;
  }
  return shifts.Bytes();
}

char16_t AfxCp1252Char(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

CharsetReading AfxCharsetReading(std::string_view name) {
  const std::string key = CharsetKey(name);
  for (const auto& entry : kCharsetNames)
    if (key == entry.name) return entry.reading;
  return CharsetReading::Other;
}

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
  std::string out;
  Reading reading = Reading::Undeclared;
  switch (charset.empty() ? CharsetReading::Other : AfxCharsetReading(charset)) {
    case CharsetReading::Utf8:
      reading = Reading::Utf8;
      break;
    case CharsetReading::Windows1252:
      reading = Reading::Windows1252;
      break;
    case CharsetReading::Ascii:
      break;
    case CharsetReading::Utf16:
    case CharsetReading::Utf32:
    case CharsetReading::Other:
      // Any other name is the toolkit's; one it cannot read either is as if
      // none were declared.
      if (!charset.empty() && ReadByToolkit(charset, bytes, out, pGrown)) return out;
      break;
  }
  out.reserve(bytes.size() + bytes.size() / 8);
  AppendRead(out, bytes, reading, 0, pGrown);
  return out;
}

bool AfxCharsetReadsAscii(std::string_view charset) {
  switch (charset.empty() ? CharsetReading::Ascii : AfxCharsetReading(charset)) {
    case CharsetReading::Utf16:
    case CharsetReading::Utf32:
      return false;
    case CharsetReading::Utf8:
    case CharsetReading::Windows1252:
    case CharsetReading::Ascii:
      return true;
    case CharsetReading::Other:
      break;
  }
  return DecoderReadsAscii(QByteArray(charset.data(), static_cast<qsizetype>(charset.size())).trimmed());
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

std::string AfxCharsetInOrder(std::string_view charset, std::string_view bytes) {
  const CharsetReading reading = AfxCharsetReading(charset);
  if (reading != CharsetReading::Utf16 && reading != CharsetReading::Utf32) return std::string(charset);
  const QByteArray name = DecoderName(charset, bytes);
  if (name != "UTF-16" && name != "UTF-32") return name.toStdString();
  // A mark: the order it gives.
  const bool bLittle = bytes.starts_with("\xff\xfe");
  return name.toStdString() + (bLittle ? "LE" : "BE");
}

namespace {

// The character at text[i] (its length in *pLength), folded unless
// bMatchCase; a byte of no character stands for itself, beyond Unicode.
char32_t FoldedAt(std::string_view text, size_t i, bool bMatchCase, size_t* pLength) {
  const auto* u = reinterpret_cast<const unsigned char*>(text.data());
  if (u[i] < 0x80) {
    *pLength = 1;
    const char32_t c = u[i];
    return !bMatchCase && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  }
  const size_t len = AfxUtf8SequenceAt(text.data() + i, text.size() - i);
  if (len == 0) {
    *pLength = 1;
    return 0x110000 + u[i];
  }
  *pLength = len;
  char32_t cp = u[i] & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) cp = cp << 6 | (u[i + k] & 0x3F);
  return bMatchCase ? cp : QChar::toCaseFolded(cp);
}

}  // namespace

size_t AfxFindText(std::string_view text, std::string_view what, size_t from, bool bMatchCase, size_t* pEnd) {
  if (from > text.size()) return std::string_view::npos;
  if (what.empty()) {
    if (pEnd) *pEnd = from;
    return from;
  }
  if (bMatchCase) {
    const size_t at = text.find(what, from);
    if (at != std::string_view::npos && pEnd) *pEnd = at + what.size();
    return at;
  }
  std::vector<char32_t> needle;
  for (size_t i = 0, len = 0; i < what.size(); i += len) needle.push_back(FoldedAt(what, i, false, &len));
  for (size_t at = from, first = 0; at < text.size(); at += first) {
    if (FoldedAt(text, at, false, &first) != needle[0]) continue;
    size_t i = at + first, k = 1;
    for (size_t len = 0; k < needle.size() && i < text.size() && FoldedAt(text, i, false, &len) == needle[k]; i += len)
      ++k;
    if (k < needle.size()) continue;
    if (pEnd) *pEnd = i;
    return at;
  }
  return std::string_view::npos;
}
