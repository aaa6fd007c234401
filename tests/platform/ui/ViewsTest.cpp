#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/EditView.h"
#include "platform/ui/FindReplaceDialog.h"
#include "platform/ui/FormView.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/RichEditView.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ThreadClock.h"
#include "tests/support/SendCommand.h"

namespace {

class CPlainDoc : public CDocument {
  DECLARE_DYNCREATE(CPlainDoc)
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

// A frame holding one view of a document, as a template would make it.
class ViewHost {
 public:
  explicit ViewHost(CRuntimeClass* pViewClass) {
    m_pFrame = new CFrameWnd;
    EXPECT_TRUE(m_pFrame->Create(nullptr, "Views", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 360)));
    CCreateContext context;
    context.m_pCurrentDoc = m_pDoc;
    context.m_pNewViewClass = pViewClass;
    m_pView = static_cast<CView*>(pViewClass->CreateObject());
    EXPECT_TRUE(m_pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 400, 300), m_pFrame,
                                AFX_IDW_PANE_FIRST, &context));
    m_pFrame->SetActiveView(m_pView);
    m_pFrame->ShowWindow(SW_SHOW);
    m_pView->OnInitialUpdate();
  }
  ~ViewHost() {
    if (IsWindow(m_pFrame->m_hWnd)) m_pFrame->DestroyWindow();
  }
  template <class V>
  V* View() const {
    return static_cast<V*>(m_pView);
  }
  void Command(UINT nID) { EXPECT_TRUE(testsupport::SendCommand(*m_pView, nID)); }

  // Deletes itself with its last view.
  CPlainDoc* m_pDoc = new CPlainDoc;
  CFrameWnd* m_pFrame = nullptr;
  CView* m_pView = nullptr;
};

CString TextOf(const CWnd* pWnd) {
  CString s;
  pWnd->GetWindowText(s);
  return s;
}

TEST(EditView, TextLinesSelectionAndTheEditCommands) {
  ViewHost host(RUNTIME_CLASS(CEditView));
  auto* view = host.View<CEditView>();
  CEdit& edit = view->GetEditCtrl();
  ASSERT_EQ(edit.m_hWnd, view->m_hWnd);

  view->SetWindowText("one\r\ntwo\r\nthree");
  EXPECT_EQ(view->GetBufferLength(), 15u);
  EXPECT_EQ(edit.GetLineCount(), 3);
  EXPECT_EQ(edit.LineIndex(2), 10);
  host.m_pDoc->SetModifiedFlag(FALSE);

  edit.SetSel(5, 8);
  CString sel;
  view->GetSelectedText(sel);
  EXPECT_STREQ(sel.c_str(), "two");

  // A change made through the view marks the document modified.
  host.Command(ID_EDIT_CLEAR);
  EXPECT_STREQ(TextOf(view).c_str(), "one\r\n\r\nthree");
  EXPECT_TRUE(host.m_pDoc->IsModified());

  host.Command(ID_EDIT_UNDO);
  EXPECT_STREQ(TextOf(view).c_str(), "one\r\ntwo\r\nthree");
  host.Command(ID_EDIT_SELECT_ALL);
  int nStart = -1, nEnd = -1;
  edit.GetSel(nStart, nEnd);
  EXPECT_EQ(nStart, 0);
  EXPECT_EQ(nEnd, 15);

  // Appending at the end without undo, as an output pane does.
  int last = edit.LineIndex(edit.GetLineCount() - 1);
  int end = last + edit.LineLength(last);
  edit.SetSel(end, end, TRUE);
  edit.ReplaceSel("\r\nfour");
  EXPECT_STREQ(TextOf(view).c_str(), "one\r\ntwo\r\nthree\r\nfour");
}

TEST(EditView, ReadOnlyViewDisablesTheChangingCommands) {
  ViewHost host(RUNTIME_CLASS(CEditView));
  auto* view = host.View<CEditView>();
  view->SetWindowText("text");
  view->GetEditCtrl().SetSel(0, 4);
  view->GetEditCtrl().SetReadOnly(TRUE);
  struct Case {
    UINT nID;
    bool enabled;
  } cases[] = {
      {ID_EDIT_COPY, true}, {ID_EDIT_CUT, false}, {ID_EDIT_CLEAR, false}, {ID_EDIT_SELECT_ALL, true}};
  for (const Case& c : cases) {
    struct Probe : CCmdUI {
      BOOL enabled = TRUE;
      void Enable(BOOL b) override {
        enabled = b;
        m_bEnableChanged = TRUE;
      }
    } probe;
    probe.m_nID = c.nID;
    ASSERT_TRUE(view->OnCmdMsg(c.nID, CN_UPDATE_COMMAND_UI, &probe, nullptr)) << c.nID;
    EXPECT_EQ(probe.enabled != FALSE, c.enabled) << c.nID;
  }
}

