// A text pasted into a chat's input line goes out whole: each line of it in
// order, a line too long for one message as several, cut between two
// characters, every target of a /msg gets all of it and every piece of an
// action is an action; the output pane shows each message as it went.

#include <cstdio>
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
  // The server shows us under a long host: the lines it relays for us begin
  // with a prefix of 100 bytes.
  const std::string prefix = ":jdoe!~jdoe@" + std::string(87, 'h') + " ";
  Feed({prefix + "MODE jdoe :+i"});
  const std::string longChannel = "#" + std::string(199, 'c');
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
      {"a /msg to a channel of 200 bytes", "/msg " + longChannel + " ", MixedText(700), {longChannel}, false},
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
      // A blank left out where a piece was cut counts as sent.
      size_t nBytes = 0;
      for (const Message& m : got) nBytes += m.text.size() + 1;
      nExpected = 0;
      for (const std::string& line : lines) nExpected += line.size() + 1;
      return nBytes >= nExpected * c.targets.size();
    });
    std::string report;
    for (const std::string& line : wire) report += line + "\n";
    for (const std::string& line : wire) {
      EXPECT_LE(line.size() + 2, 512u) << "a line within the protocol's 512 bytes: " << line;
      // Relayed to the others with our nick, user and host before it.
      EXPECT_LE(prefix.size() + line.size() + 2, 512u) << "no room for our prefix: " << prefix << line;
    }
    for (const Message& m : got) {
      EXPECT_LE(m.text.size(), 420u) << m.text;
      EXPECT_TRUE(AfxIsUtf8(m.text)) << "cut inside a character: " << m.text;
      EXPECT_EQ(m.bAction, c.bAction) << m.text;
      // A server may drop the blanks that end a line; a piece is cut where
      // a word ends, that blank left out.
      EXPECT_NE(m.text.back(), ' ') << "ends in a blank: " << m.text;
      EXPECT_NE(m.text.front(), ' ') << "begins with a blank: " << m.text;
    }
    for (const std::string& target : c.targets) {
      size_t k = 0;
      for (const std::string& line : lines) {
        std::string joined;
        for (; k < got.size() && joined.size() < line.size(); ++k)
          if (got[k].target == target) joined += (joined.empty() ? "" : " ") + got[k].text;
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

// What cannot go on after a line of a paste does not go: the lines after a
// /part stay out of the channel left, nothing follows a QUIT, and a command
// too long for the server's line (which cannot go in parts) is refused with
// a word, the line and those after it kept in the input line.
TEST_F(IrcSessionTest, APasteStopsWhereItsLinesCannotGoOn) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pChat = OpenMaximizedChannel(server, "#chat");
  ASSERT_NE(pChat, nullptr);
  CIRCMDIChildWnd* pTee = JoinChannel(server, "#tee");
  ASSERT_NE(pTee, nullptr);
  const auto numbered = [](const char* head, int nAt, const std::string& at) {
    std::string text;
    for (int n = 1; n <= 10; ++n) {
      char word[16];
      std::snprintf(word, sizeof word, "%s%02d hello", head, n);
      text += (n > 1 ? "\r\n" : "") + (n == nAt ? at : std::string(word));
    }
    return text;
  };
  const std::string topic = "/topic #tee " + std::string(1499, 't');
  const std::string kick = "/kick #tee bob " + std::string(600, 'k');
  const std::string partAt5 = numbered("P", 5, "/part");
  const std::string quitAt5 = numbered("J", 5, "/quit bye");
  const std::string refused = "- The command is too long for the server: the line was not sent.";
  const struct {
    const char* what;
    bool bInTee;  // else in #chat
    std::string pasted;
    std::vector<std::string> sent;  // the lines the server gets
    std::string kept;               // what stays in the input line
    std::string shown;              // a line the pane shows
  } cases[] = {
      {"/topic with 1,499 characters", true, topic + "\r\nafter", {}, topic + "\r\nafter", refused},
      {"/kick with 600 characters", true, kick, {}, kick, refused},
      {"/part on line 5 of 10",
       true,
       partAt5,
       {"PRIVMSG #tee :P01 hello", "PRIVMSG #tee :P02 hello", "PRIVMSG #tee :P03 hello",
        "PRIVMSG #tee :P04 hello", "PART #tee"},
       "",
       ""},
      {"/quit on line 5 of 10 answered Yes",
       false,
       quitAt5,
       {"PRIVMSG #chat :J01 hello", "PRIVMSG #chat :J02 hello", "PRIVMSG #chat :J03 hello",
        "PRIVMSG #chat :J04 hello", "QUIT :bye"},
       "",
       ""},
  };
  boxes->AnswerText("Do you really want to quit", IDYES);
  int nMark = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CIRCMDIChildWnd* pWindow = c.bInTee ? pTee : pChat;
    const size_t nBefore = Lines(server.Received()).size();
    const size_t nPaneBefore = PaneText(pWindow).size();
    pWindow->MDIActivate();
    CIRCCmdView* pInput = pWindow->GetInputView();
    ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    pInput->SetWindowText("");
    PutOnClipboard(c.pasted);
    ASSERT_TRUE(testsupport::PressKeys("Ctrl+V"));
    ASSERT_TRUE(testsupport::PressKeys("Return"));
    const bool bQuit = c.pasted == quitAt5;
    const bool bPart = c.pasted == partAt5;
    if (bQuit) {
      // The session ends: the server sees the line close.
      ASSERT_TRUE(PumpUntil([&] { return server.Finished(); })) << server.Report();
    } else {
      if (bPart) {
        const HWND hTee = pTee->m_hWnd;
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(hTee); })) << "the window of #tee closes";
      } else {
        CString kept;
        pInput->GetWindowText(kept);
        EXPECT_EQ(kept.str(), c.kept) << "what stays in the input line";
        const std::string pane = PaneText(pWindow).substr(nPaneBefore);
        EXPECT_TRUE(Contains(pane, c.shown)) << "the pane:\n" << pane;
      }
      // A line typed afterwards in #chat reaches the server: whatever the
      // paste sent came before it.
      const std::string mark = "mark " + std::to_string(++nMark);
      Type(pChat, mark);
      ASSERT_TRUE(WaitReceived(server, "PRIVMSG #chat :" + mark)) << server.Report();
    }
    // What the paste sent (the join's MODE queries may come late).
    std::vector<std::string> got;
    const std::vector<std::string> all = Lines(server.Received());
    for (size_t i = nBefore; i < all.size(); ++i)
      if (all[i].rfind("MODE ", 0) != 0 && all[i].rfind("PRIVMSG #chat :mark ", 0) != 0) got.push_back(all[i]);
    EXPECT_EQ(got, c.sent) << server.Report();
    if (bPart) {
      EXPECT_FALSE(Contains(PaneText(ServerFrame()), "P06")) << "the lines after the /part went nowhere";
    }
  }
}

}  // namespace
}  // namespace ircsession
