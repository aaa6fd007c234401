/*
 * Runs the program's application object on the Qt toolkit and keeps the recent-file list, the
 * command line and the document templates for it. AfxWinMain creates the toolkit application
 * (CGuiApplication, which reroutes mouse presses, and CStartupStyle), fills in the names the
 * program left unset, then calls InitInstance, Run and ExitInstance. The one CWinApp is kept in
 * g_pApp, which the Afx accessors read and AppPreTranslate forwards messages through. The file
 * menu's open, recent-file, exit and print-setup commands end in the document templates, the
 * profile functions or the hooks that a drawing library installs.
 */
#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIconEngine>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiPrivate.h"
#include "platform/ui/View.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WndClasses.h"

namespace {

// Set by the CWinApp constructor and cleared by its destructor; the Afx accessors below fall back
// to null when it is unset.
CWinApp* g_pApp = nullptr;
// Changed only through AfxSetResourceHandle; nothing here sets it from the application's instance
// handle.
HINSTANCE g_hResource = nullptr;

// A null source stays null. Every copy is released with free() in ~CWinApp or SetProfileName.
char* Dup(const char* s) { return s ? strdup(s) : nullptr; }

// The hook the message code calls before dispatch; with no application object nothing is
// pretranslated.
BOOL AppPreTranslate(MSG* pMsg) { return g_pApp && g_pApp->PreTranslateMessage(pMsg); }

// The picture of a style's standard icon, read the first time it is drawn or
// measured. Menu and tool bars make an extension button whatever their width,
// and reading its picture loads the image plugins: a hidden button should not
// cost the start that.
class CDeferredStandardIcon : public QIconEngine {
 public:
  CDeferredStandardIcon(QStyle* pStyle, QStyle::StandardPixmap which) : m_pStyle(pStyle), m_which(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // The copy also takes the read flag and any icon already read, so a clone made after the first
  // draw does not read it again.
  QIconEngine* clone() const override { return new CDeferredStandardIcon(*this); }
  // The toolkit asks before laying a button out; the styles always have
  // these two pictures.
  bool isNull() override { return m_bRead && m_icon.isNull(); }

 private:
  // The flag is set before the style is asked, so an empty result is not asked for again. If the
  // style is gone, the QPointer is null and the icon stays empty.
  const QIcon& Icon() {
    if (!m_bRead) {
      m_bRead = true;
      if (m_pStyle) m_icon = m_pStyle->standardIcon(m_which);
    }
    return m_icon;
  }

  QPointer<QStyle> m_pStyle;
  QStyle::StandardPixmap m_which;
  QIcon m_icon;
  bool m_bRead = false;
};

// The desktop's style, with the bars' extension pictures read when first
// shown, and scroll bar thumbs that stand out from their tracks.
class CStartupStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    // The base style, not this proxy, is kept in the engine, so reading the picture later does not
    // come back through this override.
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
      return QIcon(new CDeferredStandardIcon(baseStyle(), which));
    return QProxyStyle::standardIcon(which, option, widget);
  }
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    // The base drawing runs first and the thumb is then drawn over it, so the track, arrows and
    // focus stay as the desktop style draws them.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ScrollBar && LightThumbs()) DrawThumb(option, painter, widget);
  }

 private:
  // The toolkit's own style (what the program gets without a desktop theme)
  // draws a thumb lighter than its track: beside a white text pane the
  // track reads as the thumb, and the bar seems to run backwards.
  bool LightThumbs() const {
    return baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
  }

  // The thumb as a raised block, darker than its track.
  void DrawThumb(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // There is nothing to redraw for a bar with no range (minimum equal to maximum) or a disabled
    // bar; the base drawing stands.
    if (!bar || bar->minimum == bar->maximum || !(bar->state & State_Enabled)) return;
    const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    // Below 3 pixels there is no room inside for the one-pixel highlight lines drawn at offset 1.
    if (thumb.width() < 3 || thumb.height() < 3) return;
    const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
    const QPalette& palette = bar->palette;
    painter->save();
    painter->setPen(palette.color(QPalette::Dark));
    // QColor::darker divides the brightness by the factor over 100: 118 gives about 85 percent,
    // and 135 about 74 percent while the thumb is held.
    painter->setBrush(palette.color(QPalette::Button).darker(pressed ? 135 : 118));
    // With a one-pixel pen, drawRect covers one pixel more in width and height, so shrinking the
    // rectangle by one keeps the outline inside the thumb.
    painter->drawRect(thumb.adjusted(0, 0, -1, -1));
    // A light line along the top and left inner edge makes the block look raised.
    painter->setPen(palette.color(QPalette::Light));
    painter->drawLine(thumb.left() + 1, thumb.top() + 1, thumb.right() - 1, thumb.top() + 1);
    painter->drawLine(thumb.left() + 1, thumb.top() + 1, thumb.left() + 1, thumb.bottom() - 1);
    painter->restore();
  }
};

