#pragma once
// Progressive image decoders (GIF, JPEG, BMP, XBM) that produce packed DIBs.
//
// A decoder takes the file's bytes in chunks of any size, decodes as far as
// they allow and can stop between any two bytes; the next chunk continues
// where it stopped. The picture is written into a packed DIB (a 40-byte
// BITMAPINFOHEADER, the colour table, the rows from bottom to top) held in a
// movable global memory block:
//   - GIF, XBM, and BMP of 8 bits or fewer: 8 bits per pixel, 256 colour
//     entries (unused ones black);
//   - JPEG, and BMP of more than 8 bits: 24 bits per pixel, no colour table.
// Pictures above kMaxImagePixels are refused. Malformed, hostile or truncated
// input ends in the Broken state; it never overruns a buffer.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/DibTypes.h"
#include "platform/core/Geometry.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/WinTypes.h"

// The file kinds, as the file opener names them.
enum class ImageKind : int { Bmp = 'b', Gif = 'g', Jpeg = 'j', Xbm = 'x' };

// 64 megapixels.
constexpr size_t kMaxImagePixels = size_t(64) << 20;

class CImageDecoder;
namespace imaging {
bool PeekImageSize(const BYTE* data, size_t size, ImageKind kind, int* width, int* height);
}

class CImageDecoder {
 public:
  enum class Status { NeedMore, Done, Broken };

  // NULL for a kind that is not one of the four.
  static std::unique_ptr<CImageDecoder> Create(ImageKind kind);
  virtual ~CImageDecoder();

  // Options, set before the first bytes. A JPEG in RGB, YCbCr or grey is
  // then quantised to the colour map (three arrays of nColors red, green and
  // blue components, at most 256, borrowed until decoding ends) by the
  // library's two-pass quantiser with Floyd-Steinberg dithering, giving an
  // 8-bit DIB whose table holds the map; CMYK pictures and other kinds keep
  // their usual depth (see QuantisedToColorMap).
  void SetColorMap(const BYTE* const* ppColormap, int nColors);
  // A progressive JPEG shows a scan before its last only when this many
  // milliseconds have passed since it last showed one, or since decoding
  // started (0, the default: every scan). The last scan always shows. Each scan shown costs a pass
  // over every row, so a picture that arrives quickly is shown once.
  void SetScanInterval(int nMilliseconds) { m_nScanInterval = nMilliseconds; }
  // The picture is being quantised to the colour map.
  bool QuantisedToColorMap() const { return m_quantised; }

  // Takes the next bytes and decodes what it can. Bytes after Done or
  // Broken are ignored.
  Status Feed(const void* data, size_t count);
  // All bytes have arrived. A picture that is not complete by now is Broken
  // (the rows decoded so far stay readable).
  Status Finish();
  Status GetStatus() const { return m_status; }

  // Known once the header is decoded.
  bool HasHeader() const { return m_width > 0; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // The DIB being filled; NULL until the header is decoded and after
  // DetachDib. Rows not yet decoded are zero.
  const BYTE* GetDib() const { return m_dib; }
  size_t GetDibSize() const { return m_dibSize; }
  // The same block for a caller that rewrites finished rows or the colour
  // table in place (a palette screen's ditherer): the decoder writes only
  // rows it has not finished and never reads rows back.
  BYTE* GetMutableDib() { return m_dib; }
  int BytesPerRow() const { return m_rowBytes; }
  // Rows are numbered from the top. The next row the decoder writes in its
  // current pass; rows above it in that pass are finished. It equals
  // Height() when the picture is complete.
  int CurrentRow() const { return m_currentRow; }
  // Interlaced GIFs write in four passes (1 to 4); progressive JPEGs show
  // each scan that is complete as a pass over all rows (counting from 1, 0
  // before the first); others write in pass 1. A new pass starts again at
  // the top row.
  bool IsInterlaced() const { return m_interlaced; }
  int Pass() const { return m_pass; }
  // The part of the picture the file's pixels have reached so far (rows
  // from the top, right and bottom exclusive): a GIF's frame, down to the
  // lowest row its data reached; the whole picture for the other kinds.
  // Every pixel outside it holds the one colour index the picture was
  // filled with, so a caller may treat that part as a whole instead of
  // pixel by pixel. Empty until the header is decoded.
  RECT DecodedPart() const { return m_decodedPart; }
  // Whether the file's pixels have reached the row (from the top) of
  // DecodedPart(): an interlaced GIF's passes reach every eighth row first
  // and the rows between them later, and a row they have not reached yet
  // holds the fill as well. Every row of the part for the other kinds.
  virtual bool IsRowReached(int row) const { return row >= m_decodedPart.top && row < m_decodedPart.bottom; }

  // A GIF's transparent colour index and its colour (from the first frame's
  // graphic control extension).
  bool HasTransparency() const { return m_transparent; }
  int TransparentIndex() const { return m_transparentIndex; }
  COLORREF TransparentColor() const { return m_transparentColor; }

  // Hands the DIB block over to the caller (unlocked); NULL when there is
  // none. Bytes fed afterwards are ignored.
  HGLOBAL DetachDib();

 protected:
  CImageDecoder() = default;
  // Decodes from the bytes buffered so far and returns the new status;
  // final is true once all bytes have arrived.
  virtual Status Decode(bool final) = 0;
  // Allocates the DIB (zeroed) and sets m_width, m_height and m_rowBytes;
  // false when the picture is empty, too large or memory runs out.
  bool AllocateDib(int width, int height, int bitsPerPixel);
  // The 256 colour entries of an 8-bit DIB.
  RGBQUAD* ColorTable();
  BYTE* RowFromTop(int row) { return m_rows + size_t(m_height - 1 - row) * m_rowBytes; }
  size_t Available() const { return m_input.size() - m_inputPos; }
  const BYTE* InputAt() const { return m_input.data() + m_inputPos; }

  // Unconsumed input runs from m_input[m_inputPos] to the end.
  std::vector<BYTE> m_input;
  size_t m_inputPos = 0;

  // Set for a size query: the decoder stops with Done as soon as it knows
  // the size (m_width, m_height), before allocating anything.
  bool m_sizeOnly = false;
  friend bool imaging::PeekImageSize(const BYTE*, size_t, ImageKind, int*, int*);

  const BYTE* const* m_colormap = nullptr;
  int m_colormapSize = 0;
  bool m_quantised = false;
  int m_nScanInterval = 0;

  Status m_status = Status::NeedMore;
  int m_width = 0;
  int m_height = 0;
  int m_rowBytes = 0;
  int m_currentRow = 0;
  int m_pass = 1;
  bool m_interlaced = false;
  RECT m_decodedPart{};  // AllocateDib sets the whole picture
  bool m_transparent = false;
  int m_transparentIndex = -1;
  COLORREF m_transparentColor = 0;

 private:
  HGLOBAL m_hDib = nullptr;
  BYTE* m_dib = nullptr;
  BYTE* m_rows = nullptr;
  size_t m_dibSize = 0;
  bool m_detached = false;
};

// Decodes a whole file at once. Returns a new unlocked DIB block that the
// caller frees, or NULL when the data cannot be decoded.
HGLOBAL DecodeImage(const void* data, size_t size, ImageKind kind);

// Reads the picture size from the start of the data, as the decoder reads it
// (a GIF's screen, or its first frame where that is larger, known once the
// frame's descriptor has come); FALSE when it cannot be found yet, and for a
// picture above kMaxImagePixels, which the decoder refuses.
BOOL GetImageSize(const void* data, size_t size, ImageKind kind, int* pHeight, int* pWidth);
