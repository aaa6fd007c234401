/*
 * Gathers an inline image's bytes as they arrive and decodes them. GIF and JPEG are decoded bit by
 * bit as chunks come in; XBM is decoded whole once the data ends. On a palette screen the rows are
 * dithered to the palette cube. The image keeps a device bitmap and a transparency mask, which are
 * brought up to date only when the view next paints, and it draws itself to the screen or to a
 * printer. Data flows from ReceiveData through AppendRaw to DecodeStep, which dithers rows, marks
 * them dirty and asks the owner to repaint. Complete then finishes decoding, moves the rows into a
 * global block with TakeFinalDib and stores or renews the cache entry. Until then m_pDib points
 * into the decoder's block or into m_paletteDib; afterwards it is the locked m_hDib.
 * CResourceImage fills the same fields from a resource bitmap, with a fixed key colour as its
 * transparency.
 */
#include "html/WebImage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "controls/Dib.h"
#include "html/ImageHost.h"
#include "html/ImgElement.h"
#include "net/HttpClient.h"
#include "net/MimeTypes.h"
#include "net/WebRequest.h"
#include "net/WholeFile.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/imaging/ImageDecoder.h"

namespace {

// Bytes in one DIB row, rounded up to whole 32-bit words: width 10 at 8 bits gives (80+31)/32*4 =
// 12 bytes, and at 1 bit gives 4 bytes.
int Stride(int nWidth, int nBits) { return ((nWidth * nBits + 31) / 32) * 4; }

// In a packed DIB the pixel rows follow the header and the colour table.
BYTE* DibRows(const BITMAPINFOHEADER* pDib) {
  return reinterpret_cast<BYTE*>(const_cast<BITMAPINFOHEADER*>(pDib)) + pDib->biSize + DibPaletteSize(pDib);
}

// A screen context with the page palette selected and realized, for making
// bitmaps that match what the view shows.
class CScreenContext {
 public:
  // The palette is selected as a foreground palette (FALSE) and realized, so colours map the same
  // way as in the view.
  explicit CScreenContext(CPalette* pPalette) : m_hDC(CreateScreenIC()) {
    if (m_hDC && pPalette) {
      m_hOldPalette = ::SelectPalette(m_hDC, static_cast<HPALETTE>(pPalette->GetSafeHandle()), FALSE);
      ::RealizePalette(m_hDC);
    }
  }
  // Puts the old palette back before deleting the context; does nothing if the context could not
  // be made.
  ~CScreenContext() {
    if (!m_hDC) return;
    if (m_hOldPalette) ::SelectPalette(m_hDC, m_hOldPalette, FALSE);
    DeleteDC(m_hDC);
  }
  operator HDC() const { return m_hDC; }

 private:
  HDC m_hDC;
  HPALETTE m_hOldPalette = nullptr;
};

}  // namespace

CWebImageBase::~CWebImageBase() = default;

// The kind stays unknown until the first chunk or the cache entry gives a MIME type or URL.
CWebImage::CWebImage(CImageHost* pOwner) : m_pOwner(pOwner), m_nKind(IMAGE_KIND_UNKNOWN) {}

// The ditherer is stopped first, because it was started on the rows m_pDib points to.
CWebImage::~CWebImage() {
  m_ditherer.Finish();
  FreeDib();
}

// The global block is freed only when one is held. m_pDib and the palette copy are dropped in
// every case, since m_pDib may point into either of them.
void CWebImage::FreeDib() {
  if (m_hDib) {
    GlobalUnlock(m_hDib);
    GlobalFree(m_hDib);
    m_hDib = nullptr;
  }
  m_pDib = nullptr;
  m_paletteDib = {};
}

// m_hDib is kept: a finished block stays valid without the decoder.
void CWebImage::MarkBroken() {
  m_bBroken = TRUE;
  m_pDecoder.reset();
  m_ditherer.Finish();
  // The rows pointed into the decoder's block, which has gone with it.
  if (!m_hDib) m_pDib = nullptr;
  m_paletteDib = {};
  m_rawData = {};
}

void CWebImage::Report(const CWebRequest& request) {
  if (m_pOwner) m_pOwner->ImageLoadFinished(request);
}

