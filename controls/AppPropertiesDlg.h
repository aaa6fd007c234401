#pragma once
// CAppPropertiesDlg ("Application Properties"): a pager over the selected
// entries of the configuration dialog, showing each entry's fields and
// letting the user edit them ("&Edit"), saved on "&Next >>",
// "<< Pre&vious" or Enter.

#include <vector>

#include "controls/PictureDialog.h"

class CApplicationInfo;
class CLaunchBar;
class CToolbarConfigDlg;

class CAppPropertiesDlg : public CPictureDialog {
 public:
  // arrPositions: the entries' positions in the bar's list; nLast the index
  // of the last of them.
  CAppPropertiesDlg(CWnd* pParent, CLaunchBar* pBar, const std::vector<int>& arrPositions, int nLast,
                    CToolbarConfigDlg* pOwner);

  int GetCurrentIndex() const { return m_nCurrent; }
  BOOL IsEditMode() const { return m_bEditMode; }

 protected:
  BOOL OnInitDialog() override;
  // Enter: saves an edit in progress, or closes the pager.
  void OnOK() override;
  afx_msg void OnNext();
  afx_msg void OnPrevious();
  afx_msg void OnEdit();
  afx_msg void OnEditCancel();
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()

 protected:
  // Called after the pager shows another entry.
  virtual void OnEntryShown() {}
  CApplicationInfo* CurrentEntry() const;
  void ShowEntry();
  void SetEditMode(BOOL bEdit);
  // Stores the edited fields; FALSE (the page stays) when one is refused.
  BOOL SaveEdit();
  void Move(int nStep);
  void SetFocusAndDefault(UINT nID);

  CLaunchBar* m_pBar;
  std::vector<int> m_arrPositions;
  int m_nLast;
  int m_nCurrent = 0;
  BOOL m_bEditMode = FALSE;
  CToolbarConfigDlg* m_pOwner;
};
