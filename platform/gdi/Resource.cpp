#include "platform/gdi/Resource.h"

#include <QImage>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/core/DibTypes.h"
#include "platform/ui/ResourceText.h"

namespace {

struct Resource {
  HGLOBAL block = nullptr;
  DWORD size = 0;
  Resource() = default;
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  ~Resource() {
    if (block) GlobalFree(block);
  }
};

// A picture as a packed DIB, bottom-up.
QByteArray PackDib(QImage img) {
  const bool indexed = img.format() == QImage::Format_Indexed8 || img.format() == QImage::Format_Mono ||
                       img.format() == QImage::Format_MonoLSB;
  if (indexed) {
    img = img.convertToFormat(QImage::Format_Indexed8);
  } else {
    img = img.convertToFormat(QImage::Format_RGB888);
  }
  const int bits = indexed ? 8 : 24;
  const int colors = indexed ? img.colorCount() : 0;
  const int stride = WIDTHBYTES(img.width() * bits);
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = img.width();
  bih.biHeight = img.height();
  bih.biPlanes = 1;
  bih.biBitCount = WORD(bits);
  bih.biSizeImage = DWORD(stride * img.height());
  bih.biClrUsed = DWORD(colors);
  QByteArray out(qsizetype(sizeof bih + colors * 4 + size_t(stride) * img.height()), '\0');
  std::memcpy(out.data(), &bih, sizeof bih);
  auto* table = reinterpret_cast<RGBQUAD*>(out.data() + sizeof bih);
  for (int i = 0; i < colors; ++i) {
    const QRgb c = img.color(i);
    table[i] = RGBQUAD{BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), 0};
  }
  char* rows = out.data() + sizeof bih + colors * 4;
  for (int y = 0; y < img.height(); ++y) {
    char* d = rows + size_t(img.height() - 1 - y) * stride;
    const uchar* s = img.constScanLine(y);
    if (indexed) {
      std::memcpy(d, s, size_t(img.width()));
    } else {
      for (int x = 0; x < img.width(); ++x) {
        d[3 * x] = char(s[3 * x + 2]);
        d[3 * x + 1] = char(s[3 * x + 1]);
        d[3 * x + 2] = char(s[3 * x]);
      }
    }
  }
  return out;
}

// A plain BITMAPINFOHEADER file whose bits follow its colour table directly:
// the bytes after the file header are already a packed DIB.
bool IsPackedAfterFileHeader(const QByteArray& file) {
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, file.constData() + 14, sizeof bih);
  DWORD offBits;
  std::memcpy(&offBits, file.constData() + 10, sizeof offBits);
  if (bih.biSize != sizeof bih || bih.biCompression != BI_RGB) return false;
  DWORD colors = bih.biClrUsed;
  if (colors == 0 && bih.biBitCount <= 8) colors = 1u << bih.biBitCount;
  return offBits == 14 + sizeof bih + colors * 4;
}

}  // namespace

HRSRC FindResource(HINSTANCE, LPCSTR lpName, LPCSTR lpType) {
  if (!lpName || lpType != RT_BITMAP) return nullptr;
  static std::map<std::string, std::unique_ptr<Resource>> loaded;
  const std::string key = (reinterpret_cast<UINT_PTR>(lpName) >> 16) == 0
                              ? std::to_string(reinterpret_cast<UINT_PTR>(lpName))
                              : std::string(lpName);
  if (auto it = loaded.find(key); it != loaded.end()) return reinterpret_cast<HRSRC>(it->second.get());
  QByteArray bytes, dib;
  if (AfxReadResource("bitmaps", lpName, ".bmp", &bytes)) {
    if (bytes.size() <= 14 + qsizetype(sizeof(BITMAPINFOHEADER)) || !bytes.startsWith("BM")) return nullptr;
    if (IsPackedAfterFileHeader(bytes)) {
      dib = bytes.mid(14);
    } else {
      // Other header versions, or a gap before the bits: repack.
      QImage img;
      if (!AfxImageFromResource(bytes, "bmp", &img)) return nullptr;
      dib = PackDib(img);
    }
  } else if (AfxReadResource("bitmaps", lpName, ".png", &bytes)) {
    QImage img;
    if (!AfxImageFromResource(bytes, "png", &img)) return nullptr;
    dib = PackDib(img);
  } else {
    return nullptr;
  }
  auto r = std::make_unique<Resource>();
  r->size = DWORD(dib.size());
  r->block = GlobalAlloc(GMEM_FIXED, size_t(dib.size()));
  if (!r->block) return nullptr;
  std::memcpy(GlobalLock(r->block), dib.constData(), size_t(dib.size()));
  GlobalUnlock(r->block);
  HRSRC h = reinterpret_cast<HRSRC>(r.get());
  loaded[key] = std::move(r);
  return h;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC hResInfo) {
  return hResInfo ? reinterpret_cast<Resource*>(hResInfo)->block : nullptr;
}

// A fixed block that nothing reallocates: its bytes never move.
LPVOID LockResource(HGLOBAL hResData) {
  if (!hResData) return nullptr;
  LPVOID p = GlobalLock(hResData);
  GlobalUnlock(hResData);
  return p;
}

DWORD SizeofResource(HINSTANCE, HRSRC hResInfo) {
  return hResInfo ? reinterpret_cast<Resource*>(hResInfo)->size : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }
