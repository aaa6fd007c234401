// Reads hostile bytes as a .BMP file into a packed DIB, and checks hostile
// bytes taken as a DIB block: whatever is accepted must hold every byte its
// header claims.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "controls/Dib.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/gdi/GdiObject.h"

namespace {

// Reads every byte the header says the DIB occupies.
void Touch(const void* lpbi, size_t size) {
  const auto* p = static_cast<const BYTE*>(lpbi);
  unsigned sum = 0;
  for (size_t i = 0; i < size; i += 64) sum += p[i];
  sum += p[size - 1];
  volatile unsigned sink = sum;
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> copy(data, data + size);
  CMemFile file(copy.data(), UINT(copy.size()));
  HDIB hDIB = nullptr;
  try {
    hDIB = ReadDibFile(file);
  } catch (CException* e) {
    e->Delete();
  }
  if (hDIB) {
    const void* lpbi = GlobalLock(hDIB);
    if (!DibIsValid(lpbi, GlobalSize(hDIB))) __builtin_trap();
    Touch(lpbi, DibRequiredSize(lpbi));
    GlobalUnlock(hDIB);
    CPalette palette;
    CreateDibPalette(hDIB, &palette);
    GlobalFree(hDIB);
  }
  // The same bytes as a block in memory (past a file header's 14 bytes).
  if (size > 14) {
    std::vector<BYTE> block(data + 14, data + size);
    if (DibIsValid(block.data(), block.size())) {
      Touch(block.data(), DibRequiredSize(block.data()));
      const BYTE* bits = reinterpret_cast<const BYTE*>(FindDibBits(reinterpret_cast<LPSTR>(block.data())));
      if (bits < block.data() || bits > block.data() + block.size()) __builtin_trap();
    }
  }
  return 0;
}
