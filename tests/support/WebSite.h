#pragma once
// A small web site for the browser's tests: an HTTP/1.0 server on 127.0.0.1
// at a free port that answers each request from a table of replies by path
// (the request line's target, query included), on a thread per connection.
// A reply may trickle its bytes out, or hold them until the test lets them
// go; every request is recorded whole.
//
//   WebSite site;
//   site.Page("/a.html", "<title>A</title>");
//   site.Reply("/old", "HTTP/1.0 302 Found\r\nLocation: /a.html\r\n\r\n");
//   site.Start();
//   ... navigate to site.Url("/a.html") ...
//   EXPECT_EQ(site.Count("/a.html"), 1);

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScriptedServer.h"

namespace testsupport {

struct WebReply {
  std::string bytes;  // the whole reply: status line, headers and body
  // Sent in pieces of this many bytes, nDelayMs apart (0: all at once).
  size_t trickleChunk = 0;
  int trickleDelayMs = 0;
  // With a gate: the first holdAfter bytes, then nothing more until the
  // gate opens (or the site stops); the rest then trickles when
  // trickleChunk is given.
  std::shared_ptr<ScriptGate> gate = nullptr;
  size_t holdAfter = 0;
};

class WebSite {
 public:
  WebSite();
  // Stops serving: trickling replies end, the connections close.
  ~WebSite();
  WebSite(const WebSite&) = delete;
  WebSite& operator=(const WebSite&) = delete;

  int Port() const { return m_nPort; }
  // "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;

  // The Last-Modified of every Page: the server's time for it, which a
  // conditional request sends back.
  static constexpr const char* kPageTime = "Thu, 01 Jan 2026 00:00:00 GMT";
  // A 200 reply with the type and body, the Last-Modified and the
  // Content-Length.
  void Page(const std::string& path, const std::string& body, const std::string& type = "text/html");
  void Reply(const std::string& path, const std::string& bytes);
  void Reply(const std::string& path, WebReply reply);
  // Answers requests no entry names (the whole request is given); without
  // one they get 404.
  void Fallback(std::function<WebReply(const std::string& request)> fn);

  void Start();

  // The requests received so far, whole, in order.
  std::vector<std::string> Requests() const;
  // How many requests named the path.
  int Count(const std::string& path) const;
  // Connections the server still serves (a trickle not yet sent whole).
  int Busy() const { return m_nBusy; }

 private:
  void AcceptLoop();
  void Serve(int fd);
  WebReply Answer(const std::string& request);

  int m_nListen = -1;
  int m_nPort = 0;
  std::atomic<bool> m_bStop{false};
  std::atomic<int> m_nBusy{0};
  mutable std::mutex m_mutex;
  std::map<std::string, WebReply> m_replies;
  std::function<WebReply(const std::string&)> m_fallback;
  std::vector<std::string> m_requests;
  std::thread m_acceptor;
  std::vector<std::thread> m_workers;
};

}  // namespace testsupport
