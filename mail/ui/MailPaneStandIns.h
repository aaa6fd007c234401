#pragma once
// Stands in for the mail reader's message list and message text panes until
// they are built: the same class and operation names, over a plain list of
// rows and a remembered message, with no control and no drawing. The frame,
// the folder pane and the folder tree call only what is declared here.

#include <vector>

#include "platform/core/Array.h"
#include "platform/core/List.h"
#include "platform/ui/View.h"

class CGetMailMDIChildWnd;
class CMailFolder;
class CMailMsg;

// The message text pane: remembers the message it would display.
class CMailMsgView : public CView {
  DECLARE_DYNCREATE(CMailMsgView)

 public:
  void DisplayMessage(CMailMsg* pMsg) { m_pCurrent = pMsg; }
  // Removes all text and forgets the current message.
  void Clear() { m_pCurrent = nullptr; }
  CMailMsg* GetCurrentMessage() const { return m_pCurrent; }
  // 0 the short header selection, 1 all header lines.
  int m_nFullHeaders = 0;
  // TRUE when the pane holds text (a message is shown).
  BOOL HasText() const { return m_pCurrent != nullptr; }
  // The pane's own copy command: enabled with a message shown.
  BOOL CanCopy() const { return m_pCurrent != nullptr; }
  void Copy() {}
  void SelectAll() {}

 protected:
  void OnDraw(CDC*) override {}

 private:
  CMailMsg* m_pCurrent = nullptr;
};

// The message list control: one row per message of the shown folder, in
// the folder's sort order; rows can be selected.
class CMailListCtrl {
 public:
  // Fills the rows with the folder's messages; the next current message
  // (when the folder holds it) becomes current and the only selected row.
  void Fill(CMailFolder* pFolder, CMailMsg* pNextCurrent);
  // The ids of the selected message rows in row order; TRUE when any.
  BOOL GetSelectedIds(CStringList& ids) const;
  // The objects of the selected rows; TRUE when any.
  BOOL GetSelectedObjects(CObArray& list) const;
  // The first selected row, or -1.
  int GetSelectedIndex() const;
  BOOL IsAttachmentRow(int) const { return FALSE; }
  int FindRow(const CMailMsg* pMsg) const;
  void SelectMessage(CMailMsg* pMsg, BOOL bSelect) { SelectRow(FindRow(pMsg), bSelect); }
  void SelectRow(int nRow, BOOL bSelect);
  void ClearSelection();
  // The text pane displays the message, which is marked read and becomes
  // the current message.
  void ShowMessage(CMailMsg* pMsg);
  CMailMsg* GetRowMessage(int nRow) const;
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }

  CMailMsg* m_pCurrent = nullptr;
  CMailMsgView* m_pTextPane = nullptr;
  CGetMailMDIChildWnd* m_pFrame = nullptr;
  CMailFolder* m_pFolder = nullptr;

 private:
  std::vector<CMailMsg*> m_rows;
  std::vector<bool> m_selected;
};

// The message list pane: a view holding the list control.
class CMailHeaderView : public CView {
  DECLARE_DYNCREATE(CMailHeaderView)

 public:
  CMailListCtrl& GetListCtrl() { return m_list; }
  BOOL GetSelectedIds(CStringList& ids) { return m_list.GetSelectedIds(ids); }
  BOOL GetSelectedMessages(CObArray& list) { return m_list.GetSelectedObjects(list); }

 protected:
  void OnDraw(CDC*) override {}

 private:
  CMailListCtrl m_list;
};
