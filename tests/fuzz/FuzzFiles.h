#pragma once
// Scratch files of the fuzz programs that read stores from disk.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// A private directory for the program's run (memory-backed when there is
// such a place, as every save is flushed), with a trailing '/'; made on the
// first call and removed when the program ends.
inline const std::string& FuzzScratchDir(const char* pszName) {
  static std::string dir;
  if (!dir.empty()) return dir;
  std::error_code exists;
  std::string base = std::filesystem::is_directory("/dev/shm", exists)
                         ? std::string("/dev/shm")
                         : std::filesystem::temp_directory_path().string();
  std::string tmpl = base + "/wendaro-fuzz-" + pszName + "-XXXXXX";
  const char* made = mkdtemp(tmpl.data());
  if (!made) std::abort();
  dir = std::string(made) + "/";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  return dir;
}

inline std::string FuzzReadAll(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

inline void FuzzWriteAll(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}
