#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/core/StringTable.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

namespace {

CMessageBoxScript* g_pScript = nullptr;

// The boxes on screen, each with the window it was asked about.
struct OpenBox {
  HWND hWndOwner;
  QPointer<QMessageBox> pBox;
};
std::vector<OpenBox>& OpenBoxes() {
  static std::vector<OpenBox> boxes;
  return boxes;
}

struct ButtonSpec {
  int nID;
  QMessageBox::StandardButton button;
};

// The buttons of each set, left to right, as the platform orders them.
std::vector<ButtonSpec> ButtonsOf(UINT uType) {
  switch (uType & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}};
    case MB_YESNOCANCEL:
      return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_YESNO:
      return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}};
    default:
      return {{IDOK, QMessageBox::Ok}};
  }
}

int DefaultResult(UINT uType) {
  std::vector<ButtonSpec> buttons = ButtonsOf(uType);
  size_t index = (uType & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0].nID;
}

// What closing the box without a button gives: its Cancel, or the one
// answer that does nothing.
int EscapeResult(UINT uType) {
  switch (uType & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDCANCEL;
  }
}

QMessageBox::Icon IconOf(UINT uType) {
  switch (uType & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

CString AppName() {
  LPCTSTR name = AfxGetAppName();
  return name && *name ? CString(name) : CString("Wendaro");
}

// Test seam: the user clicks the button of nID once the box is up.
void ClickWhenUp(QMessageBox& mb, const std::vector<ButtonSpec>& buttons, int nID) {
  QMessageBox::StandardButton which = QMessageBox::NoButton;
  for (const ButtonSpec& b : buttons) {
    if (b.nID == nID) which = b.button;
  }
  auto* timer = new QTimer(&mb);
  QObject::connect(timer, &QTimer::timeout, &mb, [&mb, timer, which] {
    if (!mb.isVisible()) return;
    timer->stop();
    if (QAbstractButton* button = mb.button(which)) {
      button->click();
    } else {
      mb.reject();
    }
  });
  timer->start(10);
}

// The window a box stands over: its owner's top-level window, else the
// window that was active when it opened; null when none was.
HWND OwnerWindow(HWND hWnd) {
  QWidget* w = hWnd ? AfxWidgetFromHandle(hWnd) : QApplication::activeWindow();
  return w ? AfxHandleFromWidget(w->window()) : nullptr;
}

int ShowQtBox(const CShownMessageBox& box) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // No widgets in this process: nobody could answer.
    TRACE("Message box without a GUI: %s\n", box.strText.c_str());
    return DefaultResult(box.nType);
  }
  QMessageBox mb;
  mb.setTextFormat(Qt::PlainText);
  mb.setWindowTitle(AfxTextToQt(box.strCaption));
  mb.setText(AfxTextToQt(box.strText));
  mb.setIcon(IconOf(box.nType));
  std::vector<ButtonSpec> buttons = ButtonsOf(box.nType);
  int nDefault = DefaultResult(box.nType);
  for (const ButtonSpec& b : buttons) {
    QPushButton* button = mb.addButton(b.button);
    // Some themes put icons on standard buttons; no other button has one.
    button->setIcon(QIcon());
    if (b.nID == nDefault) mb.setDefaultButton(button);
  }
  mb.setWindowModality(Qt::ApplicationModal);
  // When the box closes its owner is active again and the keyboard goes back
  // where it was, or to the view of an MDI child that came up meanwhile, as
  // the platform does; left to the window manager, it may end nowhere.
  const HWND hOwner = OwnerWindow(box.hWndOwner);
  const AfxModalFocus ownerFocus = AfxNoteFocusBeforeModal(hOwner);
  mb.show();
  if (box.bOnScreen) ClickWhenUp(mb, buttons, box.nResult);
  OpenBoxes().push_back({box.hWndOwner, &mb});
  // A quit request ends the box as its Cancel would and stays pending.
  const bool bRan = AfxRunNestedLoop([&mb] { return mb.isVisible(); });
  std::erase_if(OpenBoxes(), [&mb](const OpenBox& open) { return open.pBox == &mb || !open.pBox; });
  if (!bRan) return EscapeResult(box.nType);
  AfxReturnFocusAfterModal(hOwner, ownerFocus);
  QAbstractButton* clicked = mb.clickedButton();
  for (const ButtonSpec& b : buttons) {
    if (clicked && mb.standardButton(clicked) == b.button) return b.nID;
  }
  return EscapeResult(box.nType);
}

}  // namespace

