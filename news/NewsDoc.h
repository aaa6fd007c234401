#pragma once
// CNewsDoc: the one document behind every news window. It owns the news
// store under the news directory (the data directory followed by "NEWS"):
// the group list, the group records and their files are its store base
// (news/store/NewsGroupStore.h), which tells the user nothing; where a store
// step fails or finds damage, the document says it (news/StoreMessages.h).
// It also holds the [News] settings and the News Preferences command.
//
// The operations are called by the news windows on the program's one
// thread; those that show a dialog or pump messages say so.

#include <memory>
#include <vector>

#include "news/store/ArticleHeader.h"
#include "news/store/GroupEntry.h"
#include "news/store/NewsGroupStore.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/Doc.h"

class CNewsPropertySheet;
class CMemStream;
class CNewsGroupItem;
class CNewsWindowLinks;

// The command of the News Preferences sheet.
#define ID_NEWS_PREFERENCES 40001

// A font setting of the news panes, as [News] keeps it.
struct CNewsFont {
  CString strFace;          // at most 127 characters
  int nWeight = FW_NORMAL;  // FW_NORMAL or FW_BOLD
  int nHeight = 0;          // logical units; negative: the height of the characters
  BOOL bItalic = FALSE;

  void ToLogFont(LOGFONT& lf) const;
  friend bool operator==(const CNewsFont&, const CNewsFont&) = default;
};

class CNewsDoc : public CDocument, public CNewsGroupStore {
  DECLARE_DYNCREATE(CNewsDoc)

 public:
  // The colour settings, in [News] order.
  enum : int { colorBody, colorQuote, colorHeaderRead, colorHeaderUnread, colorNewsgroup, colorCount };
  // What the views are told with UpdateAllViews when the settings change.
  enum : LPARAM {
    hintArticleView = 7,  // the article pane's text, quotes, colours or font
    hintHeaderFont = 8,
    hintHeaderColors = 9,
    hintGroupColors = 10,
    hintGroupFont = 11,
  };

  CNewsDoc();
  ~CNewsDoc() override;

  // Document ----------------------------------------------------------------

  // Titles the document "News", makes the news directory (FALSE after
  // "Cannot create news directory." when it cannot be made) and reads the
  // settings.
  BOOL OnNewDocument() override;
  // Writes the settings, then closes.
  void OnCloseDocument() override;
  // Writes every changed header file, the group records and, when it
  // changed, the group list. The user is never asked: TRUE.
  BOOL SaveModified() override;

  // Settings ----------------------------------------------------------------

  // Reads [News] and the signature file; missing keys take their defaults.
  // The stored colours give way to the defaults when the desktop's
  // high-contrast state is not the one they were saved under.
  void ReadSettings();
  // Writes every [News] key (with the current high-contrast state) and the
  // signature file.
  void WriteSettings();
  // The default colours from the system's, then all five colours set to
  // them. The news window calls it when the system's colours change.
  void SetDefaultColors();
  // The desktop's high-contrast state differs from the one of the last save.
  BOOL HighContrastChanged() const;
  // QVSIGN in the news directory: deleted for an empty signature, else
  // replaced by the signature's bytes.
  void SaveSignature();
  // The default colours, "red,green,blue".
  const CString& GetDefaultColor(int nColor) const { return m_strDefaultColors[nColor]; }

  // News Preferences: the sheet over copies of the settings; OK takes them
  // back and tells the views what changed.
  afx_msg void OnNewsPreferences();
  // Its steps: the pages filled from the settings; on OK the settings taken
  // from the pages in order, the views told; on Cancel the views whose
  // colours the Color page differs in repainted.
  void LoadPreferences(CNewsPropertySheet& sheet);
  void TakePreferences(CNewsPropertySheet& sheet);
  void CancelPreferences(CNewsPropertySheet& sheet);

  // Attachments -------------------------------------------------------------

  // Decodes the attachment of the header (CNewsGroupItem::DecodeAttachment),
  // asking before a file of its name is replaced, telling what went wrong
  // and opening the decoded file by its kind; -1 when the group has no
  // record.
  int DecodeAttachment(CGroupEntry* pEntry, CArticleHeader* pHeader, CArticleHeaderRefs& out);
  // Copies the decoded attachment to a place the user picks in the save
  // dialog. FALSE without a record or an attachment, when the file is gone
  // (said, and the header's attachment forgotten), on Cancel, or when the
  // copy failed (said).
  BOOL SaveAttachment(CGroupEntry* pEntry, CArticleHeader* pHeader);

  // All-groups list and group records (the store's, news/store/NewsGroupStore.h)

  // Reads NEWSGRPS.DAT (telling the user when it was damaged), then
  // NEWSGRPS.LST; when the list was read, rebuilds the subscribed list. The
  // result of LoadGroupList.
  int LoadGroups();

  // Headers -----------------------------------------------------------------

  // One pane stops showing the group: the use count drops, and at 0 the
  // headers are written back and freed. The new use count.
  int ReleaseGroup(CGroupEntry* pEntry);
  // A request for the article failed (with the Message-ID it asked for, the
  // header of that Message-ID, CNewsGroupItem::ResolveArticle); the number
  // it was marked under in *pMarked, 0 for none.
  void MarkArticleFailed(CGroupEntry* pEntry, DWORD nArticle, const char* pszMessageId = nullptr,
                         DWORD* pMarked = nullptr);
  // Marks every header of each group read. Pumps messages after each group;
  // does nothing while another call runs, and stops when the document
  // closes meanwhile.
  void MarkGroupsRead(const std::vector<CGroupEntry*>& entries);
  void SetGroupFlags(CGroupEntry* pEntry, DWORD dwMask, BOOL bSet);
  // Hands the group's marked headers to the window's article retrieval.
  void RetrieveMarked(CNewsWindowLinks* pWindow, CGroupEntry* pEntry);
  void SetGroupModified(CGroupEntry* pEntry, BOOL bModified);
  CArticleHeader* FindArticle(CGroupEntry* pEntry, DWORD nArticle) const;

