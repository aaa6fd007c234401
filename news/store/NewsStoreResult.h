#pragma once
// What a news store function hands back when a step fails: what failed and
// the file concerned. The store tells the user nothing; the window that
// called it decides what to say (news/StoreMessages.h).

#include <functional>
#include <vector>

#include "platform/core/String.h"

enum class NewsStoreStatus {
  Ok,
  Failed,       // a failure the user is not told about
  EmptyFile,    // the file to encode holds nothing
  NoTempName,   // no new file could be named in the folder
  CannotWrite,  // a file could not be written whole
  NotFound,     // the file could not be opened
  CannotRead,   // the file could not be read whole
  // The group records' files.
  GroupsDamaged,    // NEWSGRPS.DAT: strFile is where it was set aside (or its path)
  HeadersDamaged,   // a group's header file, set aside as strFile
  KillListDamaged,  // a group's kill list, set aside
  BodyMissing,      // a body its header says is stored is not in the article file
  BodyCutShort,     // the article file ends inside the body
  BodyNotInStore,   // the body of an attachment's part is not in the article file
  BodyUnreadable,   // that body's record could not be read
  NoMemory,         // the threads could not all be made
  // Decoding a group's attachments.
  NoAttachmentFolder,  // the attachment folder cannot be made
  NoSubject,           // the header has no subject to find the parts by
  NoAttachment,        // the one article holds nothing to decode
  PartsMissing,        // not every part was found among the headers
  CannotDecode,        // the parts did not decode
  AttachmentGone,      // the decoded file is no longer there
};

// Asks whether the file at pszPath may be replaced: true to replace it.
using NewsAskFn = std::function<bool(const char* pszPath)>;

struct NewsStoreResult {
  NewsStoreStatus status = NewsStoreStatus::Ok;
  CString strFile;  // the file the failed step was about; may be empty
  CString strName;  // the group the failed step was about; may be empty

  bool Ok() const { return status == NewsStoreStatus::Ok; }
};

// Records a failure in *pResult when the caller asked for one.
inline void SetNewsStoreResult(NewsStoreResult* pResult, NewsStoreStatus status,
                               const char* pszFile = nullptr) {
  if (!pResult) return;
  pResult->status = status;
  pResult->strFile = pszFile ? pszFile : "";
}

// The failures one call on a group record met, in the order it met them
// (reading a group can find its header file and then its kill list
// damaged); the window tells them in that order when the call returns.
using NewsStoreNotes = std::vector<NewsStoreResult>;

// Adds a failure to *pNotes when the caller asked for them.
inline void AddNewsStoreNote(NewsStoreNotes* pNotes, NewsStoreStatus status, const char* pszFile = nullptr,
                             const char* pszName = nullptr) {
  if (!pNotes) return;
  pNotes->push_back({status, pszFile ? pszFile : "", pszName ? pszName : ""});
}
