#pragma once
// The small dialogs of the web browser: the pages visited in a window
// ("History of Visited Links"), the user name and password a server asks
// for ("User Authentication"), the modeless search box ("Find Text in
// Current Document") and the prompt that binds a file extension to an
// application ("Association"). The text window of a page's source is
// DocSourceDialog.h.

#include <memory>
#include <vector>

#include "controls/NodeCtrl.h"
#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

class CWebView;
struct CWebMarkItem;

#define IDD_WEB_HISTORY 206
#define IDD_USER_AUTH 214
#define IDD_ASSOCIATION 719
#define IDD_FIND_TEXT 813

#define IDC_HISTORY_TREE 1002
#define IDC_HISTORY_CLEAR 3
#define IDC_AUTH_USER 1015
#define IDC_AUTH_PASSWORD 1016
#define IDC_AUTH_SERVER 1165
#define IDC_AUTH_DOCUMENT 1166
#define IDC_ASSOC_EXTENSION 1047
#define IDC_ASSOC_APPLICATION 1048
#define IDC_ASSOC_BROWSE 1049
#define IDC_FIND_TEXT 1125
#define IDC_FIND_FROM_START 1126
#define IDC_FIND_MATCH_CASE 1127

// The page picture of every row of the history list.
#define IDB_HISTORY_PAGE 220

// The history dialog's tree: one row per visited page, each with the page
// picture; a double click or Enter goes to the page.
class CHistoryNodeCtrl : public CNodeCtrl {
 public:
  CHistoryNodeCtrl() = default;
  ~CHistoryNodeCtrl() override;

  BOOL InitControl() override;
  int OnNodeActivate() override;
  // The pages, last first, in node lists of at most kNodesPerList. A
  // failure keeps what was inserted so far.
  void Fill(const std::vector<std::unique_ptr<CWebMarkItem>>& pages);

  static constexpr int kNodesPerList = 512;

 private:
  HBITMAP m_hPageBitmap = nullptr;
  int m_nImage = -1;
};

// "History of Visited Links" (206): the window's visited pages, newest
// first. Go to URL (and activating a row) posts WM_WEB_NAVIGATE with the
// page to the view and closes; Clear History keeps only the newest page in
// the view's list and in the settings' visited links.
class CHistoryDialog : public CDialog {
 public:
  CHistoryDialog(std::vector<std::unique_ptr<CWebMarkItem>>* pPages, CWebView* pView);

  CHistoryNodeCtrl& Tree() { return m_tree; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnClearHistory();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<std::unique_ptr<CWebMarkItem>>* m_pPages;
  CWebView* m_pView;
  CHistoryNodeCtrl m_tree;
};

// "User Authentication" (214): the caller sets the server and the document,
// runs it and on IDOK reads the user name and password. OK asks before it
// takes an empty user name or an empty password.
class CUserAuthDialog : public CDialog {
 public:
  explicit CUserAuthDialog(CWnd* pParent = nullptr);

  CString m_strServer;
  CString m_strDocument;
  CString m_strUser;
  CString m_strPassword;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};

// "Find Text in Current Document" (813): modeless over the view; made by
// its constructor, deletes itself when closed. Find Next and Done send
// WM_WEB_FIND_NEXT to the view with the dialog; Done sets `m_bDone` first,
// so that the view forgets the dialog.
class CFindTextDialog : public CDialog {
 public:
  CFindTextDialog(const CString& text, CWebView* pView);

  // The fields into the controls again (the view changed them).
  void Refresh() { UpdateData(FALSE); }

  int m_bMatchCase = 0;
  CString m_strText;
  int m_bFromStart = 1;
  int m_bDone = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg void OnTextChange();
  // Destroyed with its view rather than by Done: the view forgets it too.
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CWebView* m_pView;
};

// "Association" (719): an extension (at most 4 characters) and the full
// path of the application that opens its files. The caller presets the
// extension and, on IDOK with a path, binds the path to it.
class CAssociationDialog : public CDialog {
 public:
  explicit CAssociationDialog(CWnd* pParent = nullptr);

  CString m_strExtension;
  CString m_strApplication;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};
