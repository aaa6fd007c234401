// The Edit-menu helpers of the service windows (shell/QVMDIChildWnd.h) on an
// edit control and on a combo box's edit field.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Clipboard.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogStyles.h"
#include "platform/ui/Edit.h"
#include "shell/QVMDIChildWnd.h"

namespace {

// Records the last value a helper passes to Enable. It starts at -1, so a helper that never calls
// Enable yields -1, and that fails EXPECT_EQ against both TRUE and FALSE.
struct CommandState : CCmdUI {
  void Enable(BOOL bOn) override { enabled = bOn; }
  BOOL enabled = -1;
};

// Runs one update helper on the control with a fresh CommandState and returns what the helper set,
// so no check sees a value left over from an earlier one.
template <class Control, class Helper>
BOOL Enabled(Control& control, Helper helper) {
  CommandState state;
  helper(control, &state);
  return state.enabled;
}

// Replaces the clipboard's contents. With null it only empties the clipboard, so no text format is
// left for the negative paste check. Returns false if the clipboard cannot be opened or
// SetClipboardData fails.
bool PutTextOnClipboard(const char* pszText) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  bool ok = true;
  if (pszText) {
    // The size includes the terminating zero, so the clipboard text ends where the string does.
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, std::strlen(pszText) + 1);
    std::memcpy(GlobalLock(hMem), pszText, std::strlen(pszText) + 1);
    GlobalUnlock(hMem);
    ok = SetClipboardData(CF_TEXT, hMem) != nullptr;
  }
  CloseClipboard();
  return ok;
}

class EditHelpersTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override { m_parent.DestroyWindow(); }
  CWnd m_parent;
};

TEST_F(EditHelpersTest, EditControl) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, CRect(0, 0, 300, 200),
                          &m_parent, 100));
  struct Row {
    const char* text;
    int nSelStart, nSelEnd;
    BOOL cutCopy, selectAll;
  };
  // With the caret at 5,5 nothing is selected, so cut/copy stay off. In the last row the selection
  // 2..8 lies on the second line, so cut/copy is on. Select-all is off because the first line
  // before "\r\n" is empty.
  const Row rows[] = {
      {"", 0, 0, FALSE, FALSE},
      {"hello", 5, 5, FALSE, TRUE},
      {"hello", 1, 3, TRUE, TRUE},
      // Only the first line is measured.
      {"\r\nsecond line", 2, 8, TRUE, FALSE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    edit.SetWindowText(row.text);
    edit.SetSel(row.nSelStart, row.nSelEnd);
    EXPECT_EQ(Enabled(edit, EditUpdateCutCopy), row.cutCopy);
    EXPECT_EQ(Enabled(edit, EditUpdateSelectAll), row.selectAll);
    // The test expects SetWindowText to leave nothing to undo.
    EXPECT_FALSE(Enabled(edit, EditUpdateUndo));
  }
  // A selection far into a long text.
  std::string longText(70000, 'x');
  edit.SetWindowText(longText.c_str());
  // Both ends lie above 65535, so this checks that positions beyond a 16-bit range still count as
  // a selection.
  edit.SetSel(66000, 66010);
  EXPECT_TRUE(Enabled(edit, EditUpdateCutCopy));

  edit.SetWindowText("hello");
  edit.SetSel(5, 5);
  // Passing TRUE makes the replacement undoable, which is what turns the undo check on.
  edit.ReplaceSel(" world", TRUE);
  EXPECT_TRUE(Enabled(edit, EditUpdateUndo));
  EditSelectAll(edit);
  int nStart = -1, nEnd = -1;
  edit.GetSel(nStart, nEnd);
  EXPECT_EQ(nStart, 0);
  // "hello world" has 11 characters, so select-all must give 0..11.
  EXPECT_EQ(nEnd, 11);

  ASSERT_TRUE(PutTextOnClipboard("pasted"));
  EXPECT_TRUE(Enabled(edit, EditUpdatePaste));
  // With null the clipboard is left empty, so paste must turn off.
  ASSERT_TRUE(PutTextOnClipboard(nullptr));
  EXPECT_FALSE(Enabled(edit, EditUpdatePaste));
}

TEST_F(EditHelpersTest, ComboBoxEditField) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 200, 120), &m_parent, 101));
  // The new combo's field is empty, so select-all is off until text is set.
  EXPECT_FALSE(Enabled(combo, ComboUpdateSelectAll));
  combo.SetWindowText("host.example");
  EXPECT_TRUE(Enabled(combo, ComboUpdateSelectAll));
  combo.SetEditSel(0, 0);
  EXPECT_FALSE(Enabled(combo, ComboUpdateCutCopy));
  ComboSelectAll(combo);
  // GetEditSel packs the start into the low word and the end into the high word. "host.example" is
  // 12 characters, so select-all gives MAKELONG(0, 12).
  EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(MAKELONG(0, 12)));
  EXPECT_TRUE(Enabled(combo, ComboUpdateCutCopy));

  EXPECT_FALSE(Enabled(combo, ComboUpdateUndo));
  // The edit field is the combo's child window. Since the whole text is selected, EM_REPLACESEL
  // with TRUE replaces all of it and records an undo step, and ComboUndo must restore
  // "host.example".
  CWnd* pField = combo.GetWindow(GW_CHILD);
  ASSERT_NE(pField, nullptr);
  pField->SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("other.example"));
  EXPECT_TRUE(Enabled(combo, ComboUpdateUndo));
  ComboUndo(combo);
  CString text;
  combo.GetWindowText(text);
  EXPECT_STREQ(text, "host.example");

  // A drop-down list has no edit field.
  CComboBox list;
  // For a list without an edit field, every helper must report FALSE. ComboUndo and ComboSelectAll
  // need only return without effect.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 200, 120), &m_parent, 102));
  list.AddString("one");
  list.SetCurSel(0);
  EXPECT_FALSE(Enabled(list, ComboUpdateCutCopy));
  EXPECT_FALSE(Enabled(list, ComboUpdateUndo));
  EXPECT_FALSE(Enabled(list, ComboUpdateSelectAll));
  ComboUndo(list);
  ComboSelectAll(list);
}

}  // namespace
