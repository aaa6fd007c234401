#pragma once
// The read-only text window "Current Document Source" (template 208): a
// modeless dialog over the main window showing a text in a rich edit
// (control 1142) in Courier New, with an OK button below it. It is made by
// its constructor and deletes itself when closed; the caller may retitle
// it with SetWindowText. The text is plain text, never markup.

#include <cstddef>

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

#define IDD_DOC_SOURCE 208
#define IDC_DOC_SOURCE_TEXT 1142

// What the window shows at once: a rich edit takes seconds over a text of
// many megabytes, so a caller shows at most kDocSourceMostBytes of a text.
inline constexpr size_t kDocSourceMostBytes = size_t(1) << 20;

// The head of a text of nLength bytes as the window shows it, its bytes as
// they are: up to its first NUL and at most kDocSourceMostBytes, cut
// between two characters (a UTF-8 character that the cut would split is
// left out whole). pData holds at least that much of the text and the 3
// bytes after it, or the whole text. *pnShown gets the count of the text's
// bytes that are shown.
CString DocSourceHead(const char* pData, size_t nLength, size_t* pnShown);

class CDocSourceDialog : public CDialog {
 public:
  explicit CDocSourceDialog(const CString& text);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  // Lays the text and the button out for a client area of cx by cy.
  void Layout(int cx, int cy);

  // Held until the control has it.
  CString m_strText;
};
