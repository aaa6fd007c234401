/*
 * File, directory and text helpers shared by the tests; each stands alone, and the only state kept
 * is the directory a TempDir owns and removes.
 */
#include "tests/support/Fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Digest.h"

namespace testsupport {

std::string FixturePath(const std::string& name) {
  const char* src = std::getenv("WENDARO_SOURCE_DIR");
  // The environment variable overrides the built-in source path, so fixtures are found when tests
  // run against another tree.
  std::string root = src ? src : WENDARO_SOURCE_DIR_DEFAULT;
  return root + "/tests/fixtures/" + name;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  // A file that cannot be opened streams nothing, so the result is empty.
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> MailStoreFiles(const std::string& mailDir) {
  std::vector<std::string> out;
  // mailDir is joined without a separator and so must end with one: "store/" gives "store/msg".
  for (const char* dir : {"msg", "attachm"}) {
    std::error_code ec;
    // The error code form makes a missing directory yield no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(mailDir + dir, ec))
      out.push_back(std::string(dir) + "/" + entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // A last line without a line feed still counts, and a final line feed adds no empty line:
    // "a\nb\n" gives two lines, "\n" gives one empty line.
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string FileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Both a file that will not open and a read error give an empty digest.
  if (!in) return std::string();
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::string();
  const std::string bytes = ss.str();
  return AfxSha256Hex(bytes.data(), bytes.size()).str();
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "wendaro-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and creates the directory; on failure m_path is empty and
  // the destructor removes nothing.
  char* made = mkdtemp(tmpl.data());
  m_path = made ? made : "";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

std::string Printable(const std::string& bytes) {
  std::string out;
  char buf[8];
  for (unsigned char c : bytes) {
    // The backslash is escaped too, so output cannot be mistaken for an escape: a lone backslash
    // shows as \x5C.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string OneLongWord(size_t nBytes) {
  std::string word(nBytes, 'a');
  // Letters cycle a to z: 28 bytes give the alphabet followed by "ab".
  for (size_t i = 0; i < nBytes; ++i) word[i] = static_cast<char>('a' + i % 26);
  return word;
}

}  // namespace testsupport
