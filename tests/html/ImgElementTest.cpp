/*
 * Tests image elements against a fake view and fixed font metrics: sizing during layout, floating,
 * hit testing with ISMAP and USEMAP, image-input submission, copying and measuring, and painting
 * into a bitmap. CFixedSettings installs itself as the engine's settings for the fixture's
 * lifetime. CImageView answers the engine's questions from fields that each test sets.
 * DecodedImage builds a decoded GIF image through the fake host. Cases end the layout context and
 * begin a fresh one, so the pen returns to (8, 20) with no items. Painting tests begin the context
 * on a memory DC and end it again before that DC is released.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/Dib.h"
#include "html/ElementArray.h"
#include "html/EngineSettings.h"
#include "html/EngineView.h"
#include "html/ImageMap.h"
#include "html/ImgElement.h"
#include "html/LayoutContext.h"
#include "html/Selection.h"
#include "html/WebFont.h"
#include "html/WebImage.h"
#include "net/HttpClient.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "tests/html/FakeImageHost.h"
#include "tests/html/ImageSamples.h"

namespace {

// Fonts with fixed metrics: every character 7 pixels, 15 high.
class CFixedSettings : public CEngineSettings {
 public:
  // Registers this object as the engine's settings, and the destructor clears them. Because the
  // fixture declares m_settings first, it is built before the view and context and destroyed after
  // them.
  CFixedSettings() {
    m_font.m_nAveCharWidth = 7;
    m_font.m_nHeight = 15;
    m_font.m_nAscent = 10;
    m_font.m_nDescent = 5;
    m_font.m_nLineHeight = 16;
    SetEngineSettings(this);
  }
  ~CFixedSettings() override { SetEngineSettings(nullptr); }
  // Every font key gets the same font, so widths and heights in the expectations come from 7-pixel
  // characters whatever style is asked for.
  CWebFont* GetFont(CDC*, DWORD) override { return &m_font; }
  int GetAveCharWidth(CDC*) override { return 7; }
  int GetLineHeight(CDC*) override { return 16; }
  BYTE GetPointSize(int) override { return 10; }
  BOOL ApplyStyle(WORD, CFontStyleEntry&) override { return FALSE; }
  int GetScreenWidth() override { return 1024; }
  int GetScreenHeight() override { return 768; }
  CWebFont m_font;
};

// images maps a URL to an image that the test owns, and an unknown URL gives null. LoadInlineImage
// counts its calls in loads and reports loadStarts as whether a load began.
class CImageView : public CEngineView {
 public:
  int ReadParserInput(char*, int) override { return 0; }
  COLORREF GetTextColor() override { return RGB(0, 0, 0); }
  COLORREF GetLinkColor() override { return RGB(0, 0, 255); }
  COLORREF GetVisitedLinkColor() override { return RGB(128, 0, 128); }
  BOOL GetInlineImages() override { return imagesOn; }
  CWebImage* FindImage(const char* pszUrl) override {
    auto it = images.find(pszUrl);
    return it == images.end() ? nullptr : it->second;
  }
  BOOL LoadInlineImage(CImgElement*) override {
    ++loads;
    return loadStarts;
  }
  const CImageMapTable* GetImageMaps() override { return &maps; }

  BOOL imagesOn = TRUE;
  BOOL loadStarts = TRUE;
  int loads = 0;
  std::map<std::string, CWebImage*> images;
  CImageMapTable maps;
};

// A decoded image of the given size (a GIF, through a fake host).
std::unique_ptr<CWebImage> DecodedImage(CFakeImageHost& host, int w, int h, std::vector<uint8_t> pixels = {},
                                        std::vector<uint32_t> palette = {0x000000, 0x00FF00},
                                        int transparent = -1) {
  giftest::GifSpec s;
  s.width = w;
  s.height = h;
  s.palette = palette;
  // With no pixels given, every pixel takes index 1, which in the default palette is pure green.
  s.pixels = pixels.empty() ? std::vector<uint8_t>(size_t(w) * h, 1) : pixels;
  s.transparentIndex = transparent;
  const std::string gif = giftest::WriteGif(s);
  // The GIF bytes pass through ReceiveData with a client whose content type says GIF, then
  // Complete, so the image is decoded as it would be after a finished download.
  auto image = std::make_unique<CWebImage>(&host);
  CHttpClient client(nullptr, nullptr);
  client.contentType = "image/gif";
  image->ReceiveData(&client, gif.data(), int(gif.size()));
  image->Complete(client.request, FALSE);
  return image;
}

class ImgElementTest : public testing::Test {
 protected:
  void SetUp() override { Begin(nullptr); }
  void TearDown() override { m_ctx.End(FALSE); }
  // The layout is 400 wide and 300 high, and the expectations use margins of 8, so a row runs from
  // 8 to 392. The pen starts 20 down, which is where floated images are expected to land.
  void Begin(CDC* pDC) {
    CLayoutStart start;
    start.layoutWidth = 400;
    start.relayout = TRUE;
    start.clientHeight = 300;
    start.elements = &m_list;
    m_ctx.Begin(pDC, &m_view, start);
    m_ctx.y = 20;
  }
  CFixedSettings m_settings;
  CImageView m_view;
  CFakeImageHost m_host;
  CElementArray m_list;
  CLayoutContext m_ctx;
};

TEST_F(ImgElementTest, RoomTaken) {
  auto image200 = DecodedImage(m_host, 200, 100);
  CWebImage broken(&m_host);
  broken.m_bBroken = TRUE;
  m_view.images["http://h/a.gif"] = image200.get();
  m_view.images["http://h/broken.gif"] = &broken;
  struct Case {
    const char* name;
    const char* src;
    const char* alt;
    int width, height;
    WORD align;
    BOOL imagesOn, loadStarts;
    int border, hspace, vspace;
    int format;        // Format's answer
    int itemW, itemH;  // 0 x 0: no item
  } cases[] = {
      {"no SRC, ALT", "", "Logo", -1, -1, 8, TRUE, TRUE, 0, 0, 0, 1, 31, 18},
      {"no SRC, no ALT", "", "", -1, -1, 8, TRUE, TRUE, 0, 0, 0, 1, 0, 0},
      {"images off", "http://h/a.gif", "Logo", -1, -1, 8, FALSE, TRUE, 0, 0, 0, 1, 31, 18},
      {"ALT box widened by WIDTH", "", "Logo", 100, 10, 8, TRUE, TRUE, 0, 0, 0, 1, 100, 18},
      {"load fails, ALT", "http://h/none.gif", "Logo", -1, -1, 8, TRUE, FALSE, 0, 0, 0, 1, 31, 18},
      {"load fails, no ALT", "http://h/none.gif", "", -1, -1, 8, TRUE, FALSE, 0, 0, 0, 1, 0, 0},
      {"load fails, ALT, left", "http://h/none.gif", "Logo", -1, -1, 1, TRUE, FALSE, 0, 0, 0, 1, 0, 0},
      {"loading, size unknown: wait", "http://h/none.gif", "Logo", -1, -1, 8, TRUE, TRUE, 0, 0, 0, 0, 0, 0},
      {"loading, WIDTH and HEIGHT given", "http://h/none.gif", "", 100, 50, 8, TRUE, TRUE, 0, 0, 0, 1, 100,
       50},
      {"decoded: its size", "http://h/a.gif", "", -1, -1, 8, TRUE, TRUE, 0, 0, 0, 1, 200, 100},
      {"decoded, border and spaces", "http://h/a.gif", "", -1, -1, 8, TRUE, TRUE, 1, 3, 2, 1, 208, 106},
      {"decoded, stretched", "http://h/a.gif", "", 100, 50, 8, TRUE, TRUE, 0, 0, 0, 1, 100, 50},
      {"broken, ALT", "http://h/broken.gif", "Logo", -1, -1, 8, TRUE, TRUE, 0, 0, 0, 1, 31, 18},
  };
  // Each case restarts the context so x is back at the left margin and no item from the previous
  // case remains. itemCount is also zeroed after the checks.
  for (const Case& c : cases) {
    m_ctx.End(FALSE);
    Begin(nullptr);
    CImgElement img;
    img.m_strSource = c.src;
    img.m_strAlt = c.alt;
    img.m_nWidth = c.width;
    img.m_nHeight = c.height;
    img.m_nAlignment = c.align;
    img.m_nBorder = c.border;
    img.m_nHSpace = c.hspace;
    img.m_nVSpace = c.vspace;
    m_view.imagesOn = c.imagesOn;
    m_view.loadStarts = c.loadStarts;
    EXPECT_EQ(img.Format(&m_ctx), c.format) << c.name;
    // An expected width of 0 means nothing was laid out, so the pen must not have moved from the
    // margin at 8.
    if (c.itemW == 0) {
      EXPECT_EQ(m_ctx.itemCount, 0) << c.name;
      EXPECT_EQ(m_ctx.x, 8) << c.name;
    } else {
      ASSERT_EQ(m_ctx.itemCount, 1) << c.name;
      // The "Logo" ALT box is 4 characters of 7 plus 3, giving 31. A 200 x 100 image with border
      // 1, HSPACE 3 and VSPACE 2 takes 200 + 2 + 6 = 208 by 100 + 2 + 4 = 106.
      EXPECT_EQ(m_ctx.items[0].right - m_ctx.items[0].left, c.itemW) << c.name;
      EXPECT_EQ(m_ctx.items[0].height, c.itemH) << c.name;
    }
    m_ctx.itemCount = 0;
  }
}

TEST_F(ImgElementTest, Floats) {
  auto image = DecodedImage(m_host, 50, 40);
  m_view.images["http://h/f.gif"] = image.get();
  struct Case {
    const char* name;
    WORD align;
    int count;        // images laid out in a row
    int lastX;        // where the last one went
    bool lastFloats;  // the last one floated (else it is a line item)
    int leftAfter, rightAfter;
  } cases[] = {
      {"left", 1, 1, 8, true, 58, 392},
      {"right", 2, 1, 342, true, 8, 342},
      {"two left", 1, 2, 58, true, 108, 392},
      {"a sixth on one side goes inline", 1, 6, 258, false, 258, 392},
      {"middle stays inline", 64, 1, 8, false, 8, 392},
  };
  // Each case lays out count images of 50 x 40, one after another, all with the same alignment.
  for (const Case& c : cases) {
    m_ctx.End(FALSE);
    Begin(nullptr);
    std::vector<std::unique_ptr<CImgElement>> imgs;
    for (int i = 0; i < c.count; ++i) {
      imgs.push_back(std::make_unique<CImgElement>());
      imgs.back()->m_strSource = "http://h/f.gif";
      imgs.back()->m_nAlignment = c.align;
      ASSERT_EQ(imgs.back()->Format(&m_ctx), 1) << c.name;
    }
    // Left floats move the left edge by their width: one gives 8 + 50 = 58 and two give 108. A
    // right float pulls the right edge to 392 - 50 = 342, which is also its x. Five left floats
    // reach 258, and the sixth is expected to become a line item there.
    EXPECT_EQ(m_ctx.left, c.leftAfter) << c.name;
    EXPECT_EQ(m_ctx.right, c.rightAfter) << c.name;
    EXPECT_EQ(m_ctx.itemCount, c.lastFloats ? 0 : 1) << c.name;
    if (c.lastFloats) {
      // A floated image records its own position, on the pen's row at 20.
      EXPECT_EQ(imgs.back()->m_x, c.lastX) << c.name;
      EXPECT_EQ(imgs.back()->m_y, 20) << c.name;
    } else {
      EXPECT_EQ(m_ctx.items[0].left, c.lastX) << c.name;
    }
    m_ctx.itemCount = 0;
  }
}

TEST_F(ImgElementTest, HitKinds) {
  auto image = DecodedImage(m_host, 100, 60);
  m_view.images["http://h/m.gif"] = image.get();
  // Builds an area from markup-style strings and appends it to the named map in the view. Areas
  // are appended in call order, and the overlapping case expects the earlier one to win.
  auto area = [&](const char* map, const char* shape, const char* coords, const char* href) {
    auto p = std::make_unique<CAreaRecord>();
    p->m_nShape = CAreaRecord::ParseShape(shape);
    CAreaRecord::ParseCoords(coords, p->m_coords);
    p->m_strUrl = href;
    m_view.maps.AddArea(map, std::move(p));
  };
  area("nav", "rect", "0,0,20,20", "");  // covers the corner, without a link
  area("nav", "rect", "0,0,100,60", "http://h/whole");
  area("nav", "circle", "80,40,10", "http://h/circle");

  CAnchorRecord link, dead;
  link.m_strUrl = "http://h/target";
  struct Case {
    const char* name;
    CAnchorRecord* anchor;  // null: a plain image
    BYTE flags;
    const char* map;
    int dx, dy;  // the point from the image box's corner
    int hit, code;
    int mapX, mapY;
    const char* url;
  } cases[] = {
      {"plain", nullptr, 0, "", 5, 5, 1, 0, 0, 0, ""},
      {"outside", nullptr, 0, "", 100, 5, 0, 0, 0, 0, ""},
      {"in HSPACE", nullptr, 0, "", -2, 5, 0, 0, 0, 0, ""},
      {"ISMAP from the image's corner", &link, 2, "", 10, 5, 1, 2, 10, 5, ""},
      {"ISMAP, link without URL", &dead, 2, "", 10, 5, 0, 0, 0, 0, ""},
      {"USEMAP, first area without link", nullptr, 8, "#nav", 5, 5, 0, 0, 0, 0, ""},
      {"USEMAP, overlapping: the earlier", nullptr, 8, "#nav", 80, 40, 1, 8, 0, 0, "http://h/whole"},
      {"USEMAP, no such map", nullptr, 8, "#none", 50, 50, 0, 0, 0, 0, ""},
      {"USEMAP without #", nullptr, 8, "nav", 50, 50, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CImgElement> img;
    if (c.anchor)
      img = std::make_unique<CImgLinkElement>(c.anchor);
    else
      img = std::make_unique<CImgElement>();
    img->m_strSource = "http://h/m.gif";
    img->m_nFlags = c.flags;
    img->m_strMapName = c.map;
    // Only linked images get a border, so the offset into the pixels differs between anchored and
    // plain cases.
    img->m_nBorder = c.anchor ? 1 : 0;
    img->m_nHSpace = 3;
    img->m_nVSpace = 2;
    img->m_nWidth = 100;  // as laid out
    img->m_nHeight = 60;
    img->m_x = 30;
    img->m_y = 40;
    CImageHitRecord hit;
    hit.visibleHeight = 300;
    // The point is measured from the image's own pixels. The box starts at (30, 40), and HSPACE 3,
    // VSPACE 2 and the border come before the pixels, so dx of -2 falls in the horizontal space
    // and misses.
    hit.point = POINT{30 + 3 + img->m_nBorder + c.dx, 40 + 2 + img->m_nBorder + c.dy};
    EXPECT_EQ(img->HitTestImage(hit, &m_view), c.hit) << c.name;
    if (!c.hit) continue;
    // For ISMAP the expected code is 2 and mapPoint equals (dx, dy). For USEMAP the code is 8,
    // with the matching area's URL and a zero mapPoint.
    EXPECT_EQ(hit.hitCode, c.code) << c.name;
    EXPECT_EQ(hit.mapPoint.x, c.mapX) << c.name;
    EXPECT_EQ(hit.mapPoint.y, c.mapY) << c.name;
    EXPECT_STREQ(hit.areaUrl, c.url) << c.name;
  }
  // Scrolled out of view: no hit.
  CImgElement img;
  img.m_strSource = "http://h/m.gif";
  img.m_nWidth = 100;
  img.m_nHeight = 60;
  img.m_x = 30;
  img.m_y = 40;
  CImageHitRecord hit;
  hit.point = POINT{35, 45};
  // With scrollY 500 and a visible height of 300, the element at y 40 lies above the visible band.
  // No hit is expected even though the point falls inside the box.
  hit.scrollY = 500;
  hit.visibleHeight = 300;
  EXPECT_EQ(img.HitTestImage(hit, &m_view), 0);
}

// HitTestImage stores the click, and GetSubmitData later sends it as name.x and name.y, measured
// from the image's corner.
TEST_F(ImgElementTest, ImageInputSubmitsTheClickFromTheImageCorner) {
  auto image = DecodedImage(m_host, 40, 20);
  m_view.images["http://h/go.gif"] = image.get();
  CAnchorRecord form{};
  CImageInputElement input(&form);
  input.m_strSource = "http://h/go.gif";
  input.m_strName = "go";
  input.m_nFlags = CImgElement::IMG_INPUT;
  input.m_nBorder = 1;
  input.m_nHSpace = 4;
  input.m_nWidth = 40;
  input.m_nHeight = 20;
  input.m_x = 100;
  input.m_y = 50;
  char* pText = nullptr;
  EXPECT_EQ(input.GetSubmitData(&pText, &input), 0);  // not clicked yet
  CImageHitRecord hit;
  hit.visibleHeight = 300;
  // The corner is 100 + HSPACE 4 + border 1 across and 50 + border 1 down, since no VSPACE is set,
  // so the click lands at (10, 5) in the image.
  hit.point = POINT{100 + 4 + 1 + 10, 50 + 1 + 5};
  ASSERT_EQ(input.HitTestImage(hit, &m_view), 1);
  EXPECT_EQ(input.GetSubmitData(&pText, nullptr), 0);  // another element submits
  ASSERT_EQ(input.GetSubmitData(&pText, &input), 1);
  EXPECT_STREQ(pText, "go.x=10&go.y=5");
  // GetSubmitData hands the caller a buffer that the caller frees with delete[].
  delete[] pText;
  input.m_strName = "a b&c";
  ASSERT_EQ(input.GetSubmitData(&pText, &input), 1);
  // The name is form-encoded in both pairs: the blank becomes + and & becomes %26.
  EXPECT_STREQ(pText, "a+b%26c.x=10&a+b%26c.y=5");
  delete[] pText;
}

TEST_F(ImgElementTest, OperationsOfAnImage) {
  CImgElement img;
  img.m_nHeight = 30;
  img.m_nVSpace = 2;
  img.m_nBorder = 1;
  img.m_strAlt = "x";
  img.m_strSource = "http://h/s.gif";
  img.m_nFlags = CImgElement::IMG_ISMAP;
  // Height counts VSPACE and the border on both sides: 30 + 2 * 2 + 2 * 1 = 36.
  EXPECT_EQ(img.GetHeight(), 36);
  // Clone returns a new image element, owned by the caller, with the same height, source and
  // flags.
  std::unique_ptr<CHtmlElement> copy(img.Clone());
  auto* pCopy = dynamic_cast<CImgElement*>(copy.get());
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(pCopy->m_nHeight, 30);
  EXPECT_STREQ(pCopy->m_strSource, "http://h/s.gif");
  EXPECT_EQ(pCopy->m_nFlags, CImgElement::IMG_ISMAP);
  int n = 0;
  EXPECT_EQ(img.AppendText(nullptr, &n), 1);
  CFindState find("ab", FALSE);
  find.matched = 1;
  // An image holds no searchable text, and FindText resets a partial match to 0.
  EXPECT_EQ(img.FindText(&find), 0);
  EXPECT_EQ(find.matched, 0);
  int lo = 0, hi = 0;
  m_view.imagesOn = FALSE;
  EXPECT_EQ(img.MeasureWidths(&m_ctx, &lo, &hi), 1);
  EXPECT_EQ(lo, 10);  // the ALT box: one character and 3
  m_view.imagesOn = TRUE;
  img.m_nHeight = -1;
  // With images on and no height given, the size is unknown: MeasureWidths reports -2 and asks the
  // view for one load.
  EXPECT_EQ(img.MeasureWidths(&m_ctx, &lo, &hi), -2);  // starts the load
  EXPECT_EQ(m_view.loads, 1);
}

// Painting into a bitmap over a coloured page: stretched, natural, the
// border of a link, the transparent pixels left alone.
TEST_F(ImgElementTest, Painting) {
  // A screen information context supplies a compatible memory DC and a 200 x 100 bitmap, which is
  // filled red as the page.
  CDC screen;
  screen.Attach(CreateScreenIC());
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap page;
  page.CreateCompatibleBitmap(&screen, 200, 100);
  CBitmap* pOld = dc.SelectObject(&page);
  CBrush red(RGB(255, 0, 0));
  RECT all{0, 0, 200, 100};
  dc.FillRect(&all, &red);
  m_ctx.End(FALSE);
  Begin(&dc);
  m_ctx.y = 0;

  // A 4 x 2 image with index 0 transparent, so row 0 alternates green and transparent.
  auto image = DecodedImage(m_host, 4, 2, {1, 0, 1, 0, 0, 1, 0, 1}, {0x000000, 0x00FF00}, 0);
  m_view.images["http://h/p.gif"] = image.get();
  CAnchorRecord link;
  link.m_strUrl = "http://h/target";
  CImgLinkElement img(&link);
  img.m_strSource = "http://h/p.gif";
  img.m_nWidth = 8;  // stretched twice
  img.m_nHeight = 4;
  img.m_nBorder = 1;
  ASSERT_EQ(img.Format(&m_ctx), 1);
  // Closing the line places the image and sets the m_y that the checks use.
  m_ctx.FlushLine();
  // The box starts at the left margin (8); the image inside the border.
  struct Case {
    int x, y;
    COLORREF colour;
  } cases[] = {{9, img.m_y + 1, RGB(0, 255, 0)},  {10, img.m_y + 1, RGB(0, 255, 0)},
               {11, img.m_y + 1, RGB(255, 0, 0)}, {8, img.m_y + 1, RGB(0, 0, 255)},
               {9, img.m_y, RGB(0, 0, 255)},      {17, img.m_y + 2, RGB(0, 0, 255)}};
  // The border is at x 8 and the pixels start at 9. Doubled, column 0 covers x 9 and 10 (green),
  // and column 1 covers 11 and 12 (transparent, so the red page shows). The link's blue border
  // lies at x 8, on row m_y, and at x 17 = 9 + 8.
  for (const Case& c : cases) EXPECT_EQ(dc.GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
  m_ctx.End(FALSE);  // before the DC goes
  // Beginning again without a DC leaves a context that TearDown can end once the memory DC is
  // gone.
  Begin(nullptr);
  dc.SelectObject(pOld);
}

}  // namespace

namespace {

// A page on a coloured background: a transparent GIF (a green disc on
// transparent ground) at its size and stretched, and an image whose load
// failed, drawn as the broken-image icon at the icon's own size however
// large the element. With WENDARO_SCREENSHOT set to a file name the page is
// also written there as a BMP file, to look at.
TEST_F(ImgElementTest, PageWithTransparentImageAndBrokenIcon) {
  CDC screen;
  screen.Attach(CreateScreenIC());
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap page;
  page.CreateCompatibleBitmap(&screen, 260, 90);
  CBitmap* pOld = dc.SelectObject(&page);
  const COLORREF background = RGB(0, 128, 128);
  CBrush brush(background);
  RECT all{0, 0, 260, 90};
  dc.FillRect(&all, &brush);
  m_ctx.End(FALSE);
  Begin(&dc);
  m_ctx.y = 10;

  // Index 1 marks pixels within radius 12 (144 is 12 squared) of (20, 15), and index 0 elsewhere.
  // The palette makes index 0 transparent.
  std::vector<uint8_t> disc(40 * 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      disc[size_t(y) * 40 + x] = (x - 20) * (x - 20) + (y - 15) * (y - 15) <= 144 ? 1 : 0;
  auto gif = DecodedImage(m_host, 40, 30, disc, {0xFFFFFF, 0x20C020}, 0);
  CResourceImage icon(207);
  ASSERT_TRUE(icon.Load());
  // The resource image is registered under the missing URL and set to draw at its natural size,
  // whatever the element's 60 x 60.
  icon.m_bDrawNaturalSize = TRUE;
  m_view.images["http://h/disc.gif"] = gif.get();
  m_view.images["http://h/missing.gif"] = &icon;

  CImgElement natural, stretched, missing;
  natural.m_strSource = stretched.m_strSource = "http://h/disc.gif";
  stretched.m_nWidth = 80;
  stretched.m_nHeight = 60;
  stretched.m_nHSpace = 10;
  missing.m_strSource = "http://h/missing.gif";
  missing.m_nWidth = 60;
  missing.m_nHeight = 60;
  // All three images go on one line, and FlushLine then fixes each element's m_x and m_y.
  for (CImgElement* p : {&natural, &stretched, &missing}) ASSERT_EQ(p->Format(&m_ctx), 1);
  m_ctx.FlushLine();

  struct Case {
    const char* what;
    int x, y;
    COLORREF colour;
  } cases[] = {
      {"disc centre", natural.m_x + 20, natural.m_y + 15, RGB(0x20, 0xC0, 0x20)},
      {"disc corner: transparent", natural.m_x + 1, natural.m_y + 1, background},
      {"stretched disc centre", stretched.m_x + 10 + 40, stretched.m_y + 30, RGB(0x20, 0xC0, 0x20)},
      {"stretched corner", stretched.m_x + 10 + 2, stretched.m_y + 2, background},
      {"icon frame", missing.m_x + 2, missing.m_y + 2, RGB(96, 96, 96)},
      {"icon's magenta: transparent", missing.m_x + 0, missing.m_y + 0, background},
      {"beyond the icon's own size", missing.m_x + 30, missing.m_y + 30, background},
  };
  // The stretched disc is 80 x 60, twice 40 x 30, and starts 10 to the right of its box because of
  // HSPACE. Its centre is therefore 10 + 40 across and 30 down from m_x, m_y.
  for (const Case& c : cases) EXPECT_EQ(dc.GetPixel(c.x, c.y), c.colour) << c.what;

  // When the environment variable names a file, the page is also saved there as a BMP and the test
  // returns early.
  if (const char* pszFile = std::getenv("WENDARO_SCREENSHOT")) {
    // The bitmap is deselected from the DC before being converted.
    dc.SelectObject(pOld);
    HDIB hDib = BitmapToDib(page, BI_RGB, 24, nullptr);
    ASSERT_NE(hDib, nullptr);
    const size_t size = GlobalSize(hDib);
    const auto* pDib = static_cast<const BYTE*>(GlobalLock(hDib));
    // A BMP file is a 14-byte header followed by the DIB: "BM", the total size, a reserved zero
    // and the pixel offset. The offset 14 + 40 assumes the pixels directly follow a 40-byte info
    // header. Each value is written least significant byte first.
    const uint32_t offset = 14 + 40, total = uint32_t(14 + size);
    std::string file = "BM";
    for (uint32_t v : {total, 0u, offset})
      for (int i = 0; i < 4; ++i) file += char((v >> (8 * i)) & 0xFF);
    file.append(reinterpret_cast<const char*>(pDib), size);
    GlobalUnlock(hDib);
    GlobalFree(hDib);
    std::ofstream(pszFile, std::ios::binary) << file;
    return;
  }
  m_ctx.End(FALSE);  // before the DC goes
  Begin(nullptr);
  dc.SelectObject(pOld);
}

}  // namespace
