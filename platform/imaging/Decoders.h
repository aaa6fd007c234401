/*
 * Declares the factories that make each format's CImageDecoder, owned by the caller, and the
 * little-endian 16- and 32-bit readers the format parsers share.
 */
#pragma once
// The format decoders behind CImageDecoder (internal to platform/imaging).

#include <cstdint>
#include <memory>

#include "platform/core/WinTypes.h"

class CImageDecoder;

namespace imaging {

std::unique_ptr<CImageDecoder> MakeGifDecoder();
std::unique_ptr<CImageDecoder> MakeJpegDecoder();
std::unique_ptr<CImageDecoder> MakeBmpDecoder();
std::unique_ptr<CImageDecoder> MakeXbmDecoder();

inline int ReadLE16(const BYTE* p) { return p[0] | (p[1] << 8); }
inline uint32_t ReadLE32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace imaging
