/*
 * Shows a message through an installed hook, or prints it to standard error when none is set.
 */
#include "shell/ShellMessage.h"

#include <cstdio>

#include "platform/core/StringTable.h"

namespace {

// The hook lives in a function-local static, so it exists before any caller's first use.
MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}

}  // namespace

void ShowMessage(const CString& text, MessageIcon icon) {
  if (Hook()) {
    Hook()(text, icon);
    return;
  }
  // Without a window layer the message goes to the terminal.
  std::fprintf(stderr, "Wendaro: %s\n", text.c_str());
}

// Without psz1 the string-table text is used unchanged.
void ShowMessage(UINT nIDS, MessageIcon icon, const char* psz1) {
  CString text;
  if (psz1)
    AfxFormatString1(text, nIDS, psz1);
  else
    text.LoadString(nIDS);
  ShowMessage(text, icon);
}

void SetMessageHook(MessageHook hook) { Hook() = std::move(hook); }
