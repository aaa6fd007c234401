#pragma once
// Private window messages of the mail jobs: the POP3 and SMTP clients and the
// mail store send or post them to the mail and compose windows. Numbers are
// unique per receiving window class only.

#define WM_MAIL_STATUSTEXT 0xC34  // wParam 0, lParam const char* text
#define WM_MAIL_REFRESH 0xC35
#define WM_POP_HEADERS_DONE 0xC36
#define WM_POP_HEADERS_FAILED 0xC37
#define WM_POP_NEWMAIL_DONE 0xC38
#define WM_POP_NEWMAIL_FAILED 0xC39
#define WM_POP_SELECTED_DONE 0xC3A
#define WM_POP_SELECTED_FAILED 0xC3B
#define WM_POP_DELETE_DONE 0xC3C
#define WM_POP_DELETE_FAILED 0xC3D
#define WM_MAILMSG_UPDATE 0xC3E    // wParam 0 replaced/removed, 1 added, 2 flag changed; lParam CPopRequest*
#define WM_SMTP_SEND_DONE 0xC42    // lParam CPopRequest*
#define WM_SMTP_SEND_FAILED 0xC43  // lParam CPopRequest*
#define WM_POP_NEWMAIL2_DONE 0xC44
#define WM_POP_NEWMAIL2_FAILED 0xC45
#define WM_MAIL_PROGRESS 0xC46   // wParam percent
#define WM_SET_POP_CLIENT 0xC48  // lParam the running POP3 client, or 0
#define WM_MAIL_CLOSEFRAME 0xC4A
#define WM_MAIL_OUTBOXCHANGED 0xC4B  // wParam the folder tree node to select
#define WM_MAIL_CONNLOST 0xC4C
#define WM_MAIL_SENTMSGCHANGED 0xC4D
