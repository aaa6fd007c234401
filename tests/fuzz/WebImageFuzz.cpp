// Feeds an inline image hostile bytes in arbitrary chunks, on a palette
// screen (dithering to the cube) or not, and reads the same bytes as an
// image map's coordinates. The first byte picks the kind and the screen,
// the second the chunk size (0: all at once).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html/ImageMap.h"
#include "html/WebImage.h"
#include "net/WebRequest.h"
#include "tests/html/FakeImageHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const char* const kUrls[] = {"http://h/a.gif", "http://h/a.jpg", "http://h/a.xbm", "http://h/a"};
  CFakeImageHost host;
  host.palette = (data[0] & 4) != 0;
  CWebImage image(&host);
  image.m_strUrl = kUrls[data[0] & 3];
  image.m_bBackground = (data[0] & 8) != 0;
  const size_t chunk = data[1] ? data[1] : size;
  const char* p = reinterpret_cast<const char*>(data + 2);
  size -= 2;
  for (size_t i = 0; i < size; i += chunk)
    image.ReceiveData(nullptr, p + i, int(size - i < chunk ? size - i : chunk));
  image.Complete(CWebRequest(), FALSE);
  // The picture's last row must lie inside its block.
  if (const BITMAPINFOHEADER* pDib = image.GetDib()) {
    const size_t stride = ((size_t(pDib->biWidth) * pDib->biBitCount + 31) / 32) * 4;
    const size_t colours = pDib->biBitCount <= 8 ? 256 : 0;
    const BYTE* pLast = reinterpret_cast<const BYTE*>(pDib) + pDib->biSize + colours * 4 +
                        stride * size_t(pDib->biHeight) - 1;
    volatile BYTE sink = *pLast;
    (void)sink;
  }

  CAreaRecord area;
  area.m_nShape = data[0] % 3;
  CAreaRecord::ParseCoords(std::string(p, size).c_str(), area.m_coords);
  area.Contains(int(size % 97), int(size % 89));
  return 0;
}
