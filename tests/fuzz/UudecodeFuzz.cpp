// Decodes hostile uuencoded articles: the input, cut at form feeds into up
// to four article files (the first byte chooses how many), goes through
// UUDecodeParts; each of its lines through the line decoder and line test;
// and its first line through the subject parser and the name maker. A
// decoded file must lie in the parts' own folder under a name that fits
// the stored 12 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "news/store/UUCodec.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void Lines(std::string_view text) {
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string line(text.substr(0, nl == std::string_view::npos ? text.size() : nl + 1));
    text.remove_prefix(line.size());
    line.resize(line.size() + 64);
    int n = UUDecodeLine(line.data());
    Check(n >= -1 && n <= 63, "line decoder count");
    IsUUEncodedLine(line.c_str());
  }
}

void Subject(std::string_view text) {
  std::string subject(text.substr(0, text.find('\n')));
  int part = -1, total = -1;
  CString prefix;
  if (ParsePartNumbers(subject.c_str(), part, total, &prefix)) {
    Check(part >= 0 && part <= 9999999 && total >= 0 && total <= 99999999, "part numbers");
    Check(subject.compare(0, prefix.GetLength(), prefix.str()) == 0, "prefix");
  }
  CString name = AttachmentFileName(subject.c_str());
  Check(!name.IsEmpty() && name.GetLength() <= 12 && name[0] != '.' && name.Find('/') < 0 &&
            name.Find('\\') < 0,
        "attachment name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string& dir = FuzzScratchDir("uudecode");
  CMessageBoxScript script;
  script.Answer(data[0] & 0x80 ? IDYES : IDNO);
  const int parts = 1 + data[0] % 4;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Lines(text);
  Subject(text);

  std::error_code ec;
  std::filesystem::remove_all(dir + "att", ec);
  std::filesystem::create_directories(dir + "att");
  CStringArray files;
  files.Add(CString());
  for (int i = 1; i <= parts; ++i) {
    size_t cut = i < parts ? text.find('\f') : std::string_view::npos;
    std::string_view piece = text.substr(0, cut);
    text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
    std::string path = dir + "att/part" + std::to_string(i);
    FuzzWriteAll(path, reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    files.Add(path.c_str());
  }
  CString decoded;
  if (UUDecodeParts(files, decoded)) {
    const std::string path = decoded.str();
    const std::string folder = dir + "att/";
    Check(path.compare(0, folder.size(), folder) == 0, "decoded outside the folder");
    const std::string name = path.substr(folder.size());
    Check(!name.empty() && name.size() <= 12 && name.find('/') == std::string::npos && name[0] != '.',
          "decoded name");
  }
  return 0;
}
