#pragma once
// CCmdTarget and message maps: each class lists the messages and commands
// it handles between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP; a lookup walks
// the class's map, then its base class's, up to CCmdTarget.
//
//   // in the class:            DECLARE_MESSAGE_MAP()
//   // in the .cpp:
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//     ON_WM_TIMER()
//     ON_MESSAGE(WM_CLIENT_EVENT, OnClientEventMsg)
//     ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
//     ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileOpen)
//   END_MESSAGE_MAP()
//
// Handlers are named without their class (the macros qualify them with the
// map's class, so a handler inherited from a base class works too). The
// window-message entries (ON_MESSAGE, ON_WM_*) are in platform/ui/Wnd.h.

#include <bit>

#include "platform/core/MessageQueue.h"
#include "platform/core/Object.h"
#include "platform/core/WinTypes.h"

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

#define afx_msg

typedef void (CCmdTarget::*AFX_PMSG)();

// Member function pointers of every handler shape are stored in one type and
// restored to their own shape before the call.
template <class F>
inline AFX_PMSG AfxToPmsg(F f) {
  static_assert(sizeof(F) == sizeof(AFX_PMSG));
  return std::bit_cast<AFX_PMSG>(f);
}
template <class F>
inline F AfxFromPmsg(AFX_PMSG p) {
  return std::bit_cast<F>(p);
}

// Handler shapes.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_vv,       // void ()
  AfxSig_bv,       // BOOL ()
  AfxSig_vw,       // void (UINT)
  AfxSig_bw,       // BOOL (UINT)
  AfxSig_lwl,      // LRESULT (WPARAM, LPARAM)
  AfxSig_cmdui,    // void (CCmdUI*)
  AfxSig_cmduiw,   // void (CCmdUI*, UINT)
  AfxSig_notify,   // void (NMHDR*, LRESULT*)
  AfxSig_notifyw,  // void (UINT, NMHDR*, LRESULT*)
  AfxSig_bnotify,  // BOOL (UINT, NMHDR*, LRESULT*)
  AfxSig_is,       // int (LPCREATESTRUCT)
  AfxSig_vp,       // void (UINT_PTR)
  AfxSig_vwii,     // void (UINT, int, int)
  AfxSig_vii,      // void (int, int)
  AfxSig_vwww,     // void (UINT, UINT, UINT)
  AfxSig_vwp,      // void (UINT, CPoint)
  AfxSig_bwsp,     // BOOL (UINT, short, CPoint)
  AfxSig_vW,       // void (CWnd*)
  AfxSig_vwWb,     // void (UINT, CWnd*, BOOL)
  AfxSig_vbWW,     // void (BOOL, CWnd*, CWnd*)
  AfxSig_vwW,      // void (UINT, CWnd*)
  AfxSig_vbw,      // void (BOOL, UINT)
  AfxSig_vb,       // void (BOOL)
  AfxSig_vs,       // void (LPCTSTR)
  AfxSig_vws,      // void (UINT, LPCTSTR)
  AfxSig_vwwh,     // void (UINT, UINT, HMENU)
  AfxSig_vMINMAX,  // void (MINMAXINFO*)
  AfxSig_vMwb,     // void (CMenu*, UINT, BOOL)
  AfxSig_vwwS,     // void (UINT, UINT, CScrollBar*)
  AfxSig_bWww,     // BOOL (CWnd*, UINT, UINT)
  AfxSig_vOWNER,   // void (int, LPDRAWITEMSTRUCT)
  AfxSig_vMEASURE, // void (int, LPMEASUREITEMSTRUCT)
  AfxSig_bD,       // BOOL (CDC*)
  AfxSig_hDWw,     // HBRUSH (CDC*, CWnd*, UINT)
  AfxSig_vWp,      // void (CWnd*, CPoint)
  AfxSig_iwWw,     // int (CWnd*, UINT, UINT)  (mouse activate)
  AfxSig_vPOS,     // void (WINDOWPOS*)
  AfxSig_vwl,      // void (UINT, LPARAM) (kept for private uses)
  AfxSig_vh,       // void (HDROP)
  AfxSig_wv,       // UINT ()
  AfxSig_vMDI,     // void (BOOL, CWnd*, CWnd*)  (WM_MDIACTIVATE)
};

