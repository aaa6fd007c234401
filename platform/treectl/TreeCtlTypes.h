#pragma once
// What the tree/list control's calls (platform/treectl/TreeCtl.h) and its
// window share: the node handles, the window class, the control style, the
// notification codes and event reasons, and the callback types.

#include "platform/core/WinTypes.h"

struct PCTNODE__;
typedef PCTNODE__* PCTNODE;
struct PCTNODELIST__;
typedef PCTNODELIST__* PCTNODELIST;

#define PCTREE_CLASS "PCTREE"

// Control styles (the low word of the window style). Without
// PCTS_MULTISELECT one node at most is selected.
#define PCTS_MULTISELECT 0x0400
// Other bits of the low word are the control's own and have no effect here;
// a caller that wants the tree lines some styles ask for with 0x2000 calls
// SetTreeMode instead.

// Notification codes.
#define PCTN_SELECT 1184     // the user changed the selection or the caret
#define PCTN_ACTIVATE 1194   // double click or Enter on a node
#define PCTN_RCLICK 1214     // right button on a node (after selecting it)
#define PCTN_BEGINDRAG 1224  // the left button was pressed on a node and moved

// Event reasons (GetEventReason).
#define PCTR_NONE 0      // a call of the program, or HitTest
#define PCTR_MOUSE 1     // a button press
#define PCTR_KEYBOARD 2  // a key
#define PCTR_ACTIVATE 3  // a double click or Enter: counts as activation

// The notification function: code, the event row and the event reason, the
// user value given with it. Its result goes back to the control, which
// needs none of them.
typedef int (*PCTNOTIFYPROC)(HWND hWnd, int nCode, int nRow, int nReason, void* pUser);
// The display function: runs before a node is drawn, so that its owner can
// set the node's text and image just in time (SetNodeText, SetNodeImage...;
// inserting and deleting nodes is refused meanwhile). Returns 0.
typedef int (*PCTDISPLAYPROC)(HWND hWnd, PCTNODE node, int nUnused, void* pUser);
