// Addresses as pages write them: an "&" written "&amp;" in a link's, a
// picture's, an image-map area's or a form's address is asked for as "&".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/FormElements.h"
#include "html/ImgElement.h"
#include "net/WebMessages.h"
#include "tests/platform/imaging/GifWriter.h"
#include "tests/support/Pump.h"
#include "tests/web/WebWindowSupport.h"

namespace webtest {
namespace {

using testsupport::WebReply;

// Adds AskedFor to the web window fixture, which reads the requests the test site has recorded.
class WebLinksTest : public WebWindowTest {
 protected:
  // The request line of the last request for a path beginning with prefix.
  std::string AskedFor(const std::string& prefix) const {
    std::string line;
    // Every match overwrites line, so the last matching request wins; rfind at 0 is a prefix test.
    // With no match the result stays empty, and the EXPECT_EQ checks then fail.
    for (const std::string& request : m_site.Requests())
      if (request.rfind("GET " + prefix, 0) == 0 || request.rfind("POST " + prefix, 0) == 0)
        line = request.substr(0, request.find("\r\n"));
    return line;
  }
};

TEST_F(WebLinksTest, AmpersandsWrittenAsReferencesAreSentAsAmpersands) {
  // A 40 by 20 GIF with every pixel at colour index 1, matching the img width and height, so the
  // map's area 0,0,40,20 covers the whole picture.
  const std::string gif =
      giftest::WriteGif(giftest::GifSpec{40, 20, {0xFFFFFF, 0}, std::vector<uint8_t>(40 * 20, 1)});
  m_site.Page(
      "/menu.html",
      "<title>Menu</title><a href=\"/dish?main=fish&amp;side=chips\">Dish</a>"
      "<p><img src=\"/pic.gif?w=40&amp;h=20\" usemap=\"#m\" width=40 height=20>"
      "<map name=m><area shape=rect coords=\"0,0,40,20\" href=\"/area?x=1&amp;y=2\"></map>"
      "<form method=post action=\"/order?table=7&amp;seat=2\"><input name=q value=\"a&amp;b\"></form>");
  // Answers every request the menu page does not: the picture gets its GIF bytes, and anything
  // else gets a small page titled Sent, which the title check after the link click relies on.
  m_site.Fallback([gif](const std::string& request) {
    if (request.rfind("GET /pic.gif?", 0) == 0)
      return WebReply{"HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
                      std::to_string(gif.size()) + "\r\n\r\n" + gif};
    return WebReply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Sent</title>sent"};
  });
  m_site.Start();
  WebWindow w = Open();
  // Reloads the menu and waits until imageClients is empty, so each part starts from a fresh page
  // with the picture loaded.
  auto open = [&] {
    ASSERT_TRUE(Go(w, m_site.Url("/menu.html")));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return w.view->imageClients.empty(); }));
  };

  open();
  EXPECT_EQ(AskedFor("/pic.gif"), "GET /pic.gif?w=40&h=20 HTTP/1.0");

  // The link, clicked.
  const POINT link = LinkPoint(*w.view, "side=chips");
  ASSERT_GE(link.x, 0);
  Click(*w.view, link);
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(AskedFor("/dish"), "GET /dish?main=fish&side=chips HTTP/1.0");
  EXPECT_EQ(w.view->title.str(), "Sent");

  // The area of the picture's map, clicked.
  open();
  // Keeps the last image in the link list that is flagged as using a map.
  CImgElement* pMapped = nullptr;
  for (CHtmlElement* pLink : w.view->links)
    if (auto* p = dynamic_cast<CImgElement*>(pLink); p && (p->m_nFlags & CImgElement::IMG_USEMAP))
      pMapped = p;
  ASSERT_NE(pMapped, nullptr);
  // Steps past hspace/vspace and border into the picture, then 10 right and 5 down. Subtracting
  // scrollY turns the page position into a view position; with no scroll and no spacing, an image
  // at 8,30 is clicked at 18,35, inside the area.
  Click(*w.view, POINT{pMapped->GetX() + pMapped->m_nHSpace + pMapped->m_nBorder + 10,
                       pMapped->GetY() + pMapped->m_nVSpace + pMapped->m_nBorder + 5 - w.view->scrollY});
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(AskedFor("/area"), "GET /area?x=1&y=2 HTTP/1.0");

  // The form, sent with Enter in its field.
  open();
  CInputElement* pField = nullptr;
  for (CHtmlElement* pElement : w.view->formElements)
    if (auto* p = dynamic_cast<CInputElement*>(pElement)) pField = p;
  ASSERT_TRUE(pField && pField->GetControl());
  // Sends the submit message with the field's window handle instead of typing Enter.
  w.view->SendMessage(WM_WEB_FORM_SUBMIT, 0, reinterpret_cast<LPARAM>(pField->GetControl()->m_hWnd));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(AskedFor("/order"), "POST /order?table=7&seat=2 HTTP/1.0");
  // The body is checked on a copy so sent stays valid. Its last 7 characters must be q=a%26b: the
  // value's &amp; is read as & and then escaped as %26.
  const std::vector<std::string> requests = m_site.Requests();
  const std::string& sent = requests.back();
  EXPECT_EQ(sent.substr(sent.size() - 7), "q=a%26b") << sent;
}

}  // namespace
}  // namespace webtest
