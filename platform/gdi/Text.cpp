// Fonts and text: face substitution, metrics, output and measuring.

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <optional>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiPrivate.h"

namespace gdi {

namespace {

enum class Kind { Sans, Serif, Mono };

// Pairs a face name with the class that substitutes for it.
struct Substitute {
  const char* face;
  Kind kind;
};

// Faces the system names, and the metric-compatible faces that stand in.
const Substitute kSubstitutes[] = {
    {"Arial", Kind::Sans},          {"Helvetica", Kind::Sans}, {"MS Sans Serif", Kind::Sans},
    {"MS Shell Dlg", Kind::Sans},   {"System", Kind::Sans},    {"Small Fonts", Kind::Sans},
    {"Tahoma", Kind::Sans},         {"Verdana", Kind::Sans},   {"Times New Roman", Kind::Serif},
    {"Times", Kind::Serif},         {"MS Serif", Kind::Serif}, {"Courier New", Kind::Mono},
    {"Courier", Kind::Mono},        {"Fixedsys", Kind::Mono},  {"Terminal", Kind::Mono},
    {"Lucida Console", Kind::Mono},
};

QString KindFace(Kind k) {
  switch (k) {
    case Kind::Serif:
      return QStringLiteral("Liberation Serif");
    case Kind::Mono:
      return QStringLiteral("Liberation Mono");
    default:
      return QStringLiteral("Liberation Sans");
  }
}

// The low two bits of lfPitchAndFamily hold the pitch and the high nibble holds the family. Pitch
// is tested first, so FF_ROMAN with FIXED_PITCH counts as Mono.
Kind KindOf(const LOGFONT& lf) {
  const int family = lf.lfPitchAndFamily & 0xF0;
  if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN) return Kind::Mono;
  if (family == FF_ROMAN) return Kind::Serif;
  return Kind::Sans;
}

// The installed family list is read once, on the first call, and matched case-insensitively. Fonts
// added later are not seen.
bool HasFamily(const QString& face) {
  static QStringList families = QFontDatabase::families();
  return families.contains(face, Qt::CaseInsensitive);
}

// When set, these metrics replace measured ones everywhere in this file. Widths become nAdvance
// per byte, and ascent and descent come from the struct.
std::optional<GDI_FIXED_FONT_METRICS> g_fixedMetrics;

}  // namespace

const GDI_FIXED_FONT_METRICS* FixedFontMetrics() { return g_fixedMetrics ? &*g_fixedMetrics : nullptr; }

// The installed face that draws a face name.
QString SubstituteFace(const LOGFONT& lf, BYTE* family) {
  const QString name = QString::fromLatin1(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE))).trimmed();
  Kind kind = KindOf(lf);
  for (const Substitute& s : kSubstitutes)
    if (name.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0) {
      kind = s.kind;
      if (family) *family = kind == Kind::Mono ? FF_MODERN : kind == Kind::Serif ? FF_ROMAN : FF_SWISS;
      return KindFace(kind);
    }
  if (family) *family = BYTE(lf.lfPitchAndFamily & 0xF0);
  if (!name.isEmpty() && HasFamily(name)) return name;
  if (family && !*family)
    *family = kind == Kind::Mono ? FF_MODERN : kind == Kind::Serif ? FF_ROMAN : FF_SWISS;
  return KindFace(kind);
}

