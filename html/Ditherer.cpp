/*
 * Maps images onto a fixed colour cube with Floyd–Steinberg error diffusion. CDitherer owns the
 * tables every image shares: error and range limits, and a nearest-colour cache that is filled one
 * box at a time on first lookup. CImageDitherer handles one image. Start saves the DIB's colour
 * table and replaces it with the cube. DitherRows then rewrites a palette-index DIB in place, or
 * DitherRgbRows reads separate 24-bit rows, and Finish drops the saved state. Rows are only
 * processed after Start, and the shared tables must outlive the image ditherer, which keeps only a
 * pointer to them.
 */
#include "html/Ditherer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Distances weigh the components as jquant2.c does: red 2, green 3, blue 1.
constexpr int kScale[3] = {2, 3, 1};
// Cache cells cover 8 red, 4 green and 8 blue levels; a box is 4 x 8 x 4 cells.
constexpr int kShift[3] = {3, 2, 3};
constexpr int kBoxCells[3] = {4, 8, 4};
constexpr int kBoxShift = 5;  // every component: shift + log2(cells per box)
constexpr int kCacheGreen = 64, kCacheBlue = 32;

// One entry per cell of 8 red, 4 green and 8 blue levels. For example, r=200, g=100, b=50 gives
// (25*64+25)*32+6 = 52006.
int CacheIndex(int r, int g, int b) { return ((r >> 3) * kCacheGreen + (g >> 2)) * kCacheBlue + (b >> 3); }

BYTE* RowFromTop(BITMAPINFOHEADER* pDib, int nRowBytes, int nRow) {
  // DIB rows are stored bottom-up after the header and a 256-entry colour table, so row 0 from the
  // top is the last stored row.
  BYTE* pRows = reinterpret_cast<BYTE*>(pDib) + pDib->biSize + 256 * sizeof(RGBQUAD);
  return pRows + size_t(pDib->biHeight - 1 - nRow) * size_t(nRowBytes);
}

// Rows of an 8-bit DIB are padded to four bytes, so width 13 gives 16.
int Stride8(int nWidth) { return (nWidth + 3) & ~3; }

}  // namespace

BYTE** CreateCubeColormap() {
  auto** ppMap = static_cast<BYTE**>(std::malloc(3 * sizeof(BYTE*)));
  if (!ppMap) return nullptr;
  // The three component tables share one block, and ppMap[0] points at its start; FreeCubeColormap
  // relies on this when it frees ppMap[0] and then the pointer array.
  BYTE* pComponents = static_cast<BYTE*>(std::malloc(3 * kCubeColors));
  if (!pComponents) {
    std::free(ppMap);
    return nullptr;
  }
  for (int c = 0; c < 3; ++c) {
    ppMap[c] = pComponents + c * kCubeColors;
    for (int i = 0; i < kCubeColors; ++i) ppMap[c][i] = CubeComponent(i, c);
  }
  return ppMap;
}

void FreeCubeColormap(BYTE** ppColormap) {
  if (!ppColormap) return;
  std::free(ppColormap[0]);
  std::free(ppColormap);
}

// Shared tables ---------------------------------------------------------------

CDitherer::CDitherer()
    : m_cache(new uint16_t[32 * kCacheGreen * kCacheBlue]()), m_ppCube(CreateCubeColormap()) {
  InitTables();
}

CDitherer::~CDitherer() { FreeCubeColormap(m_ppCube); }

void CDitherer::InitTables() {
  // Errors below 16 pass whole, 16 to 47 grow one for every two steps, larger
  // ones stay at 32: big errors would smear colours across edges.
  int out = 0, in = 0;
  for (; in < 16; ++in, ++out) m_errorLimit[255 + in] = out, m_errorLimit[255 - in] = -out;
  for (; in < 48; ++in, out += (in & 1) ? 0 : 1) m_errorLimit[255 + in] = out, m_errorLimit[255 - in] = -out;
  for (; in <= 255; ++in) m_errorLimit[255 + in] = out, m_errorLimit[255 - in] = -out;

  // Indices -256..1151: below 0 give 0, 0..255 themselves, 256..639 give
  // 255, 640..1023 give 0 and 1024..1151 give 0..127.
  std::memset(m_rangeLimit, 0, 256);
  // Slot i serves index i - 256, so slot 256 + v holds v.
  for (int i = 0; i < 256; ++i) m_rangeLimit[256 + i] = BYTE(i);
  std::memset(m_rangeLimit + 512, 255, 384);
  std::memset(m_rangeLimit + 896, 0, 384);
  for (int i = 0; i < 128; ++i) m_rangeLimit[1280 + i] = BYTE(i);

  // A zero cell means not yet computed; filled cells hold the colour index plus one.
  std::fill_n(m_cache.get(), 32 * kCacheGreen * kCacheBlue, uint16_t(0));
}

