// The program installs the store's teller, save dialog and wait cursor as it
// starts; the mail window tests start without the program, so they install
// them here.

#include <gtest/gtest.h>

#include "mail/ui/StoreMessages.h"

namespace {

class StoreTellerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    InstallStoreResultTeller();
    InstallStoreWindowHooks();
  }
};

[[maybe_unused]] ::testing::Environment* const s_env =
    ::testing::AddGlobalTestEnvironment(new StoreTellerEnvironment);

}  // namespace
