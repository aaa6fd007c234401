#pragma once
// The message the application sends to the frame of every view when the
// toolbar options change: wParam TRUE when the button size or bitmaps
// changed (reload the toolbar), FALSE when only the tool-tip option changed.
// The service windows (shell/QVMDIChildWnd.h) answer it.

#define WM_TOOLBAR_CHANGED 0x0465
