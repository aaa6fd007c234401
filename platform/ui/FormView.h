#pragma once
// CFormView: a view whose contents are the controls of a dialog template
// (resources/dialogs/<name>.ui). The controls are made with the view's
// window, in the template's order and at its places; the view scrolls
// when it is smaller than the template. Data exchange works as in a
// dialog (DoDataExchange through UpdateData; the first update loads the
// controls), and Tab, arrows and the mnemonics move between the controls.

#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/ui/ScrollView.h"

class CDataExchange;

class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)

 public:
  explicit CFormView(LPCTSTR lpszTemplateName);
  explicit CFormView(UINT nIDTemplate);
  ~CFormView() override;

  // Makes the view's window, then the template's controls. FALSE when the
  // template cannot be loaded.
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  // Loads the controls: UpdateData(FALSE).
  void OnInitialUpdate() override;
  // Draws nothing: the controls paint themselves.
  void OnDraw(CDC* pDC) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  virtual void DoDataExchange(CDataExchange* pDX);
  // Exchanges data with the controls; FALSE when validation failed (the
  // message was shown and the focus is on the control at fault).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  LPCTSTR m_lpszTemplateName;

 private:
  CString m_strTemplateName;
  // The window objects of the template's controls.
  std::vector<std::unique_ptr<CWnd>> m_items;
};
