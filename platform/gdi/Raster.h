#pragma once
// Inside platform/gdi only: raster operations and the pen and brush of a
// device context in Qt's terms.

#include "platform/gdi/GdiPrivate.h"

namespace gdi {

QPainter::CompositionMode Rop2Mode(int rop2);
QPen MakeQPen(const DcImpl* dc);
QBrush MakeQBrush(const DcImpl* dc, const BrushObj* brush);
bool HasBrush(const DcImpl* dc, const BrushObj* brush);
// The brush's pattern in the context's colours (monochrome patterns take the
// text and background colours).
QImage PatternImage(const DcImpl* dc, const BrushObj* brush);

// Applies a ternary raster operation to rect (device coordinates, clipped)
// of the context's surface: pattern from the selected brush, source from src
// (RGB32, rect's size, already in the destination's colours) when the
// operation uses one.
bool RasterOp(DcImpl* dc, const QRect& rect, const QImage* src, QPoint srcOffset, DWORD rop);

// A packed DIB's pixels as an RGB32 image, rows from the top; a null image
// when the header is not one we can read.
QImage DibToImage(const BITMAPINFO* bmi, const void* bits, UINT usage, const DcImpl* dc, UINT startScan,
                  UINT scanLines);

}  // namespace gdi
