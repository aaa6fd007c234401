#pragma once
// CEngineSettings: what the HTML engine asks of the browser's settings. The
// engine never makes fonts itself: every element carries a font key
// (StyleValues.h) and the settings turn keys into fonts and metrics, say how
// each inline style tag changes the builder's current style, and know the
// screen that pixel sizes in documents were written for. The web settings
// implement it and install themselves with SetEngineSettings; tests install
// fakes. Called on the user-interface thread only.
//
// Without installed settings the engine gets no fonts (null) and zero
// metrics, and no tag has a style.

#include "html/StyleValues.h"
#include "platform/core/WinTypes.h"

class CDC;
struct CWebFont;

// An entry of the builder's font-style stack.
struct CFontStyleEntry {
  DWORD fontKey = 0;
  COLORREF color = NO_COLOR;  // NO_COLOR: the page's text colour
  WORD closingToken = 0;      // the end tag that removes the entry
};

class CEngineSettings {
 public:
  virtual ~CEngineSettings() = default;

  // The font of a key (only its low 24 bits count) for the device context:
  // the printer's own font while pDC prints, the screen's otherwise (pDC may
  // be null). Made on first use and kept; null when it cannot be made.
  virtual CWebFont* GetFont(CDC* pDC, DWORD dwKey) = 0;
  // The average character width and line height of the normal font (the
  // proportional face at the normal size) on the printer while pDC prints,
  // else on the screen. An indent unit is one average character width.
  virtual int GetAveCharWidth(CDC* pDC) = 0;
  virtual int GetLineHeight(CDC* pDC) = 0;
  // The point size of an HTML size index: 0 normal text, 1-6 H1-H6, 7 SMALL,
  // 8 BIG; 0 for any other index.
  virtual BYTE GetPointSize(int nIndex) = 0;
  // Merges the style of an inline style start tag into the entry: TRUE when
  // the tag has a style, FALSE (entry untouched) when not.
  virtual BOOL ApplyStyle(WORD nToken, CFontStyleEntry& entry) = 0;
  // The screen's width and height in pixels, which printing scales pixel
  // sizes written in a document against.
  virtual int GetScreenWidth() = 0;
  virtual int GetScreenHeight() = 0;
  // The "UnderlinedLinks" appearance setting: links are underlined.
  virtual BOOL GetUnderlinedLinks() { return TRUE; }
  // The "DocumentOverride" colour setting: colours a page sets in BODY
  // replace the user's.
  virtual BOOL GetDocumentOverride() { return TRUE; }
};

// The installed settings, or null. The caller keeps ownership and installs
// null before the object goes.
void SetEngineSettings(CEngineSettings* pSettings);
CEngineSettings* GetEngineSettings();
