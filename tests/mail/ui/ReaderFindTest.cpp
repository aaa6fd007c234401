// Find Mail Message searches the text the pane shows: a body read in its
// charset, not its stored bytes.

#include <filesystem>
#include <string>
#include <vector>

#include "mail/store/MailMsg.h"
#include "mail/ui/FindMailDlg.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/MailUiStrings.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichEditCtrl.h"
#include "tests/mail/ui/ReaderTest.h"
#include "tests/support/Fixtures.h"

using readertest::ReaderTest;

namespace {

using namespace std::string_literals;

enum : UINT { kBodyText = 1117, kMatchCase = 1044, kBodyFindFirst = 1039, kBodyFindNext = 1040 };

// UTF-16 little-endian of an ASCII text.
std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

CMailMsg* BodyMsg(const char* id, const std::string& charset, const std::string& bytes) {
  CMailMsg* msg = maildoctest::MakeMsg(id, id);
  msg->headerLines.AddTail("From: Jane <jane@example.org>");
  msg->headerLines.AddTail((std::string("Subject: ") + id).c_str());
  msg->headerLines.AddTail(("Content-Type: text/plain; charset=" + charset).c_str());
  msg->SetBody(bytes.data(), static_cast<int>(bytes.size()));
  return msg;
}

class ReaderFindTest : public ReaderTest {
 protected:
  // Opens the reader on the Inbox of the messages and its Find dialog
  // through the frame's command.
  void Open(const std::vector<CMailMsg*>& msgs) {
    WriteStandardTree();
    WriteFolder(FolderFile("Inbox"), msgs);
    ASSERT_NE(nullptr, OpenReader());
    SelectFolder("Inbox");
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_FIND);
    dlg = m_pFrame->GetFindDialog();
    ASSERT_NE(nullptr, dlg);
  }
  // Types the text in the dialog's body box and presses a button.
  void Press(UINT nButton, const char* text, bool bMatchCase = false) {
    dlg->SetDlgItemText(kBodyText, text);
    dlg->CheckDlgButton(kMatchCase, bMatchCase ? BST_CHECKED : BST_UNCHECKED);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED), 0);
  }
  std::string ShownId() const {
    CMailMsg* msg = m_pFrame->GetMsgView()->GetCurrentMessage();
    return msg ? msg->id.str() : std::string();
  }
  std::string Selected() const { return m_pFrame->GetMsgView()->GetRichEditCtrl().GetSelText().str(); }
  long SelectionStart() const {
    long s = 0, e = 0;
    m_pFrame->GetMsgView()->GetRichEditCtrl().GetSel(s, e);
    return s;
  }

  CFindMailDlg* dlg = nullptr;
};

// Words shown in UTF-16, UTF-32, KOI8-R and Latin-1 bodies are found, in
// either case unless Match Case is on, and selected in the pane.
TEST_F(ReaderFindTest, FindsTheWordsThePaneShowsInEveryCharset) {
  ASSERT_NO_FATAL_FAILURE(Open({
      BodyMsg("u16@x", "utf-16", Utf16Le("Hello world, see you\r\n")),
      BodyMsg("u32@x", "utf-32", "\0\0\0M\0\0\0e\0\0\0e\0\0\0t\0\0\0 \0\0\0a\0\0\0t\0\0\0 \0\0\0n\0\0\0o\0\0\0o\0\0\0n"s),
      BodyMsg("koi@x", "koi8-r", "\xcd\xcf\xcc\xcf\xcb\xcf \xc9 \xc8\xcc\xc5\xc2\r\n"),
      BodyMsg("lat@x", "iso-8859-1", "Bonjour, \xe7"
                                     "a va ?\r\n"),
  }));
  const struct {
    const char* typed;
    bool bMatchCase;
    const char* id;     // empty: not found
    const char* shown;  // the selection
  } cases[] = {
      {"world", false, "u16@x", "world"},
      {"WORLD", false, "u16@x", "world"},
      {"noon", false, "u32@x", "noon"},
      {"\xd0\xbc\xd0\xbe\xd0\xbb\xd0\xbe\xd0\xba\xd0\xbe", true, "koi@x",
       "\xd0\xbc\xd0\xbe\xd0\xbb\xd0\xbe\xd0\xba\xd0\xbe"},  // молоко
      {"\xd0\x9c\xd0\x9e\xd0\x9b\xd0\x9e\xd0\x9a\xd0\x9e", false, "koi@x",
       "\xd0\xbc\xd0\xbe\xd0\xbb\xd0\xbe\xd0\xba\xd0\xbe"},  // МОЛОКО
      {"\xc3\xa7" "a va", true, "lat@x", "\xc3\xa7" "a va"},
      {"\xc3\x87" "A VA", false, "lat@x", "\xc3\xa7" "a va"},
      {"\xc3\x87" "A VA", true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + std::string(c.bMatchCase ? " (match case)" : ""));
    ClearShown();
    List().SelectRow(0, TRUE);
    Press(kBodyFindFirst, c.typed, c.bMatchCase);
    if (!*c.id) {
      EXPECT_EQ(std::vector<std::string>{AfxLoadString(IDS_MAIL_TEXT_NOT_FOUND).str()}, Shown());
      continue;
    }
    EXPECT_TRUE(Shown().empty()) << "told: " << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_EQ(c.id, ShownId());
    EXPECT_EQ(c.shown, Selected());
  }
}

