/*
 * Keeps the FTP window's entry tree and the current entry inside it. SetCurrentPath prepares the
 * tree before a listing, and ParseIntoCurrent then reads the listing into the current entry.
 */
#include "ftp/FtpDoc.h"

#include "ftp/FtpStrings.h"
#include "platform/core/StringTable.h"

IMPLEMENT_DYNCREATE(CFtpDoc, CDocument)

CFtpDoc::CFtpDoc() = default;

CFtpDoc::~CFtpDoc() = default;

BOOL CFtpDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetTitle(AfxLoadString(IDS_FTP_TITLE));
  return TRUE;
}

void CFtpDoc::DeleteTree() {
  // Cleared first, because it points into the tree that is being freed.
  m_pCurrent = nullptr;
  m_pRoot.reset();
}

BOOL CFtpDoc::SetCurrentPath(const CString& strPath) {
  if (m_pCurrent && m_pCurrent->m_bListed) return TRUE;
  // A tree without a current entry is discarded and built again below.
  if (!m_pCurrent && m_pRoot) DeleteTree();
  if (m_pCurrent) {
    m_pCurrent->DeleteChildren();
    return TRUE;
  }
  // A path with '/', such as "/pub/gnu", builds its chain; one without, such as "DISK$USER", gets
  // a default entry.
  if (strPath.Find('/') >= 0)
    m_pRoot = std::make_unique<CFtpNodeData>(CString(), strPath);
  else
    m_pRoot = std::make_unique<CFtpNodeData>();
  m_pCurrent = m_pRoot.get();
  return TRUE;
}

BOOL CFtpDoc::ParseIntoCurrent(const CFtpLineReader& readLine, std::vector<CFtpNodeData*>& newEntries,
                               CFtpListingState& state) {
  // Without a current entry nothing is read and the result is FALSE.
  return m_pCurrent ? m_pCurrent->ParseListing(readLine, newEntries, state) : FALSE;
}
