#include "net/WholeFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "net/HttpDate.h"
#include "platform/core/Home.h"
#include "platform/core/StoreFile.h"

BOOL ReadWholeFile(const char* pszPath, char** ppBuffer, long* pnSize) {
  std::string data;
  if (!AfxReadWholeFile(pszPath, data) || data.size() > static_cast<size_t>(LONG_MAX)) return FALSE;
  // At least one byte, so an empty file still hands over a buffer to free.
  char* buffer = static_cast<char*>(std::malloc(std::max<size_t>(data.size(), 1)));
  if (!buffer) return FALSE;
  std::memcpy(buffer, data.data(), data.size());
  *ppBuffer = buffer;
  *pnSize = static_cast<long>(data.size());
  return TRUE;
}

BOOL ReadWholeFile(const char* pszPath, CString& strData) {
  std::string data;
  if (!AfxReadWholeFile(pszPath, data)) return FALSE;
  strData = CString(std::move(data));
  return TRUE;
}

BOOL ReadFileHead(const char* pszPath, size_t nMost, CString& strHead, size_t* pnWhole) {
  std::FILE* f = pszPath ? std::fopen(pszPath, "rb") : nullptr;
  if (!f) return FALSE;
  std::error_code error;
  const auto whole = std::filesystem::file_size(pszPath, error);
  std::string head(error ? 0 : std::min<size_t>(whole, nMost), '\0');
  const size_t nRead = head.empty() ? 0 : std::fread(head.data(), 1, head.size(), f);
  const bool bFailed = error || nRead != head.size();
  std::fclose(f);
  if (bFailed) return FALSE;
  strHead = CString(std::move(head));
  *pnWhole = static_cast<size_t>(whole);
  return TRUE;
}

BOOL WriteWholeFile(const void* pData, long nSize, const char* pszPath) {
  if (!pszPath || nSize < 0 || (nSize > 0 && !pData)) return FALSE;
  return AfxWriteFileAtomic(pszPath, pData, static_cast<size_t>(nSize));
}

BOOL CopyFileData(const char* pszSource, const char* pszTarget) {
  if (!pszSource || !pszTarget) return FALSE;
  // Into a file beside the target that is renamed over it once whole: a
  // full disk leaves the old file as it was, with its own permissions. The
  // library copies inside the kernel where it can: a downloaded file of
  // hundreds of megabytes goes into the disk cache without passing through
  // this process.
  CAtomicFileWriter writer(pszTarget);
  if (!writer.Open()) return FALSE;
  std::error_code error;
  std::filesystem::copy_file(pszSource, writer.GetTempPath().str(),
                             std::filesystem::copy_options::overwrite_existing, error);
  return !error && writer.Commit() ? TRUE : FALSE;
}

BOOL IsTextFile(const char* pszPath) {
  std::FILE* f = pszPath ? std::fopen(pszPath, "rb") : nullptr;
  if (!f) return FALSE;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0) {
    std::fclose(f);
    return FALSE;
  }
  long range = std::min<long>(size, 32767);
  long samples = std::min<long>(size, 200);
  std::minstd_rand random(static_cast<unsigned>(GetTimeNow()));
  BOOL text = TRUE;
  for (long i = 0; i < samples && text; ++i) {
    long at = static_cast<long>(random() % static_cast<unsigned long>(range));
    int ch = std::fseek(f, at, SEEK_SET) == 0 ? std::fgetc(f) : EOF;
    if (ch == EOF || !((ch >= 32 && ch <= 126) || ch == '\r' || ch == '\n')) text = FALSE;
  }
  std::fclose(f);
  return text;
}
