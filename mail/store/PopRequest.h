#pragma once
// CPopRequest: what the owner of a mail job hands to its POP3 or SMTP client.
// The client owns it and deletes it; every report of the job carries it in
// lParam, and WM_MAILMSG_UPDATE names its record in message.

class CMailFolder;
class CMailMsg;
class CWnd;

struct CPopRequest {
  CMailFolder* folder = nullptr;  // POP3: the server's CPopServer; SMTP: the queue
  CWnd* window = nullptr;         // the window the job reports to
  CMailMsg* message = nullptr;    // the record a WM_MAILMSG_UPDATE refers to
};
