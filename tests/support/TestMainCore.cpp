// main() of the headless test programs: GoogleTest inside the platform's
// event loop context, without widgets.
#include <gtest/gtest.h>

#include "platform/core/CoreApp.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  AfxInitCoreApp(argc, argv);
  return RUN_ALL_TESTS();
}
