#pragma once
// CNewsGroupView: the news window's group pane, a flat list of either the
// subscribed groups (mode 1) or every group of the server (mode 2). Each
// row holds its CGroupEntry and shows the group's stored header count and
// name, with a picture of the group's state. In the all-groups mode rows
// are inserted with only their data and a default picture; the control's
// display callback fills in the text and the real picture of the rows it is
// about to draw, so lists of many thousands of groups load quickly.

#include <vector>

#include "controls/PCTreeView.h"
#include "platform/gdi/GdiObject.h"

class CMapStringToPtr;
class CNewsDoc;
class CNewsMDIChildWnd;
struct CGroupEntry;

// Posted by the news window to its group pane when the window is shown: the
// pane loads the group list when the document has none, then shows it.
#define WM_NEWS_GROUP_VIEW_NOTIFY 0x4E1

class CNewsGroupView : public CPCTreeView {
  DECLARE_DYNCREATE(CNewsGroupView)

 public:
  enum : int { modeSubscribed = 1, modeAll = 2 };
  // At most this many subscribed groups.
  static constexpr int kMaxSubscribed = 3000;
  // Rows are built and inserted this many at a time.
  static constexpr int kInsertBlock = 512;
  // The pictures, in the order of the image indexes.
  enum : int { imgHeaders = 0, imgPlain, imgSubscribedHeaders, imgSubscribed, imgQueued, imgCount };

  CNewsGroupView();
  ~CNewsGroupView() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  int GetMode() const { return m_nMode; }
  // Shows the groups of the mode (subscribed mode without subscriptions
  // shows all groups); unless bForce, nothing when the mode is shown
  // already. The group the window keeps (CNewsMDIChildWnd::GetGroupToKeep)
  // stays current with its row selected when the mode lists it; else the
  // first row becomes current.
  int ShowMode(int nMode, BOOL bForce);
  // Shows the groups again in the current mode.
  void ReloadGroups() { ShowMode(m_nMode, TRUE); }
  // Redraws the rows of the groups (name -> entry), or of one group.
  void RedrawGroups(const CMapStringToPtr& groups);
  void RedrawGroup(CGroupEntry* pEntry);
  // Takes out the rows of groups deleted elsewhere (name -> entry).
  void RemoveGroups(const CMapStringToPtr& groups);

  // Loads the all-groups list when the document has none; FALSE when it
  // could not be read.
  BOOL LoadGroupList();

  // The entries of the selected rows, in row order.
  std::vector<CGroupEntry*> GetSelectedEntries();
  // The group a command on one group acts on: the window's current group
  // while it is highlighted, else the selected row's, or null.
  CGroupEntry* GetSelectedEntry();
  // Header refresh of the selected groups (CNewsTask::modeNewHeaders or
  // modeAllHeaders).
  void GetHeadersForSelection(DWORD nMode);
  // Subscribes the unsubscribed and unsubscribes the subscribed selected
  // groups.
  void ToggleSelectedSubscriptions();
  void DeleteSelectedGroups();
  // Find News Group: the first (bNext FALSE) or next group whose name
  // contains the text; bSubscribe subscribes it.
  BOOL FindGroup(const CString& strText, BOOL bSubscribe, BOOL bNext);
  void MarkSelectedGroupsRead();
  void EditSelectedKillFile();
  // Selects the group's row and makes it current (nothing when it has
  // none); its index.
  int SelectGroupRow(CGroupEntry* pEntry);
  // The group's row, or -1.
  int FindGroupRow(const CGroupEntry* pEntry);
  // Adds one row for a group new to the list it shows, at its place.
  void InsertGroupRow(CGroupEntry* pEntry);
  // The groups of the mode exist (Select All and Find are enabled).
  BOOL HasGroups() const;

  // The row's picture and text, as the display callback gives them.
  int GetRowImage(CGroupEntry* pEntry);
  static CString FormatRowText(CNewsDoc* pDoc, const CGroupEntry* pEntry);
  int GetImageIndex(int nImage) const { return m_nImages[nImage]; }

  int OnNodeSelect() override;
  int OnNodeActivate() override;

 protected:
  afx_msg LRESULT OnGroupViewNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  static int DisplayCallback(HWND hWnd, PCTNODE node, int nUnused, void* pUser);
  CNewsMDIChildWnd* GetNewsFrame() const;
  void SetPaneFont();
  void RefreshRow(PCTNODE node);
  // The selection handling of a row: the group becomes current.
  void SelectRow(PCTNODE node);
  // The selection handling of the control's event row: the row when it is
  // highlighted, else the current group while it stays highlighted, else
  // the control's selected row, or no group when none is.
  void ShowSelectedRow(PCTNODE node);
  // The window's current group has a highlighted row.
  BOOL IsCurrentRowSelected();
  // Unless the current group is still highlighted, the selected row's group
  // becomes current, or none when no row is (after a deselection or a
  // deletion).
  void ShowGroupLeftSelected();
  // The caret row (or the topmost visible one) becomes the only selection
  // and its group the current one.
  void SelectCaretRow();
  // The row becomes the caret and the only selection, and its group the
  // window's current group: the control reports only the user's selections,
  // and the highlighted group must be the one the panes act on.
  void MakeCurrentRow(PCTNODE node);

  CBitmap m_bitmaps[imgCount];
  int m_nImages[imgCount] = {};
  BOOL m_bDisplayCallback = FALSE;
  CNewsDoc* m_pDoc = nullptr;
  int m_nMode = modeAll;
  CNewsMDIChildWnd* m_pFrame = nullptr;
  CFont m_font;
  int m_nFont = -1;
};
