#pragma once
// Small helpers shared by the test programs.

#include <string>
#include <vector>

namespace testsupport {

// Path of a file under tests/fixtures in the source tree.
std::string FixturePath(const std::string& name);

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Writes bytes to a file, replacing it; returns false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// The SHA-256 digest of a file's bytes as 64 lower-case hexadecimal digits,
// to show that two files are the same without printing them; empty when the
// file cannot be read (so two missing files never compare equal to a digest).
std::string FileSha256(const std::string& path);

// The files a mail store holds under mailDir ("msg/..." and "attachm/..."),
// sorted; missing directories count as empty.
std::vector<std::string> MailStoreFiles(const std::string& mailDir);

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }
  // Path of name inside the directory.
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// The lines of a text without their line feeds (a last line without one
// counts too).
std::vector<std::string> SplitLines(const std::string& text);

// Shows bytes readably for a failed comparison: printable ASCII as is, the
// rest as \xHH.
std::string Printable(const std::string& bytes);

// One word of nBytes letters a to z, over and over: no place in it to break
// a line.
std::string OneLongWord(size_t nBytes);

}  // namespace testsupport
