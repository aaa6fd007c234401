#pragma once
// A request for a compose window, built on the caller's stack: the texts for
// the To and Subject fields and, optionally, a body. The mail windows open the
// window (CShellServices::openComposeWindow); the main window's mailto
// requests, the start-up's mailto option, the news reader and the web view
// make requests.

#include "platform/core/String.h"

struct CComposeRequest {
  // Put into the To field unchanged (one address or a list).
  CString m_strTo;
  CString m_strSubject;
  // Bytes of the body text; the body is inserted only when this is greater
  // than 1.
  int m_nBodyLength = 0;
  // Zero-terminated body text, owned by the caller; null when there is none.
  const char* m_pszBody = nullptr;
};
