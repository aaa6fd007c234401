#pragma once
// CNewsGroupItem: the news store's record of one group for which it holds
// anything (a subscription, downloaded headers, stored bodies, a kill list).
// The records live in the store's CNewsGroupMap and are saved in
// NEWSGRPS.DAT; a record's numeric id names the group's files in the news
// directory of its store (news/store/NewsStore.h):
//
//   a<id>      the headers: DWORD 300001, DWORD first and last article, then
//              per header its DWORD number, WORD record length (the bytes
//              that follow it), DWORD flags, 13 bytes of attachment name and
//              the six fields, each a WORD length and its bytes. The file
//              holds no count: the record's header count says how many. A
//              group whose headers were all deleted keeps a file of no
//              records, its first and last the range they came from.
//   a<id>.art  the bodies, appended as they arrive: DWORD number, DWORD
//              length, the article as the server sent it (dot-stuffed lines,
//              through the final ".\r\n").
//   a<id>.KIL  the kill list: two string arrays in the framework's archive
//              format (subjects, then authors); present only while either
//              holds a string.
//
// Every rewrite goes to a temporary file beside the old one and is renamed
// over it, so a crash or a full disk leaves the old file or the new one.
// Flag changes of a group whose headers are not in memory are written in
// place, four bytes found by skipping records by their length.
//
// While a pane shows the group (its entry's use count is above 0) the record
// holds the headers and their threads in memory; they go back to a<id> when
// the record is flushed.
//
// A record tells the user nothing: a call that meets a damaged file or a
// body that is not there adds a note to pNotes (when given), and the window
// that made the call tells the user (news/StoreMessages.h). The members
// are defined by what they serve: NewsGroupItem.cpp (the record and its
// header file), NewsGroupItemSpool.cpp, NewsGroupItemThreads.cpp,
// NewsGroupItemBodies.cpp and NewsGroupItemAttachments.cpp.

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "news/store/ArticleHeader.h"
#include "news/store/NewsStoreResult.h"
#include "platform/core/Collections.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CArchive;
class CNewsStore;
class CSpoolReader;
struct CGroupEntry;

class CNewsGroupItem : public CObject {
  DECLARE_SERIAL(CNewsGroupItem)

 public:
  static constexpr DWORD kHeaderFileMagic = 300001;
  // The reserved DWORD of a record held aside (news/store/NewsGroupMap.h):
  // under a damaged name, or a name the group list no longer holds, which
  // no list or stored article has named (again) yet; 0 for every other
  // record.
  static constexpr DWORD kHeldMark = 1;
  // Where a stored body goes when the group is numbered anew: its article's
  // new number and Message-ID (as MessageIdKey has it), by the old number.
  struct BodyMove {
    DWORD nArticle = 0;
    std::string idKey;
  };
  using BodyMoves = std::map<DWORD, BodyMove>;

  CNewsGroupItem() = default;
  CNewsGroupItem(CNewsStore* pStore, CGroupEntry* pEntry);
  ~CNewsGroupItem() override;

  // DWORD id, BYTE subscribed, DWORD first, last and header count, DWORD 0
  // (kHeldMark for a record held, see CNewsGroupMap), DWORD name check, 28
  // zero bytes (53 bytes).
  void Serialize(CArchive& ar) override;
  // A group name's check as records keep it (never 0).
  static DWORD NameCheck(std::string_view name);

  void SetEntry(CGroupEntry* pEntry) { m_pEntry = pEntry; }
  void SetStore(CNewsStore* pStore) { m_pStore = pStore; }
  CGroupEntry* GetEntry() const { return m_pEntry; }
  void SetModified(BOOL bModified) { m_bModified = bModified; }
  BOOL IsModified() const { return m_bModified; }
  // No id, not subscribed, no articles: the record says nothing.
  BOOL IsEmpty() const;
  // A pane shows the group: its headers are in memory.
  BOOL IsLoaded() const;

  // The group's files in the news directory (empty without a store).
  CString GetHeaderPath() const { return FilePath(""); }
  CString GetArticlePath() const { return FilePath(".art"); }
  CString GetKillPath() const { return FilePath(".KIL"); }
  // The numbers a fetch skipped (GetSkipped).
  CString GetSkipPath() const { return FilePath(".skp"); }