// The font's height drives its size. A negative height is the character height in logical units,
// scaled by |ScaleY|. A positive height is the cell; a 100-pixel probe gives the face's ratio. For
// example, with height 20, scale 1 and probe ascent plus descent of 115, em is 2000/115 ≈ 17.4,
// giving 17 px. A zero height is a 16-pixel cell, with no scaling.
QFont ResolveFont(const DcImpl* dc, const LOGFONT& lf) {
  QFont f(SubstituteFace(lf, nullptr));
  f.setStyleStrategy(QFont::PreferMatch);
  // With kerning off, adjacent characters keep their own advances. Any difference Ligates finds
  // then comes from other shaping.
  f.setKerning(false);
  const double scaleY = dc ? std::abs(dc->ScaleY()) : 1.0;
  double em;
  if (lf.lfHeight < 0) {
    em = -lf.lfHeight * scaleY;
  } else {
    // A positive height is the cell (ascent and descent); the face's own
    // proportion gives the character height.
    const double cell = (lf.lfHeight ? lf.lfHeight * scaleY : 16.0);
    QFont probe = f;
    probe.setPixelSize(100);
    const QFontMetricsF fm(probe);
    em = cell * 100.0 / (fm.ascent() + fm.descent());
  }
  // Rounded size, never below 1 pixel.
  f.setPixelSize(std::max(1, int(std::lround(em))));
  // LOGFONT weights share the 1..1000 scale of QFont::Weight. A weight of zero or less means
  // normal.
  f.setWeight(lf.lfWeight <= 0 ? QFont::Normal : QFont::Weight(std::clamp(int(lf.lfWeight), 1, 1000)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  // A requested average width becomes a stretch percentage. For example, wanting 8 device pixels
  // against a natural 10 gives 80. The result is clamped to 1..4000 and skipped when the face
  // reports no average width.
  if (lf.lfWidth > 0) {
    const double avg = QFontMetricsF(f).averageCharWidth();
    const double want = lf.lfWidth * (dc ? std::abs(dc->ScaleX()) : 1.0);
    if (avg > 0) f.setStretch(std::clamp(int(std::lround(want * 100.0 / avg)), 1, 4000));
  }
  return f;
}

// The resolved QFont is cached on the font object, keyed by ScaleY*1000 + ScaleX (1001 at scale
// 1,1). A new key re-resolves the font and resets ligates to -1, so GetFontLanguageInfo measures
// again.
QFont CurrentFont(const DcImpl* dc) {
  FontObj* font = dc->st.font;
  const double scale = dc->ScaleY() * 1000.0 + dc->ScaleX();
  if (!font->hasCache || font->cacheScale != scale) {
    font->cache = ResolveFont(dc, font->lf);
    font->cacheScale = scale;
    font->hasCache = true;
    font->ligates = -1;
  }
  return font->cache;
}

// A printer context measures against the printer's paint device and its resolution; every other
// context uses default screen metrics.
QFontMetrics Metrics(const DcImpl* dc, const QFont& font) {
  if (dc->kind == DcKind::Printer && dc->printer) return QFontMetrics(font, dc->printer->Device());
  return QFontMetrics(font);
}

QFontMetricsF MetricsF(const DcImpl* dc, const QFont& font) {
  if (dc->kind == DcKind::Printer && dc->printer) return QFontMetricsF(font, dc->printer->Device());
  return QFontMetricsF(font);
}

// Whether the font sets some pair of printable ASCII characters other than
// glyph after glyph: every ordered pair is measured once, in slices, against
// the sum of the characters' own advances (which are exact in 1/64 pixel, so
// the comparison is exact).
bool Ligates(const QFontMetricsF& fm) {
  // Only entries 32..126 are filled, and they are the only ones read.
  double advance[128];
  for (int c = 32; c < 127; ++c) advance[c] = fm.horizontalAdvance(QChar(c));
  QString slice;
  double sum = 0;
  // Each pass builds 95 pairs starting with character a, 190 characters in all, and measures the
  // whole slice once: 95 measurements in total. Pair boundaries inside a slice are measured too.
  // The first mismatch returns true at once.
  for (int a = 32; a < 127; ++a) {
    for (int b = 32; b < 127; ++b) {
      slice += QChar(a);
      slice += QChar(b);
      sum += advance[a] + advance[b];
    }
    if (fm.horizontalAdvance(slice) != sum) return true;
    slice.clear();
    sum = 0;
  }
  return false;
}

// Device metrics are divided by |scale| and rounded into logical units. Internal leading is the
// cell minus the pixel size. For example, ascent 15, descent 4 and pixel size 16 at scale 1 give
// height 19 and internal leading 3.
void FillTextMetrics(const DcImpl* dc, const QFont& font, const LOGFONT& lf, TEXTMETRIC* tm) {
  const QFontMetrics fm = Metrics(dc, font);
  const double sx = std::abs(dc->ScaleX()), sy = std::abs(dc->ScaleY());
  auto ly = [&](int v) { return LONG(std::lround(v / sy)); };
  auto lx = [&](int v) { return LONG(std::lround(v / sx)); };
  *tm = TEXTMETRIC{};
  tm->tmAscent = ly(fm.ascent());
  tm->tmDescent = ly(fm.descent());
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max<LONG>(0, ly(fm.ascent() + fm.descent() - font.pixelSize()));
  tm->tmExternalLeading = std::max<LONG>(0, ly(fm.leading()));
  tm->tmAveCharWidth = lx(fm.averageCharWidth());
  tm->tmMaxCharWidth = lx(fm.maxWidth());
  tm->tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
  tm->tmOverhang = 0;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = dc->logPixels;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic ? 1 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  BYTE family = 0;
  SubstituteFace(lf, &family);
  // The flag named "fixed pitch" is set for variable-pitch fonts.
  const bool fixed = QFontInfo(font).fixedPitch();
  // Vector and TrueType bits are always set. The family bits are the ones SubstituteFace reports
  // for this LOGFONT.
  tm->tmPitchAndFamily = BYTE(family | (fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
  tm->tmCharSet = lf.lfCharSet;
  // Fixed metrics win over the measured ones. Internal leading becomes 0, and average and maximum
  // width both equal nAdvance.
  if (const GDI_FIXED_FONT_METRICS* m = FixedFontMetrics()) {
    tm->tmAscent = ly(m->nAscent);
    tm->tmDescent = ly(m->nDescent);
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = 0;
    tm->tmExternalLeading = ly(m->nExternalLeading);
    tm->tmAveCharWidth = tm->tmMaxCharWidth = lx(m->nAdvance);
  }
}

// The width in device pixels of the bytes as the font sets them.
int DeviceTextWidth(const QFontMetrics& fm, const char* text, int length) {
  // Counts bytes, not decoded characters: a three-byte character takes three advances. A negative
  // length counts as zero.
  if (const GDI_FIXED_FONT_METRICS* m = FixedFontMetrics()) return m->nAdvance * std::max(length, 0);
  return fm.horizontalAdvance(ToQString(text, length));
}

}  // namespace gdi

using namespace gdi;

// The struct is copied, so the caller's storage need not outlive the call. It applies to every
// context at once; a null pointer returns to measured metrics.
void GdiSetFixedFontMetrics(const GDI_FIXED_FONT_METRICS* pMetrics) {
  if (pMetrics)
    g_fixedMetrics = *pMetrics;
  else
    g_fixedMetrics.reset();
}

namespace {

// Draws text at a device point per the alignment; returns the advance.
int DrawTextRun(DcImpl* dc, QPoint ref, UINT options, const QRect* box, const QString& s, const INT* dx,
                int count) {
  // Starting from the current font, this first finds the run's width.
  const QFont font = CurrentFont(dc);
  const QFontMetrics fm = Metrics(dc, font);
  // The cell is as tall as GetTextExtentPoint32 says, so text placed by its
  // measured height stays where the caller put it (on a page's last line too).
  const GDI_FIXED_FONT_METRICS* fixed = FixedFontMetrics();
  std::vector<int> positions;  // device x of each character from the start
  int width = 0;
  // Each character's position adds the scaled lpDx entries. For example, dx {10,10,12} at ScaleX 2
  // gives positions 0, 20, 40 and width 64.
  if (dx) {
    for (int i = 0; i < count; ++i) {
      positions.push_back(width);
      width += int(std::lround(dx[i] * dc->ScaleX()));
    }
  } else if (fixed) {
    width = fixed->nAdvance * count;
  } else {
    width = fm.horizontalAdvance(s);
  }
  const int ascent = fixed ? fixed->nAscent : fm.ascent();
  const int descent = fixed ? fixed->nDescent : fm.descent();
  // TA_CENTER includes the TA_RIGHT bit and TA_BASELINE includes TA_BOTTOM's, so the full masks
  // are tested first. For example, width 60 centred on x 100 starts at 70.
  int x0 = ref.x();
  if ((dc->st.textAlign & TA_CENTER) == TA_CENTER)
    x0 -= width / 2;
  else if (dc->st.textAlign & TA_RIGHT)
    x0 -= width;
  // Without a vertical flag the reference point is the top of the cell.
  int baseline = ref.y() + ascent;
  if ((dc->st.textAlign & TA_BASELINE) == TA_BASELINE)
    baseline = ref.y();
  else if (dc->st.textAlign & TA_BOTTOM)
    baseline = ref.y() - descent;
  const QRect cell(x0, baseline - ascent, width, ascent + descent);

  // The region handed to the paint scope covers the cell and any box, grown by 4 device pixels on
  // every side. Without an active scope, nothing is drawn but the advance is still returned.
  QRect touched = cell;
  if (box) touched |= *box;
  PaintScope scope(dc, touched.adjusted(-4, -4, 4, 4));
  if (!scope.Active()) return width;
  QPainter& p = scope.P();
  if ((options & ETO_CLIPPED) && box) p.setClipRect(*box, Qt::IntersectClip);
  const QColor bk = QColor::fromRgb(ResolveColor(dc, dc->st.bkColor));
  // ETO_OPAQUE fills the whole box even for empty text. The OPAQUE background mode fills only the
  // text cell, and only when there is text.
  if ((options & ETO_OPAQUE) && box) p.fillRect(*box, bk);
  if (dc->st.bkMode == OPAQUE && !s.isEmpty()) p.fillRect(cell, bk);
  if (s.isEmpty()) return width;
  p.setFont(font);
  p.setPen(QColor::fromRgb(ResolveColor(dc, dc->st.textColor)));
  if (dx) {
    // One character at each given position (the count is in bytes; the text
    // holds as many characters as it decodes to).
    for (int i = 0; i < s.size() && i < count; ++i)
      p.drawText(QPoint(x0 + positions[size_t(i)], baseline), s.mid(i, 1));
  } else {
    p.drawText(QPoint(x0, baseline), s);
  }
  return width;
}

}  // namespace

// With TA_UPDATECP the current position replaces x and y. Only left-aligned output then moves it,
// by the device advance turned back into logical units: 64 pixels at ScaleX 2 adds 32. A null
// string is drawn as zero characters.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT lprect, LPCSTR lpString, UINT c,
                const INT* lpDx) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return FALSE;
  const bool updateCp = dc->st.textAlign & TA_UPDATECP;
  if (updateCp) {
    x = dc->st.current.x;
    y = dc->st.current.y;
  }
  QRect box;
  if (lprect) box = dc->ToDeviceRect(lprect->left, lprect->top, lprect->right, lprect->bottom);
  const QString s = ToQString(lpString, lpString ? int(c) : 0);
  const int advance =
      DrawTextRun(dc, dc->ToDevicePoint(x, y), options, lprect ? &box : nullptr, s, lpDx, int(c));
  if (updateCp && !(dc->st.textAlign & (TA_RIGHT | TA_CENTER)))
    dc->st.current.x += LONG(std::lround(advance / dc->ScaleX()));
  return TRUE;
}

// A negative count fails; otherwise this is ExtTextOut with no options, box or spacing.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  if (c < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

// The width comes from DeviceTextWidth and the height is ascent plus descent, the same cell
// DrawTextRun uses. Both are divided by |scale| and rounded.
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !psizl || c < 0) return FALSE;
  const QFont font = CurrentFont(dc);
  const QFontMetrics fm = Metrics(dc, font);
  const int w = DeviceTextWidth(fm, lpString, c);
  psizl->cx = LONG(std::lround(w / std::abs(dc->ScaleX())));
  const GDI_FIXED_FONT_METRICS* m = FixedFontMetrics();
  const int h = m ? m->nAscent + m->nDescent : fm.ascent() + fm.descent();
  psizl->cy = LONG(std::lround(h / std::abs(dc->ScaleY())));
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lptm) return FALSE;
  FillTextMetrics(dc, CurrentFont(dc), dc->st.font->lf, lptm);
  return TRUE;
}

