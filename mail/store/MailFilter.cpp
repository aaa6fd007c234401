#include "mail/store/MailFilter.h"

#include "mail/store/Criteria.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailFolderTree.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "platform/core/StringTable.h"

namespace {

// The standard folder that takes every message no filter claims. Standard
// folders are known by this name in every language.
const char kInbox[] = "Inbox";
// The folder of messages waiting to be sent: never a filter's target.
const char kOutbox[] = "Outbox";

// A folder that may receive filtered messages: a user folder other than
// Outbox (a server's inbox database never does).
bool CanReceive(const CMailFolder* folder) {
  return folder && folder->IsKindOf(RUNTIME_CLASS(CFolder)) && folder->GetName().CompareNoCase(kOutbox) != 0;
}

// The deletion job of the POP3 client.
const int kJobDeleteOnServer = 3;

CString Lower(CString s) {
  s.MakeLower();
  return s;
}

bool Contains(const CString& text, const CString& value) { return Lower(text).Find(Lower(value)) >= 0; }

bool ListContains(const CStringList& list, const CString& value) {
  for (POSITION pos = list.GetHeadPosition(); pos;)
    if (Contains(list.GetNext(pos), value)) return true;
  return false;
}

bool IsNewMessage(const CMailMsg& msg) { return msg.filtered == 0 && msg.filteredTo.IsEmpty(); }

// A record of headers only has no body; read back from its file it has lost
// its flag, and only the missing body tells it.
bool IsWholeMessage(const CMailMsg& msg) {
  return msg.IsDownloaded() && (msg.bodySize > 0 || !msg.msgFile.IsEmpty() || msg.attachments.GetCount() > 0);
}

}  // namespace

CMailFilter::CMailFilter(CPopServer* pInbox)
    : m_pDoc(GetMailFilterDocument()),
      m_pInbox(pInbox),
      m_pPane(m_pDoc ? m_pDoc->GetFolderPane() : nullptr) {}

int CMailFilter::Run() {
  MailStoreResult result;
  int ran = Run(result);
  StoreTellWindows(result);
  return ran;
}

int CMailFilter::Run(MailStoreResult& result) {
  if (!m_pDoc || !m_pInbox) return 0;
  // With no filter defined every new message goes to Inbox: the same pass.
  int refresh = FilterNewMessages();
  if (m_bPaneClosed) return 0;
  SaveModifiedFolders();
  if (refresh && m_pPane) m_pPane->FillAndSelect(GetSelectedFolderName());
  ReportMissingFolders(result);
  return 1;
}

int CMailFilter::FilterNewMessages() {
  // The ids first: a message box of a faulty filter runs a nested message
  // loop, so each record is looked up again when its turn comes.
  CStringList ids(10);
  int pos = m_pInbox->GetFirstMsgPos();
  while (CMailMsg* msg = m_pInbox->GetNextMsg(pos))
    if (IsNewMessage(*msg) && (!m_bWholeOnly || IsWholeMessage(*msg))) ids.AddTail(msg->id);

  CStringList blocked(10);
  int refresh = 0;
  for (POSITION at = ids.GetHeadPosition(); at;) {
    CMailMsg* msg = m_pInbox->FindMessage(ids.GetNext(at));
    if (!msg || !IsNewMessage(*msg)) continue;
    CString target = FindTargetFolder(msg);
    if (target.IsEmpty())
      blocked.AddTail(msg->id);
    else
      refresh |= MoveToFolder(msg, target);
  }
  if (!blocked.IsEmpty() && !BlockMessages(&blocked)) m_bPaneClosed = TRUE;
  return refresh;
}

CString CMailFilter::FindTargetFolder(CMailMsg* pMsg) {
  int count = m_pDoc->GetCriteriaCount();
  for (int i = 0; i < count; ++i) {
    CCriteria* criteria = m_pDoc->GetCriteriaAt(i);
    if (!criteria || !criteria->IsEnabled() || !Matches(pMsg, criteria)) continue;
    switch (criteria->GetAction()) {
      case CRITERIA_ACTION_MOVE: {
        // An empty target must not read as "block": it is a missing folder.
        CString folder = criteria->GetFolder();
        if (!folder.IsEmpty()) return folder;
        NoteMissingFolder(folder);
        return kInbox;
      }
      case CRITERIA_ACTION_BLOCK:
        return CString();
      default: {
        // Told at once: the pass goes on with the next message.
        MailStoreResult result;
        SetMailStoreResult(&result, MailStoreStatus::BadFilter, IDS_MAIL_FILTER_ERROR);
        StoreTellWindows(result);
        return kInbox;
      }
    }
  }
  return kInbox;
}

