/*
 * Emulates the Win32 menu, accelerator, cursor and icon handle APIs on top of Qt. Menu and
 * accelerator handles are heap objects recorded in never-freed live sets, so every API call first
 * checks membership and rejects freed or unknown pointers. A menu handle owns a tree of items
 * whose popups are child handles, and CMenu wrappers attach to those handles. QMenuBar and QMenu
 * widgets are rebuilt from the handles and talk back to the owner window with WM_INITMENUPOPUP,
 * WM_MENUSELECT and WM_COMMAND. Cursors and icons share one handle type, and loaded ones are
 * cached for the life of the process.
 */
#include "platform/ui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMainWindow>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/ui/MenuPrivate.h"
#include "platform/ui/ResourceText.h"
#include "platform/ui/UiPrivate.h"
#include "platform/ui/WndClasses.h"

namespace {

// Never destroyed: menus held by objects that go at exit (the application's
// document templates) are destroyed after every function's statics.
std::set<HMENU>& LiveMenus() {
  static auto* menus = new std::set<HMENU>;
  return *menus;
}

// Every new handle enters the live set at once, so IsMenu accepts it from creation until FreeMenu.
HMENU NewMenu(bool popup) {
  auto* m = new HMENU__;
  m->bPopup = popup;
  LiveMenus().insert(m);
  return m;
}

void FreeMenu(HMENU h) {
  // Erasing first makes a second free of the same handle a no-op. It also means that when delete
  // runs the temporary wrapper's destructor, that wrapper finds the handle no longer live and does
  // not free it again.
  if (!LiveMenus().erase(h)) return;
  for (MenuItem& item : h->items) {
    if (item.hSub) FreeMenu(item.hSub);
  }
  // Any permanent CMenu still attached is left with a null handle instead of a dangling one.
  if (h->pWrapper) h->pWrapper->m_hMenu = nullptr;
  delete h;
}

// Finds an item by command (searching popups too) or by position.
MenuItem* FindItem(HMENU h, UINT nID, UINT nFlags, HMENU* pOwner = nullptr, int* pIndex = nullptr) {
  // By command, the search is depth-first: the items of a popup are searched right after that
  // popup's entry and before later siblings. Popup entries and separators never match a command
  // id. pOwner and pIndex receive the menu that directly holds the match, which may be a nested
  // popup rather than h.
  if (!IsMenu(h)) return nullptr;
  if (nFlags & MF_BYPOSITION) {
    if (nID >= h->items.size()) return nullptr;
    if (pOwner) *pOwner = h;
    if (pIndex) *pIndex = static_cast<int>(nID);
    return &h->items[nID];
  }
  for (size_t i = 0; i < h->items.size(); ++i) {
    MenuItem& item = h->items[i];
    if (!item.hSub && !(item.nFlags & MF_SEPARATOR) && item.nID == nID) {
      if (pOwner) *pOwner = h;
      if (pIndex) *pIndex = static_cast<int>(i);
      return &item;
    }
    if (item.hSub) {
      if (MenuItem* found = FindItem(item.hSub, nID, nFlags, pOwner, pIndex)) return found;
    }
  }
  return nullptr;
}

MenuItem MakeItem(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  MenuItem item;
  // Only display-state bits are kept, so selector bits such as MF_BYPOSITION passed by callers
  // never end up stored in the item.
  item.nFlags = nFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_OWNERDRAW |
                          MF_MENUBARBREAK | MF_MENUBREAK | MF_DEFAULT | MF_RADIOCHECK | MF_HELP);
  if (nFlags & MF_POPUP) {
    // For a popup, the id argument carries the child menu handle. The item then owns it: FreeMenu,
    // DeleteMenu and ModifyMenu free it along with the item.
    item.hSub = reinterpret_cast<HMENU>(nIDNewItem);
  } else if (!(nFlags & MF_SEPARATOR)) {
    item.nID = static_cast<UINT>(nIDNewItem);
  }
  // Owner-drawn items keep the pointer argument as item data and get no text.
  if (nFlags & MF_OWNERDRAW) item.itemData = reinterpret_cast<UINT_PTR>(lpszNewItem);
  else if (lpszNewItem && !(nFlags & MF_SEPARATOR)) item.strText = lpszNewItem;
  return item;
}

// Parses a menu resource recursively. i is shared across all levels, so each nested call leaves i
// just past the END of its popup. An END succeeds only below the top level (depth > 0); running
// out of lines succeeds only at depth 0, so a popup left unclosed makes the whole parse fail.
bool ParseMenu(const QList<CResourceLine>& lines, qsizetype& i, HMENU into, int depth) {
  while (i < lines.size()) {
    const CResourceLine& line = lines[i++];
    const QByteArray& kw = line.tokens[0];
    // Block-opening keywords carry no data and are skipped at any depth.
    if (kw == "BEGIN" || kw == "{" || kw == "MENU") continue;
    if (kw == "END" || kw == "}") return depth > 0;
    UINT flags = 0;
    // Reads the trailing option words starting at token 'from'. Any unknown word makes the line
    // malformed.
    auto readFlags = [&](qsizetype from) {
      for (qsizetype t = from; t < line.tokens.size(); ++t) {
        const QByteArray& f = line.tokens[t];
        if (f == "GRAYED") flags |= MF_GRAYED;
        else if (f == "INACTIVE") flags |= MF_DISABLED;
        else if (f == "CHECKED") flags |= MF_CHECKED;
        else if (f == "MENUBARBREAK") flags |= MF_MENUBARBREAK;
        else if (f == "MENUBREAK") flags |= MF_MENUBREAK;
        else if (f == "HELP") flags |= MF_HELP;
        else return false;
      }
      return true;
    };
    if (kw == "POPUP") {
      // A POPUP needs a quoted title as its second token. Its child menu is attached before the
      // child is parsed, so a failed parse still leaves the child in the tree for FreeMenu to
      // reclaim.
      if (line.tokens.size() < 2 || !line.quoted[1] || !readFlags(2)) return false;
      HMENU sub = NewMenu(true);
      into->items.push_back(MakeItem(flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), line.tokens[1].constData()));
      if (!ParseMenu(lines, i, sub, depth + 1)) return false;
    } else if (kw == "MENUITEM") {
      // Only the exact two-token form is a separator. Anything else must be a quoted title, a
      // numeric id and optional flags.
      if (line.tokens.size() == 2 && line.tokens[1] == "SEPARATOR") {
        into->items.push_back(MakeItem(MF_SEPARATOR, 0, nullptr));
        continue;
      }
      UINT id = 0;
      if (line.tokens.size() < 3 || !line.quoted[1] || !AfxResourceNumber(line.tokens[2], &id) || !readFlags(3)) {
        return false;
      }
      into->items.push_back(MakeItem(flags, id, line.tokens[1].constData()));
    } else {
      return false;
    }
  }
  return depth == 0;
}