// The check is written as a subtraction so that size plus nLength cannot overflow. Each append is
// checked, so the buffer never grows past kMaxImageBytes. Returns false at that limit or when
// memory runs out.
bool CWebImage::AppendRaw(const char* pData, size_t nLength) {
  // A server that never stops sending must not take all memory.
  if (nLength > kMaxImageBytes - m_rawData.size()) {
    TRACE("image %s: more than %zu bytes\n", m_strUrl.c_str(), kMaxImageBytes);
    return false;
  }
  try {
    m_rawData.insert(m_rawData.end(), reinterpret_cast<const BYTE*>(pData),
                     reinterpret_cast<const BYTE*>(pData) + nLength);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// While a decoder exists, the decode is complete only when it is done and the final block has been
// taken. With no decoder (it was released, or the image is XBM), a block alone counts as complete.
BOOL CWebImage::IsDecodeComplete() const {
  if (m_pDecoder) return m_pDecoder->GetStatus() == CImageDecoder::Status::Done && m_hDib;
  return m_hDib != nullptr;
}

// Receiving ---------------------------------------------------------------------

void CWebImage::ReceiveData(CHttpClient* pClient, const char* pData, int nLength) {
  // A broken image ignores all further chunks.
  if (m_bBroken || !pData || nLength <= 0) return;
  // The kind is chosen only on the first chunk, from the content type, falling back to the URL.
  if (m_rawData.empty() && !m_pDecoder) {
    m_nKind = ImageKindFromMime(pClient ? pClient->contentType.c_str() : "");
    if (m_nKind == IMAGE_KIND_UNKNOWN) m_nKind = ImageKindFromUrl(m_strUrl);
  }
  if (!AppendRaw(pData, size_t(nLength))) {
    MarkBroken();
    return;
  }
  // Background images only collect their bytes here; Complete decodes them.
  if (m_bBackground) return;
  // Only GIF and JPEG decode as the data comes in. On failure DecodeStep has already marked the
  // image broken.
  if ((m_nKind == IMAGE_KIND_GIF || m_nKind == IMAGE_KIND_JPEG) && DecodeStep() == Step::Failed) return;
  // Once the header gives the size, users that had no size (-1) take it.
  if (GetSize()) SetUsersSize();
}

CWebImage::Step CWebImage::DecodeStep() {
  // The decoder is made on the first call that has data.
  if (!m_pDecoder) {
    m_pDecoder = CImageDecoder::Create(m_nKind == IMAGE_KIND_JPEG ? ImageKind::Jpeg : ImageKind::Gif);
    if (!m_pDecoder) {
      MarkBroken();
      return Step::Failed;
    }
    m_nFed = 0;
    // When the owner gives no dither tables, no dithering happens at all.
    m_ditherTables = m_pOwner ? m_pOwner->GetDitherer() : nullptr;
    if (m_nKind == IMAGE_KIND_JPEG) {
      // On a palette screen the JPEG library quantises to the cube as it
      // decodes, with the same arithmetic as the ditherer.
      if (m_ditherTables && m_ditherTables->GetCubeColormap())
        m_pDecoder->SetColorMap(m_ditherTables->GetCubeColormap(), kCubeColors);
      m_pDecoder->SetScanInterval(kScanIntervalMs);
    }
  }
  // Once the decoder is done, later calls only report Going.
  if (m_pDecoder->GetStatus() == CImageDecoder::Status::Done) return Step::Going;
  // -1 means no rows have been shown yet. Without m_pDib the recorded row is ignored, so the first
  // rows after a Redirect are treated as new.
  const int nPrevRow = m_pDib ? m_nPrevRow : -1;
  const int nPrevPass = m_nPrevPass;
  // Only the bytes not yet fed are passed on; m_nFed then marks the whole buffer as fed.
  const size_t nNew = m_rawData.size() - m_nFed;
  CImageDecoder::Status status = m_pDecoder->Feed(m_rawData.data() + m_nFed, nNew);
  m_nFed = m_rawData.size();
  // When the data has ended, a decoder that still wants more is told to finish with what it has.
  if (m_bFinal && status == CImageDecoder::Status::NeedMore) status = m_pDecoder->Finish();
  if (status == CImageDecoder::Status::Broken) {
    MarkBroken();
    return Step::Failed;
  }
  // No rows exist yet, for example while the header is still incomplete.
  BYTE* pDecoderDib = m_pDecoder->GetMutableDib();
  if (!pDecoderDib) return Step::Going;

  const bool bFirstRows = nPrevRow < 0;
  const bool bJpeg = m_nKind == IMAGE_KIND_JPEG;
  // A JPEG the library could not quantise (CMYK) is dithered here.
  const bool bDitherRgb = bJpeg && m_ditherTables && !m_pDecoder->QuantisedToColorMap();
  // On the first rows the size is taken and m_pDib is pointed either at the 8-bit copy or at the
  // decoder's own DIB.
  if (bFirstRows) {
    m_nWidth = m_pDecoder->Width();
    m_nHeight = m_pDecoder->Height();
    if (bDitherRgb) {
      // The 8-bit copy the palette screen shows: the cube's colours, rows
      // dithered from the decoder's as they are finished.
      const size_t nBytes =
          sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + size_t(Stride(m_nWidth, 8)) * m_nHeight;
      try {
        m_paletteDib.assign(nBytes, 0);
      } catch (const std::bad_alloc&) {
        MarkBroken();
        return Step::Failed;
      }
      // The decoder's header is reused with 8 bits and 256 colours. The table and the rows start
      // zeroed.
      BITMAPINFOHEADER bih = *reinterpret_cast<const BITMAPINFOHEADER*>(pDecoderDib);
      bih.biBitCount = 8;
      bih.biClrUsed = 256;
      bih.biSizeImage = DWORD(Stride(m_nWidth, 8) * m_nHeight);
      std::memcpy(m_paletteDib.data(), &bih, sizeof bih);
      m_pDib = reinterpret_cast<BITMAPINFOHEADER*>(m_paletteDib.data());
    } else {
      m_pDib = reinterpret_cast<BITMAPINFOHEADER*>(pDecoderDib);
    }
    // Transparency is taken before any dithering starts, so that the ditherer sees it.
    TakeTransparency();
  }

  const int nRow = m_pDecoder->CurrentRow();
  const int nPass = m_pDecoder->Pass();
  m_nPrevRow = nRow;
  m_nPrevPass = nPass;
  // Rows are dithered as they come for an RGB JPEG and for a GIF that is not interlaced. A JPEG
  // quantised by its library needs no dithering, and an interlaced GIF waits for FinishDecoding.
  if (m_ditherTables && (bDitherRgb || (!bJpeg && !m_pDecoder->IsInterlaced()))) DitherBand(nRow, nPass);
  // Background images are repainted only when Complete finishes.
  if (m_bBackground) return Step::Going;

  if (GetSize()) SetUsersSize();
  // Dropping the bitmaps makes the next paint build them from the new rows.
  if (bFirstRows) {
    // The device bitmap is made when the rows are first painted.
    m_bitmap.DeleteObject();
    m_mask.DeleteObject();
    RepaintAll();
    return Step::Going;
  }
  // Rows below the current row count as decoded. Rows from nFirst up to nRow-1 are the new ones.
  const int nFirst = std::max(nPrevRow, 0);
  if (nPass == nPrevPass && nRow < nFirst) {
    // The position moved back: everything may have changed.
    UpdateBitmapRows(0, m_nHeight - 1);
    RepaintAll();
  } else if (nPass == nPrevPass + 1) {
    // A new pass: the rest of the old pass, then the top of the new one.
    UpdateBitmapRows(nFirst, m_nHeight - 1);
    if (nRow > 0) UpdateBitmapRows(0, nRow - 1);
    for (auto& [pUser, pSame] : m_users) {
      // A previous pass that had already reached the bottom leaves nothing to repaint.
      if (nFirst < m_nHeight)
        m_pOwner->RepaintImageRows(pUser, this, nFirst, m_nHeight - 1, IsTransparentOnPalette());
      if (nRow > 0) m_pOwner->RepaintImageRows(pUser, this, 0, nRow - 1, IsTransparentOnPalette());
    }
  } else if (nPass != nPrevPass) {
    UpdateBitmapRows(0, m_nHeight - 1);
    RepaintAll();
  } else if (nRow > nFirst) {
    UpdateBitmapRows(nFirst, nRow - 1);
    for (auto& [pUser, pSame] : m_users)
      m_pOwner->RepaintImageRows(pUser, this, nFirst, nRow - 1, IsTransparentOnPalette());
  }
  return Step::Going;
}

void CWebImage::DitherBand(int nRow, int nPass) {
  const bool bJpeg = m_nKind == IMAGE_KIND_JPEG;
  // The ditherer is started on the first band, and again on each new JPEG pass.
  if (!m_ditherer.IsStarted() || (bJpeg && nPass != m_nDitherPass)) {
    // A JPEG's new pass rewrites every row from the top: its errors start
    // afresh.
    const int nIndex = m_ditherer.Start(
        *m_ditherTables, m_pDib, {m_nWidth, m_crTransparent, m_nTransparentIndex, m_bTransparent && !bJpeg});
    // For a GIF, Start returns the transparent colour's index in the dithered rows, which the mask
    // then tests. A JPEG passes no transparency.
    if (!bJpeg) m_nTransparentIndex = nIndex;
    m_nDitherPass = nPass;
    m_nDitheredRows = 0;
  }
  // Rows below m_nDitheredRows are already done; only rows from m_nDitheredRows up to nRow-1 are
  // dithered.
  if (nRow <= m_nDitheredRows) return;
  if (bJpeg) {
    // The decoder's RGB rows follow its header directly, with no colour table.
    const BYTE* pRgb = m_pDecoder->GetDib() + sizeof(BITMAPINFOHEADER);
    m_ditherer.DitherRgbRows(pRgb, m_pDecoder->BytesPerRow(), m_nDitheredRows, nRow);
  } else {
    // A GIF tells the ditherer which part the data has reached.
    const RECT reached = m_pDecoder->DecodedPart();
    m_ditherer.DitherRows(m_nDitheredRows, nRow, &reached);
  }
  m_nDitheredRows = nRow;
}

void CWebImage::TakeTransparency() {
  // Once taken, the index may already be the dithered one.
  if (m_bTransparent || !m_pDecoder || !m_pDecoder->HasTransparency()) return;
  m_bTransparent = TRUE;
  m_crTransparent = m_pDecoder->TransparentColor();
  m_nTransparentIndex = m_pDecoder->TransparentIndex();
}

// -1 means the user gave no size of its own; sizes the user did give are kept.
void CWebImage::SetUsersSize() {
  for (auto& [pUser, pSame] : m_users) {
    if (pUser->m_nWidth == -1) pUser->m_nWidth = m_nWidth;
    if (pUser->m_nHeight == -1) pUser->m_nHeight = m_nHeight;
  }
}

void CWebImage::RepaintAll() {
  if (!m_pOwner) return;
  for (auto& [pUser, pSame] : m_users) m_pOwner->RepaintElement(pUser);
}

// The size is found only when needed: from the decoder's header, from XBM data, or from an
// existing bitmap. A zero width or height means the size is still unknown.
BOOL CWebImage::GetSize(int* pnWidth, int* pnHeight) {
  if (!(m_nWidth && m_nHeight)) {
    if (!m_rawData.empty()) {
      if ((m_nKind == IMAGE_KIND_GIF || m_nKind == IMAGE_KIND_JPEG) && m_pDecoder &&
          m_pDecoder->HasHeader()) {
        m_nWidth = m_pDecoder->Width();
        m_nHeight = m_pDecoder->Height();
      } else if (m_nKind == IMAGE_KIND_XBM) {
        int w = 0, h = 0;
        if (GetImageSize(m_rawData.data(), m_rawData.size(), ImageKind::Xbm, &h, &w)) {
          m_nWidth = w;
          m_nHeight = h;
        }
      }
    } else if (m_bitmap.GetSafeHandle()) {
      BITMAP bm{};
      if (const_cast<CBitmap&>(m_bitmap).GetBitmap(&bm)) {
        m_nWidth = bm.bmWidth;
        m_nHeight = bm.bmHeight;
      }
    }
  }
  if (!(m_nWidth && m_nHeight)) return FALSE;
  if (pnWidth) *pnWidth = m_nWidth;
  if (pnHeight) *pnHeight = m_nHeight;
  return TRUE;
}

// The end of the data -------------------------------------------------------------

void CWebImage::FinishDecoding() {
  // Runs only once the decoder is done and rows exist.
  if (!m_pDecoder || !m_pDib || m_pDecoder->GetStatus() != CImageDecoder::Status::Done) return;
  // Rows are dithered here on a palette screen for every GIF, and for a JPEG the library did not
  // quantise.
  if (m_ditherTables && (m_nKind == IMAGE_KIND_GIF || !m_pDecoder->QuantisedToColorMap())) {
    // An interlaced GIF is dithered in one pass at the end from the top, because its passes write
    // rows out of order. The predicate tells real rows from fill.
    if (m_nKind == IMAGE_KIND_GIF && m_pDecoder->IsInterlaced()) {
      const int nIndex = m_ditherer.Start(*m_ditherTables, m_pDib,
                                          {m_nWidth, m_crTransparent, m_nTransparentIndex, m_bTransparent});
      m_nTransparentIndex = nIndex;
      // The rows between those the data's passes reached are fill.
      const RECT reached = m_pDecoder->DecodedPart();
      m_ditherer.DitherRows(0, m_nHeight, &reached,
                            [this](int row) { return m_pDecoder->IsRowReached(row); });
    } else {
      // Dithers whatever rows are still left after the last band.
      DitherBand(m_nHeight, m_pDecoder->Pass());
    }
    // The ditherer is stopped before TakeFinalDib moves the rows it points at.
    m_ditherer.Finish();
  }
  TakeFinalDib();
}

// The 8-bit copy is moved into a new global block and the decoder's block is freed. Otherwise the
// decoder's block itself is detached and kept. If the allocation fails, m_hDib stays null and
// Complete marks the image broken.
void CWebImage::TakeFinalDib() {
  if (!m_paletteDib.empty()) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, m_paletteDib.size());
    if (h) {
      std::memcpy(GlobalLock(h), m_paletteDib.data(), m_paletteDib.size());
      GlobalUnlock(h);
    }
    m_paletteDib = {};
    m_pDib = nullptr;
    GlobalFree(m_pDecoder->DetachDib());
    m_hDib = h;
  } else {
    m_pDib = nullptr;
    m_hDib = m_pDecoder->DetachDib();
  }
  if (m_hDib) m_pDib = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hDib));
}

