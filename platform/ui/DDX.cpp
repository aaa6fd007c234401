/*
 * Carries out dialog data exchange: each DDX_ function moves one value between a member and a
 * dialog control, in the direction set by m_bSaveAndValidate, and each DDV_ function checks the
 * value just saved. PrepareCtrl and PrepareEditCtrl find the control by id and record it as the
 * last control, which is why a DDV call must follow the DDX call for the same control. On a bad
 * value a function shows a message and calls Fail, which focuses that control and throws a user
 * exception. AfxUpdateData runs one whole exchange and turns that exception, or any other
 * framework exception, into a FALSE result.
 */
#include "platform/ui/DDX.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogStyles.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Wnd.h"

namespace {

// Shows a framework text (its %1 and %2 filled in) as the platform does for
// a failed exchange.
void ShowFailure(UINT nIDPrompt, const char* psz1 = nullptr, const char* psz2 = nullptr) {
  // With psz1 the prompt's %1 and %2 are filled in, a missing psz2 becoming empty text; without it
  // the prompt is shown as stored, or as empty text when the lookup finds nothing.
  CString text;
  if (psz1)
    AfxFormatString2(text, nIDPrompt, psz1, psz2 ? psz2 : "");
  else if (const char* s = AfxLookupString(nIDPrompt))
    text = s;
  AfxShowMessageBox(nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION, nIDPrompt);
}

// Gives empty text when no CWnd exists for the handle.
CString WindowText(HWND hWnd) {
  CString s;
  if (CWnd* p = CWnd::FromHandle(hWnd)) p->GetWindowText(s);
  return s;
}

void SetWindowTextIfChanged(HWND hWnd, const char* psz) {
  // Setting the same text again would move the caret and send EN_CHANGE.
  if (WindowText(hWnd) != psz) ::SetWindowText(hWnd, psz);
}

// Strips only spaces and tabs. The view points into s, so s must outlive it.
std::string_view Trimmed(const CString& s) {
  std::string_view v = s.view();
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

// A whole signed number; FALSE for anything else or a value out of range.
bool ParseSigned(const CString& s, long long lo, long long hi, long long* out) {
  std::string_view v = Trimmed(s);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  long long n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi) return false;
  *out = n;
  return true;
}

// Negative text fails whatever its value, and so does any value above hi, for example "256" when
// hi is 255.
bool ParseUnsigned(const CString& s, unsigned long long hi, unsigned long long* out) {
  std::string_view v = Trimmed(s);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || v.front() == '-') return false;
  unsigned long long n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n > hi) return false;
  *out = n;
  return true;
}

bool ParseReal(const CString& s, double* out) {
  std::string_view v = Trimmed(s);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  double d = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (ec != std::errc() || end != v.data() + v.size()) return false;
  *out = d;
  return true;
}

// Uses the shortest general form with nDigits significant digits: 0.1f at FLT_DIG, which is 6,
// prints as "0.1". A failed conversion gives empty text.
CString FormatReal(double d, int nDigits) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, nDigits);
  return ec == std::errc() ? CString(buf, static_cast<int>(end - buf)) : CString();
}

// Parses into long long and checks against T's own limits, so every signed T passed here fits
// before the cast.
template <class T>
void TextSigned(CDataExchange* pDX, int nIDC, T& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long n;
    // Fail throws, so value is assigned only after a successful parse.
    if (!ParseSigned(WindowText(h), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &n)) {
      ShowFailure(AFX_IDP_PARSE_INT);
      pDX->Fail();
    }
    value = static_cast<T>(n);
  } else {
    SetWindowTextIfChanged(h, std::to_string(value).c_str());
  }
}

// The prompt is chosen by the caller, so a BYTE and an unsigned int give different messages for
// the same bad text.
template <class T>
void TextUnsigned(CDataExchange* pDX, int nIDC, T& value, UINT nIDPrompt) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    unsigned long long n;
    if (!ParseUnsigned(WindowText(h), std::numeric_limits<T>::max(), &n)) {
      ShowFailure(nIDPrompt);
      pDX->Fail();
    }
    value = static_cast<T>(n);
  } else {
    SetWindowTextIfChanged(h, std::to_string(value).c_str());
  }
}

