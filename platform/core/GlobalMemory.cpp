/*
 * Emulates global memory handles: each HGLOBAL points to a heap GlobalBlock header holding a tag,
 * the flags, a lock count, the size and a separately allocated data buffer. Block maps a handle
 * back to its header and gives null when the tag does not match; each public function calls it
 * first. GlobalLock counts locks, and GlobalReAlloc refuses a locked block unless GMEM_MOVEABLE is
 * given.
 */
#include "platform/core/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kMagic = 0x474d454d;  // "GMEM"
constexpr size_t kMaxBlock = size_t(1) << 30;

struct GlobalBlock {
  uint32_t magic = kMagic;
  UINT flags = 0;
  int locks = 0;
  size_t size = 0;
  BYTE* data = nullptr;
};

GlobalBlock* Block(HGLOBAL h) {
  auto* b = static_cast<GlobalBlock*>(h);
  return b && b->magic == kMagic ? b : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes) {
  if (dwBytes > kMaxBlock) return nullptr;
  auto* b = new (std::nothrow) GlobalBlock;
  if (!b) return nullptr;
  b->flags = uFlags;
  b->size = dwBytes;
  // A zero-byte block keeps a null buffer, so GlobalLock returns NULL for it.
  if (dwBytes) {
    b->data = static_cast<BYTE*>((uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes, 1) : std::malloc(dwBytes));
    if (!b->data) {
      delete b;
      return nullptr;
    }
  }
  return b;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags) {
  GlobalBlock* b = Block(hMem);
  if (!b || dwBytes > kMaxBlock) return nullptr;
  if (b->locks > 0 && !(uFlags & GMEM_MOVEABLE)) return nullptr;
  BYTE* data = nullptr;
  if (dwBytes) {
    data = static_cast<BYTE*>(std::realloc(b->data, dwBytes));
    if (!data) return nullptr;
    // Only the grown tail is zeroed: going from 10 to 16 bytes clears bytes 10 to 15.
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > b->size) std::memset(data + b->size, 0, dwBytes - b->size);
  } else {
    std::free(b->data);
  }
  b->data = data;
  b->size = dwBytes;
  return b;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  GlobalBlock* b = Block(hMem);
  if (!b || !b->data) return nullptr;
  ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  GlobalBlock* b = Block(hMem);
  if (!b || b->locks == 0) return FALSE;
  // With two locks, the first unlock returns TRUE and the second FALSE.
  return --b->locks > 0;
}

size_t GlobalSize(HGLOBAL hMem) {
  GlobalBlock* b = Block(hMem);
  return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  GlobalBlock* b = Block(hMem);
  if (!b) return hMem;
  b->magic = 0;
  std::free(b->data);
  delete b;
  return nullptr;
}
