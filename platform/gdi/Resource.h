#pragma once
// Bitmap resources as packed DIBs: resources/bitmaps/<name>.bmp (the file
// without its 14-byte header) or .png (converted: 8 bits for up to 256
// colours, else 24). Other resource types are not found here.

#include "platform/core/GlobalMemory.h"
#include "platform/core/WinTypes.h"

struct HRSRC__;
typedef HRSRC__* HRSRC;

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) ((LPCSTR)((UINT_PTR)((WORD)(i))))
#endif
#define RT_BITMAP MAKEINTRESOURCE(2)

// lpName is a name or MAKEINTRESOURCE(id); NULL when there is no such
// bitmap. Resources stay loaded for the life of the program.
HRSRC FindResource(HINSTANCE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL LoadResource(HINSTANCE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HINSTANCE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);