void CWebImage::Complete(const CWebRequest& request, BOOL bFromCache) {
  if (!m_bBroken) {
    if (m_nKind == IMAGE_KIND_GIF || m_nKind == IMAGE_KIND_JPEG) {
      // m_bFinal makes DecodeStep call Finish on a decoder that still wants more data.
      m_bFinal = TRUE;
      if (!m_rawData.empty() && DecodeStep() == Step::Going) {
        TakeTransparency();
        FinishDecoding();
      }
    } else if (m_nKind == IMAGE_KIND_XBM && !m_rawData.empty()) {
      m_hDib = DecodeImage(m_rawData.data(), m_rawData.size(), ImageKind::Xbm);
      if (m_hDib) m_pDib = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hDib));
    }
  }
  // The image counts as broken when there is no block, or when a network load brought no bytes at
  // all.
  if (!m_hDib || (!bFromCache && m_rawData.empty())) {
    MarkBroken();
    FreeDib();
    Report(request);
    return;
  }
  // A network copy is stored with its MIME type and extension; a copy read from the cache only has
  // its entry renewed.
  if (m_pOwner && !bFromCache) {
    CString mime;
    ImageKindToMime(m_nKind, mime);
    const char* pszExtension = ImageKindToExtension(m_nKind);
    m_pOwner->StoreCacheEntry(m_strUrl, m_rawData.data(), long(m_rawData.size()),
                              pszExtension ? pszExtension : "", mime, request.serverTime);
  } else if (m_pOwner) {
    m_pOwner->RenewCacheEntry(m_strUrl);
  }
  m_nWidth = int(m_pDib->biWidth);
  // biHeight is negative for a DIB whose rows run top-down.
  m_nHeight = int(std::abs(m_pDib->biHeight));
  // The final rows (dithered, or in a block of their own) go into a new
  // device bitmap when they are next painted.
  m_bitmap.DeleteObject();
  m_mask.DeleteObject();
  // Only a plain BITMAPINFOHEADER that checks against the block's size is shown. The raw bytes go
  // to the owner and are then freed.
  if (m_pDib->biSize == sizeof(BITMAPINFOHEADER) && DibIsValid(m_pDib, GlobalSize(m_hDib))) {
    if (m_pOwner) m_pOwner->PictureShown(*this, m_rawData.data(), m_rawData.size());
    m_rawData = {};
    SetUsersSize();
    // A background image repaints the whole view; an inline one repaints only its users.
    if (m_bBackground) {
      if (m_pOwner) m_pOwner->RepaintView();
    } else {
      RepaintAll();
    }
  } else {
    FreeDib();
    MarkBroken();
  }
  Report(request);
}