// Command notification codes of OnCmdMsg.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define CN_NOTIFY 0x004E  // combined as MAKELONG(code, WM_NOTIFY)

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message, WM_COMMAND or WM_NOTIFY; 0xC000 for a registered message
  UINT nCode;     // control or command notification code
  UINT nID;       // control or command id (0 for window messages)
  UINT nLastID;   // last id of a range
  UINT_PTR nSig;  // handler shape, or the address of a registered message's number
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled by OnCmdMsg when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

// What OnCmdMsg receives as pExtra for WM_NOTIFY.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  virtual const AFX_MSGMAP* GetMessageMap() const; \
                                                   \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                  \
    using ThisClass [[maybe_unused]] = theClass;                                     \
    using TheBaseClass = baseClass;                                                  \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0 }                                                       \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// Commands (menu items, accelerators, toolbar buttons) and their update.
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSig_vv, AfxToPmsg(static_cast<void (CCmdTarget::*)()>(&ThisClass::memberFxn))},
#define ON_COMMAND_EX(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSig_bw, AfxToPmsg(static_cast<BOOL (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn))},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast), AfxSig_vw, AfxToPmsg(static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn))},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast), AfxSig_bw, AfxToPmsg(static_cast<BOOL (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn))},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                     \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(id), AfxSig_cmdui, \
   AfxToPmsg(static_cast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::memberFxn))},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)           \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(idLast), AfxSig_cmdui, \
   AfxToPmsg(static_cast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::memberFxn))},

// Control notifications that arrive as WM_COMMAND (BN_CLICKED, EN_CHANGE...).
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_vv, AfxToPmsg(static_cast<void (CCmdTarget::*)()>(&ThisClass::memberFxn))},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_vw, AfxToPmsg(static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn))},

// Control notifications that arrive as WM_NOTIFY.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                            \
  {WM_NOTIFY, (UINT)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_notify, \
   AfxToPmsg(static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn))},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                   \
  {WM_NOTIFY, (UINT)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_notifyw, \
   AfxToPmsg(static_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(&ThisClass::memberFxn))},

// The object that receives commands. Windows, documents, templates and the
// application derive from it.
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Routes a command (nCode CN_COMMAND or a control notification),
  // its update (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI*) or a WM_NOTIFY
  // (nCode MAKELONG(code, WM_NOTIFY), pExtra an AFX_NOTIFY*) through the
  // message map. With pHandlerInfo it only tells whether a handler exists.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The wait cursor, counted: each Begin needs an End.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // The object's message map (the chain starts here).
  const AFX_MSGMAP* GetMessageMapOf() const { return GetMessageMap(); }

  // Finds the entry for nMsg/nCode/nID in lpEntries, or null.
  static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntries, UINT nMsg, UINT nCode, UINT nID);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The state of one user-interface item (menu item, toolbar button, status
// pane) while its update handler runs. The base class works on menus and on
// a window (m_pOther); bars and tests derive their own.
// The wait cursor for as long as the object lives (the framework's
// CWaitCursor): shown when it is made, removed when it goes, so an early
// return or an exception never leaves it on. Counted with the
// Begin/EndWaitCursor calls of command targets.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  // Shows it again after something (a message box) replaced it.
  void Restore();
};

// Test seams: how many wait-cursor requests are open now, and how often the
// cursor has been turned on (from none open to one) since the process began.
int AfxGetWaitCursorDepth();
int AfxGetWaitCursorShowCount();

class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CWnd* m_pOther = nullptr;
  CMenu* m_pParentMenu = nullptr;
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  CCmdUI() = default;
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCTSTR lpszText);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks pTarget's routing for an update handler. Without one, the item is
  // disabled when bDisableIfNoHndler is set and no command handler exists.
  // Returns TRUE when an update handler ran.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};