CMessageBoxScript::CMessageBoxScript() : m_pOuter(g_pScript) { g_pScript = this; }

CMessageBoxScript::~CMessageBoxScript() {
  ASSERT(g_pScript == this);
  g_pScript = m_pOuter;
}

void CMessageBoxScript::Answer(int nResult) { m_answers.push_back({Match::Any, 0, CString(), nResult}); }

void CMessageBoxScript::AnswerId(UINT nIDPrompt, int nResult) {
  m_answers.push_back({Match::Id, nIDPrompt, CString(), nResult});
}

void CMessageBoxScript::AnswerIdOnScreen(UINT nIDPrompt, int nResult) {
  m_answers.push_back({Match::Id, nIDPrompt, CString(), nResult, true});
}

void CMessageBoxScript::AnswerText(LPCTSTR lpszPart, int nResult) {
  m_answers.push_back({Match::Text, 0, CString(lpszPart), nResult});
}

void CMessageBoxScript::AnswerTextOnScreen(LPCTSTR lpszPart, int nResult) {
  m_answers.push_back({Match::Text, 0, CString(lpszPart), nResult, true});
}

CString CMessageBoxScript::LastText() const { return m_shown.empty() ? CString() : m_shown.back().strText; }

void CMessageBoxScript::Clear() {
  m_answers.clear();
  m_shown.clear();
  m_beeps.clear();
}

CMessageBoxScript* CMessageBoxScript::Active() { return g_pScript; }

int CMessageBoxScript::Take(CShownMessageBox& box, int nDefault) {
  box.nResult = nDefault;
  box.bScripted = FALSE;
  box.bOnScreen = FALSE;
  for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
    bool match = it->match == Match::Any || (it->match == Match::Id && box.nIDPrompt != 0 && it->nID == box.nIDPrompt) ||
                 (it->match == Match::Text && box.strText.Find(it->strPart) >= 0);
    if (!match) continue;
    box.nResult = it->nResult;
    box.bScripted = TRUE;
    box.bOnScreen = it->bOnScreen;
    m_answers.erase(it);
    break;
  }
  m_shown.push_back(box);
  if (m_fnOnShow) m_fnOnShow(box);
  return box.nResult;
}

int AfxShowMessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType, UINT nIDPrompt) {
  // A scripted box counts too: a test acts while it is "up".
  CModalScope modal;
  CShownMessageBox box;
  box.strText = lpText ? lpText : "";
  box.strCaption = lpCaption ? CString(lpCaption) : AppName();
  box.nType = uType;
  box.nIDPrompt = nIDPrompt;
  box.hWndOwner = hWnd;
  if (CMessageBoxScript* script = CMessageBoxScript::Active()) {
    const int nResult = script->Take(box, DefaultResult(uType));
    if (!box.bOnScreen) return nResult;
  }
  return ShowQtBox(box);
}

void AfxEndMessageBoxesOf(HWND hWnd) {
  if (!hWnd) return;
  // Copied: ending a box lets its caller run on only after this returns,
  // but the list is not walked while it changes.
  std::vector<QPointer<QMessageBox>> ending;
  for (const OpenBox& open : OpenBoxes())
    if (open.hWndOwner == hWnd && open.pBox) ending.push_back(open.pBox);
  for (const QPointer<QMessageBox>& pBox : ending)
    if (pBox) pBox->done(QDialog::Rejected);
}

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType) {
  return AfxShowMessageBox(hWnd, lpText, lpCaption ? lpCaption : "Error", uType, 0);
}

namespace {

UINT WithDefaultIcon(UINT nType) {
  if (nType & MB_ICONMASK) return nType;
  switch (nType & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
      return nType | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return nType | MB_ICONQUESTION;
    default:
      return nType;
  }
}

}  // namespace

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
  return AfxShowMessageBox(nullptr, lpszText, nullptr, WithDefaultIcon(nType), 0);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
  const char* text = AfxLookupString(nIDPrompt);
  if (!text) TRACE("AfxMessageBox: no string %u\n", nIDPrompt);
  return AfxShowMessageBox(nullptr, text ? text : "", nullptr, WithDefaultIcon(nType), nIDPrompt);
}
