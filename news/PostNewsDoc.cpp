/*
 * Sets up a post window's document: titles it, makes the NEWS and outbox folders and records the
 * outbox folder. It clears the modified flag on the save question and on close, so the framework
 * never offers to save a posting.
 */
#include "news/PostNewsDoc.h"

#include "news/PostNewsStrings.h"
#include "news/store/NewsOutBoxItem.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"

IMPLEMENT_DYNCREATE(CPostNewsDoc, CDocument)

BOOL CPostNewsDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetTitle(AfxLoadString(IDS_POST_TITLE));
  m_strOutboxFolder = GetOutboxFolder();
  // NEWS is created before its OUTBOX subfolder, and a failure of either keeps the window from
  // opening.
  if (!AfxCreateDirectory(AfxPathJoin(g_DataDir, "NEWS")) || !AfxCreateDirectory(m_strOutboxFolder)) {
    AfxMessageBox(IDS_POST_CANNOT_CREATE_OUTBOX_DIR, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  return TRUE;
}

BOOL CPostNewsDoc::SaveModified() {
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CPostNewsDoc::OnCloseDocument() {
  SetModifiedFlag(FALSE);
  CDocument::OnCloseDocument();
}