// The toolkit's application, which gives the keyboard to the widget a press
// lands on before the press arrives there: a press that must not take it
// (a box of a window that is not active, a bar) arrives as the program's
// own, which takes nothing. An MDI child that a press activates keeps its
// place until the button is released and no double-click can follow.
class CGuiApplication : public QApplication {
 public:
  CGuiApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* e) override {
    // This check runs for every event, synthetic ones included, before any other routing.
    if (AfxReleaseLost(*e)) AfxMouseReleased();
    // Events the program makes itself, among them the copies DeliverOwn sends, skip the press
    // handling below and cannot loop back into it.
    if (!e->spontaneous()) return QApplication::notify(receiver, e);
    // A swallowed press, double-click or release returns handled and reaches no widget.
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick ||
         e->type() == QEvent::MouseButtonRelease) &&
        AfxDropsSecondClick(*static_cast<QMouseEvent*>(e)))
      return true;
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
      AfxMousePressed(receiver, *e);
      auto* press = static_cast<QMouseEvent*>(e);
      // These presses are never given to the toolkit's own delivery; the copy is sent instead.
      // AfxMousePressHandled still runs afterwards on this path.
      if (AfxPressLeavesFocus(receiver, *press)) {
        const bool bDone = DeliverOwn(receiver, press);
        AfxMousePressHandled();
        return bDone;
      }
      const bool bOnBar = AfxPressOnBar(receiver);
      // The lambda decides how the press itself is delivered. On a bar, the MDI child is activated
      // first and then the press is delivered as the program's own.
      const bool bDone = AfxDeliverPress(receiver, *press, [&] {
        if (!bOnBar) return QApplication::notify(receiver, e);
        AfxActivateChildPressed(receiver);
        return DeliverOwn(receiver, press);
      });
      AfxMousePressHandled();
      return bDone;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
      // The release is delivered before AfxMouseReleased, so the receiver still sees the press
      // state while it handles the release.
      const bool bDone = QApplication::notify(receiver, e);
      AfxMouseReleased();
      return bDone;
    }
    return QApplication::notify(receiver, e);
  }

 private:
  // The press as the program's own, which gives the keyboard to nothing.
  bool DeliverOwn(QObject* receiver, QMouseEvent* press) {
    // Every field is copied, the timestamp too, so the copy does not differ from the original in
    // what it reports.
    QMouseEvent own(press->type(), press->position(), press->scenePosition(), press->globalPosition(),
                    press->button(), press->buttons(), press->modifiers(), press->pointingDevice());
    own.setTimestamp(press->timestamp());
    const bool bDone = QApplication::notify(receiver, &own);
    // The acceptance is copied back, so whoever sent the original sees whether a widget took the
    // press.
    press->setAccepted(own.isAccepted());
    return bDone;
  }
};

}  // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
  // Flags are matched without regard to case; an unknown flag is ignored and takes no argument.
  // For example "/PT" and "-pt" both select FilePrintTo.
  if (bFlag) {
    CString flag(pszParam);
    flag.MakeLower();
    if (flag == "pt")
      m_nShellCommand = FilePrintTo;
    else if (flag == "p")
      m_nShellCommand = FilePrint;
    else if (flag == "dde")
      m_nShellCommand = FileDDE;
    else if (flag == "embedding")
      m_bRunEmbedded = TRUE;
    else if (flag == "automation")
      m_bRunAutomated = TRUE;
    return;
  }
  // The first plain argument is the file. It turns the default FileNew into FileOpen but leaves a
  // print command set by an earlier flag.
  if (m_strFileName.IsEmpty()) {
    m_strFileName = pszParam;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  } else if (m_nShellCommand == FilePrintTo) {
    if (m_strPrinterName.IsEmpty())
      m_strPrinterName = pszParam;
    else if (m_strDriverName.IsEmpty())
      m_strDriverName = pszParam;
    else if (m_strPortName.IsEmpty())
      m_strPortName = pszParam;
  }
}

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(nSize),
      m_nStart(nStart),
      m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nMaxDisplayLength(nMaxDispLen) {}

