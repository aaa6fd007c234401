// wendaro-provider-sim: the scripted account service as a program of its own,
// so that the login can be tried by hand without a provider. It listens on
// 127.0.0.1 only and prints the conversation (with the password hidden).
//
//   wendaro-provider-sim --port 11001 --motd "Welcome back."
//   WENDARO_PORTMAP=1001=11001 wendaro     (with AuthHost=127.0.0.1)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/AccountServer.h"

namespace {

// Set only by OnSignal and polled by the wait loop at the end of main; volatile sig_atomic_t is
// the type a signal handler may store to.
volatile std::sig_atomic_t g_bQuit = 0;

// Only raises the flag, so no work happens inside the handler; main stops the server itself once
// the flag is seen.
void OnSignal(int) { g_bQuit = 1; }

// Flushes after each line, so the conversation shows at once even when stdout is a pipe or file
// and not a terminal.
void Echo(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Usage() {
  std::fprintf(stderr,
               "usage: wendaro-provider-sim [options]\n"
               "  --port N                listen on 127.0.0.1:N (default 11001; 0: a free\n"
               "                          port, printed when listening)\n"
               "  --user NAME             the subscriber's user name (default jdoe)\n"
               "  --password TEXT         the subscriber's password (default secret)\n"
               "  --full-name TEXT        the subscriber's full name\n"
               "  --expired               the account has expired\n"
               "  --password-notice TEXT  a notice in the reply to the password\n"
               "  --notice TEXT           a notice to show before the login\n"
               "  --refuse-client TEXT    refuse this client, with TEXT as the reason\n"
               "  --motd TEXT             the message of the day\n"
               "  --file NAME=PATH        serve the file PATH for FILE NAME (phone.lst,\n"
               "                          ircnets, motd, ...)\n"
               "  --ircn NETWORK=PATH     serve the file PATH for IRCN NETWORK\n"
               "  --access-point NAME     the access point named in the HOST reply\n"
               "  --smtp HOST:PORT, --pop HOST:PORT, --nntp HOST:PORT\n"
               "  --home-page URL         (\"none\" keeps the user's)\n"
               "  --domain NAME           the mail domain\n"
               "  --reply WORD=TEXT       answer the command WORD with TEXT\n"
               "  --drop-at WORD          close the line instead of answering WORD\n"
               "                          (GREETING: right after accepting)\n"
               "  --pieces N              send replies in pieces of N bytes\n"
               "  --cut-short WORD=N      send only N bytes of the reply to WORD, then close\n"
               "  --silent-at WORD        never answer WORD (the line stays open)\n");
}

// Splits at the first separator, so "a=b=c" gives "a" and "b=c"; without a separator it returns
// false and leaves both outputs as they were.
bool SplitPair(const std::string& text, char sep, std::string& a, std::string& b) {
  size_t at = text.find(sep);
  if (at == std::string::npos) return false;
  a = text.substr(0, at);
  b = text.substr(at + 1);
  return true;
}

// "mail.example:25" gives host "mail.example" and port 25; a port that is not a number becomes 0
// through atoi and is refused, though host has already been set.
bool ServerPort(const std::string& text, std::string& host, int& port) {
  std::string p;
  if (!SplitPair(text, ':', host, p)) return false;
  port = std::atoi(p.c_str());
  return port > 0 && port < 65536;
}

// Reads the whole file as bytes; an empty file gives empty text and still counts as read.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  testsupport::AccountServerConfig config;
  int port = 11001;
  // Options are read in order and a later one overrides an earlier one; the value lambda consumes
  // the following argument by advancing i, so it is not parsed as an option.
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v, a, b;
    bool ok = true;
    // The two options without a value are tested before value(v) runs; any other option, known or
    // not, first takes the next argument and fails when there is none.
    if (opt == "--expired") {
      config.expired = true;
    } else if (opt == "--help" || opt == "-h") {
      Usage();
      return 0;
    } else if (!value(v)) {
      ok = false;
    } else if (opt == "--port") {
      port = std::atoi(v.c_str());
      // Port 0 is accepted only as the literal "0", since atoi also gives 0 for text like "abc".
      ok = (port > 0 && port < 65536) || v == "0";
    } else if (opt == "--user") {
      config.user = v;
    } else if (opt == "--password") {
      config.password = v;
    } else if (opt == "--full-name") {
      config.fullName = v;
    } else if (opt == "--password-notice") {
      config.passwordNotice = v;
    } else if (opt == "--notice") {
      // The notice text is served as the file "notice", and clientNotice names that file;
      // --refuse-client below works the same way with "upgrade".
      config.clientNotice = "notice";
      config.files["notice"] = v;
    } else if (opt == "--refuse-client") {
      config.refusedClientFile = "upgrade";
      config.files["upgrade"] = v;
    } else if (opt == "--motd") {
      config.files["motd"] = v;
    } else if (opt == "--file") {
      // "--file phone.lst=/tmp/p" reads /tmp/p into the file served for "phone.lst"; a missing "="
      // or an unreadable path is a bad option.
      ok = SplitPair(v, '=', a, b) && ReadFile(b, config.files[a]);
    } else if (opt == "--ircn") {
      ok = SplitPair(v, '=', a, b) && ReadFile(b, config.ircNetworks[a]);
    } else if (opt == "--access-point") {
      config.accessPoint = v;
    } else if (opt == "--smtp") {
      ok = ServerPort(v, config.smtpServer, config.smtpPort);
    } else if (opt == "--pop") {
      ok = ServerPort(v, config.popServer, config.popPort);
    } else if (opt == "--nntp") {
      ok = ServerPort(v, config.nntpServer, config.nntpPort);
    } else if (opt == "--home-page") {
      config.homePage = v;
    } else if (opt == "--domain") {
      config.mailDomain = v;
    } else if (opt == "--reply") {
      ok = SplitPair(v, '=', a, b);
      if (ok) config.replies[a] = b;
    } else if (opt == "--drop-at") {
      config.dropAt = v;
    } else if (opt == "--cut-short") {
      // A value without "=" makes ok false, so the program exits before the fields set here are
      // used; a byte count that is not a number becomes 0.
      ok = SplitPair(v, '=', a, b);
      config.cutShortAt = a;
      config.cutShortBytes = static_cast<size_t>(std::atoi(b.c_str()));
    } else if (opt == "--silent-at") {
      config.silentAt = v;
    } else if (opt == "--pieces") {
      config.pieceSize = static_cast<size_t>(std::atoi(v.c_str()));
    } else {
      ok = false;
    }
    // Exit code 2 means bad usage, 1 means no listening socket, and 0 means help was shown or the
    // server was stopped.
    if (!ok) {
      std::fprintf(stderr, "wendaro-provider-sim: bad option %s\n", opt.c_str());
      Usage();
      return 2;
    }
  }
  testsupport::AccountServer server(config, port);
  if (!server.Listening()) {
    // Shows the system message for the errno current at this point next to the port that was asked
    // for.
    std::fprintf(stderr, "wendaro-provider-sim: cannot listen on 127.0.0.1:%d: %s\n", port,
                 std::strerror(errno));
    return 1;
  }
  // SIGINT or SIGTERM ends the wait below within about 100 ms, and the server is then stopped
  // normally.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // The echo is installed before Start, so the lines exchanged on every connection go through
  // Echo.
  server.SetEcho(Echo);
  server.Start();
  // Prints server.Port() and not the requested port, because with --port 0 only the listening
  // server knows the port it was given.
  std::printf("account service on 127.0.0.1:%d (user %s)\n", server.Port(), config.user.c_str());
  std::fflush(stdout);
  while (!g_bQuit) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
