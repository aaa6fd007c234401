#pragma once
// Stands in for the mail windows until they are built: the mail reader's
// frame and view (template 3, whose document is CGetMailDoc), and the
// new-mail notifier, of which none is ever started.

#include <memory>
#include <utility>

#include "mail/ui/ReplyForwardInfo.h"
#include "platform/ui/View.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/StandInClass.h"

// The mail reader frame keeps its busy flag, and the reply mode and record
// that its Compose, Reply and Forward commands leave for the compose window.
class CGetMailMDIChildWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(CGetMailMDIChildWnd)

 public:
  // 1 while a POP3 job that the reader started runs.
  void SetBusy(int nBusy) { m_nBusy = nBusy; }
  int IsBusy() const { return m_nBusy; }

  int GetReplyMode() const { return m_nReplyMode; }
  const CReplyForwardInfo* GetReplyInfo() const { return m_pReplyInfo.get(); }
  // Replaces the mode and the record (null for a new message).
  void SetReply(int nMode, std::unique_ptr<CReplyForwardInfo> pInfo) {
    m_nReplyMode = nMode;
    m_pReplyInfo = std::move(pInfo);
  }

 private:
  int m_nBusy = 0;
  int m_nReplyMode = replyModeNew;
  std::unique_ptr<CReplyForwardInfo> m_pReplyInfo;
};

WENDARO_STANDIN_CLASS(CMailMsgView, CView)

// The new-mail notifier: none is started, so there is never one to stop.
class CNotifyWnd;
void StartMailNotifier();
void StopMailNotifier();
