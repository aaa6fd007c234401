// Logical palettes, and the 8-bit palette screen that tests can switch on.

#include <QHash>

#include <climits>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPrivate.h"

namespace gdi {

const PALETTEENTRY kStaticColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

namespace {
int g_screenBits = 32;
}

bool PaletteMode() { return g_screenBits <= 8; }
int ScreenBitsPixel() { return g_screenBits; }

std::vector<QRgb> CurrentPaletteColors(const DcImpl* dc) {
  std::vector<QRgb> colors;
  for (const PALETTEENTRY& e : kStaticColors) colors.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
  if (dc && dc->st.palette && !dc->st.palette->stock) {
    // At most 236 entries fit beside the static colours.
    size_t n = 0;
    for (const PALETTEENTRY& e : dc->st.palette->entries) {
      if (n++ == 236) break;
      colors.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
    }
  }
  return colors;
}

void MapToPalette(const std::vector<QRgb>& colors, QImage& image, const QRect& rect) {
  QHash<QRgb, QRgb> cache;
  const QRect r = rect & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb c = row[x] | 0xFF000000;
      auto it = cache.constFind(c);
      if (it == cache.constEnd()) {
        QRgb best = colors.empty() ? c : colors[0];
        long bestDist = LONG_MAX;
        for (QRgb p : colors) {
          const long dr = qRed(c) - qRed(p), dg = qGreen(c) - qGreen(p), db = qBlue(c) - qBlue(p);
          const long d = dr * dr + dg * dg + db * db;
          if (d < bestDist) {
            bestDist = d;
            best = p;
          }
        }
        it = cache.insert(c, best | 0xFF000000);
      }
      row[x] = *it;
    }
  }
}

}  // namespace gdi

using namespace gdi;

namespace {
PaletteObj* Palette(HPALETTE h) { return ObjAs<PaletteObj>(reinterpret_cast<HGDIOBJ>(h), ObjKind::Palette); }
}  // namespace

void GdiSetScreenBitsPixel(int bits) { g_screenBits = bits <= 8 ? 8 : 32; }

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
  if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) return nullptr;
  auto* p = new PaletteObj;
  p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return reinterpret_cast<HPALETTE>(Handle(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
  DcImpl* dc = Dc(hdc);
  PaletteObj* p = Palette(hPal);
  if (!dc || !p || p->deletePending) return nullptr;
  PaletteObj* old = dc->st.palette;
  AddSelection(p);
  dc->st.palette = p;
  const bool oldGoes = old && old->selections == 1 && old->deletePending;
  HPALETTE result = oldGoes ? nullptr : reinterpret_cast<HPALETTE>(Handle(old));
  ReleaseSelection(old);
  return result;
}

UINT RealizePalette(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !PaletteMode() || dc->kind == DcKind::Printer) return 0;
  // The number of entries that took a place in the screen's palette.
  if (dc->st.palette->stock) return 0;
  return UINT(std::min<size_t>(dc->st.palette->entries.size(), 236));
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries) {
  PaletteObj* p = Palette(hpal);
  if (!p) return 0;
  if (!pPalEntries) return UINT(p->entries.size());
  UINT n = 0;
  for (; n < cEntries && iStart + n < p->entries.size(); ++n) pPalEntries[n] = p->entries[iStart + n];
  return n;
}

UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* pPalEntries) {
  PaletteObj* p = Palette(hpal);
  if (!p || !pPalEntries || p->stock) return 0;
  UINT n = 0;
  for (; n < cEntries && iStart + n < p->entries.size(); ++n) p->entries[iStart + n] = pPalEntries[n];
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
  PaletteObj* p = Palette(h);
  if (!p) return UINT(CLR_INVALID);
  UINT best = 0;
  long bestDist = LONG_MAX;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    const long dr = long(e.peRed) - GetRValue(color), dg = long(e.peGreen) - GetGValue(color),
               db = long(e.peBlue) - GetBValue(color);
    const long d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = UINT(i);
    }
  }
  return best;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return CLR_INVALID;
  const QRgb c = ResolveColor(dc, color);
  if (!PaletteMode() || dc->kind == DcKind::Printer) return RGB(qRed(c), qGreen(c), qBlue(c));
  QImage one(1, 1, QImage::Format_RGB32);
  one.setPixel(0, 0, c);
  MapToPalette(CurrentPaletteColors(dc), one, one.rect());
  const QRgb m = one.pixel(0, 0);
  return RGB(qRed(m), qGreen(m), qBlue(m));
}
