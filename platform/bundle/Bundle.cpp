/*
 * Writes the seven login settings as Key=value lines with CRLF endings under a [Bundle] section
 * into bundle.ini in the given directory, then hands the directory and the cleaned values to the
 * recorder when one is set.
 */
#include "platform/bundle/Bundle.h"

#include <string>
#include <vector>

#include "platform/bundle/BundleTest.h"
#include "platform/core/Home.h"

namespace {

// Key i names setting i of ppszSettings, so this order must match the order callers pass.
const char* const kKeys[kBundleSettingCount] = {"LoginName",  "MailDomain", "SmtpServer", "PopServer",
                                                "NntpServer", "HomePage",   "SearchPage"};

BundleRecorder& Recorder() {
  static BundleRecorder recorder;
  return recorder;
}

// One line per value: line breaks and other control characters become
// blanks.
std::string OneLine(const char* psz) {
  std::string s = psz ? psz : "";
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return s;
}

}  // namespace

void BundleSetRecorder(BundleRecorder recorder) { Recorder() = std::move(recorder); }

void Bundle(CString strExeDir, const char* const* ppszSettings) {
  std::vector<std::string> values;
  for (int i = 0; i < kBundleSettingCount; ++i)
    values.push_back(OneLine(ppszSettings ? ppszSettings[i] : nullptr));
  std::string text = "[Bundle]\r\n";
  for (int i = 0; i < kBundleSettingCount; ++i) text += std::string(kKeys[i]) + "=" + values[i] + "\r\n";
  CString path = AfxPathJoin(strExeDir, "bundle.ini");
  // A failed write is only traced; the recorder is still called.
  if (!AfxWriteFileAtomic(path, text)) TRACE("bundle: the settings could not be written\n");
  if (Recorder()) Recorder()(strExeDir.str(), values);
}
