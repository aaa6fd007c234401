#pragma once
// A mailbox in a temporary program directory for the MIME parser's tests,
// and a readable dump of the records it makes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Fixtures.h"

class MimeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The folder the parser files into: a server folder with a folder file.
  CPopServer& Folder() { return *m_folder; }
  std::string MailPath(const std::string& name) const { return home + "mail/" + name; }
  // Files in the mailbox's msg/ and attachm/ directories.
  std::vector<std::string> StoreFiles() const;
  std::vector<std::string> Shown() const;

  std::string home;

 private:
  testsupport::TempDir m_tmp;
  std::unique_ptr<CMessageBoxScript> m_script;
  std::unique_ptr<CPopServer> m_folder;
};

// The record's fields, header lines, body and attachments (with the files'
// names), escaped so that every byte shows.
std::string DumpRecord(const CMailMsg& msg);

// Compares text with the golden file (tests/fixtures/...), or rewrites the
// golden file when WENDARO_UPDATE_GOLDEN is set.
void ExpectGolden(const std::string& fixture, const std::string& actual);