// The item of a QMenu that WM_MENUSELECT last named, plus one (0: none).
constexpr const char kHiliteProperty[] = "wendaroHilite";

// The Qt side of a menu: a QMenu rebuilt from the handle each time it opens.
void FillQMenu(QMenu* qm, HMENU h, HWND hWndOwner);

// Builds one QAction for a command item. The action keeps only the item's id, its owning menu
// handle and the window, never a pointer into the item vector, which later edits may reallocate.
QAction* MakeAction(QObject* parent, const MenuItem& item, HMENU hOwnerMenu, HWND hWndOwner) {
  auto* a = new QAction(AfxUiText(item.strText), parent);
  // Grayed and disabled both map to a disabled action.
  a->setEnabled(!(item.nFlags & (MF_GRAYED | MF_DISABLED)));
  if (item.nFlags & MF_CHECKED) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  UINT id = item.nID;
  // The command is posted, so it is handled after the menu closes. The window is checked when the
  // action fires because the action can outlive it.
  QObject::connect(a, &QAction::triggered, a, [hWndOwner, id] {
    if (IsWindow(hWndOwner)) ::PostMessage(hWndOwner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  });
  QObject::connect(a, &QAction::hovered, a, [a, hWndOwner, id, hOwnerMenu] {
    // The toolkit tells of every move over the item; WM_MENUSELECT goes
    // when the highlight moves to another item.
    if (QObject* menu = a->parent()) {
      // The property holds id + 1 so that 0 can mean no highlight. For example, hovering the item
      // with id 0 stores 1; moving within it again finds 1 and sends nothing.
      if (menu->property(kHiliteProperty).toUInt() == id + 1) return;
      menu->setProperty(kHiliteProperty, id + 1);
    }
    if (IsWindow(hWndOwner)) {
      ::SendMessage(hWndOwner, WM_MENUSELECT, MAKEWPARAM(id, MF_HILITE), reinterpret_cast<LPARAM>(hOwnerMenu));
    }
  });
  return a;
}

void AddPopup(QWidget* container, QMenu* qm, HMENU hParent, int index, HWND hWndOwner) {
  HMENU hSub = hParent->items[index].hSub;
  // index is the popup's position in its parent menu and is passed as the low word of
  // WM_INITMENUPOPUP.
  QObject::connect(qm, &QMenu::aboutToShow, qm, [qm, hSub, hParent, index, hWndOwner] {
    if (!IsMenu(hSub) || !IsWindow(hWndOwner)) return;
    ::SendMessage(hWndOwner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hSub), MAKELPARAM(index, FALSE));
    (void)hParent;
    // The owner's handler may have edited or destroyed the menu, so the handle is checked again
    // before the QMenu is rebuilt from it.
    if (IsMenu(hSub)) FillQMenu(qm, hSub, hWndOwner);
  });
  QObject::connect(qm, &QMenu::aboutToHide, qm, [hWndOwner] {
    // The menu closed: flags 0xFFFF and no menu.
    if (IsWindow(hWndOwner)) ::SendMessage(hWndOwner, WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
  });
  (void)container;
}

void FillQMenu(QMenu* qm, HMENU h, HWND hWndOwner) {
  // Rebuilds from scratch on each call, so the widget always reflects the handle's current items
  // and flags, and any remembered highlight is reset.
  qm->clear();
  qm->setProperty(kHiliteProperty, 0u);
  for (size_t i = 0; i < h->items.size(); ++i) {
    const MenuItem& item = h->items[i];
    if (item.nFlags & MF_SEPARATOR) {
      qm->addSeparator();
    } else if (item.hSub) {
      // Each submenu gets its own aboutToShow hook, so nested popups are refreshed from their own
      // handles when they open.
      QMenu* sub = qm->addMenu(AfxUiText(item.strText));
      sub->setEnabled(!(item.nFlags & (MF_GRAYED | MF_DISABLED)));
      AddPopup(qm, sub, h, static_cast<int>(i), hWndOwner);
      // Fill once now so keyboard navigation finds the items.
      FillQMenu(sub, item.hSub, hWndOwner);
    } else {
      qm->addAction(MakeAction(qm, item, h, hWndOwner));
    }
  }
}

// When set, the script replaces the interactive popup in TrackPopupMenu and returns the chosen
// command id, with 0 meaning nothing chosen.
std::function<UINT(HMENU)>& TrackScript() {
  static std::function<UINT(HMENU)> script;
  return script;
}

}  // namespace