void CWebImage::LoadFromCache(const CWebRequest& request) {
  CImageCacheEntry entry;
  char* pBuffer = nullptr;
  long nSize = 0;
  const bool bFound = m_pOwner && m_pOwner->LookupCacheEntry(m_strUrl, entry);
  const bool bRead = bFound && ReadWholeFile(entry.strPath, &pBuffer, &nSize);
  // A size that differs from the recorded one means the file changed, so it is not used.
  if (bRead && nSize == entry.nSize && AppendRaw(pBuffer, size_t(nSize))) {
    std::free(pBuffer);
    m_pOwner->MarkCacheEntryChecked(m_strUrl);
    // The kind comes from the stored MIME type, falling back to the URL.
    m_nKind = ImageKindFromMime(entry.strMimeType);
    if (m_nKind == IMAGE_KIND_UNKNOWN) m_nKind = ImageKindFromUrl(m_strUrl);
    Complete(request, TRUE);
    return;
  }
  // A file that is missing, or changed since it was recorded, is fetched
  // again.
  std::free(pBuffer);
  m_rawData = {};
  if (m_pOwner) m_pOwner->RemoveCacheEntry(m_strUrl);
  Report(request);
  // The image is fetched again from the network.
  if (!m_pOwner || !m_pOwner->LoadInlineImage(this, m_strUrl, m_bBackground)) MarkBroken();
}

