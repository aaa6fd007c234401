// Stands in for login(1) under telnetd in the interop tests: reports the
// terminal type it was given, then answers commands until "exit" or the end
// of input:
//   sum A B   "= A+B"
//   size      "size ROWSxCOLUMNS", the window size of its terminal
//   hex TEXT  "hex" and the bytes of TEXT in hexadecimal, as they arrived
//   spin      "tick N" lines until interrupted (Ctrl+C), then "interrupted"
// It leaves its pid in the file named by its argument and ends by itself
// after half a minute.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

}  // namespace

int main(int argc, char** argv) {
  alarm(30);
  if (argc > 1) {
    if (FILE* f = std::fopen(argv[1], "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  const char* term = std::getenv("TERM");
  std::printf("TERM=%s\n\x1b[1mready\x1b[0m\nstub> ", term ? term : "");
  std::fflush(stdout);
  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
    long a = 0, b = 0;
    line[std::strcspn(line, "\r\n")] = '\0';
    if (std::strncmp(line, "exit", 4) == 0) break;
    if (std::sscanf(line, "sum %ld %ld", &a, &b) == 2) {
      std::printf("= %ld\n", a + b);
    } else if (std::strcmp(line, "size") == 0) {
      winsize ws{};
      ioctl(STDIN_FILENO, TIOCGWINSZ, &ws);
      std::printf("size %dx%d\n", ws.ws_row, ws.ws_col);
    } else if (std::strncmp(line, "hex ", 4) == 0) {
      std::printf("hex");
      for (const char* p = line + 4; *p; ++p) std::printf(" %02x", static_cast<unsigned char>(*p));
      std::printf("\n");
    } else if (std::strcmp(line, "spin") == 0) {
      g_interrupted = 0;
      for (long n = 0; !g_interrupted; ++n) std::printf("tick %ld\n", n);
      std::printf("interrupted\n");
    }
    std::printf("stub> ");
    std::fflush(stdout);
  }
  return 0;
}
