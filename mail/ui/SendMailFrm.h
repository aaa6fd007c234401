#pragma once
// The compose ("Send Mail") window's frame: a toolbar, the header bar with
// the To, Cc and Subject fields and the attachment list, a status bar with a
// progress gauge, and the compose view. It turns the fields into recipient
// lines when a message is sent, keeps the Bcc recipients that only the
// Recipients List dialog sets, remembers its placement, asks before a
// composed message is discarded and routes the Edit commands to whichever
// field or view has the focus.

#include "controls/GaugeBar.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/ui/Bars.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "shell/QVMDIChildWnd.h"

class CSendMailView;
struct CRecipientQuestions;

// Header bar controls (dialog template 109).
enum : UINT {
  IDD_SENDMAIL_BAR = 109,
  IDC_SEND_TO_BUTTON = 1126,
  IDC_SEND_CC_BUTTON = 1127,
  IDC_SEND_ATTACH_BUTTON = 1145,
  IDC_SEND_TO = 2010,
  IDC_SEND_CC = 2011,
  IDC_SEND_SUBJECT = 2012,
  IDC_SEND_ATTACHMENTS = 2013,
};

// The window's commands.
enum : UINT {
  ID_SEND_SAVE_AS = 641,
  ID_SEND_INSERT = 32838,
  ID_SEND_LATER = 32898,
  ID_SEND_EXIT = 32899,
  ID_SEND_CLOSE = 32900,
  ID_SEND_RECIPIENTS = 33401,
  ID_SEND_ATTACHMENT = 33453,
  ID_SEND_NOW = 33467,
  ID_SEND_STOP = 33486,
  ID_SEND_ADDRESS_BOOK = 33496,
  ID_SEND_UNDO = 2417,
  ID_SEND_CUT = 2418,
  ID_SEND_COPY = 2419,
  ID_SEND_PASTE = 2420,
  ID_SEND_SELECT_ALL = 2421,
};

class CSMailDialogBar : public CDialogBar {
  DECLARE_DYNCREATE(CSMailDialogBar)

 public:
  CEdit m_editTo;
  CEdit m_editCc;
  CEdit m_editSubject;
  CComboBox m_listAttach;
};

class CSendMailMDIChildWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(CSendMailMDIChildWnd)

 public:
  CSendMailMDIChildWnd();
  ~CSendMailMDIChildWnd() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void ActivateFrame(int nCmdShow = -1) override;
  BOOL LoadToolbar() override;
  void ApplyToolTips() override;
  // Pane 0 the text, pane 1 the gauge (through WM_MAIL_STATUSTEXT).
  virtual void SetStatusText(const char* pszText, int nPane);

  // The recipient lines from the To and Cc fields and the Bcc text, each
  // recipient once; the address book's names and groups become their
  // addresses. What the user is to be asked about goes to *pQuestions too,
  // when given.
  void CollectRecipients(CRecipientQuestions* pQuestions = nullptr);
  // Puts the keyboard in the To or Cc field where recipient stands as a
  // recipient of its own, with it selected; the To field, with the caret at
  // its end, when neither field has it.
  void ShowRecipient(const CString& recipient);
  // The attachment list's paths, in the list's order.
  void CollectAttachments();

  void SetToText(const char* pszText);
  void SetCcText(const char* pszText);
  void SetSubjectText(const char* pszText);
  // Up to 199 characters.
  CString GetSubject() const;
  // Up to 799 characters each.
  CString GetToText() const;
  CString GetCcText() const;
  const CString& GetBccText() const { return m_strBcc; }
  void SetBccText(const CString& text) { m_strBcc = text; }
  // Adds path to the attachment list (once) and selects it.
  void AddAttachment(const CString& path);
  // Any of the fields or the body holds text, or a file is attached.
  BOOL HasText() const;
  // The program's exit asks first, as closing the window does, when the
  // window holds a message that closing would discard; No (the default
  // button: the exit's own question came just before) keeps the program.
  // Also FALSE while the window's own question is up.
  BOOL QueryExit() override;
  void ForgetExitAnswer() override { m_bDiscardAgreedForExit = FALSE; }

  void SetView(CSendMailView* pView) { m_pView = pView; }
  CSendMailView* GetView() const { return m_pView; }
  CSMailDialogBar& GetHeaderBar() { return m_wndHeaderBar; }
  CGaugeBar& GetStatusBar() { return m_wndStatusBar; }

  // 1 while a send runs or after the message was handed over.
  int m_nLocked = 0;
  // 1 while an SMTP send is in progress.
  int m_nSending = 0;
  CStringList m_attachPaths;
  CStringList m_toLines;
  CStringList m_ccLines;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg LRESULT OnMailStatusText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMailProgress(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCloseWindow();
  afx_msg void OnExit();
  afx_msg void OnAttachment();
  afx_msg void OnRecipientList();
  afx_msg void OnAddressBook();
  afx_msg void OnEditUndo();
  afx_msg void OnEditCut();
  afx_msg void OnEditCopy();
  afx_msg void OnEditPaste();
  afx_msg void OnEditSelectAll();
  afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditCutCopy(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
  afx_msg void OnUpdateStop(CCmdUI* pCmdUI);
  afx_msg void OnUpdateUnlocked(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()

 private:
  // The focus window, and which of ours it is.
  HWND FocusHandle() const;
  bool IsFocusIn(const CWnd& wnd) const;
  CEdit* FocusedField();
  void SendToFocus(UINT message);
  void RemoveSelectedAttachment();
  // Closing would discard a message: text not yet handed over, or a send
  // still running.
  bool WouldDiscard() const;
  enum class DiscardAnswer { Discard, Keep, Gone };
  // Asks "Are you sure you want to cancel this message?", with No the
  // default on the way out of the program. Gone: the window was closed from
  // elsewhere meanwhile, and this object with it.
  enum class Route { Close, Exit };
  DiscardAnswer AskDiscard(Route route);

  // The user agreed to discard the message when the exit under way asked:
  // the exit's close asks no more.
  BOOL m_bDiscardAgreedForExit = FALSE;
  CString m_strBcc;
  CSendMailView* m_pView = nullptr;
  CSMailDialogBar m_wndHeaderBar;
  CGaugeBar m_wndStatusBar;
  CToolBar m_wndToolBar;
};
