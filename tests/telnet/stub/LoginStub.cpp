// Stands in for login(1) under telnetd in the interop test: reports the
// terminal type it was given, then answers "sum A B" with "= A+B" until
// "exit" or the end of input. It leaves its pid in the file named by its
// argument and ends by itself after half a minute.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  alarm(30);
  if (argc > 1) {
    if (FILE* f = std::fopen(argv[1], "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  const char* term = std::getenv("TERM");
  std::printf("TERM=%s\n\x1b[1mready\x1b[0m\nstub> ", term ? term : "");
  std::fflush(stdout);
  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
    long a = 0, b = 0;
    if (std::strncmp(line, "exit", 4) == 0) break;
    if (std::sscanf(line, "sum %ld %ld", &a, &b) == 2) std::printf("= %ld\n", a + b);
    std::printf("stub> ");
    std::fflush(stdout);
  }
  return 0;
}
