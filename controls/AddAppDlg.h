#pragma once
// The dialogs that take an application's five fields from the user:
// CAddAppDlg ("Manually Add a New Application") for a new entry, and
// CUpdateAppDlg ("Manually Update Application") for an entry whose program
// file has gone, which offers to find, browse for, update or remove it.

#include "controls/PictureDialog.h"
#include "platform/core/String.h"

class CApplicationInfo;
class CLaunchBar;
class CToolbarConfigDlg;

// Runs the open-file dialog for a program; FALSE when cancelled.
BOOL BrowseForProgram(CWnd* pParent, CString& rPath, CString& rFileName);

class CAddAppDlg : public CPictureDialog {
 public:
  // nIDCaption: a string that replaces the template's title; 0 keeps it.
  CAddAppDlg(CToolbarConfigDlg* pOwner, UINT nIDCaption, CWnd* pParent);

  CString m_strDescription;
  CString m_strApplicationPath;
  CString m_strMenuItem;
  CString m_strApplicationParameter;
  CString m_strWorkingDirectory;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Refuses empty fields and a menu name already in use; reserves the
  // name's key and closes with IDOK.
  void OnOK() override;
  afx_msg void OnPathChange();
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()

 protected:
  CToolbarConfigDlg* m_pOwner;
  UINT m_nIDCaption;
};

class CUpdateAppDlg : public CPictureDialog {
 public:
  CUpdateAppDlg(CLaunchBar* pBar, CApplicationInfo* pEntry, CWnd* pParent);

  CString m_strDescription;
  CString m_strApplicationPath;
  CString m_strMenuItem;
  CString m_strApplicationParameter;
  CString m_strWorkingDirectory;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  afx_msg void OnFieldChange();
  afx_msg void OnFind();
  afx_msg void OnBrowse();
  afx_msg void OnRemove();
  afx_msg void OnUpdate();
  DECLARE_MESSAGE_MAP()

 protected:
  CLaunchBar* m_pBar;
  CApplicationInfo* m_pEntry;
};
