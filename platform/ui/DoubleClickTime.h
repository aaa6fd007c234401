#pragma once
// Test seam: the double-click interval after a click runs out now, as the
// program's clock tells it (a window clicked in front of a maximized one
// waits that long before it is maximized).
void AfxSimulateDoubleClickTimeOut();