void CRecentFileList::Add(LPCTSTR lpszPathName) {
  // A null or empty path, or a list with no room, leaves the list unchanged.
  if (!lpszPathName || !*lpszPathName || m_nSize <= 0) return;
  for (int i = 0; i < m_arrNames.GetSize(); ++i) {
    // An equal entry moves to the front instead of being added twice. With [a,b,c,d] and size 4,
    // Add(c) gives [c,a,b,d], and Add(e) then gives [e,c,a,b].
    if (m_arrNames[i] == lpszPathName) {
      m_arrNames.RemoveAt(i);
      break;
    }
  }
  m_arrNames.InsertAt(0, CString(lpszPathName));
  while (m_arrNames.GetSize() > m_nSize) m_arrNames.RemoveAt(m_arrNames.GetSize() - 1);
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex >= 0 && nIndex < m_arrNames.GetSize()) m_arrNames.RemoveAt(nIndex);
}

void CRecentFileList::ReadList() {
  m_arrNames.RemoveAll();
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Names are File1..FileN. An empty or missing entry is skipped, so the entries after it move up
  // one place.
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat.c_str(), i + 1);
    CString value = app->GetProfileString(m_strSectionName, entry);
    if (!value.IsEmpty()) m_arrNames.Add(value);
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Every slot from 1 to m_nSize is written; the ones past the list's end get a null value.
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat.c_str(), i + 1);
    app->WriteProfileString(m_strSectionName, entry,
                            i < m_arrNames.GetSize() ? m_arrNames[i].c_str() : nullptr);
  }
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  if (!pMenu) {
    pCmdUI->Enable(m_arrNames.GetSize() > 0);
    return;
  }
  // With no names the first item is left as it stands, only disabled.
  if (m_arrNames.GetSize() == 0) {
    pCmdUI->Enable(FALSE);
    return;
  }
  // The items from earlier updates are removed by command id (m_nID up to m_nID+m_nSize-1) before
  // the current names are inserted at the item's position.
  for (int i = 0; i < m_nSize; ++i) pMenu->DeleteMenu(pCmdUI->m_nID + i, MF_BYCOMMAND);
  for (int i = 0; i < m_arrNames.GetSize(); ++i) {
    CString name = AfxPathBaseName(m_arrNames[i]);
    // Only the base name is shown, cut to m_nMaxDisplayLength characters plus "..."; doubling each
    // '&' keeps it from becoming an accelerator.
    if (name.GetLength() > m_nMaxDisplayLength) name = name.Left(m_nMaxDisplayLength) + "...";
    name.Replace("&", "&&");
    CString text;
    text.Format("&%d %s", i + 1, name.c_str());
    pMenu->InsertMenu(pCmdUI->m_nIndex + i, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID + i, text);
  }
  // With 3 names inserted at index 5, the index becomes 7, so the caller's walk goes on past the
  // items just added. The maximum follows the menu's new item count.
  pCmdUI->m_nIndex += m_arrNames.GetSize() - 1;
  pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
  pCmdUI->m_bEnableChanged = TRUE;
}

BOOL CWinThread::InitInstance() { return FALSE; }

BOOL CWinThread::PreTranslateMessage(MSG*) {
  // The walk up from the window asked it and its parents, the main frame
  // among them for its own children. A key typed in another top-level
  // window (a dialog, modal or modeless) belongs to that window's control:
  // the frame's accelerators would paste, cut or undo in the view behind it.
  return FALSE;
}

int CWinThread::Run() {
  // The idle handler calls this object's virtual OnIdle for as long as the loop runs. It is
  // cleared before ExitInstance, so no idle call arrives after the loop.
  AfxSetIdleHandler([this](LONG lCount) { return OnIdle(lCount); });
  AfxRunMessageLoop();
  AfxSetIdleHandler(nullptr);
  return ExitInstance();
}

BOOL CWinThread::PumpMessage() { return AfxPumpMessage(); }