TEST(EditView, SerializeRawRoundTripsTheBytes) {
  ViewHost host(RUNTIME_CLASS(CEditView));
  auto* view = host.View<CEditView>();
  view->SetWindowText("line 1\r\nline 2 \xC3\xA9t\xC3\xA9\r\n");
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    view->SerializeRaw(ar);
  }
  EXPECT_EQ(file.GetLength(), 22u);
  view->SetWindowText("");
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    view->SerializeRaw(ar);
  }
  EXPECT_STREQ(TextOf(view).c_str(), "line 1\r\nline 2 \xC3\xA9t\xC3\xA9\r\n");
}

// An output pane that notes the user's scrolling, as a chat pane does.
class CScrollNoteView : public CEditView {
  DECLARE_DYNCREATE(CScrollNoteView)

 public:
  std::vector<UINT> m_codes;
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    m_codes.push_back(nSBCode);
    CEditView::OnVScroll(nSBCode, nPos, pScrollBar);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CScrollNoteView, CEditView)
BEGIN_MESSAGE_MAP(CScrollNoteView, CEditView)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST(EditView, ScrollingByTheUserAndByMessageReachesTheView) {
  ViewHost host(RUNTIME_CLASS(CScrollNoteView));
  auto* view = host.View<CScrollNoteView>();
  CString text;
  for (int i = 0; i < 200; ++i) text += "a line of output\r\n";
  view->SetWindowText(text);
  QApplication::processEvents();
  auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(view->m_hWnd));
  ASSERT_NE(area, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 10);
  bar->setValue(0);

  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view->m_codes, std::vector<UINT>{SB_LINEDOWN});
  EXPECT_EQ(view->GetEditCtrl().GetFirstVisibleLine(), 1);

  view->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(view->m_codes, (std::vector<UINT>{SB_LINEDOWN, SB_BOTTOM}));
  EXPECT_EQ(bar->value(), bar->maximum());
}

// The wheel scrolls an edit view without a scroll message, as the
// platform's edit does; the parent hears of it through EN_VSCROLL once the
// view has moved, and the edit's own scroll bar answers GetScrollInfo. An
// append that moves the view is no user's scrolling.
class CWheelNoteView : public CScrollNoteView {
  DECLARE_DYNCREATE(CWheelNoteView)

 public:
  std::vector<int> m_scrolled;  // the view's position at each EN_VSCROLL
  afx_msg BOOL OnScrolled() {
    m_scrolled.push_back(GetScrollPos(SB_VERT));
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CWheelNoteView, CScrollNoteView)
BEGIN_MESSAGE_MAP(CWheelNoteView, CScrollNoteView)
ON_CONTROL_REFLECT_EX(EN_VSCROLL, OnScrolled)
END_MESSAGE_MAP()

TEST(EditView, TheWheelScrollsWithoutAScrollMessageAndTheParentHearsOfIt) {
  ViewHost host(RUNTIME_CLASS(CWheelNoteView));
  auto* view = host.View<CWheelNoteView>();
  CString text;
  for (int i = 0; i < 200; ++i) text += "a line of output\r\n";
  view->SetWindowText(text);
  QApplication::processEvents();
  QScrollBar* bar =
      qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(view->m_hWnd))->verticalScrollBar();
  bar->setValue(bar->maximum());
  view->m_scrolled.clear();
  AfxSimulateWheel(view->m_hWnd, POINT{50, 50}, 120);
  EXPECT_TRUE(view->m_codes.empty());
  ASSERT_EQ(view->m_scrolled.size(), 1u);
  EXPECT_EQ(view->m_scrolled[0], bar->value());
  EXPECT_LT(bar->value(), bar->maximum());
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  ASSERT_TRUE(view->GetScrollInfo(SB_VERT, &si, SIF_ALL));
  EXPECT_EQ(si.nPos, bar->value());
  EXPECT_EQ(si.nMax - static_cast<int>(si.nPage) + 1, bar->maximum());
  EXPECT_EQ(view->GetScrollLimit(SB_VERT), bar->maximum());
  // The program's own append moves the view, unheard.
  CEdit& edit = view->GetEditCtrl();
  const int nEnd = view->GetWindowTextLength();
  const int nBefore = bar->value();
  edit.SetSel(nEnd, nEnd);
  edit.ReplaceSel("one more\r\n");
  EXPECT_GT(bar->value(), nBefore);
  EXPECT_EQ(view->m_scrolled.size(), 1u);
}

struct FindCase {
  const char* what;
  BOOL bCase;
  BOOL bWord;
  BOOL bNext;
  std::vector<std::pair<long, long>> hits;  // successive selections
};