int CDitherer::MapColor(int r, int g, int b) {
  uint16_t& cell = m_cache[CacheIndex(r, g, b)];
  // FillBox fills every cell of the box holding (r, g, b), this cell among them, so later lookups
  // anywhere in that box skip the search.
  if (cell == 0) FillBox(r, g, b);
  return cell - 1;
}

void CDitherer::FillBox(int r, int g, int b) {
  const int colour[3] = {r, g, b};
  int minc[3], maxc[3], centre[3];
  for (int c = 0; c < 3; ++c) {
    // minc and maxc are the centres of the box's first and last cells. For red 100, the box starts
    // at 96, giving minc 100, maxc 124 and centre 112.
    minc[c] = ((colour[c] >> kBoxShift) << kBoxShift) + ((1 << kShift[c]) >> 1);
    maxc[c] = minc[c] + (1 << kBoxShift) - (1 << kShift[c]);
    centre[c] = (minc[c] + maxc[c]) >> 1;
  }

  // Only colours that can be nearest for some point of the box take part:
  // those whose nearest distance to the box is not above the smallest
  // farthest distance of any colour.
  int minDist[kCubeColors];
  int bound = INT_MAX;
  for (int i = 0; i < kCubeColors; ++i) {
    int nMin = 0, nMax = 0;
    for (int c = 0; c < 3; ++c) {
      const int x = CubeComponent(i, c);
      int tmin = 0, tmax;
      if (x < minc[c]) {
        tmin = (x - minc[c]) * kScale[c];
        tmax = (x - maxc[c]) * kScale[c];
      } else if (x > maxc[c]) {
        tmin = (x - maxc[c]) * kScale[c];
        tmax = (x - minc[c]) * kScale[c];
      } else {
        // Inside the range the nearest distance is 0, and the farthest is to whichever end lies
        // beyond the centre.
        tmax = (x <= centre[c] ? x - maxc[c] : x - minc[c]) * kScale[c];
      }
      nMin += tmin * tmin;
      nMax += tmax * tmax;
    }
    minDist[i] = nMin;
    // No point of the box is farther than bound from the colour that set it, so a colour whose
    // nearest distance exceeds bound can never win.
    bound = std::min(bound, nMax);
  }

  // Thomas's incremental distances over the 128 cells; ties keep the earlier
  // candidate.
  constexpr int kCells = 4 * 8 * 4;
  int best[kCells];
  BYTE bestColour[kCells] = {};
  std::fill_n(best, kCells, INT_MAX);
  // Each step is a cell's width times the component weight: 8*2, 4*3 and 8*1.
  constexpr int kStep[3] = {16, 12, 8};
  for (int i = 0; i < kCubeColors; ++i) {
    if (minDist[i] > bound) continue;
    int inc[3], dist0 = 0;
    for (int c = 0; c < 3; ++c) {
      inc[c] = (minc[c] - CubeComponent(i, c)) * kScale[c];
      dist0 += inc[c] * inc[c];
      // inc becomes the first difference of the square, (d+s)^2 - d^2 = 2ds + s^2. Each move to
      // the next cell adds inc, then inc grows by the constant second difference 2s^2.
      inc[c] = inc[c] * 2 * kStep[c] + kStep[c] * kStep[c];
    }
    int n = 0, xx0 = inc[0];
    for (int i0 = 0; i0 < kBoxCells[0]; ++i0) {
      int dist1 = dist0, xx1 = inc[1];
      for (int i1 = 0; i1 < kBoxCells[1]; ++i1) {
        int dist2 = dist1, xx2 = inc[2];
        // n counts cells in red, green, blue order, the same order the write-back loop uses.
        for (int i2 = 0; i2 < kBoxCells[2]; ++i2, ++n) {
          if (dist2 < best[n]) {
            best[n] = dist2;
            bestColour[n] = BYTE(i);
          }
          dist2 += xx2;
          xx2 += 2 * kStep[2] * kStep[2];
        }
        dist1 += xx1;
        xx1 += 2 * kStep[1] * kStep[1];
      }
      dist0 += xx0;
      xx0 += 2 * kStep[0] * kStep[0];
    }
  }

  // Cell (i0, i1, i2) of the box starts at r0 + 8*i0, g0 + 4*i1 and b0 + 8*i2, matching the cell
  // sizes CacheIndex uses.
  const int r0 = (r >> kBoxShift) << kBoxShift, g0 = (g >> kBoxShift) << kBoxShift,
            b0 = (b >> kBoxShift) << kBoxShift;
  int n = 0;
  for (int i0 = 0; i0 < kBoxCells[0]; ++i0)
    for (int i1 = 0; i1 < kBoxCells[1]; ++i1)
      for (int i2 = 0; i2 < kBoxCells[2]; ++i2, ++n)
        m_cache[CacheIndex(r0 + (i0 << 3), g0 + (i1 << 2), b0 + (i2 << 3))] = uint16_t(bestColour[n] + 1);
}

