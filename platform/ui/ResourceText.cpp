/*
 * Loads text and image resources from the Qt resource tree and splits resource text into tokens
 * for the UI layer's parsers. AfxReadResource turns a name or small integer id into a
 * ":/folder/name+suffix" path and returns the file's bytes. AfxImageFromResource decodes those
 * bytes, and AfxTokenizeResource breaks them into CResourceLine records of tokens with their
 * quoted flags. AfxResourceNumber reads a numeric token.
 */
#include "platform/ui/ResourceText.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

bool AfxReadResource(const char* folder, LPCSTR lpszName, const char* suffix, QByteArray* out) {
  // A pointer value whose bits above the low 16 are all zero is an integer id, so it is never
  // dereferenced. For example, id 130 becomes the name "130".
  QString name = ((reinterpret_cast<UINT_PTR>(lpszName) >> 16) == 0)
                     ? QString::number(reinterpret_cast<UINT_PTR>(lpszName))
                     : QString::fromUtf8(lpszName);
  // Names with a slash or ".." are rejected, so the path cannot leave the folder.
  if (name.isEmpty() || name.contains('/') || name.contains("..")) return false;
  QFile f(QStringLiteral(":/%1/%2%3").arg(QString::fromUtf8(folder), name, QString::fromUtf8(suffix)));
  if (!f.open(QIODevice::ReadOnly)) return false;
  *out = f.readAll();
  return true;
}

bool AfxImageFromResource(const QByteArray& bytes, const char* format, QImage* out) {
  QBuffer buffer;
  buffer.setData(bytes);
  // The named format is tried first with auto-detection off. If reading fails, loadFromData
  // guesses the format from the bytes.
  if (buffer.open(QIODevice::ReadOnly)) {
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    if (reader.read(out)) return true;
  }
  return out->loadFromData(bytes);
}

namespace {

char Unescape(const QByteArray& s, qsizetype& i) {
  char c = s[i];
  switch (c) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'a':
      return '\a';
    case '0':
      return '\0';
    default:
      return c;
  }
}

}  // namespace

QList<CResourceLine> AfxTokenizeResource(const QByteArray& text) {
  QList<CResourceLine> lines;
  QList<QByteArray> raw = text.split('\n');
  for (qsizetype n = 0; n < raw.size(); ++n) {
    const QByteArray& s = raw[n];
    CResourceLine line;
    // nLine is the 1-based line number in the text, so it stays right even though lines without
    // tokens are dropped.
    line.nLine = static_cast<int>(n + 1);
    qsizetype i = 0;
    while (i < s.size()) {
      char c = s[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
        ++i;
        continue;
      }
      // '#' or "//" outside quotes ends the line. Inside a quoted token neither one does.
      if (c == '#' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) break;
      if (c == '"') {
        QByteArray tok;
        ++i;
        while (i < s.size() && s[i] != '"') {
          if (s[i] == '\\' && i + 1 < s.size()) {
            ++i;
            tok += Unescape(s, i);
          } else {
            tok += s[i];
          }
          ++i;
        }
        // Steps over the closing quote. For example, `ID "Open\tFile", 0x10` gives ID, then
        // Open<TAB>File (quoted), then 0x10.
        ++i;
        line.tokens.append(tok);
        line.quoted.append(true);
        continue;
      }
      qsizetype start = i;
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != ',' && s[i] != '\r' && s[i] != '"') ++i;
      line.tokens.append(s.mid(start, i - start));
      line.quoted.append(false);
    }
    if (!line.tokens.isEmpty()) lines.append(line);
  }
  return lines;
}

bool AfxResourceNumber(const QByteArray& token, UINT* pValue) {
  bool ok = false;
  // "0x1F" reads as 31 and "12" as 12. A sign or any other character fails, and then *pValue is
  // left untouched.
  uint v =
      token.startsWith("0x") || token.startsWith("0X") ? token.mid(2).toUInt(&ok, 16) : token.toUInt(&ok, 10);
  if (ok) *pValue = v;
  return ok;
}
