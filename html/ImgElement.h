#pragma once
// Image elements: IMG, an image inside a link, an image input, and the FIG
// marker.

#include "html/HtmlElement.h"
#include "platform/core/String.h"

// FIG: a marker without content of its own.
class CFigElement : public CHtmlElement {
 public:
  CFigElement() : CHtmlElement(TAG_FIG) {}
  CHtmlElement* Clone() override;

  CString m_strTexts[2];  // nothing fills them
};

class CImgElement : public CHtmlElement {
 public:
  CImgElement() : CHtmlElement(TAG_IMG) {}
  CHtmlElement* Clone() override;

  // Flags.
  enum : BYTE { IMG_ISMAP = 0x02, IMG_INPUT = 0x04, IMG_USEMAP = 0x08 };

  CString m_strId;
  CString m_strAlt;      // character references decoded
  CString m_strSource;   // absolute URL of SRC, or a built-in image key
  CString m_strMapName;  // USEMAP as written
  BYTE m_nFlags = 0;
  // How the image sits on its line or floats (ImageAlignment in
  // LayoutContext.h): bottom unless ALIGN says otherwise.
  WORD m_nAlignment = 8;
  int m_nBorder = 0;  // 1 for images inside links
  int m_nVSpace = 0;  // above and below
  int m_nHSpace = 0;  // left and right
  int m_nWidth = -1;  // -1 while unknown
  int m_nHeight = -1;

 protected:
  void CopyImage(const CImgElement& from);
};

// An image inside A.
class CImgLinkElement : public CImgElement {
 public:
  // pAnchor is borrowed: the view owns the anchor records of its page.
  explicit CImgLinkElement(CAnchorRecord* pAnchor) : m_pAnchor(pAnchor) {}
  // Leaves the anchor record alone.
  ~CImgLinkElement() override;
  // The copy points at the same record.
  CHtmlElement* Clone() override;
  CAnchorRecord* GetAnchor() override;

  CAnchorRecord* m_pAnchor;
};

// INPUT TYPE=IMAGE: an image that submits its form with the click position.
class CImageInputElement : public CImgLinkElement {
 public:
  explicit CImageInputElement(CAnchorRecord* pAnchor) : CImgLinkElement(pAnchor) {}
  CHtmlElement* Clone() override;

  CString m_strName;   // the field name
  int m_nClickX = -1;  // -1 until clicked
  int m_nClickY = -1;
};
