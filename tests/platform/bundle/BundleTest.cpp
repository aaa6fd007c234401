/*
 * Checks that Bundle writes bundle.ini as a [Bundle] section with the seven settings as Key=value
 * lines ending in CR LF, and hands the same cleaned values to the recorder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bundle/Bundle.h"
#include "platform/bundle/BundleTest.h"
#include "tests/support/Fixtures.h"

namespace {

TEST(BundleTest, WritesTheSevenSettingsInOrderOnOneLineEach) {
  testsupport::TempDir dir;
  std::vector<std::string> seen;
  BundleSetRecorder([&](const std::string&, const std::vector<std::string>& settings) { seen = settings; });
  const char* settings[kBundleSettingCount] = {
      "jdoe",  "tarvix.test",       "smtp.tarvix.test",   "pop\r\nx=1",
      nullptr, "http://home.test/", "http://search.test/"};
  // A CR LF inside a value becomes two spaces and a null setting becomes an empty value. Both
  // changes appear in the file and in what the recorder receives.
  Bundle(CString(dir.Path() + "/"), settings);
  BundleSetRecorder({});
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("bundle.ini")),
            "[Bundle]\r\nLoginName=jdoe\r\nMailDomain=tarvix.test\r\nSmtpServer=smtp.tarvix.test\r\n"
            "PopServer=pop  "
            "x=1\r\nNntpServer=\r\nHomePage=http://home.test/\r\nSearchPage=http://search.test/\r\n");
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[3], "pop  x=1");
}

}  // namespace
