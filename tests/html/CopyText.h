#pragma once
// What Copy puts on the clipboard for a document's selection: each
// element's AppendText in turn, into one global block.

#include <gtest/gtest.h>

#include <string>

#include "html/ElementArray.h"
#include "html/HtmlElement.h"
#include "platform/core/GlobalMemory.h"

inline std::string CopySelectedText(CElementArray& elements) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 1);
  int length = 0;
  for (int i = 0; i < elements.GetSize(); ++i) EXPECT_EQ(elements.GetAt(i)->AppendText(&h, &length), 1);
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string out(p, static_cast<size_t>(length));
  GlobalUnlock(h);
  GlobalFree(h);
  return out;
}
