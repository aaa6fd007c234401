/*
 * Drives one gopher transfer from socket events: Connect vets the selector and starts connecting,
 * CE_CONNECTED sends the selector line, each CE_RECEIVED checks for the closing dot line or an
 * oversized reply, and CE_CLOSED ends items that have no dot line. The done flag, set as an
 * outcome is reported, makes later receive, close, error and timeout events report nothing. After
 * a status text or notification, a false result means the client was deleted, and the handler
 * returns.
 */
#include "net/GopherClient.h"

#include <cstring>

#include "net/NetStrings.h"
#include "net/WebMessages.h"
#include "platform/core/StringTable.h"

namespace {
constexpr int kRecvBuffer = 256 * 1024;
}  // namespace

CGopherClient::CGopherClient(CWnd* pOwner, CWnd* pStatusWindow)
    : owner(pOwner), statusWindow(pStatusWindow) {}

CGopherClient::~CGopherClient() = default;

CString CGopherClient::GetSelector() const {
  const CString& path = request.url.path.Str();
  // Drops the leading "/" and the item-type character: "/0/about.txt" gives "/about.txt", and a
  // path of two characters or fewer, such as "/1", gives an empty selector.
  return path.GetLength() > 2 ? path.Mid(2) : CString();
}

BOOL CGopherClient::Connect(const char* pszHost, int nPort) {
  const CString selector = GetSelector();
  // A decoded %0D or %0A would end the selector's line early and send the
  // rest as lines of the link's choosing. (A %00 cuts the decoded path.)
  if (selector.FindOneOf("\r\n") >= 0) return FALSE;
  // A menu of thousands of lines comes in large reads, not 2 KB ones.
  SetRecvBufferSize(kRecvBuffer);
  CString text;
  text.Format(IDS_HTTP_CONNECTING_TO, pszHost ? pszHost : "");
  if (!ShowStatus(text)) return FALSE;
  if (!CClient::Connect(pszHost ? pszHost : "", nPort)) return FALSE;
  // A server that accepts and never answers must not hold the page for ever.
  WaitForReply();
  return TRUE;
}

void CGopherClient::SendText(const char* pszText) {
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream.Write(pszText, static_cast<int>(std::strlen(pszText)));
  Send();
}

BOOL CGopherClient::IsReplyComplete(const char* pData, long nSize) {
  // Three bytes can only be a lone dot line; otherwise the last four bytes must be LF . CR LF, so
  // "abc\r\n.\r\n" (8 bytes) matches at offset 4. Replies of 0 to 2 bytes never count as complete.
  if (nSize == 3) return std::memcmp(pData, ".\r\n", 3) == 0;
  return nSize >= 4 && std::memcmp(pData + nSize - 4, "\n.\r\n", 4) == 0;
}

BOOL CGopherClient::IsMenuCut() const {
  const int type = request.itemType;
  if (type != '1' && type != '7') return FALSE;
  const long nSize = GetSize();
  // An empty reply is not cut; a last byte other than CR or LF means the close came mid-line.
  return nSize > 0 && GetData()[nSize - 1] != '\n' && GetData()[nSize - 1] != '\r';
}

BOOL CGopherClient::EndsWithDot() const {
  const int type = request.itemType;
  if (type != '0' && type != '1' && type != '7') return FALSE;
  return IsReplyComplete(GetData(), GetSize());
}

LRESULT CGopherClient::OnClientEvent(int nEvent, LPARAM) {
  switch (nEvent) {
    case CE_CONNECTED: {
      connected = 1;
      if (!ShowStatus(AfxLoadString(IDS_HTTP_CONNECTED))) return 0;
      // Emptied before the selector goes out, so GetSize counts only reply bytes.
      m_recvStream.Reset();
      SendText(GetSelector() + "\r\n");
      break;
    }
    case CE_SEND_DONE:
      ShowStatus(AfxLoadString(IDS_NNTP_WAITING_FOR_RESPONSE));
      break;
    case CE_RECEIVED: {
      CString text;
      text.Format("Bytes Read: %ld", GetSize());
      // Once done, later reads are ignored, and a false result means the client is gone and must
      // not be touched.
      if (!ShowStatus(text) || done) return 0;
      if (EndsWithDot()) {
        done = 1;
        ReplyArrived();
        Notify(WM_WEB_GOPHER_DONE);
      } else if (GetSize() > kMaxGopherReply &&
                 (request.itemType == '0' || request.itemType == '1' || request.itemType == '7')) {
        // Marked done before closing, so a later CE_CLOSED reports nothing; the limit is named in
        // megabytes, 64 for 64 << 20.
        done = 1;
        Close();
        CString megabytes, cut;
        megabytes.Format("%d", kMaxGopherReply >> 20);
        AfxFormatString1(cut, IDS_GOPHER_REPLY_CUT, megabytes);
        if (ShowStatus(cut)) Notify(WM_WEB_GOPHER_FAILED);
      }
      break;
    }
    case CE_CLOSED:
      // For items without a dot line this is the normal end, and dotted items take what came; only
      // a menu or search with an unfinished last line fails.
      if (!done) {
        done = 1;
        ReplyArrived();
        if (!IsMenuCut()) {
          Notify(WM_WEB_GOPHER_DONE);
        } else if (ShowStatus(AfxLoadString(IDS_HTTP_CUT_SHORT))) {
          Notify(WM_WEB_GOPHER_FAILED);
        }
      }
      break;
    case CE_RECEIVE_ERROR:
    case CE_SEND_ERROR:
      if (!done && ShowStatus(AfxLoadString(IDS_HTTP_CUT_SHORT))) {
        done = 1;
        Notify(WM_WEB_GOPHER_FAILED);
      }
      break;
    case CE_TIMED_OUT:
      Close();
      if (!done && ShowStatus(FormatNoReplyText(IDS_HTTP_NO_REPLY))) {
        done = 1;
        Notify(WM_WEB_GOPHER_FAILED);
      }
      break;
    case CE_CONNECT_FAILED:
      if (ShowStatus(AfxLoadString(IDS_HTTP_CANNOT_CONNECT))) Notify(WM_WEB_GOPHER_FAILED);
      break;
    default:
      break;
  }
  return 0;
}

bool CGopherClient::ShowStatus(const char* pszText) {
  // At most 255 bytes plus a terminator go into the member buffer, whose pointer the status window
  // reads during SendMessage.
  std::strncpy(statusText, pszText ? pszText : "", sizeof statusText - 1);
  statusText[sizeof statusText - 1] = '\0';
  if (statusWindow && statusWindow->m_hWnd)
    statusWindow->SendMessage(WM_WEB_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(statusText));
  return !IsDeletePending();
}

bool CGopherClient::Notify(UINT message) {
  if (owner && owner->m_hWnd) owner->SendMessage(message, 0, reinterpret_cast<LPARAM>(this));
  return !IsDeletePending();
}
