/*
 * Makes a view whose children are the controls of a dialog template. The template name, or a
 * numeric id turned into its decimal text, is kept in m_strTemplateName and exposed through
 * m_lpszTemplateName. Create loads the template before making any window, then builds the view,
 * its controls and its scroll size from the template. After that, data exchange and dialog-style
 * keyboard handling are passed to the shared dialog helpers.
 */
#include "platform/ui/FormView.h"

#include <QWidget>

#include "platform/core/Exceptions.h"
#include "platform/ui/DDX.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CFormView::CFormView(LPCTSTR lpszTemplateName)
    : m_strTemplateName(lpszTemplateName ? lpszTemplateName : "") {
  m_lpszTemplateName = m_strTemplateName.c_str();
}

// Example: id 130 gives the name "130". m_lpszTemplateName points into the string's buffer, so it
// is only valid while m_strTemplateName stays unchanged.
CFormView::CFormView(UINT nIDTemplate) {
  m_strTemplateName.Format("%u", nIDTemplate);
  m_lpszTemplateName = m_strTemplateName.c_str();
}

CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  CDlgTemplate tmpl;
  // The template is loaded first so that, if it is missing, no window has been made and nothing
  // needs undoing.
  if (!AfxLoadDialogTemplate(m_lpszTemplateName, tmpl)) {
    TRACE("Form view template %s cannot be loaded\n", m_lpszTemplateName);
    return FALSE;
  }
  if (!CScrollView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd, nID, pContext))
    return FALSE;
  // A form has the dialog colour, not a view's window colour.
  if (QWidget* w = AfxClientWidgetFromHandle(m_hWnd)) w->setBackgroundRole(QPalette::Window);
  // The controls are created after the view's window exists, because they need it as their parent.
  // m_items owns their window objects.
  AfxCreateDialogControls(this, tmpl, m_items);
  // A scroll size equal to the template's size lets a view smaller than the form scroll over it.
  SetScrollSizes(MM_TEXT, tmpl.size);
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  if (!UpdateData(FALSE)) TRACE("UpdateData failed while form %s initialised\n", m_lpszTemplateName);
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  // Only key messages aimed at the view or one of its children go to the dialog key handling. A
  // TRUE result there means the key was consumed and goes no further.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && (pMsg->hwnd == m_hWnd || IsChild(FromHandle(pMsg->hwnd)))) {
    if (AfxDialogKeys(this, pMsg)) return TRUE;
  }
  return CScrollView::PreTranslateMessage(pMsg);
}

void CFormView::DoDataExchange(CDataExchange*) {}

BOOL CFormView::UpdateData(BOOL bSaveAndValidate) {
  return AfxUpdateData(this, bSaveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}
