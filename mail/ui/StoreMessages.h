#pragma once
// What the mail windows tell the user when a step of the mail store fails:
// the store hands back what happened (mail/store/MailStoreResult.h), this
// decides what the user sees. It is also the teller the store's steps that
// no window called directly reach through mail/store/MailWindows.h, once
// InstallStoreResultTeller has run.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

struct CSaveAsRequest;
struct MailStoreResult;

// The result's message in a box, its %1 (when it has one) filled with the
// result's argument; nothing when the result holds nothing to tell.
void TellMailStoreResult(const MailStoreResult& result);

// Makes TellMailStoreResult the store's teller; the program calls it as it
// starts, before any mail window opens.
void InstallStoreResultTeller();

// The save file dialog the store asks for a path through (titled, with its
// default name, extension and filter, and the overwrite prompt). FALSE when
// cancelled.
BOOL AskStoreSavePath(const CSaveAsRequest& request, CString& path);
// The wait cursor the store shows while a long step runs (CStoreWait).
void ShowStoreWait(BOOL bBegin);
// Makes AskStoreSavePath the store's save dialog and ShowStoreWait its wait
// cursor; called as the program starts, with InstallStoreResultTeller.
void InstallStoreWindowHooks();