// Find Next moves on from the place found, in the same message and then the
// next.
TEST_F(ReaderFindTest, FindNextMovesOnFromThePlaceFound) {
  const std::string koi = "\xcd\xcf\xcc\xcf\xcb\xcf \xc9 \xc8\xcc\xc5\xc2, \xcd\xcf\xcc\xcf\xcb\xcf\r\n";
  ASSERT_NO_FATAL_FAILURE(Open({BodyMsg("a@x", "koi8-r", koi), BodyMsg("b@x", "koi8-r", koi)}));
  const char* milk = "\xd0\xbc\xd0\xbe\xd0\xbb\xd0\xbe\xd0\xba\xd0\xbe";
  List().SelectRow(0, TRUE);
  Press(kBodyFindFirst, milk);
  const std::string first = ShownId();
  const long nFirst = SelectionStart();
  EXPECT_EQ(milk, Selected());
  Press(kBodyFindNext, milk);
  EXPECT_EQ(first, ShownId());
  EXPECT_GT(SelectionStart(), nFirst);
  EXPECT_EQ(milk, Selected());
  Press(kBodyFindNext, milk);
  EXPECT_NE(first, ShownId());
  EXPECT_EQ(milk, Selected());
  EXPECT_TRUE(Shown().empty());
}

// A body of more than four megabytes in its message file is read a piece
// at a time: a word whose character (a UTF-16 surrogate pair) lies across
// a piece's end is still found.
TEST_F(ReaderFindTest, AWordAcrossThePiecesOfALongBodyIsFound) {
  const size_t nPiece = size_t{4} << 20;
  std::string bytes;
  const std::string line = Utf16Le("a line of plain text\r\n");
  while (bytes.size() + line.size() <= nPiece - 6) bytes += line;
  while (bytes.size() < nPiece - 6) bytes += Utf16Le(" ");
  bytes += Utf16Le("wo") + "\x3d\xd8\x00\xde"s + Utf16Le("rd, the end\r\n");  // wo😀rd
  ASSERT_EQ(bytes.substr(nPiece - 2, 4), "\x3d\xd8\x00\xde"s);
  CMailMsg* msg = BodyMsg("long@x", "utf-16", "");
  ASSERT_TRUE(msg->SetMsgFileName());
  std::filesystem::create_directories(std::filesystem::path(msg->msgFile.str()).parent_path());
  ASSERT_TRUE(testsupport::WriteFileBytes(msg->msgFile.str(), bytes)) << msg->msgFile.str();
  msg->body.reset();
  msg->bodySize = static_cast<LONG>(bytes.size() + 1);
  ASSERT_NO_FATAL_FAILURE(Open({BodyMsg("short@x", "utf-16", Utf16Le("nothing here\r\n")), msg}));
  List().SelectRow(0, TRUE);
  Press(kBodyFindFirst, "WO\xf0\x9f\x98\x80RD");
  EXPECT_TRUE(Shown().empty()) << "told: " << (Shown().empty() ? "" : Shown()[0]);
  EXPECT_EQ("long@x", ShownId());
}

}  // namespace