// Passing an empty function restores the interactive popup.
void AfxSetTrackPopupScript(std::function<UINT(HMENU hMenu)> fn) { TrackScript() = std::move(fn); }

CMenu* AfxMenuFromHandle(HMENU hMenu) { return CMenu::FromHandle(hMenu); }

QMenuBar* AfxMenuBarOf(HWND hWnd) {
  // Only a window whose widget is a QMainWindow has a menu bar; other windows yield nullptr.
  auto* main = qobject_cast<QMainWindow*>(AfxWidgetFromHandle(hWnd));
  return main ? main->menuBar() : nullptr;
}

// Rebuilds the bar from the window's menu handle. It is cleared first, so a null or freed handle
// leaves an empty bar.
void AfxBuildMenuBar(HWND hWnd) {
  QMenuBar* bar = AfxMenuBarOf(hWnd);
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  if (!bar || !impl) return;
  bar->clear();
  HMENU h = impl->m_hMenu;
  if (!IsMenu(h)) return;
  for (size_t i = 0; i < h->items.size(); ++i) {
    const MenuItem& item = h->items[i];
    // Separators have no place on a bar and are dropped at the top level only.
    if (item.nFlags & MF_SEPARATOR) continue;
    if (item.hSub) {
      QMenu* qm = bar->addMenu(AfxUiText(item.strText));
      qm->setEnabled(!(item.nFlags & (MF_GRAYED | MF_DISABLED)));
      AddPopup(bar, qm, h, static_cast<int>(i), hWnd);
      FillQMenu(qm, item.hSub, hWnd);
    } else {
      bar->addAction(MakeAction(bar, item, h, hWnd));
    }
  }
}

CString AfxDumpMenuBar(HWND hWnd) {
  QMenuBar* bar = AfxMenuBarOf(hWnd);
  CString out;
  if (!bar) return out;
  // Joins the bar's visible titles with '|', e.g. "File|Edit|Help".
  for (QAction* a : bar->actions()) {
    if (!out.IsEmpty()) out += "|";
    out += AfxUiTextBack(a->text());
  }
  return out;
}

CMenu::~CMenu() { DestroyMenu(); }

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }

BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

// A failed load yields a null handle, which Attach rejects, so the call returns FALSE.
BOOL CMenu::LoadMenu(UINT nIDResource) { return Attach(::LoadMenu(nullptr, MAKEINTRESOURCE(nIDResource))); }

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) { return Attach(::LoadMenu(nullptr, lpszResourceName)); }

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detaches first, so this wrapper no longer refers to the handle once it is freed.
  return ::DestroyMenu(Detach());
}

// A handle has at most one permanent wrapper. Attaching takes it over and clears the previous
// wrapper's handle, so only one CMenu destroys it.
BOOL CMenu::Attach(HMENU hMenu) {
  if (!IsMenu(hMenu)) return FALSE;
  ASSERT(!m_hMenu);
  m_hMenu = hMenu;
  if (hMenu->pWrapper && hMenu->pWrapper != this) hMenu->pWrapper->m_hMenu = nullptr;
  hMenu->pWrapper = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  // The handle's link is cleared only if it still points here; another CMenu may have taken it
  // over by then.
  if (IsMenu(h) && h->pWrapper == this) h->pWrapper = nullptr;
  return h;
}

HMENU CMenu::GetSafeHmenu() const {
  const void* volatile self = this;
  return self ? m_hMenu : nullptr;
}

// Returns the permanent wrapper if one is attached. Otherwise it returns a temporary wrapper owned
// by the handle, created on first request and freed with the handle, so the pointer stays valid
// only as long as the handle.
CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!IsMenu(hMenu)) return nullptr;
  if (hMenu->pWrapper) return hMenu->pWrapper;
  if (!hMenu->tempWrapper) {
    hMenu->tempWrapper = std::make_unique<CMenu>();
    hMenu->tempWrapper->m_hMenu = hMenu;
  }
  return hMenu->tempWrapper.get();
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
  return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }

// With MF_BYPOSITION in nFlags, the range is read as positions instead of command ids. Ids missing
// from the range are skipped, and every item found loses its check before only nIDItem gets the
// radio check.
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
  if (!IsMenu(m_hMenu)) return FALSE;
  for (UINT id = nIDFirst; id <= nIDLast; ++id) {
    MenuItem* item = FindItem(m_hMenu, id, nFlags);
    if (!item) continue;
    item->nFlags &= ~MF_CHECKED;
    if (id == nIDItem) item->nFlags |= MF_CHECKED | MF_RADIOCHECK;
  }
  return TRUE;
}

UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }

UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // A missing item yields an empty string and a length of 0.
  MenuItem* item = FindItem(m_hMenu, nIDItem, nFlags);
  rString = item ? item->strText : CString();
  return rString.GetLength();
}

// For a position that holds no popup, the handle is null and so the result is nullptr.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

HMENU CreateMenu() { return NewMenu(false); }

HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU hMenu) {
  if (!IsMenu(hMenu)) return FALSE;
  FreeMenu(hMenu);
  return TRUE;
}

// Validity means membership in the live set, so a freed handle reads as invalid even if its memory
// is reused.
BOOL IsMenu(HMENU hMenu) { return hMenu && LiveMenus().count(hMenu); }

HMENU LoadMenu(HINSTANCE, LPCSTR lpMenuName) {
  QByteArray text;
  if (!AfxReadResource("menus", lpMenuName, ".txt", &text)) return nullptr;
  return AfxLoadMenuFromText(text.constData());
}

