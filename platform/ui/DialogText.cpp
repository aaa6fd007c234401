#include <QStringDecoder>

#include <cstring>

#include "platform/ui/DialogPrivate.h"

namespace {

// Windows-1252 differs from Latin-1 in 0x80..0x9F; the five unassigned
// positions keep their Latin-1 control characters.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QString AfxTextToQt(const char* psz, int nLength) {
  if (!psz) return QString();
  const qsizetype n = nLength < 0 ? static_cast<qsizetype>(std::strlen(psz)) : nLength;
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString s = utf8.decode(QByteArrayView(psz, n));
  if (!utf8.hasError()) return s;
  // Not UTF-8 as a whole: the whole text is Windows-1252, so bytes that
  // happen to form a UTF-8 sequence in a Latin-1 text stay its characters.
  s.clear();
  s.reserve(n);
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(psz[i]);
    s.append(c >= 0x80 && c < 0xA0 ? QChar(kCp1252High[c - 0x80]) : QChar(c));
  }
  return s;
}

CString AfxTextFromQt(const QString& s) {
  QByteArray b = s.toUtf8();
  return CString(b.constData(), static_cast<int>(b.size()));
}