// Parses as double in every case; for a float the digits shown are FLT_DIG, so a loaded value
// prints the way a float holds it.
template <class T>
void TextReal(CDataExchange* pDX, int nIDC, T& value, int nDigits) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double d;
    if (!ParseReal(WindowText(h), &d)) {
      ShowFailure(AFX_IDP_PARSE_REAL);
      pDX->Fail();
    }
    value = static_cast<T>(d);
  } else {
    SetWindowTextIfChanged(h, FormatReal(value, nDigits));
  }
}

template <class T>
void RangeFailure(CDataExchange* pDX, UINT nIDPrompt, const CString& lo, const CString& hi) {
  ShowFailure(nIDPrompt, lo, hi);
  pDX->Fail();
}

// Checks only in the save direction, and shows both bounds as decimal text.
template <class T>
void CheckRange(CDataExchange* pDX, T value, T lo, T hi) {
  if (!pDX->m_bSaveAndValidate) return;
  if (value >= lo && value <= hi) return;
  RangeFailure<T>(pDX, AFX_IDP_PARSE_INT_RANGE, CString(std::to_string(lo)), CString(std::to_string(hi)));
}

// The radio buttons of the group that starts with control nIDC.
std::vector<CWnd*> RadioGroup(CWnd* pFirst) {
  std::vector<CWnd*> radios;
  for (CWnd* p = pFirst; p; p = p->GetWindow(GW_HWNDNEXT)) {
    if (p != pFirst && (p->GetStyle() & WS_GROUP)) break;
    if (::SendMessage(p->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) radios.push_back(p);
  }
  return radios;
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// A control id with no window traces and throws a not-supported exception. Otherwise the control
// is recorded as the last one, and the edit mark is cleared until PrepareEditCtrl sets it.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  if (!h) {
    TRACE("Dialog data exchange: no control %d\n", nIDC);
    AfxThrowNotSupportedException();
  }
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  m_bEditLastControl = TRUE;
  return h;
}

// Moves the focus, and for an edit selects all its text, only in the save direction, so the user
// lands on the field that was rejected. It then always throws.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = WindowText(h);
  else
    SetWindowTextIfChanged(h, value);
}

// The text read is limited by nMaxLen characters.
void DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    ::GetWindowText(h, value, nMaxLen);
  } else {
    SetWindowTextIfChanged(h, value);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { TextSigned(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextUnsigned(pDX, nIDC, value, AFX_IDP_PARSE_UINT); }
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value) { TextUnsigned(pDX, nIDC, value, AFX_IDP_PARSE_UINT); }
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { TextUnsigned(pDX, nIDC, value, AFX_IDP_PARSE_BYTE); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { TextReal(pDX, nIDC, value, FLT_DIG); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, DBL_DIG); }

// Only 0, 1 and 2 are sent to the control. Any other value is traced and reset to 0 in the member
// as well.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
  } else {
    if (value < 0 || value > 2) {
      TRACE("DDX_Check: value %d out of range\n", value);
      value = 0;
    }
    ::SendMessage(h, BM_SETCHECK, value, 0);
  }
}

// When saving, the result is -1 if no button is checked; if several are checked, the last one
// checked in group order wins. When loading, the button at the value's position is checked and all
// others are cleared, so a value of -1 clears the whole group.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  CWnd* pFirst = CWnd::FromHandle(h);
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (CWnd* p : RadioGroup(pFirst)) {
    if (pDX->m_bSaveAndValidate) {
      if (p->SendMessage(BM_GETCHECK) != BST_UNCHECKED) value = index;
    } else {
      p->SendMessage(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
    }
    ++index;
  }
}

// Saving reads the combo's window text, not the selected item's text. Loading selects the first
// item that begins with the value, searching the whole list.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = WindowText(h);
  } else if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) ==
             CB_ERR) {
    // No item begins with it: the edit field gets the text (a drop-down
    // list keeps its selection).
    ::SetWindowText(h, value);
  }
}

