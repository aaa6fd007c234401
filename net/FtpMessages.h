#pragma once
// The messages between the FTP window and its control and data clients, the
// status codes the control client reports, and the kinds of the commands the
// window gives it. Named once here for the clients and the window.

#include "platform/core/WinTypes.h"

// Posted by the control client to the window that owns it: wParam is one of
// the FTP_STATUS codes below, lParam 0.
#define WM_FTP_STATUS 0xBD1
// To the control client: posted by the data client when a retr or stor has
// finished on its side (lParam names that data client), and sent by the
// window once it has read a listing (lParam 0), which releases the data
// connection.
#define WM_FTP_TRANSFER_DONE 0x4DC

// The wParam of WM_FTP_STATUS.
enum : int {
  FTP_STATUS_LOGGED_IN = 0,         // PASS answered with 2xx
  FTP_STATUS_LOGIN_FAILED = 1,      // the greeting, USER or PASS not accepted
  FTP_STATUS_DATA_PORT_FAILED = 2,  // PORT refused, or lost while waiting for it
  FTP_STATUS_COMPLETE = 3,          // the command is finished (reply, and data end for a transfer)
  FTP_STATUS_SENT = 5,              // a command has been handed to the connection
  FTP_STATUS_RECEIVE_ERROR = 6,     // receiving failed while a command ran
  FTP_STATUS_SEND_ERROR = 7,        // sending failed while a command ran
  FTP_STATUS_CLOSED = 8,            // QUIT has gone out; the session is over
  FTP_STATUS_CONNECTION_LOST = 9,   // the server closed the control connection
};

// Command kinds: what the window passes to CFtpClient::DoCommand with the
// command text. 5, 6, 8 and 9 run over a data connection (PORT first).
enum : int {
  FTP_CMD_USER = 1,
  FTP_CMD_PASS = 2,
  FTP_CMD_PORT = 3,
  FTP_CMD_PWD = 4,
  FTP_CMD_RETR = 5,
  FTP_CMD_STOR = 6,
  FTP_CMD_TYPE = 7,
  FTP_CMD_LIST = 8,
  FTP_CMD_NLST = 9,
  FTP_CMD_DELE = 10,
  FTP_CMD_CWD = 12,  // cwd and cdup
  FTP_CMD_MKD = 13,
  FTP_CMD_RMD = 14,
};

inline bool FtpIsDataCommand(int nKind) {
  return nKind == FTP_CMD_RETR || nKind == FTP_CMD_STOR || nKind == FTP_CMD_LIST || nKind == FTP_CMD_NLST;
}
