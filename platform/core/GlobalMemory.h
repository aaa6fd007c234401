#pragma once
// Movable global memory blocks: the container of packed DIBs and clipboard
// text. A block is reached through its handle; GlobalLock gives its address,
// which stays valid until the matching GlobalUnlock.

#include <cstddef>

#include "platform/core/WinTypes.h"

typedef HANDLE HGLOBAL;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// NULL when the memory cannot be had. Blocks above 1 GB are refused.
HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes);
// Resizes the block; new bytes are zeroed with GMEM_ZEROINIT. A locked block
// is resized (and may move) only when uFlags has GMEM_MOVEABLE; otherwise NULL
// and the block is left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags);
// NULL for an invalid handle or an empty block.
LPVOID GlobalLock(HGLOBAL hMem);
// Nonzero while the block stays locked.
BOOL GlobalUnlock(HGLOBAL hMem);
size_t GlobalSize(HGLOBAL hMem);
// NULL on success, the handle when it was not a valid block.
HGLOBAL GlobalFree(HGLOBAL hMem);
