#pragma once
// What the message list, the message text pane and the Find dialog ask of
// the mail reader's frame, its folder pane and its folder tree. The frame
// implements it and hands itself to the panes when it makes them; every call
// from these panes to the rest of the reader goes through here, so a test
// frame can stand in. Status texts and commands are window messages to the
// frame (WM_MAIL_STATUSTEXT, WM_COMMAND) and need nothing here.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CMailMsg;
struct CMsgSearch;

class CMailReaderLinks {
 public:
  virtual ~CMailReaderLinks() = default;

  // The folder pane's next current message: the message the list makes
  // current at its next fill (null for none), and clearing it afterwards.
  virtual CMailMsg* GetNextCurrentMessage() = 0;
  virtual void ClearNextCurrentMessage() = 0;

  // The frame's sort column (0 subject, 1 sender, 2 date, 3 size), set when
  // a column header re-sorts the folder.
  virtual void SetSortColumn(int nColumn) = 0;

  // The folder tree as a drop target for dragged messages, in screen
  // coordinates: its window (null when there is none); the display name of
  // the folder under the point (empty for none); whether a drop there is
  // accepted; the drop itself (a copy with Ctrl held, else a move).
  virtual HWND GetFolderTreeWnd() = 0;
  virtual CString FolderNameAt(POINT ptScreen) = 0;
  virtual BOOL CanDropAt(POINT ptScreen) = 0;
  virtual void DropMessagesAt(POINT ptScreen) = 0;

  // The Find dialog's buttons: through the folder pane to the list.
  virtual void FindFirst(const CMsgSearch& search) = 0;
  virtual void FindNext(const CMsgSearch& search) = 0;
  // The Find dialog is gone: the frame forgets it.
  virtual void OnFindDialogGone() = 0;
};