HMENU AfxLoadMenuFromText(LPCSTR lpszText) {
  // A null text parses as empty, which gives an empty but valid menu.
  QByteArray text(lpszText ? lpszText : "");
  QList<CResourceLine> lines = AfxTokenizeResource(text);
  HMENU h = NewMenu(false);
  qsizetype i = 0;
  if (!ParseMenu(lines, i, h, 0)) {
    // Reports the line of the last token line consumed, which is where parsing stopped; 0 if
    // nothing was read.
    AfxTrace("Malformed menu resource near line %d\n", i > 0 && i <= lines.size() ? lines[i - 1].nLine : 0);
    FreeMenu(h);
    return nullptr;
  }
  return h;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  // Positions beyond the end, or a command item, yield nullptr.
  if (!IsMenu(hMenu) || nPos < 0 || static_cast<size_t>(nPos) >= hMenu->items.size()) return nullptr;
  return hMenu->items[nPos].hSub;
}

int GetMenuItemCount(HMENU hMenu) { return IsMenu(hMenu) ? static_cast<int>(hMenu->items.size()) : -1; }

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  // The all-ones value marks a bad position or a popup; separators read as 0.
  if (!IsMenu(hMenu) || nPos < 0 || static_cast<size_t>(nPos) >= hMenu->items.size()) return 0xFFFFFFFF;
  const MenuItem& item = hMenu->items[nPos];
  if (item.hSub) return 0xFFFFFFFF;
  return (item.nFlags & MF_SEPARATOR) ? 0 : item.nID;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  MenuItem* item = FindItem(hMenu, uId, uFlags);
  if (!item) return 0xFFFFFFFF;
  UINT state = item->nFlags & ~MF_POPUP;
  // For a popup, the child's item count goes in the high bits over the low byte of flags. For
  // example, a grayed popup with 3 items gives (3 << 8) | MF_GRAYED | MF_POPUP.
  if (item->hSub) state = (static_cast<UINT>(item->hSub->items.size()) << 8) | (state & 0xFF) | MF_POPUP;
  return state;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int nMaxCount, UINT uFlag) {
  MenuItem* item = FindItem(hMenu, uIDItem, uFlag);
  if (!item) return 0;
  int n = item->strText.GetLength();
  // With no buffer, only the length is reported.
  if (!lpString || nMaxCount <= 0) return n;
  // Text is cut to leave room for the terminator. For example, 10 characters into a buffer of 5
  // copies 4 and returns 4.
  n = std::min(n, nMaxCount - 1);
  std::memcpy(lpString, item->strText.c_str(), n);
  lpString[n] = '\0';
  return n;
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  if (!IsMenu(hMenu)) return FALSE;
  hMenu->items.push_back(MakeItem(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  if (!IsMenu(hMenu)) return FALSE;
  HMENU owner = hMenu;
  // By position, an index past the end appends the item.
  int index = static_cast<int>(hMenu->items.size());
  if ((uFlags & MF_BYPOSITION)) {
    if (uPosition < hMenu->items.size()) index = static_cast<int>(uPosition);
  } else if (!FindItem(hMenu, uPosition, MF_BYCOMMAND, &owner, &index)) {
    return FALSE;
  }
  owner->items.insert(owner->items.begin() + index, MakeItem(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  MenuItem* item = FindItem(hMnu, uPosition, uFlags);
  if (!item) return FALSE;
  // The item is replaced whole, so its old flags and text do not carry over.
  HMENU oldSub = item->hSub;
  *item = MakeItem(uFlags, uIDNewItem, lpNewItem);
  // The old child menu is freed unless the new item reuses the same handle.
  if (oldSub && oldSub != item->hSub) FreeMenu(oldSub);
  return TRUE;
}

// Unlike DeleteMenu, the child menu of a removed popup is not freed and stays live for the caller
// to reuse or destroy.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  HMENU owner = nullptr;
  int index = -1;
  if (!FindItem(hMenu, uPosition, uFlags, &owner, &index)) return FALSE;
  owner->items.erase(owner->items.begin() + index);
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  HMENU owner = nullptr;
  int index = -1;
  if (!FindItem(hMenu, uPosition, uFlags, &owner, &index)) return FALSE;
  HMENU sub = owner->items[index].hSub;
  owner->items.erase(owner->items.begin() + index);
  // The entry is erased before its child is freed, so the tree never holds a freed handle.
  if (sub) FreeMenu(sub);
  return TRUE;
}

UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  // uEnable does two jobs: its MF_BYPOSITION bit selects the lookup mode, and its grayed and
  // disabled bits become the new state. The previous state bits are returned.
  MenuItem* item = FindItem(hMenu, uIDEnableItem, uEnable);
  if (!item) return 0xFFFFFFFF;
  UINT old = item->nFlags & (MF_GRAYED | MF_DISABLED);
  item->nFlags = (item->nFlags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  // As with EnableMenuItem, uCheck both selects the lookup mode and gives the new check bit; the
  // old check bit is returned.
  MenuItem* item = FindItem(hMenu, uIDCheckItem, uCheck);
  if (!item) return 0xFFFFFFFF;
  DWORD old = item->nFlags & MF_CHECKED;
  item->nFlags = (item->nFlags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return old;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, LPCRECT) {
  if (!IsMenu(hMenu)) return FALSE;
  // Lets the window update the menu before it is shown or handed to the script.
  if (IsWindow(hWnd)) ::SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, FALSE));
  UINT chosen = 0;
  if (TrackScript()) {
    chosen = TrackScript()(hMenu);
  } else if (AfxHaveWidgets()) {
    QMenu qm;
    // A null owner means the actions report nothing to a window themselves; the choice is read
    // back through the ids map below.
    FillQMenu(&qm, hMenu, nullptr);
    std::map<QAction*, UINT> ids;
    // FillQMenu adds exactly one action per item, separators included, so actions and items are
    // walked in step by index and each command action is mapped to its id.
    std::function<void(QMenu*, HMENU)> collect = [&](QMenu* m, HMENU h) {
      QList<QAction*> actions = m->actions();
      for (qsizetype i = 0, k = 0; i < actions.size() && static_cast<size_t>(k) < h->items.size(); ++i, ++k) {
        const MenuItem& item = h->items[k];
        if (item.hSub && actions[i]->menu()) collect(actions[i]->menu(), item.hSub);
        else ids[actions[i]] = item.nID;
      }
    };
    collect(&qm, hMenu);
    if (QAction* a = qm.exec(QPoint(x, y))) chosen = ids[a];
  }
  // With TPM_RETURNCMD the id itself is returned (0 if nothing was chosen) and no command is
  // posted.
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && IsWindow(hWnd)) ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

HMENU GetMenu(HWND hWnd) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  return impl && IsMenu(impl->m_hMenu) ? impl->m_hMenu : nullptr;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  // A null menu is allowed and clears the bar; a non-null handle must be live. The previous menu
  // is not freed.
  if (!impl || (hMenu && !IsMenu(hMenu))) return FALSE;
  impl->m_hMenu = hMenu;
  AfxBuildMenuBar(hWnd);
  return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
  if (!IsWindow(hWnd)) return FALSE;
  AfxBuildMenuBar(hWnd);
  return TRUE;
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }

void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

// No system menu exists on this platform.
CMenu* CWnd::GetSystemMenu(BOOL) const { return nullptr; }

// Accelerators.

struct HACCEL__ {
  // A private copy of the entries; the caller's array is not kept.
  std::vector<ACCEL> entries;
};

namespace {

// Never destroyed, as the live menus.
std::set<HACCEL>& LiveAccels() {
  static auto* tables = new std::set<HACCEL>;
  return *tables;
}

const std::map<QByteArray, WORD>& VirtualKeyNames() {
  static const std::map<QByteArray, WORD> names = {
      {"VK_BACK", VK_BACK},     {"VK_TAB", VK_TAB},       {"VK_RETURN", VK_RETURN}, {"VK_ESCAPE", VK_ESCAPE},
      {"VK_SPACE", VK_SPACE},   {"VK_PRIOR", VK_PRIOR},   {"VK_NEXT", VK_NEXT},     {"VK_END", VK_END},
      {"VK_HOME", VK_HOME},     {"VK_LEFT", VK_LEFT},     {"VK_UP", VK_UP},         {"VK_RIGHT", VK_RIGHT},
      {"VK_DOWN", VK_DOWN},     {"VK_INSERT", VK_INSERT}, {"VK_DELETE", VK_DELETE}, {"VK_HELP", VK_HELP},
      {"VK_F1", VK_F1},         {"VK_F2", VK_F2},         {"VK_F3", VK_F3},         {"VK_F4", VK_F4},
      {"VK_F5", VK_F5},         {"VK_F6", VK_F6},         {"VK_F7", VK_F7},         {"VK_F8", VK_F8},
      {"VK_F9", VK_F9},         {"VK_F10", VK_F10},       {"VK_F11", VK_F11},       {"VK_F12", VK_F12},
      {"VK_ADD", VK_ADD},       {"VK_SUBTRACT", VK_SUBTRACT}, {"VK_CANCEL", VK_CANCEL},
  };
  return names;
}

// A line is: key, command id, then option words. A quoted key is a character and an unquoted key
// is a VK_ name or a number. Any unknown word rejects the line.
bool ParseAccel(const CResourceLine& line, ACCEL* out) {
  if (line.tokens.size() < 2) return false;
  ACCEL a{0, 0, 0};
  const QByteArray& key = line.tokens[0];
  UINT cmd = 0;
  if (!AfxResourceNumber(line.tokens[1], &cmd)) return false;
  // The id is cut to 16 bits to fit ACCEL.
  a.cmd = static_cast<WORD>(cmd);
  bool virt = false;
  for (qsizetype t = 2; t < line.tokens.size(); ++t) {
    const QByteArray& f = line.tokens[t];
    if (f == "VIRTKEY") virt = true;
    else if (f == "ASCII") virt = false;
    else if (f == "SHIFT") a.fVirt |= FSHIFT;
    else if (f == "CONTROL") a.fVirt |= FCONTROL;
    else if (f == "ALT") a.fVirt |= FALT;
    else if (f == "NOINVERT") a.fVirt |= FNOINVERT;
    else return false;
  }
  if (line.quoted[0]) {
    // The "^x" form ignores ASCII and VIRTKEY words but keeps any SHIFT or ALT. For example, "^s"
    // becomes key 'S' with FVIRTKEY | FCONTROL.
    if (key.size() == 2 && key[0] == '^') {
      // "^X": the key with Control.
      char c = static_cast<char>(toupper(static_cast<unsigned char>(key[1])));
      a.key = static_cast<WORD>(c);
      a.fVirt |= FVIRTKEY | FCONTROL;
      *out = a;
      return true;
    }
    if (key.size() != 1) return false;
    char c = key[0];
    // As a virtual key, a letter is matched against key-down codes in upper case. As ASCII, it is
    // matched against character messages exactly as written.
    if (virt) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    a.key = static_cast<WORD>(static_cast<unsigned char>(c));
  } else {
    auto it = VirtualKeyNames().find(key);
    UINT code = 0;
    if (it != VirtualKeyNames().end()) code = it->second;
    else if (!AfxResourceNumber(key, &code)) return false;
    a.key = static_cast<WORD>(code);
    // Named or numeric keys are always virtual, whatever ASCII word precedes them.
    virt = true;
  }
  if (virt) a.fVirt |= FVIRTKEY;
  *out = a;
  return true;
}

}  // namespace

HACCEL LoadAccelerators(HINSTANCE, LPCSTR lpTableName) {
  QByteArray text;
  if (!AfxReadResource("accelerators", lpTableName, ".txt", &text)) return nullptr;
  return AfxLoadAcceleratorsFromText(text.constData());
}

HACCEL AfxLoadAcceleratorsFromText(LPCSTR lpszText) {
  QByteArray text(lpszText ? lpszText : "");
  std::vector<ACCEL> entries;
  // A single malformed line rejects the whole table; empty text gives a valid empty table.
  for (const CResourceLine& line : AfxTokenizeResource(text)) {
    ACCEL a;
    if (!ParseAccel(line, &a)) {
      AfxTrace("Malformed accelerator at line %d\n", line.nLine);
      return nullptr;
    }
    entries.push_back(a);
  }
  return CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}

HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel) {
  auto* h = new HACCEL__;
  // A null array or a count of zero or less gives an empty table.
  if (paccel && cAccel > 0) h->entries.assign(paccel, paccel + cAccel);
  LiveAccels().insert(h);
  return h;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
  if (!LiveAccels().erase(hAccel)) return FALSE;
  delete hAccel;
  return TRUE;
}