BOOL CWinThread::IsIdleMessage(MSG* pMsg) { return pMsg->message != WM_PAINT && pMsg->message != 0x0118; }

BOOL CWinThread::OnIdle(LONG lCount) {
  // Only count 0 or below updates the command UI, and only for a visible main window that exists.
  // It goes to the frame and then to all its descendants.
  if (lCount <= 0) {
    CWnd* main = m_pMainWnd;
    if (main && main->m_hWnd && main->IsWindowVisible()) {
      ::SendMessage(main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
  }
  // Returns FALSE for count 0 and TRUE only for a negative count.
  return lCount < 0;
}

int CWinThread::ExitInstance() { return static_cast<int>(AfxGetQuitCode()); }

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

CWinApp::CWinApp(LPCTSTR lpszAppName) {
  // Only one application object may exist, since g_pApp and the pretranslate hook hold a single
  // object.
  ASSERT(!g_pApp);
  g_pApp = this;
  m_pszAppName = Dup(lpszAppName);
  AfxSetAppPreTranslate(AppPreTranslate);
}

// The templates are owned here and deleted. Every string field is released with free() because
// each is set with Dup or strdup.
CWinApp::~CWinApp() {
  POSITION pos = m_templateList.GetHeadPosition();
  while (pos) delete static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
  m_templateList.RemoveAll();
  delete m_pRecentFileList;
  free(const_cast<char*>(m_pszAppName));
  free(const_cast<char*>(m_pszExeName));
  free(const_cast<char*>(m_pszProfileName));
  free(const_cast<char*>(m_pszHelpFilePath));
  free(const_cast<char*>(m_pszRegistryKey));
  free(m_lpCmdLine);
  // The global and the hook are cleared only when they still point to this object.
  if (g_pApp == this) {
    g_pApp = nullptr;
    AfxSetAppPreTranslate(nullptr);
  }
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
  // Only traced: the loop still runs without a main window.
  if (!m_pMainWnd) AfxTrace("The application runs without a main window\n");
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) {
  // Count 0 or below does the base update and returns TRUE; count 1 and above return FALSE. So
  // after the base update the handler gets one more call before the result turns FALSE.
  if (lCount <= 0) {
    CWinThread::OnIdle(lCount);
    return TRUE;
  }
  return lCount < 1;
}

// The recent-file list is written before the base takes the quit code, so it is saved on every
// normal exit and when InitInstance fails.
int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  return CWinThread::ExitInstance();
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) { return CWinThread::PreTranslateMessage(pMsg); }

void CWinApp::SetProfileName(LPCTSTR lpszProfileName) {
  free(const_cast<char*>(m_pszProfileName));
  m_pszProfileName = Dup(lpszProfileName);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  // Values are read into 4096 bytes and the result keeps only the n characters returned. A null
  // default is read as an empty one.
  std::string buf(4096, '\0');
  DWORD n = GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "", buf.data(),
                                    static_cast<DWORD>(buf.size()), m_pszProfileName);
  return CString(buf.data(), static_cast<int>(n));
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  return GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  return WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  CString value;
  value.Format("%d", nValue);
  return WriteProfileString(lpszSection, lpszEntry, value);
}

// Any earlier list is dropped without being written. With 0 there is no list at all, and the
// recent-file commands do nothing.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (nMaxMRU == 0) return;
  m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName) {
  if (m_pRecentFileList) m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  QStringList args = QCoreApplication::arguments();
  // Argument 0 (the program) is skipped, and each argument is passed as UTF-8. An empty argument
  // is not a flag because its first byte is the terminator.
  for (qsizetype i = 1; i < args.size(); ++i) {
    QByteArray arg = args[i].toUtf8();
    BOOL bFlag = FALSE;
    const char* p = arg.constData();
    if (*p == '-' || *p == '/') {
      bFlag = TRUE;
      ++p;
    }
    rCmdInfo.ParseParam(p, bFlag, i == args.size() - 1);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      return TRUE;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    // Print, DDE and the other commands are reported as done without any action.
    default:
      return TRUE;
  }
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  pTemplate->LoadTemplate();
  m_templateList.AddTail(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
  CDocTemplate* best = nullptr;
  CDocument* open = nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CDocument* doc = nullptr;
    CDocTemplate::Confidence match = t->MatchDocType(lpszFileName, doc);
    // A strictly higher confidence is needed, so on a tie the earlier-registered template wins. If
    // no template rises above noAttempt, the result is null.
    if (match > bestMatch) {
      bestMatch = match;
      best = t;
      open = doc;
    }
  }
  // A document that is already open is not opened again: the frame of its first view is brought
  // forward and that document is returned.
  if (bestMatch == CDocTemplate::yesAlreadyOpen && open) {
    POSITION vpos = open->GetFirstViewPosition();
    if (vpos) {
      CView* view = open->GetNextView(vpos);
      if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
    }
    return open;
  }
  if (!best) return nullptr;
  return best->OpenDocumentFile(lpszFileName);
}