  // Writes the headers in memory to a<id> when they changed (taking an id
  // first when the record has none).
  void Flush();
  // Frees the text, headers and threads in memory and deletes a<id> and
  // a<id>.art; the kill list stays.
  void DeleteFiles();

  // Header file ------------------------------------------------------------

  enum class ReadResult { Ok, Missing, Damaged };
  // Reads the header-count records of a<id> into headers (emptied first).
  // A file that cannot be opened is Missing; a short or damaged one is
  // Damaged, set aside as a<id>.bad (a HeadersDamaged note), and reads as
  // no headers: the record's first, last and header count are then 0, so
  // the next fetch of new headers asks for the server's articles again.
  ReadResult ReadHeaderFile(CArticleHeaderList& headers, NewsStoreNotes* pNotes = nullptr);
  // Parses header file bytes; FALSE (headers empty) when they are short or
  // damaged. nCount records are expected.
  static BOOL ReadHeaders(std::string_view bytes, DWORD nCount, CArticleHeaderList& headers);
  // The file's bytes for the headers; sets first, last and header count.
  void WriteHeaders(const CArticleHeaderList& headers, std::string& bytes);
  // Replaces a<nId> with the headers. Without headers the record keeps its
  // first and last article (the header count is 0) and the file holds no
  // records, so deleted articles are not fetched again; a record with no
  // range loses the file. FALSE when it could not be written (the old file
  // stays).
  BOOL WriteHeaderFile(const CArticleHeaderList& headers, DWORD nId);
  // Reads a<id> into pHeaders, or into the record's own headers when null
  // (FALSE when they are in memory already, also when every one was deleted
  // since; the header count is corrected to what was read). FALSE for id 0
  // or a file that cannot be opened (first, last and header count are then
  // 0, as for a damaged file). A damaged file reads as none (TRUE), noted.
  BOOL LoadHeaders(CArticleHeaderList* pHeaders, NewsStoreNotes* pNotes = nullptr);
  // Takes the range a<id> itself holds (its first and last article, and its
  // record count) when the record's differs: the header file is written
  // whole with every merge, and the records a while later, so after a crash
  // between the two the file is the one that tells where the next fetch
  // starts. A file that cannot be read as one is left to the next read.
  // TRUE when the record changed.
  BOOL TakeHeaderFileRange();
  // The header file is gone: first, last and header count go with it, so
  // the next fetch of new headers starts afresh (the groups are marked
  // modified when they change).
  void ForgetHeaderRange();
  // Positions the open header file just after the record's article number
  // (at its length field); FALSE when there is no such record.
  static BOOL FindRecordInFile(DWORD nArticle, std::FILE* pFile);

  // A request for the article failed: HDR_EXPIRED set, HDR_RETRIEVING
  // cleared, in memory or in the file.
  void MarkExpired(DWORD nArticle);
  void MarkExpiredInFile(DWORD nArticle);
  // The body arrived. TRUE when it had not been stored before (the caller
  // then appends it); FALSE when it had, or the header is missing.
  BOOL MarkBodyStored(DWORD nArticle);
  BOOL MarkBodyStoredInFile(DWORD nArticle);
  // The body could not be stored after all: HDR_HASBODY goes again.
  void UnmarkBodyStored(DWORD nArticle);

  CArticleHeader* FindArticle(DWORD nArticle) const;
  // Sets (bSet) or clears the flags on every header of the group, in memory
  // when it is loaded, else in its file.
  void SetFlags(DWORD dwMask, BOOL bSet, NewsStoreNotes* pNotes = nullptr);
  static int SetFlagsInArray(CArticleHeaderList& headers, DWORD dwMask, BOOL bSet);
  static int MarkAllRead(CArticleHeaderList& headers);
  // Appends the headers to request (marked, not expired, not already being
  // retrieved) to out and sets their HDR_RETRIEVING; TRUE when any was.
  static BOOL CollectMarked(CArticleHeaderList& headers, CArticleHeaderRefs& out);
  void CollectMarkedLoaded(CArticleHeaderRefs& out);

  void FreeHeaders();
  // Deletes the threads, not their headers.
  void FreeThreads();
  void FreeArticleText();
  void FreeAll();

  // Header download -------------------------------------------------------