int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
  if (!LiveAccels().count(hAccelSrc)) return 0;
  int n = static_cast<int>(hAccelSrc->entries.size());
  // Without a destination, only the entry count is reported.
  if (!lpAccelDst) return n;
  n = std::min(n, cAccelEntries);
  std::copy_n(hAccelSrc->entries.begin(), n, lpAccelDst);
  return n;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
  if (!lpMsg || !LiveAccels().count(hAccTable) || !IsWindow(hWnd)) return 0;
  // A window disabled by a modal dialog over it takes no commands.
  if (!IsWindowEnabled(hWnd)) return 0;
  UINT m = lpMsg->message;
  // Virtual-key entries match only key-down messages and character entries only character
  // messages.
  bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool chr = m == WM_CHAR || m == WM_SYSCHAR;
  if (!keyDown && !chr) return 0;
  BYTE mods = 0;
  if (GetKeyState(VK_SHIFT) < 0) mods |= FSHIFT;
  if (GetKeyState(VK_CONTROL) < 0) mods |= FCONTROL;
  // A system message implies Alt even if the key state does not show it.
  if (GetKeyState(VK_MENU) < 0 || m == WM_SYSKEYDOWN || m == WM_SYSCHAR) mods |= FALT;
  for (const ACCEL& a : hAccTable->entries) {
    bool virt = (a.fVirt & FVIRTKEY) != 0;
    // Entries are tried in table order and the first match wins.
    if (virt != keyDown || a.key != lpMsg->wParam) continue;
    // Virtual entries need the exact Shift, Control and Alt set. For example, Control+S matches
    // only an entry with FCONTROL alone, not one with FCONTROL | FSHIFT.
    if (virt && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods) continue;
    // Character entries compare only the Alt state, since Shift and Control already shape the
    // character.
    if (!virt && ((a.fVirt & FALT) != 0) != ((mods & FALT) != 0)) continue;
    ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

// Cursors and icons.

struct HICON__ {
  // One handle type serves both icons and cursors; isCursor says whether cursor is meaningful.
  QIcon icon;
  QCursor cursor;
  bool isCursor = false;
  bool isExtracted = false;  // made by ExtractIcon, freed by DestroyIcon
};

namespace {

// The handle last passed to SetCursor, returned by GetCursor whether or not it could be applied.
HCURSOR g_hCursor = nullptr;

HCURSOR ShapeCursor(Qt::CursorShape shape) {
  // Shared for the life of the process, and never destroyed (a leak
  // checker sees them held to the end).
  static auto& cache = *new std::map<int, HCURSOR>;
  // One handle per shape, so repeated loads of the same shape return the same pointer.
  HCURSOR& h = cache[shape];
  if (!h) {
    h = new HICON__;
    h->cursor = QCursor(shape);
    h->isCursor = true;
  }
  return h;
}

bool ShapeByName(const QByteArray& name, Qt::CursorShape* shape) {
  static const std::map<QByteArray, Qt::CursorShape> names = {
      {"arrow", Qt::ArrowCursor},   {"ibeam", Qt::IBeamCursor},     {"wait", Qt::WaitCursor},
      {"cross", Qt::CrossCursor},   {"hand", Qt::PointingHandCursor}, {"sizewe", Qt::SizeHorCursor},
      {"sizens", Qt::SizeVerCursor}, {"sizeall", Qt::SizeAllCursor}, {"no", Qt::ForbiddenCursor},
      {"uparrow", Qt::UpArrowCursor}, {"appstarting", Qt::BusyCursor}, {"help", Qt::WhatsThisCursor},
      {"sizenwse", Qt::SizeFDiagCursor}, {"sizenesw", Qt::SizeBDiagCursor},
  };
  auto it = names.find(name);
  if (it == names.end()) return false;
  *shape = it->second;
  return true;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
  UINT_PTR id = reinterpret_cast<UINT_PTR>(lpCursorName);
  // Integer ids with no instance map to shared Qt shape cursors. Any other id falls through to a
  // cursor resource file.
  if (!hInstance && IS_INTRESOURCE(lpCursorName)) {
    switch (id) {
      case 32512:
        return ShapeCursor(Qt::ArrowCursor);
      case 32513:
        return ShapeCursor(Qt::IBeamCursor);
      case 32514:
        return ShapeCursor(Qt::WaitCursor);
      case 32515:
        return ShapeCursor(Qt::CrossCursor);
      case 32516:
        return ShapeCursor(Qt::UpArrowCursor);
      case 32642:
        return ShapeCursor(Qt::SizeFDiagCursor);
      case 32643:
        return ShapeCursor(Qt::SizeBDiagCursor);
      case 32644:
        return ShapeCursor(Qt::SizeHorCursor);
      case 32645:
        return ShapeCursor(Qt::SizeVerCursor);
      case 32646:
        return ShapeCursor(Qt::SizeAllCursor);
      case 32648:
        return ShapeCursor(Qt::ForbiddenCursor);
      case 32649:
        return ShapeCursor(Qt::PointingHandCursor);
      case 32650:
        return ShapeCursor(Qt::BusyCursor);
      case 32651:
        return ShapeCursor(Qt::WhatsThisCursor);
      default:
        break;
    }
  }
  QByteArray text;
  if (!AfxReadResource("cursors", lpCursorName, ".txt", &text)) return nullptr;
  for (const CResourceLine& line : AfxTokenizeResource(text)) {
    Qt::CursorShape shape;
    // The first line that parses as a shape or an image wins; other lines are skipped.
    if (line.tokens[0] == "shape" && line.tokens.size() == 2 && ShapeByName(line.tokens[1], &shape)) {
      return ShapeCursor(shape);
    }
    UINT hx = 0, hy = 0;
    if (line.tokens[0] == "image" && line.tokens.size() == 4 && AfxResourceNumber(line.tokens[2], &hx) &&
        AfxResourceNumber(line.tokens[3], &hy) && !line.tokens[1].contains('/')) {
      QPixmap pm(QStringLiteral(":/cursors/") + QString::fromUtf8(line.tokens[1]));
      if (pm.isNull()) return nullptr;
      // Image cursors are not cached: each load makes a new handle.
      auto* h = new HICON__;
      h->cursor = QCursor(pm, static_cast<int>(hx), static_cast<int>(hy));
      h->isCursor = true;
      return h;
    }
  }
  return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR old = g_hCursor;
  g_hCursor = hCursor;
  if (!AfxHaveWidgets()) return old;
  // The cursor is set on the explicit target if there is one, else on the capturing window's
  // client, else on the widget under the pointer.
  QWidget* w = AfxCursorTarget();
  if (!w) {
    if (HWND capture = GetCapture()) w = AfxClientWidgetFromHandle(capture);
    else w = QApplication::widgetAt(QCursor::pos());
  }
  if (!w) return old;
  // A null handle hides the pointer. An icon handle is recorded but leaves the widget's cursor
  // unchanged.
  if (hCursor && hCursor->isCursor) w->setCursor(hCursor->cursor);
  else if (!hCursor) w->setCursor(Qt::BlankCursor);
  return old;
}

HCURSOR GetCursor() { return g_hCursor; }

namespace {

// The platform's own icons (IDI_*) are the style's message-box pictures.
HICON SystemIcon(UINT_PTR id) {
  // Shared and never destroyed, as the other loaded icons.
  static auto& icons = *new std::map<UINT_PTR, HICON>;
  // A successful lookup is cached per id; a failed one is not, so it is retried.
  if (auto it = icons.find(id); it != icons.end()) return it->second;
  // Style icons need a widget application; without one, nullptr is returned.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  QStyle::StandardPixmap sp;
  switch (id) {
    case 32513:
      sp = QStyle::SP_MessageBoxCritical;
      break;
    case 32514:
      sp = QStyle::SP_MessageBoxQuestion;
      break;
    case 32515:
      sp = QStyle::SP_MessageBoxWarning;
      break;
    case 32516:
      sp = QStyle::SP_MessageBoxInformation;
      break;
    case 32512:
    case 32517:
      sp = QStyle::SP_DesktopIcon;
      break;
    default:
      return nullptr;
  }
  auto* h = new HICON__;
  h->icon = QApplication::style()->standardIcon(sp);
  icons[id] = h;
  return h;
}

}  // namespace

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
  if (!hInstance && IS_INTRESOURCE(lpIconName)) {
    if (HICON h = SystemIcon(reinterpret_cast<UINT_PTR>(lpIconName))) return h;
  }
  // An integer id is looked up by its decimal form, e.g. id 128 is searched as :/icons/128 with
  // each extension.
  QString name = IS_INTRESOURCE(lpIconName) ? QString::number(reinterpret_cast<UINT_PTR>(lpIconName))
                                            : QString::fromUtf8(lpIconName);
  // Names containing '/' are refused, so files come only from directly under :/icons/.
  if (name.contains('/')) return nullptr;
  // One handle per name: icons are shared and live as long as the process
  // (never destroyed, so a leak checker sees them held to the end).
  static auto& loaded = *new std::map<QString, HICON>;
  if (auto it = loaded.find(name); it != loaded.end()) return it->second;
  QIcon icon;
  QByteArray text;
  // A resource text file may name a theme icon, which takes precedence over bundled image files.
  if (AfxReadResource("icons", lpIconName, ".txt", &text)) {
    QString themeName = QString::fromUtf8(text.trimmed());
    if (QIcon::hasThemeIcon(themeName)) icon = QIcon::fromTheme(themeName);
  }
  for (const char* ext : {".png", ".svg", ".ico"}) {
    if (!icon.isNull()) break;
    QString path = QStringLiteral(":/icons/") + name + QString::fromUtf8(ext);
    if (QFile::exists(path)) icon = QIcon(path);
  }
  // Failures are not cached, so a missing icon is looked up again on each call.
  if (icon.isNull()) return nullptr;
  auto* h = new HICON__;
  h->icon = icon;
  loaded[name] = h;
  return h;
}

namespace {

// The icon a desktop entry names: a file, else a theme icon, else a picture
// in the shared pixmaps folder.
QIcon IconByName(const QString& name) {
  if (name.isEmpty()) return QIcon();
  // An absolute path is taken as a file and nothing else is tried.
  if (QDir::isAbsolutePath(name)) return QFile::exists(name) ? QIcon(name) : QIcon();
  if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    for (const char* ext : {".png", ".svg", ".xpm"}) {
      QString path = dir + QStringLiteral("/pixmaps/") + name + QString::fromUtf8(ext);
      if (QFile::exists(path)) return QIcon(path);
    }
  }
  return QIcon();
}

// The Icon key of every desktop entry by the file name of the program its
// Exec key starts, read once.
const std::map<QString, QString>& DesktopEntryIcons() {
  // Built on first call and never refreshed, so desktop entries added later are not seen.
  static std::map<QString, QString> icons;
  static bool read = false;
  if (read) return icons;
  read = true;
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      // Files over 256 KiB or unreadable files are skipped.
      if (file.size() > 256 * 1024 || !file.open(QIODevice::ReadOnly)) continue;
      QString exec, icon;
      bool inEntry = false;
      for (const QByteArray& raw : file.readAll().split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        // Exec and Icon keys count only inside the [Desktop Entry] group; other groups are
        // ignored.
        if (line.startsWith('[')) inEntry = line == QStringLiteral("[Desktop Entry]");
        else if (inEntry && line.startsWith(QStringLiteral("Exec="))) exec = line.mid(5).trimmed();
        else if (inEntry && line.startsWith(QStringLiteral("Icon="))) icon = line.mid(5).trimmed();
      }
      if (exec.isEmpty() || icon.isEmpty()) continue;
      // A quoted Exec gives everything up to the closing quote; otherwise the first
      // space-separated word. For example, "/usr/bin/editor --new %F" gives key "editor".
      QString program = exec.startsWith('"') ? exec.mid(1).section('"', 0, 0) : exec.section(' ', 0, 0);
      // emplace keeps the first entry found for a program name; later duplicates are ignored.
      icons.emplace(QFileInfo(program).fileName(), icon);
    }
  }
  return icons;
}

