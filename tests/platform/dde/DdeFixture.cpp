/*
 * Records every library callback of the test's server and client instances as a Call, then hands
 * back whatever the test's Answer returns for it. The callbacks carry no fixture pointer, so they
 * reach the running test through a file-level pointer that lives from SetUp to TearDown. SetUp
 * moves XDG_RUNTIME_DIR into the test's own temporary directory. TearDown ends both instances,
 * resets the test hooks, pumps messages and then restores the variable. The other helpers make
 * string and data handles, run a synchronous CF_TEXT request, and list the types of recorded
 * calls.
 */
#include "tests/platform/dde/DdeFixture.h"

#include "platform/core/MessageQueue.h"
#include "tests/support/Pump.h"

namespace ddetest {

namespace {

// Set in SetUp and cleared at the very end of TearDown; a callback outside that span would
// dereference null.
DdeTestBase* g_test = nullptr;

// Text and bytes are read here, while the callback runs and its handles still hold. With no answer
// set, the library gets 0.
HDDEDATA Record(DWORD idInst, std::vector<Call>& calls, const Answer& answer, UINT uType, UINT uFmt,
                HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData, ULONG_PTR dwData2) {
  Call c;
  c.type = uType;
  c.fmt = uFmt;
  c.conv = hConv;
  c.hsz1 = hsz1;
  c.hsz2 = hsz2;
  char buf[1024];
  // A zero return from the query leaves the text empty; longer names are cut to 1023 characters.
  if (hsz1 && DdeQueryString(idInst, hsz1, buf, sizeof buf, CP_WINANSI)) c.text1 = buf;
  if (hsz2 && DdeQueryString(idInst, hsz2, buf, sizeof buf, CP_WINANSI)) c.text2 = buf;
  if (hData) {
    // The first call, with a null buffer, only measures; the second copies that many bytes.
    c.data.resize(DdeGetData(hData, nullptr, 0, 0));
    DdeGetData(hData, reinterpret_cast<LPBYTE>(c.data.data()), DWORD(c.data.size()), 0);
  }
  c.dwData2 = dwData2;
  calls.push_back(c);
  return answer ? answer(c) : nullptr;
}

HDDEDATA CALLBACK ServerCallback(UINT uType, UINT uFmt, HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData,
                                 ULONG_PTR, ULONG_PTR dwData2) {
  return Record(g_test->m_server, g_test->m_serverCalls, g_test->m_serverAnswer, uType, uFmt, hConv, hsz1,
                hsz2, hData, dwData2);
}

HDDEDATA CALLBACK ClientCallback(UINT uType, UINT uFmt, HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData,
                                 ULONG_PTR, ULONG_PTR dwData2) {
  return Record(g_test->m_client, g_test->m_clientCalls, g_test->m_clientAnswer, uType, uFmt, hConv, hsz1,
                hsz2, hData, dwData2);
}

}  // namespace

// g_test must be set before any instance starts, or its first callbacks would find no fixture.
void DdeTestBase::SetUp() {
  g_test = this;
  // An unset variable leaves m_oldRuntime empty, and TearDown then unsets it instead of restoring
  // it.
  if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_oldRuntime = old;
  setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
}

void DdeTestBase::TearDown() {
  // A test that ends an instance itself must zero the field, as PeerOfAnotherUserIsRefused does,
  // or it is ended twice here.
  if (m_client) DdeUninitialize(m_client);
  if (m_server) DdeUninitialize(m_server);
  DdeSetTestPeerUid(nullptr);
  // Puts back the connect timeout a test may have lowered, as
  // ServerThatNeverAnswersTheConnectTimesOut does with 100.
  DdeSetTestConnectTimeout(5000);
  // Sockets closed above are deleted from the loop.
  AfxPumpWaitingMessages();
  if (m_oldRuntime.empty())
    unsetenv("XDG_RUNTIME_DIR");
  else
    setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
  // Cleared last, so callbacks delivered during the pump still find the fixture.
  g_test = nullptr;
}

// These are expectations, so a failed start lets the test go on with whatever m_server holds.
DWORD DdeTestBase::StartServer(const char* pszName, DWORD afCmd) {
  EXPECT_EQ(DdeInitialize(&m_server, ServerCallback, afCmd, 0), UINT(DMLERR_NO_ERROR));
  if (pszName) {
    EXPECT_TRUE(DdeNameService(m_server, Hsz(m_server, pszName), nullptr, DNS_REGISTER));
  }
  return m_server;
}

DWORD DdeTestBase::StartClient(DWORD afCmd) {
  EXPECT_EQ(DdeInitialize(&m_client, ClientCallback, afCmd, 0), UINT(DMLERR_NO_ERROR));
  return m_client;
}

// The buffer starts empty, so a failed query gives "".
std::string DdeTestBase::Text(DWORD idInst, HSZ hsz) {
  char buf[1024] = "";
  DdeQueryString(idInst, hsz, buf, sizeof buf, CP_WINANSI);
  return buf;
}

// The returned bytes keep the answer's trailing zero, e.g. "third" answered as "third\0" comes
// back as 6 characters.
std::string DdeTestBase::RequestText(DWORD idInst, HCONV hConv, const char* pszItem, DWORD dwTimeout,
                                     UINT* pError) {
  HDDEDATA h = DdeClientTransaction(nullptr, 0, hConv, Hsz(idInst, pszItem), CF_TEXT, XTYP_REQUEST, dwTimeout,
                                    nullptr);
  *pError = h ? DMLERR_NO_ERROR : DdeGetLastError(idInst);
  if (!h) return {};
  std::string bytes(DdeGetData(h, nullptr, 0, 0), '\0');
  DdeGetData(h, reinterpret_cast<LPBYTE>(bytes.data()), DWORD(bytes.size()), 0);
  DdeFreeDataHandle(h);
  return bytes;
}

HDDEDATA DdeTestBase::Bytes(DWORD idInst, const std::string& bytes) {
  return DdeCreateDataHandle(idInst, reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data())),
                             DWORD(bytes.size()), 0, nullptr, CF_TEXT, 0);
}

// Keeps the order of the calls, so a test can compare whole sequences.
std::vector<UINT> DdeTestBase::Types(const std::vector<Call>& calls) {
  std::vector<UINT> types;
  for (const Call& c : calls) types.push_back(c.type);
  return types;
}

}  // namespace ddetest
