#pragma once
// A minimal host for the HTML engine, for htmldump and the engine's tests:
// settings with the browser's default point sizes and tag styles, a view that
// keeps the page, and a document that is scanned, parsed, built and laid out
// at a given width. Unless real fonts are asked for, every font measures
// alike (the drawing layer's fixed glyph metrics: 7 pixels a byte, ascent
// 12, descent 4), so a dump does not depend on the fonts installed.

#include <memory>
#include <string>
#include <vector>

#include "html/ElementArray.h"
#include "html/EngineSettings.h"
#include "html/EngineView.h"
#include "html/HtmlElement.h"
#include "html/ImageMap.h"
#include "platform/core/String.h"

class CDC;
class CHtmlElement;

struct CDumpOptions {
  int width = 800;
  bool realFonts = false;
  bool plainText = false;  // a text/plain document
  // The page's own URL: relative links resolve against it (or BASE).
  std::string pageUrl;
};

// Installs itself as the engine's settings for its lifetime. Normal text is
// 12 points; faces: 1 a proportional serif, 2 and 4 a fixed-pitch face, 8 a
// sans-serif face.
class CDumpSettings : public CEngineSettings {
 public:
  explicit CDumpSettings(bool bRealFonts);
  ~CDumpSettings() override;

  CWebFont* GetFont(CDC* pDC, DWORD dwKey) override;
  int GetAveCharWidth(CDC* pDC) override;
  int GetLineHeight(CDC* pDC) override;
  BYTE GetPointSize(int nIndex) override;
  BOOL ApplyStyle(WORD nToken, CFontStyleEntry& entry) override;
  int GetScreenWidth() override { return 1024; }
  int GetScreenHeight() override { return 768; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_p;
};

// The page's view: hands the scanner the bytes and keeps the element list,
// the anchor records, the link elements and form fields, the image maps,
// the title, the base URL and the colours the page sets. No URL has been
// visited.
class CDumpView : public CEngineView {
 public:
  explicit CDumpView(std::string bytes) : m_bytes(std::move(bytes)) {}
  ~CDumpView() override;

  int ReadParserInput(char* pBuffer, int nMaximum) override;
  BOOL PeekWholeInput(const char** ppData, int* pnLength) override {
    *ppData = m_bytes.data();
    *pnLength = static_cast<int>(m_bytes.size());
    return TRUE;
  }
  COLORREF GetTextColor() override { return m_text; }
  COLORREF GetLinkColor() override { return m_link; }
  COLORREF GetVisitedLinkColor() override { return m_visited; }
  COLORREF GetBackgroundColor() override { return m_background; }
  CElementArray* GetElementList() override { return &m_elements; }
  CAnchorList* GetAnchorList() override { return &m_anchors; }
  void AddLinkElement(CHtmlElement* pElement) override { m_links.push_back(pElement); }
  // Resolves against BASE, else the page's URL: missing scheme, host and
  // path taken from it, the path's dot segments resolved.
  BOOL CompleteUrl(CUrl& url) override;
  BOOL GetPageUrl(CString& strUrl) override;
  void AddFormField(CHtmlElement* pElement) override { m_formFields.push_back(pElement); }
  void AddArea(const char* pszMapName, std::unique_ptr<CAreaRecord> pArea) override;
  const CImageMapTable* GetImageMaps() override { return &m_maps; }
  void SetTitle(const char* psz) override { m_strTitle = psz; }
  void SetBaseUrl(const char* psz) override { m_strBaseUrl = psz; }
  void SetBackground(const char* psz) override { m_strBackground = psz; }
  void SetDocumentColor(PageColor which, COLORREF color) override;

  void Rewind() { m_nPosition = 0; }
  // Deletes the elements, the anchor records and the maps.
  void Clear();

  CElementArray m_elements;
  CAnchorList m_anchors;
  std::vector<CHtmlElement*> m_links;       // borrowed from m_elements
  std::vector<CHtmlElement*> m_formFields;  // borrowed from m_elements
  CImageMapTable m_maps;
  CString m_strPageUrl;
  CString m_strTitle, m_strBaseUrl, m_strBackground;
  COLORREF m_text = 0x000000, m_link = 0xFF0000, m_visited = 0x800080, m_background = 0xFFFFFF;

 private:
  std::string m_bytes;
  int m_nPosition = 0;
};

// One page: Build runs scanner, parser and builder over the bytes (a second
// time, keeping leading text, when the first made no element, as the browser
// does); Layout runs a full layout pass at a width.
class CDumpDocument {
 public:
  CDumpDocument(std::string bytes, const CDumpOptions& options);
  ~CDumpDocument();

  void Build();
  // A layout pass over the whole list; the document's height.
  int Layout(int nWidth);
  // Paints the laid-out page onto the device context from document y nTop,
  // nHeight pixels.
  void Paint(CDC* pDC, int nWidth, int nTop, int nHeight);
  // The readable dump of every element (see htmldump).
  std::string Dump() const;
  // Writes the laid-out page, nHeight pixels from the top at most, as a 24-bit
  // BMP file; false when it cannot be written.
  bool WriteBitmap(const char* pszPath, int nWidth, int nHeight);

  CElementArray& Elements() { return m_view.m_elements; }
  CDumpView& View() { return m_view; }
  int GetHeight() const { return m_nHeight; }
  int GetWidth() const { return m_nWidth; }
  // Elements a layout pass left without a position.
  int CountNotLaidOut() const;

 private:
  CDumpOptions m_options;
  CDumpView m_view;
  std::unique_ptr<CDC> m_pMeasureDC;
  int m_nHeight = 0;
  int m_nWidth = 0;
};

// The dump of one element, as Dump prints it; pszMarks (when given) ends
// its first line.
std::string DumpElement(int nIndex, CHtmlElement* pElement, const char* pszMarks = nullptr);