void CWebImage::LoadFailed(const CWebRequest& request, int /*nCode*/) {
  // A failed background image is simply marked broken; an inline one keeps its place for the icon.
  if (m_bBackground) {
    MarkBroken();
  } else {
    // The view draws the broken-image icon in its place from now on, and
    // at once where the picture already has its room.
    m_bLoadFailed = TRUE;
    m_pDecoder.reset();
    m_rawData = {};
    RepaintAll();
  }
  Report(request);
}

void CWebImage::Redirect(CHttpClient* pClient) {
  // The old request is reported as finished before the new load starts.
  Report(pClient->request);
  CString strLocation, strUrl;
  // A loop of redirects ends as the page's own does.
  if (++m_nRedirects > kMaxRedirects || !pClient->request.GetUrlText(strLocation) || !m_pOwner ||
      !m_pOwner->CompleteUrl(strLocation, strUrl)) {
    MarkBroken();
    return;
  }
  // m_nKind is kept, but ReceiveData chooses the kind again, because the buffer is empty and there
  // is no decoder.
  m_rawData = {};
  m_pDecoder.reset();
  m_pDib = nullptr;
  m_nPrevRow = -1;
  if (!m_pOwner->LoadInlineImage(this, strUrl, m_bBackground)) MarkBroken();
}

