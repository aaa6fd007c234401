#pragma once
// Message digests of bytes, for keys that must tell texts apart without
// keeping them (a form's data in a cache key, for example).

#include <cstddef>

#include "platform/core/String.h"

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
CString AfxSha256Hex(const void* pData, size_t nLength);