// One image ---------------------------------------------------------------------

int CImageDitherer::Start(CDitherer& tables, BITMAPINFOHEADER* pDib, const CDitherOptions& options) {
  // Start may be called again for a new image; Finish first drops the previous image's state.
  Finish();
  m_pTables = &tables;
  m_pDib = pDib;
  m_options = options;
  m_nRowWidth = std::max(0, options.rowWidth);
  RGBQUAD* pTable = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(pDib) + pDib->biSize);
  // The original colours are kept because DitherRows and FillRun read each pixel's colour from
  // them after the table holds the cube.
  m_savedColors.assign(pTable, pTable + 256);
  for (int i = 0; i < kCubeColors; ++i)
    pTable[i] = RGBQUAD{CubeComponent(i, 2), CubeComponent(i, 1), CubeComponent(i, 0), 0};
  int nTransparent = options.transparentIndex;
  if (options.transparent) {
    const COLORREF c = options.transparentColor;
    // RGBQUAD stores blue, green, red in that order.
    pTable[kTransparentCubeIndex] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    nTransparent = kTransparentCubeIndex;
  }
  // A spare entry on each side lets the column before the first and after the last be read and
  // written without bounds checks.
  m_errors.assign(size_t(m_nRowWidth + 2) * 3, 0);
  // -1 marks a source palette index that FillRun has not mapped yet.
  std::fill_n(m_fillIndex, 256, -1);
  // 0 makes the next row run left to right; DitherRow flips it on each call, so scanning
  // alternates direction.
  m_nDirection = 0;
  m_bStarted = TRUE;
  return nTransparent;
}

void CImageDitherer::Finish() {
  m_errors = {};
  m_savedColors = {};
  m_bStarted = FALSE;
}

template <typename Fetch>
void CImageDitherer::DitherRow(BYTE* pOut, int nWidth, Fetch fetch, bool bTransparency) {
  CDitherer& t = *m_pTables;
  const int width = nWidth;
  int dir, col;
  int16_t* pErr;  // the entry of the column before the current one
  if (m_nDirection) {
    dir = -1;
    col = width - 1;
    // Right-to-left rows start at the spare entry past the last column.
    pErr = m_errors.data() + size_t(width + 1) * 3;
  } else {
    dir = 1;
    col = 0;
    pErr = m_errors.data();
  }
  m_nDirection = !m_nDirection;
  const int dir3 = dir * 3;
  int cur[3] = {0, 0, 0}, below[3] = {0, 0, 0}, pending[3] = {0, 0, 0};
  const int transparentIn = m_options.transparentIndex;
  for (int n = width; n > 0; --n, col += dir, pErr += dir3) {
    // Transparent pixels take the reserved cube index, and the error kept for this column is
    // cleared so it does not pass to the next row.
    if (bTransparency && pOut[col] == transparentIn) {
      pOut[col] = kTransparentCubeIndex;
      pErr[dir3] = pErr[dir3 + 1] = pErr[dir3 + 2] = 0;
      continue;
    }
    BYTE rgb[3];
    fetch(col, rgb);
    for (int c = 0; c < 3; ++c) {
      // cur holds 7/16 of the previous pixel's error and pErr[dir3 + c] the share sent from the
      // row above, both in sixteenths. Adding 8 rounds the shift: 23 gives (23+8)>>4 = 1.
      const int e = t.LimitError((cur[c] + pErr[dir3 + c] + 8) >> 4);
      cur[c] = t.RangeLimit(e + rgb[c]);
    }
    const int index = t.MapColor(cur[0], cur[1], cur[2]);
    pOut[col] = BYTE(index);
    for (int c = 0; c < 3; ++c) {
      const int e = cur[c] - CubeComponent(index, c);
      // The column just passed collects, in sixteenths, 3 from this pixel, 5 from its own pixel
      // and 1 from the pixel before that; its old value from the row above was already read.
      pErr[c] = int16_t(pending[c] + e * 3);
      pending[c] = below[c] + e * 5;
      below[c] = e;
      cur[c] = e * 7;
    }
  }
  // After the loop pErr sits on the last column, which still needs its pending share.
  for (int c = 0; c < 3; ++c) pErr[c] = int16_t(pending[c]);
}

