#pragma once
// The two panes of the FTP window: CFtpDirectoryView holds the directory
// tree, CFtpFileView the file list; each control fills its view less a
// one-pixel border.

#include "ftp/FtpDirTreeCtrl.h"
#include "ftp/FtpFileListCtrl.h"
#include "platform/ui/View.h"

class CFtpDoc;

class CFtpFileView : public CView {
  DECLARE_DYNCREATE(CFtpFileView)

 public:
  CFtpFileView();
  ~CFtpFileView() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  CFtpFileListCtrl& GetListCtrl() { return m_list; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()

 private:
  CFtpFileListCtrl m_list;
};

class CFtpDirectoryView : public CView {
  DECLARE_DYNCREATE(CFtpDirectoryView)

 public:
  CFtpDirectoryView();
  ~CFtpDirectoryView() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  CFtpDirTreeCtrl& GetTreeCtrl() { return m_tree; }
  // Shows strPath: prepares the document for it, shows the chain (or the
  // listed entry with its subdirectories) in the tree and the entry's files
  // in the file view.
  void ShowPath(const CString& strPath, CFtpFileView* pFileView);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()

 private:
  CFtpDirTreeCtrl m_tree;
  CFtpDoc* m_pFtpDoc = nullptr;
};
