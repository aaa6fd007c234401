// Feeds hostile host output through the Telnet client's receive path (the
// command layer, then the VT100 engine chunk by chunk) with a view (and a
// screen) of the height the first byte gives, and checks that nothing reaches
// outside the buffer or the screen. The same bytes in one chunk and in the
// chunks the second byte gives must give the same data, replies and screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "telnet/TelnetClient.h"
#include "telnet/TelnetProtocol.h"
#include "telnet/TerminalDisplay.h"
#include "telnet/VT100Terminal.h"

namespace {

class CheckingDisplay : public CTerminalDisplay {
 public:
  explicit CheckingDisplay(int rows) : m_rows(rows) {}
  int GetVisibleRows() override { return m_rows; }
  int GetFirstLine() override { return m_rows >= 1 && m_rows <= 200 ? 200 - m_rows : 0; }
  void InvalidateLine(int nLine) override {
    if (nLine < 176 || nLine >= 200) std::abort();
  }
  void InvalidateAll() override {}
  void ShowCaret() override {
    if (m_bShown) std::abort();
    m_bShown = true;
  }
  void HideCaret() override {
    if (!m_bShown) std::abort();
    m_bShown = false;
  }
  void SetCaretPos(int x, int y) override {
    if (x < 0 || y < 0) std::abort();
  }

 private:
  int m_rows;
  bool m_bShown = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int rows = static_cast<int8_t>(data[0]);
  size_t chunk = data[1] % 64 + 1;
  data += 2;
  size -= 2;

  std::string wholeData, wholeReplies;
  CTelnetProtocol whole;
  whole.Receive(data, static_cast<int>(size), wholeData, wholeReplies);

  CTelnetProtocol protocol;
  CheckingDisplay display(rows);
  CVT100Terminal terminal;
  terminal.m_pView = &display;
  CheckingDisplay wholeDisplay(rows);
  CVT100Terminal wholeTerminal;
  wholeTerminal.m_pView = &wholeDisplay;
  if (rows >= 1) {
    terminal.SetScreenRows(rows);
    wholeTerminal.SetScreenRows(rows);
  }
  FeedTerminalChunk(wholeTerminal, wholeData.data(), wholeData.size());
  std::string allData, allReplies;
  for (size_t at = 0; at < size; at += chunk) {
    size_t n = size - at < chunk ? size - at : chunk;
    std::string part, replies;
    protocol.Receive(data + at, static_cast<int>(n), part, replies);
    allData += part;
    allReplies += replies;
    FeedTerminalChunk(terminal, part.data(), part.size());
  }
  if (allData != wholeData || allReplies != wholeReplies) std::abort();
  for (int line = 0; line < CVT100Terminal::bufferLines; ++line) {
    if (std::memcmp(terminal.GetLineChars(line), wholeTerminal.GetLineChars(line), CVT100Terminal::columns) !=
            0 ||
        std::memcmp(terminal.GetLineAttrs(line), wholeTerminal.GetLineAttrs(line),
                    CVT100Terminal::columns * sizeof(WORD)) != 0)
      std::abort();
  }
  if (terminal.GetCursorRow() != wholeTerminal.GetCursorRow() ||
      terminal.GetCursorColumn() != wholeTerminal.GetCursorColumn())
    std::abort();
  if (terminal.GetCursorRow() < 0 || terminal.GetCursorRow() >= terminal.GetScreenRows()) std::abort();
  if (terminal.GetCursorColumn() < 0 || terminal.GetCursorColumn() >= CVT100Terminal::columns) std::abort();
  // A screen of one row has a region of one row; any other spans two at least.
  if (terminal.GetRegionTop() < 0 || terminal.GetRegionTop() > terminal.GetRegionBottom() ||
      (terminal.GetScreenRows() > 1 && terminal.GetRegionTop() == terminal.GetRegionBottom()) ||
      terminal.GetRegionBottom() >= terminal.GetScreenRows())
    std::abort();
  if (terminal.GetFirstUsedLine() < 0 || terminal.GetFirstUsedLine() > terminal.GetScreenOrigin())
    std::abort();
  return 0;
}
