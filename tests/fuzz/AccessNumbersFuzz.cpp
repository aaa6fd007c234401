// Feeds hostile provider lists to the access-number and IRC-network readers:
// a downloaded phone list is cut into lines and each line turned into a
// dialled number; a network list is asked for the name of every line. The
// first byte chooses the dialling options.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/AccessNumberDlg.h"
#include "net/ProviderFileFetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // The fetched text is handled as a C string, as it is in the dialog.
  text = text.c_str();

  CStringArray lines;
  SplitFetchedLines(text.c_str(), lines);
  for (int i = 0; i < lines.GetSize(); ++i) {
    const CString& line = lines[i];
    if (line.GetLength() > 511 || line.Find("\r\n") >= 0) std::abort();
    AccessNumberChoice choice;
    choice.strSelected = line;
    choice.strPrefix = (options & 1) ? "9" : "";
    choice.bRequire1 = (options & 2) != 0;
    choice.bKeepAreaCode = (options & 4) != 0;
    choice.bUk = (options & 8) != 0;
    CString number = FormatAccessNumber(choice);
    // Never longer than the prefix, its pause, the leading 1 and the line.
    if (number.GetLength() > line.GetLength() + 4) std::abort();
    TollFreeLine(line);
  }

  CFieldString networks(text.c_str());
  int count = networks.CountOccurrences("\r\n") + 1;
  for (int i = 0; i < count && i < 4096; ++i) {
    CString name = IrcNetworkName(networks, i);
    if (name.Find("\r\n") >= 0) std::abort();
  }
  return 0;
}
