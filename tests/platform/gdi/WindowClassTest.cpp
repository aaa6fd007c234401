// Window classes registered by name, and the fixed glyph metrics seam.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

#include "platform/gdi/Dc.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WindowClass.h"
#include "platform/ui/Wnd.h"

namespace {

// Records each left-button message in the order it arrives; the message map sends WM_LBUTTONDOWN
// and WM_LBUTTONDBLCLK to the two handlers, so clicks shows what each press of a double click
// became.
class CClickWnd : public CWnd {
 public:
  std::vector<UINT> clicks;
  afx_msg void OnLButtonDown(UINT, CPoint) { clicks.push_back(WM_LBUTTONDOWN); }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { clicks.push_back(WM_LBUTTONDBLCLK); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

WNDCLASS MakeClass(const char* pszName, UINT style, HBRUSH hBrush) {
  WNDCLASS wc{};
  wc.style = style;
  // DefWindowProc is the procedure registration accepts; the class with its own procedure below is
  // refused.
  wc.lpfnWndProc = &DefWindowProc;
  // A window of this class gets Qt's cross cursor, checked below.
  wc.hCursor = ::LoadCursor(nullptr, IDC_CROSS);
  wc.hbrBackground = hBrush;
  wc.lpszClassName = pszName;
  return wc;
}

// Sends press, release, double-click and release straight to the client widget at (5, 5), each
// release with no button held. clicks is never cleared, so each window is double-clicked only
// once.
std::vector<UINT> DoubleClick(CClickWnd& wnd) {
  QWidget* client = AfxClientWidgetFromHandle(wnd.m_hWnd);
  const QPointF at(5, 5);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, client->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &e);
  }
  return wnd.clicks;
}

TEST(WindowClass, RegistrationRefusesDuplicatesAndTheLayersOwnNames) {
  WNDCLASS wc = MakeClass("TestRegistered", 0, nullptr);
  EXPECT_NE(RegisterClass(&wc), 0);
  // A second registration of a name already taken fails with 0.
  EXPECT_EQ(RegisterClass(&wc), 0);
  WNDCLASS sameName = MakeClass("testregistered", CS_DBLCLKS, nullptr);
  // Class names are compared without regard to case, so a different spelling is still a duplicate.
  EXPECT_EQ(RegisterClass(&sameName), 0);
  WNDCLASS edit = MakeClass("Edit", 0, nullptr);
  // "Edit" is one of the layer's own class names and cannot be registered.
  EXPECT_EQ(RegisterClass(&edit), 0);
  WNDCLASS foreign = MakeClass("TestForeignProc", 0, nullptr);
  foreign.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  EXPECT_EQ(RegisterClass(&foreign), 0);

  WNDCLASS found{};
  // The lookup also ignores case and gives back the name as first registered.
  ASSERT_TRUE(GetClassInfo(nullptr, "TESTREGISTERED", &found));
  EXPECT_STREQ(found.lpszClassName, "TestRegistered");
  EXPECT_EQ(found.hCursor, wc.hCursor);
  EXPECT_TRUE(UnregisterClass("TestRegistered", nullptr));
  EXPECT_FALSE(GetClassInfo(nullptr, "TestRegistered", &found));
  EXPECT_FALSE(UnregisterClass("TestRegistered", nullptr));
}

TEST(WindowClass, WindowsTakeTheClassCursorBackgroundAndClickStyle) {
  CBrush red(RGB(255, 0, 0));
  WNDCLASS plain = MakeClass("TestPlainClicks", 0, red);
  WNDCLASS doubled = MakeClass("TestDoubleClicks", CS_DBLCLKS,
                               reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
  ASSERT_NE(RegisterClass(&plain), 0);
  ASSERT_NE(RegisterClass(&doubled), 0);

  CClickWnd a, b;
  ASSERT_TRUE(a.CreateEx(0, "TestPlainClicks", "a", WS_OVERLAPPEDWINDOW, 0, 0, 60, 40, nullptr, nullptr));
  ASSERT_TRUE(b.CreateEx(0, "TestDoubleClicks", "b", WS_OVERLAPPEDWINDOW, 0, 0, 60, 40, nullptr, nullptr));
  QWidget* client = AfxClientWidgetFromHandle(a.m_hWnd);
  EXPECT_EQ(client->cursor().shape(), Qt::CrossCursor);

  // Without CS_DBLCLKS the second click is a second press.
  EXPECT_EQ(DoubleClick(a), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  EXPECT_EQ(DoubleClick(b), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));

  // The default erase paints the class brush; a system colour index follows
  // the colour.
  const QImage pa = client->grab().toImage();
  EXPECT_EQ(pa.pixelColor(10, 10), QColor(255, 0, 0));
  const QImage pb = AfxClientWidgetFromHandle(b.m_hWnd)->grab().toImage();
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(pb.pixelColor(10, 10), QColor(GetRValue(window), GetGValue(window), GetBValue(window)));
  a.DestroyWindow();
  b.DestroyWindow();
  UnregisterClass("TestPlainClicks", nullptr);
  UnregisterClass("TestDoubleClicks", nullptr);
}

TEST(FixedFontMetrics, EveryFontMeasuresAlike) {
  // Read by the checks below as character width 7, ascent 12, descent 3 and external leading 1.
  const GDI_FIXED_FONT_METRICS fixed{7, 12, 3, 1};
  GdiSetFixedFontMetrics(&fixed);
  CDC dc;
  ASSERT_TRUE(dc.Attach(CreateScreenIC()));
  for (const char* face : {"Times New Roman", "Courier New"}) {
    SCOPED_TRACE(face);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(240, face, &dc));
    CFont* pOld = dc.SelectObject(&font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32(dc, "Wide iii", 8, &size));
    // Eight characters at width 7 each give 56, and the height is ascent plus descent, 12 + 3 =
    // 15, whatever the face.
    EXPECT_EQ(size.cx, 56);
    EXPECT_EQ(size.cy, 15);
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmAscent, 12);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmHeight, 15);
    EXPECT_EQ(tm.tmExternalLeading, 1);
    EXPECT_EQ(tm.tmInternalLeading, 0);
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    INT widths[2] = {};
    ASSERT_TRUE(GetCharWidth32(dc, 'W', 'X', widths));
    EXPECT_EQ(widths[0], 7);
    dc.SelectObject(pOld);
  }
  // nullptr ends the fixed metrics, so fonts report their own again.
  GdiSetFixedFontMetrics(nullptr);
  // The fonts' own metrics again: a 24-point face is taller than that.
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(240, "Courier New", &dc));
  CFont* pOld = dc.SelectObject(&font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  EXPECT_GT(tm.tmHeight, 15);
  dc.SelectObject(pOld);
  dc.DeleteDC();
}

}  // namespace
