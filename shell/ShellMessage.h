#pragma once
// The one road by which the shell's window-less code tells the user
// something: a message box with a string-table text. Tests install a hook to
// read what was shown and to choose the answer.

#include <functional>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

enum class MessageIcon { None, Stop, Exclamation };

// Shows text in an OK message box with the icon. Returns when it is closed.
void ShowMessage(const CString& text, MessageIcon icon = MessageIcon::None);
// The same with string-table text nIDS, "%1" replaced by psz1 when given.
void ShowMessage(UINT nIDS, MessageIcon icon = MessageIcon::None, const char* psz1 = nullptr);

// Replaces the message box (tests). An empty hook restores it.
using MessageHook = std::function<void(const CString& text, MessageIcon icon)>;
void SetMessageHook(MessageHook hook);
