#pragma once
// Message boxes (and, through Beep.h, the beep their types sound). Texts
// are shown as plain text, never rich text. A box runs a nested loop; a quit
// request seen while it is open closes it (as its Cancel or No would) and
// stays pending for the outer loop.
//
// AfxMessageBox titles the box with the application's name (Qt's
// application display name, which the application object sets) and, when the
// type names no icon, adds the framework's default: the exclamation mark for
// OK and OK/Cancel, the question mark for Yes/No and Yes/No/Cancel.
// MessageBox adds nothing. Tests script the answers through
// platform/ui/MessageBoxScript.h.

#include "platform/core/DialogIds.h"
#include "platform/core/WinTypes.h"
#include "platform/ui/Beep.h"

// Button sets.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
// Icons.
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
// Default button.
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
// Modality and other flags (accepted; every box is modal to the application).
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#define MB_MODEMASK 0x00003000L
#define MB_MISCMASK 0x0000C000L

// The results are IDOK, IDCANCEL, ... (DialogIds.h).

// Shows lpszText; returns the id of the button pressed. nIDHelp is accepted
// and not used (there is no help file).
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text of string nIDPrompt (an empty text when the table lacks it).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// The platform's box, owned by hWnd (may be null). A null caption reads
// "Error", as on the platform.
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);

// Shows a box whose text came from string nIDPrompt; hWnd and lpCaption as
// for MessageBox, a null caption meaning the application's name. The string
// id lets tests script the answer by id.
int AfxShowMessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType, UINT nIDPrompt);
// Takes down the boxes on screen that were shown with hWnd as their owner,
// each returning as its Cancel or No would (the window they ask about has
// gone). A scripted box is answered already.
void AfxEndMessageBoxesOf(HWND hWnd);
