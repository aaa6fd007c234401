// A text pasted into a chat's input line goes out whole: each line of it in
// order, a line too long for one message as several, cut between two
// characters, every target of a /msg gets all of it and every piece of an
// action is an action; the output pane shows each message as it went.

#include <cstring>
#include <string>
#include <vector>

#include "irc/IrcViews.h"
#include "platform/core/Charset.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Clipboard.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/Pump.h"
#include "tests/support/ToolkitInput.h"

namespace ircsession {
namespace {

using testsupport::PumpUntil;
using testsupport::PumpUntilWindow;
using testsupport::ScriptedServer;

// Another program's copy, as it pastes.
void PutOnClipboard(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(hText), text.c_str(), text.size() + 1);
  GlobalUnlock(hText);
  EXPECT_NE(SetClipboardData(CF_TEXT, hText), nullptr);
  CloseClipboard();
}

// nChars characters of numbered words: ASCII, accents (2 bytes), CJK (3)
// and emoji (4), so that a cut at any byte may fall inside a character.
std::string MixedText(size_t nChars) {
  static const char* const words[] = {"alpha",
                                      "caf\xc3\xa9",
                                      "na\xc3\xafve",
                                      "\xe4\xb8\xad\xe6\x96\x87",
                                      "emoji\xf0\x9f\x98\x80",
                                      "d\xc3\xa9j\xc3\xa0",
                                      "\xe6\x97\xa5\xe6\x9c\xac",
                                      "\xf0\x9f\x8e\x89party",
                                      "Stra\xc3\x9f"
                                      "e"};
  std::string text;
  for (size_t n = 0; AfxUtf8CharCount(text) < nChars; ++n) {
    if (!text.empty()) text += ' ';
    text += words[n % std::size(words)] + std::to_string(n);
  }
  return text.substr(0, AfxUtf8CharsEnd(text, nChars));
}

struct Message {
  std::string target, text;
  bool bAction = false;  // a CTCP ACTION, text without its quoting
};

// The PRIVMSG lines the server received after its first nSkip ones.
std::vector<Message> Messages(ScriptedServer& server, size_t nSkip, std::vector<std::string>* pLines) {
  std::vector<Message> messages;
  pLines->clear();
  for (const std::string& line : Lines(server.Received())) {
    if (line.rfind("PRIVMSG ", 0) != 0) continue;
    const size_t colon = line.find(" :");
    if (colon == std::string::npos) continue;
    pLines->push_back(line);
    Message m{line.substr(8, colon - 8), line.substr(colon + 2)};
    const std::string action = "\001ACTION ";
    if (m.text.rfind(action, 0) == 0 && m.text.size() > action.size() && m.text.back() == '\001') {
      m.text = m.text.substr(action.size(), m.text.size() - action.size() - 1);
      m.bAction = true;
    }
    messages.push_back(m);
  }
  messages.erase(messages.begin(), messages.begin() + static_cast<long>(std::min(nSkip, messages.size())));
  pLines->erase(pLines->begin(), pLines->begin() + static_cast<long>(std::min(nSkip, pLines->size())));
  return messages;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t crlf = text.find("\r\n", start);
    lines.push_back(text.substr(start, crlf == std::string::npos ? std::string::npos : crlf - start));
    if (crlf == std::string::npos) return lines;
    start = crlf + 2;
  }
}

TEST_F(IrcSessionTest, APasteGoesOutWholeInMessagesCutBetweenCharacters) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pWindow = OpenMaximizedChannel(server, "#chat");
  ASSERT_NE(pWindow, nullptr);
  CIRCCmdView* pInput = pWindow->GetInputView();
  std::string tenLines;
  for (int n = 1; n <= 10; ++n) {
    std::string line = "line " + std::to_string(n) + " ";
    while (line.size() < 65) line += static_cast<char>('a' + n);
    tenLines += (n > 1 ? "\r\n" : "") + line;
  }
  const struct {
    const char* what;
    std::string typed, pasted;
    std::vector<std::string> targets;
    bool bAction;
  } cases[] = {
      {"2,000 characters on one line", "", MixedText(2000), {"#chat"}, false},
      {"ten lines of 65 characters", "", tenLines, {"#chat"}, false},
      {"a /msg to three nicks", "/msg amy,bob,carl ", MixedText(500), {"amy", "bob", "carl"}, false},
      {"an action", "/me ", MixedText(600), {"#chat"}, true},
  };
  size_t nSent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pWindow->MDIActivate();
    ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    ASSERT_TRUE(testsupport::TypeText(c.typed));
    PutOnClipboard(c.pasted);
    ASSERT_TRUE(testsupport::PressKeys("Ctrl+V"));
    CString boxed;
    pInput->GetWindowText(boxed);
    EXPECT_EQ(boxed.str(), c.typed + c.pasted) << "the input line shows the whole paste";
    const size_t nPaneBefore = PaneText(pWindow).size();
    ASSERT_TRUE(testsupport::PressKeys("Return"));

    // Every target gets every line of the paste, in order, each in one or
    // more messages that end between two characters.
    const std::vector<std::string> lines = SplitCrLf(c.pasted);
    std::vector<std::string> wire;
    std::vector<Message> got;
    size_t nExpected = 0;
    PumpUntil([&] {
      got = Messages(server, nSent, &wire);
      size_t nBytes = 0;
      for (const Message& m : got) nBytes += m.text.size();
      nExpected = 0;
      for (const std::string& line : lines) nExpected += line.size();
      return nBytes >= nExpected * c.targets.size();
    });
    std::string report;
    for (const std::string& line : wire) report += line + "\n";
    for (const std::string& line : wire) {
      EXPECT_LE(line.size() + 2, 512u) << "a line within the protocol's 512 bytes: " << line;
    }
    for (const Message& m : got) {
      EXPECT_LE(m.text.size(), 420u) << m.text;
      EXPECT_TRUE(AfxIsUtf8(m.text)) << "cut inside a character: " << m.text;
      EXPECT_EQ(m.bAction, c.bAction) << m.text;
      // A server may drop the blanks that end a line.
      EXPECT_NE(m.text.back(), ' ') << "ends in a blank: " << m.text;
    }
    for (const std::string& target : c.targets) {
      size_t k = 0;
      for (const std::string& line : lines) {
        std::string joined;
        for (; k < got.size() && joined.size() < line.size(); ++k)
          if (got[k].target == target) joined += got[k].text;
        EXPECT_EQ(joined, line) << "to " << target << ", sent:\n" << report;
      }
    }
    // The pane shows each message as it went, in order.
    const std::string pane = PaneText(pWindow).substr(nPaneBefore);
    size_t at = 0;
    for (const Message& m : got) {
      const std::string head = m.bAction             ? std::string("* Describe> jdoe ")
                               : m.target == "#chat" ? std::string("> ")
                                                     : "<MSG to " + m.target + "> ";
      const std::string shown = head + m.text + "\r\n";
      const size_t found = pane.find(shown, at);
      EXPECT_NE(found, std::string::npos) << "not shown in order: " << shown << "\npane:\n" << pane;
      if (found != std::string::npos) at = found + shown.size();
    }
    EXPECT_EQ(pInput->GetWindowTextLength(), 0) << "the input line is empty again";
    nSent += got.size();
  }
}

}  // namespace
}  // namespace ircsession
