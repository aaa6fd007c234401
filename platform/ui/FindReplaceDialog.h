#pragma once
// CFindReplaceDialog: the standard modeless Find dialog (template
// "findtext"). Find Next and closing reach the owner window as the
// registered message FINDMSGSTRING with lParam the dialog's FINDREPLACE;
// GetNotifier turns that back into the dialog. The dialog deletes itself
// when it closes. Only the find form is offered (no replace).

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

#define FINDMSGSTRING "commdlg_FindReplace"

#ifndef FR_DOWN
#define FR_DOWN 0x00000001
#define FR_WHOLEWORD 0x00000002
#define FR_MATCHCASE 0x00000004
#endif
#define FR_FINDNEXT 0x00000008
#define FR_REPLACE 0x00000010
#define FR_REPLACEALL 0x00000020
#define FR_DIALOGTERM 0x00000040
#define FR_NOUPDOWN 0x00000400
#define FR_NOMATCHCASE 0x00000800
#define FR_NOWHOLEWORD 0x00001000
#define FR_HIDEUPDOWN 0x00004000
#define FR_HIDEMATCHCASE 0x00008000
#define FR_HIDEWHOLEWORD 0x00010000

// Control ids of the template.
#define IDC_FIND_WHAT 1152
#define IDC_FIND_WHOLEWORD 1040
#define IDC_FIND_MATCHCASE 1041
#define IDC_FIND_DIRECTION 1072
#define IDC_FIND_UP 1056
#define IDC_FIND_DOWN 1057

struct FINDREPLACE {
  DWORD lStructSize;
  HWND hwndOwner;
  DWORD Flags;
  LPSTR lpstrFindWhat;
  LPSTR lpstrReplaceWith;
  WORD wFindWhatLen;
  WORD wReplaceWithLen;
  LPARAM lCustData;
};

class CFindReplaceDialog : public CDialog {
 public:
  CFindReplaceDialog();

  // Makes and shows the dialog for pParentWnd (the owner of the
  // notifications). Only bFindDialogOnly TRUE is supported.
  BOOL Create(BOOL bFindDialogOnly, LPCTSTR lpszFindWhat, LPCTSTR lpszReplaceWith = nullptr, DWORD dwFlags = FR_DOWN,
              CWnd* pParentWnd = nullptr);
  // The dialog whose FINDREPLACE is lParam of a FINDMSGSTRING message.
  static CFindReplaceDialog* GetNotifier(LPARAM lParam);

  CString GetFindString() const { return m_szFindWhat; }
  BOOL SearchDown() const { return (m_fr.Flags & FR_DOWN) != 0; }
  BOOL FindNext() const { return (m_fr.Flags & FR_FINDNEXT) != 0; }
  BOOL MatchCase() const { return (m_fr.Flags & FR_MATCHCASE) != 0; }
  BOOL MatchWholeWord() const { return (m_fr.Flags & FR_WHOLEWORD) != 0; }
  BOOL IsTerminating() const { return (m_fr.Flags & FR_DIALOGTERM) != 0; }

  FINDREPLACE m_fr;

 protected:
  BOOL OnInitDialog() override;
  // Find Next: tells the owner.
  void OnOK() override;
  // Cancel or the close box: tells the owner, then goes.
  void OnCancel() override;
  void PostNcDestroy() override;
  // Destroyed any other way (with its owner): the owner is told all the same,
  // so it never keeps a pointer to a dialog that is gone.
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Notify(DWORD dwFlags);
  char m_szFindWhat[128] = {};
};