// Reports the face name stored in the LOGFONT, not the substituted face. A null buffer returns the
// length plus one. Otherwise at most c-1 bytes are copied and terminated: "Arial" with c 3 gives
// "Ar" and returns 2.
int GetTextFace(HDC hdc, int c, LPSTR lpName) {
  DcImpl* dc = Dc(hdc);
  if (!dc) return 0;
  const char* face = dc->st.font->lf.lfFaceName;
  const int len = int(strnlen(face, LF_FACESIZE));
  if (!lpName) return len + 1;
  if (c <= 0) return 0;
  const int n = std::min(len, c - 1);
  std::memcpy(lpName, face, size_t(n));
  lpName[n] = '\0';
  return n;
}

// Each code is narrowed to one byte and measured alone. The buffer must hold iLast-iFirst+1
// entries.
BOOL GetCharWidth32(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lpBuffer || iLast < iFirst) return FALSE;
  const QFontMetrics fm = Metrics(dc, CurrentFont(dc));
  for (UINT ch = iFirst; ch <= iLast; ++ch) {
    const char byte = char(ch);
    lpBuffer[ch - iFirst] = int(std::lround(DeviceTextWidth(fm, &byte, 1) / std::abs(dc->ScaleX())));
  }
  return TRUE;
}

// Same as GetCharWidth32, but unrounded.
BOOL GetCharWidthFloat(HDC hdc, UINT iFirst, UINT iLast, float* lpBuffer) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lpBuffer || iLast < iFirst) return FALSE;
  const double scale = std::abs(dc->ScaleX());
  const GDI_FIXED_FONT_METRICS* m = FixedFontMetrics();
  const QFontMetricsF fm = MetricsF(dc, CurrentFont(dc));
  for (UINT ch = iFirst; ch <= iLast; ++ch) {
    const char byte = char(ch);
    const double width = m ? m->nAdvance : fm.horizontalAdvance(ToQString(&byte, 1));
    lpBuffer[ch - iFirst] = float(width / scale);
  }
  return TRUE;
}