QIcon ProgramIcon(const QFileInfo& program) {
  const auto& entries = DesktopEntryIcons();
  if (auto it = entries.find(program.fileName()); it != entries.end()) {
    QIcon icon = IconByName(it->second);
    if (!icon.isNull()) return icon;
  }
  // Falls back to an icon named after the program file itself.
  return IconByName(program.fileName());
}

}  // namespace

HICON ExtractIcon(HINSTANCE, LPCSTR lpszExeFileName, UINT nIconIndex) {
  if (!lpszExeFileName || !*lpszExeFileName || !AfxHaveWidgets()) return nullptr;
  QFileInfo info(AfxUiText(lpszExeFileName));
  if (!info.exists()) return nullptr;
  // An existing path that is not a regular file, such as a folder, gets the not-an-icon marker
  // rather than nullptr.
  if (!info.isFile()) return AFX_NOT_AN_ICON_FILE;
  QIcon icon;
  QImageReader reader(info.filePath());
  if (reader.canRead()) {
    // nIconIndex selects an image inside a multi-image file; a missing index yields nullptr.
    if (nIconIndex > 0 && !reader.jumpToImage(static_cast<int>(nIconIndex))) return nullptr;
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    icon = QIcon(QPixmap::fromImage(image));
  } else if (info.isExecutable()) {
    // Executables offer only one icon, at index 0.
    if (nIconIndex > 0) return nullptr;
    icon = ProgramIcon(info);
    if (icon.isNull()) return nullptr;
  } else {
    return AFX_NOT_AN_ICON_FILE;
  }
  auto* h = new HICON__;
  h->icon = icon;
  // Marks the handle as owned by the caller, so DestroyIcon deletes it.
  h->isExtracted = true;
  return h;
}

