#pragma once
// Stands in for the new-mail notifier until it is built: none is ever
// started, so there is never one to stop.

class CNotifyWnd;
void StartMailNotifier();
void StopMailNotifier();