void CWebImage::Authenticate(CHttpClient* pClient) {
  CString strKey, strCredentials, strUrl;
  pClient->request.GetCredentialsKey(strKey);
  // Credentials saved for this server and realm, tried once: a refusal with
  // them would otherwise ask again for ever.
  if (m_bAuthTried || !m_pOwner || !m_pOwner->LookupCredentials(strKey, strCredentials) ||
      !pClient->request.GetUrlText(strUrl)) {
    LoadFailed(pClient->request, -2);
    return;
  }
  m_bAuthTried = TRUE;
  // The saved credentials are kept on the image for the new load.
  m_strCredentials = strCredentials;
  Report(pClient->request);
  m_rawData = {};
  if (!m_pOwner->LoadInlineImage(this, strUrl, m_bBackground)) MarkBroken();
}

// Does nothing until decoding is complete. m_hDib is kept, so GetBitmap can build the bitmap again
// from it.
void CWebImage::ReleaseDecodeState() {
  if (!IsDecodeComplete()) return;
  m_pDecoder.reset();
  m_bitmap.DeleteObject();
  m_mask.DeleteObject();
  m_ditherer.Finish();
}

// Bitmaps --------------------------------------------------------------------------

CBitmap* CWebImage::GetBitmap() {
  // An existing bitmap first takes the rows marked dirty since the last paint.
  if (m_bitmap.GetSafeHandle()) {
    // Rows decoded since the last paint.
    if (m_nDirtyFirst <= m_nDirtyLast) {
      const int nFirst = m_nDirtyFirst, nLast = m_nDirtyLast;
      m_nDirtyFirst = INT_MAX;
      m_nDirtyLast = -1;
      CopyRowsToBitmap(nFirst, nLast);
    }
    return &m_bitmap;
  }
  if (!m_pDib) return nullptr;
  // A bitmap that cannot be made breaks the image for good.
  if (!MakeDeviceBitmap()) {
    FreeDib();
    MarkBroken();
    return nullptr;
  }
  return &m_bitmap;
}

CBitmap* CWebImage::GetMask() {
  // GetBitmap is called first, because it also makes the mask.
  if (!GetBitmap()) return nullptr;
  return m_mask.GetSafeHandle() ? &m_mask : nullptr;
}

BOOL CWebImage::MakeDeviceBitmap() {
  m_bitmap.DeleteObject();
  // Only plain BITMAPINFOHEADER blocks are turned into device bitmaps.
  if (!m_pDib || m_pDib->biSize != sizeof(BITMAPINFOHEADER)) return FALSE;
  CScreenContext screen(m_pOwner ? m_pOwner->GetPalette() : nullptr);
  HBITMAP h = CreateDIBitmap(screen, m_pDib, CBM_INIT, DibRows(m_pDib),
                             reinterpret_cast<const BITMAPINFO*>(m_pDib), DIB_RGB_COLORS);
  if (!h || !m_bitmap.Attach(h)) return FALSE;
  // A freshly built bitmap holds every row, so nothing is dirty.
  m_nDirtyFirst = INT_MAX;
  m_nDirtyLast = -1;
  m_nWidth = int(m_pDib->biWidth);
  m_nHeight = int(std::abs(m_pDib->biHeight));
  // Only a transparent foreground image gets a mask; background images are drawn without one.
  if (!m_bBackground && m_bTransparent) {
    m_mask.DeleteObject();
    if (m_mask.CreateBitmap(m_nWidth, m_nHeight, 1, 1, nullptr)) MakeMaskFromIndex(0, m_nHeight - 1);
  }
  return TRUE;
}

void CWebImage::UpdateBitmapRows(int nFirst, int nLast) {
  // Chunks arrive far more often than the view paints: the rows are copied
  // once, at the next paint.
  if (!m_bitmap.GetSafeHandle()) return;
  // The dirty range grows to take in both ranges: 10..24 and then 5..12 gives 5..24, clamped to
  // the image.
  m_nDirtyFirst = std::min(m_nDirtyFirst, std::max(nFirst, 0));
  m_nDirtyLast = std::max(m_nDirtyLast, std::min(nLast, m_nHeight - 1));
}

