/*
 * Sets up the link window tests: each test gets a fresh recorder as owner and a fresh window as
 * session, and the wait helpers pump the event loop until the recorder's counts reach what is
 * wanted, giving up after 10 seconds. Names and Kinds read the session's listing entries back by
 * index.
 */
#include "tests/ftp/FtpApiWndTestSupport.h"

#include "tests/support/Pump.h"

namespace ftpapitest {

void FtpApiWndTest::SetUp() {
  FtpApiTest::SetUp();
  owner = std::make_unique<CReportRecorder>(kNotifyMsg);
  session = std::make_unique<CFtpApiWnd>();
}

void FtpApiWndTest::TearDown() {
  // The session is destroyed before the owner, whose pointer it was given at Open.
  session.reset();
  owner.reset();
  FtpApiTest::TearDown();
}

bool FtpApiWndTest::Open(ScriptedServer& server) {
  server.Start();
  return session->Open(owner.get(), kNotifyMsg, "127.0.0.1", "joe", "secret", server.Port()) == TRUE;
}

bool FtpApiWndTest::WaitFor(int nCode, int nCount) {
  return testsupport::PumpUntil([&] { return owner->Count(nCode) >= nCount; }, 10000);
}

// Counts outcomes before pumping, then returns the newest DONE or FAILED in the reports; it
// returns -1 when 10 s pass with no new one.
int FtpApiWndTest::WaitOutcome() {
  int before = Outcomes();
  if (!testsupport::PumpUntil([&] { return Outcomes() > before; }, 10000)) return -1;
  for (auto it = owner->reports.rbegin(); it != owner->reports.rend(); ++it)
    if (it->nCode == FTPLINK_DONE || it->nCode == FTPLINK_FAILED) return it->nCode;
  return -1;
}

std::vector<std::string> FtpApiWndTest::Names() const {
  std::vector<std::string> names;
  for (int i = 0; i < session->GetListingCount(); ++i)
    names.push_back(session->GetListingEntry(i).m_strName.str());
  return names;
}

std::string FtpApiWndTest::Kinds() const {
  std::string kinds;
  for (int i = 0; i < session->GetListingCount(); ++i)
    kinds += std::to_string(session->GetListingEntry(i).m_nKind);
  return kinds;
}

}  // namespace ftpapitest
