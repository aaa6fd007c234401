// Forms: a form is the run of fields in formElements after a FORM element,
// up to the next one. Submitting (GET or POST, form-encoded), resetting, and
// Tab and Shift+Tab between the fields' windows.

#include "html/BlockElements.h"
#include "html/FormElements.h"
#include "html/ImgElement.h"
#include "net/WebMessages.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBox.h"
#include "web/WebView.h"

namespace {

CFormElement* AsForm(CHtmlElement* pElement) { return dynamic_cast<CFormElement*>(pElement); }

BOOL HasWindow(CHtmlElement* pElement, HWND hWnd) {
  CWnd* pControl = pElement->GetControl();
  return pControl && pControl->m_hWnd && pControl->m_hWnd == hWnd;
}

void ErrorBeep() { MessageBeep(MB_ICONHAND); }

}  // namespace

CHtmlElement* CWebView::FindForm(CHtmlElement* pElement, int& nStart) {
  CHtmlElement* pForm = nullptr;
  nStart = 0;
  for (size_t i = 0; i < formElements.size() && formElements[i] != pElement; ++i) {
    if (AsForm(formElements[i])) {
      pForm = formElements[i];
      nStart = static_cast<int>(i) + 1;
    }
  }
  return pForm;
}

void CWebView::SubmitForm(CHtmlElement* pFormElement, CHtmlElement* pSubmitting, int nStart) {
  CString action, method = "GET", encoding = "application/x-www-form-urlencoded";
  current.GetUrlText(action);
  if (CFormElement* pForm = AsForm(pFormElement)) {
    if (!pForm->m_strAction.IsEmpty()) action = pForm->m_strAction;
    if (!pForm->m_strMethod.IsEmpty()) method = pForm->m_strMethod;
    if (!pForm->m_strEncoding.IsEmpty()) encoding = pForm->m_strEncoding;
  } else {
    nStart = 0;
  }
  method.MakeUpper();

  CString data;
  for (size_t i = static_cast<size_t>(nStart); i < formElements.size() && !AsForm(formElements[i]); ++i) {
    char* pText = nullptr;
    if (formElements[i]->GetSubmitData(&pText, pSubmitting) && pText) {
      data += pText;
      data += '&';
    }
    delete[] pText;
  }
  if (!data.IsEmpty()) data = data.Left(data.GetLength() - 1);

  CWebRequest request;
  if (!ParseUrl(action, &request.url) || !CompleteUrl(request.url)) return;
  if (method.CompareNoCase("GET") == 0) {
    // The form's data replace a query the action already has.
    CString path = request.url.path.Str();
    const int query = path.Find('?');
    if (query >= 0) path = path.Left(query);
    request.url.path = path + "?" + data;
  } else {
    // Two submissions to one address differ in the page caches.
    request.url.extra = data;
  }
  request.postData = data;
  request.method = method;
  request.postContentType = encoding;
  request.noCache = 1;
  Navigate(request, FALSE, NavigateFrom::Page);
}

void CWebView::ResetForm(CHtmlElement* pFormElement, int nStart) {
  if (!pFormElement) nStart = 0;
  for (size_t i = static_cast<size_t>(nStart); i < formElements.size() && !AsForm(formElements[i]); ++i)
    formElements[i]->ResetField();
}

void CWebView::SubmitFromImageButton(CHtmlElement* pElement) {
  int nStart = 0;
  CHtmlElement* pForm = FindForm(pElement, nStart);
  SubmitForm(pForm, pElement, nStart);
}

LRESULT CWebView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HoldWhilePrinting(message, wParam, lParam)) return 0;
  if (message == WM_COMMAND && lParam && HIWORD(wParam) == BN_CLICKED && !formElements.empty()) {
    const HWND hControl = reinterpret_cast<HWND>(lParam);
    for (CHtmlElement* pElement : formElements) {
      auto* pInput = dynamic_cast<CInputElement*>(pElement);
      if (!pInput || !HasWindow(pInput, hControl)) continue;
      if (pInput->inputType == INPUT_RESET || pInput->inputType == INPUT_SUBMIT) {
        int nStart = 0;
        CHtmlElement* pForm = FindForm(pInput, nStart);
        if (pInput->inputType == INPUT_RESET) {
          ResetForm(pForm, nStart);
        } else {
          SubmitForm(pForm, pInput, nStart);
        }
        return 0;
      }
      break;
    }
  }
  return CView::WindowProc(message, wParam, lParam);
}

