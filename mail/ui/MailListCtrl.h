#pragma once
// CMailListCtrl: the mail reader's message list, an owner-drawn report list
// with one row per message of a folder (in the folder's own order) and,
// when wanted, a row per attachment under its message. It draws read and
// unread rows in their colours with their icons, opens the focused message
// in the message text pane, expands and collapses attachments, opens an
// attachment, drags messages onto the folder tree, re-sorts the folder on a
// column click and searches message by message for the Find dialog.
//
// Row data is the CMailMsg or CAttachm a row shows; the folder owns them.
// The list reaches the frame, folder pane and folder tree only through
// CMailReaderLinks (MailReaderLinks.h).

#include <functional>

#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/ListCtrl.h"

class CAttachm;
class CFrameWnd;
class CMailFolder;
class CMailMsg;
class CMailMsgView;
class CMailReaderLinks;
struct CMsgSearch;

class CMailListCtrl : public CListCtrl {
 public:
  // The row icons, in the image list's order.
  enum Icon : int {
    iconRead = 0,
    iconReadAttach,
    iconUnread,
    iconUnreadAttach,
    iconDeleted,
    iconAttachment,
    iconMarkedAttachment,
    iconCount
  };
  enum { columnCount = 4 };

  CMailListCtrl();
  ~CMailListCtrl() override;

  // Set up by the pane and the frame that make the list.
  void SetMsgView(CMailMsgView* pView) { m_pMsgView = pView; }
  void SetReaderLinks(CMailReaderLinks* pLinks) { m_pLinks = pLinks; }
  // Records the parent frame and the cursor in effect (after creation).
  void RecordFrame();

  // Refills the rows from the folder (which the caller keeps).
  void Fill(CMailFolder* pFolder);
  // Sorts the shown folder by nKey (0 subject, 1 sender, 2 date, 3 size)
  // unless it is sorted so already, and moves the rows to the new order as
  // they are: the selection, the message shown, the keyboard and every
  // read mark stay. The frame's sort column follows.
  void SortBy(int nKey);
  // Releases and rebuilds the fonts and the image list from the settings.
  void RebuildLooks();

  BOOL GetSelectedIds(CStringList& ids) const;
  BOOL GetSelectedObjects(CObList& list) const;
  int GetSelectedIndex() const;
  BOOL IsAttachmentRow(int nRow) const;
  int FindRow(const void* pObject) const;
  void SelectMessage(CMailMsg* pMsg, BOOL bSelect);
  void SelectRow(int nRow, BOOL bSelect);
  void ClearSelection();
  // Shows the message in the text pane, unless it is already shown and
  // read; it is marked read and becomes the current message.
  void ShowMessage(CMailMsg* pMsg);

  // The Find dialog's searches (CMsgSearch, mail/store/MailMsg.h).
  void FindFirst(const CMsgSearch& search);
  void FindNext(const CMsgSearch& search);

  CMailMsg* GetCurrentMessage() const { return m_pCurrentMsg; }
  CMailFolder* GetFolder() const { return m_pFolder; }
  CMailMsg* GetRowMessage(int nRow) const;
  int GetRowIcon(int nRow) const;
  int m_nTracking = 0;

  // The icon of a message row (the first rule of the table that fits).
  static int MessageIcon(const CMailMsg& msg, int nExpandAttach);
  // The sort key of a column header (0 Size .. 3 Subject): 3, 2, 1, 0.
  static int ColumnSortKey(int nColumn);
  // How much of a cell text to draw in maxWidth pixels: -1 all of it; n
  // its first n bytes followed by "..." (never inside a UTF-8 character);
  // -2 when not even "..." fits (all of it, clipped). measure answers the
  // width of bytes; the cut is found by bisection.
  static int FitCellText(const CString& text, int maxWidth,
                         const std::function<int(const char*, int)>& measure);

  // Notifications the control sent its parent, handed back by the pane.
  BOOL OnListNotify(NMHDR* pNMHDR, LRESULT* pResult);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void InsertColumns();
  // Sizes the columns to the list's width as it is now: the first three a
  // quarter each while they have their default widths (until the user
  // changes one), the last the rest.
  void FitColumns();
  int InsertAttachmentRows(int nRow, CMailMsg* pMsg);
  void CollapseAttachmentRows(int nRow);
  void OpenRow(int nRow);
  void OnDoubleClick(int nRow);
  void OnColumnClick(int nColumn);
  // Puts the rows in the folder's order as they are; FALSE when they do not
  // match the folder's messages (then the list is filled again).
  BOOL ReorderRows();
  void OpenAttachment(CAttachm* pAttachm);
  COLORREF RowTextColor(int nRow) const;
  BOOL IsOverFolderTree(POINT ptScreen);
  void SetRowIcon(int nRow, int nIcon);
  void SendStatusText(int nPane, const char* pszText);
  void FoundRow(int nRow, CMailMsg* pMsg);

  CMailMsg* m_pCurrentMsg = nullptr;
  CMailMsgView* m_pMsgView = nullptr;
  CFrameWnd* m_pFrame = nullptr;
  CMailMsg* m_pLastOpened = nullptr;
  CImageList m_ImageList;
  CFont m_fontUnread;
  CFont m_fontRead;
  CMailFolder* m_pFolder = nullptr;
  int m_nColumnsPending = 1;
  int m_nIcons[iconCount] = {};
  int m_nFindRow = 0;
  int m_nFindStopRow = 0;
  int m_nFindCount = 0;
  int m_nFindOffset = 0;
  int m_nDragArmed = 0;
  HCURSOR m_hSavedCursor = nullptr;
  CMailReaderLinks* m_pLinks = nullptr;
  bool m_bSentFolder = false;  // the third column is "Recipient"
  // The first three columns take a quarter of the width each, as set last
  // (the widths then given); off once the user has changed one.
  bool m_bQuarterWidths = false;
  int m_nQuarterWidth = 0;
};
