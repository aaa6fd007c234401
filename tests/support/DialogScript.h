#pragma once
// Answers the modal dialogs that code under test opens by itself: once a
// visible dialog with the expected title is the active window, the action
// runs on it, from a timer inside the dialog's own message loop (it may fill
// controls, click buttons and end the dialog). Actions run in the order they
// were given. A dialog that does not come up within the wait is a test
// failure, and whatever dialog is up then is cancelled so the test ends.
// Programs that use it link the UI layer.
//
//   testsupport::DialogScript dialogs;
//   dialogs.When("Header Range", [](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
//   ... code that runs the dialog ...
//   EXPECT_TRUE(dialogs.AllShown());
//
// Property sheets are answered the same way with WhenSheet.

#include <deque>
#include <functional>
#include <string>

#include "platform/core/WinTypes.h"

class CDialog;
class CPropertySheet;
class CWnd;

namespace testsupport {

class DialogScript {
 public:
  DialogScript();
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  void When(const std::string& title, std::function<void(CDialog&)> action);
  void WhenSheet(const std::string& title, std::function<void(CPropertySheet&)> action);
  // Every action has run.
  bool AllShown() const { return m_pending.empty(); }

  // Helpers for actions: sets a control's text; clicks a button (which must
  // be enabled); reads a control's text.
  static void SetText(CDialog& dlg, int nID, const char* pszText);
  static void Click(CDialog& dlg, int nID);
  static std::string Text(CDialog& dlg, int nID);

 private:
  static void OnTimer(HWND, UINT, UINT_PTR, DWORD);
  void Check();

  // The action, when the window is of its kind; false when it is not.
  using Action = std::function<bool(CWnd&)>;
  void Add(const std::string& title, Action action);

  struct Pending {
    std::string title;
    Action action;
  };
  std::deque<Pending> m_pending;
  UINT_PTR m_timer = 0;
  DWORD m_since = 0;
};

}  // namespace testsupport