TEST(RichEditView, FindSelectsEachMatchAndWrapsRound) {
  ViewHost host(RUNTIME_CLASS(CRichEditView));
  auto* view = host.View<CRichEditView>();
  CRichEditCtrl& ctrl = view->GetRichEditCtrl();
  view->SetWindowText("Alpha beta alphabet\r\nBETA beta.");
  const FindCase cases[] = {
      {"beta", FALSE, FALSE, TRUE, {{6, 10}, {21, 25}, {26, 30}, {6, 10}}},
      {"beta", TRUE, FALSE, TRUE, {{6, 10}, {26, 30}, {6, 10}}},
      {"alpha", FALSE, TRUE, TRUE, {{0, 5}, {0, 5}}},
      {"alpha", FALSE, FALSE, TRUE, {{0, 5}, {11, 16}, {0, 5}}},
      {"beta", FALSE, FALSE, FALSE, {{26, 30}, {21, 25}, {6, 10}, {26, 30}}},
  };
  for (const FindCase& c : cases) {
    ctrl.SetSel(0, 0);
    for (const auto& hit : c.hits) {
      ASSERT_TRUE(view->FindText(c.what, c.bCase, c.bWord, c.bNext)) << c.what;
      long s = -1, e = -1;
      ctrl.GetSel(s, e);
      EXPECT_EQ(s, hit.first) << c.what << " case " << c.bCase << " word " << c.bWord << " next " << c.bNext;
      EXPECT_EQ(e, hit.second) << c.what;
    }
  }
  // No match: FALSE and the selection stays.
  ctrl.SetSel(2, 4);
  EXPECT_FALSE(view->FindText("gamma", FALSE, FALSE, TRUE));
  EXPECT_FALSE(view->FindText("BETA.", TRUE, TRUE, TRUE));
  long s = -1, e = -1;
  ctrl.GetSel(s, e);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 4);
}

// Find Next goes on past a match that starts with a character of several
// bytes, either way: one byte past its start is inside it.
TEST(RichEditView, FindGoesOnPastAMatchThatStartsBeyondAscii) {
  ViewHost host(RUNTIME_CLASS(CRichEditView));
  auto* view = host.View<CRichEditView>();
  CRichEditCtrl& ctrl = view->GetRichEditCtrl();
  // "été", U+1F600 and again, each after a blank; then the same behind a
  // long run of text, where positions come from the control's cache.
  const std::string words = "\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80 \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80";
  const FindCase cases[] = {
      {"\xc3\xa9t\xc3\xa9", FALSE, FALSE, TRUE, {{0, 5}, {11, 16}, {0, 5}}},
      {"\xf0\x9f\x98\x80", FALSE, FALSE, TRUE, {{6, 10}, {17, 21}, {6, 10}}},
      {"\xc3\xa9t\xc3\xa9", FALSE, FALSE, FALSE, {{11, 16}, {0, 5}, {11, 16}}},
      {"\xf0\x9f\x98\x80", FALSE, FALSE, FALSE, {{17, 21}, {6, 10}, {17, 21}}},
  };
  for (const long lead : {0L, 3000L}) {
    view->SetWindowText((std::string(static_cast<size_t>(lead), 'a') + words).c_str());
    for (const FindCase& c : cases) {
      ctrl.SetSel(0, 0);
      for (const auto& hit : c.hits) {
        ASSERT_TRUE(view->FindText(c.what, c.bCase, c.bWord, c.bNext)) << c.what;
        long s = -1, e = -1;
        ctrl.GetSel(s, e);
        // Fatal: searching back from a match found again never ended.
        ASSERT_EQ(std::make_pair(s, e), std::make_pair(hit.first + lead, hit.second + lead))
            << c.what << " next " << c.bNext << " lead " << lead;
      }
    }
  }
}

TEST(RichEditView, FindDialogSearchesTheViewAndClosesWithIt) {
  CMessageBoxScript boxes;
  ViewHost host(RUNTIME_CLASS(CRichEditView));
  auto* view = host.View<CRichEditView>();
  view->SetWindowText("one two\r\nthree two");
  host.Command(ID_EDIT_FIND);
  CFindReplaceDialog* dlg = view->GetFindDialog();
  ASSERT_NE(dlg, nullptr);
  HWND hDlg = dlg->m_hWnd;
  ASSERT_TRUE(IsWindow(hDlg));
  dlg->SetDlgItemText(IDC_FIND_WHAT, "two");
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  long s = -1, e = -1;
  view->GetRichEditCtrl().GetSel(s, e);
  EXPECT_EQ(s, 4);
  EXPECT_EQ(e, 7);
  // Find Next from the menu repeats the search.
  host.Command(ID_EDIT_REPEAT);
  view->GetRichEditCtrl().GetSel(s, e);
  EXPECT_EQ(s, 15);
  EXPECT_EQ(e, 18);
  // Nothing found: a beep, no box.
  dlg->SetDlgItemText(IDC_FIND_WHAT, "four");
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(boxes.Beeps().size(), 1u);
  EXPECT_TRUE(boxes.Shown().empty());

  host.m_pFrame->DestroyWindow();
  EXPECT_FALSE(IsWindow(hDlg));
}