void CWebImage::CopyRowsToBitmap(int nFirst, int nLast) {
  if (nFirst > nLast || !m_pDib || !m_bitmap.GetSafeHandle()) return;
  CScreenContext screen(m_pOwner ? m_pOwner->GetPalette() : nullptr);
  // DIB lines count from the bottom.
  const int nStart = m_nHeight - 1 - nLast;
  const int nStride = Stride(m_nWidth, m_pDib->biBitCount);
  SetDIBits(screen, m_bitmap, UINT(nStart), UINT(nLast - nFirst + 1),
            DibRows(m_pDib) + size_t(nStart) * nStride, reinterpret_cast<const BITMAPINFO*>(m_pDib),
            DIB_RGB_COLORS);
  if (m_mask.GetSafeHandle()) MakeMaskFromIndex(nFirst, nLast);
}

void CWebImage::MakeMaskFromIndex(int nFirst, int nLast) {
  // The mask is taken from indexes, so only 8-bit rows can give one.
  if (!m_pDib || m_pDib->biBitCount != 8 || !m_mask.GetSafeHandle()) return;
  // A one-bit DIB of the rows: 1 (white) where the pixel is transparent.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  info.header = *m_pDib;
  info.header.biBitCount = 1;
  info.header.biClrUsed = 2;
  info.header.biSizeImage = 0;
  // Colour 0 stays black from the zeroing; colour 1 is white.
  info.colors[1] = RGBQUAD{255, 255, 255, 0};
  const int nStride1 = Stride(m_nWidth, 1), nStride8 = Stride(m_nWidth, 8);
  const int nStart = m_nHeight - 1 - nLast, nLines = nLast - nFirst + 1;
  std::vector<BYTE> bits(size_t(nStride1) * nLines, 0);
  const BYTE* pRows = DibRows(m_pDib) + size_t(nStart) * nStride8;
  for (int line = 0; line < nLines; ++line) {
    const BYTE* pIn = pRows + size_t(line) * nStride8;
    BYTE* pOut = bits.data() + size_t(line) * nStride1;
    for (int x = 0; x < m_nWidth; ++x)
      if (pIn[x] == m_nTransparentIndex) pOut[x >> 3] |= BYTE(0x80 >> (x & 7));
  }
  // A monochrome mask needs no palette.
  CScreenContext screen(nullptr);
  SetDIBits(screen, m_mask, UINT(nStart), UINT(nLines), bits.data(),
            reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

// Builds the mask from the whole bitmap by comparing each pixel with the key colour.
void CWebImage::MakeMaskFromColour(COLORREF colour) {
  m_mask.DeleteObject();
  if (!m_bitmap.GetSafeHandle() || !m_mask.CreateBitmap(m_nWidth, m_nHeight, 1, 1, nullptr)) return;
  CDC source, mask;
  CScreenContext screen(nullptr);
  if (!source.Attach(CreateCompatibleDC(screen)) || !mask.Attach(CreateCompatibleDC(screen))) return;
  CBitmap* pOldSource = source.SelectObject(&m_bitmap);
  CBitmap* pOldMask = mask.SelectObject(&m_mask);
  // Copying colour to monochrome gives 1 where the source has its
  // background colour.
  source.SetBkColor(colour);
  mask.BitBlt(0, 0, m_nWidth, m_nHeight, &source, 0, 0, SRCCOPY);
  source.SelectObject(pOldSource);
  mask.SelectObject(pOldMask);
  source.DeleteDC();
  mask.DeleteDC();
}

void CWebImage::Draw(CDC* pDC, int x, int y, int cx, int cy, int nFirstRow, int nLastRow) {
  if (!pDC || cx <= 0 || cy <= 0 || !(m_nWidth && m_nHeight)) return;
  // Rows are clamped to the image, and an empty band draws nothing.
  nFirstRow = std::max(nFirstRow, 0);
  nLastRow = std::min(nLastRow, m_nHeight - 1);
  if (nFirstRow > nLastRow) return;
  // Natural size is used when the target already matches the image, or when m_bDrawNaturalSize
  // forces it.
  const bool bNatural = (cx == m_nWidth && cy == m_nHeight) || m_bDrawNaturalSize;
  if (bNatural) {
    cx = m_nWidth;
    cy = m_nHeight;
  }
  // The band of source rows and the part of the target that shows it.
  const int nSrcHeight = nLastRow - nFirstRow + 1;
  // Source rows map to target rows in proportion: with a height of 100 and cy 50, rows 10..24
  // cover y+5 to y+12.
  const int nTop = y + MulDiv(nFirstRow, cy, m_nHeight);
  const int nBottom = y + MulDiv(nLastRow + 1, cy, m_nHeight);
  if (nBottom <= nTop) return;

  if (pDC->IsPrinting()) {
    // Printers take the DIB itself; the transparent entry prints as paper.
    if (!m_pDib || m_pDib->biSize != sizeof(BITMAPINFOHEADER)) return;
    // The colour table follows the header, and the entry is changed only for the time of this
    // print.
    RGBQUAD* pTable = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(m_pDib) + m_pDib->biSize);
    // The index must fall within the table before it is changed and restored.
    const bool bWhiten = m_bTransparent && m_pDib->biBitCount == 8 && m_nTransparentIndex >= 0 &&
                         m_nTransparentIndex < int(DibNumColors(m_pDib));
    RGBQUAD saved{};
    if (bWhiten) {
      saved = pTable[m_nTransparentIndex];
      pTable[m_nTransparentIndex] = RGBQUAD{255, 255, 255, 0};
    }
    RECT target{x, nTop, x + cx, nBottom};
    RECT source{0, nFirstRow, m_nWidth, nLastRow + 1};
    PaintDibInfo(pDC->GetSafeHdc(), &target, reinterpret_cast<const BITMAPINFO*>(m_pDib), &source, nullptr);
    if (bWhiten) pTable[m_nTransparentIndex] = saved;
    return;
  }

  // The screen path draws from the device bitmap, which is made or refreshed here.
  CBitmap* pBitmap = GetBitmap();
  if (!pBitmap) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(pDC)) return;
  CPalette* pPalette = m_pOwner ? m_pOwner->GetPalette() : nullptr;
  CPalette* pOldPalette = pPalette ? pDC->SelectPalette(pPalette, FALSE) : nullptr;
  if (pPalette) pDC->RealizePalette();
  CBitmap* pOld = memory.SelectObject(pBitmap);
  // COLORONCOLOR drops rows when shrinking instead of blending them, which would spoil the palette
  // indexes.
  const int nOldMode = pDC->SetStretchBltMode(COLORONCOLOR);
  auto blit = [&](CDC* pSource, DWORD rop) {
    // At natural size the band is copied row for row; otherwise it is stretched into the target
    // part.
    if (bNatural)
      pDC->BitBlt(x, nTop, cx, nSrcHeight, pSource, 0, nFirstRow, rop);
    else
      pDC->StretchBlt(x, nTop, cx, nBottom - nTop, pSource, 0, nFirstRow, m_nWidth, nSrcHeight, rop);
  };
  CBitmap* pMask = GetMask();
  if (m_bTransparent && pMask) {
    // Image, mask, image: where the mask is 1 the two inversions cancel and
    // the page stays; elsewhere the mask clears the page and the second
    // inversion leaves the image.
    CDC maskDC;
    maskDC.CreateCompatibleDC(pDC);
    CBitmap* pOldMask = maskDC.SelectObject(pMask);
    // In the mask blit a 0 bit becomes black, clearing the page, and a 1 bit becomes white,
    // keeping it.
    const COLORREF crOldText = pDC->SetTextColor(RGB(0, 0, 0));
    const COLORREF crOldBk = pDC->SetBkColor(RGB(255, 255, 255));
    blit(&memory, SRCINVERT);
    blit(&maskDC, SRCAND);
    blit(&memory, SRCINVERT);
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBk);
    maskDC.SelectObject(pOldMask);
  } else {
    blit(&memory, SRCCOPY);
  }
  pDC->SetStretchBltMode(nOldMode);
  memory.SelectObject(pOld);
  // The palette is put back only if one was selected.
  if (pOldPalette) pDC->SelectPalette(pOldPalette, FALSE);
}

// Resource images -------------------------------------------------------------------

BOOL CResourceImage::Load(UINT nBitmapId) {
  // A zero id reloads the bitmap loaded last.
  if (nBitmapId) m_nBitmapId = nBitmapId;
  m_bitmap.DeleteObject();
  FreeDib();
  if (!m_bitmap.LoadBitmap(m_nBitmapId)) return FALSE;
  // A DIB copy is kept as well, so that printing can use the DIB.
  m_hDib = BitmapToDib(m_bitmap, BI_RGB, 0, nullptr);
  if (!m_hDib) {
    m_bitmap.DeleteObject();
    return FALSE;
  }
  m_pDib = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hDib));
  BITMAP bm{};
  m_bitmap.GetBitmap(&bm);
  m_nWidth = bm.bmWidth;
  m_nHeight = bm.bmHeight;
  // Pixels of the fixed key colour are treated as transparent, through a mask made by colour.
  m_bTransparent = TRUE;
  m_crTransparent = RGB(255, 0, 255);
  MakeMaskFromColour(m_crTransparent);
  return TRUE;
}
