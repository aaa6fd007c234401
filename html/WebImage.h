#pragma once
// Inline images. One CWebImage is shared by every IMG element (and the page
// background) that shows the same URL. It takes the image's bytes as they
// arrive from the network (or all at once from the disk cache), decodes
// them progressively, dithers the decoded rows to the 216-colour cube on a
// palette screen, keeps a device bitmap and a transparency mask for
// painting, and asks its view to repaint exactly the rows that became ready
// in every element that uses it. Built-in icons (broken image, file,
// directory, ...) are CResourceImages made from bitmap resources.

#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "html/Ditherer.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiObject.h"

class CDC;
class CHttpClient;
class CImageDecoder;
class CImageHost;
class CImgElement;
class CWebRequest;

// The raw bytes one image may hold; an image that sends more is broken.
constexpr size_t kMaxImageBytes = size_t(64) << 20;
// A progressive JPEG shows a scan before its last at most this often: each
// one costs a pass over every row, and one that arrives quickly is shown
// once, whole.
constexpr int kScanIntervalMs = 250;

class CWebImageBase {
 public:
  CWebImageBase() = default;
  CWebImageBase(const CWebImageBase&) = delete;
  CWebImageBase& operator=(const CWebImageBase&) = delete;
  virtual ~CWebImageBase();

  // The view calls these for the connection that loads the image.
  virtual void ReceiveData(CHttpClient* pClient, const char* pData, int nLength) = 0;
  virtual void Complete(const CWebRequest& request, BOOL bFromCache) = 0;
  virtual void LoadFailed(const CWebRequest& request, int nCode) = 0;
  virtual void Redirect(CHttpClient* pClient) = 0;
  virtual void LoadFromCache(const CWebRequest& request) = 0;
  virtual void Authenticate(CHttpClient* pClient) = 0;

  std::vector<BYTE> m_rawData;  // the bytes received so far
  CString m_strUrl;
  BOOL m_bBroken = FALSE;  // the image cannot be shown
};

class CWebImage : public CWebImageBase {
 public:
  // pOwner is the view that loads the image (borrowed; null for resource
  // images).
  explicit CWebImage(CImageHost* pOwner);
  ~CWebImage() override;

  // Appends a chunk and decodes what it allows (not for a background, which
  // waits for the end). The first chunk settles the kind: the response's
  // type, else the URL. Nothing for a broken image.
  void ReceiveData(CHttpClient* pClient, const char* pData, int nLength) override;
  // The end of the data: the last decoding step (or the whole decode for
  // XBM), the disk cache, the device bitmap, repaints and the report.
  void Complete(const CWebRequest& request, BOOL bFromCache) override;
  // A background is broken; another image is drawn as the broken-image icon
  // from now on (the view substitutes it). Reports the load finished.
  void LoadFailed(const CWebRequest& request, int nCode) override;
  // Loads the new location of the client's request, at most kMaxRedirects
  // times in a row; beyond that, or when it cannot start, the image is
  // broken.
  void Redirect(CHttpClient* pClient) override;
  // Takes the image from its disk-cache file when the file has the recorded
  // size; otherwise the entry is dropped and the network asked.
  void LoadFromCache(const CWebRequest& request) override;
  // With credentials saved for the client's server and realm, reloads once
  // with them; otherwise (or on a second refusal) fails with code -2.
  void Authenticate(CHttpClient* pClient) override;

  // The device bitmap, made on first use and brought up to date with the
  // rows decoded since; null when it cannot be made (the DIB is then freed
  // and the image broken) or there is no DIB.
  CBitmap* GetBitmap();
  // The transparency mask that goes with it (1 where transparent), or null.
  CBitmap* GetMask();
  // TRUE once width and height are known (into *pnWidth, *pnHeight, either
  // may be null).
  BOOL GetSize(int* pnWidth = nullptr, int* pnHeight = nullptr);
  void UserEntry(CImgElement* pElement) { m_users[pElement] = pElement; }
  BOOL IsUser(CImgElement* pElement) const { return m_users.count(pElement) != 0; }
  void RemoveUser(CImgElement* pElement) { m_users.erase(pElement); }
  // Once decoding is complete: frees the decoder, the device bitmap and the
  // mask and finishes the ditherer; GetBitmap makes the bitmap again.
  void ReleaseDecodeState();

  // Draws the image's source rows nFirstRow to nLastRow (from the top, both
  // included) into the rectangle (x, y, cx, cy) that shows the whole image:
  // stretched (COLORONCOLOR) unless the rectangle has the image's size or
  // the image is an icon drawn at its natural size; a transparent image
  // through its mask. Draws nothing without a bitmap.
  void Draw(CDC* pDC, int x, int y, int cx, int cy, int nFirstRow, int nLastRow);
  void Draw(CDC* pDC, int x, int y, int cx, int cy) { Draw(pDC, x, y, cx, cy, 0, m_nHeight - 1); }

