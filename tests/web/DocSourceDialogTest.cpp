#include <gtest/gtest.h>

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

}  // namespace
