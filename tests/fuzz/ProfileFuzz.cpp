// Reads a hostile profile (INI) file, which is also the dial-up phone book:
// the lists of sections, keys and values go into buffers of every small size
// the input chooses, exactly that large (AddressSanitizer sees a byte
// written past one); the phone book's entries are listed and read; and a
// value written is read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Profile.h"
#include "platform/dialup/Ras.h"

namespace {

std::string g_file;

void Setup() {
  if (!g_file.empty()) return;
  std::string tmpl = (std::filesystem::temp_directory_path() / "wendaro-fuzz-profile-XXXXXX").string();
  const char* dir = mkdtemp(tmpl.data());
  if (!dir) std::abort();
  static std::string made = dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  g_file = made + "/rasphone.pbk";
}

// The names of a list result: NUL-terminated, a second NUL at the end.
std::vector<std::string> Names(const char* p, DWORD n) {
  std::vector<std::string> names;
  for (DWORD i = 0; i < n;) {
    std::string name(p + i, ::strnlen(p + i, n - i));
    if (name.empty()) break;
    i += static_cast<DWORD>(name.size()) + 1;
    names.push_back(name);
  }
  return names;
}

// A read into a heap buffer of exactly nSize bytes.
std::string Exact(DWORD nSize, const std::function<DWORD(char*, DWORD)>& read) {
  auto buf = std::make_unique<char[]>(nSize);
  DWORD n = read(buf.get(), nSize);
  if (n >= nSize && nSize > 0) std::abort();
  return std::string(buf.get(), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Setup();
  DWORD small = data[0] % 48 + 1;
  std::FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) std::abort();
  if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1) std::abort();
  std::fclose(f);
  AfxFlushProfileCache();
  const char* file = g_file.c_str();

  std::vector<char> all(1 << 16);
  DWORD n = GetPrivateProfileSectionNames(all.data(), static_cast<DWORD>(all.size()), file);
  std::vector<std::string> sections = Names(all.data(), n);
  for (DWORD s = 1; s <= small; ++s)
    Exact(s, [&](char* p, DWORD k) { return GetPrivateProfileSectionNames(p, k, file); });
  for (size_t i = 0; i < sections.size() && i < 8; ++i) {
    const char* section = sections[i].c_str();
    Exact(small, [&](char* p, DWORD k) { return GetPrivateProfileSection(section, p, k, file); });
    n = GetPrivateProfileString(section, nullptr, nullptr, all.data(), static_cast<DWORD>(all.size()), file);
    std::vector<std::string> keys = Names(all.data(), n);
    Exact(small,
          [&](char* p, DWORD k) { return GetPrivateProfileString(section, nullptr, nullptr, p, k, file); });
    for (size_t j = 0; j < keys.size() && j < 8; ++j) {
      Exact(small, [&](char* p, DWORD k) {
        return GetPrivateProfileString(section, keys[j].c_str(), "d", p, k, file);
      });
      GetPrivateProfileInt(section, keys[j].c_str(), 7, file);
    }
  }

  // The same file as a phone book.
  std::vector<RASENTRYNAMEA> entries(4);
  for (auto& e : entries) e.dwSize = sizeof e;
  DWORD cb = static_cast<DWORD>(entries.size() * sizeof(RASENTRYNAMEA));
  DWORD count = 0;
  if (RasEnumEntriesA(nullptr, file, entries.data(), &cb, &count) == 0) {
    for (DWORD i = 0; i < count; ++i) {
      RASDIALPARAMSA params{};
      params.dwSize = sizeof params;
      std::snprintf(params.szEntryName, sizeof params.szEntryName, "%s", entries[i].szEntryName);
      BOOL password = FALSE;
      RasGetEntryDialParamsA(file, &params, &password);
    }
  }

  // A value written is read back, whatever the file held before.
  if (!sections.empty() && WritePrivateProfileString(sections[0].c_str(), "FuzzKey", "written value", file)) {
    char value[64];
    GetPrivateProfileString(sections[0].c_str(), "FuzzKey", "", value, sizeof value, file);
    if (std::strcmp(value, "written value") != 0) std::abort();
  }
  return 0;
}
