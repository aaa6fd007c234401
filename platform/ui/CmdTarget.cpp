/*
 * Routes commands through message maps. OnCmdMsg splits the notification code, then walks the map
 * chain from the object's own map through each base map, takes the first entry matching message,
 * code and id range, and either reports that handler or calls it through DispatchCmdMsg, which
 * restores the handler's shape from the entry's nSig. CCmdUI acts on a menu item by position or on
 * a window, and DoUpdate drives an update through OnCmdMsg, optionally disabling items that have
 * no command handler. The wait-cursor calls pass +1, -1 or 0 to one shared counter in
 * AfxWaitCursor.
 */
#include "platform/ui/CmdTarget.h"

#include "platform/ui/Menu.h"
#include "platform/ui/UiPrivate.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root map holds only the terminator and has no base map, so every walk up the chain ends
  // here.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID) {
  // Linear scan up to the AfxSig_end terminator; the first match wins, so an earlier entry shadows
  // a later one for the same id. The id range is inclusive: an entry for 100..105 matches nID 105.
  for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
    if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID) {
      return lpEntry;
    }
  }
  return nullptr;
}

namespace {

// Casts pfn back to the member-function type that nSig names and calls it; the result says whether
// the command counts as handled.
BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig) {
  switch (nSig) {
    case AfxSig_vv:
      (pTarget->*pfn)();
      return TRUE;
    case AfxSig_bv:
      return (pTarget->*AfxFromPmsg<BOOL (CCmdTarget::*)()>(pfn))();
    case AfxSig_vw:
      (pTarget->*AfxFromPmsg<void (CCmdTarget::*)(UINT)>(pfn))(nID);
      return TRUE;
    case AfxSig_bw:
      return (pTarget->*AfxFromPmsg<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
    case AfxSig_cmdui: {
      auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
      // Cleared before the call so that a handler calling ContinueRouting sets it; the update then
      // returns FALSE and counts as unhandled.
      pCmdUI->m_bContinueRouting = FALSE;
      (pTarget->*AfxFromPmsg<void (CCmdTarget::*)(CCmdUI*)>(pfn))(pCmdUI);
      return !pCmdUI->m_bContinueRouting;
    }
    case AfxSig_notify: {
      auto* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      (pTarget->*AfxFromPmsg<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR, pNotify->pResult);
      return TRUE;
    }
    case AfxSig_notifyw: {
      auto* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      (pTarget->*AfxFromPmsg<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR, pNotify->pResult);
      return TRUE;
    }
    case AfxSig_bnotify: {
      auto* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      return (pTarget->*AfxFromPmsg<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR, pNotify->pResult);
    }
    // Shapes not listed, such as the window-message shapes, are not dispatched by command routing
    // and report the command as unhandled.
    default:
      (void)nCode;
      AfxTrace("Command handler of id %u has an unknown shape\n", nID);
      return FALSE;
  }
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT nMsg = 0;
  // CN_UPDATE_COMMAND_UI is all ones and is kept whole. Other codes carry the message in the high
  // word: MAKELONG(code, WM_NOTIFY) gives nMsg WM_NOTIFY and nCode code, while CN_COMMAND or
  // BN_CLICKED has a zero high word and falls to WM_COMMAND below.
  if (static_cast<UINT>(nCode) != CN_UPDATE_COMMAND_UI) {
    nMsg = HIWORD(nCode);
    nCode = LOWORD(nCode);
  }
  if (nMsg == 0) nMsg = WM_COMMAND;
  // The derived class's map is searched first, then each base map, so a derived entry overrides a
  // base entry for the same command.
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    const AFX_MSGMAP_ENTRY* lpEntry = FindMessageEntry(pMap->lpEntries, nMsg, static_cast<UINT>(nCode), nID);
    if (!lpEntry) continue;
    // With pHandlerInfo the handler is only reported, never called; DoUpdate uses this to learn
    // whether a command handler exists.
    if (pHandlerInfo) {
      pHandlerInfo->pTarget = this;
      pHandlerInfo->pmf = lpEntry->pfn;
      return TRUE;
    }
    return DispatchCmdMsg(this, nID, nCode, lpEntry->pfn, pExtra, lpEntry->nSig);
  }
  return FALSE;
}

void CCmdTarget::BeginWaitCursor() { AfxWaitCursor(+1); }

void CCmdTarget::EndWaitCursor() { AfxWaitCursor(-1); }

void CCmdTarget::RestoreWaitCursor() { AfxWaitCursor(0); }

CWaitCursor::CWaitCursor() { AfxWaitCursor(+1); }

CWaitCursor::~CWaitCursor() { AfxWaitCursor(-1); }

void CWaitCursor::Restore() { AfxWaitCursor(0); }

// The base works on a menu item (by position) or on a window.
void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu) {
    if (m_pSubMenu) return;  // popups are left alone
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    m_pOther->EnableWindow(bOn);
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther) {
    // Buttons take BM_SETCHECK; other windows ignore it.
    m_pOther->SendMessage(0x00F1, static_cast<WPARAM>(nCheck), 0);
  }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCTSTR lpszText) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    // The item becomes a plain string item while its other flags, such as checked or grayed, are
    // kept.
    state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  } else if (m_pOther) {
    m_pOther->SetWindowText(lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // separators and invalid ids
  // Reset so that, after routing, it shows whether an update handler called Enable.
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (!bResult) ASSERT(!m_bEnableChanged);
  // Only when no handler set the enable state: the item is enabled exactly when a CN_COMMAND
  // handler exists anywhere on the route.
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(bHandler);
  }
  return bResult;
}
