#pragma once
// CCopyMailDlg: the "Copy Mail" dialog. It lists the messages to be copied
// or moved and lets the user choose the user folder they go to; the caller
// does the copying.

#include "platform/core/List.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"

class CGetMailDoc;
class CMailFolder;

// A list box that only displays: its lines cannot be selected.
class CMessageListBox : public CListBox {
 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CCopyMailDlg : public CDialog {
 public:
  enum { IDD = 176 };
  enum : int { IDC_COPY_COUNT = 1046, IDC_COPY_MESSAGES = 1047, IDC_COPY_FROM = 1049, IDC_COPY_DEST = 1050 };

  explicit CCopyMailDlg(CWnd* pParent = nullptr);
  ~CCopyMailDlg() override;

  // The source folder, the document whose folders are the destinations,
  // the ids (copied) and 1 to move, 0 to copy.
  void SetData(CMailFolder* pSource, CGetMailDoc* pDoc, const CStringList& ids, int bMove);
  // The user folder chosen; null until OK.
  CMailFolder* GetDestination() const { return m_pDest; }

  // One line of the message list: date, sender and subject in columns.
  static CString FormatLine(const char* date, const char* sender, const char* subject);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  CMailFolder* m_pSource = nullptr;
  CGetMailDoc* m_pDoc = nullptr;
  CStringList m_ids;
  int m_bMove = 0;
  CMailFolder* m_pDest = nullptr;
  CFont m_font;
  CMessageListBox m_list;
};
