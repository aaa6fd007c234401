#pragma once
// A request for a compose window, built on the caller's stack: the texts for
// the To, Cc and Subject fields and, optionally, a body. The mail windows open
// the window (CShellServices::openComposeWindow); the main window's mailto
// requests, the start-up's mailto option, the news reader and the web view
// make requests. The header fields are taken without CR, LF and other
// control characters, so no text of a request can add a header line.

#include "platform/core/String.h"

// How the body is written into the window.
enum class ComposeBody {
  Quoted,  // in the quoted-text format: a text the message quotes
  Plain,   // as typed text: the message's own text (a mailto: link's body)
};

struct CComposeRequest {
  // Put into the To field (one address or a list).
  CString m_strTo;
  // Put into the Cc field (one address or a list); empty leaves it empty.
  CString m_strCc;
  CString m_strSubject;
  // Bytes of the body text with its terminator; the body is inserted only
  // when this is greater than 1.
  int m_nBodyLength = 0;
  // Zero-terminated body text, owned by the caller; null when there is none.
  const char* m_pszBody = nullptr;
  ComposeBody m_bodyFormat = ComposeBody::Quoted;
};
