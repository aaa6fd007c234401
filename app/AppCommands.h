#pragma once
// The parts of the application's commands that hold no window: which page
// of the provider a command opens, and how many views a service's document
// has against its window limit. The commands themselves are members of
// CSuiteApp (app/SuiteApp.h).

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CDocument;

// The News command refuses another window once its document has this many
// views (a window with panes has a view per pane).
constexpr int kMaxNewsViews = 15;

// The views of the document.
int CountViews(CDocument* pDoc);

// The provider's page for Message Of The Day (ID_MESSAGE_OF_THE_DAY), Session
// Summary (ID_SESSION_SUMMARY) or Account Information
// (ID_ACCOUNT_INFORMATION): the key "motd" or "userinfo" of the country's
// section of the provider file pszProviderFile (the country and the value
// each at most 127 characters), else the built-in page; the built-in
// message of the day is the UK page for the country "uk". Empty for any
// other command.
CString GetProviderPageUrl(UINT nCommand, const char* pszProviderFile);
