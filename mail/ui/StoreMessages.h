#pragma once
// What the mail windows tell the user when a step of the mail store fails:
// the store hands back what happened (mail/store/MailStoreResult.h), this
// decides what the user sees. It is also the teller the store's steps that
// no window called directly reach through mail/store/MailWindows.h, once
// InstallStoreResultTeller has run.

#include "platform/core/WinTypes.h"

struct MailStoreResult;

// The result's message in a box, its %1 (when it has one) filled with the
// result's argument; nothing when the result holds nothing to tell.
void TellMailStoreResult(const MailStoreResult& result);

// Makes TellMailStoreResult the store's teller; the program calls it as it
// starts, before any mail window opens.
void InstallStoreResultTeller();
