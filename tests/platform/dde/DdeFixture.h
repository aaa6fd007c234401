#pragma once
// A private runtime directory per test, and callbacks that forward to
// functions the test sets, for a server and a client instance in this
// process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/dde/DdeTest.h"
#include "platform/dde/Ddeml.h"
#include "tests/support/Fixtures.h"

namespace ddetest {

// One callback as the library made it.
struct Call {
  UINT type = 0;
  UINT fmt = 0;
  HCONV conv = nullptr;
  HSZ hsz1 = nullptr, hsz2 = nullptr;
  std::string text1, text2;  // the texts of hsz1 and hsz2 ("" for null)
  std::string data;          // the bytes of a poke
  ULONG_PTR dwData2 = 0;
};

using Answer = std::function<HDDEDATA(const Call&)>;

class DdeTestBase : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts an instance whose callbacks are recorded in calls and answered by
  // answer (null: 0). Ended by TearDown.
  DWORD StartServer(const char* pszName = nullptr, DWORD afCmd = 0);
  DWORD StartClient(DWORD afCmd = 0);
  HSZ Hsz(DWORD idInst, const char* psz) { return DdeCreateStringHandle(idInst, psz, CP_WINANSI); }
  std::string Text(DWORD idInst, HSZ hsz);
  // A request's answer, freed; or the error.
  std::string RequestText(DWORD idInst, HCONV hConv, const char* pszItem, DWORD dwTimeout, UINT* pError);
  HDDEDATA Bytes(DWORD idInst, const std::string& bytes);
  std::vector<UINT> Types(const std::vector<Call>& calls);

 public:
  // Read by the callbacks.
  DWORD m_server = 0, m_client = 0;
  std::vector<Call> m_serverCalls, m_clientCalls;
  Answer m_serverAnswer, m_clientAnswer;
  testsupport::TempDir m_runtime;
  std::string m_oldRuntime;
};

}  // namespace ddetest
