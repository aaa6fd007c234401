#include "net/NetMessage.h"

#include <cstdio>

#include "platform/core/StringTable.h"

namespace {

NetMessageHook& Hook() {
  static NetMessageHook hook;
  return hook;
}

}  // namespace

void NetMessageBox(const CString& text, NetMessageIcon icon) {
  if (Hook()) {
    Hook()(text, icon);
    return;
  }
  // Until the framework's message box is in place the text goes to the
  // terminal.
  std::fprintf(stderr, "Wendaro: %s\n", text.c_str());
}

void NetMessageBox(UINT nIDS, NetMessageIcon icon, const char* psz1) {
  CString text;
  if (psz1) {
    AfxFormatString1(text, nIDS, psz1);
  } else {
    text.LoadString(nIDS);
  }
  NetMessageBox(text, icon);
}

void SetNetMessageHook(NetMessageHook hook) { Hook() = std::move(hook); }