TEST(RichEditView, CharacterFormatsReadOnlyAndStreamingOutText) {
  ViewHost host(RUNTIME_CLASS(CRichEditView));
  auto* view = host.View<CRichEditView>();
  CRichEditCtrl& ctrl = view->GetRichEditCtrl();
  ctrl.ReplaceSel("Subject: hi\r\n");
  ctrl.SetSel(0, 8);
  CHARFORMAT cf{};
  cf.dwMask = CFM_BOLD | CFM_COLOR;
  cf.dwEffects = CFE_BOLD;
  cf.crTextColor = RGB(0, 0, 255);
  view->SetCharFormat(cf);
  ctrl.SetSel(1, 3);
  CHARFORMAT& got = view->GetCharFormatSelection();
  EXPECT_TRUE(got.dwEffects & CFE_BOLD);
  EXPECT_EQ(got.crTextColor, RGB(0, 0, 255));
  ctrl.SetSel(9, 11);
  EXPECT_FALSE(view->GetCharFormatSelection().dwEffects & CFE_BOLD);

  ctrl.SetSel(ctrl.GetTextLength(), ctrl.GetTextLength());
  ctrl.ReplaceSel("body line\r\n");
  EXPECT_EQ(ctrl.GetLineCount(), 3);
  EXPECT_EQ(ctrl.LineIndex(1), 13);
  EXPECT_EQ(ctrl.LineLength(13), 9);
  ctrl.SetReadOnly(TRUE);
  EXPECT_TRUE(view->GetStyle() & ES_READONLY);

  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    view->Serialize(ar);
  }
  file.SeekToBegin();
  std::string bytes(file.GetLength(), '\0');
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  EXPECT_EQ(bytes, "Subject: hi\r\nbody line\r\n");

  view->DeleteContents();
  EXPECT_EQ(ctrl.GetTextLength(), 0);
  EXPECT_FALSE(ctrl.CanUndo());
}

