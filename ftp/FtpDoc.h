#pragma once
// CFtpDoc: what the FTP window has learned of the remote file system: a tree
// of entries from the root down, and the directory whose listing is shown.

#include <memory>
#include <vector>

#include "ftp/FtpNodeData.h"
#include "platform/ui/Doc.h"

class CFtpDoc : public CDocument {
  DECLARE_DYNCREATE(CFtpDoc)

 public:
  CFtpDoc();
  ~CFtpDoc() override;

  // The framework's handling, then the title "FTP".
  BOOL OnNewDocument() override;

  // Destroys the tree; no root, no current entry.
  void DeleteTree();
  // Prepares the tree for a listing of strPath: a current entry that is
  // listed stays; one that is not loses its children; without a tree, the
  // path chain of strPath becomes the tree (current := root := its first
  // entry; the directory view moves current to the chain's end). TRUE.
  BOOL SetCurrentPath(const CString& strPath);
  // Reads a listing into the current entry (CFtpNodeData::ParseListing).
  BOOL ParseIntoCurrent(const CFtpLineReader& readLine, std::vector<CFtpNodeData*>& newEntries,
                        CFtpListingState& state);

  CFtpNodeData* GetRoot() const { return m_pRoot.get(); }
  CFtpNodeData* GetCurrent() const { return m_pCurrent; }
  void SetCurrent(CFtpNodeData* pEntry) { m_pCurrent = pEntry; }

 private:
  std::unique_ptr<CFtpNodeData> m_pRoot;
  CFtpNodeData* m_pCurrent = nullptr;  // inside the tree
};