// Stops at the first template that refuses, and the templates after it are not asked.
BOOL CWinApp::SaveAllModified() {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  }
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

// Counts by walking each template's documents, since no template holds a total.
int CWinApp::GetOpenDocumentCount() {
  int n = 0;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    POSITION d = t->GetFirstDocPosition();
    while (d) {
      t->GetNextDoc(d);
      ++n;
    }
  }
  return n;
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
  return ::LoadCursor(m_hInstance, MAKEINTRESOURCE(nIDResource));
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
  return ::LoadCursor(m_hInstance, lpszResourceName);
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const {
  return ::LoadCursor(nullptr, lpszCursorName);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  return ::LoadIcon(m_hInstance, MAKEINTRESOURCE(nIDResource));
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIcon(m_hInstance, lpszResourceName); }

HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }

void CWinApp::DoWaitCursor(int nCode) { AfxWaitCursor(nCode); }

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  AfxTrace("Help requested (%lu, %u); no help file is installed\n", static_cast<unsigned long>(dwData), nCmd);
}

void CWinApp::HideApplication() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->ShowWindow(SW_HIDE);
}

void CWinApp::OnFileNew() {
  if (m_templateList.IsEmpty()) return;
  // With several templates the first one is used; the program chooses its
  // own when it needs another.
  static_cast<CDocTemplate*>(m_templateList.GetHead())->OpenDocumentFile(nullptr);
}

// Nothing happens without widgets or when the dialog is cancelled, since the path is then empty.
// The dialog's parent is the main window's widget when there is one.
void CWinApp::OnFileOpen() {
  if (!AfxHaveWidgets()) return;
  QString path = QFileDialog::getOpenFileName(m_pMainWnd ? AfxWidgetFromHandle(m_pMainWnd->m_hWnd) : nullptr);
  if (!path.isEmpty()) OpenDocumentFile(AfxUiTextBack(path));
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (!m_pRecentFileList) return FALSE;
  // The command ids run from ID_FILE_MRU_FILE1, so id 0xE112 gives index 2. Ids past the list's
  // end return FALSE.
  int index = static_cast<int>(nID) - ID_FILE_MRU_FILE1;
  if (index < 0 || index >= m_pRecentFileList->GetSize()) return FALSE;
  CString path = (*m_pRecentFileList)[index];
  // A file that no longer opens is dropped from the list. The command still returns TRUE, since it
  // was handled.
  if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (m_pRecentFileList)
    m_pRecentFileList->UpdateMenu(pCmdUI);
  else
    pCmdUI->Enable(FALSE);
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

namespace {
void (*g_pfnPrintSetup)(CWnd*) = nullptr;
}  // namespace

void AfxSetPrintSetupHook(void (*pfn)(CWnd* pParent)) { g_pfnPrintSetup = pfn; }

namespace {
AFX_VIEWPRINTHOOKS g_viewPrintHooks{};
AFX_DCDEVICEHOOKS g_dcDeviceHooks{};
}  // namespace

void AfxSetViewPrintHooks(const AFX_VIEWPRINTHOOKS& hooks) { g_viewPrintHooks = hooks; }
const AFX_VIEWPRINTHOOKS* AfxGetViewPrintHooks() {
  // Hooks count as installed only when the file-print function is set.
  return g_viewPrintHooks.pfnFilePrint ? &g_viewPrintHooks : nullptr;
}
INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD) {
  const AFX_VIEWPRINTHOOKS* hooks = AfxGetViewPrintHooks();
  // Without hooks, or with a null dialog, the result is IDCANCEL and no dialog is shown.
  return hooks && pPD ? hooks->pfnDoPrintDialog(pPD) : IDCANCEL;
}

