#pragma once
// Inside the UI layer only: what a menu handle holds, and the menu bar.

#include <QCursor>
#include <QIcon>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/ui/Menu.h"

class QMenuBar;

struct MenuItem {
  UINT nID = 0;
  UINT nFlags = 0;
  CString strText;
  HMENU hSub = nullptr;  // owned by the item
  UINT_PTR itemData = 0;
};

struct HMENU__ {
  std::vector<MenuItem> items;
  bool bPopup = false;
  CMenu* pWrapper = nullptr;              // the attached CMenu, if any
  std::unique_ptr<CMenu> tempWrapper;     // made by CMenu::FromHandle
};

CMenu* AfxMenuFromHandle(HMENU hMenu);

// Builds the window's menu bar from its menu handle.
void AfxBuildMenuBar(HWND hWnd);
QMenuBar* AfxMenuBarOf(HWND hWnd);

// The titles of the window's menu bar, "|"-separated (for tests).
CString AfxDumpMenuBar(HWND hWnd);

// Lets tests choose the item of TrackPopupMenu without a popup.
void AfxSetTrackPopupScript(std::function<UINT(HMENU hMenu)> fn);

QIcon AfxQIconOf(HICON hIcon);
// The shape of a cursor handle; the arrow for anything else.
QCursor AfxQCursorOf(HCURSOR hCursor);