  // A new numbering of the group (it was made again, its spool rebuilt or
  // renumbered) is known by the articles, not by the server's high mark,
  // which also dips when the newest articles are cancelled or a server lags:
  // a stored number that the server now gives another Message-ID, or a
  // stored Message-ID it now gives another number (the IDs compared as
  // MessageIdKey has them). Same: the numbers the stored headers and the
  // server share carry the same articles. Unknown: they share none.
  // With bLookIds FALSE only the numbers both hold are compared: what a
  // fetch of new headers needs once a check (CheckNumbering) compared the
  // IDs. A stored article found under another number goes to pMoved as
  // (stored number, server number), as does one found under its own.
  enum class Numbering { Unknown, Same, New };
  using NumberPairs = std::vector<std::pair<DWORD, DWORD>>;
  static Numbering CompareNumbering(const CArticleHeaderList& server, const CArticleHeaderList& stored,
                                    bool bLookIds = true, NumberPairs* pMoved = nullptr);
  // The few stored articles with a Message-ID that the server's first..last
  // still numbers (the newest of them, kNumberingSamples at most, within a
  // range of kNumberingSpan numbers), whose overview tells whether the
  // numbering holds. When the server's last is below the record's and no
  // stored article lies in its range, the server's own newest kNumberingSpan
  // articles are asked instead: a stored Message-ID among them under
  // another number shows a new numbering; when its first lies above the
  // record's last, its oldest kNumberingSpan articles, which show a group
  // numbered up. FALSE when nothing stored can be compared, or when the
  // server's last lies below the record's first (no need to ask:
  // TakeNumberingCheck). A check of the server's oldest articles that
  // brings no row (they were cancelled, or the server refused the range)
  // looks at the numbers up from there, each look twice as wide as the one
  // before, kNumberingProbes times at most (GetNumberingProbe); so does a
  // check whose rows show a new numbering without a stored article among
  // them, from the server's first up, for where the stored ones went. A
  // range the server refused is looked at again from its first: rows
  // without a stored article stand for the server's oldest only when every
  // number below them is known to hold none.
  static constexpr DWORD kNumberingSamples = 4;
  static constexpr DWORD kNumberingSpan = 64;
  BOOL GetNumberingCheckRange(DWORD nServerFirst, DWORD nServerLast, DWORD& nFirst, DWORD& nLast,
                              NewsStoreNotes* pNotes = nullptr);
  // Compares such a range's spool with the stored headers, and keeps the
  // verdict for the next TakeNumberingCheck. When the server carries stored
  // articles under new numbers, it also keeps where the stored range now
  // lies in the server's numbering (see GetMovedRange). The spool stays.
  // A null spool is a range the server refused. A check of stored numbers
  // that brings no row gives no verdict: the fetch then starts at its first
  // (GetRecheckFirst), and the merge compares the fetch's Message-IDs with
  // the store's.
  Numbering CheckNumbering(const char* pszSpoolPath, NewsStoreNotes* pNotes = nullptr);
  // When the check's rows did not show the stored last's new number: the
  // next few server numbers to ask (an XOVER for CheckNumbering) where it is
  // looked for, kNumberingProbes at most; a probe that brings no row is
  // asked again twice as wide (a server may refuse short ranges). Until it
  // is found the moved range runs to the server's last, or to below the
  // probes that showed only new articles. Also the next look (see
  // GetNumberingCheckRange). FALSE when there is nothing more to ask.
  static constexpr int kNumberingProbes = 4;
  BOOL GetNumberingProbe(DWORD& nFirst, DWORD& nLast) const;
  // After the server's GROUP reply (nServerLast its last article, 0 when
  // unknown): the group counts as numbered anew when the check found a new
  // numbering, or when every article the server has lies below every number
  // the store holds (the group made again with fewer articles: the stored
  // ones are not among the server's under their numbers, and under others
  // the merge finds them by Message-ID). A lower high mark alone tells
  // nothing (a server lags, its newest articles are cancelled), and with
  // nothing to compare nothing is taken for a new numbering: no stored
  // header goes and none is offered again. Its articles are then new as for
  // a group never fetched, and the next merge takes the server's list and
  // the range it fetched. TRUE when numbered anew. The check's verdict is
  // used once.
  // A new numbering under which the server still carries stored articles
  // is no reset: the stored range moved to nFirst..nLast of the server's
  // numbering (GetMovedRange), where the next fetch must ask for it whole,
  // and only the articles after nLast are new. nServerFirst is the GROUP
  // reply's first (0 when unknown).
  BOOL TakeNumberingCheck(DWORD nServerLast = 0, DWORD nServerFirst = 0);
  // The number of the oldest stored header, of pStored or else of those in
  // memory or the header file; 0 when none is stored. The record's first
  // may lie below it (headers deleted since keep their numbers fetched).
  DWORD LowestStoredArticle(const CArticleHeaderList* pStored = nullptr) const;
  BOOL IsNumberedDown() const { return m_bNumberedDown; }
  // *pLastKnown: the stored last's new number was seen, so nLast is where
  // the stored range ends; else nLast is as far as it can reach, and the
  // merge takes only the stored articles (TakeFreshHeldBack).
  BOOL GetMovedRange(DWORD& nFirst, DWORD& nLast, BOOL* pLastKnown = nullptr) const;
  // After TakeNumberingCheck: where the fetch of new headers starts when a
  // check of stored numbers brought no row (refused, or they were
  // cancelled), so that its own rows show whether the numbering holds; 0
  // when none.
  DWORD GetRecheckFirst() const { return m_nRecheckFirst; }

