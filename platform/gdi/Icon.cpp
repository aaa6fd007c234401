/*
 * Draws an icon into a device context. The icon is rendered at the device-pixel size of its
 * logical rectangle and painted through a PaintScope, so the context's clip and any monochrome or
 * palette mapping apply.
 */
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPrivate.h"
#include "platform/ui/MenuPrivate.h"

using namespace gdi;

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT) {
  DcImpl* dc = Dc(hdc);
  const QIcon icon = AfxQIconOf(hIcon);
  if (!dc || icon.isNull()) return FALSE;
  // A zero size takes the system icon size, so DrawIcon, which passes zeros, always draws at that
  // size.
  if (cxWidth == 0) cxWidth = GetSystemMetrics(SM_CXICON);
  if (cyWidth == 0) cyWidth = GetSystemMetrics(SM_CYICON);
  const QRect r = dc->ToDeviceRect(xLeft, yTop, xLeft + cxWidth, yTop + cyWidth);
  if (r.isEmpty()) return TRUE;
  const QPixmap picture = icon.pixmap(r.size(), 1.0);
  if (picture.isNull()) return FALSE;
  PaintScope scope(dc, r);
  if (!scope.Active()) return TRUE;
  scope.P().setRenderHint(QPainter::SmoothPixmapTransform, true);
  scope.P().drawPixmap(r, picture);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon) {
  return DrawIconEx(hdc, x, y, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
}
