#pragma once
// CMailFilter: one pass of the mail filters over a POP server's inbox
// database after new mail was fetched. Every new message is copied into the
// folder of the first enabled filter that matches it, or into "Inbox" when
// none does; a message that a blocking filter matches is copied nowhere, and
// all of them are deleted on the server by one POP3 job (job 3) that the
// folder pane starts. The database keeps its records.
//
// A message is new while it has never been distributed: its filtered flag
// is 0 and it names no filtered-to folder. A message the user later moved
// or deleted from the folder it went to is therefore not brought back.
//
// The engine reaches the mail document and its folder pane through
// CMailFilterDocument (MailWindows.h); without a registered document it does
// nothing. Made, run once and deleted inside the folder pane's handler of a
// finished new-mail job.

#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CCriteria;
class CMailFilterDocument;
class CMailFolder;
class CMailFolderPane;
class CMailMsg;
class CPopServer;
class CStringList;
struct MailStoreResult;

// Checks the filters the document has loaded: an enabled filter that moves
// messages into Outbox (whose messages Send All would mail out) or into a
// folder the document has no user folder of is turned off, and one message
// message, handed back in result, names every such filter with its folder.
// The change lasts until the filters are saved; the user picks another folder
// in the filter dialog. Returns the number turned off.
int TurnOffUnusableFilters(CMailFilterDocument& doc, MailStoreResult& result);

class CMailFilter {
 public:
  // pInbox: the server folder whose new messages are distributed; borrowed.
  // The document and its folder pane are looked up here.
  explicit CMailFilter(CPopServer* pInbox);

  // Set when the fetch deleted the messages on the server already: blocked
  // messages are then only kept out of the folders, and no job is started.
  void SetDeletedFromServer(BOOL bDeleted) { m_bDeletedFromServer = bDeleted; }
  // Set to leave out the header-only records: only whole messages are
  // distributed.
  void SetWholeMessagesOnly(BOOL bWholeOnly) { m_bWholeOnly = bWholeOnly; }

  // The whole pass: distributes the new messages, saves the folders that
  // changed and, when some message went to a folder other than the selected
  // one, has the folder pane rebuild its tree so that the new-mail marks
  // show. 1; 0 when there is no document or inbox to work on. Filters
  // that moved messages to a folder that is gone are named in result at the
  // end of the pass; the form without it tells the mail windows through
  // StoreTellWindows. A faulty filter is told there as each message meets it.
  // 0, with nothing more touched, when the pane's window closed while the
  // blocked messages' deletion job waited for the login (PaneClosed).
  int Run();
  int Run(MailStoreResult& result);
  // Nonzero when some message went to a folder other than the one selected
  // in the folder pane.
  int FilterNewMessages();
  // The folder pane's window closed during the pass: the document and its
  // folders are gone.
  BOOL PaneClosed() const { return m_bPaneClosed; }
  // The display name of the folder pMsg goes to; empty when it is blocked.
  CString FindTargetFolder(CMailMsg* pMsg);
  // Nonzero when pCriteria applies to pMsg. A condition with an empty value,
  // or a field code or operator the engine does not know, is not tested; a
  // filter none of whose conditions is tested never applies.
  int Matches(CMailMsg* pMsg, CCriteria* pCriteria);

  // Nonzero when the field contains value, letter case ignored.
  int MatchSubject(CMailMsg* pMsg, CString value);
  int MatchSender(CMailMsg* pMsg, CString value);
  // The whole body, however long (CMailMsg::Search).
  int MatchBody(CMailMsg* pMsg, CString value);
  // Substring of the normalised date, except that "MM/**" (leading blanks
  // ignored) selects a month of any year.
  int MatchDate(CMailMsg* pMsg, CString value);
  int MatchTo(CMailMsg* pMsg, CString value);
  int MatchCc(CMailMsg* pMsg, CString value);

  // Copies pMsg into the user folder named folderName (ignoring case) and
  // marks it distributed there. A folder that no longer exists is replaced
  // by "Inbox" and named in a note at the end of the pass; without an Inbox
  // the message stays new. 1 when a copy was made into a folder other than
  // the selected one (its new-mail mark is set).
  int MoveToFolder(CMailMsg* pMsg, CString folderName);
  // Marks the messages for deletion on the server and has the folder pane
  // start one deletion job for them. FALSE when the pane's window closed
  // while the job's connect waited for the login: the folders have gone
  // with it, and nothing more is touched.
  BOOL BlockMessages(CStringList* pIds);
  // Writes back every modified folder of the document.
  void SaveModifiedFolders();

 private:
  int MatchField(CMailMsg* pMsg, int field, const CString& value);
  CMailFolder* FindUserFolder(const CString& name) const;
  CString GetSelectedFolderName() const;
  void NoteMissingFolder(const CString& name);
  void ReportMissingFolders(MailStoreResult& result);

  CMailFilterDocument* m_pDoc;
  CPopServer* m_pInbox;
  CMailFolderPane* m_pPane;
  BOOL m_bDeletedFromServer = FALSE;
  BOOL m_bPaneClosed = FALSE;
  BOOL m_bWholeOnly = FALSE;
  std::vector<CString> m_missingFolders;
};
