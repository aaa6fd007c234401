#pragma once
// What a news store function hands back when a step fails: what failed and
// the file concerned. The store tells the user nothing; the window that
// called it decides what to say (news/StoreMessages.h).

#include "platform/core/String.h"

enum class NewsStoreStatus {
  Ok,
  Failed,       // a failure the user is not told about
  EmptyFile,    // the file to encode holds nothing
  NoTempName,   // no new file could be named in the folder
  CannotWrite,  // a file could not be written whole
  NotFound,     // the file could not be opened
  CannotRead,   // the file could not be read whole
};

struct NewsStoreResult {
  NewsStoreStatus status = NewsStoreStatus::Ok;
  CString strFile;  // the file the failed step was about; may be empty

  bool Ok() const { return status == NewsStoreStatus::Ok; }
};

// Records a failure in *pResult when the caller asked for one.
inline void SetNewsStoreResult(NewsStoreResult* pResult, NewsStoreStatus status,
                               const char* pszFile = nullptr) {
  if (!pResult) return;
  pResult->status = status;
  pResult->strFile = pszFile ? pszFile : "";
}
