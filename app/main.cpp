#include <cstdio>

#include "platform/core/String.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("Wendaro");
  return 0;
}
