// The program installs the store's teller as it starts; the mail window tests
// start without the program, so they install it here.

#include <gtest/gtest.h>

#include "mail/ui/StoreMessages.h"

namespace {

class StoreTellerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallStoreResultTeller(); }
};

[[maybe_unused]] ::testing::Environment* const s_env =
    ::testing::AddGlobalTestEnvironment(new StoreTellerEnvironment);

}  // namespace
