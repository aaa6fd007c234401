/*
 * Hashes a byte range with Qt's SHA-256 and returns the digest as lower-case hexadecimal text.
 */
#include "platform/core/Digest.h"

#include <QCryptographicHash>

CString AfxSha256Hex(const void* pData, size_t nLength) {
  const QByteArray digest = QCryptographicHash::hash(QByteArrayView(static_cast<const char*>(pData),
                                                                    static_cast<qsizetype>(nLength)),
                                                     QCryptographicHash::Sha256)
                                .toHex();
  // The hex form is 64 ASCII characters, so its length fits an int.
  return CString(digest.constData(), static_cast<int>(digest.size()));
}
