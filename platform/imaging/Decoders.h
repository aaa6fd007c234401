#pragma once
// The format decoders behind CImageDecoder (internal to platform/imaging).

#include <memory>

#include "platform/imaging/ImageDecoder.h"

namespace imaging {

std::unique_ptr<CImageDecoder> MakeGifDecoder();
std::unique_ptr<CImageDecoder> MakeJpegDecoder();
std::unique_ptr<CImageDecoder> MakeBmpDecoder();
std::unique_ptr<CImageDecoder> MakeXbmDecoder();

bool PeekImageSize(const BYTE* data, size_t size, ImageKind kind, int* width, int* height);

inline int ReadLE16(const BYTE* p) { return p[0] | (p[1] << 8); }
inline uint32_t ReadLE32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace imaging
