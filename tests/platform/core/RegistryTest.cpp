/*
 * Exercises the registry emulation, whose keys and values are stored in files under WENDARO_HOME
 * (for example registry-HKLM.ini) and, for volatile keys, under XDG_RUNTIME_DIR. The fixture
 * points both variables at temporary directories and calls AfxReloadRegistry so the store picks
 * them up; TearDown reloads again after unsetting them. The static helpers wrap key creation,
 * string and DWORD writes, and a one-shot open, query and close that returns the raw value bytes
 * or an error text. The tests cover case-insensitive paths, size reporting, enumeration order,
 * deletion, access rights, volatility across reloads, awkward names and data, and changes made by
 * a second process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Home.h"
#include "platform/core/Registry.h"
#include "tests/support/Fixtures.h"

using testsupport::Printable;
using testsupport::TempDir;

namespace {

const char kAppKey[] = "Software\\Tarvix\\Wendaro";
const char kToolbar[] = "SOFTWARE\\Tarvix\\Wendaro\\4.0\\Toolbar";

class Registry : public testing::Test {
 protected:
  void SetUp() override {
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    // The store must be reloaded after the environment changes, or it would keep using the
    // previous test's directories.
    AfxReloadRegistry();
  }
  void TearDown() override {
    unsetenv("WENDARO_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    AfxReloadRegistry();
  }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
  // void; a failure is reported and a null handle returned.
  static HKEY Create(HKEY root, const char* path, DWORD options = REG_OPTION_NON_VOLATILE) {
    HKEY h = nullptr;
    DWORD disp = 0;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &h, &disp),
              ERROR_SUCCESS)
        << path;
    return h;
  }
  static LONG SetString(HKEY h, const char* name, const std::string& text) {
    // The size counts the terminating NUL, so the stored data is text.size() + 1 bytes.
    return RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
  }
  static LONG SetDword(HKEY h, const char* name, DWORD v) {
    return RegSetValueEx(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  // The value's bytes, or "<error N>".
  static std::string Query(HKEY root, const char* path, const char* name, DWORD* type = nullptr) {
    HKEY h;
    LONG rc = RegOpenKeyEx(root, path, 0, KEY_READ, &h);
    if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
    char buf[512];
    DWORD size = sizeof buf;
    rc = RegQueryValueEx(h, name, nullptr, type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
    // size after a successful query is the stored byte count, so a string result includes its NUL.
    return std::string(buf, size);
  }

  TempDir m_home, m_runtime;
};

}  // namespace

// Key paths and value names match regardless of case. A DWORD reads back as four bytes, lowest
// first, and a string stored without its terminator is given one on read ("&Ed" set as 3 bytes
// reads as 4). HKLM and HKCU are separate stores, so the same path under HKCU is not found.
TEST_F(Registry, StringAndDwordValues) {
  HKEY h = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvix\\Wendaro\\4.0\\Toolbar\\Editor");
  ASSERT_EQ(SetString(h, "ApplicationPath", "/usr/bin/ed"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(h, "IconIndex", 3), ERROR_SUCCESS);
  // A string set without its terminator still reads back with one.
  ASSERT_EQ(RegSetValueEx(h, "MenuItem", 0, REG_SZ, reinterpret_cast<const BYTE*>("&Ed"), 3), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_EQ(Printable(Query(HKEY_LOCAL_MACHINE, "software\\tarvix\\WENDARO\\4.0\\toolbar\\editor",
                            "applicationpath", &type)),
            Printable(std::string("/usr/bin/ed\0", 12)));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvix\\Wendaro\\4.0\\Toolbar\\Editor", "IconIndex", &type),
            std::string("\3\0\0\0", 4));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvix\\Wendaro\\4.0\\Toolbar\\Editor", "MenuItem"),
            std::string("&Ed\0", 4));
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvix\\Wendaro\\4.0\\Toolbar\\Editor", "Missing"),
            "<error 2>");
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvix\\Nothing", "x"), "<error 2>");
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "SOFTWARE\\Tarvix\\Wendaro\\4.0\\Toolbar\\Editor", "IconIndex"),
            "<error 2>")
      << "roots are separate stores";
}

// 300 characters plus a NUL need 301 bytes. A 260- or 300-byte buffer gets ERROR_MORE_DATA with
// size set to 301 and no data written. A null buffer with size 0 succeeds and only reports the
// 301.
TEST_F(Registry, MoreDataReportsTheSizeNeeded) {
  HKEY h = Create(HKEY_CURRENT_USER, kAppKey);
  std::string longText(300, 'x');
  ASSERT_EQ(SetString(h, "Long", longText), ERROR_SUCCESS);
  char buf[260];
  std::memset(buf, 0, sizeof buf);
  struct Case {
    BYTE* data;
    DWORD size;
    LONG rc;
    DWORD sizeAfter;
  } cases[] = {
      {reinterpret_cast<BYTE*>(buf), 260, ERROR_MORE_DATA, 301},
      {reinterpret_cast<BYTE*>(buf), 300, ERROR_MORE_DATA, 301},
      {nullptr, 0, ERROR_SUCCESS, 301},
  };
  for (const Case& c : cases) {
    DWORD size = c.size;
    EXPECT_EQ(RegQueryValueEx(h, "Long", nullptr, nullptr, c.data, &size), c.rc) << c.size;
    EXPECT_EQ(size, c.sizeAfter) << c.size;
  }
  EXPECT_EQ(buf[0], 0) << "the buffer is left alone";
  std::vector<char> big(301);
  DWORD size = 301;
  EXPECT_EQ(RegQueryValueEx(h, "Long", nullptr, nullptr, reinterpret_cast<BYTE*>(big.data()), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(big.data()), longText);
  RegCloseKey(h);
}

TEST_F(Registry, EnumeratesSubkeysAndValues) {
  HKEY h = Create(HKEY_LOCAL_MACHINE, kToolbar);
  for (const char* name : {"Zed", "alpha", "Beta"}) RegCloseKey(Create(h, name));
  ASSERT_EQ(SetString(h, "StartupApp", "Beta"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(h, "Count", 3), ERROR_SUCCESS);

  // maxSub is the longest subkey name, 5 for "alpha"; maxName the longest value name, 10 for
  // "StartupApp"; maxData the largest value, 5 for "Beta" with its NUL.
  DWORD subkeys = 0, values = 0, maxSub = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKey(h, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values, &maxName,
                            &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 3u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(maxName, 10u);
  EXPECT_EQ(maxData, 5u);

  std::vector<std::string> names;
  char name[260];
  DWORD cch = sizeof name;
  for (DWORD i = 0;
       RegEnumKeyEx(h, i, name, &(cch = sizeof name), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++i) {
    EXPECT_EQ(cch, std::strlen(name));
    names.push_back(name);
  }
  // Subkeys come back sorted without regard to case, not in creation order ("Zed", "alpha",
  // "Beta").
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "Zed"}));
  cch = 3;
  EXPECT_EQ(RegEnumKeyEx(h, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA)
      << "three characters and a NUL do not fit in three";

  // Values are enumerated in the order they were set: StartupApp at index 0, Count at 1, and index
  // 2 is past the end.
  DWORD type = 0, size = sizeof name;
  char data[8];
  cch = sizeof name;
  size = sizeof data;
  ASSERT_EQ(RegEnumValue(h, 0, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(name), "StartupApp");
  EXPECT_EQ(std::string(data, size), std::string("Beta\0", 5));
  cch = sizeof name;
  size = sizeof data;
  ASSERT_EQ(RegEnumValue(h, 1, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(name), "Count");
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  cch = sizeof name;
  EXPECT_EQ(RegEnumValue(h, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(h);
}

TEST_F(Registry, DeletesKeysAndValues) {
  HKEY h = Create(HKEY_LOCAL_MACHINE, kToolbar);
  HKEY app = Create(h, "Editor");
  ASSERT_EQ(SetString(app, "Name", "Editor"), ERROR_SUCCESS);
  // Deleting a key that still has subkeys is refused with ERROR_ACCESS_DENIED.
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarvix\\Wendaro\\4.0"), ERROR_ACCESS_DENIED)
      << "a key with subkeys stays";
  EXPECT_EQ(RegDeleteValue(app, "name"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(app, "Name"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(h, "editor"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(h, "Editor"), ERROR_FILE_NOT_FOUND);
  // The app handle outlives its key; using it afterwards gives ERROR_KEY_DELETED rather than
  // recreating the key.
  EXPECT_EQ(SetString(app, "Name", "x"), ERROR_KEY_DELETED) << "a handle to a deleted key";
  HKEY again;
  EXPECT_EQ(RegOpenKeyEx(h, "Editor", 0, KEY_READ, &again), ERROR_FILE_NOT_FOUND);
  RegCloseKey(app);
  RegCloseKey(h);
  // h was already closed the line before, so a second close reports an invalid handle.
  EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, AccessRightsOfAHandle) {
  RegCloseKey(Create(HKEY_CURRENT_USER, kAppKey));
  HKEY h;
  // A KEY_READ handle may read but neither set values nor create subkeys through it.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &h), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(h, "HWND", 1), ERROR_ACCESS_DENIED);
  HKEY sub;
  EXPECT_EQ(RegCreateKeyEx(h, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(h);
}

TEST_F(Registry, VolatileKeysEndWithTheSession) {
  HKEY h = Create(HKEY_CURRENT_USER, kAppKey, REG_OPTION_VOLATILE);
  ASSERT_EQ(SetDword(h, "HWND", 0x1234), ERROR_SUCCESS);
  HKEY child;
  // A volatile key cannot have a non-volatile child, since the child would outlast its parent.
  EXPECT_EQ(RegCreateKeyEx(h, "Child", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child,
                           nullptr),
            ERROR_CHILD_MUST_BE_VOLATILE);
  RegCloseKey(h);
  HKEY lm = Create(HKEY_LOCAL_MACHINE, kToolbar);
  ASSERT_EQ(SetString(lm, "StartupApp", "E-Mail"), ERROR_SUCCESS);
  RegCloseKey(lm);
  HKEY persistent = Create(HKEY_CURRENT_USER, "Software\\Other");
  RegCloseKey(persistent);
  // Non-volatile data is on disk in the home directory by now.
  EXPECT_TRUE(AfxFileExists(m_home.File("registry-HKLM.ini").c_str()));

  // The store restarted within the session: everything is still there.
  AfxReloadRegistry();
  EXPECT_EQ(Query(HKEY_CURRENT_USER, kAppKey, "HWND"), std::string("\x34\x12\0\0", 4));
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kToolbar, "StartupApp"), std::string("E-Mail\0", 7));

  // A new session: the runtime directory was cleaned.
  for (auto& e : std::filesystem::directory_iterator(m_runtime.Path())) std::filesystem::remove_all(e.path());
  AfxReloadRegistry();
  EXPECT_EQ(Query(HKEY_CURRENT_USER, kAppKey, "HWND"), "<error 2>");
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kToolbar, "StartupApp"), std::string("E-Mail\0", 7));
  HKEY other;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\other", 0, KEY_READ, &other), ERROR_SUCCESS);
  RegCloseKey(other);
}

// The key path contains '/', ';' and '='; the values include an empty (default) name, commas,
// quotes, a backslash, leading spaces, text starting with '@', Latin-1 and UTF-8 bytes, binary
// with CR/LF/'=', and a name holding '\\', '/' and '='. After a reload from the file, each must
// come back with the same bytes and type.
TEST_F(Registry, AwkwardDataSurvivesTheFile) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\Odd/Name;x=y");
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  } cases[] = {
      {"", REG_SZ, std::string("default\0", 8)},
      {"comma", REG_SZ, std::string("a, b, c\0", 8)},
      {"quotes", REG_SZ, std::string("\"q\" 'r' \\ ;not a comment\0", 26)},
      {"at", REG_SZ, std::string("@ByteArray(x)\0", 14)},
      {"spaces", REG_SZ, std::string("  padded  \0", 11)},
      {"latin1", REG_SZ, std::string("caf\xE9\0", 5)},
      {"utf8", REG_SZ, std::string("caf\xC3\xA9\0", 6)},
      {"binary", REG_BINARY, std::string("\0\1\xFF\n\r=", 6)},
      {"hexlike", REG_BINARY,
       std::string("\x01"
                   "ab\x02"
                   "9f",
                   6)},
      {"dword", REG_DWORD, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"name with\\backslash/and=equals", REG_SZ, std::string("v\0", 2)},
  };
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueEx(h, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                            static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  RegCloseKey(h);
  AfxReloadRegistry();
  for (const Case& c : cases) {
    DWORD type = 0;
    EXPECT_EQ(Printable(Query(HKEY_CURRENT_USER, "Software\\Odd/Name;x=y", c.name, &type)), Printable(c.data))
        << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
}

TEST_F(Registry, AnotherProcessSeesChanges) {
  HKEY h = Create(HKEY_CURRENT_USER, kAppKey, REG_OPTION_VOLATILE);
  ASSERT_EQ(SetDword(h, "HWND", 7), ERROR_SUCCESS);
  // The parent keeps its handle h open across the fork; the child opens its own and writes through
  // it.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A second start leaves a mail request for the running instance.
    HKEY k;
    bool ok = RegOpenKeyEx(HKEY_CURRENT_USER, kAppKey, 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS &&
              SetString(k, "Mailto", "JOE@EXAMPLE.ORG") == ERROR_SUCCESS &&
              SetString(k, "Subject", "Hello") == ERROR_SUCCESS;
    // _exit skips atexit handlers and static destructors, so the child does not run the test
    // framework's exit work twice; the exit code carries the child's result.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  char buf[128];
  DWORD size = sizeof buf;
  // Read through the handle opened before the fork, showing that an open handle sees another
  // process's writes.
  ASSERT_EQ(RegQueryValueEx(h, "Mailto", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(buf, "JOE@EXAMPLE.ORG");
  EXPECT_EQ(RegDeleteValue(h, "Mailto"), ERROR_SUCCESS);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, kAppKey, "Subject"), std::string("Hello\0", 6));
  EXPECT_EQ(Query(HKEY_CURRENT_USER, kAppKey, "HWND"), std::string("\7\0\0\0", 4));
  RegCloseKey(h);
}
