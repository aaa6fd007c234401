#pragma once
// CFtpDirTreeCtrl: the FTP window's directory tree. Each node shows a
// directory entry of the document (CFtpNodeData, the node's data); the node
// of the directory whose files are shown carries the current-directory
// picture. Activating a directory lists it (or shows it again when it is
// listed already).

#include <vector>

#include "controls/NodeCtrl.h"
#include "platform/gdi/GdiObject.h"

class CFtpFileView;
class CFtpMDIChildWnd;
class CFtpNodeData;

class CFtpDirTreeCtrl : public CNodeCtrl {
 public:
  CFtpDirTreeCtrl();
  ~CFtpDirTreeCtrl() override;

  BOOL InitControl() override;
  int OnNodeActivate() override;

  void Clear();
  // Gives the node the current-directory picture (the marked node gets the
  // directory picture back); nothing for no node or the marked node.
  void MarkCurrent(PCTNODE node);
  void UnmarkCurrent();
  // Shows the chain of directories that starts at the entry, one node under
  // the other, down to its end, which becomes the document's current entry.
  // Nothing while a current directory node is set.
  void ShowPathChain(CFtpNodeData* pEntry);
  // The same for a current entry that is listed already, with its
  // subdirectories under it.
  void ShowListedPath(CFtpNodeData* pEntry);
  // The new entries that are directories (not "." or "..") under the
  // current directory node.
  void AddDirectories(const std::vector<CFtpNodeData*>& newEntries);
  // The entry's directory children under the node; the number inserted.
  int InsertChildren(PCTNODE node, CFtpNodeData* pEntry);
  // One node: "NonUnix Path: " and the window's current directory.
  void ShowNonUnixPath();
  // The current directory node takes its entry's colour and the picture.
  void RecolourCurrent();

  PCTNODE GetCurrentDirNode() const { return m_currentDirNode; }
  void SetCurrentDirNode(PCTNODE node) { m_currentDirNode = node; }
  PCTNODE GetMarkedNode() const { return m_markedNode; }
  // The node that shows an entry, or null.
  PCTNODE FindNode(const CFtpNodeData* pEntry);

  CFtpFileView* m_pFileView = nullptr;
  CFtpMDIChildWnd* m_pFrame = nullptr;

 private:
  int InsertDirectories(PCTNODE parent, const std::vector<CFtpNodeData*>& entries);
  CBitmap m_bmpCurrent;
  CBitmap m_bmpDirectory;
  int m_nCurrentImage = -1;
  int m_nDirectoryImage = -1;
  CFont m_font;
  PCTNODE m_currentDirNode = nullptr;
  PCTNODE m_markedNode = nullptr;
};
