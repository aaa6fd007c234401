#pragma once
// Dialog data exchange and validation. DoDataExchange calls DDX_ functions
// (member <-> control) and DDV_ functions (checks of the value just
// exchanged). Loading (m_bSaveAndValidate FALSE) fills the controls; saving
// reads them back and validates. A value that does not parse or fails a
// check shows the framework's message, puts the focus on the control (an
// edit's text selected) and fails the exchange: UpdateData returns FALSE.

#include <functional>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  // The control nIDC of the dialog, remembered as the one to blame.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Focuses the last control and ends the exchange (throws CUserException).
  [[noreturn]] void Fail();
};

// Runs one exchange for the window (UpdateData of dialogs and form views):
// FALSE when it failed; a failure other than a refused value is reported.
BOOL AfxUpdateData(CWnd* pWnd, BOOL bSaveAndValidate, const std::function<void(CDataExchange*)>& fnExchange);

// Text.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// Buttons: a check box's state (0, 1, 2); the index of the checked radio
// button in the group that starts at nIDC (-1 for none).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Combo boxes: the text (loading selects the first item that begins with
// it, or sets the edit field), the exact item, the selected index.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// List boxes: the selected item's text, the exact item, the index.
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// Scroll bar position.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
// Attaches rControl to control nIDC (once).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Validation of the value last exchanged; while loading each limits the edit
// control instead. DDV_MaxChars counts characters as the box shows them, for
// a value kept whole whatever its bytes; DDV_MaxBytes counts the bytes of
// its UTF-8, for a value that goes where bytes are counted (a protocol line,
// a settings read of a fixed length), and the box stops before a character
// that would pass them.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MaxBytes(CDataExchange* pDX, const CString& value, int nBytes);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);

// The framework's texts shown on failure (resources/strings/dialogs.txt).
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
#define AFX_IDP_PARSE_RADIO_BUTTON 0xF115
#define AFX_IDP_PARSE_BYTE 0xF116
#define AFX_IDP_PARSE_UINT 0xF117
