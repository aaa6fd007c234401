/*
 * Checks that PlaySoundFile hands a sound file to the first player found on PATH, with the file
 * name as a single argument. Each player is a symlink to the launch recorder, and the recorder
 * writes the argv it was started with to the file named by WENDARO_LAUNCH_RECORD. SetUp points
 * PATH at a private bin folder and sets that variable. TearDown restores PATH and removes the
 * variable. The tests cover the order in which players are chosen, quoting of odd names, names
 * that start with a dash, and the failures that must not launch anything.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sound/Sound.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LaunchRecorder.h"

namespace {

// PATH holds only a folder of fake players (the launch recorder under a
// player's name); the environment comes back after.
class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // getenv returns null when PATH is unset; an empty string is then what TearDown puts back.
    m_strOldPath = path ? path : "";
    std::filesystem::create_directories(m_dir.File("bin"));
    // With only the private folder on PATH, players installed on the machine are never found, so
    // AddPlayer alone decides which players exist.
    setenv("PATH", m_dir.File("bin").c_str(), 1);
    setenv("WENDARO_LAUNCH_RECORD", Record().c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", m_strOldPath.c_str(), 1);
    unsetenv("WENDARO_LAUNCH_RECORD");
  }
  void AddPlayer(const std::string& name) {
    std::filesystem::create_symlink(testsupport::LaunchRecorderPath(), m_dir.File("bin/" + name));
  }
  std::string Record() const { return m_dir.File("record"); }

  testsupport::TempDir m_dir;
  std::string m_strOldPath;
};

TEST_F(SoundTest, WaveAndAuGoToTheFirstInstalledPlayerAsOneArgument) {
  // pw-play is missing, so paplay is next; aplay is never reached.
  AddPlayer("paplay");
  AddPlayer("aplay");
  const char* kinds[][2] = {{"0", "/tmp/a \"loud\" chime.wav"}, {"2", "/tmp/bell; rm -rf ~.au"}};
  for (const auto& kind : kinds) {
    // The record is deleted before each kind so that WaitForLaunchRecord reads this launch's argv
    // and not the one left by the previous iteration.
    std::filesystem::remove(Record());
    // kind[0] holds the kind as text and atoi turns it into the int argument; per the test name,
    // kind 0 is wave and kind 2 is au.
    ASSERT_TRUE(PlaySoundFile(nullptr, kind[1], std::atoi(kind[0]))) << kind[1];
    testsupport::LaunchRecord record;
    ASSERT_TRUE(testsupport::WaitForLaunchRecord(Record(), record));
    EXPECT_EQ(record.argv, (std::vector<std::string>{"paplay", kind[1]}));
  }
}

TEST_F(SoundTest, NameLikeAnOptionIsPassedAsAPath) {
  AddPlayer("pw-play");
  ASSERT_TRUE(PlaySoundFile(nullptr, "-h.wav", 0));
  testsupport::LaunchRecord record;
  ASSERT_TRUE(testsupport::WaitForLaunchRecord(Record(), record));
  // A leading dash gets a "./" prefix, so the player cannot take "-h.wav" for its -h option.
  EXPECT_EQ(record.argv, (std::vector<std::string>{"pw-play", "./-h.wav"}));
}

TEST_F(SoundTest, OtherKindsAndMissingPlayersReportFailure) {
  // No player is installed yet, so even a wave file fails.
  EXPECT_FALSE(PlaySoundFile(nullptr, "/tmp/chime.wav", 0));
  AddPlayer("aplay");
  for (int kind : {1, 3, 4, 5, -1}) EXPECT_FALSE(PlaySoundFile(nullptr, "/tmp/tune.mid", kind)) << kind;
  EXPECT_FALSE(PlaySoundFile(nullptr, "", 0));
  // No record file means none of the failing calls started the recorder, even though aplay was
  // installed.
  EXPECT_FALSE(std::filesystem::exists(Record()));
}

}  // namespace
