#pragma once
// The tree/list control library: windows of class "PCTREE" that show nodes
// as rows. Every node is a row: a node's children exist only while it is
// expanded (inserting children expands it, CollapseNode deletes them), so
// the rows are all nodes in depth-first order, children below their parent
// and indented by level. Rows are counted from 0; -1 means none.
//
// New nodes are described in a node list (entries counted from 0: text,
// data, image, text colour, font); an insert copies the entries and the list
// stays the caller's, to be filled again or freed. Lists do not belong to a
// window: the handle passed with them may be null.
//
// Calls take the control's window first. Results: 0 for done and a negative
// value for failure (an unknown window, a node or row that is not there, a
// list too short, a structural change from inside the display callback);
// queries return NULL, -1 or 0 for "none". Node handles stay valid until
// their node is deleted (DeleteNode, CollapseNode of an ancestor,
// DeleteAllNodes, the window's end); a deleted node's handle must not be
// passed again.
//
// The user's clicks and keys change the selection and the caret and are
// reported to the notification function; calls from the program change them
// without a report. During a notification, and after HitTest, the event
// queries say which node, row and reason it concerns.
//
// Library calls are made on the thread of the user interface only.

#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/treectl/TreeCtlTypes.h"

// SetDisplayOption: the colour of node texts that have none of their own
// (CLR_DEFAULT: the window text colour).
#define PCTDO_TEXTCOLOR 1

// GetLayoutMetric: the indent of each level, and of the top level.
#define PCTLM_INDENT 0
#define PCTLM_ROOTINDENT 1

// Registers the window class; every call below does it too. Safe to repeat.
void PctRegisterClass();

// Creation: a child window of the parent with the style's control bits; the
// window object belongs to the library until a window object subclasses it.
// nFlag is reserved (1). NULL when the window cannot be made.
HWND CreateTreeWindow(HINSTANCE hInstance, HWND hParent, int x, int y, int cx, int cy, DWORD dwStyle,
                      UINT nID, int nFlag);

// Set-up. SetImageSize: the cell of node images (nWhich 0); pictures are
// centred in it. SetTreeMode: nonzero draws dotted lines from parents to
// children. SetSpacingA: pixels between a node's image and its text;
// SetSpacingB: pixels added to every row's height. SetLayoutMetrics: the
// indent of each level and of the top level (lines in tree mode reach the
// top level when it is indented). SetTimeoutMs: typed characters select the
// next node whose text begins with them, as long as each follows the one
// before within this time; 0 (the default) turns this off.
int SetImageSize(HWND hWnd, int nWhich, int cx, int cy, int nRedraw);
int SetTreeMode(HWND hWnd, int nMode);
int SetSpacingA(HWND hWnd, int n);
int SetSpacingB(HWND hWnd, int n);
int GetLayoutMetric(HWND hWnd, int nWhich);
int SetLayoutMetrics(HWND hWnd, int nIndent, int nRootIndent);
int SetTimeoutMs(HWND hWnd, int nMilliseconds);
// Images: nIndex -1 appends, another index replaces that image. The mask
// bitmap (optional) is white where the picture is transparent; with
// bTransparent the colour of the picture's lower left pixel is transparent
// as well. A pair shows its second picture while the node has children
// (expanded). The tag is the caller's. Result: the image index, -1 when the
// bitmap cannot be read.
int AddImage(HWND hWnd, int nIndex, int nTag, HBITMAP hBitmap, HBITMAP hMask, int bTransparent);
int AddImagePair(HWND hWnd, int nIndex, int nTag, HBITMAP hBitmap, HBITMAP hMask, HBITMAP hBitmap2,
                 HBITMAP hMask2, int bTransparent);
// Fonts are copied: the caller keeps and frees its font. AddFont gives the
// index for node fonts (-1 is the control's font); rows are as high as the
// highest font needs.
int AddFont(HWND hWnd, HFONT hFont);
int SetControlFont(HWND hWnd, HFONT hFont);
int SetDisplayOption(HWND hWnd, int nOption, DWORD dwValue);

int SetNotifyCallback(HWND hWnd, PCTNOTIFYPROC pfn, void* pUser);
int SetNodeDisplayCallback(HWND hWnd, PCTDISPLAYPROC pfn, int nFlag, void* pUser);

