#pragma once
// The colour quantiser for palette screens. Every inline image is drawn with
// one shared palette whose first 216 entries are a fixed 6x6x6 colour cube
// (levels 0, 51, ..., 255; red changes slowest), and entry 217 of a dithered
// image holds its transparent colour. Images are mapped onto the cube by
// Floyd-Steinberg error diffusion band by band as their rows arrive: the
// second pass of the Independent JPEG Group's two-pass quantiser (jquant2.c:
// an inverse colour map filled lazily in boxes, error limiting, serpentine
// scanning) run against the fixed cube, with a rule for the transparent
// colour added. The arithmetic is the library's, so a 24-bit picture
// dithered here gets exactly the indices libjpeg-turbo's own quantiser gives
// with the cube as its external colour map.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/DibTypes.h"
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

constexpr int kCubeColors = 216;
// The colour-table entry that holds a dithered image's transparent colour.
constexpr int kTransparentCubeIndex = 217;

// The component of cube entry i: red for nComponent 0, green 1, blue 2.
constexpr BYTE CubeComponent(int i, int nComponent) {
  return BYTE(51 * (nComponent == 0 ? i / 36 : nComponent == 1 ? (i / 6) % 6 : i % 6));
}

// The cube as three arrays of 216 components (red, green, blue), the form
// a JPEG library takes as an external colour map. Null when memory runs out;
// free it with FreeCubeColormap.
BYTE** CreateCubeColormap();
void FreeCubeColormap(BYTE** ppColormap);

// The tables every image's ditherer shares: made once, valid for the whole
// run because the colour map never changes.
class CDitherer {
 public:
  CDitherer();
  ~CDitherer();
  CDitherer(const CDitherer&) = delete;
  CDitherer& operator=(const CDitherer&) = delete;

  // Builds the error-limit and range-limit tables and empties the inverse
  // colour-map cache.
  void InitTables();

  // The limited error, for e from -255 to 255.
  int LimitError(int e) const { return m_errorLimit[e + 255]; }
  // Clamps a colour value plus error; v from -256 to 1151.
  int RangeLimit(int v) const { return m_rangeLimit[v + 256]; }
  // The cube entry nearest to the colour (each component 0-255), filling the
  // cache box it falls into on first use.
  int MapColor(int r, int g, int b);
  // The cube as a JPEG library's external colour map (CreateCubeColormap);
  // null when memory ran out.
  const BYTE* const* GetCubeColormap() const { return m_ppCube; }

 private:
  void FillBox(int r, int g, int b);

  int m_errorLimit[511];
  BYTE m_rangeLimit[1408];
  // 32 x 64 x 32 cells indexed by red >> 3, green >> 2, blue >> 3: 0 while
  // not computed, else the cube index + 1.
  std::unique_ptr<uint16_t[]> m_cache;
  BYTE** m_ppCube = nullptr;
};

// The options an image's ditherer starts with.
struct CDitherOptions {
  int rowWidth = 0;  // pixels per row
  COLORREF transparentColor = 0;
  int transparentIndex = -1;
  BOOL transparent = FALSE;
};

// The ditherer of one image, working in place on its packed 8-bit DIB (a
// 40-byte header, 256 colour entries, rows bottom-up). Bands carry their
// errors and scan direction on to the next band, so dithering rows 0-9 and
// then 10-19 gives the same pixels as 0-19 at once.
class CImageDitherer {
 public:
  CImageDitherer() = default;
  ~CImageDitherer() { Finish(); }
  CImageDitherer(const CImageDitherer&) = delete;
  CImageDitherer& operator=(const CImageDitherer&) = delete;

  // Saves the DIB's 256 colours, writes the cube over entries 0-215 and,
  // with transparency, the transparent colour into entry 217; empties the
  // errors. Answers the transparent index the image has from now on (217
  // with transparency, else the one given). pDib must stay valid until
  // Finish; tables is borrowed likewise.
  int Start(CDitherer& tables, BITMAPINFOHEADER* pDib, const CDitherOptions& options);
  // Dithers the rows nFirstRow to nEndRow - 1 (from the top) in place; the
  // end is lowered to the DIB's height. pReached, when given, is the part
  // of the picture its data have reached (CImageDecoder::DecodedPart): only
  // that part is diffused, and the one fill colour around it takes its
  // nearest cube colour as a whole, so that a picture much larger than its
  // data costs little more than its size. rowReached, when given, tells the
  // rows of that part the data reached (CImageDecoder::IsRowReached): the
  // rows an interlaced picture's passes have not reached yet are fill too.
  void DitherRows(int nFirstRow, int nEndRow, const RECT* pReached = nullptr,
                  const std::function<bool(int)>& rowReached = nullptr);
  // The same for a 24-bit picture (rows bottom-up, blue green red, each row
  // padded to 4 bytes) whose pixels are written as cube indices into the
  // DIB's rows; the DIB must have the picture's size. No transparency.
  void DitherRgbRows(const BYTE* pRgbRows, int nRgbRowBytes, int nFirstRow, int nEndRow);
  // Frees the errors and the saved colours.
  void Finish();
  BOOL IsStarted() const { return m_bStarted; }

  int m_nFirstRow = 0;
  int m_nEndRow = 0;

 private:
  // Diffuses nWidth pixels from pOut, the first at the error buffer's
  // first column.
  template <typename Fetch>
  void DitherRow(BYTE* pOut, int nWidth, Fetch fetch, bool bTransparency);
  // The n pixels from p, all of one colour index, as its cube index.
  void FillRun(BYTE* p, int n);

  CDitherer* m_pTables = nullptr;
  int m_nRowWidth = 0;
  std::vector<RGBQUAD> m_savedColors;
  // The cube index of each saved colour, for FillRun; -1 until asked for.
  int m_fillIndex[256] = {};
  CDitherOptions m_options;
  BITMAPINFOHEADER* m_pDib = nullptr;
  std::vector<int16_t> m_errors;  // (row width + 2) x 3
  int m_nDirection = 0;           // 0 before the next left-to-right row
  BOOL m_bStarted = FALSE;
};
