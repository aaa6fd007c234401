#pragma once
// CPictureDialog: a dialog that opens centred on the screen and paints a
// 64 x 64 bitmap into the owner-drawn control whose id is the bitmap's
// resource id. Other owner-drawn controls get the default handling.

#include "platform/ui/Dialog.h"

class CPictureDialog : public CDialog {
 public:
  CPictureDialog(UINT nIDTemplate, CWnd* pParent, UINT nIDPicture);

  // Exchanges the data, then centres the dialog on the screen, keeping its
  // size. Returns TRUE.
  BOOL OnInitDialog() override;

  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()

 protected:
  UINT m_nIDPicture;
};
