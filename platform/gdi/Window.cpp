// Device contexts of windows.

#include "platform/gdi/GdiPrivate.h"

namespace gdi {

QPaintDevice* WindowDevice(DcImpl*) { return nullptr; }

QWidget* DialogParent(CWnd*) { return nullptr; }

QWidget* ClientWidget(HWND) { return nullptr; }

}  // namespace gdi
