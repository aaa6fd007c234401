/*
 * Drives the controls of a dialog loaded from the "controls" template in the dialogs fixture
 * directory. The controls are worked through their messages, their wrapper classes and simulated
 * Qt input. The tests check both each control's own state and what it reports to the dialog.
 * CControlsDialog records every command, notification code, list notification, owner-draw request
 * and vertical scroll; it can also refuse a spin change or supply a tool-tip text itself. The
 * ControlsTest fixture creates the dialog before each test and destroys it afterwards, so every
 * test starts with fresh controls. Text positions in the edit controls count UTF-8 bytes, and each
 * line break counts as CR LF.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/WidgetBridge.h"
#include "tests/support/Fixtures.h"

namespace {

// A hidden dialog that records what its controls tell it.
class CControlsDialog : public CDialog {
 public:
  // The template name given here is the one Create loads later.
  CControlsDialog() : CDialog("controls") {}
  std::vector<std::pair<UINT, UINT>> m_commands;  // (id, code)
  std::vector<NMLISTVIEW> m_listNotes;
  std::vector<UINT> m_notifyCodes;
  std::vector<UINT> m_drawn;                     // control ids, or list rows
  std::vector<std::pair<UINT, UINT>> m_scrolls;  // (code, pos)
  BOOL m_bRefuseSpin = FALSE;
  CString m_strTipText = "From the callback";

  // Each command is recorded as (id, code) from the two halves of wParam, then passed on so normal
  // routing still takes place.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    m_commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    m_notifyCodes.push_back(hdr->code);
    // List notifications are copied by value, so the tests can read them after the call returns.
    if (hdr->code == LVN_ITEMCHANGED || hdr->code == LVN_COLUMNCLICK || hdr->code == NM_CLICK ||
        hdr->code == NM_DBLCLK || hdr->code == LVN_DELETEITEM)
      m_listNotes.push_back(*reinterpret_cast<NMLISTVIEW*>(lParam));
    // Answering 1 and TRUE refuses the spin change, so the buddy keeps its old value.
    if (hdr->code == UDN_DELTAPOS && m_bRefuseSpin) {
      *pResult = 1;
      return TRUE;
    }
    if (hdr->code == TTN_NEEDTEXT) {
      auto* di = reinterpret_cast<NMTTDISPINFO*>(lParam);
      // The text points into a member string, so it is still valid after this call returns.
      di->lpszText = const_cast<LPSTR>(m_strTipText.c_str());
      return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
  }
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS) {
    // List rows are recorded as 1000 plus the row number so they are not confused with control
    // ids: row 0 becomes 1000, while button 2008 stays 2008.
    m_drawn.push_back(lpDIS->CtlType == ODT_LISTVIEW ? 1000 + lpDIS->itemID : static_cast<UINT>(nIDCtl));
  }
  // Every owner-drawn item is made 21 pixels high; the owner-drawn list test reads this back.
  afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMIS) { lpMIS->itemHeight = 21; }
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { m_scrolls.emplace_back(nSBCode, nPos); }
  // Counts the recorded commands that match both id and code; each match adds 1.
  UINT CountCommands(UINT nID, UINT nCode) const {
    UINT n = 0;
    for (const auto& c : m_commands) n += c.first == nID && c.second == nCode;
    return n;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlsDialog, CDialog)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Templates are looked up in the fixture directory until TearDown resets it to null.
    AfxSetDialogTemplateDir(testsupport::FixturePath("dialogs").c_str());
    ASSERT_TRUE(m_dlg.Create("controls"));
  }
  void TearDown() override {
    m_dlg.DestroyWindow();
    AfxSetDialogTemplateDir(nullptr);
  }
  // The raw control handle, for messages sent with ::SendMessage.
  HWND Item(int nID) { return m_dlg.GetDlgItem(nID)->m_hWnd; }
  LRESULT Send(int nID, UINT msg, WPARAM w = 0, LPARAM l = 0) { return ::SendMessage(Item(nID), msg, w, l); }
  CString Text(int nID) {
    CString s;
    m_dlg.GetDlgItemText(nID, s);
    return s;
  }
  CControlsDialog m_dlg;
};

TEST_F(ControlsTest, EditPositionsCountBytesAndLineBreaks) {
  // "é" is two bytes; every line break counts as CR LF.
  m_dlg.SetDlgItemText(2001, "ab\r\nc\xc3\xa9\r\nxyz");
  EXPECT_EQ(Text(2001), CString("ab\r\nc\xc3\xa9\r\nxyz"));
  // 12 bytes: "ab" 2 + CR LF 2 + "c" 1 + "é" 2 + CR LF 2 + "xyz" 3.
  EXPECT_EQ(Send(2001, WM_GETTEXTLENGTH), 12);
  EXPECT_EQ(Send(2001, EM_GETLINECOUNT), 3);
  struct Case {
    int nLine;
    int nIndex;
    int nLength;
  };
  const Case cases[] = {{0, 0, 2}, {1, 4, 3}, {2, 9, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(Send(2001, EM_LINEINDEX, c.nLine), c.nIndex) << "line " << c.nLine;
    EXPECT_EQ(Send(2001, EM_LINELENGTH, c.nIndex), c.nLength) << "line " << c.nLine;
    EXPECT_EQ(Send(2001, EM_LINEFROMCHAR, c.nIndex), c.nLine) << "line " << c.nLine;
  }
  // A line past the last one gives -1.
  EXPECT_EQ(Send(2001, EM_LINEINDEX, 3), -1);
  // The end as the IRC view computes it: last line's start plus its length.
  int last = static_cast<int>(Send(2001, EM_GETLINECOUNT)) - 1;
  int end = static_cast<int>(Send(2001, EM_LINEINDEX, last) +
                             Send(2001, EM_LINELENGTH, Send(2001, EM_LINEINDEX, last)));
  EXPECT_EQ(end, 12);
  CEdit* pEdit = static_cast<CEdit*>(m_dlg.GetDlgItem(2001));
  // Bytes 4 to 7 cover "cé" exactly.
  pEdit->SetSel(4, 7);
  int s = 0, e = 0;
  pEdit->GetSel(s, e);
  EXPECT_EQ(s, 4);
  EXPECT_EQ(e, 7);
  // TRUE makes the replacement undoable, which CanUndo and Undo rely on.
  pEdit->ReplaceSel("Q", TRUE);
  EXPECT_EQ(Text(2001), CString("ab\r\nQ\r\nxyz"));
  EXPECT_TRUE(pEdit->CanUndo());
  EXPECT_TRUE(pEdit->GetModify());
  pEdit->Undo();
  EXPECT_EQ(Text(2001), CString("ab\r\nc\xc3\xa9\r\nxyz"));
  // An end of -1 selects to the end of the text, which is byte 12.
  pEdit->SetSel(0, -1);
  pEdit->GetSel(s, e);
  EXPECT_EQ(e, 12);
  // Changes are reported to the parent.
  EXPECT_GT(m_dlg.CountCommands(2001, EN_CHANGE), 0u);
}

// Appending at the end, as an output pane does line by line: the length and
// the end position stay right through breaks, UTF-8, a cut at the start and
// an undone change.
TEST_F(ControlsTest, EditAppendsAtTheEndKeepItsLength) {
  CEdit* pEdit = static_cast<CEdit*>(m_dlg.GetDlgItem(2001));
  m_dlg.SetDlgItemText(2001, "");
  std::string expected;
  auto append = [&](const char* piece) {
    // The end comes from the length in bytes, so the caret goes after the last byte, past any
    // multi-byte character.
    const int end = static_cast<int>(Send(2001, WM_GETTEXTLENGTH));
    pEdit->SetSel(end, end, TRUE);
    pEdit->ReplaceSel(piece, FALSE);
  };
  // Covers two-, three- and four-byte characters, a control byte, a tab, and a piece without a
  // break that the next piece completes.
  const char* pieces[] = {"plain line\r\n", "caf\xc3\xa9 \xe2\x82\xac\r\n", "\x03" "4colour\tand tab\r\n",
                          "no break yet", " ... now\r\n", "\xf0\x9f\x98\x80 four bytes\r\n"};
  for (const char* piece : pieces) {
    append(piece);
    expected += piece;
    EXPECT_EQ(Send(2001, WM_GETTEXTLENGTH), static_cast<LRESULT>(expected.size())) << piece;
    EXPECT_EQ(std::string(Text(2001).c_str()), expected) << piece;
  }
  // The oldest line cut away, then more appended.
  pEdit->SetSel(0, 12, TRUE);
  pEdit->ReplaceSel("", FALSE);
  expected.erase(0, 12);
  append("after the cut\r\n");
  expected += "after the cut\r\n";
  EXPECT_EQ(Send(2001, WM_GETTEXTLENGTH), static_cast<LRESULT>(expected.size()));
  EXPECT_EQ(std::string(Text(2001).c_str()), expected);
  // An undone insertion takes its bytes away again.
  append("undone\r\n");
  // Selects the 8 bytes "undone\r\n" just appended and deletes them undoably; after the two Undos,
  // the reported length must still equal the text's byte length.
  pEdit->SetSel(static_cast<int>(expected.size()), static_cast<int>(expected.size()) + 8, TRUE);
  pEdit->ReplaceSel("", TRUE);
  pEdit->Undo();
  pEdit->Undo();
  EXPECT_EQ(Send(2001, WM_GETTEXTLENGTH), static_cast<LRESULT>(Text(2001).GetLength()));
}

TEST_F(ControlsTest, PasswordBoxAndLimitOnlyStopTyping) {
  CEdit* pPass = static_cast<CEdit*>(m_dlg.GetDlgItem(2002));
  // The template gives control 2002 the password style with '*' as its mask character.
  EXPECT_NE(pPass->GetStyle() & ES_PASSWORD, 0u);
  EXPECT_EQ(pPass->GetPasswordChar(), '*');
  pPass->SetLimitText(5);
  // Text set by a message is not cut to the limit.
  m_dlg.SetDlgItemText(2002, "secret-password");
  EXPECT_EQ(Text(2002), CString("secret-password"));
  EXPECT_EQ(pPass->GetLimitText(), 5u);
  // A mask character of 0 also clears the password style.
  pPass->SetPasswordChar(0);
  EXPECT_EQ(pPass->GetStyle() & ES_PASSWORD, 0u);
  // The limit counts characters, whatever their bytes: typed beyond it,
  // whole characters are dropped.
  for (const char* ch : {"e", "\xc3\xa9", "\xf0\x9d\x84\x9e"}) {
    // The plain edit 2001, the password box 2002 and the rich edit 2013 all get the same check.
    // The rich edit takes its limit in lParam through EM_EXLIMITTEXT; the others take it in wParam
    // through EM_LIMITTEXT.
    for (int nID : {2002, 2001, 2013}) {
      m_dlg.SetDlgItemText(nID, "");
      if (nID == 2013)
        Send(nID, EM_EXLIMITTEXT, 0, 5);
      else
        Send(nID, EM_LIMITTEXT, 5);
      // Six presses against a limit of 5 leave five characters. For the four-byte character that
      // is 20 bytes, and all of them are kept.
      for (int i = 0; i < 6; ++i) AfxSimulateKey(Item(nID), 'E', 0, ch);
      std::string five;
      for (int i = 0; i < 5; ++i) five += ch;
      EXPECT_EQ(Text(nID), CString(five.c_str())) << nID << ": " << ch;
    }
  }
}

// Alt with a letter that nothing answers types nothing into a text control
// (a beep at most); the letter alone still types.
TEST_F(ControlsTest, AnUnansweredAltLetterTypesNothing) {
  // Collects the beeps the controls make, so the test can count them.
  CMessageBoxScript script;
  for (int nID : {2001, 2010, 2013}) {
    m_dlg.SetDlgItemText(nID, "Ann");
    // Alt+q and Alt+Shift+Z are answered by nothing; each leaves the text unchanged.
    ASSERT_TRUE(AfxSimulateKey(Item(nID), 'Q', MK_ALT, "q"));
    EXPECT_EQ(Text(nID), CString("Ann")) << nID;
    ASSERT_TRUE(AfxSimulateKey(Item(nID), 'Z', MK_ALT | MK_SHIFT, "Z"));
    EXPECT_EQ(Text(nID), CString("Ann")) << nID;
    // Puts the caret after "Ann", so the plain letter is appended.
    Send(nID, EM_SETSEL, 3, 3);
    ASSERT_TRUE(AfxSimulateKey(Item(nID), 'E', 0, "e"));
    EXPECT_EQ(Text(nID), CString("Anne")) << nID;
  }
  // Two beeps for each of the three controls.
  EXPECT_EQ(script.Beeps().size(), 6u);
}

// A selection set at byte positions inside a character, and a Backspace
// the program sends after one, take the character whole: one beyond the
// 16-bit range was cut between its halves, copied as "?".
TEST_F(ControlsTest, ASelectionOrBackspaceInsideACharacterTakesItWhole) {
  const std::string smile = "\xf0\x9f\x98\x80";  // bytes 1 to 4 of the text
  struct Case {
    int nStart, nEnd;
    std::string copied;
  };
  // The text is "a" at byte 0, the smile at bytes 1 to 4 and "b" at 5. A selection end that falls
  // inside the smile moves back to its first byte. So (2,6) becomes (1,6) and copies smile+"b";
  // (3,5) becomes (1,5) and copies the smile; (0,3) and (0,4) become (0,1) and copy "a".
  const Case cases[] = {{2, 6, smile + "b"}, {4, 6, smile + "b"}, {3, 5, smile}, {0, 3, "a"}, {0, 4, "a"}};
  for (int nID : {2001, 2010, 2013}) {
    m_dlg.SetDlgItemText(nID, ("a" + smile + "b").c_str());
    for (const Case& c : cases) {
      Send(nID, EM_SETSEL, c.nStart, c.nEnd);
      Send(nID, WM_COPY);
      EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.copied)
          << nID << ": " << c.nStart << " to " << c.nEnd;
    }
    m_dlg.SetDlgItemText(nID, ("a" + smile).c_str());
    // The caret at byte 5 sits right after the smile; Backspace removes all four of its bytes.
    Send(nID, EM_SETSEL, 5, 5);
    Send(nID, WM_CHAR, '\b');
    EXPECT_EQ(Text(nID), CString("a")) << nID;
  }
}

TEST_F(ControlsTest, ListBoxSortsFindsAndSelects) {
  CListBox* pList = static_cast<CListBox*>(m_dlg.GetDlgItem(2003));
  // Control 2003 sorts without regard to case: Apple, apricot, banana, Cherry, pear.
  for (const char* s : {"pear", "Apple", "banana", "apricot", "Cherry"}) pList->AddString(s);
  std::string order;
  for (int i = 0; i < pList->GetCount(); ++i) {
    CString s;
    pList->GetText(i, s);
    order += std::string(s.c_str()) + ",";
  }
  EXPECT_EQ(order, "Apple,apricot,banana,Cherry,pear,");
  // Start -1 searches from the top; a prefix matches without regard to case.
  EXPECT_EQ(pList->FindString(-1, "AP"), 0);
  // The search starts after the given index: after 0 it finds "apricot" at 1, and after 1 it wraps
  // round to "Apple" at 0.
  EXPECT_EQ(pList->FindString(0, "ap"), 1);
  EXPECT_EQ(pList->FindString(1, "ap"), 0);  // wraps round
  // An exact search needs the whole string, but still ignores case.
  EXPECT_EQ(pList->FindStringExact(-1, "CHERRY"), 3);
  EXPECT_EQ(pList->FindStringExact(-1, "Cher"), LB_ERR);
  pList->SetItemData(2, 0xBEEF);
  EXPECT_EQ(pList->GetItemData(2), 0xBEEFu);
  EXPECT_EQ(pList->GetCurSel(), LB_ERR);
  EXPECT_EQ(pList->SetCurSel(4), 4);
  EXPECT_EQ(pList->GetCurSel(), 4);
  EXPECT_EQ(pList->SelectString(-1, "ban"), 2);
  EXPECT_EQ(pList->GetCurSel(), 2);
  // A single-selection list has no selection count and answers LB_ERR.
  EXPECT_EQ(pList->GetSelCount(), LB_ERR);
  // Changes made by messages are not the user's: no LBN_SELCHANGE.
  EXPECT_EQ(m_dlg.CountCommands(2003, LBN_SELCHANGE), 0u);

  CListBox* pMulti = static_cast<CListBox*>(m_dlg.GetDlgItem(2004));
  for (const char* s : {"one", "two", "three", "four"}) pMulti->AddString(s);
  // SetCurSel does not apply to the multi-selection list 2004.
  EXPECT_EQ(pMulti->SetCurSel(1), LB_ERR);
  pMulti->SetSel(1);
  pMulti->SetSel(3);
  pMulti->SetSel(0);
  // Selecting rows 1, 3 and 0, then clearing row 0, leaves rows 1 and 3.
  pMulti->SetSel(0, FALSE);
  int sel[8] = {0};
  ASSERT_EQ(pMulti->GetSelCount(), 2);
  ASSERT_EQ(pMulti->GetSelItems(8, sel), 2);
  EXPECT_EQ(sel[0], 1);
  EXPECT_EQ(sel[1], 3);
  // Index -1 applies the change to every row.
  pMulti->SetSel(-1, FALSE);
  EXPECT_EQ(pMulti->GetSelCount(), 0);
  EXPECT_EQ(pMulti->DeleteString(9), LB_ERR);
  // An index past the end gives LB_ERR; a good delete returns how many rows remain.
  EXPECT_EQ(pMulti->DeleteString(0), 3);
}

TEST_F(ControlsTest, ListBoxDirListsFilesDirectoriesAndTheDrive) {
  testsupport::TempDir dir;
  for (const char* name : {"b.txt", "A.txt", "c.doc"}) testsupport::WriteFileBytes(dir.File(name), "x");
  std::string sub = dir.File("sub");
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  CListBox* pList = static_cast<CListBox*>(m_dlg.GetDlgItem(2003));
  pList->ResetContent();
  // Lists the *.txt files and, through DDL_DIRECTORY, every subdirectory in brackets, including
  // the parent "[..]"; c.doc does not match the pattern.
  pList->Dir(DDL_DIRECTORY, (dir.Path() + "/*.txt").c_str());
  std::string all;
  for (int i = 0; i < pList->GetCount(); ++i) {
    CString s;
    pList->GetText(i, s);
    all += std::string(s.c_str()) + ",";
  }
  // A sorted list: the bracketed directories come first.
  EXPECT_EQ(all, "[..],[sub],A.txt,b.txt,");
  pList->ResetContent();
  // Drives only, excluding files: the platform reports a single drive.
  pList->Dir(DDL_DRIVES | DDL_EXCLUSIVE, "*.*");
  ASSERT_EQ(pList->GetCount(), 1);
  CString drive;
  pList->GetText(0, drive);
  EXPECT_STREQ(drive, "[-c-]");
}

TEST_F(ControlsTest, ComboBoxesWithAndWithoutAnEditField) {
  CComboBox* pDrop = static_cast<CComboBox*>(m_dlg.GetDlgItem(2005));
  // A drop-down combo has an edit child, which the template gives id 1001.
  CWnd* pEdit = pDrop->GetWindow(GW_CHILD);
  ASSERT_NE(pEdit, nullptr);
  EXPECT_EQ(pEdit->GetDlgCtrlID(), 1001);
  pDrop->AddString("TARVIX-EFnet");
  pDrop->AddString("Other");
  pDrop->SetWindowText("irc.example.net");
  EXPECT_EQ(Text(2005), CString("irc.example.net"));
  CString editText;
  pEdit->GetWindowText(editText);
  EXPECT_STREQ(editText, "irc.example.net");
  // The selection comes back with its start in the low word and its end in the high word.
  pDrop->SetEditSel(4, 11);
  DWORD sel = pDrop->GetEditSel();
  EXPECT_EQ(LOWORD(sel), 4);
  EXPECT_EQ(HIWORD(sel), 11);
  pDrop->SetExtendedUI(TRUE);
  EXPECT_TRUE(pDrop->GetExtendedUI());
  // Control 2005 keeps insertion order, so row 1 is "Other", and selecting it copies that text
  // into the edit field.
  EXPECT_EQ(pDrop->SetCurSel(1), 1);
  EXPECT_EQ(Text(2005), CString("Other"));

  CComboBox* pList = static_cast<CComboBox*>(m_dlg.GetDlgItem(2006));
  // A drop-down list has no edit child and no edit selection, so GetEditSel returns CB_ERR.
  EXPECT_EQ(pList->GetWindow(GW_CHILD), nullptr);
  EXPECT_EQ(pList->GetEditSel(), static_cast<DWORD>(CB_ERR));
  // Control 2006 sorts, so "Archive" comes first and "move to folder" last, at index 2.
  for (const char* s : {"move to folder", "block message", "Archive"}) pList->AddString(s);
  CString first;
  pList->GetLBText(0, first);
  EXPECT_STREQ(first, "Archive");
  pList->SetItemData(2, 77);
  EXPECT_EQ(pList->GetItemData(2), 77u);
  EXPECT_EQ(pList->SelectString(-1, "MOVE"), 2);
  EXPECT_EQ(Text(2006), CString("move to folder"));
  // An exact search needs the whole string, so "block" does not match "block message".
  EXPECT_EQ(pList->FindStringExact(-1, "block"), CB_ERR);
  EXPECT_EQ(m_dlg.CountCommands(2006, CBN_SELCHANGE), 0u);
}

TEST_F(ControlsTest, ThreeStateCheckBoxCyclesAndOwnerDrawnButtonsAskTheParent) {
  CButton* pThree = static_cast<CButton*>(m_dlg.GetDlgItem(2007));
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    // Each click moves a three-state box on: checked, indeterminate, unchecked, then checked
    // again, and sends BN_CLICKED each time.
    pThree->SendMessage(BM_CLICK);
    seen.push_back(pThree->GetCheck());
  }
  EXPECT_EQ(seen, (std::vector<int>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}));
  EXPECT_EQ(m_dlg.CountCommands(2007, BN_CLICKED), 4u);
  testsupport::TempDir dir;
  m_dlg.ShowWindow(SW_SHOW);
  // Saving an image of the shown dialog makes it paint, which sends owner-drawn button 2008's
  // WM_DRAWITEM to the dialog.
  ASSERT_TRUE(AfxSaveWindowImage(m_dlg.m_hWnd, dir.File("controls.png").c_str()));
  EXPECT_NE(std::find(m_dlg.m_drawn.begin(), m_dlg.m_drawn.end(), 2008u), m_dlg.m_drawn.end());
}

// A dialog without a draw handler of its own: the request goes back to the
// control.
TEST(OwnerDrawnButton, DrawsItselfWhenTheDialogHasNoDrawHandler) {
  class CCountingButton : public CButton {
   public:
    int m_nDrawn = 0;
    // Counts the draw requests that come back to the button itself.
    void DrawItem(LPDRAWITEMSTRUCT) override { ++m_nDrawn; }
  };
  AfxSetDialogTemplateDir(testsupport::FixturePath("dialogs").c_str());
  CDialog dlg("controls");
  ASSERT_TRUE(dlg.Create("controls"));
  CCountingButton button;
  // Attaches the C++ object to the existing control 2008 of the template.
  ASSERT_TRUE(button.SubclassDlgItem(2008, &dlg));
  dlg.ShowWindow(SW_SHOW);
  testsupport::TempDir dir;
  ASSERT_TRUE(AfxSaveWindowImage(dlg.m_hWnd, dir.File("plain.png").c_str()));
  EXPECT_GT(button.m_nDrawn, 0);
  // Detaches the button before the dialog is destroyed, then clears the template directory as the
  // fixture would.
  button.UnsubclassWindow();
  dlg.DestroyWindow();
  AfxSetDialogTemplateDir(nullptr);
}

TEST_F(ControlsTest, ReportListItemsStatesAndNotifications) {
  CListCtrl* pList = static_cast<CListCtrl*>(m_dlg.GetDlgItem(2009));
  EXPECT_EQ(pList->InsertColumn(0, "Subject", LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(pList->InsertColumn(1, "Size", LVCFMT_RIGHT, 50), 1);
  // Inserting at column 1 moves "Size" to column 2.
  EXPECT_EQ(pList->InsertColumn(1, "From", LVCFMT_LEFT, 80), 1);
  const char* subjects[] = {"hello", "minutes", "lunch?"};
  for (int i = 0; i < 3; ++i) {
    // Each item carries 100 plus its row as item data, which the notifications and the sort use.
    int at = pList->InsertItem(LVIF_TEXT | LVIF_PARAM, i, subjects[i], 0, 0, 0, 100 + i);
    EXPECT_EQ(at, i);
    pList->SetItemText(at, 1, "jdoe");
    pList->SetItemText(at, 2, std::to_string(10 * (i + 1)).c_str());
  }
  EXPECT_EQ(pList->GetItemCount(), 3);
  EXPECT_STREQ(pList->GetItemText(1, 0), "minutes");
  EXPECT_STREQ(pList->GetItemText(2, 2), "30");
  LVCOLUMN col{};
  char heading[32];
  col.mask = LVCF_TEXT | LVCF_FMT;
  col.pszText = heading;
  col.cchTextMax = sizeof heading;
  ASSERT_TRUE(pList->GetColumn(2, &col));
  EXPECT_STREQ(heading, "Size");
  EXPECT_EQ(col.fmt, LVCFMT_RIGHT);

  m_dlg.m_listNotes.clear();
  // One LVN_ITEMCHANGED arrives with both states off before and on after, and with item 1's data,
  // 101.
  pList->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_EQ(m_dlg.m_listNotes.size(), 1u);
  EXPECT_EQ(m_dlg.m_listNotes[0].iItem, 1);
  EXPECT_EQ(m_dlg.m_listNotes[0].uOldState & (LVIS_SELECTED | LVIS_FOCUSED), 0u);
  EXPECT_EQ(m_dlg.m_listNotes[0].uNewState & (LVIS_SELECTED | LVIS_FOCUSED),
            UINT(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(m_dlg.m_listNotes[0].lParam, 101);
  EXPECT_EQ(pList->GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(pList->GetNextItem(-1, LVNI_FOCUSED), 1);
  EXPECT_EQ(pList->GetSelectedCount(), 1u);
  // Moving the selection: the old item loses its states first.
  m_dlg.m_listNotes.clear();
  // The old item's change is reported before the new item's.
  pList->SetItemState(1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  pList->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_EQ(m_dlg.m_listNotes.size(), 2u);
  EXPECT_EQ(m_dlg.m_listNotes[0].iItem, 1);
  EXPECT_EQ(m_dlg.m_listNotes[1].iItem, 2);

  LVFINDINFO find{};
  find.flags = LVFI_PARAM;
  find.lParam = 100;
  EXPECT_EQ(pList->FindItem(&find), 0);
  // Sorting by item data, descending, keeps the selection with its item.
  pList->SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
  EXPECT_STREQ(pList->GetItemText(0, 0), "lunch?");
  EXPECT_EQ(pList->GetNextItem(-1, LVNI_SELECTED), 0);
  m_dlg.m_listNotes.clear();
  // Deleting row 0 sends LVN_DELETEITEM carrying that item's data, 102.
  EXPECT_TRUE(pList->DeleteItem(0));
  ASSERT_FALSE(m_dlg.m_listNotes.empty());
  EXPECT_EQ(m_dlg.m_listNotes[0].lParam, 102);
  EXPECT_EQ(pList->GetItemCount(), 2);
}

TEST_F(ControlsTest, ReportListClicksAndColumnClicks) {
  CListCtrl* pList = static_cast<CListCtrl*>(m_dlg.GetDlgItem(2009));
  pList->InsertColumn(0, "Name", LVCFMT_LEFT, 100);
  pList->InsertColumn(1, "Value", LVCFMT_LEFT, 100);
  pList->InsertItem(0, "first");
  pList->InsertItem(1, "second");
  m_dlg.ShowWindow(SW_SHOW);
  // The report list is drawn by a QTreeWidget, which receives the synthetic mouse events.
  auto* tree = dynamic_cast<QTreeWidget*>(AfxWidgetFromHandle(pList->m_hWnd));
  ASSERT_NE(tree, nullptr);
  m_dlg.m_listNotes.clear();
  QRect row = tree->visualItemRect(tree->topLevelItem(1));
  // Five pixels into row 1, at its vertical centre.
  QPoint at(row.left() + 5, row.center().y());
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The press reports the left button as held and the release reports none.
    QMouseEvent e(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &e);
  }
  // Five pixels into header section 1, in the header's own viewport.
  int header = tree->header()->sectionViewportPosition(1) + 5;
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QPoint hp(header, tree->header()->height() / 2);
    QMouseEvent e(type, hp, tree->header()->viewport()->mapToGlobal(hp), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->header()->viewport(), &e);
  }
  std::vector<std::pair<UINT, int>> got;
  // A column click is identified by its column, the other notifications by their row.
  for (const NMLISTVIEW& n : m_dlg.m_listNotes)
    got.emplace_back(n.hdr.code, n.hdr.code == LVN_COLUMNCLICK ? n.iSubItem : n.iItem);
  // Selecting the row, the click on it, then the header click.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (std::pair<UINT, int>{LVN_ITEMCHANGED, 1}));
  EXPECT_EQ(got[1], (std::pair<UINT, int>{NM_CLICK, 1}));
  EXPECT_EQ(got[2], (std::pair<UINT, int>{LVN_COLUMNCLICK, 1}));
}

TEST_F(ControlsTest, OwnerDrawnListRowsAreDrawnByTheParentWithImages) {
  CListCtrl list;
  // An owner-drawn report list made at run time with id 3000, so that its rows are drawn by the
  // dialog.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 200, 100),
                          &m_dlg, 3000));
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR | ILC_MASK, 0, 1));
  // A strip of two pictures, as the drawing library would hand it over.
  AfxSetImageFromHandle([](HANDLE h, UINT, QPixmap* p) {
    if (h != reinterpret_cast<HANDLE>(0x5157)) return false;
    *p = QPixmap(32, 16);
    p->fill(Qt::red);
    return true;
  });
  // The first image of the strip lands at index 0 and the list grows to two.
  EXPECT_EQ(images.Add(reinterpret_cast<HBITMAP>(0x5157), static_cast<HBITMAP>(nullptr)), 0);
  EXPECT_EQ(images.GetImageCount(), 2);
  // A handle the converter refuses adds nothing and gives -1.
  EXPECT_EQ(images.Add(reinterpret_cast<HBITMAP>(0x1), static_cast<HBITMAP>(nullptr)), -1);
  // Removes the converter so it does not affect other tests.
  AfxSetImageFromHandle(nullptr);
  list.SetImageList(&images, LVSIL_SMALL);
  EXPECT_EQ(list.GetImageList(LVSIL_SMALL), images.m_hImageList);
  list.InsertColumn(0, "Subject", LVCFMT_LEFT, 150);
  list.InsertItem(0, "one", 0);
  list.InsertItem(1, "two", 0);
  m_dlg.ShowWindow(SW_SHOW);
  testsupport::TempDir dir;
  ASSERT_TRUE(AfxSaveWindowImage(m_dlg.m_hWnd, dir.File("list.png").c_str()));
  // Rows 0 and 1 were drawn by the dialog, recorded as 1000 and 1001.
  EXPECT_NE(std::find(m_dlg.m_drawn.begin(), m_dlg.m_drawn.end(), 1000u), m_dlg.m_drawn.end());
  EXPECT_NE(std::find(m_dlg.m_drawn.begin(), m_dlg.m_drawn.end(), 1001u), m_dlg.m_drawn.end());
  CRect rc;
  ASSERT_TRUE(list.GetItemRect(1, &rc, LVIR_BOUNDS));
  // The row height is 21, from the parent's WM_MEASUREITEM.
  EXPECT_EQ(rc.Height(), 21);  // from the parent's WM_MEASUREITEM
  list.DestroyWindow();
}

TEST_F(ControlsTest, SpinButtonMovesItsBuddyAndAsksTheParent) {
  CSpinButtonCtrl* pSpin = static_cast<CSpinButtonCtrl*>(m_dlg.GetDlgItem(2011));
  // The template pairs spin 2011 with edit 2010 as its buddy.
  EXPECT_EQ(pSpin->GetBuddy(), m_dlg.GetDlgItem(2010));
  pSpin->SetRange(1, 5);
  pSpin->SetPos(4);
  EXPECT_EQ(Text(2010), CString("4"));
  m_dlg.SetDlgItemText(2010, "2");
  // The spin reads its position back from the buddy's text, in the low word.
  EXPECT_EQ(LOWORD(pSpin->GetPos()), 2);
  // The buddy gave up its right edge to the spin button.
  CRect rb, rs;
  m_dlg.GetDlgItem(2010)->GetWindowRect(&rb);
  pSpin->GetWindowRect(&rs);
  EXPECT_EQ(rb.right, rs.left);
  // The first button child is taken as the up arrow; value(0) yields null when there is none.
  auto* up = AfxWidgetFromHandle(pSpin->m_hWnd)->findChildren<QAbstractButton*>().value(0);
  ASSERT_NE(up, nullptr);
  up->click();
  // One step up from 2 gives 3, and the dialog receives WM_VSCROLL with SB_THUMBPOSITION and 3.
  EXPECT_EQ(Text(2010), CString("3"));
  ASSERT_FALSE(m_dlg.m_scrolls.empty());
  EXPECT_EQ(m_dlg.m_scrolls.front(), (std::pair<UINT, UINT>{SB_THUMBPOSITION, 3}));
  m_dlg.m_bRefuseSpin = TRUE;
  // The dialog now refuses UDN_DELTAPOS, so the buddy keeps 3.
  up->click();
  EXPECT_EQ(Text(2010), CString("3"));
}

TEST_F(ControlsTest, ProgressAndScrollBarKeepTheirPositions) {
  CProgressCtrl* pBar = static_cast<CProgressCtrl*>(m_dlg.GetDlgItem(2012));
  pBar->SetRange(0, 40);
  pBar->SetStep(15);
  // StepIt returns the position before the step: 0, then 15, leaving 30.
  EXPECT_EQ(pBar->StepIt(), 0);
  EXPECT_EQ(pBar->StepIt(), 15);
  EXPECT_EQ(pBar->GetPos(), 30);
  // 30 + 15 = 45 passes 40, so the position wraps round to 45 - 40 = 5.
  pBar->StepIt();  // past the end: starts over
  EXPECT_EQ(pBar->GetPos(), 5);
  // SetPos returns the previous 5 and clamps 100 to the upper bound, 40.
  EXPECT_EQ(pBar->SetPos(100), 5);
  EXPECT_EQ(pBar->GetPos(), 40);

  CScrollBar* pScroll = static_cast<CScrollBar*>(m_dlg.GetDlgItem(2014));
  // Range 0..99, page 10, requested position 95.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
  pScroll->SetScrollInfo(&si);
  // The position is clamped to 99 - 10 + 1 = 90.
  EXPECT_EQ(pScroll->GetScrollPos(), 90);  // the last page starts at 90
  EXPECT_EQ(pScroll->GetScrollLimit(), 90);
  int lo = -1, hi = -1;
  pScroll->GetScrollRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 99);
}

TEST_F(ControlsTest, RichEditFormatsFindsAndStreams) {
  CRichEditCtrl* pRich = static_cast<CRichEditCtrl*>(m_dlg.GetDlgItem(2013));
  pRich->SetWindowText("Subject: lunch\r\nSee you at noon.");
  size_t changes = m_dlg.CountCommands(2013, EN_CHANGE);
  EXPECT_EQ(changes, 0u);  // the event mask asks for nothing yet
  // From here on, text and selection changes are reported to the dialog.
  pRich->SetEventMask(ENM_CHANGE | ENM_SELCHANGE);
  pRich->SetSel(0, 8);
  EXPECT_STREQ(pRich->GetSelText(), "Subject:");
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_BOLD | CFM_COLOR | CFM_SIZE;
  cf.dwEffects = CFE_BOLD;
  cf.crTextColor = RGB(0, 0, 128);
  // yHeight is given in twips.
  cf.yHeight = 200;
  pRich->SetSelectionCharFormat(cf);
  CHARFORMAT got{};
  pRich->GetSelectionCharFormat(got);
  EXPECT_NE(got.dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(got.crTextColor, RGB(0, 0, 128));
  EXPECT_EQ(got.yHeight, 200);
  // Range 0 to -1 searches the whole text. "NOON" is found without regard to case at 16 ("Subject:
  // lunch\r\n") + 11 ("See you at ") = 27, and ends at 31.
  FINDTEXTEX ft{{0, -1}, "NOON", {0, 0}};
  EXPECT_EQ(pRich->FindText(FR_DOWN, &ft), 27);
  EXPECT_EQ(ft.chrgText.cpMax, 31);
  EXPECT_EQ(pRich->FindText(FR_DOWN | FR_MATCHCASE, &ft), -1);
  CString range;
  // Characters 9 to 14 are "lunch".
  pRich->GetTextRange(9, 14, range);
  EXPECT_STREQ(range, "lunch");
  // Streams carry plain text.
  struct Buffer {
    std::string data;
    size_t pos = 0;
  } in{"line one\r\nline two", 0}, out;
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&in), 0,
                [](DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) -> DWORD {
                  auto* b = reinterpret_cast<Buffer*>(cookie);
                  // Copies at most the space offered. Once the data runs out, a count of 0 tells
                  // the control the stream has ended.
                  LONG n = static_cast<LONG>(std::min<size_t>(cb, b->data.size() - b->pos));
                  std::memcpy(buf, b->data.data() + b->pos, n);
                  b->pos += n;
                  *pcb = n;
                  return 0;
                }};
  pRich->StreamIn(SF_TEXT, es);
  // With ENM_CHANGE now set, replacing the text through the stream raises EN_CHANGE.
  EXPECT_GT(m_dlg.CountCommands(2013, EN_CHANGE), changes);
  es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&out), 0,
                  [](DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) -> DWORD {
                    reinterpret_cast<Buffer*>(cookie)->data.append(reinterpret_cast<char*>(buf), cb);
                    *pcb = cb;
                    return 0;
                  }};
  pRich->StreamOut(SF_TEXT, es);
  EXPECT_EQ(out.data, "line one\r\nline two");
  EXPECT_EQ(pRich->LineIndex(1), 10);
}

TEST_F(ControlsTest, ToolTipsFindToolsAndAskForCallbackTexts) {
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&m_dlg));
  CRect left(0, 0, 50, 20), right(50, 0, 100, 20);
  EXPECT_TRUE(tips.AddTool(&m_dlg, "Left half", &left, 1));
  // LPSTR_TEXTCALLBACK makes the tip ask the dialog for its text through TTN_NEEDTEXT.
  EXPECT_TRUE(tips.AddTool(&m_dlg, LPSTR_TEXTCALLBACK, &right, 2));
  EXPECT_TRUE(tips.AddTool(m_dlg.GetDlgItem(2007), "Three states"));
  EXPECT_EQ(tips.GetToolCount(), 3);
  TOOLINFO ti{};
  // (60,5) lies in the right rectangle, whose tool id is 2.
  EXPECT_TRUE(tips.HitTest(&m_dlg, CPoint(60, 5), &ti));
  EXPECT_EQ(ti.uId, 2u);
  EXPECT_FALSE(tips.HitTest(&m_dlg, CPoint(60, 50), &ti));
  CString text;
  // The callback tool's text comes from the dialog's m_strTipText.
  tips.GetText(text, &m_dlg, 2);
  EXPECT_STREQ(text, "From the callback");
  tips.GetText(text, m_dlg.GetDlgItem(2007));
  EXPECT_STREQ(text, "Three states");
  tips.UpdateTipText("Left", &m_dlg, 1);
  tips.GetText(text, &m_dlg, 1);
  EXPECT_STREQ(text, "Left");
  tips.DelTool(&m_dlg, 1);
  EXPECT_EQ(tips.GetToolCount(), 2);
  tips.DestroyWindow();
}

// Globals, because the hook lambdas must not capture anything in order to convert to hook function
// pointers.
std::vector<std::string> g_hookCalls;
HHOOK g_hOlder = nullptr;
HHOOK g_hNewer = nullptr;

TEST_F(ControlsTest, KeyboardHooksChainAndSeeEveryKeyOnce) {
  g_hookCalls.clear();
  // The older hook is installed first. The newer one, installed after it, runs first and decides
  // whether to pass the key on.
  g_hOlder = SetWindowsHookEx(
      WH_KEYBOARD,
      [](int nCode, WPARAM vk, LPARAM lParam) -> LRESULT {
        // Bit 31 of lParam is set for a key release.
        g_hookCalls.push_back("older " + std::to_string(vk) + ((lParam & 0x80000000) ? " up" : " down"));
        return CallNextHookEx(g_hOlder, nCode, vk, lParam);
      },
      nullptr, GetCurrentThreadId());
  g_hNewer = SetWindowsHookEx(
      WH_KEYBOARD,
      [](int nCode, WPARAM vk, LPARAM lParam) -> LRESULT {
        g_hookCalls.push_back("newer " + std::to_string(vk));
        // Swallows Escape.
        if (vk == VK_ESCAPE) return 1;
        return CallNextHookEx(g_hNewer, nCode, vk, lParam);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(g_hOlder, nullptr);
  ASSERT_NE(g_hNewer, nullptr);
  // A hook of another type, with no thread, is refused with null.
  EXPECT_EQ(SetWindowsHookEx(
                4, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0),
            nullptr);
  m_dlg.ShowWindow(SW_SHOW);
  QWidget* edit = AfxWidgetFromHandle(Item(2002));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(edit, &press);
  // One key press reaches each hook once, newest first; Qt::Key_A arrives as 65.
  EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"newer 65", "older 65 down"}));
  g_hookCalls.clear();
  // TRUE because the newer hook swallowed Escape, so the older one never logs it.
  EXPECT_TRUE(AfxCallKeyboardHooks(VK_ESCAPE, 1));
  EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"newer 27"}));
  EXPECT_TRUE(UnhookWindowsHookEx(g_hNewer));
  // A second unhook of the same handle fails.
  EXPECT_FALSE(UnhookWindowsHookEx(g_hNewer));
  g_hookCalls.clear();
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b");
  QCoreApplication::sendEvent(edit, &release);
  // Only the older hook is left, and it sees B (66) being released.
  EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"older 66 up"}));
  EXPECT_TRUE(UnhookWindowsHookEx(g_hOlder));
  g_hookCalls.clear();
  QCoreApplication::sendEvent(edit, &press);
  // With no hooks installed, the key press reaches no hook code.
  EXPECT_TRUE(g_hookCalls.empty());
}

}  // namespace
