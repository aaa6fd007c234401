#pragma once
// The "Gopher Searchable Index" dialog (template 219): the words a gopher
// search item (type 7) is asked with. On IDOK m_strText holds them (at most
// 255 characters).

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

#define IDD_GOPHER_SEARCH 219
#define IDC_GOPHER_SEARCH_TEXT 1122

class CGopherSearchDialog : public CDialog {
 public:
  explicit CGopherSearchDialog(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strText;
};
