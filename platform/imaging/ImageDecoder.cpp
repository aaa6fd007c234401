/*
 * Provides the decoder base that every file kind shares. Create picks a concrete decoder, Feed
 * buffers each chunk and calls the subclass's Decode, and Finish makes one final Decode call.
 * AllocateDib builds the packed DIB in a locked global block, which the destructor frees unless
 * DetachDib has handed it over. DecodeImage and PeekImageSize run one decoder over a whole buffer;
 * the latter sets m_sizeOnly so Decode stops once the size is known.
 */
#include "platform/imaging/ImageDecoder.h"

#include <cstring>

#include "platform/core/DibTypes.h"
#include "platform/imaging/Decoders.h"

std::unique_ptr<CImageDecoder> CImageDecoder::Create(ImageKind kind) {
  switch (kind) {
    case ImageKind::Gif:
      return imaging::MakeGifDecoder();
    case ImageKind::Jpeg:
      return imaging::MakeJpegDecoder();
    case ImageKind::Bmp:
      return imaging::MakeBmpDecoder();
    case ImageKind::Xbm:
      return imaging::MakeXbmDecoder();
  }
  return nullptr;
}

void CImageDecoder::SetColorMap(const BYTE* const* ppColormap, int nColors) {
  // A map of 1 to 256 entries is kept; any other count clears it, so the JPEG decoder does not
  // quantise.
  m_colormap = nColors > 0 && nColors <= 256 ? ppColormap : nullptr;
  m_colormapSize = m_colormap ? nColors : 0;
}

CImageDecoder::~CImageDecoder() {
  if (m_hDib) {
    GlobalUnlock(m_hDib);
    GlobalFree(m_hDib);
  }
}

CImageDecoder::Status CImageDecoder::Feed(const void* data, size_t count) {
  if (m_status != Status::NeedMore || m_detached) return m_status;
  // Drop what the decoder has consumed before the buffer grows.
  if (m_inputPos > 0 && (m_inputPos >= 4096 || m_inputPos == m_input.size())) {
    m_input.erase(m_input.begin(), m_input.begin() + m_inputPos);
    m_inputPos = 0;
  }
  if (count) {
    const BYTE* p = static_cast<const BYTE*>(data);
    m_input.insert(m_input.end(), p, p + count);
  }
  m_status = Decode(false);
  return m_status;
}

CImageDecoder::Status CImageDecoder::Finish() {
  if (m_status != Status::NeedMore || m_detached) return m_status;
  m_status = Decode(true);
  // After the final Decode, NeedMore means the data ended mid-picture.
  if (m_status == Status::NeedMore) m_status = Status::Broken;
  m_input.clear();
  m_input.shrink_to_fit();
  m_inputPos = 0;
  return m_status;
}

bool CImageDecoder::AllocateDib(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0) return false;
  // The product is taken in size_t so that large dimensions cannot overflow int before the limit
  // is checked.
  if (size_t(width) * size_t(height) > kMaxImagePixels) return false;
  const size_t rowBytes = WIDTHBYTES(size_t(width) * bitsPerPixel);
  // Depths of 8 bits or fewer always get a full 256-entry table. For example, width 10 at 8 bits
  // needs 40 + 1024 bytes plus the rows.
  const size_t colors = bitsPerPixel <= 8 ? 256 : 0;
  const size_t size = sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD) + rowBytes * height;
  m_hDib = GlobalAlloc(GHND, size);
  if (!m_hDib) return false;
  m_dib = static_cast<BYTE*>(GlobalLock(m_hDib));
  m_dibSize = size;
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof(BITMAPINFOHEADER);
  bih.biWidth = width;
  bih.biHeight = height;
  bih.biPlanes = 1;
  bih.biBitCount = WORD(bitsPerPixel);
  bih.biCompression = BI_RGB;
  bih.biSizeImage = DWORD(rowBytes * height);
  bih.biXPelsPerMeter = bih.biYPelsPerMeter = 3780;  // 96 dots per inch
  bih.biClrUsed = DWORD(colors);
  std::memcpy(m_dib, &bih, sizeof bih);
  // RowFromTop counts rows from this pointer, past the header and the colour table.
  m_rows = m_dib + sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD);
  m_width = width;
  m_height = height;
  m_rowBytes = int(rowBytes);
  m_decodedPart = RECT{0, 0, width, height};
  return true;
}

RGBQUAD* CImageDecoder::ColorTable() { return reinterpret_cast<RGBQUAD*>(m_dib + sizeof(BITMAPINFOHEADER)); }

HGLOBAL CImageDecoder::DetachDib() {
  HGLOBAL h = m_hDib;
  // The block is unlocked before it is handed over. m_detached then makes Feed and Finish return
  // the old status untouched.
  if (h) GlobalUnlock(h);
  m_hDib = nullptr;
  m_dib = nullptr;
  m_rows = nullptr;
  m_dibSize = 0;
  m_detached = true;
  return h;
}

HGLOBAL DecodeImage(const void* data, size_t size, ImageKind kind) {
  std::unique_ptr<CImageDecoder> decoder = CImageDecoder::Create(kind);
  // Create returns null for an unknown kind, or for JPEG when its library cannot be loaded.
  if (!decoder || !data) return nullptr;
  decoder->Feed(data, size);
  if (decoder->Finish() != CImageDecoder::Status::Done) return nullptr;
  return decoder->DetachDib();
}

BOOL GetImageSize(const void* data, size_t size, ImageKind kind, int* pHeight, int* pWidth) {
  if (!data || !pHeight || !pWidth) return FALSE;
  int w = 0, h = 0;
  if (!imaging::PeekImageSize(static_cast<const BYTE*>(data), size, kind, &w, &h)) return FALSE;
  *pWidth = w;
  *pHeight = h;
  return TRUE;
}

bool imaging::PeekImageSize(const BYTE* data, size_t size, ImageKind kind, int* width, int* height) {
  std::unique_ptr<CImageDecoder> decoder = CImageDecoder::Create(kind);
  if (!decoder) return false;
  decoder->m_sizeOnly = true;
  // The returned status is ignored; only m_width and m_height decide the answer.
  decoder->Feed(data, size);
  if (decoder->m_width <= 0 || decoder->m_height <= 0) return false;
  // A picture the decoder would refuse has no size either.
  if (size_t(decoder->m_width) * size_t(decoder->m_height) > kMaxImagePixels) return false;
  *width = decoder->m_width;
  *height = decoder->m_height;
  return true;
}