// Only an item whose text equals the value is selected; with no such item the text is set instead.
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = WindowText(h);
    return;
  }
  LRESULT i = ::SendMessage(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
  if (i == CB_ERR)
    ::SetWindowText(h, value);
  else
    ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
  else
    ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Saving gives empty text when nothing is selected or the length cannot be read. The buffer is set
// to the item's length before LB_GETTEXT fills it.
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    int i = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    value.Empty();
    if (i == LB_ERR) return;
    int n = static_cast<int>(::SendMessage(h, LB_GETTEXTLEN, i, 0));
    if (n < 0) return;
    char* buf = value.GetBufferSetLength(n);
    ::SendMessage(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
    value.ReleaseBuffer(n);
  } else if (::SendMessage(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) ==
             LB_ERR) {
    ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

// When loading with no exact match, LB_ERR, which is -1, is passed on as the index, and that
// clears the selection.
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bSaveAndValidate) {
    DDX_LBString(pDX, nIDC, value);
    return;
  }
  HWND h = pDX->PrepareCtrl(nIDC);
  LRESULT i = ::SendMessage(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
  ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
  else
    ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The TRUE in lParam redraws the bar at its new position.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessage(h, SBM_GETPOS, 0, 0));
  else
    ::SendMessage(h, SBM_SETPOS, static_cast<WPARAM>(value), TRUE);
}

// An object that already has a window is left alone; in that case the last control is not updated
// either.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(h)) {
    TRACE("DDX_Control: control %d cannot be attached\n", nIDC);
    AfxThrowNotSupportedException();
  }
}

// Counts characters, so "héllo", which is six bytes, passes a limit of 5. A negative limit is
// treated as 0. After loading, or after a save that passes, the limit is also set on the last
// control if it is an edit.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (pDX->m_bSaveAndValidate) {
    // Characters as the box shows them, not the bytes of their UTF-8.
    if (AfxUtf8CharCount(value.view()) <= static_cast<size_t>(std::max(nChars, 0))) return;
    ShowFailure(AFX_IDP_PARSE_STRING_SIZE, std::to_string(nChars).c_str());
    pDX->Fail();
  }
  if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, nChars, 0);
}

// Compares bytes instead, so "héllo" fails a limit of 5.
void DDV_MaxBytes(CDataExchange* pDX, const CString& value, int nBytes) {
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() <= nBytes) return;
    ShowFailure(AFX_IDP_PARSE_STRING_SIZE, std::to_string(nBytes).c_str());
    pDX->Fail();
  }
  if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) AfxEditLimitBytes(pDX->m_hWndLastControl, nBytes);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  // Compares the byte value and its bounds as int.
  CheckRange<int>(pDX, value, minVal, maxVal);
}

void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal) {
  // A NaN value fails both comparisons and so is reported as out of range.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  RangeFailure<float>(pDX, AFX_IDP_PARSE_REAL_RANGE, FormatReal(minVal, FLT_DIG), FormatReal(maxVal, FLT_DIG));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  RangeFailure<double>(pDX, AFX_IDP_PARSE_REAL_RANGE, FormatReal(minVal, DBL_DIG), FormatReal(maxVal, DBL_DIG));
}

// The caller's function runs every DDX and DDV call against a single exchange object. A user
// exception has already been shown by ShowFailure, so it is only deleted. Any other framework
// exception, such as the one thrown for a missing control, is reported here. Either way the result
// is FALSE.
BOOL AfxUpdateData(CWnd* pWnd, BOOL bSaveAndValidate, const std::function<void(CDataExchange*)>& fnExchange) {
  CDataExchange dx(pWnd, bSaveAndValidate);
  try {
    fnExchange(&dx);
    return TRUE;
  } catch (CUserException* e) {
    // Already reported to the user.
    e->Delete();
  } catch (CException* e) {
    e->ReportError(MB_ICONEXCLAMATION);
    e->Delete();
  }
  return FALSE;
}
