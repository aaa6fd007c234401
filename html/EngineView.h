#pragma once
// CEngineView: what the HTML engine asks of the web view that shows its
// document. The engine does not link the browser; the web view derives from
// this class and answers each entry, and tests answer with fakes. Every entry
// is called on the one user-interface thread.

#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

struct CAnchorRecord;
struct CAreaRecord;
class CDC;
class CUrl;
class CElementArray;
class CHtmlElement;
class CImageMapTable;
class CImgElement;
class CWebImage;
class CWnd;

// The anchor records of a page, which the list owns.
using CAnchorList = std::vector<std::unique_ptr<CAnchorRecord>>;

// Which page colour a BODY attribute sets.
enum class PageColor { Background, Text, Link, VisitedLink };

class CEngineView {
 public:
  virtual ~CEngineView() = default;

  // The next bytes of the document for the scanner: copies at most nMaximum
  // bytes into pBuffer and returns how many it copied. 0 means the document
  // has ended (or the load was stopped); the scanner then asks no more. While
  // no byte has arrived yet the view runs a nested message loop, so painting,
  // commands and the network go on; the scanner cannot stop inside a token,
  // which is why it pulls its input rather than being handed chunks.
  virtual int ReadParserInput(char* pBuffer, int nMaximum) = 0;
  // All of the document's bytes, when they are all in before the scanner
  // reads the first: a page that declares no character set is then read as
  // its whole says at once. FALSE when they are not all in yet.
  virtual BOOL PeekWholeInput(const char**, int*) { return FALSE; }
  // TRUE when ReadParserInput answered 0 because the load was stopped: the
  // bytes end where the stop cut them, so a character they began is left
  // out rather than read as bytes that are no UTF-8.
  virtual BOOL IsInputStopped() { return FALSE; }

  // The page colours a text run falls back on: the document's text colour,
  // and the colours of links and of visited links.
  virtual COLORREF GetTextColor() = 0;
  virtual COLORREF GetLinkColor() = 0;
  virtual COLORREF GetVisitedLinkColor() = 0;

  // What the document builder hands the view. Each entry has a default that
  // keeps nothing, so a view that shows no page (a test, a measuring host)
  // answers only what it needs.

  // The document's element list, which owns the elements appended to it.
  // Null: the builder keeps and deletes its elements itself.
  virtual CElementArray* GetElementList() { return nullptr; }
  // The page's anchor records: the builder adds one per A start tag and per
  // image input, and removes the record of an A that made nothing. Link
  // elements only point at them. Null: the builder keeps and deletes them
  // itself; a view that gives an element list gives this list too, since
  // its elements outlive the builder.
  virtual CAnchorList* GetAnchorList() { return nullptr; }
  // A text or image element made inside a link (or an image with a
  // client-side map), for the view's list of link elements (the pointer
  // moves between them).
  virtual void AddLinkElement(CHtmlElement*) {}
  // Completes a link's parsed URL against the page's base (or the page's
  // own URL): scheme, host and path filled in, the path resolved. FALSE
  // when it cannot; the URL is then of no use.
  virtual BOOL CompleteUrl(CUrl&) { return FALSE; }
  // Whether the history holds the URL (with its anchor): its links show
  // in the visited colour.
  virtual BOOL IsVisitedUrl(const char*) { return FALSE; }
  // The URL of the page shown, for the search form of ISINDEX; FALSE when
  // the view has none.
  virtual BOOL GetPageUrl(CString&) { return FALSE; }
  // Every FORM element and every form field, in document order (an open
  // SELECT is handed over before it is appended).
  virtual void AddFormField(CHtmlElement*) {}
  // A TEXTAREA or SELECT handed over before has its content, at its end.
  virtual void EndFormField(CHtmlElement*) {}
  // An AREA of the client-side map of that name (as written); the view's
  // map table takes it, made on first use. Dropped by default.
  virtual void AddArea(const char* pszMapName, std::unique_ptr<CAreaRecord> pArea);
  // The page's title, set at every TITLE end tag (white space trimmed).
  virtual void SetTitle(const char*) {}
  // BASE HREF: the URL relative links resolve against.
  virtual void SetBaseUrl(const char*) {}
  // BODY BACKGROUND: the URL of the background image, trimmed.
  virtual void SetBackground(const char*) {}
  // A BODY colour attribute (only when the document's colours override the
  // user's); ApplyDocumentColors follows once after the last, then the view
  // repaints at once.
  virtual void SetDocumentColor(PageColor, COLORREF) {}
  virtual void ApplyDocumentColors() {}
  // The document has ended: lay out the whole page again and repaint.
  virtual void RequestFullLayout() {}

  // What text runs, list markers and rules draw with.

  // The page's background colour (white unless the page or the user set
  // another).
  virtual COLORREF GetBackgroundColor() { return 0xFFFFFF; }
  // Paints the rectangle (window coordinates) with the page's background.
  virtual void EraseRect(CDC* pDC, const RECT& rect);
  // A device context of the view's window for drawing a selection at once,
  // or null when there is no window; handed back with ReleaseViewDC.
  virtual CDC* GetViewDC() { return nullptr; }
  virtual void ReleaseViewDC(CDC*) {}
  // Marks the rectangle (window coordinates) for repainting, without erasing.
  virtual void InvalidateRect(const RECT&) {}
  // Clears the selection in every element of the page.
  virtual void ClearSelection() {}

  // What image elements use (html/WebImage.h, html/ImageMap.h).

  // The InlineImages setting: images are loaded and drawn; when off every
  // image shows its ALT box.
  virtual BOOL GetInlineImages() { return TRUE; }
  // The view's image of a source URL or built-in key; null when it has none.
  // An image whose load failed is answered with the broken-image icon,
  // marked to be drawn at its natural size.
  virtual CWebImage* FindImage(const char*) { return nullptr; }
  // Starts loading the element's image (its source URL); FALSE when it
  // cannot.
  virtual BOOL LoadInlineImage(CImgElement*) { return FALSE; }
  // The page's client-side image maps, or null.
  virtual const CImageMapTable* GetImageMaps() { return nullptr; }

  // What form fields use (html/FormElements.h).

  // The window the fields' child windows are made in (the view's own
  // window); null when there is none, and the fields then make no windows.
  virtual CWnd* GetFieldParent() { return nullptr; }
};
