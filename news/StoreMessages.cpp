/*
 * Turns the outcomes the news store reports into message boxes, plus one yes/no question. Each
 * Tell function switches on a NewsStoreStatus and loads a string resource, formatting a file or
 * group name into it where the status carries one; a status not listed shows nothing.
 * OpenOutboxList wraps LoadOutboxList so that a damaged list is reported before the caller sees
 * the result. TellGroupNotes shows every collected note in turn.
 */
#include "news/StoreMessages.h"

#include <vector>

#include "news/PostNewsStrings.h"
#include "news/store/NewsOutBoxItem.h"
#include "news/store/NewsStoreResult.h"
#include "news/store/NewsStrings.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

// The two statuses about making part files show two boxes in a row: the specific cause first, then
// the multi-part failure. Any status not listed here shows nothing.
void TellEncodeFailure(const NewsStoreResult& result) {
  switch (result.status) {
    case NewsStoreStatus::NotFound:
      AfxMessageBox(IDS_NEWS_ATTACHMENT_NOT_FOUND, MB_OK | MB_ICONEXCLAMATION);
      break;
    case NewsStoreStatus::CannotRead:
      AfxMessageBox(IDS_NEWS_CANNOT_CREATE_ATTACHMENT_FILES, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::NoTempName:
      AfxMessageBox(IDS_NEWS_CANNOT_CREATE_TEMP_FILE, MB_OK | MB_ICONSTOP);
      AfxMessageBox(IDS_NEWS_CANNOT_CREATE_MULTIPART, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::CannotWrite:
      AfxMessageBox(IDS_NEWS_CANNOT_CREATE_PART_FILE, MB_OK | MB_ICONSTOP);
      AfxMessageBox(IDS_NEWS_CANNOT_CREATE_MULTIPART, MB_OK | MB_ICONSTOP);
      break;
    default:
      break;
  }
}

bool AskReplaceExistingFile(const char*) {
  // Any answer other than IDYES gives false.
  return AfxMessageBox(IDS_NEWS_REPLACE_EXISTING_FILE, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

NewsArchiveRead OpenOutboxList(const char* pszPath, CObList& items, const char* pszFolder,
                               const CNewsOutBoxItem* pPending) {
  // LoadOutboxList fills this record, and it is read only when the result is Damaged.
  COutboxListDamage damage;
  const NewsArchiveRead result = LoadOutboxList(pszPath, items, pszFolder, pPending, &damage);
  // Missing and Read pass through without a box, and the caller always gets LoadOutboxList's own
  // result.
  if (result == NewsArchiveRead::Damaged) TellOutboxListDamage(damage);
  return result;
}

void TellOutboxListDamage(const COutboxListDamage& damage) {
  CString text;
  text.Format(AfxLoadString(IDS_OUTBOX_LIST_DAMAGED).c_str(), damage.strFile.c_str());
  if (!damage.orphans.empty()) {
    CString names;
    // Each orphaned path goes on its own line, so orphans a and b give "\na\nb" as the argument of
    // the second format.
    for (const CString& path : damage.orphans) names += CString("\n") + path;
    CString more;
    more.Format(AfxLoadString(IDS_OUTBOX_ORPHANED_POSTINGS).c_str(), names.c_str());
    // A blank line separates the orphan list from the damage message.
    text += CString("\n\n") + more;
  }
  AfxShowMessageBox(nullptr, text, nullptr, MB_OK | MB_ICONSTOP, IDS_OUTBOX_LIST_DAMAGED);
}

BOOL CheckPostingHeader(const char* pszName, const CString& strValue) {
  // A value that passes HeaderValueStaysOnLine returns TRUE with no box; otherwise the header's
  // name goes into the message and the caller gets FALSE.
  if (HeaderValueStaysOnLine(strValue)) return TRUE;
  CString text;
  text.Format(AfxLoadString(IDS_POST_HEADER_LINE_BREAK).c_str(), pszName);
  AfxMessageBox(text, MB_OK | MB_ICONSTOP);
  return FALSE;
}

namespace {

// Each note maps to at most one box. GroupsDamaged shows the full path of the set-aside file,
// while HeadersDamaged names the group and only the file's base name.
void TellGroupNote(const NewsStoreResult& note) {
  switch (note.status) {
    case NewsStoreStatus::GroupsDamaged: {
      CString text;
      text.Format(AfxLoadString(IDS_NEWS_GROUPS_FILE_DAMAGED).c_str(), note.strFile.c_str());
      AfxShowMessageBox(nullptr, text, nullptr, MB_OK | MB_ICONSTOP, IDS_NEWS_GROUPS_FILE_DAMAGED);
      break;
    }
    case NewsStoreStatus::HeadersDamaged: {
      CString text;
      text.Format(AfxLoadString(IDS_NEWS_HEADER_FILE_DAMAGED), note.strName.c_str(),
                  AfxPathBaseName(note.strFile).c_str());
      AfxMessageBox(text, MB_OK | MB_ICONSTOP);
      break;
    }
    case NewsStoreStatus::KillListDamaged:
      AfxMessageBox(IDS_NEWS_CANNOT_READ_FILTER_FILE, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::BodyMissing:
      // BodyMissing, BodyCutShort and NoTempName show their boxes without an icon.
      AfxMessageBox(IDS_NEWS_ARTICLE_NOT_ON_DISK, MB_OK);
      break;
    case NewsStoreStatus::BodyCutShort:
      AfxMessageBox(IDS_NEWS_INCOMPLETE_ARTICLE, MB_OK);
      break;
    case NewsStoreStatus::BodyNotInStore:
      AfxMessageBox(IDS_NEWS_CANNOT_FIND_ARTICLE, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::BodyUnreadable:
      AfxMessageBox(IDS_NEWS_CANNOT_RETRIEVE_ARTICLE, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::NoMemory:
      AfxMessageBox(IDS_NEWS_CANNOT_CREATE_THREADS, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::NoAttachmentFolder:
      AfxMessageBox(IDS_NEWS_CANNOT_CREATE_ATTACHMENT_DIR, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::NoSubject:
      AfxMessageBox(IDS_NEWS_NO_SUBJECT, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::NoTempName:
      // This message differs from the one TellEncodeFailure shows for the same status.
      AfxMessageBox(IDS_NEWS_TEMP_NAME_FAILED, MB_OK);
      break;
    case NewsStoreStatus::NoAttachment:
      AfxMessageBox(IDS_NEWS_NO_ATTACHMENT, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::PartsMissing:
      AfxMessageBox(IDS_NEWS_CANNOT_FIND_ALL_PARTS, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::CannotDecode:
      AfxMessageBox(IDS_NEWS_CANNOT_DECODE_ATTACHMENT, MB_OK | MB_ICONSTOP);
      break;
    case NewsStoreStatus::AttachmentGone:
      AfxMessageBox(IDS_NEWS_CANNOT_FIND_ATTACHMENT, MB_OK | MB_ICONSTOP);
      break;
    default:
      break;
  }
}

}  // namespace

void TellGroupNotes(const NewsStoreNotes& notes) {
  // Notes are shown in the order the container holds them; an empty list shows nothing.
  for (const NewsStoreResult& note : notes) TellGroupNote(note);
}
