#pragma once
// CImageHost: what an inline image asks of the web view that loads it. The
// engine does not link the browser; the web view implements these entries
// (tests answer with fakes). Called on the user-interface thread only.

#include <cstddef>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CDitherer;
class CImgElement;
class CPalette;
class CWebImage;
class CWebRequest;

// A disk-cache entry as an image needs it.
struct CImageCacheEntry {
  CString strPath;      // the cache file
  long nSize = 0;       // the bytes recorded for it
  CString strMimeType;  // the type the server gave
};

class CImageHost {
 public:
  virtual ~CImageHost() = default;

  // Repaints the rows nFirstRow to nLastRow (from the top of the image,
  // both included) where the user element shows the image.
  // bTransparentOnPalette: the image is transparent and the screen has a
  // palette.
  virtual void RepaintImageRows(CImgElement* pUser, CWebImage* pImage, int nFirstRow, int nLastRow,
                                BOOL bTransparentOnPalette) = 0;
  virtual void RepaintElement(CImgElement* pUser) = 0;
  // The whole view: the page background has arrived.
  virtual void RepaintView() = 0;
  // The image's transfer has ended (well or not); the view may start the
  // next queued image.
  virtual void ImageLoadFinished(const CWebRequest& request) = 0;
  // Starts loading the URL (absolute) into the image: from the disk cache
  // when it has it, else from the network, sending the image's credentials
  // (CWebImage::GetCredentials) when it has any. FALSE when it cannot start.
  virtual BOOL LoadInlineImage(CWebImage* pImage, const char* pszUrl, BOOL bBackground) = 0;
  // The URL completed against the page's base; FALSE when it cannot be.
  virtual BOOL CompleteUrl(const char* pszUrl, CString& out) = 0;

  // The shared ditherer's tables on a palette screen; null on a true-colour
  // screen.
  virtual CDitherer* GetDitherer() = 0;
  // The browser's palette on a palette screen, else null.
  virtual CPalette* GetPalette() = 0;

  // The disk cache. Each answers FALSE or does nothing while it is switched
  // off.
  virtual BOOL LookupCacheEntry(const char* pszUrl, CImageCacheEntry& out) = 0;
  virtual void RemoveCacheEntry(const char* pszUrl) = 0;
  // Stores the bytes as a new entry: a new cache file with the extension,
  // last use now, the length, the MIME type and the server's time for the
  // picture (CWebRequest::serverTime).
  virtual void StoreCacheEntry(const char* pszUrl, const void* pData, long nSize, const char* pszExtension,
                               const char* pszMimeType, DWORD dwServerTime) = 0;
  // The entry's file was read whole: its session counter follows the
  // modification-check preference (0 when the preference is set, else one
  // more).
  virtual void MarkCacheEntryChecked(const char* pszUrl) = 0;
  // The entry was shown: its last use becomes now.
  virtual void RenewCacheEntry(const char* pszUrl) = 0;
  // The image is whole and shown, made of these bytes, which it lets go
  // once this returns (it keeps the picture only): what the view needs to
  // give the picture shown again, it takes here. Nothing by default.
  virtual void PictureShown(CWebImage& /*image*/, const BYTE* /*pData*/, size_t /*nLength*/) {}

  // The session's HTTP credentials saved under the key
  // (CWebRequest::GetCredentialsKey: scheme, host, port and realm); FALSE,
  // out untouched, without them.
  virtual BOOL LookupCredentials(const char* pszKey, CString& out) = 0;
};
