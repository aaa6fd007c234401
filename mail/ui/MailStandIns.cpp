/*
 * Empty notifier hooks: starting or stopping does nothing.
 */
#include "mail/ui/MailStandIns.h"

void StartMailNotifier() {}

void StopMailNotifier() {}
