/*
 * Hosts the FTP window's two panes, each a CView wrapping one child control: a multi-select file
 * list and a directory tree. Each control is created in OnCreate, resized in OnSize to fill its
 * view less a one-pixel border, and given the focus whenever its view gets it. ShowPath moves the
 * document to a path, then updates the tree and the file list from the document's current entry.
 */
#include "ftp/FtpViews.h"

#include <algorithm>

#include "ftp/FtpDoc.h"
#include "platform/treectl/TreeCtl.h"
#include "platform/ui/WinApp.h"

namespace {

constexpr DWORD kPaneStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL;
// Both panes use the same id; each control is the only child of its own view.
constexpr UINT kControlId = 1;

void PlaceControl(CWnd& control, int cx, int cy) {
  // The control sits one pixel in from every edge, and std::max keeps tiny sizes at zero, so cx 1
  // gives width 0; a control not yet created is skipped.
  if (control.GetSafeHwnd()) control.MoveWindow(1, 1, std::max(0, cx - 2), std::max(0, cy - 2));
}

}  // namespace

// CFtpFileView ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFtpFileView, CView)

BEGIN_MESSAGE_MAP(CFtpFileView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFtpFileView::CFtpFileView() = default;

CFtpFileView::~CFtpFileView() = default;

int CFtpFileView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  // Several files may be chosen at once for a download or delete.
  if (!m_list.Create(m_hWnd, 0, 0, 0, 0, kPaneStyle | PCTS_MULTISELECT, kControlId, 1)) return -1;
  m_list.InitControl();
  m_list.SetFocus();
  return 0;
}

void CFtpFileView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  PlaceControl(m_list, cx, cy);
}

// The keys are the list's: the focus goes on to it.
void CFtpFileView::OnSetFocus(CWnd* pOldWnd) {
  CView::OnSetFocus(pOldWnd);
  if (m_list.GetSafeHwnd()) m_list.SetFocus();
}

void CFtpFileView::OnInitialUpdate() { CView::OnInitialUpdate(); }

void CFtpFileView::OnDraw(CDC*) {}

// CFtpDirectoryView -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFtpDirectoryView, CView)

BEGIN_MESSAGE_MAP(CFtpDirectoryView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFtpDirectoryView::CFtpDirectoryView() = default;

CFtpDirectoryView::~CFtpDirectoryView() = default;

int CFtpDirectoryView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_tree.Create(m_hWnd, 0, 0, 0, 0, kPaneStyle, kControlId, 1)) return -1;
  m_tree.InitControl();
  m_tree.SetFocus();
  return 0;
}

void CFtpDirectoryView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  PlaceControl(m_tree, cx, cy);
}

void CFtpDirectoryView::OnSetFocus(CWnd* pOldWnd) {
  CView::OnSetFocus(pOldWnd);
  if (m_tree.GetSafeHwnd()) m_tree.SetFocus();
}

void CFtpDirectoryView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // Null when the document is not a CFtpDoc; ShowPath then looks the document up again.
  m_pFtpDoc = dynamic_cast<CFtpDoc*>(GetDocument());
}

void CFtpDirectoryView::OnDraw(CDC*) {}

void CFtpDirectoryView::ShowPath(const CString& strPath, CFtpFileView* pFileView) {
  CFtpDoc* pDoc = m_pFtpDoc ? m_pFtpDoc : dynamic_cast<CFtpDoc*>(GetDocument());
  if (!pDoc) return;
  pDoc->SetCurrentPath(strPath);
  CFtpNodeData* pCurrent = pDoc->GetCurrent();
  // A listed entry shows with its subdirectories; otherwise only the chain of directories leading
  // to it is shown.
  if (pCurrent && pCurrent->m_bListed)
    m_tree.ShowListedPath(pCurrent);
  else
    m_tree.ShowPathChain(pCurrent);
  // The tree keeps the file view, or null, for its own use.
  m_tree.m_pFileView = pFileView;
  if (!pFileView) return;
  // Read again after the tree update; the list shows the entry's files only once it is listed, and
  // is emptied otherwise.
  pCurrent = pDoc->GetCurrent();
  if (pCurrent && pCurrent->m_bListed)
    pFileView->GetListCtrl().ShowEntries(pCurrent);
  else
    pFileView->GetListCtrl().Clear();
}
