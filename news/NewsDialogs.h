#pragma once
// The small dialogs of the news window. Each only collects values; the
// caller does the work:
//   CKillFileDlg       "Filter Group Messages" (173), the kill list, with
//                      CKeywordDlg "Keyword(s)" (174) for one keyword;
//   CFindNewsGroupDlg  "Find News Group" (715) and CFindTopicDlg "Find
//                      Topic" (716), modeless, searching through the news
//                      window (news/NewsWindowLinks.h);
//   CHeaderRangeDlg    "Header Range" (245), how many headers to download;
//   CAddNewsgroupDlg   "Add Newsgroup" (246), a group to subscribe to.

#include "platform/core/Collections.h"
#include "platform/ui/Dialog.h"

class CNewsWindowLinks;

class CKillFileDlg : public CDialog {
 public:
  enum { IDD = 173 };
  enum { kModeAuthor = 0, kModeSubject = 1 };

  // Works on copies of the keywords; after OK the caller stores m_subjects
  // and m_authors.
  CKillFileDlg(const CStringArray& subjects, const CStringArray& authors, const char* pszGroup,
               CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CString m_strGroup;
  int m_nMode = kModeSubject;
  CStringArray m_subjects;
  CStringArray m_authors;

 protected:
  afx_msg void OnMode();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  CStringArray& ModeArray(int nMode) { return nMode == kModeAuthor ? m_authors : m_subjects; }
  void SaveList(int nMode);
  void FillList(int nMode);
};

class CKeywordDlg : public CDialog {
 public:
  enum { IDD = 174 };
  explicit CKeywordDlg(CWnd* pParent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strKeyword;
};

// The two modeless searches share their buttons: Find First and Find Next
// (enabled while the text is not empty), Done and Cancel. They are made at
// once over the news window's frame and delete themselves when their window
// goes, telling the window.
class CNewsFindDlg : public CDialog {
 public:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  void OnOK() override;
  void OnCancel() override;

  CString m_strText;

 protected:
  CNewsFindDlg(UINT nTemplate, CWnd* pParent, CNewsWindowLinks* pLinks);
  // One search; FALSE when nothing was found.
  virtual BOOL Search(BOOL bFirst) = 0;

  afx_msg void OnTextChange();
  afx_msg void OnFindFirst();
  afx_msg void OnFindNext();

  CNewsWindowLinks* m_pLinks;
  UINT m_nTemplate;

  DECLARE_MESSAGE_MAP()
};

class CFindNewsGroupDlg : public CNewsFindDlg {
 public:
  enum { IDD = 715 };
  CFindNewsGroupDlg(CWnd* pParent, CNewsWindowLinks* pLinks);
  void DoDataExchange(CDataExchange* pDX) override;

  int m_bSubscribe = FALSE;

 protected:
  BOOL Search(BOOL bFirst) override;
};

class CFindTopicDlg : public CNewsFindDlg {
 public:
  enum { IDD = 716 };
  enum { kMarkRead = 0, kMarkUnread = 1, kMarkNeither = 2 };
  CFindTopicDlg(CWnd* pParent, CNewsWindowLinks* pLinks);
  void DoDataExchange(CDataExchange* pDX) override;

  int m_bMark = FALSE;
  int m_bCaseSensitive = FALSE;
  int m_nMarking = kMarkNeither;

 protected:
  BOOL Search(BOOL bFirst) override;
};

class CHeaderRangeDlg : public CDialog {
 public:
  enum { IDD = 245 };
  static constexpr int kMaxCount = 3500;

  explicit CHeaderRangeDlg(CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nAvailable = 0;
  int m_nCount = 0;
  CString m_strGroup;
};

class CAddNewsgroupDlg : public CDialog {
 public:
  enum { IDD = 246 };
  static constexpr int kMaxName = 1024;

  explicit CAddNewsgroupDlg(CWnd* pParent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strName;
};
