#pragma once
// Stream connections between programs of one machine over local (AF_UNIX)
// sockets, driven by the event loop. Used by the single-instance lock and by
// DDE; plain descriptors, so the program needs no network library for them.

#include <functional>
#include <memory>
#include <string>

class QObject;
class QSocketNotifier;

class CLocalConnection {
 public:
  enum class State {
    Connecting,  // the listener's backlog is full: tried again shortly
    Connected,
    Closed,  // refused, failed or ended by the partner
  };

  // Takes a connected, non-blocking descriptor.
  explicit CLocalConnection(int fd);
  // Connects to the socket at path; the result is Closed when nobody listens
  // there.
  static std::unique_ptr<CLocalConnection> Connect(const std::string& path);
  // Closes at once; output not yet sent is lost.
  ~CLocalConnection();
  CLocalConnection(const CLocalConnection&) = delete;
  CLocalConnection& operator=(const CLocalConnection&) = delete;

  State GetState() const { return m_state; }
  // The partner's user and process ids, as the system vouches for them;
  // false when it cannot tell (or the connection is closed).
  bool PeerCredentials(unsigned* pUid, int* pPid = nullptr) const;

  // Called from the event loop with the bytes that arrived, and once when
  // the partner has gone (after its last bytes). Either may destroy the
  // connection.
  void SetHandlers(std::function<void(const char* pData, size_t nLen)> onData,
                   std::function<void()> onClosed);
  // Sends the bytes, keeping what the socket cannot take yet.
  void Write(const char* pData, size_t nLen);
  // Lets go of the connection: what was written still goes out, then it
  // closes. Safe from inside the connection's own handlers.
  static void Linger(std::unique_ptr<CLocalConnection> conn);

 private:
  CLocalConnection();
  void TryConnect();
  void Arm();
  void OnReadable();
  void OnWritable();
  void Shut();

  int m_fd = -1;
  State m_state = State::Closed;
  std::string m_path;  // while connecting
  std::string m_out;   // written, not yet sent
  bool m_lingering = false;
  std::function<void(const char*, size_t)> m_onData;
  std::function<void()> m_onClosed;
  QObject* m_pContext = nullptr;  // parent of the notifiers and timers
  QSocketNotifier* m_pReader = nullptr;
  QSocketNotifier* m_pWriter = nullptr;
  // False once destroyed: notifications already under way look at it.
  std::shared_ptr<bool> m_alive;
};

// Connects to the socket at path for a caller that waits without the event
// loop, trying a listener whose backlog is full again until nTimeoutMs have
// passed. The connected descriptor (non-blocking, closed on exec), or -1.
int AfxConnectLocalSocket(const std::string& path, int nTimeoutMs);

class CLocalListener {
 public:
  CLocalListener();
  // Stops listening and removes the socket file.
  ~CLocalListener();
  CLocalListener(const CLocalListener&) = delete;
  CLocalListener& operator=(const CLocalListener&) = delete;

  // Replaces whatever socket file is at path (the caller holds the lock that
  // makes the name its own) and listens there, reachable by the user only.
  // False with the reason in *pError.
  bool Listen(const std::string& path, std::string* pError);
  // Called from the event loop with each new connection.
  void SetConnectionHandler(std::function<void(std::unique_ptr<CLocalConnection>)> fn);
  // Stops listening and removes the socket file.
  void Close();

 private:
  void OnReadable();

  int m_fd = -1;
  std::string m_path;
  std::function<void(std::unique_ptr<CLocalConnection>)> m_onConnection;
  QSocketNotifier* m_pReader = nullptr;
  std::shared_ptr<bool> m_alive;
};