  // The packed DIB (header, colour table, rows bottom-up), or null.
  const BITMAPINFOHEADER* GetDib() const { return m_pDib; }
  // Credentials the view sends when it loads the image again (base64 of
  // "user:password"; empty for none).
  const CString& GetCredentials() const { return m_strCredentials; }
  BOOL IsTransparentOnPalette() const { return m_bTransparent && m_pOwner && m_ditherTables; }
  BOOL IsDecodeComplete() const;

  CImageHost* m_pOwner;
  std::map<CImgElement*, CImgElement*> m_users;
  int m_nKind;  // IMAGE_KIND_*
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bBackground = FALSE;
  BOOL m_bTransparent = FALSE;
  COLORREF m_crTransparent = 0;
  int m_nTransparentIndex = -1;
  BOOL m_bDrawNaturalSize = FALSE;  // the broken-image icon standing in
  // The load failed: the view shows the broken-image icon instead (a
  // background is broken instead).
  BOOL m_bLoadFailed = FALSE;
  // The SHA-256 of the bytes the picture shown was made of, in hexadecimal
  // (the view sets it, CImageHost::PictureShown); empty before.
  CString m_strShownDigest;

 protected:
  // The device bitmap from the DIB (with the page palette on a palette
  // screen) and, unless the image is a background, its mask. FALSE when no
  // bitmap could be made.
  BOOL MakeDeviceBitmap();
  // Mask rows from the DIB's pixels: 1 where a pixel has the transparent
  // index.
  void MakeMaskFromIndex(int nFirstRow, int nLastRow);
  // A monochrome copy of the device bitmap: 1 where it has the colour.
  void MakeMaskFromColour(COLORREF colour);
  void FreeDib();
  void MarkBroken();

  HGLOBAL m_hDib = nullptr;  // owned once decoding is complete
  BITMAPINFOHEADER* m_pDib = nullptr;
  CBitmap m_bitmap;
  CBitmap m_mask;

 private:
  enum class Step { Going, Failed };
  Step DecodeStep();
  // Dithers the rows finished since the last band, up to nRow.
  void DitherBand(int nRow, int nPass);
  // Marks rows (from the top) changed since the device bitmap was made.
  void UpdateBitmapRows(int nFirst, int nLast);
  void CopyRowsToBitmap(int nFirst, int nLast);
  void TakeTransparency();
  void SetUsersSize();
  void RepaintAll();
  bool AppendRaw(const char* pData, size_t nLength);
  void FinishDecoding();
  void TakeFinalDib();
  void Report(const CWebRequest& request);

  std::unique_ptr<CImageDecoder> m_pDecoder;  // from the first step until released
  CImageDitherer m_ditherer;
  CDitherer* m_ditherTables = nullptr;  // the host's, on a palette screen
  // A JPEG on a palette screen is shown from an 8-bit copy of its rows,
  // dithered from the decoder's 24-bit rows.
  std::vector<BYTE> m_paletteDib;
  size_t m_nFed = 0;      // raw bytes the decoder has been given
  BOOL m_bFinal = FALSE;  // all data are in
  int m_nPrevRow = -1;    // the decoder's next row after the last step; -1 before the header
  int m_nPrevPass = 0;
  int m_nDitherPass = 0;  // the pass the ditherer is working through
  int m_nDitheredRows = 0;
  int m_nDirtyFirst = INT_MAX;  // rows not yet copied to the device bitmap
  int m_nDirtyLast = -1;
  int m_nRedirects = 0;
  BOOL m_bAuthTried = FALSE;
  CString m_strCredentials;
};

// A built-in image made from a bitmap resource.
class CResourceImage : public CWebImage {
 public:
  explicit CResourceImage(UINT nBitmapId = 0) : CWebImage(nullptr), m_nBitmapId(nBitmapId) {}
  // Loads the bitmap (the id given, or the one set), its DIB and its mask:
  // magenta (0xFF00FF) is transparent. 0 when the resource is missing.
  BOOL Load(UINT nBitmapId = 0);

  // Resource images load nothing over the network.
  void ReceiveData(CHttpClient*, const char*, int) override {}
  void Complete(const CWebRequest&, BOOL) override {}
  void LoadFailed(const CWebRequest&, int) override {}
  void Redirect(CHttpClient*) override {}
  void LoadFromCache(const CWebRequest&) override {}
  void Authenticate(CHttpClient*) override {}

  UINT m_nBitmapId;
};