// Node lists. A length below 0 takes the text up to its terminator; a text
// ends at its first NUL in any case. nSlot and the reserved values are 0.
PCTNODELIST AllocNodeList(HWND hWnd, int nCount);
int SetListText(HWND hWnd, PCTNODELIST pList, int nEntry, int nLength, const char* pszText, int nReserved);
int SetListData(HWND hWnd, PCTNODELIST pList, int nEntry, int nReserved, void* pData);
int SetListImage(HWND hWnd, PCTNODELIST pList, int nEntry, int nSlot, int nImage, int nReserved);
int SetListTextColor(HWND hWnd, PCTNODELIST pList, int nEntry, COLORREF crText);
int SetListFont(HWND hWnd, PCTNODELIST pList, int nEntry, int nFont);
int FreeNodeList(HWND hWnd, PCTNODELIST pList);

// Inserting the first nCount entries of a list: as the last children of a
// node (NULL: the top level), before (bBefore 1) or after (0) a node among
// its siblings, or before the node at a row, as its sibling (-1 or the row
// count: at the end of the top level).
int InsertChildNodes(HWND hWnd, PCTNODE parent, int nCount, PCTNODELIST pList);
int InsertSiblingNodes(HWND hWnd, PCTNODE node, int bBefore, int nCount, PCTNODELIST pList);
int InsertNodesAtIndex(HWND hWnd, int nRow, int nCount, PCTNODELIST pList);

// Changes. DeleteNode deletes the node with its children; CollapseNode
// deletes the children only.
int DeleteNode(HWND hWnd, PCTNODE node);
int DeleteAllNodes(HWND hWnd);
int CollapseNode(HWND hWnd, PCTNODE node);
int SetNodeText(HWND hWnd, PCTNODE node, int nLength, const char* pszText, int nReserved);
int SetNodeImage(HWND hWnd, PCTNODE node, int nImage);
int SetImageAtIndex(HWND hWnd, int nRow, int nSlot, int nImage, int nReserved);
int SetNodeFont(HWND hWnd, PCTNODE node, int nFont);
int SetNodeTextColor(HWND hWnd, PCTNODE node, COLORREF crText);

// Walking. GetNodeLevel: 0 for the top level. GetTextAtIndex: the text of
// the node at a row, valid until that node changes; NULL for no row.
int GetRootCount(HWND hWnd);
PCTNODE GetRootNode(HWND hWnd, int nIndex);
PCTNODE GetFirstChildNode(HWND hWnd, PCTNODE node);
PCTNODE GetNextSiblingNode(HWND hWnd, PCTNODE node);
PCTNODE GetParentNode(HWND hWnd, PCTNODE node);
int GetNodeLevel(HWND hWnd, PCTNODE node);
int GetNodeCount(HWND hWnd);
PCTNODE GetNodeAtIndex(HWND hWnd, int nRow);
int GetNodeIndex(HWND hWnd, PCTNODE node);
const char* GetTextAtIndex(HWND hWnd, int nRow);
void* GetNodeData(HWND hWnd, PCTNODE node);

// Selection and caret. Without PCTS_MULTISELECT selecting a node deselects
// the others and SelectAll (1) fails. GetSelectedNode: the caret's node
// when it is selected, else the first selected node. Setting the caret
// scrolls it into view; the top index is the first row shown.
int SelectNode(HWND hWnd, PCTNODE node, int bSelect);
int SelectIndex(HWND hWnd, int nRow, int bSelect);
int SelectAll(HWND hWnd, int bSelect);
PCTNODE GetSelectedNode(HWND hWnd);
PCTNODE GetFirstSelectedNode(HWND hWnd);
PCTNODE GetNextSelectedNode(HWND hWnd, PCTNODE node);
int GetSelectedIndex(HWND hWnd);
int IsNodeSelected(HWND hWnd, PCTNODE node);
int SetCaretNode(HWND hWnd, PCTNODE node);
int SetCaretIndex(HWND hWnd, int nRow);
int GetCaretIndex(HWND hWnd);
int GetTopIndex(HWND hWnd);
int SetTopIndex(HWND hWnd, int nRow);

// Hit test in client coordinates: nonzero when a node is there; it becomes
// the event node (a miss clears the event node). The drop target is drawn
// highlighted; a nonzero flag scrolls it into view.
int HitTest(HWND hWnd, int x, int y);
int SetDropTargetNode(HWND hWnd, PCTNODE node, int nFlags);
int SetDropTargetIndex(HWND hWnd, int nRow, int nFlags);

// The last notification or hit test: its node and row, whether the point
// was on the node's text, whether the node is expanded (has children), and
// the reason (PCTR_*).
PCTNODE GetEventNode(HWND hWnd);
int GetEventIndex(HWND hWnd);
int IsEventOnLabel(HWND hWnd);
int IsEventNodeExpanded(HWND hWnd);
int GetEventReason(HWND hWnd);