  // Merges a spool file of the NNTP client ("XOVER", "XHDR" or "HEAD"
  // first) into a<id>: maintenance on the stored headers, the parse, the
  // merge by article number, the kill list. FALSE when the spool cannot be
  // read or a<id> cannot be written; the store is then as it was. The spool
  // is deleted after a good merge. A damaged header file or kill list is
  // noted (and read as empty).
  // Without a check's verdict the fetch's own Message-IDs can show the
  // group numbered anew: the stored articles go to their new numbers as
  // after a check. When some of them lie outside the fetch and the server
  // holds more than it brought, nothing is merged: the fetch's rows stand
  // for a check's (its verdict, moved range and probes for the next
  // TakeNumberingCheck), and TakeMovedFetch says the moved range is to be
  // fetched whole. The numbers in pDeleted (articles deleted here) are left
  // out of the fetch. Without any verdict (a check that brought no row, or
  // none), a fetch whose rows show the numbering new without a stored
  // article among them is left the same way, to looks from the server's
  // first (GetNumberingProbe). A moved range whose end was not seen takes
  // only the stored articles, the deleted ones' numbers and the new ones
  // among them: the new ones after them are offered afterwards
  // (TakeFreshHeldBack).
  BOOL MergeSpool(const char* pszSpoolPath, NewsStoreNotes* pNotes = nullptr,
                  const std::set<DWORD>* pDeleted = nullptr);
  // TRUE once after a MergeSpool that left the fetch to a check's verdict.
  BOOL TakeMovedFetch();
  // TRUE once after a MergeSpool that held back the new articles after a
  // moved range whose end it had to find: the fetch of new headers goes on
  // from the merged record.
  BOOL TakeFreshHeldBack();
  // The three spool layouts; each appends the headers it reads to result
  // in ascending article order. A line that cannot be read is skipped and
  // counted in m_nBadSpoolLines.
  void ParseXoverSpool(CArticleHeaderList& result, CSpoolReader& spool);
  void ParseXhdrSpool(CArticleHeaderList& result, CSpoolReader& spool);
  void ParseHeadSpool(CArticleHeaderList& result, CSpoolReader& spool);
  // The field of an XHDR block's name line ("MESSAGE-ID" ... "DATE"), 6 for
  // anything else.
  static int GetFieldIndex(std::string_view line);
  // Article maintenance by the store's MaintenanceType.
  void ExpireHeaders(CArticleHeaderList& stored);
  // Moves the new and stored headers into result by article number; where
  // both hold an article the stored header (with its flags) stays.
  static void MergeHeaders(CArticleHeaderList& newHeaders, CArticleHeaderList& stored,
                           CArticleHeaderList& result);
  // The merge after the server numbered the group anew: result is the new
  // headers, each replaced by the stored header of the same Message-ID (the
  // same article with its flags, taking its new number; an article without
  // an ID only under its own number); the other stored headers are of the
  // old numbering and go. The stored bodies that still belong to a header
  // of result go to bodies. With bMoved the new headers cover the stored
  // range's new numbers: one the store does not hold, up to the newest it
  // does, was deleted or killed here and stays out where the old numbers
  // left a gap for it; between two stored articles the old numbers had next
  // to each other it is new. After the newest stored article they show, as
  // many new headers as the old numbers up to the next stored one (or to
  // nOldLast, the stored range's last) stay out too. With bMarkRead the kept
  // headers are marked read when any new one came. The number of new ones.
  // With bStoredOnly the new headers after the newest stored article stay
  // out (*pHeldBack counts them) and *pReached is the last number the
  // result stands for (the newest stored or deleted one). Before the oldest
  // stored article, as many new headers as the old numbers from nOldFirst
  // (the stored range's first) up to it stay out: the oldest were deleted.
  static size_t MergeRenumbered(CArticleHeaderList& newHeaders, CArticleHeaderList& stored,
                                CArticleHeaderList& result, BodyMoves& bodies, bool bMoved = false,
                                bool bMarkRead = false, bool bKeepUnreached = false, DWORD nOldLast = 0,
                                bool bStoredOnly = false, size_t* pHeldBack = nullptr,
                                DWORD* pReached = nullptr, DWORD nOldFirst = 0);
  // With bKeepUnreached the stored articles after the newest the new headers
  // show were not reached by the fetch: they stay in result with their
  // flags and bodies, under their old numbers where those are free below
  // the new headers, else under free numbers below them.
  static void KeepUnreached(CArticleHeaderList& stored, const std::vector<bool>& taken,
                            CArticleHeaderList& result, BodyMoves& bodies);
  // Drops the fetched headers whose numbers lie within the range fetched
  // before (nFirst..nLast, the record's, and held's) but not in held (the
  // numbers the header file holds, sorted): they were deleted here.
  // Numbers in skipped (ranges first..last) were never fetched: they stay.
  using NumberRanges = std::vector<std::pair<DWORD, DWORD>>;
  static void DropDeleted(CArticleHeaderList& parsed, const std::vector<DWORD>& held, DWORD nFirst,
                          DWORD nLast, const NumberRanges& skipped = {});
  // The ranges of numbers a fetch of new headers skipped (it started past
  // the stored last), sorted, kept in a<id>.skp for Get All Headers to
  // fetch. None when the file is missing or damaged (pDamaged set then).
  NumberRanges GetSkipped(bool* pDamaged = nullptr) const;
  // Writes them (removes the file when none); FALSE when it failed.
  BOOL SetSkipped(const NumberRanges& skipped) const;
  // At most this many ranges are kept; the lowest go first.
  static constexpr size_t kMaxSkipped = 16;
  // Adds first..last to skipped, merging ranges that touch.
  static void AddSkipped(NumberRanges& skipped, DWORD nFirst, DWORD nLast);
  // Takes first..last off skipped.
  static void TakeOffSkipped(NumberRanges& skipped, DWORD nFirst, DWORD nLast);
  // Whether the new headers (both sorted) hold an article new to the
  // store: one outside the range fetched before (nFirst..nLast, the
  // record's, and the stored headers'). A number the store left out within
  // it was deleted or killed here.
  static bool BringsNewArticles(const CArticleHeaderList& newHeaders, const CArticleHeaderList& stored,
                                DWORD nFirst, DWORD nLast);
  // Deletes the headers whose Subject contains a subject string or whose
  // From contains an author string.
  void ApplyKillFile(CArticleHeaderList& headers, const CStringArray& subjects, const CStringArray& authors);