void CImageDitherer::FillRun(BYTE* p, int n) {
  if (n <= 0) return;
  // Each source palette index is mapped once per image and then reused.
  int& index = m_fillIndex[*p];
  if (index < 0) {
    const RGBQUAD& q = m_savedColors[*p];
    index = m_options.transparent && *p == m_options.transparentIndex
                ? kTransparentCubeIndex
                : m_pTables->MapColor(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  std::memset(p, index, size_t(n));
}

void CImageDitherer::DitherRows(int nFirstRow, int nEndRow, const RECT* pReached,
                                const std::function<bool(int)>& rowReached) {
  if (!m_bStarted || !m_pDib) return;
  m_nFirstRow = std::max(0, nFirstRow);
  m_nEndRow = std::min(nEndRow, int(m_pDib->biHeight));
  const int width = std::min(m_nRowWidth, int(m_pDib->biWidth));
  const int stride = Stride8(int(m_pDib->biWidth));
  // Input-palette transparency applies only when the options carry both the flag and a
  // non-negative index.
  const bool bTransparency = m_options.transparent && m_options.transparentIndex >= 0;
  // The columns diffused, and the rows; the rest is the fill.
  int left = 0, right = width, top = 0, bottom = m_nEndRow;
  if (pReached) {
    left = std::clamp(int(pReached->left), 0, width);
    right = std::clamp(int(pReached->right), left, width);
    top = int(pReached->top);
    bottom = int(pReached->bottom);
  }
  for (int row = m_nFirstRow; row < m_nEndRow; ++row) {
    BYTE* pRow = RowFromTop(m_pDib, stride, row);
    // Rows outside the reached rectangle, rows the callback rejects and empty column ranges are
    // not diffused, so they do not flip the scan direction.
    if (row < top || row >= bottom || left == right || (rowReached && !rowReached(row))) {
      FillRun(pRow, width);
      continue;
    }
    FillRun(pRow, left);
    FillRun(pRow + right, width - right);
    BYTE* pPart = pRow + left;
    DitherRow(
        pPart, right - left,
        [&](int col, BYTE* rgb) {
          const RGBQUAD& q = m_savedColors[pPart[col]];
          rgb[0] = q.rgbRed;
          rgb[1] = q.rgbGreen;
          rgb[2] = q.rgbBlue;
        },
        bTransparency);
  }
}

void CImageDitherer::DitherRgbRows(const BYTE* pRgbRows, int nRgbRowBytes, int nFirstRow, int nEndRow) {
  if (!m_bStarted || !m_pDib || !pRgbRows) return;
  const int height = int(m_pDib->biHeight);
  m_nFirstRow = std::max(0, nFirstRow);
  m_nEndRow = std::min(nEndRow, height);
  const int stride = Stride8(int(m_pDib->biWidth));
  for (int row = m_nFirstRow; row < m_nEndRow; ++row) {
    // The RGB rows are bottom-up like the DIB and store each pixel as blue, green, red, so the
    // lambda reorders them to red, green, blue.
    const BYTE* pIn = pRgbRows + size_t(height - 1 - row) * size_t(nRgbRowBytes);
    DitherRow(
        RowFromTop(m_pDib, stride, row), m_nRowWidth,
        [pIn](int col, BYTE* rgb) {
          rgb[0] = pIn[col * 3 + 2];
          rgb[1] = pIn[col * 3 + 1];
          rgb[2] = pIn[col * 3];
        },
        false);
  }
}
