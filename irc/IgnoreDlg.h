#pragma once
// The ignore dialogs, over the engine's ignore list (which senders' messages
// of which types are not shown). Each change runs an IGNORE line through the
// session document, as if typed, and the list is then read back from the
// engine, so the dialog shows what the engine holds. All modal.
// - CIgnoreDlg, "Ignore" (template 217): the masks, the types of the shown
//   mask; remove masks, add one, switch one type;
// - CIgnoreAddDlg, "IRC Command - IGNORE" (template 804): a mask and the
//   types to ignore from it;
// - CChangeIgnoreTypeDlg, "Change Ignore Type" (template 249): one type of
//   a mask, ignored or explicitly not.

#include <vector>

#include "irc/IrcDialogCommands.h"
#include "platform/core/Array.h"
#include "platform/ui/Dialog.h"

class CIRCDoc;
class CListBox;

enum : UINT {
  IDD_IRC_IGNORE = 217,
  IDC_IRC_IGNORE_ADD = 1007,
  IDC_IRC_IGNORE_MASKS = 1127,
  IDC_IRC_IGNORE_TYPES = 1227,
  IDC_IRC_IGNORE_CHANGE = 1228,
  IDD_IRC_IGNORE_ADD = 804,
  IDC_IRC_IGNORE_MASK = 1000,
  IDC_IRC_IGNORE_MSG = 1147,
  IDC_IRC_IGNORE_PUBLIC = 1149,
  IDC_IRC_IGNORE_INVITE = 1150,
  IDC_IRC_IGNORE_NOTICE = 1151,
  IDC_IRC_IGNORE_NOTE = 1152,
  IDC_IRC_IGNORE_WALL = 1153,
  IDC_IRC_IGNORE_WALLOP = 1154,
  IDC_IRC_IGNORE_CTCP = 1143,
  IDD_IRC_IGNORE_TYPE = 249,
  IDC_IRC_IGNORE_TYPE_IGNORE = 1229,
  IDC_IRC_IGNORE_TYPE_DONT = 1230,
  IDC_IRC_IGNORE_TYPE_NOTE = 1231,
};

class CIgnoreDlg : public CDialog {
 public:
  CIgnoreDlg(CWnd* pParent, CIRCDoc* pDoc, int t);

  BOOL OnInitDialog() override;
  // "Remove": each selected mask's entry goes; the dialog stays open.
  void OnOK() override;

  // Reads the engine's list again; selects the first row that begins with
  // pszMask (null: the first row) and shows its types.
  void RefreshList(const char* pszMask);

  CIRCDoc* GetSessionDoc() const { return m_pDoc; }
  int GetWindowIndex() const { return m_nWindow; }
  // The type entries of the mask shown.
  const std::vector<CIgnoreTypeEntry>& GetTypeEntries() const { return m_typeEntries; }

 protected:
  afx_msg void OnMaskSelChange();
  afx_msg void OnAddMask();
  afx_msg void OnChangeType();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadEntries();
  // The type list for a types text (empty: none).
  void ShowTypes(const CString& types);
  void ShowTypesOfRow(int nRow);
  CListBox* Masks() const;
  CListBox* Types() const;

  CIRCDoc* m_pDoc;
  int m_nWindow;
  CStringArray m_lines;
  CStringArray m_types;  // per entry; the mask rows carry their index
  std::vector<CIgnoreTypeEntry> m_typeEntries;
};

class CIgnoreAddDlg : public CDialog {
 public:
  explicit CIgnoreAddDlg(CIgnoreDlg* pParent);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CString m_strMask;
  int m_checked[IRC_IGNORE_TYPE_COUNT] = {};

 private:
  CIgnoreDlg* m_pIgnoreDlg;
};

class CChangeIgnoreTypeDlg : public CDialog {
 public:
  // types: the mask's types text, to tell whether this is its last ignored
  // type.
  CChangeIgnoreTypeDlg(CIgnoreDlg* pParent, const CString& mask, const CIgnoreTypeEntry& entry,
                       const CString& types);

  BOOL OnInitDialog() override;
  void OnOK() override;

  int GetChosenFlag() const { return m_bIgnore; }

 protected:
  afx_msg void OnIgnore();
  afx_msg void OnDontIgnore();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateNote();

  CIgnoreDlg* m_pIgnoreDlg;
  CString m_strMask;
  CIgnoreTypeEntry m_entry;
  CString m_strTypes;
  int m_bIgnore;
};