  // Threading -------------------------------------------------------------

  // Rebuilds the threads from the headers in memory. When memory runs out
  // the threads made so far stay (a NoMemory note).
  void BuildThreads(NewsStoreNotes* pNotes = nullptr);

  // Bodies and kill list --------------------------------------------------

  // Builds the article text buffer: the stored body without its dot-stuffing
  // and final "." line (TRUE), or a placeholder with the subject and lines
  // (FALSE). A body the article file no longer holds loses HDR_HASBODY
  // (BodyMissing); one the file cuts short is shown as far as it goes
  // (BodyCutShort).
  BOOL GetArticleText(CArticleHeader* pHeader, NewsStoreNotes* pNotes = nullptr);
  // Marks the body stored and appends its record (number, length, the text)
  // to a<id>.art. With the Message-ID it was asked for, the body goes to
  // the header of that Message-ID, under that header's number now (*pFiled):
  // the group may have been numbered anew meanwhile. Failed when no header
  // carries it, the header is missing or its body was stored before;
  // CannotWrite, with the file as it was and the mark undone, when the
  // record could not be written whole.
  NewsStoreStatus AppendArticleBody(DWORD nArticle, std::string_view text, std::string_view messageId = {},
                                    DWORD* pFiled = nullptr);
  // The number of the article asked for as nArticle with the Message-ID:
  // nArticle while the header of that number carries it, else the number
  // of the header that does (FALSE when none does). Without a Message-ID
  // to go by, nArticle.
  BOOL ResolveArticle(DWORD& nArticle, std::string_view messageId);
  // Positions the open article file at the record's length field.
  static BOOL FindArticleInStore(DWORD nArticle, std::FILE* pFile);
  // Positions the open article file at the length field of the header's
  // body: the first record of its number whose article's Message-ID is the
  // header's (or either has none to tell), else the record of its
  // Message-ID under any number, left by a new numbering that the file
  // could not follow. So a body is never shown under another article's
  // header. FALSE when there is none.
  static BOOL FindArticleBody(const CArticleHeader& header, std::FILE* pFile);
  // Writes the stored article to pszPath as it was written (dot-stuffing
  // undone, without the final "." line). FALSE without a stored body; a
  // body the article file does not hold (BodyNotInStore) or whose record
  // cannot be read (BodyUnreadable) is noted.
  BOOL ExtractArticle(CArticleHeader* pHeader, const char* pszPath, NewsStoreNotes* pNotes = nullptr);
  // Rewrites a<id>.art without the articles of the map (each body known by
  // its number and Message-ID, see FindArticleBody); their headers lose
  // HDR_HASBODY once the new file is in place.
  void RemoveArticleBodies(const CArticleNumberMap& articles);
  // Rewrites a<id>.art with only the bodies of the articles bodies names,
  // each under its new number: a body that gives a Message-ID goes by it,
  // one that does not by its old number (without any, the file goes).
  // FALSE when it could not be rewritten (it stays as it was).
  BOOL KeepArticleBodies(const BodyMoves& bodies);
  // Deletes the articles from the threads, the article file and the headers
  // in memory.
  void DeleteArticles(const CArticleNumberMap& articles);
  // The groups the stored articles belong to: those the Xref line of every
  // stored article names with that article's own number (RFC 5536 §3.2.14),
  // or, when none has an Xref line, those the Newsgroups line of every one
  // names. Read from the header blocks of the first articles; empty without
  // stored articles.
  std::vector<std::string> GroupNamesInArticles() const;
  // The Message-IDs of a spool's headers (as MessageIdKey has them), by
  // their numbers; none when it cannot be read.
  std::map<DWORD, std::string> SpoolMessageIds(const char* pszSpoolPath);
  // A damaged kill list is set aside and read as empty (KillListDamaged).
  void ReadKillFile(CStringArray& subjects, CStringArray& authors, NewsStoreNotes* pNotes = nullptr);
  // Replaces a<id>.KIL, or deletes it when both lists are empty. FALSE when
  // it could not be written (the old file stays).
  BOOL WriteKillFile(const CStringArray& subjects, const CStringArray& authors);

