#pragma once
// The address book's tests: an application object with or without a
// dial-up object, addrbook.bin files written byte by byte, and a readable
// dump of a book.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/Dialer.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/SuiteAppBase.h"
#include "tests/support/Fixtures.h"

class CAddrBook;

namespace addrbooktest {

class CAddrTestApp : public CSuiteAppBase {
 public:
  CAddrTestApp() : CSuiteAppBase("Wendaro") {}
  CDialer* GetDialer() const override { return m_pDialer.get(); }
  BOOL EnsureConnected() override { return m_pDialer != nullptr; }
  BOOL StartConnect() override { return FALSE; }
  BOOL Disconnect() override { return TRUE; }
  BOOL IsLoginDialogOpen() const override { return FALSE; }
  void SetStatusPaneText(const char*, int) override {}
  void SetStatusPaneBitmap(UINT, int) override {}
  void RebuildInternetMenu() override {}
  void OnChildCloseRefused() override {}
  int GetLaunchBarWidth() override { return 0; }
  int GetLaunchBarHeight() override { return 0; }
  void ActivateSendMailWindow() override {}
  void SetCloseHook(BOOL) override {}

  // A connection whose login is user and whose account text is fullName.
  void Connect(const char* user, const char* fullName);
  std::unique_ptr<CDialer> m_pDialer;
};

// addrbook.bin written by hand: the pieces of the format.
class BookBytes {
 public:
  BookBytes& Word(unsigned w);
  BookBytes& Str(const std::string& s);
  // A person (kind 1 unless given) and a group (kind 0) with their members.
  BookBytes& Person(const std::string& address, const std::string& name, const std::string& comment = "",
                    unsigned kind = 1);
  BookBytes& Group(const std::string& name, const std::vector<std::string>& members);
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// The book in name order, one entry a line: a person as "name <address>"
// (with " // comment" when it has one), a group as "name{member,...}".
std::string Dump(CAddrBook& book);

// A temporary directory that stands for the mailbox, with the application
// object pointing at its addrbook.bin.
class AddrBookTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string BookPath() const { return m_dir.File("addrbook.bin"); }
  void WriteBook(const std::string& bytes) const {
    ASSERT_TRUE(testsupport::WriteFileBytes(BookPath(), bytes));
  }
  std::string ReadBook() const { return testsupport::ReadFileBytes(BookPath()); }

  // Texts of the message boxes shown so far, one a line.
  std::string Boxes() const;

  testsupport::TempDir m_dir;
  std::unique_ptr<CAddrTestApp> m_app;
  // No box is ever shown: each is answered from the script, or with its
  // default button.
  CMessageBoxScript m_boxes;
};

}  // namespace addrbooktest
