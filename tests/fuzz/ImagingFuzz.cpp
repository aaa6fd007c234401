// Feeds the image decoders hostile bytes in arbitrary chunks. The first byte
// picks the format, the second the chunk size (0: all at once).
#include <cstddef>
#include <cstdint>

#include "platform/imaging/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const ImageKind kKinds[] = {ImageKind::Gif, ImageKind::Jpeg, ImageKind::Bmp, ImageKind::Xbm};
  const ImageKind kind = kKinds[data[0] & 3];
  const size_t chunk = data[1] ? data[1] : size;
  data += 2;
  size -= 2;
  auto decoder = CImageDecoder::Create(kind);
  for (size_t i = 0; i < size && decoder->GetStatus() == CImageDecoder::Status::NeedMore; i += chunk)
    decoder->Feed(data + i, size - i < chunk ? size - i : chunk);
  decoder->Finish();
  // The DIB's claimed size must lie inside its block: read its ends and a
  // byte in every page between.
  if (const BYTE* dib = decoder->GetDib()) {
    unsigned sum = 0;
    const size_t n = decoder->GetDibSize();
    for (size_t i = 0; i < n; i += 4096) sum += dib[i];
    sum += dib[n - 1];
    volatile unsigned sink = sum;
    (void)sink;
  }
  int w = 0, h = 0;
  GetImageSize(data, size, kind, &h, &w);
  GlobalFree(decoder->DetachDib());
  return 0;
}