// Codes above 0xFFFF fail. With fixed metrics, a code's width is nAdvance times its UTF-8 length:
// 0xE9 is 2 bytes, so 2*nAdvance.
BOOL GetCharWidthFloatW(HDC hdc, UINT iFirst, UINT iLast, float* lpBuffer) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lpBuffer || iLast < iFirst || iLast > 0xFFFF) return FALSE;
  const double scale = std::abs(dc->ScaleX());
  const GDI_FIXED_FONT_METRICS* m = FixedFontMetrics();
  const QFontMetricsF fm = MetricsF(dc, CurrentFont(dc));
  for (UINT ch = iFirst; ch <= iLast; ++ch) {
    // Each character is as many bytes as its UTF-8 form, as text is measured.
    const int nBytes = ch < 0x80 ? 1 : (ch < 0x800 ? 2 : 3);
    const double width = m ? m->nAdvance * nBytes : fm.horizontalAdvance(QChar(char16_t(ch)));
    lpBuffer[ch - iFirst] = float(width / scale);
  }
  return TRUE;
}

// Always 0 under fixed metrics. Otherwise the pair test runs at most once per resolved font.
DWORD GetFontLanguageInfo(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  if (!dc || FixedFontMetrics()) return 0;
  const QFont font = CurrentFont(dc);
  FontObj* obj = dc->st.font;
  // Ligatures are the face's, whatever the device: the answer is kept with
  // the resolved font.
  if (obj->ligates < 0) obj->ligates = Ligates(MetricsF(dc, font)) ? 1 : 0;
  return obj->ligates ? GCP_LIGATE : 0;
}