  // Attachments -----------------------------------------------------------
  //
  // A binary attachment comes uuencoded in the article, or in several
  // articles whose subjects number the parts ("i/n", "i of n"). Decoding
  // gathers the stored bodies of all parts, decodes them into the attachment
  // folder (the store's AttachmentDir), records the file's name in the
  // headers (HDR_ATTACHMENT) and drops the bodies from the article file; the
  // window then opens the file by its kind, and later the header opens the
  // file directly.

  // DecodeAttachment results, on which the header pane acts.
  enum : int {
    decodeOpened = 3,         // decoded (the window opens it); out: the headers whose state changed
    decodeNeedBodies = 2,     // a part's body is not stored: fetch out's bodies, then try again
    decodeOpenedEarlier = 0,  // decoded before; its file is there to open
    decodeFailed = -1,        // the notes say why
    decodeFileGone = -2,      // decoded before but the file is gone; out's flags were reset
  };
  // askReplace is asked before a decoded file replaces one of its name.
  // For decodeOpened and decodeOpenedEarlier *pFile is the file to open.
  int DecodeAttachment(CArticleHeader* pHeader, CArticleHeaderRefs& out, const NewsAskFn& askReplace,
                       NewsStoreNotes* pNotes, CString* pFile);
  // Puts the headers in memory near pHeader (within three times the total
  // either side) whose subjects begin with the prefix and number a part of
  // at most nTotal into parts[part] (a later one replaces an earlier one).
  // FALSE when pHeader is not in memory.
  BOOL FindParts(std::vector<CArticleHeader*>& parts, CArticleHeader* pHeader, int nTotal,
                 const CString& prefix);
  // The decoded file of the header, in strPath. FALSE, noted
  // (AttachmentGone) and with the header's attachment flag and name reset,
  // when the file is gone.
  BOOL FindAttachment(CArticleHeader* pHeader, CString& strPath, NewsStoreNotes* pNotes = nullptr);
  // Copies the decoded file to pszTarget (a file onto itself stays as it
  // is). FALSE when it could not be copied.
  BOOL CopyAttachment(CArticleHeader* pHeader, const char* pszTarget);