int CMailFilter::Matches(CMailMsg* pMsg, CCriteria* pCriteria) {
  bool all = pCriteria->GetCombination() == CRITERIA_COMBINE_AND;
  int result = 0;
  int n = pCriteria->GetItemCount();
  for (int i = 0; i < n; ++i) {
    CCriteriaItem* item = pCriteria->GetItemAt(i);
    CString value = item->GetValue();
    int field = item->GetField();
    int op = item->GetOperator();
    // A condition that cannot be tested must not make a blocking filter
    // hold for every message.
    if (value.IsEmpty() || field < 0 || field >= CRITERIA_FIELD_COUNT ||
        (op != CRITERIA_OP_CONTAINS && op != CRITERIA_OP_NOT_CONTAINS))
      continue;
    bool found = MatchField(pMsg, field, value) != 0;
    bool holds = op == CRITERIA_OP_CONTAINS ? found : !found;
    if (all && !holds) return 0;
    if (!all && holds) return 1;
    result = holds ? 1 : 0;
  }
  return result;
}

int CMailFilter::MatchField(CMailMsg* pMsg, int field, const CString& value) {
  switch (field) {
    case CRITERIA_FIELD_SUBJECT:
      return MatchSubject(pMsg, value);
    case CRITERIA_FIELD_SENDER:
      return MatchSender(pMsg, value);
    case CRITERIA_FIELD_BODY:
      return MatchBody(pMsg, value);
    case CRITERIA_FIELD_DATE:
      return MatchDate(pMsg, value);
    case CRITERIA_FIELD_TO:
      return MatchTo(pMsg, value);
    case CRITERIA_FIELD_CC:
      return MatchCc(pMsg, value);
    default:
      return 0;
  }
}

int CMailFilter::MatchSubject(CMailMsg* pMsg, CString value) { return Contains(pMsg->subject, value); }

int CMailFilter::MatchSender(CMailMsg* pMsg, CString value) { return Contains(pMsg->from, value); }

int CMailFilter::MatchBody(CMailMsg* pMsg, CString value) {
  CMsgSearch search;
  search.bodyText = value;
  int offset = 0;
  return pMsg->Search(search, offset) ? 1 : 0;
}

int CMailFilter::MatchDate(CMailMsg* pMsg, CString value) {
  CString date = Lower(pMsg->date);
  value.MakeLower();
  value.TrimLeft();
  // "MM/**": the month of any year (the date reads MM/DD/YY HH:MM:SS).
  if (value.Find("**") == 3) return date.Left(3) == value.Left(3);
  return date.Find(value) >= 0;
}

int CMailFilter::MatchTo(CMailMsg* pMsg, CString value) { return ListContains(pMsg->toList, value); }

int CMailFilter::MatchCc(CMailMsg* pMsg, CString value) { return ListContains(pMsg->ccList, value); }

int CMailFilter::MoveToFolder(CMailMsg* pMsg, CString folderName) {
  m_pDoc->SetStatusText(AfxLoadString(IDS_MAIL_FILTERING), 0);
  CMailFolder* target = FindUserFolder(folderName);
  if (!target) {
    NoteMissingFolder(folderName);
    folderName = kInbox;
    target = FindUserFolder(folderName);
    if (!target) {
      TRACE("filter: no Inbox; message %s stays in the database\n", static_cast<const char*>(pMsg->id));
      return 0;
    }
  }

  // Marked before the copy, so that the copy carries the marks too.
  target->LoadIfNeeded();
  bool already = target->FindMessage(pMsg->id) != nullptr;
  CString oldFilteredTo = pMsg->filteredTo;
  bool hadRef = pMsg->HasFolderRef(folderName);
  pMsg->filteredTo = folderName;
  pMsg->AddFolderRef(folderName);
  pMsg->filtered = 1;
  BOOL copied = target->MoveCopyMessage(m_pInbox, pMsg, 0);
  if (!copied && !already) {
    // The copy could not be made (the user was told): the message stays new
    // and is offered again at the next pass.
    pMsg->filtered = 0;
    pMsg->filteredTo = oldFilteredTo;
    if (!hadRef) pMsg->RemoveFolderRef(folderName);
    return 0;
  }
  m_pInbox->SetModified(1);
  if (!copied) return 0;

  CMailFolderTree* tree = m_pDoc->GetFolderTree();
  CFolderName* node = tree ? tree->FindFolder(target->GetName()) : nullptr;
  if (!node || target->GetName().CompareNoCase(GetSelectedFolderName()) == 0) return 0;
  node->newMail = 1;
  return 1;
}