// A negative count means the text runs to its terminator. CR LF and lone CR both become line feeds
// before the format flags are mapped.
int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !lprc || !lpchText) return 0;
  if (cchText < 0) cchText = int(std::strlen(lpchText));
  QString s = ToQString(lpchText, cchText);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  int flags = 0;
  if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  if (format & DT_SINGLELINE) {
    flags |= Qt::TextSingleLine;
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (format & DT_VCENTER)
      flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
      flags |= Qt::AlignBottom;
    else
      flags |= Qt::AlignTop;
  } else {
    // Multi-line text is always top-aligned; DT_VCENTER and DT_BOTTOM apply only to a single line.
    flags |= Qt::AlignTop;
  }
  if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  const QFont font = CurrentFont(dc);
  const QFontMetrics fm = Metrics(dc, font);
  QRect r = dc->ToDeviceRect(lprc->left, lprc->top, lprc->right, lprc->bottom);
  // The text is elided to the rectangle's width. DT_PATH_ELLIPSIS cuts in the middle and
  // DT_END_ELLIPSIS at the end.
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    s = fm.elidedText(s, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, r.width(), flags);
  }
  // With DT_CALCRECT the bounds are measured from a zero-width rectangle unless word-wrapping, so
  // unwrapped text sets its own width. The right and bottom edges are mapped back through DPtoLP,
  // and nothing is drawn.
  const QRect bounds = fm.boundingRect(
      format & DT_CALCRECT ? QRect(r.x(), r.y(), (format & DT_WORDBREAK) ? r.width() : 0, 0) : r, flags, s);
  const int height = bounds.height();
  if (format & DT_CALCRECT) {
    QPoint br = dc->ToDevicePoint(lprc->left, lprc->top) + QPoint(bounds.width(), height);
    POINT p{br.x(), br.y()};
    DPtoLP(hdc, &p, 1);
    lprc->right = p.x;
    lprc->bottom = p.y;
    return int(std::lround(height / std::abs(dc->ScaleY())));
  }
  // Unless DT_NOCLIP is set, painting is clipped to the rectangle. The opaque background covers
  // only the text's bounds.
  PaintScope scope(dc, (format & DT_NOCLIP) ? bounds.adjusted(-4, -4, 4, 4) : r);
  if (scope.Active()) {
    QPainter& p = scope.P();
    if (!(format & DT_NOCLIP)) p.setClipRect(r, Qt::IntersectClip);
    if (dc->st.bkMode == OPAQUE) p.fillRect(bounds, QColor::fromRgb(ResolveColor(dc, dc->st.bkColor)));
    p.setFont(font);
    p.setPen(QColor::fromRgb(ResolveColor(dc, dc->st.textColor)));
    p.drawText(r, flags, s);
  }
  return int(std::lround(height / std::abs(dc->ScaleY())));
}

