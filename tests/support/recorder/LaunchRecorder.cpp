// A program for launch tests: writes its working directory and argument
// vector to the file named by $WENDARO_LAUNCH_RECORD, each entry followed by
// a NUL byte, then exits. The file appears in one step (written beside it and
// renamed), so a test never reads half of it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* target = std::getenv("WENDARO_LAUNCH_RECORD");
  if (!target) return 2;
  std::string record = std::filesystem::current_path().string();
  record += '\0';
  for (int i = 0; i < argc; ++i) {
    record += argv[i];
    record += '\0';
  }
  std::string temp = std::string(target) + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
    if (!out) return 1;
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  return ec ? 1 : 0;
}