  // Header download ---------------------------------------------------------

  // Before new headers of a group with stored ones are offered: the few
  // stored articles whose overview (the range *pFirst..*pLast) shows
  // whether the server still numbers the group as the store does
  // (CNewsGroupItem::GetNumberingCheckRange); FALSE when there is nothing
  // to compare. CheckNumbering compares that overview's spool with the
  // store, for the GetHeaderRange that follows (a null spool: the server
  // refused the range).
  BOOL GetNumberingCheckRange(CGroupEntry* pEntry, DWORD nServerFirst, DWORD nServerLast, DWORD* pFirst,
                              DWORD* pLast);
  void CheckNumbering(CGroupEntry* pEntry, const char* pszSpoolPath);
  // The next range the check asks (CNewsGroupItem::GetNumberingProbe).
  BOOL GetNumberingProbe(CGroupEntry* pEntry, DWORD* pFirst, DWORD* pLast);
  // Narrows [*pFirst, *pLast] of a GROUP reply with nCount articles to the
  // range to download, asking with the Header Range dialog when the
  // settings say so. FALSE: download nothing. A group the server numbers
  // anew offers its articles as a group never fetched does
  // (CNewsGroupItem::TakeNumberingCheck); one whose stored articles it
  // still carries under new numbers offers the articles after them, and
  // the range always takes in the stored ones, also when none is new.
  // *pAnswered (when given) is the count the user answered the box with in
  // this fetch, 0 when not asked: a fetch the merge sent back to find the
  // stored articles takes that many new ones without asking again.
  BOOL GetHeaderRange(CGroupEntry* pEntry, DWORD nCount, DWORD* pFirst, DWORD* pLast,
                      DWORD* pAnswered = nullptr);
  // Merges a header spool into the group's store (creating its record). A
  // group that panes show gets the merged headers in memory, rethreaded:
  // every pane showing it must rebuild from them.
  BOOL MergeHeaderFile(CGroupEntry* pEntry, const char* pszSpoolPath);

  // Threads -----------------------------------------------------------------

  void ReloadGroup(CGroupEntry* pEntry);
  void LoadGroupHeaders(CGroupEntry* pEntry);
  int GetThreadCount(CGroupEntry* pEntry) const;
  CArticleThread* GetThread(int nIndex, CGroupEntry* pEntry) const;

  // Bodies and kill lists ---------------------------------------------------

  // Appends an arrived article (pStream; null: ARTICLE.TMP in the program
  // directory) to the group's article file and marks its header: with the
  // Message-ID it was asked for, the header of that Message-ID, under its
  // number now (*pFiled). FALSE when the group has no record, the body was
  // stored already or its header is missing.
  BOOL StoreArticleBody(CGroupEntry* pEntry, DWORD nArticle, CMemStream* pStream,
                        const char* pszMessageId = nullptr, DWORD* pFiled = nullptr);
  BOOL GetArticleText(CArticleHeader* pHeader, CGroupEntry* pEntry);
  const char* GetArticleTextBuffer(CGroupEntry* pEntry) const;
  DWORD GetArticleTextLength(CGroupEntry* pEntry) const;
  void DeleteArticles(CGroupEntry* pEntry, const CArticleNumberMap& articles);
  // Shows the group's kill list dialog (making the group's record and id
  // when it has none); OK saves the lists.
  void EditKillFile(CGroupEntry* pEntry);

  // Settings ([News] keys; the defaults until read; those the store acts on
  // are its own). The panes and the post window read them directly.
  BOOL m_bExpandThreads = FALSE;
  BOOL m_bShowQuotedText = TRUE;
  BOOL m_bShowSubscribedGroups = FALSE;
  CString m_strReplyMarkers = ">:|";  // at most 15 characters
  COLORREF m_colors[colorCount] = {};
  CNewsFont m_fontNewsgroup;
  CNewsFont m_fontHeaders;
  CNewsFont m_fontBody;
  int m_nBodyFontPoints = 100;  // tenths of a point
  int m_nHeaderPromptType = 1;  // 0 always ask, 1 above the count, 2 never
  int m_nHeaderPromptCount = 400;
  BOOL m_bIncludeSignature = FALSE;
  CString m_strSignature;  // the bytes of QVSIGN

  // Set while a news window runs a LIST or NEWGROUPS.
  BOOL m_bListDownloadRunning = FALSE;

 protected:
  // The desktop asks for high-contrast colours (the application's answer).
  virtual BOOL IsHighContrast() const;

  DECLARE_MESSAGE_MAP()

 private:
  void ReadFont(const char* pszPrefix, CNewsFont& font, int nDefaultPoints, int nPixelsPerInch);
  void WriteFont(const char* pszPrefix, const CNewsFont& font);

  // Lives as long as the document, so code that pumps messages can tell
  // whether the document went meanwhile.
  std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
  CString m_strDefaultColors[colorCount];
};
