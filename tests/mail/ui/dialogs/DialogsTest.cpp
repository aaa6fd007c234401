/*
 * Supports tests that drive modal dialogs. SetUp creates and shows a fake mail frame, installs the
 * fake document as the one the filter dialogs find, and starts a 10 ms thread timer. Tests queue
 * actions keyed by dialog title through WhenDialogShows or RunModal. DoModal blocks, so the timer
 * callback runs from the dialog's own message loop: it matches the active visible dialog's title
 * against the front of the queue and runs that action. The remaining helpers send controls the
 * same messages that user input would, and TearDown undoes SetUp in reverse order.
 */
#include "tests/mail/ui/dialogs/DialogsTest.h"

#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "tests/support/Pump.h"

namespace dialogstest {

// Compares names ignoring letter case and returns the first match, or null when none matches; the
// document keeps ownership.
CMailFolder* FakeDoc::FindFolder(const char* name) {
  for (auto& f : folders)
    if (f->GetName().CompareNoCase(name) == 0) return f.get();
  return nullptr;
}

// Appends without clearing, so out keeps whatever the caller put in it; the pointers stay owned by
// folders.
void FakeDoc::GetFolders(std::vector<CMailFolder*>& out) {
  for (auto& f : folders) out.push_back(f.get());
}

BEGIN_MESSAGE_MAP(CFakeMailFrame, CWnd)
ON_COMMAND(32914, OnFolderSetup)
END_MESSAGE_MAP()

void CFakeMailFrame::OnFolderSetup() {
  // The count goes up before the callback runs, so a test can see the command arrived even when no
  // callback is set.
  ++folderSetups;
  if (onFolderSetup) onFolderSetup();
}

namespace {

struct PendingAction {
  std::string title;
  std::function<void(CDialog&)> action;
  // The wait is timed from here. It is set when the entry is queued and reset when the entry
  // becomes the front, so each dialog gets the full wait counted from when the previous one was
  // handled.
  DWORD since;
};
// Only the front entry is ever compared, so dialogs must come up in the order their actions were
// queued.
std::deque<PendingAction> g_pending;
UINT_PTR g_timer = 0;

// A dialog that does not come up within this time is a failure; the one
// that is up is cancelled so that the test ends.
constexpr DWORD kWaitMs = 15000;

void CheckForDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (g_pending.empty()) return;
  HWND hActive = ::GetActiveWindow();
  // Only a window whose mapped object is a CDialog counts; for any other window the cast gives
  // null and only the timeout check runs.
  auto* pDlg = hActive ? dynamic_cast<CDialog*>(CWnd::FromHandle(hActive)) : nullptr;
  if (pDlg && pDlg->IsWindowVisible()) {
    CString title;
    pDlg->GetWindowText(title);
    if (title == g_pending.front().title.c_str()) {
      // The entry is moved out and popped before the action runs. The action usually ends this
      // dialog or opens a nested one, whose loop fires this timer again; if the entry were still
      // at the front, that re-entrant call would act on it twice.
      auto action = std::move(g_pending.front().action);
      g_pending.pop_front();
      if (!g_pending.empty()) g_pending.front().since = GetTickCount();
      action(*pDlg);
      return;
    }
  }
  // DWORD subtraction wraps, so the wait stays correct across a tick-count rollover: since
  // 0xFFFFFF00 and now 0x100 give 0x200, which is 512 ms.
  if (GetTickCount() - g_pending.front().since > kWaitMs) {
    ADD_FAILURE() << "no dialog \"" << g_pending.front().title << "\" came up";
    // Later entries depend on this dialog, so every entry is dropped.
    g_pending.clear();
    if (pDlg) pDlg->EndDialog(IDCANCEL);
  }
}

}  // namespace

void MailDialogsTest::SetUp() {
  MailStoreTest::SetUp();
  boxes = std::make_unique<CMessageBoxScript>();
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Mail", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr));
  frame.ShowWindow(SW_SHOW);
  SetMailFilterDocument(&doc);
  // A null window makes this a thread timer, so whichever modal loop is running on the thread
  // dispatches it, including nested ones.
  g_timer = SetTimer(nullptr, 0, 10, CheckForDialog);
}

void MailDialogsTest::TearDown() {
  // The timer is killed first, so no callback runs against a cleared queue or a destroyed frame.
  // Clearing the queue keeps this test's leftover entries out of the next test.
  KillTimer(nullptr, g_timer);
  g_pending.clear();
  SetMailFilterDocument(nullptr);
  frame.DestroyWindow();
  // The script is released only after the frame is gone; while the script exists it takes the
  // message boxes.
  boxes.reset();
  MailStoreTest::TearDown();
}

void MailDialogsTest::WhenDialogShows(const char* title, std::function<void(CDialog&)> action) {
  g_pending.push_back({title, std::move(action), GetTickCount()});
}

INT_PTR MailDialogsTest::RunModal(CDialog& dlg, std::function<void(CDialog&)> action) {
  CDlgTemplate tmpl;
  // The title comes from the dialog's resource template, so the entry can be queued before DoModal
  // blocks. If the template fails to load, that is recorded as a failure, but the entry is still
  // queued.
  EXPECT_TRUE(AfxLoadDialogTemplate(dlg.m_lpszTemplateName, tmpl));
  WhenDialogShows(tmpl.strTitle, std::move(action));
  return dlg.DoModal();
}

