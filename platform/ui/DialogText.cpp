#include <QStringDecoder>

#include <cstring>

#include "platform/core/Charset.h"
#include "platform/ui/DialogPrivate.h"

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
    s.append(QChar(AfxCp1252Char(c)));
  }
  return s;
}

CString AfxTextFromQt(const QString& s) {
  QByteArray b = s.toUtf8();
  return CString(b.constData(), static_cast<int>(b.size()));
}