  const char* GetArticleTextBuffer() const { return m_pArticleText.get(); }
  // Replaces the article text buffer (the news document shows the text
  // built by GetArticleText with its headers decoded).
  void SetArticleText(std::string_view text);
  // The bytes of the article text and its terminating NUL.
  DWORD GetArticleTextLength() const { return m_nArticleTextSize; }

  // Stored fields.
  DWORD m_nGroupId = 0;
  BYTE m_bSubscribed = 0;
  DWORD m_nFirstArticle = 0;
  DWORD m_nLastArticle = 0;
  DWORD m_nHeaderCount = 0;
  DWORD m_nReserved = 0;
  // NameCheck of the name the record was last saved under as its group's
  // (0 from a writer that kept none): a record held under a damaged name
  // still tells which group it was.
  DWORD m_nNameCheck = 0;
  BYTE m_reserved[28] = {};

  // The headers in memory, in file order, and the threads built from them.
  CArticleHeaderList m_headers;
  CArticleThreadList m_threads;

  // Lines of the last spool that could not be read.
  int m_nBadSpoolLines = 0;

 private:
  CString FilePath(const char* pszSuffix) const;
  CString AttachmentPath(const CArticleHeader* pHeader) const;
  // The decoded file of the header is gone: its flag and name are reset.
  void ForgetAttachment(CArticleHeader* pHeader);
  int DecodeSinglePart(CArticleHeader* pHeader, CArticleHeaderRefs& out, const NewsAskFn& askReplace,
                       NewsStoreNotes* pNotes, CString* pFile);
  int DecodeMultiPart(CArticleHeader* pHeader, int nTotal, const CString& prefix, CArticleHeaderRefs& out,
                      const NewsAskFn& askReplace, NewsStoreNotes* pNotes, CString* pFile);
  // The decode is done: the parts marked and named, their bodies dropped
  // and the article text rebuilt.
  void FinishDecode(CArticleHeader* pHeader, const CArticleHeaderRefs& parts, const CString& strDecoded,
                    NewsStoreNotes* pNotes);
  // The headers of a spool file of the NNTP client; FALSE when it cannot
  // be read (an unknown layout gives none).
  BOOL ReadSpool(const char* pszSpoolPath, CArticleHeaderList& parsed);
  // After a check that found a new numbering: where the stored range lies
  // in the server's, from the check's rows and the pairs of stored and
  // server numbers it found (m_nCheckedFirst and Last; left 0 when no
  // stored article moved).
  void FindMovedRange(const CArticleHeaderList& server, const CArticleHeaderList& stored,
                      const NumberPairs& pairs);
  // The probes for the stored last's new number: the next range to ask from
  // what is known, and what a probe's rows tell.
  void NextProbe();
  void TakeProbe(const CArticleHeaderList& server, const CArticleHeaderList& stored);
  // The next range up to look at, if any is left (the numbers a check of
  // stored ones asked are skipped); StartLook begins at the server's first.
  void NextLook();
  void StartLook();
  // A look's rows: a stored article under another number gives the moved
  // range (TRUE).
  bool TakeLook(const CArticleHeaderList& server, const CArticleHeaderList& stored);
  // MergeSpool without a check's verdict, when the fetch's Message-IDs show
  // stored articles under new numbers (pairs): TRUE when stored ones lie
  // outside the fetch where the server holds more, and the fetch's rows
  // then stand for a check's (TakeMovedFetch).
  bool LeaveToCheck(const CArticleHeaderList& parsed, const CArticleHeaderList& stored,
                    const NumberPairs& pairs);
  // MergeSpool without any verdict, when the fetch's rows show other
  // articles under stored numbers and none of the stored ones: TRUE when
  // the server holds more than the fetch brought, and looks from its first
  // are to find them (TakeMovedFetch).
  bool LeaveToLooks(const CArticleHeaderList& parsed);
  // The numbering known for the merge is used (MergeSpool).
  void ForgetNumbering();
  // Server numbers per stored number from the oldest to the newest pair.
  static double Pace(const NumberPairs& pairs, double fallback);
  // The header file's pieces in order (its 12 bytes, then each record);
  // sets first, last and header count. Needs at least one header.
  template <typename Emit>
  void EmitHeaders(const CArticleHeaderList& headers, Emit emit);
  // Rewrites a<id>.art without the bodies drop(number, Message-ID key of
  // the body) asks to leave out, each other under the number drop leaves
  // in its first argument; FALSE when it could not read or write it all (it
  // stays as it was).
  template <typename Drop>
  BOOL RewriteArticleFile(Drop drop);
  // In-place flag change of one record; nResult of the change function.
  template <typename Change>
  BOOL ChangeFlagsInFile(DWORD nArticle, Change change);