void AfxSetDCDeviceHooks(const AFX_DCDEVICEHOOKS& hooks) { g_dcDeviceHooks = hooks; }
HDC AfxHandleOfDC(CDC* pDC) {
  return pDC && g_dcDeviceHooks.pfnHandleOf ? g_dcDeviceHooks.pfnHandleOf(pDC) : nullptr;
}
// The painter is cleared first, so the caller gets null for both when no hook is installed.
QPaintDevice* AfxPaintDeviceOfDC(HDC hDC, QPainter** ppPainter) {
  *ppPainter = nullptr;
  return g_dcDeviceHooks.pfnDeviceOf ? g_dcDeviceHooks.pfnDeviceOf(hDC, ppPainter) : nullptr;
}

// The hook is installed from outside this file; until then the command is only traced.
void CWinApp::OnFilePrintSetup() {
  if (g_pfnPrintSetup)
    g_pfnPrintSetup(m_pMainWnd);
  else
    AfxTrace("Print setup needs the drawing library\n");
}

void CWinApp::OnHelp() { WinHelp(0, 0); }
void CWinApp::OnHelpIndex() { WinHelp(0, 3); }
void CWinApp::OnHelpFinder() { WinHelp(0, 11); }
void CWinApp::OnHelpUsing() { WinHelp(0, 4); }
void CWinApp::OnContextHelp() { WinHelp(0, 0); }

// Only the first recent-file id has an update handler, since UpdateMenu replaces all the
// recent-file items at once.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->GetMainWnd() : nullptr; }

HINSTANCE AfxGetInstanceHandle() { return g_pApp ? g_pApp->m_hInstance : nullptr; }

HINSTANCE AfxGetResourceHandle() { return g_hResource; }

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResource = hInstResource; }

LPCTSTR AfxGetAppName() { return g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : ""; }

// Losing the main window ends the program: the pointer is cleared so nothing reaches the destroyed
// window, and quit code 0 is posted.
void AfxOnWindowGone(CWnd* pWnd) {
  if (g_pApp && g_pApp->m_pMainWnd == pWnd) {
    g_pApp->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
}

void AfxInitGuiApp(int& argc, char** argv) {
  // A second call returns at once, so neither the application nor the style is created twice.
  if (QCoreApplication::instance()) return;
  // Without a runtime directory the toolkit warns on every start and picks
  // one under /tmp itself; our own private directory stands in, quietly.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute path is taken as set; an empty or relative value is replaced.
  if (!runtime || runtime[0] != '/') {
    // Trailing slashes are trimmed but a lone "/" is kept: "/run/x//" becomes "/run/x".
    std::string dir = AfxGetRuntimeDir().str();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!dir.empty()) ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  // The style is installed after the application exists; QApplication::setStyle takes ownership of
  // it.
  new CGuiApplication(argc, argv);
  AfxInstallStartupStyle();
}

void AfxInstallStartupStyle() { QApplication::setStyle(new CStartupStyle); }

int AfxWinMain(int argc, char** argv) {
  // QApplication keeps a reference to argc, so the count must outlive this call and is held in a
  // static.
  static int s_argc = argc;
  AfxInitGuiApp(s_argc, argv);
  CWinApp* app = AfxGetApp();
  if (!app) {
    AfxTrace("No application object\n");
    return 1;
  }
  // Names the program set in its constructor are kept; only unset ones are filled in from the base
  // name of argv[0].
  CString exe = AfxPathBaseName(argv[0]);
  if (!app->m_pszExeName) app->m_pszExeName = Dup(exe);
  if (!app->m_pszAppName) {
    // The title from the string table wins over the executable's name.
    const char* title = AfxLookupString(AFX_IDS_APP_TITLE);
    app->m_pszAppName = Dup(title ? title : exe.c_str());
  }
  // No display name for the toolkit: it would append it to every window's
  // title, and titles read as the program sets them.
  if (!app->m_pszProfileName) app->m_pszProfileName = Dup(exe + ".ini");
  // Arguments are joined with single spaces and no quoting, so "a b" and "c" both end up as "a b
  // c".
  std::string cmdLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  app->m_lpCmdLine = Dup(cmdLine.c_str());
  // On a failed start a created main window is destroyed, and the exit code comes from
  // ExitInstance, as it does after Run.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}
