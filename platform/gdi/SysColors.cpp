// System colours from the application's palette, and system metrics.

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPrivate.h"

namespace {

// The classic colours, used when there is no GUI application to ask.
const COLORREF kDefaults[COLOR_INFOBK + 1] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225)};

// True only when the application object exists and is a QGuiApplication; with no application, or a
// console-only one, the colour and metric functions below fall back to their built-in values.
bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

// Any index outside 0..COLOR_INFOBK gives 0 (black). Otherwise each index is looked up in a fresh
// copy of the application palette. Several indices share one role: active caption and highlight
// both read the active Highlight, so they always match.
DWORD GetSysColor(int nIndex) {
  if (nIndex < 0 || nIndex > COLOR_INFOBK) return 0;
  if (!HaveGui()) return kDefaults[nIndex];
  const QPalette pal = QGuiApplication::palette();
  QColor c;
  switch (nIndex) {
    case COLOR_SCROLLBAR:
      c = pal.color(QPalette::Mid);
      break;
    // The desktop colour has no palette role, so it is the classic table value even when a GUI
    // exists.
    case COLOR_BACKGROUND:
      return kDefaults[nIndex];
    case COLOR_ACTIVECAPTION:
      c = pal.color(QPalette::Active, QPalette::Highlight);
      break;
    case COLOR_INACTIVECAPTION:
      c = pal.color(QPalette::Inactive, QPalette::Mid);
      break;
    case COLOR_MENU:
      c = pal.color(QPalette::Window);
      break;
    case COLOR_WINDOW:
      c = pal.color(QPalette::Base);
      break;
    case COLOR_WINDOWFRAME:
      c = pal.color(QPalette::Shadow);
      break;
    case COLOR_MENUTEXT:
      c = pal.color(QPalette::WindowText);
      break;
    case COLOR_WINDOWTEXT:
      c = pal.color(QPalette::Text);
      break;
    case COLOR_CAPTIONTEXT:
      c = pal.color(QPalette::Active, QPalette::HighlightedText);
      break;
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER:
      c = pal.color(QPalette::Window);
      break;
    case COLOR_APPWORKSPACE:
      c = pal.color(QPalette::Mid);
      break;
    case COLOR_HIGHLIGHT:
      c = pal.color(QPalette::Active, QPalette::Highlight);
      break;
    case COLOR_HIGHLIGHTTEXT:
      c = pal.color(QPalette::Active, QPalette::HighlightedText);
      break;
    case COLOR_BTNFACE:
      c = pal.color(QPalette::Button);
      break;
    case COLOR_BTNSHADOW:
      c = pal.color(QPalette::Dark);
      break;
    case COLOR_GRAYTEXT:
      c = pal.color(QPalette::Disabled, QPalette::Text);
      break;
    case COLOR_BTNTEXT:
      c = pal.color(QPalette::ButtonText);
      break;
    case COLOR_INACTIVECAPTIONTEXT:
      c = pal.color(QPalette::Inactive, QPalette::WindowText);
      break;
    case COLOR_BTNHIGHLIGHT:
      c = pal.color(QPalette::Light);
      break;
    case COLOR_3DDKSHADOW:
      c = pal.color(QPalette::Shadow);
      break;
    case COLOR_3DLIGHT:
      c = pal.color(QPalette::Midlight);
      break;
    case COLOR_INFOTEXT:
      c = pal.color(QPalette::ToolTipText);
      break;
    case COLOR_INFOBK:
      c = pal.color(QPalette::ToolTipBase);
      break;
  }
  // The palette colour's alpha channel is dropped; only red, green and blue reach the COLORREF.
  return RGB(c.red(), c.green(), c.blue());
}

// One brush per index is created on first request and kept for the rest of the program. It is
// flagged as stock, and repeated calls return the same handle. Out-of-range indices give a null
// brush.
HBRUSH GetSysColorBrush(int nIndex) {
  static gdi::BrushObj* brushes[COLOR_INFOBK + 1] = {};
  if (nIndex < 0 || nIndex > COLOR_INFOBK) return nullptr;
  if (!brushes[nIndex]) {
    brushes[nIndex] = new gdi::BrushObj;
    brushes[nIndex]->stock = true;
    brushes[nIndex]->lb.lbStyle = BS_SOLID;
  }
  // The brush follows the colour as the palette changes.
  brushes[nIndex]->lb.lbColor = GetSysColor(nIndex);
  return reinterpret_cast<HBRUSH>(gdi::Handle(brushes[nIndex]));
}

// Screen sizes come from the primary screen when a GUI exists; otherwise they are 1024x768, with
// 1024x740 available. Any index not listed returns 0.
int GetSystemMetrics(int nIndex) {
  QSize screen(1024, 768);
  QRect available(0, 0, 1024, 740);
  if (HaveGui())
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      screen = s->geometry().size();
      available = s->availableGeometry();
    }
  // Only a widgets QApplication has a QStyle. Under a bare QGuiApplication, style stays null and
  // the fixed fallbacks (16, 18, 4) are used.
  QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
  const int scroll = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
  switch (nIndex) {
    case SM_CXSCREEN:
      return screen.width();
    case SM_CYSCREEN:
      return screen.height();
    case SM_CXFULLSCREEN:
      return available.width();
    case SM_CYFULLSCREEN:
      return available.height();
    case SM_CXMAXIMIZED:
      // The maximized size is the available area plus 8. For example, an available width of 1024
      // gives 1032.
      return available.width() + 8;
    case SM_CYMAXIMIZED:
      return available.height() + 8;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return scroll;
    case SM_CYCAPTION:
      return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 18;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
      // Frame thickness is the style's default frame width plus 2. A style reporting 2 yields 4,
      // the same as the fallback.
      return style ? style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2 : 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_CYMENU:
      return 19;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
      // The drag threshold comes from the application's start-drag distance, applied to both axes.
      return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::startDragDistance()
                                                                       : 4;
    case SM_SWAPBUTTON:
      return 0;
    case SM_CMOUSEBUTTONS:
      return 3;
  }
  return 0;
}