  CNewsStore* m_pStore = nullptr;
  CGroupEntry* m_pEntry = nullptr;
  BOOL m_bModified = FALSE;
  std::unique_ptr<char[]> m_pArticleText;
  DWORD m_nArticleTextSize = 0;
  // The headers in memory were read from a<id> (and stand for it, also when
  // none are left).
  bool m_bHeadersLoaded = false;
  // Maintenance dropped every stored header: the article file goes too once
  // the merged headers are written.
  bool m_bDropArticleFile = false;
  // The latest GROUP reply found the group numbered anew (TakeNumberingCheck),
  // until the next merge.
  bool m_bNumberedDown = false;
  // The verdict of the last numbering check, until TakeNumberingCheck, and
  // whether one was made since.
  Numbering m_checkedNumbering = Numbering::Unknown;
  bool m_bChecked = false;
  // The server's range given to the check (then the GROUP reply's, from
  // TakeNumberingCheck to the merge), and where the check found the stored
  // range in it (0 when it found no stored article moved).
  DWORD m_nServerFirst = 0, m_nServerLast = 0;
  // The header file as GetNumberingCheckRange read it (the headers not in
  // memory), for the CheckNumbering that follows.
  CArticleHeaderList m_checkStored;
  DWORD m_nCheckedFirst = 0, m_nCheckedLast = 0;
  // The search for the stored last's new number: its stored number and ID,
  // the newest stored article seen and its new number, the pace between
  // them, the server numbers it lies above and not above, and the range
  // the next probe asks (0 when none).
  struct Probe {
    DWORD storedLast = 0;
    std::string lastId;
    DWORD knownStored = 0, knownServer = 0;
    double rate = 1.0;
    DWORD low = 0, high = 0;
    DWORD first = 0, last = 0;
    DWORD width = kNumberingSpan;
    int count = 0;
  } m_probe;
  // The stored last's new number was seen (where the moved range ends).
  bool m_bCheckedLastKnown = false;
  // From TakeNumberingCheck until the next merge: the stored range moved to
  // these numbers (and whether its end was seen); whether the merge
  // compares the IDs itself (no check found the stored articles before the
  // fetch); whether it may leave the fetch to looks (no verdict at all);
  // and where the fetch starts to recheck (GetRecheckFirst).
  DWORD m_nMovedFirst = 0, m_nMovedLast = 0;
  bool m_bMovedLastKnown = false;
  bool m_bCompareIds = false;
  bool m_bMayLeave = false;
  DWORD m_nRecheckFirst = 0;
  // The stored numbers a check asked (0 when it asked none), from
  // GetNumberingCheckRange to TakeNumberingCheck.
  DWORD m_nAskedFirst = 0, m_nAskedLast = 0;
  // Looks for the stored articles: where the next one starts and its width
  // (next 0: none left), the range asked now (0 when none), the looks made,
  // and whether they follow a new numbering (their rows then keep it).
  struct Look {
    DWORD next = 0, width = 0;
    DWORD first = 0, last = 0;
    int count = 0;
    bool bAfterNew = false;
  } m_look;
  // The last merge left its fetch to a check's verdict (TakeMovedFetch), or
  // held back the new articles after a moved range (TakeFreshHeldBack).
  bool m_bMovedFetch = false;
  bool m_bFreshHeldBack = false;
};
