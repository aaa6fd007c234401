#pragma once
// The "Filter Criteria" dialog (template 2600): one mail filter, edited on
// a copy (CFilterRule). A filter has one to five conditions, one row each:
// a field, an operator and a value; the rows after the first are joined by
// "and" or "or" (chosen on row 2, shown as a word on rows 3 to 5). Rows are
// added and removed at the end, and the dialog grows and shrinks with them
// by one row height: the height of a field list plus 3 pixels. Then the
// action: move the message to a folder, or block it.

#include "platform/core/Collections.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"

class CFilterRule;
class CMailFilterDocument;

class CFilterCriteriaDlg : public CDialog {
 public:
  enum { IDD = 2600, maxRows = 5 };

  // pRule: the rule edited (a rule whose condition count is 0 is new);
  // pRules: the list dialog's working rules (CFilterRule*), for the check
  // of duplicate names; both stay the caller's. pMailFrame gets the folder
  // setup command. pDoc: the mail document whose folders are offered; null
  // takes the open one.
  CFilterCriteriaDlg(CWnd* pParent, CWnd* pMailFrame, CFilterRule* pRule, const CObList* pRules,
                     CMailFilterDocument* pDoc = nullptr);

  BOOL OnInitDialog() override;
  // Asks before a second filter gets the same name; then writes the rule
  // and closes with IDOK.
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // "&Extend Criteria" and "&Shrink Criteria": a row more or less, and the
  // dialog a row higher or lower.
  void ExtendCriteria();
  void ShrinkCriteria();
  int GetRowCount() const { return m_nRows; }
  // The height of one row.
  int GetRowHeight();

 protected:
  afx_msg void OnExtend();
  afx_msg void OnShrink();
  afx_msg void OnAddFolders();
  afx_msg void OnStatusOn();
  afx_msg void OnStatusOff();
  afx_msg void OnListChange(UINT nID);
  DECLARE_MESSAGE_MAP()

  // Places rows 2 to 5 one row height apart below row 1.
  void LayOutRows();
  void ShowRow(int row, BOOL bShow);
  // Moves the frame's lower edge and the controls below the rows by dy, and
  // the dialog's lower edge with them.
  void MoveLowerPart(int dy);
  // The mail document's folders but its message databases, Outbox and
  // SentMsg, with the target folder selected (else Inbox).
  void FillFolders();
  void SelectTargetFolder();
  void SetCombination(int nCombination);
  void SetAction(int nAction);
  void ShowCondition(int row, int nField, int nOperator, const CString& value);

  CEdit m_editName;             // 1143
  CEdit m_editValues[maxRows];  // 1301, 1312, 1316, 1320, 1328
  CComboBox m_fieldLists[maxRows];
  CComboBox m_operatorLists[maxRows];
  CComboBox m_combinationList;  // 1302
  CComboBox m_actionList;       // 1303
  CComboBox m_folderList;       // 1305
  CWnd m_frame;                 // 1309
  CString m_strDescription;
  int m_nRows = 1;
  int m_nCombination = 1;
  int m_nEnabled = 1;
  int m_fields[maxRows] = {};
  int m_operators[maxRows] = {};
  int m_nAction = 0;
  CString m_strFolder;
  CWnd* m_pMailFrame = nullptr;
  CFilterRule* m_pRule = nullptr;
  const CObList* m_pRules = nullptr;
  CMailFilterDocument* m_pDoc = nullptr;
  CString m_strOpeningName;
};
