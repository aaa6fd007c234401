/*
 * Tests CRegistryKey on the platform registry from platform/core/Registry.h. For each test,
 * XDG_RUNTIME_DIR points at the test's temporary home and the registry is reloaded; TearDown
 * restores or unsets the variable and reloads again. Raw values of any type are written with the
 * Win32-style Reg* calls, so the tests can check reads of oversized, embedded-NUL, non-string and
 * empty data. The other tests cover DWORD reads, key creation, deleting values and keys, subkey
 * enumeration and root-name parsing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/Registry.h"
#include "shell/RegistryKey.h"
#include "tests/shell/ShellTestHome.h"

namespace {

constexpr const char kToolbar[] = "SOFTWARE\\Tarvix\\Wendaro\\4.0\\Toolbar";

class RegistryKey : public ShellTestHome {
 protected:
  // The base SetUp has to run first because it creates the home, and the reload has to follow the
  // change to the environment.
  void SetUp() override {
    ShellTestHome::SetUp();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    m_hadRuntime = runtime != nullptr;
    if (runtime) m_oldRuntime = runtime;
    setenv("XDG_RUNTIME_DIR", m_home.Path().c_str(), 1);
    AfxReloadRegistry();
  }
  // Puts the variable back as it was before the test, then reloads so the registry is read from
  // there again.
  void TearDown() override {
    if (m_hadRuntime)
      setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    AfxReloadRegistry();
    ShellTestHome::TearDown();
  }
  // Writes a raw value of any type and size (creating the key).
  void GivenRaw(const char* key, const char* name, DWORD type, const std::string& data) {
    // A failing ASSERT inside this void helper returns only from the helper, not from the test.
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(h, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  // Appends the terminating NUL that REG_SZ data normally carries.
  std::string WithNul(const std::string& s) { return s + std::string(1, '\0'); }

  // Shared instance rooted at HKEY_LOCAL_MACHINE.
  CRegistryKey m_key{HKEY_LOCAL_MACHINE};
  bool m_hadRuntime = false;
  std::string m_oldRuntime;
};

}  // namespace

TEST_F(RegistryKey, QueryValueFitsIn260Bytes) {
  GivenRaw(kToolbar, "Fits", REG_SZ, WithNul(std::string(259, 'a')));
  GivenRaw(kToolbar, "OneTooLong", REG_SZ, WithNul(std::string(260, 'b')));
  GivenRaw(kToolbar, "Long", REG_SZ, WithNul(std::string(300, 'c')));
  GivenRaw(kToolbar, "Inner", REG_SZ, std::string("ab\0cd\0", 6));
  GivenRaw(kToolbar, "Number", REG_DWORD, std::string("A\0\0\0", 4));
  GivenRaw(kToolbar, "Empty", REG_SZ, std::string());
  struct Case {
    const char* key;
    const char* name;
    std::string expected;
  } cases[] = {
      {kToolbar, "Fits", std::string(259, 'a')},
      {kToolbar, "OneTooLong", ""},
      {kToolbar, "Long", ""},
      {kToolbar, "Inner", "ab"},
      {kToolbar, "Number", "A"},
      {kToolbar, "Empty", ""},
      {kToolbar, "Missing", ""},
      {"SOFTWARE\\Missing", "Fits", ""},
  };
  // A value is returned only if it fits 260 bytes with its NUL: 259 characters plus NUL fit, while
  // 260 plus NUL give empty. Reading stops at the first NUL ("ab\0cd" gives "ab"), the DWORD bytes
  // 'A',0,0,0 read as "A", and a missing value or key gives empty.
  for (const Case& c : cases)
    EXPECT_EQ(m_key.QueryValue(c.key, c.name).str(), c.expected) << c.key << " " << c.name;
}

TEST_F(RegistryKey, QueryDWordValue) {
  CRegistryKey key(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(key.CreateKey(kToolbar));
  ASSERT_TRUE(key.SetValue(kToolbar, "Seven", DWORD{7}));
  ASSERT_TRUE(key.SetValue(kToolbar, "AllBits", DWORD{0xFFFFFFFF}));
  GivenRaw(kToolbar, "Short", REG_SZ, WithNul("ab"));
  GivenRaw(kToolbar, "Text", REG_SZ, WithNul("twelve"));
  struct Case {
    const char* key;
    const char* name;
    LONG expected;
  } cases[] = {
      {kToolbar, "Seven", 7}, {kToolbar, "AllBits", -1}, {kToolbar, "Short", 0x6261},
      {kToolbar, "Text", -1}, {kToolbar, "Missing", -1}, {"SOFTWARE\\Missing", "Seven", -1},
  };
  // -1 marks failure, so 0xFFFFFFFF cannot be told from a missing value. The 3-byte "ab\0" reads
  // as 0x6261, low byte first, while the 7-byte "twelve\0" gives -1.
  for (const Case& c : cases)
    EXPECT_EQ(key.QueryDWordValue(c.key, c.name), c.expected) << c.key << " " << c.name;
}

TEST_F(RegistryKey, SetValueNeedsAnExistingKey) {
  // SetValue does not create a missing key, and the failed call leaves no parent key behind.
  EXPECT_FALSE(m_key.SetValue(kToolbar, "StartupApp", "Mail"));
  EXPECT_FALSE(m_key.KeyExists(kToolbar));
  EXPECT_FALSE(m_key.KeyExists("SOFTWARE\\Tarvix"));
  ASSERT_TRUE(m_key.CreateKey(kToolbar));
  // Creating an existing key succeeds, and the first call also made the intermediate keys.
  EXPECT_TRUE(m_key.CreateKey(kToolbar));
  EXPECT_TRUE(m_key.KeyExists("SOFTWARE\\Tarvix"));
  ASSERT_TRUE(m_key.SetValue(kToolbar, "StartupApp", "Mail"));
  EXPECT_STREQ(m_key.QueryValue(kToolbar, "StartupApp"), "Mail");

  // REG_SZ with its terminating zero.
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kToolbar, 0, KEY_READ, &h), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueEx(h, "StartupApp", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(h);
  EXPECT_EQ(type, DWORD{REG_SZ});
  // 5 bytes: "Mail" plus its terminating NUL.
  EXPECT_EQ(size, 5u);

  EXPECT_TRUE(m_key.DeleteValue(kToolbar, "StartupApp"));
  // Deleting a value that is already gone reports failure.
  EXPECT_FALSE(m_key.DeleteValue(kToolbar, "StartupApp"));
  EXPECT_STREQ(m_key.QueryValue(kToolbar, "StartupApp"), "");
}

TEST_F(RegistryKey, EnumKeysAndDeleteKey) {
  for (const char* name : {"Mail", "Browser", "Telnet"})
    ASSERT_TRUE(m_key.CreateKey((std::string(kToolbar) + "\\" + name).c_str()));
  CStringArray names;
  names.Add("before");
  // Names are appended after the existing entry and come back as Browser, Mail, Telnet, though
  // they were created in another order.
  ASSERT_TRUE(m_key.EnumKeys(kToolbar, &names));
  ASSERT_EQ(names.GetSize(), 4);
  EXPECT_STREQ(names[0], "before");
  EXPECT_STREQ(names[1], "Browser");
  EXPECT_STREQ(names[2], "Mail");
  EXPECT_STREQ(names[3], "Telnet");
  CStringArray none;
  // A missing key fails and adds nothing to the array.
  EXPECT_FALSE(m_key.EnumKeys("SOFTWARE\\Missing", &none));
  EXPECT_EQ(none.GetSize(), 0);

  // A key with subkeys stays.
  EXPECT_FALSE(m_key.DeleteKey(kToolbar));
  EXPECT_TRUE(m_key.DeleteKey((std::string(kToolbar) + "\\Mail").c_str()));
  EXPECT_FALSE(m_key.KeyExists((std::string(kToolbar) + "\\Mail").c_str()));
  // A second delete of the same key fails.
  EXPECT_FALSE(m_key.DeleteKey((std::string(kToolbar) + "\\Mail").c_str()));
}

TEST(RegistryKeyRoots, ParseRootName) {
  struct Case {
    const char* name;
    HKEY expected;
  } cases[] = {
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"hkey_local_machine", HKEY_LOCAL_MACHINE},
      {"HKEY_USERS", HKEY_USERS},
      {"Hkey_Current_Config", HKEY_CURRENT_CONFIG},
      {"HKEY_DYN_DATA", HKEY_DYN_DATA},
      {"HKEY_PERFORMANCE_DATA", nullptr},
      {"HKLM", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  // Only full HKEY_ names match, in any letter case; HKEY_PERFORMANCE_DATA, abbreviations, empty
  // and null all give null.
  for (const Case& c : cases)
    EXPECT_EQ(CRegistryKey::ParseRootName(c.name), c.expected) << (c.name ? c.name : "null");
}
