#pragma once
// Image elements: IMG, an image inside a link, an image input, and the FIG
// marker.

#include "html/HtmlElement.h"
#include "platform/core/String.h"

class CDC;
class CEngineView;
class CWebImage;

// What a hit test of an image element reports to the pointer handling.
struct CImageHitRecord {
  POINT point{};    // document coordinates
  int scrollX = 0;  // the view's scroll offsets
  int scrollY = 0;
  int visibleHeight = 0;  // the height of the visible area
  int hitCode = 0;        // the element's flags; 2 server-side map, 8 client-side map
  CString areaUrl;        // client-side map: the HREF of the area hit
  POINT mapPoint{};       // server-side map: the point from the image's top-left corner
};

// FIG: a marker without content of its own.
class CFigElement : public CHtmlElement {
 public:
  CFigElement() : CHtmlElement(TAG_FIG) {}
  CHtmlElement* Clone() override;
  // Records the pen; paints nothing.
  int Format(CLayoutContext* pContext) override;

  CString m_strTexts[2];  // nothing fills them
};

// IMG: reserves the image's box on a line (or floats it at a margin), asks
// the view to load the image, paints it with its border as its rows
// arrive, and falls back to its ALT text when images are off or the image
// cannot be shown.
class CImgElement : public CHtmlElement {
 public:
  CImgElement() : CHtmlElement(TAG_IMG) {}
  CHtmlElement* Clone() override;
  // Height + 2 x vspace + 2 x border.
  int GetHeight() override;
  // Layout and paint. 0 while the image's width or height is still unknown:
  // the pass waits for the image to bring its size.
  int Format(CLayoutContext* pContext) override;
  // Takes its place from the line item and paints when visible.
  int PlaceOnLine(CLayoutContext* pContext, int nItem) override;
  // Starts loading the image when images are on and there is a source.
  void StartImageLoad() override;
  // The hit test of HitTestImage with the view the element was last
  // formatted for, over the whole document.
  int HitTest(POINT pt) override;
  // Table layout: the box's width as both minimum and maximum; -2 while the
  // image's size is not known (a load is started when none is going).
  int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) override;
  // An image adds no text to a copy.
  int AppendText(HGLOBAL* phText, int* pnLength) override;
  // A match cannot span an image.
  int FindText(CFindState* pFind) override;

  // 1 when the record's point lies in the image (or its ALT box) and is a
  // hit: a plain image or link; with ISMAP the point from the image's
  // top-left corner (hit code 2); with USEMAP the first area of the map that
  // contains it, when it has a URL (hit code 8).
  virtual int HitTestImage(CImageHitRecord& hit, CEngineView* pView);
  // Draws the source rows nFirstRow to nLastRow of the image where the
  // element shows it (progressive display); window coordinates are document
  // coordinates less the scroll offsets.
  void DrawImageRows(CDC* pDC, CEngineView* pView, int nScrollX, int nScrollY, int nFirstRow, int nLastRow);
  // The ALT box: the text's extent plus 3, or the width and height fields
  // when larger. FALSE without ALT text.
  BOOL GetAltBox(CDC* pDC, int* pnWidth, int* pnHeight) const;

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
  // The view the element was last formatted for (borrowed).
  CEngineView* m_pView = nullptr;

 protected:
  // How the element shows, for a pass.
  enum class Showing { NoRoom, Alt, Image, Waiting };
  Showing Resolve(CEngineView* pView, BOOL bPrinting, BOOL bStartLoad, CWebImage** ppImage);
  // The server-side map of an image inside a link needs the link's URL.
  virtual bool CanHitMap() { return true; }
  void Paint(CLayoutContext* pContext, CWebImage* pImage, Showing showing);
  void DrawBorder(CDC* pDC, CEngineView* pView, int x, int y, int cx, int cy, int nBorder);
  void CopyImage(const CImgElement& from);

  BYTE m_bFloating = 0;  // laid out at a margin
  int m_nBoxWidth = 0;   // the room taken on the last layout pass
  int m_nBoxHeight = 0;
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

 protected:
  bool CanHitMap() override { return m_pAnchor && !m_pAnchor->m_strUrl.IsEmpty(); }
};

// INPUT TYPE=IMAGE: an image that submits its form with the click position.
class CImageInputElement : public CImgLinkElement {
 public:
  explicit CImageInputElement(CAnchorRecord* pAnchor) : CImgLinkElement(pAnchor) {}
  CHtmlElement* Clone() override;
  // Hits as an image does, and remembers the click position from the
  // image's top-left corner.
  int HitTestImage(CImageHitRecord& hit, CEngineView* pView) override;
  // When it is the submitting element, has a name and was clicked:
  // "name.x=X&name.y=Y", each part form-encoded.
  int GetSubmitData(char** ppText, CHtmlElement* pSubmitter) override;

  CString m_strName;   // the field name
  int m_nClickX = -1;  // -1 until clicked
  int m_nClickY = -1;
};
