#pragma once
// What the news windows tell the user when a step of the news store fails
// or needs an answer: the store hands back what happened
// (news/store/NewsStoreResult.h), these decide what the user sees.

#include "news/store/NewsFiles.h"
#include "news/store/NewsStoreResult.h"
#include "platform/core/List.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CNewsOutBoxItem;

// After EncodeAttachment failed: the attachment that is not found, that
// cannot be read, or the part files that cannot be made (then also "Cannot
// create multi-part message."); nothing for an empty path.
void TellEncodeFailure(const NewsStoreResult& result);

// "Replace existing file?": true when the user says Yes.
bool AskReplaceExistingFile(const char* pszPath);

// Tells the user of a damaged outbox list: where the damaged file was set
// aside and the postings no longer on the list.
struct COutboxListDamage;
void TellOutboxListDamage(const COutboxListDamage& damage);
// LoadOutboxList, telling the user when the list was damaged.
NewsArchiveRead OpenOutboxList(const char* pszPath, CObList& items, const char* pszFolder,
                               const CNewsOutBoxItem* pPending = nullptr);

// The header values a posting carries must stay on their line: FALSE, after
// telling the user which line it is, when a value holds CR, LF or NUL.
BOOL CheckPostingHeader(const char* pszName, const CString& strValue);

// What a call on the group records met, each in its own box in the order
// met: damaged files set aside (NEWSGRPS.DAT, a group's headers, its kill
// list), bodies not on disk or cut short, threads that ran out of memory,
// and the steps of decoding an attachment.
void TellGroupNotes(const NewsStoreNotes& notes);
