#pragma once
// The "View graphic file" window: a modeless dialog (template 801) that
// shows a GIF, JPEG, XBM or BMP picture decoded by the image decoders, with
// scroll bars when the picture is larger than the window. It owns itself:
// the object is deleted when its window is destroyed (the close box or Esc).
//
// Opening a picture file, as the file opener does for the picture kinds:
//
//   CGraphicViewerDlg::OpenFile(path, kind, pParent);
//
// Other sources of bytes make the viewer with `new`, hand the bytes to
// AppendData as they come, then call Decode and set the caption.

#include <memory>

#include "controls/Dib.h"
#include "platform/ui/Dialog.h"

class CFile;
class CPalette;

// The template of the viewer window.
#define IDD_GRAPHIC_VIEWER 801

class CGraphicViewerDlg : public CDialog {
 public:
  // Makes and shows the empty window; pParent may be NULL. GetSafeHwnd()
  // is NULL when the window could not be made (the object must then be
  // deleted by the caller).
  explicit CGraphicViewerDlg(CWnd* pParent = nullptr);
  ~CGraphicViewerDlg() override;

  // Opens pszPath (nothing is shown and NULL comes back when it cannot be
  // opened), makes a viewer, reads the whole file into it at once, decodes
  // it as nKind ('b' BMP, 'g' GIF, 'j' JPEG, 'x' XBM) and captions the
  // window with the path. A file that cannot be read leaves the viewer empty
  // and uncaptioned; one that cannot be decoded, empty with the caption.
  // The viewer returned owns itself.
  static CGraphicViewerDlg* OpenFile(LPCTSTR pszPath, int nKind, CWnd* pParent = nullptr);

  // Adds bytes of the file; FALSE when memory fails or the picture has
  // been decoded already.
  BOOL AppendData(const void* pData, int nCount);
  // Decodes the bytes gathered so far as nKind. A picture replaces the
  // bytes, sets up the scroll bars and is shown; when the bytes cannot be
  // decoded nothing changes and the window stays empty.
  void Decode(int nKind);

  BOOL IsImageReady() const { return m_bImageReady; }
  CSize GetPictureSize() const { return CSize(m_nWidth, m_nHeight); }
  // Where the picture's top-left corner lies in the client area (x, y <= 0).
  CPoint GetOrigin() const { return CPoint(m_nOriginX, m_nOriginY); }
  int GetDataSize() const { return m_nDataSize; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL Reserve(size_t nBytes);
  BOOL ReadData(CFile& file);
  void SetupScrollBars();
  void SetupScrollBarsFor(int cx, int cy);
  void Scroll(int nBar, UINT nSBCode, UINT nPos);

  int m_nDataSize = 0;
  // The file's bytes (the first m_nDataSize of the block), then the
  // decoded DIB.
  HGLOBAL m_hData = nullptr;
  std::unique_ptr<CPalette> m_pPalette;  // made on the first paint
  BOOL m_bImageReady = FALSE;
  int m_nVScrollPos = 0;
  int m_nHScrollPos = 0;
  int m_nExcessX = 0;
  int m_nExcessY = 0;
  int m_nRange = 0;
  int m_nOriginX = 0;
  int m_nOriginY = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nHLine = 0;
  int m_nVLine = 0;
  int m_nVPage = 0;
  int m_nHPage = 0;
  BOOL m_bInScrollSetup = FALSE;
};