BOOL DestroyIcon(HICON hIcon) {
  if (!hIcon) return FALSE;
  // Loaded icons are shared and stay; extracted ones belong to the caller.
  if (hIcon != AFX_NOT_AN_ICON_FILE && hIcon->isExtracted) delete hIcon;
  return TRUE;
}

// Null and the not-an-icon marker both map to an empty QIcon.
QIcon AfxQIconOf(HICON hIcon) { return hIcon && hIcon != AFX_NOT_AN_ICON_FILE ? hIcon->icon : QIcon(); }

QCursor AfxQCursorOf(HCURSOR hCursor) {
  // Anything that is not a real cursor handle falls back to the arrow.
  return hCursor && hCursor != AFX_NOT_AN_ICON_FILE && hCursor->isCursor ? hCursor->cursor
                                                                         : QCursor(Qt::ArrowCursor);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  CWndImpl& impl = *m_pImpl;
  // The handle is stored in the slot without taking ownership, and the previous one is returned.
  HICON& slot = bBigIcon ? impl.m_hIconBig : impl.m_hIconSmall;
  HICON old = slot;
  slot = hIcon;
  QWidget* outer = impl.Outer();
  // Inside an MDI area, the icon goes on the subwindow frame that shows it.
  if (outer && qobject_cast<QMdiSubWindow*>(outer->parentWidget())) outer = outer->parentWidget();
  // A null icon clears the slot but leaves the widget's current icon in place.
  if (outer && hIcon) outer->setWindowIcon(hIcon->icon);
  return old;
}

HICON CWnd::GetIcon(BOOL bBigIcon) const { return bBigIcon ? m_pImpl->m_hIconBig : m_pImpl->m_hIconSmall; }