// A text with formatted runs goes in at once; run offsets are bytes of the
// text as given, whether it is ASCII, UTF-8 or Windows-1252.
TEST(RichEditView, RunsFormatTheirBytesOfTheInsertedText) {
  struct Case {
    const char* before;  // already in the control, the caret after it
    const char* text;
    LONG start, end;   // the run
    const char* bold;  // the text it covers, as the control gives it back
  } cases[] = {
      {"", "ab\r\nxcdy\r\nef", 5, 7, "cd"},
      {"", "ab\rxcdy\nef", 4, 6, "cd"},
      {"", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80xz\r\nyz", 2, 5, "\xE2\x82\xAC"},
      {"", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80xz\r\nyz", 9, 10, "x"},
      {"", "caf\xE9 au lait", 5, 7, "au"},
      {"head\r\n", "one two", 4, 7, "two"},
  };
  for (const Case& c : cases) {
    ViewHost host(RUNTIME_CLASS(CRichEditView));
    CRichEditCtrl& ctrl = host.View<CRichEditView>()->GetRichEditCtrl();
    ctrl.ReplaceSel(c.before);
    RICHTEXTRUN run{};
    run.chrg = CHARRANGE{c.start, c.end};
    run.cf.cbSize = sizeof run.cf;
    run.cf.dwMask = CFM_BOLD;
    run.cf.dwEffects = CFE_BOLD;
    ctrl.ReplaceSel(c.text, &run, 1);
    const std::string shown = TextOf(&ctrl).str();
    const size_t at = shown.find(c.bold);
    ASSERT_NE(at, std::string::npos) << c.text;
    auto bold = [&](size_t from, size_t to) {
      CHARFORMAT cf{};
      cf.cbSize = sizeof cf;
      ctrl.SetSel(static_cast<long>(from), static_cast<long>(to));
      ctrl.GetSelectionCharFormat(cf);
      return (cf.dwEffects & CFE_BOLD) != 0;
    };
    // The format asked for is the one before the selection's end: the
    // first and last characters, and those on either side of the run.
    auto charAt = [&](size_t i) {
      const auto lead = static_cast<unsigned char>(shown[i]);
      return i + (lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1);
    };
    const size_t end = at + std::strlen(c.bold);
    EXPECT_TRUE(bold(at, charAt(at))) << c.text;
    EXPECT_TRUE(bold(at, end)) << c.text;
    if (at > 0) {
      EXPECT_FALSE(bold(at - 1, at)) << c.text;
    }
    if (end < shown.size()) {
      EXPECT_FALSE(bold(end, charAt(end))) << c.text;
    }
  }
}

// Overlapping runs: a later one merges over an earlier one.
TEST(RichEditView, AnOverlappingRunMergesOverTheEarlierOne) {
  ViewHost host(RUNTIME_CLASS(CRichEditView));
  CRichEditCtrl& ctrl = host.View<CRichEditView>()->GetRichEditCtrl();
  RICHTEXTRUN runs[2]{};
  runs[0].chrg = CHARRANGE{1, 5};
  runs[0].cf.dwMask = CFM_BOLD;
  runs[0].cf.dwEffects = CFE_BOLD;
  runs[1].chrg = CHARRANGE{3, 7};
  runs[1].cf.dwMask = CFM_UNDERLINE;
  runs[1].cf.dwEffects = CFE_UNDERLINE;
  ctrl.ReplaceSel("abcdefgh", runs, 2);
  auto effects = [&](long at) {
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    ctrl.SetSel(at, at + 1);
    ctrl.GetSelectionCharFormat(cf);
    return cf.dwEffects & (CFE_BOLD | CFE_UNDERLINE);
  };
  const DWORD expected[] = {
      0, CFE_BOLD, CFE_BOLD, CFE_BOLD | CFE_UNDERLINE, CFE_BOLD | CFE_UNDERLINE, CFE_UNDERLINE, CFE_UNDERLINE,
      0};
  for (long at = 0; at < 8; ++at) EXPECT_EQ(effects(at), expected[at]) << at;
}

// A view that takes clicks and the cursor itself, as a link pane does.
class CClickView : public CRichEditView {
  DECLARE_DYNCREATE(CClickView)

 public:
  std::vector<CPoint> m_clicks;
  int m_nSetCursor = 0;
  afx_msg void OnLButtonDown(UINT, CPoint point) { m_clicks.push_back(point); }
  afx_msg BOOL OnSetCursor(CWnd*, UINT nHitTest, UINT) {
    if (nHitTest == HTCLIENT) ++m_nSetCursor;
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CClickView, CRichEditView)
BEGIN_MESSAGE_MAP(CClickView, CRichEditView)
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

TEST(RichEditView, ClicksOnTheTextReachTheViewsHandlers) {
  ViewHost host(RUNTIME_CLASS(CClickView));
  auto* view = host.View<CClickView>();
  view->SetWindowText("http://example.org/");
  auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(view->m_hWnd));
  ASSERT_NE(area, nullptr);
  QWidget* text = area->viewport();
  QPoint at(12, 5);
  QMouseEvent move(QEvent::MouseMove, at, text->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(text, &move);
  EXPECT_EQ(view->m_nSetCursor, 1);
  EXPECT_EQ(text->cursor().shape(), Qt::PointingHandCursor);
  QMouseEvent press(QEvent::MouseButtonPress, at, text->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(text, &press);
  ASSERT_EQ(view->m_clicks.size(), 1u);
  EXPECT_EQ(view->m_clicks[0], CPoint(12, 5));
}

// A form with a text, a number and a check box.
class CTestForm : public CFormView {
  DECLARE_DYNCREATE(CTestForm)

 public:
  CTestForm() : CFormView("formtest") {}
  CString m_strName = "Ada";
  int m_nCount = 3;
  int m_bFlag = 1;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 1001, m_strName);
    DDV_MaxChars(pDX, m_strName, 8);
    DDX_Text(pDX, 1002, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 1, 10);
    DDX_Check(pDX, 1003, m_bFlag);
  }
};
IMPLEMENT_DYNCREATE(CTestForm, CFormView)

class FormViewTest : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetDialogTemplateDir(testsupport::FixturePath("ui").c_str()); }
  void TearDown() override { AfxSetDialogTemplateDir(nullptr); }
};

