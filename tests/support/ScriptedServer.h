#pragma once
// A scripted TCP server for protocol tests. It listens on 127.0.0.1 at a free
// port and plays a dialogue on its own thread: expect a line, send lines,
// trickle bytes, pause, close or reset mid-transfer, accept the next
// connection. Everything it receives is recorded for the test to read.
//
//   ScriptedServer server;
//   server.SendLine("+OK ready").Expect("USER joe").SendLine("+OK").Close();
//   server.Start();
//   ... run the client ...
//   EXPECT_TRUE(server.Finish()) << server.Report();
//
// A step that needs a connection when none is open accepts one first. A
// failed step (wrong line, time-out, peer gone) is recorded, ends the script
// and closes the connections.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A one-shot signal between scripts (for instance between an FTP control
// server and its data server).
class ScriptGate {
 public:
  void Open();
  // False when the gate stayed shut for nTimeoutMs.
  bool Wait(int nTimeoutMs);

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bOpen = false;
};

class ScriptedServer {
 public:
  // The state a custom step works with.
  class Session {
   public:
    // Sends bytes on the current connection; false when that failed.
    bool SendRaw(const std::string& bytes);
    // Sends bytes over and over, as a server that never ends its reply,
    // until the peer hangs up (which is no failure) or nMax bytes have
    // gone; the bytes sent.
    size_t SendUntilHangUp(const std::string& bytes, size_t nMax);
    // The same as TCP urgent data: the urgent mark follows their last byte.
    bool SendUrgent(const std::string& bytes);
    // Reads one line (without its CR LF or LF) from the current connection.
    bool ReadLine(std::string& line);
    // Reads exactly nCount bytes.
    bool ReadBytes(size_t nCount, std::string& bytes);
    // Whether bytes (or the peer's close) arrive on the current connection
    // within nWaitMs, without reading them.
    bool Readable(int nWaitMs);
    // Accepts the next connection and makes it current.
    bool AcceptNext();
    // Connects to 127.0.0.1:nPort and makes that connection current; from
    // another loopback address (such as "127.0.0.2") when one is given.
    bool ConnectTo(int nPort, const std::string& strFrom = std::string());
    // Closes the current connection (with a reset when bAbort).
    void CloseCurrent(bool bAbort = false);
    bool HaveConnection() const { return m_nCurrent >= 0; }
    // The last line an Expect step or ReadLine read.
    const std::string& LastLine() const { return m_strLastLine; }
    // Records a failure; the script ends after the step.
    void Fail(const std::string& what);

   private:
    friend class ScriptedServer;
    explicit Session(ScriptedServer& server) : m_server(server) {}
    bool Ensure();
    bool FillBuffer();
    bool SendBytes(const std::string& bytes, int nFlags);

    struct Conn {
      int fd;
      int number;
      std::string pending;
    };
    Conn* Current() { return m_nCurrent >= 0 ? &m_open[m_nCurrent] : nullptr; }
    void Adopt(int fd);
    void CloseAll();

    ScriptedServer& m_server;
    int m_nCurrent = -1;
    std::vector<Conn> m_open;
    std::string m_strLastLine;
    bool m_bFailed = false;
  };
  using Step = std::function<bool(Session&)>;

  ScriptedServer();
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  // The port on 127.0.0.1; valid from construction.
  int Port() const { return m_nPort; }
  // Time a read or accept may wait before the step fails (default 5000 ms).
  void SetStepTimeout(int nMs) { m_nTimeoutMs = nMs; }

  // Script steps, played in order once Start is called.
  ScriptedServer& Accept();
  ScriptedServer& Send(const std::string& bytes);
  ScriptedServer& SendLine(const std::string& line);  // adds CR LF
  ScriptedServer& Trickle(const std::string& bytes, size_t nChunk, int nDelayMs);
  ScriptedServer& Expect(const std::string& line);  // one whole line, CR LF or LF
  ScriptedServer& ExpectPrefix(const std::string& prefix);
  ScriptedServer& ExpectBytes(size_t nCount);
  // Reads until the peer closes.
  ScriptedServer& ExpectClose();
  ScriptedServer& Delay(int nMs);
  ScriptedServer& Close();
  // Closes with a reset (RST) instead of an orderly shutdown.
  ScriptedServer& Abort();
  ScriptedServer& OpenGate(std::shared_ptr<ScriptGate> gate);
  ScriptedServer& WaitGate(std::shared_ptr<ScriptGate> gate);
  ScriptedServer& Do(Step step);

  void Start();
  // Waits for the script to end; true when every step succeeded.
  bool Finish(int nTimeoutMs = 10000);
  bool Finished() const { return m_bFinished; }

  // Everything received, over all connections, in order of arrival.
  std::string Received() const;
  // What was received on connection n (0 is the first accepted).
  std::string ReceivedOn(size_t n) const;
  // The lines read by Expect steps, in order.
  std::vector<std::string> Lines() const;
  // Connections accepted or made so far.
  int Connections() const;
  std::vector<std::string> Failures() const;
  // The failures and the received bytes, readable, for a failed assertion.
  std::string Report() const;

 private:
  void Run();
  void Record(int nConnection, const char* p, size_t n);
  void AddFailure(const std::string& what);
  bool StopRequested() const { return m_bStop; }

  int m_nListen = -1;
  int m_nPort = 0;
  int m_nTimeoutMs = 5000;
  std::vector<Step> m_steps;
  std::thread m_thread;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bFinished{false};
  mutable std::mutex m_mutex;
  std::condition_variable m_doneCv;
  std::string m_received;
  std::vector<std::string> m_perConnection;
  std::vector<std::string> m_lines;
  std::vector<std::string> m_failures;
};

// Sets WENDARO_PORTMAP for the life of the object so that clients connecting
// to the given well-known ports reach the test servers; restores the old
// value afterwards.
class PortMapGuard {
 public:
  explicit PortMapGuard(const std::map<int, int>& map);
  ~PortMapGuard();
  PortMapGuard(const PortMapGuard&) = delete;
  PortMapGuard& operator=(const PortMapGuard&) = delete;

 private:
  bool m_bHadOld = false;
  std::string m_old;
};

}  // namespace testsupport
