#pragma once
// The Telnet window's dialogs: the preferences (colours, port, auto-wrap)
// with their colour samples, the 16-colour chooser, the small "Setting"
// dialog, and the print range dialog of the Print command.

#include "platform/gdi/Print.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"

class CTelnetView;
class CVT100Terminal;

// The chooser's colours, in swatch order: the first row, then the second.
extern const COLORREF TelnetColorTable[16];

// Dialog templates.
#define IDD_TELNET_COLOR 168
#define IDD_TELNET_PRINT 171
#define IDD_TELNET_SETTING 172
#define IDD_TELNET_PREFS 227

// An owner-drawn button that shows a colour: the colour swatch over the
// whole button.
class CColorSampleButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  COLORREF m_crColor = RGB(192, 192, 192);
};

// "Telnet Color": two rows of eight swatches. A click selects a swatch (a
// focus mark around it); OK gives its colour and does nothing while none is
// selected.
class CTelnetColorDlg : public CDialog {
 public:
  enum : int { swatches = 16, perRow = 8 };

  explicit CTelnetColorDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  // The swatch under point (client coordinates), or -1.
  int SwatchAt(CPoint point) const;
  CRect SwatchRect(int nIndex) const;

  int m_nSelected = -1;
  int m_nPrevious = -1;
  int m_nLeft = 30;
  int m_nTop = 30;
  int m_nSwatchWidth = 18;
  int m_nSwatchHeight = 18;
  int m_nFirstRight = 0;
  int m_nFirstBottom = 0;
  // The chosen colour, after OK.
  COLORREF m_crColor = 0;

  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()
};

// "Telnet Preferences": the text and background colours with their samples,
// the port and auto-wrap. The caller fills the fields and reads them after
// OK.
class CTelnetPrefsDlg : public CDialog {
 public:
  explicit CTelnetPrefsDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  COLORREF m_crBack = 0;
  COLORREF m_crText = 0;
  CColorSampleButton m_sampleText;
  CColorSampleButton m_sampleBack;
  LOGFONT m_logFont{};
  int m_nPort = 23;
  int m_bAutoWrap = TRUE;

  afx_msg void OnTextColor();
  afx_msg void OnBackColor();
  afx_msg void OnDefaultPort();

  DECLARE_MESSAGE_MAP()

 private:
  void ChooseColor(COLORREF& crColor, CColorSampleButton& sample);
};

// "Setting": the port and auto-wrap of a terminal, set on OK.
class CTelnetSettingDlg : public CDialog {
 public:
  CTelnetSettingDlg(CVT100Terminal* pTerminal, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CVT100Terminal* m_pTerminal;  // not owned
  int m_nPort = 23;
  int m_bAutoWrap = TRUE;

  afx_msg void OnPortChange();
  afx_msg void OnAutoWrap();

  DECLARE_MESSAGE_MAP()
};

// "Print": what to print (the screen, the selected text or the entire
// buffer), and the print setup. The view's print range follows the radio
// buttons.
class CTelnetPrintDlg : public CDialog {
 public:
  CTelnetPrintDlg(CTelnetView* pView, CPrintDialog* pPD);

  BOOL OnInitDialog() override;

  CTelnetView* m_pView;  // not owned
  CPrintDialog* m_pPD;   // the job's print dialog; not owned
  // The job's print settings before the dialog.
  CPrintDialog::PrintDlgFields m_savedPd{};
  // What the print setup ended with (IDCANCEL when it did not run).
  INT_PTR m_nSetupResult = IDCANCEL;

  afx_msg void OnScreen();
  afx_msg void OnSelectedText();
  afx_msg void OnEntireBuffer();
  afx_msg void OnSetup();

  DECLARE_MESSAGE_MAP()
};