void MailDialogsTest::Click(CWnd& dlg, int nID) {
  CWnd* pButton = dlg.GetDlgItem(nID);
  // ASSERT returns only from this helper; the calling action keeps running.
  ASSERT_NE(pButton, nullptr) << nID;
  ASSERT_TRUE(pButton->IsWindowEnabled()) << "button " << nID << " is disabled";
  // BM_CLICK produces the same notification as a real click, so the dialog's handler has finished
  // before Click returns.
  pButton->SendMessage(BM_CLICK);
}

// There is no null check here, unlike in Click, so the control must exist.
bool MailDialogsTest::Enabled(CWnd& dlg, int nID) { return dlg.GetDlgItem(nID)->IsWindowEnabled() != FALSE; }

bool MailDialogsTest::Visible(CWnd& dlg, int nID) {
  // This reads the control's own WS_VISIBLE style rather than calling IsWindowVisible, so the
  // result does not depend on whether the dialog itself is shown.
  return (dlg.GetDlgItem(nID)->GetStyle() & WS_VISIBLE) != 0;
}

std::string MailDialogsTest::Text(CWnd& dlg, int nID) {
  CString text;
  dlg.GetDlgItemText(nID, text);
  return text.str();
}

void MailDialogsTest::Choose(CWnd& dlg, int nID, int index) {
  CWnd* pList = dlg.GetDlgItem(nID);
  ASSERT_NE(pList, nullptr) << nID;
  pList->SendMessage(CB_SETCURSEL, index);
  // CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand with the control's
  // id and handle, as the combo box would after a user's choice.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), reinterpret_cast<LPARAM>(pList->m_hWnd));
}

std::string MailDialogsTest::Chosen(CWnd& dlg, int nID) {
  CWnd* pList = dlg.GetDlgItem(nID);
  int sel = static_cast<int>(pList->SendMessage(CB_GETCURSEL));
  // With no selection the result is an empty string.
  if (sel < 0) return "";
  char text[256] = {};
  pList->SendMessage(CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
  return text;
}

bool MailDialogsTest::RowPoint(CNodeCtrl& ctrl, int row, bool onLabel, CPoint& point) {
  CRect client;
  ctrl.GetClientRect(&client);
  auto part = [&](int x, int y) {
    return ctrl.HitTest(x, y) && ctrl.GetEventIndex() == row && (ctrl.IsEventOnLabel() != 0) == onLabel;
  };
  // Its first and last line, then its first and last column on the line
  // between.
  int top = -1, bottom = -1;
  // First finds the first and last line on which any tested point falls on the row and the
  // requested part. Points are tested every second column to save time, so a part only one pixel
  // wide can be missed.
  for (int y = 0; y < client.bottom; ++y) {
    bool hit = false;
    for (int x = 0; x < client.right && !hit; x += 2) hit = part(x, y);
    if (hit && top < 0) top = y;
    if (hit) bottom = y;
  }
  // The point is left untouched when the row shows no such part.
  if (top < 0) return false;
  int y = (top + bottom) / 2, left = -1, right = -1;
  for (int x = 0; x < client.right; ++x) {
    if (!part(x, y)) continue;
    if (left < 0) left = x;
    right = x;
  }
  point = CPoint((left + right) / 2, y);
  return true;
}

void MailDialogsTest::ClickRow(CNodeCtrl& ctrl, int row, bool onLabel) {
  CPoint at;
  if (!RowPoint(ctrl, row, onLabel, at)) {
    ADD_FAILURE() << "row " << row << " has no " << (onLabel ? "text" : "picture") << " to click";
    return;
  }
  // Down and up go straight to the control at the same point, with no mouse movement in between.
  ctrl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ctrl.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

void MailDialogsTest::DoubleClickRow(CNodeCtrl& ctrl, int row) {
  CPoint at;
  // The point is checked here first, so a missing row is reported once rather than through
  // ClickRow as well.
  if (!RowPoint(ctrl, row, true, at)) {
    ADD_FAILURE() << "row " << row << " has no text to click";
    return;
  }
  // Windows sends down, up, double-click and up for a real double click; ClickRow supplies the
  // first pair.
  ClickRow(ctrl, row);
  ctrl.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ctrl.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

std::vector<std::string> MailDialogsTest::Rows(CNodeCtrl& ctrl) {
  std::vector<std::string> rows;
  for (int i = 0; i < ctrl.GetNodeCount(); ++i) rows.push_back(ctrl.GetTextAtIndex(i));
  return rows;
}

void MailDialogsTest::Screenshot(CWnd& wnd, const char* name) {
  // Does nothing when the variable is unset.
  if (const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR"))
    AfxSaveWindowImage(wnd.m_hWnd, (std::string(dir) + "/" + name).c_str());
}

std::vector<std::string> MailDialogsTest::Shown() const {
  std::vector<std::string> out;
  for (const CShownMessageBox& box : boxes->Shown()) out.push_back(box.strText.str());
  return out;
}

CFolder* MailDialogsTest::AddDocFolder(const char* name) {
  // The folder's file is named after the folder inside the mailbox directory. The document owns
  // the folder, and the returned pointer is valid while the document holds it.
  auto folder = std::make_unique<CFolder>(name, (g_MailboxDir + name).c_str());
  CFolder* p = folder.get();
  doc.folders.push_back(std::move(folder));
  return p;
}

}  // namespace dialogstest