TEST_F(FormViewTest, ControlsComeFromTheTemplateAndDataRoundTrips) {
  ViewHost host(RUNTIME_CLASS(CTestForm));
  auto* form = host.View<CTestForm>();
  CWnd* name = form->GetDlgItem(1001);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetParent(), form);
  CRect rc;
  name->GetWindowRect(&rc);
  form->ScreenToClient(&rc);
  EXPECT_EQ(rc, CRect(100, 10, 300, 32));

  // The first update loaded the members.
  EXPECT_STREQ(TextOf(name).c_str(), "Ada");
  EXPECT_STREQ(TextOf(form->GetDlgItem(1002)).c_str(), "3");
  EXPECT_EQ(form->IsDlgButtonChecked(1003), 1u);

  name->SetWindowText("Grace");
  form->SetDlgItemText(1002, "7");
  form->CheckDlgButton(1003, 0);
  ASSERT_TRUE(form->UpdateData(TRUE));
  EXPECT_STREQ(form->m_strName.c_str(), "Grace");
  EXPECT_EQ(form->m_nCount, 7);
  EXPECT_EQ(form->m_bFlag, 0);

  // A value out of range is refused with the framework's message; the
  // members keep what the last good exchange gave them up to that field.
  CMessageBoxScript boxes;
  form->SetDlgItemText(1002, "11");
  EXPECT_FALSE(form->UpdateData(TRUE));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(form->m_nCount, 11);
  EXPECT_EQ(form->m_bFlag, 0);
}

TEST_F(FormViewTest, MissingTemplateFailsTheCreation) {
  class CNoForm : public CFormView {
   public:
    CNoForm() : CFormView("no-such-form") {}
  };
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Views", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  CNoForm form;
  EXPECT_FALSE(
      form.Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 100, 100), frame, AFX_IDW_PANE_FIRST));
  EXPECT_EQ(form.m_hWnd, nullptr);
  frame->DestroyWindow();
}

}  // namespace

namespace {

TEST(WindowFont, SetFontReachesTheControlAndGetFontGivesItBack) {
  ViewHost host(RUNTIME_CLASS(CEditView));
  auto* view = host.View<CEditView>();
  CFont font;
  LOGFONT lf{};
  lf.lfHeight = -13;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "Courier New");
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  view->SetFont(&font);
  EXPECT_EQ(view->GetFont(), &font);
  QWidget* w = AfxWidgetFromHandle(view->m_hWnd);
  EXPECT_EQ(w->font().family(), QString("Liberation Mono"));
  EXPECT_EQ(w->font().pixelSize(), 13);
  EXPECT_TRUE(w->font().bold());
  view->SetFont(nullptr);
  EXPECT_EQ(view->GetFont(), nullptr);
  EXPECT_EQ(w->font().family(), QApplication::font().family());
}

}  // namespace

