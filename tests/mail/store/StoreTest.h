#pragma once
// A mailbox in a temporary program directory, with the store's messages
// recorded instead of shown: what the store tells the mail windows is kept
// in Told(), message boxes in Shown().

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/store/MailMsg.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/MailWindows.h"
#include "platform/core/Home.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"

class MailStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = m_tmp.Path() + "/";
    g_ExeDir = home.c_str();
    g_DataDir = home.c_str();
    g_ProfileFile = (home + "pavlune.ini").c_str();
    g_MailboxDir = (home + "mail/").c_str();
    g_bMailboxInProgramDir = TRUE;
    g_PopHost = "pop.example.net";
    g_SmtpHost = "smtp.example.net";
    AfxCreateDirectory(g_MailboxDir + "msg");
    AfxCreateDirectory(g_MailboxDir + "attachm");
    m_script = std::make_unique<CMessageBoxScript>();
    Told().clear();
    // Recorded, and passed on to the mail windows' teller where a test links
    // it, so that their boxes show as in the program.
    m_pfnTeller = SetStoreResultTeller([](const MailStoreResult& result) {
      Told().push_back(result);
      if (Forward()) Forward()(result);
    });
    Forward() = m_pfnTeller;
  }
  void TearDown() override {
    SetStoreResultTeller(m_pfnTeller);
    Forward() = nullptr;
    m_script.reset();
    SetServerMessageSink(nullptr);
    SetStoreSavePathHook(nullptr);
  }

  std::string MailPath(const std::string& name) const { return home + "mail/" + name; }

  // A record as the parser would leave it, with an id and the sort fields.
  static CMailMsg* MakeMsg(const char* id, const char* subject = "", const char* from = "",
                           const char* date = "01/01/98 00:00:00", const char* size = "0000000") {
    CMailMsg* msg = new CMailMsg;
    msg->id = id;
    msg->subject = subject;
    msg->from = from;
    msg->date = date;
    msg->sizeText = size;
    CString line;
    line.Format("Message-ID: <%s>", id);
    msg->headerLines.AddTail(line);
    return msg;
  }

  // The texts of the message boxes shown so far.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const CShownMessageBox& box : m_script->Shown()) out.push_back(box.strText.str());
    return out;
  }

  // What the store told the mail windows so far.
  static std::vector<MailStoreResult>& Told() {
    static std::vector<MailStoreResult> told;
    return told;
  }
  static StoreResultTeller& Forward() {
    static StoreResultTeller forward = nullptr;
    return forward;
  }

  std::string home;

 private:
  StoreResultTeller m_pfnTeller = nullptr;
  testsupport::TempDir m_tmp;
  std::unique_ptr<CMessageBoxScript> m_script;
};
