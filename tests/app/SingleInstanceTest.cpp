/*
 * Tests a per-name single-instance lock and the request channel behind it. Acquire claims a name
 * in the runtime directory and reports First or Running. The holder's SetRequestHandler receives
 * what CSingleInstance::SendRequest or a raw socket client sends. Each test points XDG_RUNTIME_DIR
 * at its own temporary directory, and TearDown restores the earlier value. Senders run on another
 * thread or in a forked process while the test thread pumps the event loop that serves the
 * listener. Requests sent before a handler is set are held for it, and Release drops any that were
 * not yet handed over.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/core/Home.h"
#include "platform/ui/SingleInstance.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

namespace {

// Each test gets its own runtime directory, so the lock and the socket are
// its own.
class SingleInstanceTest : public testing::Test {
 protected:
  // The earlier value is kept so TearDown can put it back; when the variable was unset,
  // m_oldRuntime stays empty.
  void SetUp() override {
    const char* old = getenv("XDG_RUNTIME_DIR");
    if (old) m_oldRuntime = old;
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
  }
  void TearDown() override {
    // An empty saved value means the variable is unset again, not set to an empty string.
    if (m_oldRuntime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
  }

  // Sends from another thread, as a second process would, while this thread
  // runs the listener's event loop.
  BOOL SendFromOutside(const CInstanceRequest& request) {
    // -1 marks a send still running; the sender stores the BOOL result, 0 or 1, so any value of 0
    // or more ends the pump. It is atomic because the sender thread writes it while this thread
    // reads it.
    std::atomic<int> result{-1};
    std::thread sender([&] { result = CSingleInstance::SendRequest("test", request, 3000); });
    // The listener is served by this thread's event loop, so the pumping has to come before the
    // join.
    testsupport::PumpUntil([&] { return result >= 0; });
    sender.join();
    return result == TRUE;
  }

  testsupport::TempDir m_runtime;
  std::string m_oldRuntime;
};

// Claims go by name: "other" is free while "test" is held, and after Release the object that saw
// Running can claim the name itself.
TEST_F(SingleInstanceTest, OneHolderPerName) {
  CSingleInstance first("test");
  ASSERT_EQ(first.Acquire(), CSingleInstance::Claim::First);
  CSingleInstance second("test");
  EXPECT_EQ(second.Acquire(), CSingleInstance::Claim::Running);
  CSingleInstance other("other");
  EXPECT_EQ(other.Acquire(), CSingleInstance::Claim::First);
  first.Release();
  EXPECT_EQ(second.Acquire(), CSingleInstance::Claim::First);
}

TEST_F(SingleInstanceTest, RequestArrivesWhole) {
  CSingleInstance first("test");
  ASSERT_EQ(first.Acquire(), CSingleInstance::Claim::First);
  std::vector<CInstanceRequest> got;
  first.SetRequestHandler([&](const CInstanceRequest& r) { got.push_back(r); });

  // A mixed-case address with a plus sign and a 3000-character subject check that case, symbols
  // and length all survive the trip.
  CInstanceRequest mailto;
  mailto.strMailto = "Some.One+tag@Host.Example";
  mailto.strSubject = CString(std::string(3000, 's'));
  EXPECT_TRUE(SendFromOutside(mailto));
  CInstanceRequest post;
  post.nKind = CInstanceRequest::PostToMain;
  post.nMessage = 0x466;
  post.wParam = 2;
  EXPECT_TRUE(SendFromOutside(post));

  ASSERT_TRUE(testsupport::PumpUntil([&] { return got.size() == 2; }));
  // The mailto request never set nKind, so its default kind arrives as Activate.
  EXPECT_EQ(got[0].nKind, CInstanceRequest::Activate);
  EXPECT_STREQ(got[0].strMailto, "Some.One+tag@Host.Example");
  EXPECT_EQ(got[0].strSubject.GetLength(), 3000);
  EXPECT_EQ(got[1].nKind, CInstanceRequest::PostToMain);
  EXPECT_EQ(got[1].nMessage, 0x466u);
  EXPECT_EQ(got[1].wParam, WPARAM(2));
}

TEST_F(SingleInstanceTest, RequestsBeforeTheHandlerAreKept) {
  CSingleInstance first("test");
  ASSERT_EQ(first.Acquire(), CSingleInstance::Claim::First);
  CInstanceRequest raise;
  EXPECT_TRUE(SendFromOutside(raise));
  int calls = 0;
  // The request was sent before any handler existed, yet this handler still gets it exactly once.
  first.SetRequestHandler([&](const CInstanceRequest&) { ++calls; });
  EXPECT_TRUE(testsupport::PumpUntil([&] { return calls == 1; }));
}

// A request not yet handed over when the listener stops is dropped with it;
// a later listener hears only what comes to it.
TEST_F(SingleInstanceTest, ARequestPendingAtReleaseIsDropped) {
  CSingleInstance first("test");
  ASSERT_EQ(first.Acquire(), CSingleInstance::Claim::First);
  CInstanceRequest before;
  before.strSubject = "before";
  EXPECT_TRUE(SendFromOutside(before));
  std::vector<std::string> heard;
  first.SetRequestHandler([&](const CInstanceRequest& r) { heard.push_back(r.strSubject.str()); });
  // Release comes before any pumping, so the held "before" request is dropped even though a
  // handler is set.
  first.Release();
  ASSERT_EQ(first.Acquire(), CSingleInstance::Claim::First);
  CInstanceRequest after;
  after.strSubject = "after";
  EXPECT_TRUE(SendFromOutside(after));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !heard.empty() && heard.back() == "after"; }));
  // Only "after" is heard, which shows that reacquiring does not replay the dropped request.
  EXPECT_EQ(heard, std::vector<std::string>{"after"});
}

TEST_F(SingleInstanceTest, NobodyListening) {
  CInstanceRequest raise;
  // With no holder of the name, the send fails within its 500 ms limit.
  EXPECT_FALSE(CSingleInstance::SendRequest("test", raise, 500));
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedInstanceIsReplaced) {
  std::string socketPath = AfxGetRuntimeDir().str() + "test.sock";
  // A regular file at the socket path stands for the leftover of a crashed holder; Acquire must
  // replace it, or the next send could not reach the handler.
  ASSERT_TRUE(testsupport::WriteFileBytes(socketPath, "left over"));
  CSingleInstance first("test");
  ASSERT_EQ(first.Acquire(), CSingleInstance::Claim::First);
  int calls = 0;
  first.SetRequestHandler([&](const CInstanceRequest&) { ++calls; });
  EXPECT_TRUE(SendFromOutside(CInstanceRequest()));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return calls == 1; }));
}

// Writes raw bytes to the listener and reports whether it answered.
bool SendRaw(const std::string& path, const std::string& bytes) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  // A failed connect counts as no answer.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return false;
  }
  (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // Half-closing tells the listener that no more bytes follow, so it does not wait for the rest of
  // a request.
  shutdown(fd, SHUT_WR);
  char c = 0;
  // read returns 0 when the listener closes without replying, so only a reply byte counts as an
  // answer.
  ssize_t n = read(fd, &c, 1);
  close(fd);
  return n == 1;
}

TEST_F(SingleInstanceTest, MalformedRequestsAreDropped) {
  CSingleInstance first("test");
  ASSERT_EQ(first.Acquire(), CSingleInstance::Claim::First);
  int calls = 0;
  first.SetRequestHandler([&](const CInstanceRequest&) { ++calls; });
  const std::string bad[] = {
      "GET / HTTP/1.0\r\n\r\n",
      // A good header with an address length far beyond the limit.
      std::string("WDRQ\x01\x01", 6) + std::string(12, '\0') + std::string("\xff\xff\xff\x7f", 4),
      // An unknown kind.
      std::string("WDRQ\x01\x09", 6) + std::string(20, '\0'),
  };
  for (const std::string& bytes : bad) {
    std::atomic<int> answered{-1};
    std::string path = AfxGetRuntimeDir().str() + "test.sock";
    // As in SendFromOutside, the raw client runs on its own thread while this thread pumps the
    // listener.
    std::thread t([&] { answered = SendRaw(path, bytes) ? 1 : 0; });
    testsupport::PumpUntil([&] { return answered >= 0; });
    t.join();
    // Printable makes the unprintable bytes readable in a failure message.
    EXPECT_EQ(answered, 0) << testsupport::Printable(bytes);
  }
  testsupport::PumpFor(50);  // a request would be handled within it
  EXPECT_EQ(calls, 0);
  // The listener still serves good requests.
  EXPECT_TRUE(SendFromOutside(CInstanceRequest()));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return calls == 1; }));
}

TEST_F(SingleInstanceTest, AnotherUserIsNotHeard) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  CSingleInstance first("test");
  ASSERT_EQ(first.Acquire(), CSingleInstance::Claim::First);
  int calls = 0;
  first.SetRequestHandler([&](const CInstanceRequest&) { ++calls; });
  // Open the way to the socket, so that only the peer check stands between.
  std::string dir = AfxGetRuntimeDir().str();
  std::string path = dir + "test.sock";
  // Opening the parent, the runtime directory and the socket to everyone leaves the listener's own
  // check of its peer as the only barrier.
  ASSERT_EQ(chmod(m_runtime.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  std::string request = std::string("WDRQ\x01\x01", 6) + std::string(20, '\0');
  pid_t pid = fork();
  if (pid == 0) {
    // Exit code 3 reports a failed identity change, which the check for 0 below turns into a test
    // failure.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    // 0: connected and got no answer; 1: answered; 2: could not connect.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(2);
    (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char c = 0;
    // Exit code 0 is the expected outcome: the connect worked, but the listener closed without
    // answering.
    _exit(read(fd, &c, 1) == 1 ? 1 : 0);
  }
  int status = 0;
  bool ended = false;
  // ended latches, so waitpid is not called again once the child has been reaped.
  testsupport::PumpUntil([&] { return ended || (ended = waitpid(pid, &status, WNOHANG) == pid); });
  // Permissions are restored before the assertions, because a failing ASSERT returns early.
  chmod(dir.c_str(), 0700);
  chmod(m_runtime.Path().c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  testsupport::PumpFor(50);  // a request would be handled within it
  EXPECT_EQ(calls, 0);
}

}  // namespace
