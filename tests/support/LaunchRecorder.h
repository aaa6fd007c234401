#pragma once
// The launch recorder: a small program that writes down its working
// directory and argument vector, for testing code that starts programs.

#include <string>
#include <vector>

namespace testsupport {

// Path of the recorder program in the build tree. It records into the file
// named by the environment variable WENDARO_LAUNCH_RECORD.
std::string LaunchRecorderPath();

struct LaunchRecord {
  std::string cwd;
  std::vector<std::string> argv;
};

// Waits (up to timeoutMs) for the recorder to write recordFile and reads it.
// False when it did not appear in time.
bool WaitForLaunchRecord(const std::string& recordFile, LaunchRecord& record, int timeoutMs = 10000);

}  // namespace testsupport