namespace {

// Lines are the rows the window shows, as the platform's edits count them:
// a paragraph wrapped at the window's edge gives a line per row.
TEST(RichEditView, WrappedParagraphsCountALinePerRowAndCharactersHavePlaces) {
  ViewHost host(RUNTIME_CLASS(CRichEditView));
  auto* view = host.View<CRichEditView>();
  view->MoveWindow(0, 0, 160, 300);
  QApplication::processEvents();
  CRichEditCtrl& ctrl = view->GetRichEditCtrl();
  CString para;
  for (int i = 0; i < 12; ++i) para += "word ";
  view->SetWindowText("Head\r\n" + para + "\r\nTail");
  QApplication::processEvents();
  int lines = ctrl.GetLineCount();
  ASSERT_GT(lines, 4) << "the paragraph wraps";
  EXPECT_EQ(ctrl.LineIndex(1), 6);
  // The rows of the paragraph follow each other without gaps, and each
  // row's text reads back through GetLine.
  int at = 6;
  std::string joined;
  for (int line = 1; line < lines - 1; ++line) {
    EXPECT_EQ(ctrl.LineIndex(line), at) << line;
    EXPECT_EQ(ctrl.LineFromChar(at), line);
    int len = ctrl.LineLength(at);
    ASSERT_GT(len, 0);
    char buf[256];
    int n = ctrl.GetLine(line, buf, sizeof buf);
    joined.append(buf, n);
    at += len;
  }
  EXPECT_EQ(joined, std::string(para.c_str()));
  EXPECT_EQ(ctrl.LineIndex(lines - 1), at + 2);  // after the paragraph's CR LF
  // All rows at once give the same texts.
  std::vector<CString> rows = AfxEditDisplayLines(view->m_hWnd);
  ASSERT_EQ(static_cast<int>(rows.size()), lines);
  EXPECT_STREQ(rows.front(), "Head");
  EXPECT_STREQ(rows.back(), "Tail");
  std::string rowsJoined;
  for (int line = 1; line < lines - 1; ++line) rowsJoined += rows[static_cast<size_t>(line)].str();
  EXPECT_EQ(rowsJoined, joined);

  // Each row starts lower than the one before; a point maps back to its
  // character.
  int lastY = -1;
  for (int line = 0; line < lines; ++line) {
    CPoint p = ctrl.GetCharPos(ctrl.LineIndex(line));
    EXPECT_GT(p.y, lastY) << line;
    lastY = p.y;
    EXPECT_EQ(ctrl.CharFromPos(CPoint(p.x + 1, p.y + 2)), ctrl.LineIndex(line)) << line;
  }

  // Scrolling by lines brings that line to the top.
  view->MoveWindow(0, 0, 160, 40);
  QApplication::processEvents();
  ctrl.LineScroll(2);
  EXPECT_EQ(ctrl.GetFirstVisibleLine(), 2);
}

// Once a text is laid out, a click in the middle of one word of 4 MB and
// the caret's place there (asked for, and drawn as it blinks) cost about
// what they cost in the middle of 4 MB of short lines, on this thread's
// clock: the word is not read whole again for each of them.
TEST(RichEditView, AClickAndTheCaretInAVeryLongWordCostWhatTheyCostInLines) {
  ViewHost host(RUNTIME_CLASS(CRichEditView));
  auto* view = host.View<CRichEditView>();
  CRichEditCtrl& ctrl = view->GetRichEditCtrl();
  auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(view->m_hWnd));
  ASSERT_NE(area, nullptr);
  QWidget* text = area->viewport();
  const size_t nBytes = 4 << 20;
  std::string lines;
  while (lines.size() < nBytes) lines += testsupport::OneLongWord(70) + "\r\n";
  struct Cost {
    double clicks = 0, carets = 0;
  };
  auto cost = [&](const std::string& body) {
    view->SetWindowText(body.c_str());
    const long mid = static_cast<long>(body.size() / 2) + 1;
    // The middle brought into view, which lays the text out to there.
    CPoint p = ctrl.GetCharPos(mid);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + p.y - 100);
    QApplication::processEvents();
    p = ctrl.GetCharPos(mid);
    EXPECT_EQ(p.y, 100);
    Cost c;
    for (int i = 0; i < 3; ++i) {
      double start = testsupport::ThreadUserSeconds();
      const QPoint at(p.x + 1, p.y + 2);
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, text->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(text, &e);
      }
      c.clicks += testsupport::ThreadUserSeconds() - start;
      long s = -1, e = -1;
      ctrl.GetSel(s, e);
      EXPECT_EQ(s, mid);
      EXPECT_EQ(e, mid);
      // The caret drawn, asked for where it blinks, and drawn again.
      const QRect caret(p.x - 20, p.y - 20, 40, 40);
      start = testsupport::ThreadUserSeconds();
      text->repaint(caret);
      EXPECT_EQ(ctrl.GetCharPos(mid), p);
      text->repaint(caret);
      c.carets += testsupport::ThreadUserSeconds() - start;
    }
    return c;
  };
  const Cost inLines = cost(lines);
  const Cost inOneWord = cost(testsupport::OneLongWord(nBytes));
  EXPECT_LT(inOneWord.clicks, 4 * inLines.clicks + 0.02) << "3 clicks, in seconds";
  EXPECT_LT(inOneWord.carets, 4 * inLines.carets + 0.02) << "3 caret places, in seconds";
}

// An output pane: text added at the end of a read-only edit scrolls into
// view, and stays in view when the pane gets smaller (a Tile).
TEST(EditView, AReadOnlyPaneKeepsItsNewestLineInView) {
  ViewHost host(RUNTIME_CLASS(CEditView));
  auto* view = host.View<CEditView>();
  CEdit& edit = view->GetEditCtrl();
  edit.SetReadOnly(TRUE);
  auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(view->m_hWnd));
  ASSERT_NE(area, nullptr);
  auto newestShown = [&](const char* pszNewest) {
    QApplication::processEvents();
    CString text;
    view->GetWindowText(text);
    CPoint at = edit.PosFromChar(static_cast<UINT>(text.Find(pszNewest)));
    CRect client;
    view->GetClientRect(&client);
    const QScrollBar* bar = area->verticalScrollBar();
    // The thumb at the end of its track (the empty row after the last line
    // break may lie just below).
    return client.PtInRect(at) && bar->maximum() > 0 && bar->value() >= bar->maximum() - 1;
  };
  CString line;
  for (int i = 0; i < 100; ++i) {
    const int nEnd = view->GetWindowTextLength();
    edit.SetSel(nEnd, nEnd, TRUE);
    line.Format("line %d\r\n", i);
    edit.ReplaceSel(line);
  }
  EXPECT_TRUE(newestShown("line 99"));
  view->MoveWindow(0, 0, 400, 90);
  EXPECT_TRUE(newestShown("line 99"));
  view->MoveWindow(0, 0, 300, 200);
  EXPECT_TRUE(newestShown("line 99"));
}

