#pragma once
// Inside the UI layer only: shared helpers of dialogs and controls.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/ui/UiPrivate.h"
#include "platform/ui/WidgetBridge.h"

class QPainter;
class QPixmap;

// One reading for the whole text: UTF-8 when all of it is well-formed UTF-8,
// else Windows-1252 (text in a declared charset is made UTF-8 before, with
// platform/core/Charset.h).
QString AfxTextToQt(const char* psz, int nLength = -1);
inline QString AfxTextToQt(const CString& s) { return AfxTextToQt(s.c_str(), s.GetLength()); }
// Text from Qt goes back as UTF-8.
CString AfxTextFromQt(const QString& s);

// Multi-line text: the platform's CR LF breaks against Qt's '\n'.
QString AfxTextToQtLines(const char* psz);
CString AfxTextFromQtLines(const QString& s);

// Positions in a control's text: the platform counts the bytes of the text
// as GetWindowText returns it (UTF-8, and CR LF for each '\n' when bCrLf);
// Qt counts UTF-16 units. Out-of-range positions are clamped.
int AfxPosFromQt(const QString& text, int nIndex, bool bCrLf);
int AfxPosToQt(const QString& text, int nPos, bool bCrLf);
// The characters of a text as the user sees them: a surrogate pair is one.
int AfxCharCount(const QString& text);

class CWnd;
// Runs a modal window until it ends: the owner is disabled meanwhile, a quit
// arriving during the loop ends it with IDCANCEL (passed on to the outer
// loop), and the window is hidden and destroyed before the owner is active
// again.
void AfxRunModalWindow(CWnd* pWnd, HWND hOwner, BOOL& bEnded, int& nResult);

// Registers the window classes of the standard controls; safe to call
// again. Dialogs and the control classes' Create call it.
void AfxRegisterControlClasses();
void AfxRegisterButtonClass();
void AfxRegisterEditClass();
void AfxRegisterStaticClass();
void AfxRegisterListBoxClass();
void AfxRegisterComboBoxClass();
void AfxRegisterCommonControlClasses();

// The widget to create a control in: the parent window's client widget.
QWidget* AfxControlParentWidget(const CREATESTRUCT& cs);

// Tells the control's parent: WM_COMMAND with the control id and nCode.
void AfxNotifyParent(HWND hCtrl, UINT nCode);
// Sends WM_NOTIFY with code nCode to the parent; fills the header's sender
// fields. Returns the parent's answer.
LRESULT AfxNotifyParentNM(HWND hCtrl, NMHDR* pHdr, UINT nCode);

// The control's widget as its own class, or null.
template <class W>
W* AfxControlWidget(HWND hWnd) {
  return dynamic_cast<W*>(AfxWidgetFromHandle(hWnd));
}

// The style of a window by handle.
DWORD AfxStyleOf(HWND hWnd);

// The painter behind a device context: one made for an owner-drawn
// control's paint event, or what the drawing library reports (it installs
// the lookup). Null when the context cannot be drawn on here.
typedef QPainter* (*AFX_PAINTERFROMDC)(HDC hDC);
void AfxSetPainterFromDC(AFX_PAINTERFROMDC pfn);
QPainter* AfxPainterFromDC(HDC hDC);

// Picture i of an image list; false when there is none.
struct _IMAGELIST;
bool AfxImageListPixmap(_IMAGELIST* himl, int i, QPixmap* pPixmap);

// Images by handle (bitmaps and icons of the drawing library, image lists)
// as Qt pixmaps; the drawing library installs the bitmap side
// (AfxSetImageFromHandle, platform/ui/WidgetBridge.h).
bool AfxImageFromHandle(HANDLE hImage, UINT nType, QPixmap* pPixmap);
// A picture shipped with the program: resources/icons/<name> with the
// extension .png, .bmp, .ico, .gif or .xpm, or a theme icon of that name.
bool AfxLoadResourceImage(const char* pszName, QPixmap* pPixmap);

// While an owner-drawn control's paint event sends WM_DRAWITEM: a paint
// context on the control's widget (so the drawing library's device
// contexts draw there) and a device context over it, when the drawing
// library is present (otherwise DC() is null).
class CControlPaintScope {
 public:
  CControlPaintScope(HWND hWnd, QWidget* pWidget, QPainter* pPainter);
  ~CControlPaintScope();
  CControlPaintScope(const CControlPaintScope&) = delete;
  CControlPaintScope& operator=(const CControlPaintScope&) = delete;
  HDC DC() const { return m_hDC; }

 private:
  HWND m_hWnd;
  AFX_PAINTCONTEXT m_ctx;
  AFX_PAINTCONTEXT* m_pSaved = nullptr;
  HDC m_hDC = nullptr;
};

// Gives a text static its mnemonic's target (the next control that takes
// the focus); null shows the text without the mark.
void AfxSetStaticBuddy(HWND hStatic, HWND hBuddy);

// String lists of list boxes and combo boxes. Positions of nCount items
// whose texts fnText gives.
// Where a sorted list puts s: after every item that is not greater
// (case-insensitive).
int AfxSortedInsertIndex(int nCount, const std::function<QString(int)>& fnText, const QString& s);
// The first item after nStartAfter (-1: from the top), wrapping round, that
// begins with s (bExact: equals s), ignoring case; -1 when none.
int AfxFindListString(int nCount, const std::function<QString(int)>& fnText, int nStartAfter, const QString& s,
                      bool bExact);
// The entries LB_DIR and CB_DIR add, in the order to add them: files
// matching the wildcard ("*.*", "dir/*.txt"), "[subdir]" entries with
// DDL_DIRECTORY, and "[-c-]" for the file system's root with DDL_DRIVES.
// DDL_EXCLUSIVE lists only the kinds named.
QStringList AfxDirectoryEntries(UINT nAttr, const QString& wildcard);

// A window object made by the layer for a window that system code did not
// create itself (a combo box's edit field); it deletes itself when its
// window is destroyed.
template <class Base>
class CAfxOwned : public Base {
 public:
  void PostNcDestroy() override { delete this; }
};

// A window object of the class that fits a control's window class (CEdit
// for "Edit", ...), so that the framework's casts of GetDlgItem's result
// hold; a plain CWnd for other classes.
std::unique_ptr<CWnd> AfxNewControlObject(const char* lpszClassName);

// Creates the controls of a template as children of pParent in file order
// (as a dialog does: list items, limits, mnemonics); their window objects
// go to items, which must outlive the windows.
struct CDlgTemplate;
void AfxCreateDialogControls(CWnd* pParent, const CDlgTemplate& tmpl, std::vector<std::unique_ptr<CWnd>>& items);

// The dialog manager, for dialogs and for windows that act as one
// (property sheets). Child dialogs (WS_CHILD dialogs such as property
// pages) take part in the navigation of the window around them.
CWnd* AfxNextDlgTabItem(const CWnd* pDlg, CWnd* pWndCtl, BOOL bPrevious);
CWnd* AfxNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious);
void AfxGotoDlgCtrl(CWnd* pWndCtrl);
// Tab, arrows, Enter (the default id from DM_GETDEFID) and Esc for pDlg's
// controls; TRUE when the key was taken.
BOOL AfxDialogKeys(CWnd* pDlg, LPMSG lpMsg);
// Registers the window class of dialogs (and property sheets).
void AfxRegisterDialogClass();

// Puts an up-down control at its buddy's edge (UDS_ALIGNRIGHT/LEFT).
void AfxAlignSpinToBuddy(HWND hSpin);
