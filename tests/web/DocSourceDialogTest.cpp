#include <gtest/gtest.h>

#include <string>

#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/Wnd.h"
#include "web/DocSourceDialog.h"

namespace {

TEST(DocSourceDialog, ShowsPlainTextFillsItselfAndGoesAwayWhenClosed) {
  const CString text = "<b>Not bold</b>\r\nSecond line";
  auto* pDlg = new CDocSourceDialog(text);
  ASSERT_NE(pDlg->m_hWnd, nullptr);
  HWND hWnd = pDlg->m_hWnd;
  pDlg->SetWindowText("Message from Tarvix...");
  EXPECT_TRUE(pDlg->IsWindowVisible());

  auto* pText = static_cast<CRichEditCtrl*>(pDlg->GetDlgItem(IDC_DOC_SOURCE_TEXT));
  ASSERT_NE(pText, nullptr);
  CString shown;
  pText->GetWindowText(shown);
  EXPECT_STREQ(shown, text);
  EXPECT_TRUE(pText->GetStyle() & ES_READONLY);
  CHARFORMAT cf{};
  cf.cbSize = sizeof(cf);
  pText->GetDefaultCharFormat(cf);
  // Courier New, or its metric-compatible stand-in.
  CString face = cf.szFaceName;
  EXPECT_TRUE(face == "Courier New" || face == "Liberation Mono") << face;

  // The text fills the window above the OK button, which stays centred
  // two pixels above the bottom.
  pDlg->MoveWindow(0, 0, 400, 300);
  CRect client, rcText, rcOK;
  pDlg->GetClientRect(&client);
  pText->GetWindowRect(&rcText);
  pDlg->GetDlgItem(IDOK)->GetWindowRect(&rcOK);
  pDlg->ScreenToClient(&rcText);
  pDlg->ScreenToClient(&rcOK);
  EXPECT_EQ(rcText.left, 2);
  EXPECT_EQ(rcText.Width(), client.Width() - 4);
  EXPECT_EQ(rcText.Height(), client.Height() - rcOK.Height() - 6);
  EXPECT_EQ(rcOK.bottom, client.bottom - 2);
  EXPECT_LE(std::abs(rcOK.CenterPoint().x - client.CenterPoint().x), 1);

  ::SendMessage(hWnd, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(::IsWindow(hWnd));
}

// The window's megabyte ends before a UTF-8 character that the cut would
// split; bytes at the cut that begin no such character (a page in
// Windows-1252) are shown as they are.
TEST(DocSourceDialog, TheHeadIsCutBeforeASplitCharacterOnly) {
  struct Case {
    const char* what;
    std::string atCut;  // bytes around the cut
    size_t nBefore;     // how many of them come before it
    size_t nLeftOut;    // how many of those are left out
  };
  const Case cases[] = {
      {"2-byte character, 1 before", "\xC3\xA9z", 1, 1},
      {"3-byte character, 1 before", "\xE4\xB8\xADz", 1, 1},
      {"3-byte character, 2 before", "\xE4\xB8\xADz", 2, 2},
      {"4-byte character, 1 before", "\xF0\x9F\x98\x80z", 1, 1},
      {"4-byte character, 2 before", "\xF0\x9F\x98\x80z", 2, 2},
      {"4-byte character, 3 before", "\xF0\x9F\x98\x80z", 3, 3},
      {"whole character before", "\xE4\xB8\xADz", 3, 0},
      {"Windows-1252 e acute", "\xE9zzz", 1, 0},
      {"Windows-1252 e acute, quote", "\xE9\x93zz", 2, 0},
      {"Windows-1252 e acute before a quote", "\xE9\x93zz", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = std::string(kDocSourceMostBytes - c.nBefore, 'a') + c.atCut + "tail";
    size_t nShown = 0;
    const CString head = DocSourceHead(page.data(), page.size(), &nShown);
    EXPECT_EQ(nShown, kDocSourceMostBytes - c.nLeftOut);
    EXPECT_TRUE(std::string(head.c_str(), static_cast<size_t>(head.GetLength())) == page.substr(0, nShown));
  }
}

}  // namespace