// A read-only pane whose few lines all fitted, made smaller at once or in
// two steps (the first leaving the newest line in view with the view still
// at the top): an output pane that grows at its end shows its newest line,
// any other its first one.
TEST(EditView, AReadOnlyPaneWhoseLinesFittedKeepsTheEndItFollows) {
  for (const bool bFollowsEnd : {false, true}) {
    for (const bool bTwoSteps : {false, true}) {
      SCOPED_TRACE(std::string(bFollowsEnd ? "an output pane" : "a read-only pane") +
                   (bTwoSteps ? ", in two steps" : ", at once"));
      ViewHost host(RUNTIME_CLASS(CEditView));
      auto* view = host.View<CEditView>();
      CEdit& edit = view->GetEditCtrl();
      edit.SetReadOnly(TRUE);
      if (bFollowsEnd) AfxEditFollowEnd(view->m_hWnd);
      view->MoveWindow(0, 0, 300, 200);
      for (int i = 0; i < 5; ++i) {
        const int nEnd = view->GetWindowTextLength();
        edit.SetSel(nEnd, nEnd, TRUE);
        edit.ReplaceSel(i == 0 ? "first line\r\n" : i == 4 ? "newest line\r\n" : "a line\r\n");
      }
      QApplication::processEvents();
      auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(view->m_hWnd));
      ASSERT_NE(area, nullptr);
      ASSERT_EQ(area->verticalScrollBar()->maximum(), 0) << "the lines fit";
      const int nRow = area->fontMetrics().lineSpacing();
      // Five lines and the empty row after the last line break: a pane a
      // little over six rows high has them all but the bar a step short.
      if (bTwoSteps) {
        view->MoveWindow(0, 0, 300, 6 * nRow + 1);
        QApplication::processEvents();
      }
      view->MoveWindow(0, 0, 300, 3 * nRow);
      QApplication::processEvents();
      CString text;
      view->GetWindowText(text);
      CRect client;
      view->GetClientRect(&client);
      const bool bFirst = client.PtInRect(edit.PosFromChar(static_cast<UINT>(text.Find("first line"))));
      const bool bNewest = client.PtInRect(edit.PosFromChar(static_cast<UINT>(text.Find("newest line"))));
      EXPECT_EQ(bFirst, !bFollowsEnd);
      EXPECT_EQ(bNewest, bFollowsEnd);
    }
  }
}

TEST(EditView, PositionsOfCharactersAndTheCharacterAtAPoint) {
  ViewHost host(RUNTIME_CLASS(CEditView));
  auto* view = host.View<CEditView>();
  CEdit& edit = view->GetEditCtrl();
  view->SetWindowText("abc\r\ndef");
  QApplication::processEvents();
  CPoint a = edit.PosFromChar(0);
  CPoint d = edit.PosFromChar(5);
  CPoint c = edit.PosFromChar(2);
  EXPECT_GT(d.y, a.y);
  EXPECT_GT(c.x, a.x);
  EXPECT_EQ(edit.PosFromChar(99), CPoint(-1, -1));
  int hit = edit.CharFromPos(CPoint(d.x + 1, d.y + 2));
  EXPECT_EQ(LOWORD(hit), 5);
  EXPECT_EQ(HIWORD(hit), 1);
}

}  // namespace

namespace {

class CBarFrame : public CFrameWnd {
 public:
  CDialogBar m_wndBar;
  int m_nSent = 0;
  afx_msg void OnSend() { ++m_nSent; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
ON_COMMAND(1002, OnSend)
END_MESSAGE_MAP()

// Dialog bars load their templates from the same place.
using DialogBarTest = FormViewTest;

TEST_F(DialogBarTest, ControlsWorkAndTheirCommandsReachTheFrame) {
  auto* frame = new CBarFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Compose", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300)));
  ASSERT_TRUE(frame->m_wndBar.Create(frame, "bartest", CBRS_TOP | WS_VISIBLE, 500));
  frame->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  CDialogBar& bar = frame->m_wndBar;
  EXPECT_EQ(bar.m_sizeDefault.cy, 40);
  ASSERT_NE(bar.GetDlgItem(1001), nullptr);

  // The idle update greys only the push button nobody handles.
  bar.OnUpdateCmdUI(frame, TRUE);
  struct Case {
    int nID;
    bool enabled;
  } cases[] = {{1001, true}, {1002, true}, {1003, true}, {1004, false}};
  for (const Case& c : cases)
    EXPECT_EQ(bar.GetDlgItem(c.nID)->IsWindowEnabled() != FALSE, c.enabled) << c.nID;

  bar.GetDlgItem(1002)->SendMessage(BM_CLICK);
  EXPECT_EQ(frame->m_nSent, 1);
  bar.SetDlgItemText(1001, "Hello");
  CString text;
  bar.GetDlgItemText(1001, text);
  EXPECT_STREQ(text.c_str(), "Hello");
  frame->DestroyWindow();
}

}  // namespace
