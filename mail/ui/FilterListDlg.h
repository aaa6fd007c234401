#pragma once
// The "Filter" dialog (template 2599): the mail filters in the order the
// filter engine tries them, with buttons to add, edit, delete and move
// them; a click on a filter's picture turns it on or off. It works on
// copies of the mail document's filters (CFilterRule); OK replaces the
// document's filters with them and writes criteria.bin, Cancel changes
// nothing.

#include "controls/NodeCtrl.h"
#include "platform/core/Collections.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Dialog.h"

class CCriteria;
class CFilterListDlg;
class CFilterRule;
class CMailFilterDocument;

// One row per rule: the rule's name, with the active or inactive picture.
class CFilterListCtrl : public CNodeCtrl {
  DECLARE_DYNAMIC(CFilterListCtrl)

 public:
  CFilterListCtrl();
  ~CFilterListCtrl() override;

  // The base's set-up, then image size 16, tree mode, spacing 4, the
  // layout's indent for the top level too, type-ahead and the two pictures.
  BOOL InitControl() override;
  // A double click or Enter edits the rule.
  int OnNodeActivate() override;
  // A click on a rule's picture turns it on or off; then the owner's
  // buttons and description follow the selection. 1 when no rule is
  // selected.
  int OnNodeSelect() override;

  // Rebuilds the rows from rules (CFilterRule*, in order); with bSelectTop,
  // selects the top row when nothing is selected afterwards.
  void Fill(const CObList& rules, BOOL bSelectTop);
  // The rule of the selected row, or null.
  CFilterRule* GetSelectedRule();
  // The row of pRule; 0 when it is not shown.
  int IndexOf(const CFilterRule* pRule);
  // Makes row the selected caret row (nothing for a row that is not there).
  void SelectRow(int row);

  void SetOwnerDlg(CFilterListDlg* pOwner) { m_pOwner = pOwner; }

 protected:
  // Clicking the picture of the row that is selected already changes no
  // selection, so the control reports nothing: the click is taken here.
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  CFilterListDlg* m_pOwner = nullptr;
  CBitmap m_bmpActive;    // 315
  CBitmap m_bmpInactive;  // 316
  int m_nActiveImage = 0;
  int m_nInactiveImage = 0;
  int m_nSelectReports = 0;
};

class CFilterListDlg : public CDialog {
 public:
  enum { IDD = 2599 };

  // pMailFrame: the mail window's frame (the parent, and the window that
  // runs the folder setup for the criteria dialog). pDoc: the mail
  // document whose filters are shown; null takes the open one. Without a
  // document the dialog does not open.
  explicit CFilterListDlg(CWnd* pMailFrame, CMailFilterDocument* pDoc = nullptr);
  // Deletes the working rules.
  ~CFilterListDlg() override;

  BOOL OnInitDialog() override;
  // Replaces the document's filters with the rules, writes criteria.bin and
  // closes with IDOK (also when the file could not be written: the document
  // keeps the new filters).
  void OnOK() override;

  // Edit, Delete and the move buttons enabled by the rules and the
  // selection; the selected rule's description shown.
  void UpdateButtons();
  // "&Edit..." and a double click: the selected rule in the criteria dialog.
  void EditSelected();
  // The working rules (CFilterRule*, owned), in order.
  const CObList& GetRules() const { return m_rules; }
  CFilterListCtrl& GetListCtrl() { return m_list; }
  const CString& GetDescription() const { return m_strDescription; }

  // A mail filter from a rule, and a rule from a filter (at most five
  // conditions: the dialogs show no more).
  static CCriteria* MakeCriteria(const CFilterRule& rule);
  static CFilterRule* MakeRule(const CCriteria& criteria);

 protected:
  afx_msg void OnAdd();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  afx_msg void OnMoveUp();
  afx_msg void OnMoveDown();
  afx_msg void OnDestroy();
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()

  // The selected rule one place earlier (-1) or later (+1).
  void MoveSelected(int delta);
  void DeleteRules();
  // Runs the criteria dialog on pRule; TRUE for OK.
  BOOL RunCriteriaDlg(CFilterRule* pRule);

  CString m_strDescription;
  CString m_strHeader;
  CObList m_rules;  // CFilterRule*, owned
  CWnd* m_pMailFrame = nullptr;
  CMailFilterDocument* m_pDoc = nullptr;
  CFilterListCtrl m_list;  // control 1315
  CBitmap m_moveBitmaps[8];
};
