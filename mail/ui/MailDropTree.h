#pragma once
// CMailDropTree: the folder tree of the mail reader's folder pane. Over the
// store's folder tree control it maps the selected node to the document's
// folder, shows a folder in the message list with its size in the status
// bar, fetches new mail when Inbox is activated, clears a folder's new-mail
// mark when it is opened, and takes messages dropped from the message list.

#include "mail/ui/FolderTreeCtrl.h"

class CGetMailDoc;
class CMailDropView;
class CMailFolder;
class CMailFolderTree;

class CMailDropTree : public CFolderTreeCtrl {
  DECLARE_DYNAMIC(CMailDropTree)

 public:
  CMailDropTree();
  ~CMailDropTree() override;

  // The pane that hosts the tree; set before the tree is created.
  void SetPane(CMailDropView* pPane) { m_pPane = pPane; }

  BOOL InitControl() override;
  int OnNodeSelect() override;
  int OnNodeActivate() override;

  // Refills from the document's folder tree and selects the first node.
  void SetDocument(CGetMailDoc* pDoc);
  // Refills and selects the folder node named name (ignoring case), else
  // the first node.
  void FillAndSelect(CGetMailDoc* pDoc, const char* name);
  // The document's folder of the first selected node; null when none is
  // selected, and after "Mail folder not found." when the document has no
  // folder of that node.
  CMailFolder* GetSelectedFolder();
  // The same without a message box.
  CMailFolder* GetSelectedFolderQuiet();
  // The folder's size in the status bar, then its messages in the list.
  void ShowFolder(CMailFolder* pFolder);
  // Selects node i alone and shows its folder.
  void SelectIndex(int i);
  void SelectFirst();

  // Drop target, in screen coordinates.
  CMailFolder* FolderAtPoint(int x, int y);
  BOOL CanDropAt(int x, int y);
  // Moves (copies with Ctrl held) the list's selected messages into the
  // folder at the point.
  void OnDropMessages(int x, int y);
  // As OnDropMessages, with the copy decision given (tests and callers
  // that know the key state).
  void DropMessages(int x, int y, BOOL bCopy);

  // The folder shown last; null before the first.
  CMailFolder* GetShownFolder() const { return m_pShown; }
  CGetMailDoc* GetDocument() const { return m_pDoc; }

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The document's folder of a node's record (a server node by its tag, a
  // folder node by its name); null for anything else.
  CMailFolder* FolderOfNode(void* pNodeData) const;
  void AddMarkBitmaps();

  CMailDropView* m_pPane = nullptr;
  CGetMailDoc* m_pDoc = nullptr;
  CMailFolderTree* m_pTree = nullptr;
  CBitmap m_mark[2];
  int m_markImages[2] = {};
  CMailFolder* m_pShown = nullptr;
};
