/*
 * Checks that CMessageBoxScript catches AfxMessageBox, MessageBox and MessageBeep while an
 * instance is alive, and records each box's text, type, caption and prompt id along with each
 * beep. Queued answers are matched against each box in queue order, by text, by string id or as a
 * catch-all, and each is used once. A box that no answer matches is closed with its default button
 * and marked as unscripted. When scripts nest, the innermost one gets the calls. The last test
 * uses no script, so a real QMessageBox shows, and a timer answers it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"

namespace {

// The framework's "Please enter an integer." text.
constexpr UINT kParseIntId = 61712;

TEST(MessageBoxTest, ScriptedAnswerReachesCallerAndTextIsRecorded) {
  CMessageBoxScript script;
  // The answer matches because the box text contains this fragment; the rest of the formatted text
  // does not need to match.
  script.AnswerText("already have a filter", IDNO);
  CString text;
  text.Format("You already have a filter criteria called %s.\nDo you want to save it?", "Junk");
  EXPECT_EQ(AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(script.Shown().size(), 1u);
  const CShownMessageBox& box = script.Shown()[0];
  EXPECT_STREQ(box.strText, text);
  EXPECT_EQ(box.nType, UINT(MB_YESNO | MB_ICONQUESTION));
  EXPECT_TRUE(box.bScripted);
  // Reaching zero shows that the matched answer was used up and not kept for later boxes.
  EXPECT_EQ(script.PendingAnswers(), 0);
}

TEST(MessageBoxTest, AnswerByStringIdShowsTheTableText) {
  CMessageBoxScript script;
  // Matching here is on the prompt id, and the recorded text is the string that the id resolves
  // to.
  script.AnswerId(kParseIntId, IDOK);
  EXPECT_EQ(AfxMessageBox(kParseIntId), IDOK);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_STREQ(script.Shown()[0].strText, "Please enter an integer.");
  EXPECT_EQ(script.Shown()[0].nIDPrompt, kParseIntId);
  EXPECT_TRUE(script.Shown()[0].bScripted);
}

TEST(MessageBoxTest, AnswersMatchInOrderAndAreUsedOnce) {
  CMessageBoxScript script;
  // The text answer is queued ahead of the catch-all, but it is skipped for a box that does not
  // contain its text and stays queued for a later box.
  script.AnswerText("second", IDCANCEL);
  script.Answer(IDRETRY);
  // The first box does not contain "second": the catch-all answers it.
  EXPECT_EQ(AfxMessageBox("first box", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(AfxMessageBox("the second box", MB_RETRYCANCEL), IDCANCEL);
  // Nothing left: the default button answers, and the box is marked.
  EXPECT_EQ(AfxMessageBox("third", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
  ASSERT_EQ(script.Shown().size(), 3u);
  // The third box got IDNO from MB_DEFBUTTON2 on a Yes/No/Cancel box, not from the script.
  EXPECT_FALSE(script.Shown()[2].bScripted);
}

// When AfxMessageBox gets no icon, it adds one by button set: OK types get an exclamation, Yes/No
// types get a question, and Retry/Cancel gets none. An icon the caller gives is kept.
TEST(MessageBoxTest, DefaultIconsAndCaptions) {
  struct Case {
    UINT nType;
    UINT nShown;
  };
  const Case cases[] = {
      {MB_OK, MB_OK | MB_ICONEXCLAMATION},
      {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
      {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
      {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
      {MB_RETRYCANCEL, MB_RETRYCANCEL},
      {MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP},
      {MB_YESNO | MB_ICONINFORMATION, MB_YESNO | MB_ICONINFORMATION},
  };
  for (const Case& c : cases) {
    // A new script for each case keeps the box of interest at index 0.
    CMessageBoxScript script;
    AfxMessageBox("text", c.nType);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].nType, c.nShown) << "type " << c.nType;
    EXPECT_FALSE(script.Shown()[0].strCaption.IsEmpty());
  }
  CMessageBoxScript script;
  // Plain MessageBox keeps its type with no added icon and uses the caller's caption.
  MessageBox(nullptr, "Please log on first!", "IRC Connection", MB_OK);
  MessageBox(nullptr, "plain", nullptr, MB_OK);
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[0].nType, UINT(MB_OK));
  EXPECT_STREQ(script.Shown()[0].strCaption, "IRC Connection");
  // A null caption is recorded as "Error".
  EXPECT_STREQ(script.Shown()[1].strCaption, "Error");
}

TEST(MessageBoxTest, BeepsAreRecordedAndScriptsNest) {
  CMessageBoxScript outer;
  MessageBeep(MB_OK);
  {
    CMessageBoxScript inner;
    inner.Answer(IDYES);
    MessageBeep(0xFFFFFFFF);
    EXPECT_EQ(AfxMessageBox("inner", MB_YESNO), IDYES);
    // The inner script took this beep, so the outer list below skips it.
    EXPECT_EQ(inner.Beeps(), std::vector<UINT>{0xFFFFFFFF});
  }
  MessageBeep(MB_ICONHAND);
  EXPECT_EQ(outer.Beeps(), (std::vector<UINT>{MB_OK, MB_ICONHAND}));
  // The box shown while the inner script was alive went to the inner script, not the outer one.
  EXPECT_TRUE(outer.Shown().empty());
}

TEST(MessageBoxTest, OnShowSeesTheBoxBeforeTheAnswerReturns) {
  CMessageBoxScript script;
  int seen = 0;
  // The callback runs during the AfxMessageBox call, before the answer comes back, so seen is
  // already 1 when the call returns.
  script.OnShow([&](const CShownMessageBox& box) {
    ++seen;
    EXPECT_STREQ(box.strText, "Connection failed.");
  });
  script.Answer(IDOK);
  EXPECT_EQ(AfxMessageBox("Connection failed.", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(seen, 1);
}

// A theme that puts icons on the standard buttons of dialogs.
class CIconButtonsStyle : public QProxyStyle {
 public:
  // Claims icons for dialog buttons and leaves every other hint to the base style.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

TEST(MessageBoxTest, ButtonsArePlainUnderAnyTheme) {
  // The application deletes the style it replaces.
  QString before = QApplication::style()->name();
  // The style is swapped before the box exists, so the box is built under it.
  QApplication::setStyle(new CIconButtonsStyle);
  std::vector<std::string> texts;
  bool anyIcon = false;
  QString title;
  // Looks at the box once it shows, then answers No.
  std::function<void()> answer = [&] {
    // This polls until a visible QMessageBox appears, because the box is created inside the
    // blocking AfxMessageBox call below.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) {
        texts.push_back(b->text().toStdString());
        if (!b->icon().isNull()) anyIcon = true;
      }
      box->button(QMessageBox::No)->click();
      return;
    }
    // The box is not up yet, so the lambda schedules itself again in 20 ms.
    QTimer::singleShot(20, answer);
  };
  // The timer must be armed before AfxMessageBox runs, because that call does not return until the
  // box is answered.
  QTimer::singleShot(20, answer);
  EXPECT_EQ(AfxMessageBox("Go on?", MB_YESNO | MB_ICONQUESTION), IDNO);
  // MB_YESNO must give exactly the Yes and No buttons.
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_FALSE(anyIcon);
  EXPECT_EQ(title.toStdString(), "Wendaro");
  // Restoring the style by name keeps later tests free of the icon style.
  QApplication::setStyle(before);
}

}  // namespace