// A named family is listed only if it is installed or in the substitution table; otherwise this
// returns 1 without calling proc. No name lists every installed family. Enumeration stops at the
// first 0 from proc, and that value is returned.
int EnumFontFamilies(HDC hdc, LPCSTR lpszFamily, FONTENUMPROC proc, LPARAM lParam) {
  DcImpl* dc = Dc(hdc);
  if (!dc || !proc) return 0;
  QStringList faces;
  if (lpszFamily && *lpszFamily) {
    LOGFONT lf{};
    std::strncpy(lf.lfFaceName, lpszFamily, LF_FACESIZE - 1);
    const QString face = SubstituteFace(lf, nullptr);
    // Only a face that exists (itself or through its stand-in) is listed.
    bool known = HasFamily(QString::fromUtf8(lpszFamily));
    for (const Substitute& s : kSubstitutes)
      if (QString::fromUtf8(lpszFamily).compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0)
        known = true;
    if (!known) return 1;
    faces << QString::fromUtf8(lpszFamily);
    (void)face;
  } else {
    faces = QFontDatabase::families();
  }
  int result = 1;
  for (const QString& family : faces) {
    LOGFONT lf{};
    // The UTF-8 name is cut to LF_FACESIZE-1 bytes; the zeroed LOGFONT supplies the terminator.
    const QByteArray name = family.toUtf8().left(LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, name.constData(), size_t(name.size()));
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    const QString resolved = SubstituteFace(lf, nullptr);
    // The first SubstituteFace call picks the face for the pitch test. The second, with the pitch
    // now set, yields the family bits.
    const bool fixed = QFontDatabase::isFixedPitch(resolved);
    lf.lfPitchAndFamily = BYTE((fixed ? FIXED_PITCH : VARIABLE_PITCH));
    BYTE familyBits = 0;
    SubstituteFace(lf, &familyBits);
    lf.lfPitchAndFamily |= familyBits;
    NEWTEXTMETRIC tm{};
    FillTextMetrics(dc, ResolveFont(dc, lf), lf, &tm);
    // A scalable face is reported as TrueType, any other as raster.
    const DWORD type = QFontDatabase::isScalable(resolved) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    result = proc(&lf, &tm, type, lParam);
    if (result == 0) break;
  }
  return result;
}

// CFont

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
  // Creates the font through the global CreateFont and attaches the handle to this object.
  return Attach(reinterpret_cast<HGDIOBJ>(
      ::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                   nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename)));
}

// nPointSize is in tenths of a point; it is kept in lfHeight for CreatePointFontIndirect to
// convert.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = nPointSize;
  if (lpszFaceName) std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
  if (!lpLogFont) return FALSE;
  LOGFONT lf = *lpLogFont;
  // The height is in tenths of a point; it becomes logical units of the
  // context (the screen when there is none).
  HDC hdc = pDC ? pDC->m_hDC : nullptr;
  // A screen context is made only when no DC is given, and it is deleted before returning.
  HDC screen = hdc ? nullptr : CreateScreenIC();
  const int dpi = GetDeviceCaps(hdc ? hdc : screen, LOGPIXELSY);
  // For example, 120 tenths (12 pt) at 96 dpi gives MulDiv(120, 96, 720) = 16 device pixels.
  // Mapping both this point and the origin, then subtracting, cancels any origin offset. The
  // height is stored negative, as a character height.
  POINT pt{0, MulDiv(lf.lfHeight, dpi, 720)};
  POINT origin{0, 0};
  if (hdc) {
    DPtoLP(hdc, &pt, 1);
    DPtoLP(hdc, &origin, 1);
  }
  lf.lfHeight = -std::abs(pt.y - origin.y);
  if (screen) DeleteDC(screen);
  return CreateFontIndirect(&lf);
}
