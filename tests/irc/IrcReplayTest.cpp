// Replays a session recorded against a real server and compares every
// result of the engine with the recorded one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "tests/irc/IrcHarness.h"
#include "tests/support/Fixtures.h"

using irctest::Harness;
using irctest::Out;

namespace {

// Reads C escapes up to the closing quote (or the end of the text).
std::string Unescape(const std::string& text, size_t& pos, char end) {
  std::string out;
  while (pos < text.size() && text[pos] != end) {
    char c = text[pos++];
    if (c != '\\' || pos >= text.size()) {
      out += c;
      continue;
    }
    char e = text[pos++];
    if (e == 'r')
      out += '\r';
    else if (e == 'n')
      out += '\n';
    else if (e == 'x' && pos + 2 <= text.size()) {
      // strtol reads exactly the two characters as hex, so \x0d gives 13, a carriage return.
      out += static_cast<char>(std::strtol(text.substr(pos, 2).c_str(), nullptr, 16));
      pos += 2;
    } else
      out += e;
  }
  // Steps over the closing quote so the next field search starts after it. If the text ran out
  // first, pos ends one past its size.
  ++pos;
  return out;
}

std::string Decode(const std::string& text) {
  size_t pos = 0;
  // With '\0' as the end character, the whole text is read unless it holds a NUL byte.
  return Unescape(text, pos, '\0');
}

// cmd="..." show="..." id="..." status=N last=N to="..."
Out ParseResults(const std::string& text) {
  Out out;
  size_t pos = 0;
  auto field = [&](const char* name) {
    // Each name is searched from where the previous field ended, so the fields must come in the
    // order cmd, show, id, status, last, to. pos then lands just after the '='.
    pos = text.find(std::string(name) + "=", pos) + std::string(name).size() + 1;
  };
  auto quoted = [&](const char* name) {
    field(name);
    ++pos;  // the opening quote
    return Unescape(text, pos, '"');
  };
  out.cmd = quoted("cmd");
  out.show = quoted("show");
  out.id = quoted("id");
  field("status");
  // atoi stops at the blank that precedes the next field.
  out.status = std::atoi(text.c_str() + pos);
  field("last");
  out.last = std::atoi(text.c_str() + pos);
  out.to = quoted("to");
  return out;
}

}  // namespace

TEST(IrcReplay, RecordedSessionGivesTheRecordedResults) {
  // The recording's dates (329) are UTC.
  const char* oldZone = std::getenv("TZ");
  // The value is copied now because setenv may change the storage that getenv's pointer refers to.
  const std::string savedZone = oldZone ? oldZone : "";
  setenv("TZ", "UTC", 1);
  // tzset makes the C library's local time follow the new TZ, so dates are formatted as they were
  // recorded.
  tzset();
  std::istringstream fixture(testsupport::ReadFileBytes(testsupport::FixturePath("irc/session.txt")));
  ASSERT_TRUE(fixture.good());
  Harness h;
  Out actual;
  std::string input;
  int nLine = 0, nCompared = 0;
  // Empty and '#' lines are skipped. "= " compares the last result, "C " sets the connect
  // parameters, "T " advances the clock, "S " feeds a server line and "U<digit> " types text.
  for (std::string line; std::getline(fixture, line);) {
    ++nLine;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("= ", 0) == 0) {
      EXPECT_EQ(actual, ParseResults(line.substr(2)))
          << "line " << nLine << " after " << irctest::Show(input);
      ++nCompared;
    } else if (line.rfind("C ", 0) == 0) {
      std::istringstream words(line.substr(2));
      std::string server, nick, host, login;
      int port = 0;
      words >> server >> port >> nick >> host >> login;
      h.engine.SetConnectParams(server.c_str(), port, nick.c_str(), host.c_str(), login.c_str());
    } else if (line.rfind("T ", 0) == 0) {
      h.Advance(std::atoi(line.c_str() + 2));
    } else if (line.rfind("S ", 0) == 0) {
      input = Decode(line.substr(2));
      actual = h.Server(input);
    } else if (line.size() > 3 && line[0] == 'U') {
      input = Decode(line.substr(3));
      // The digit after 'U' names the window the text is typed in: "U2 /JOIN #x" types /JOIN #x in
      // window 2.
      actual = h.Type(input, line[1] - '0');
    } else {
      ADD_FAILURE() << "line " << nLine << " not understood: " << line;
    }
  }
  // A floor on the number of comparisons keeps an empty or misread fixture from passing with
  // nothing checked.
  EXPECT_GT(nCompared, 80);
  if (oldZone)
    setenv("TZ", savedZone.c_str(), 1);
  else
    unsetenv("TZ");
  // Restores the saved TZ, or removes it if it was unset, then reloads it so later tests see the
  // usual zone.
  tzset();
}