BOOL CMailFilter::BlockMessages(CStringList* pIds) {
  if (!pIds || pIds->IsEmpty()) return TRUE;
  // Fetched with deletion on the server: the blocked messages are gone there.
  if (m_bDeletedFromServer) return TRUE;
  if (!m_pPane) {
    TRACE("filter: no folder pane to delete %d blocked messages on the server\n",
          static_cast<int>(pIds->GetCount()));
    return TRUE;
  }
  m_pInbox->MarkForServerDelete(*pIds);
  m_pPane->SetPopFolder(m_pInbox);
  // The line may have gone (during a faulty filter's box): the connect then
  // waits for the login, and the Mail window may close meanwhile.
  if (m_pPane->StartPopSession(m_pInbox, kJobDeleteOnServer, pIds)) return TRUE;
  if (m_pPane->IsClosed()) return FALSE;
  // No job will end and settle the marks: they are taken back, and the
  // messages, still new, are blocked again at the next pass.
  for (POSITION pos = pIds->GetHeadPosition(); pos;)
    if (CMailMsg* msg = m_pInbox->FindMessage(pIds->GetNext(pos))) msg->deleteOnServer = 0;
  return TRUE;
}

void CMailFilter::SaveModifiedFolders() {
  std::vector<CMailFolder*> folders;
  m_pDoc->GetFolders(folders);
  for (CMailFolder* folder : folders)
    if (folder && folder->IsModified()) folder->Save();
}

// Only a user folder receives messages: a server inbox never does, nor
// Outbox.
CMailFolder* CMailFilter::FindUserFolder(const CString& name) const {
  CMailFolder* folder = m_pDoc->FindFolder(name);
  return CanReceive(folder) ? folder : nullptr;
}

int TurnOffUnusableFilters(CMailFilterDocument& doc, MailStoreResult& result) {
  CString names;
  int count = 0;
  for (int i = 0; i < doc.GetCriteriaCount(); ++i) {
    CCriteria* criteria = doc.GetCriteriaAt(i);
    if (!criteria || !criteria->IsEnabled() || criteria->GetAction() != CRITERIA_ACTION_MOVE) continue;
    const CString folder = criteria->GetFolder();
    if (CanReceive(doc.FindFolder(folder))) continue;
    criteria->SetEnabled(0);
    ++count;
    TRACE("filter: \"%s\" turned off, its folder \"%s\" cannot take messages\n", criteria->GetName().c_str(),
          folder.c_str());
    // A few are named; a file of thousands of them makes one short box.
    if (count > 10) continue;
    if (!names.IsEmpty()) names += ", ";
    names += "\"" + criteria->GetName() + "\" (\"" + folder + "\")";
  }
  if (count == 0) return 0;
  if (count > 10) names += ", ...";
  SetMailStoreResult(&result, MailStoreStatus::BadFilter, IDS_MAIL_FILTER_TURNED_OFF, names);
  return count;
}

CString CMailFilter::GetSelectedFolderName() const {
  CMailFolder* selected = m_pPane ? m_pPane->GetSelectedFolder() : nullptr;
  return selected ? selected->GetName() : CString();
}

void CMailFilter::NoteMissingFolder(const CString& name) {
  for (const CString& noted : m_missingFolders)
    if (noted.CompareNoCase(name) == 0) return;
  m_missingFolders.push_back(name);
}

void CMailFilter::ReportMissingFolders(MailStoreResult& result) {
  if (m_missingFolders.empty()) return;
  CString names;
  for (const CString& name : m_missingFolders) {
    if (!names.IsEmpty()) names += ", ";
    names += "\"" + name + "\"";
  }
  SetMailStoreResult(&result, MailStoreStatus::BadFilter, IDS_MAIL_FILTER_FOLDER_MISSING, names);
  m_missingFolders.clear();
}