LRESULT CWebView::OnFormSubmit(WPARAM, LPARAM lParam) {
  const HWND hSender = reinterpret_cast<HWND>(lParam);
  CHtmlElement* pForm = nullptr;
  int nStart = 0;
  for (size_t i = 0; i < formElements.size(); ++i) {
    CHtmlElement* pElement = formElements[i];
    if (AsForm(pElement)) {
      pForm = pElement;
      nStart = static_cast<int>(i) + 1;
    } else if (dynamic_cast<CInputElement*>(pElement) && HasWindow(pElement, hSender)) {
      break;
    }
  }
  SubmitForm(pForm, nullptr, nStart);
  return 1;
}

LRESULT CWebView::OnFormTab(WPARAM wParam, LPARAM lParam) {
  const HWND hSender = reinterpret_cast<HWND>(lParam);
  const int nCount = static_cast<int>(formElements.size());
  int n = 0;
  while (n < nCount && !HasWindow(formElements[n], hSender)) ++n;
  if (n == nCount) {
    ErrorBeep();
    return 1;
  }
  auto hasControl = [&](int i) {
    CWnd* pControl = formElements[i]->GetControl();
    return pControl && pControl->m_hWnd;
  };
  int found = -1;
  if (wParam == 0) {
    const int first = n == nCount - 1 ? 0 : n + 1;
    for (int i = first; i < nCount && found < 0; ++i)
      if (hasControl(i)) found = i;
    for (int i = 0; first != 0 && i < n && found < 0; ++i)
      if (hasControl(i)) found = i;
  } else {
    const int first = n == 0 ? nCount - 1 : n - 1;
    for (int i = first; i >= 0 && found < 0; --i)
      if (hasControl(i)) found = i;
    for (int i = nCount - 1; first != nCount - 1 && i > n && found < 0; --i)
      if (hasControl(i)) found = i;
  }
  if (found < 0) {
    ErrorBeep();
    return 1;
  }
  CHtmlElement* pElement = formElements[found];
  pElement->GetControl()->SetFocus();
  const int top = pElement->GetY() - scrollY;
  if (top < 0 || top >= clientHeight) ScrollToY(pElement->GetY());
  return 0;
}

namespace {

// Whether the field of pElement uses the key for its text, caret or choice;
// the others pass through it to the page. A character typed is always its.
bool FieldUsesKey(CHtmlElement* pElement, const MSG& msg) {
  if (msg.message == WM_CHAR) return msg.wParam != VK_ESCAPE;
  if (msg.message != WM_KEYDOWN) return false;
  const WPARAM vk = msg.wParam;
  if (vk != VK_DELETE && (vk < VK_PRIOR || vk > VK_DOWN)) return false;
  auto* pInput = dynamic_cast<CInputElement*>(pElement);
  // A button has no caret; a text line moves its caret along the line only.
  if (pInput && pInput->m_pButton) return false;
  if (pInput && pInput->m_pEdit) return vk != VK_PRIOR && vk != VK_NEXT && vk != VK_UP && vk != VK_DOWN;
  return true;
}

}  // namespace

void CWebView::ShowFieldTypedIn(const MSG& msg) {
  const HWND hWnd = msg.hwnd;
  for (CHtmlElement* pElement : formElements) {
    CWnd* pControl = pElement->GetControl();
    if (!pControl || !pControl->m_hWnd || (pControl->m_hWnd != hWnd && !::IsChild(pControl->m_hWnd, hWnd)))
      continue;
    if (!FieldUsesKey(pElement, msg)) return;
    // The wheel may have taken the page away from it: the user sees what the
    // keys do, and which form an Enter would send.
    CRect rect;
    pControl->GetWindowRect(&rect);
    const int y = pElement->GetY();
    const int nHeight = rect.Height() + 8;
    const int top = y - scrollY;
    if (nHeight > clientHeight) {
      // Taller than the window: only one wholly out of sight moves.
      if (top >= clientHeight || top + nHeight <= 0) ScrollToY(y);
    } else if (top < 0) {
      ScrollToY(y);
    } else if (top + nHeight > clientHeight) {
      ScrollToY(y + nHeight - clientHeight + unitY - 1);
    }
    return;
  }
}
