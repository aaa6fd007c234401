/*
 * Waits for the launch recorder's output file and parses it: fields end with NUL bytes, the first
 * is the working directory and the rest are the argument vector.
 */
#include "tests/support/LaunchRecorder.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/Fixtures.h"

namespace testsupport {

std::string LaunchRecorderPath() { return WENDARO_LAUNCH_RECORDER; }

bool WaitForLaunchRecord(const std::string& recordFile, LaunchRecord& record, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Polls for the file every 5 ms until the deadline.
  while (!std::filesystem::exists(recordFile)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string bytes = ReadFileBytes(recordFile);
  std::vector<std::string> fields;
  size_t start = 0;
  // Only text followed by a NUL forms a field, so trailing bytes without one are dropped:
  // "/tmp\0prog\0-x\0" gives cwd "/tmp" and argv {"prog", "-x"}.
  for (size_t nul = bytes.find('\0'); nul != std::string::npos; nul = bytes.find('\0', start)) {
    fields.push_back(bytes.substr(start, nul - start));
    start = nul + 1;
  }
  if (fields.empty()) return false;
  record.cwd = fields.front();
  record.argv.assign(fields.begin() + 1, fields.end());
  return true;
}

}  // namespace testsupport
