#pragma once
// What the mail reader leaves for the compose window when the user chooses
// Reply or Forward: the reader frame keeps a reply mode and, for a reply or
// a forward, this record, and opens the compose window, whose view reads
// both when it is first shown (CSendMailView::GetReplySource). The frame
// replaces them at the next Compose, Reply or Forward.
//
// The reader frame offers them as
//   int GetReplyMode() const;                    // a ReplyMode value
//   const CReplyForwardInfo* GetReplyInfo() const;  // null for none

class CMailMsg;

enum ReplyMode : int { replyModeNew = 0, replyModeReply = 1, replyModeForward = 2 };

struct CReplyForwardInfo {
  // 1: the reply quotes the original message's text.
  int m_nIncludeOriginal = 0;
  // 1: the reply goes to every recipient of the original message.
  int m_nReplyToAll = 0;
  // The message the reader had selected; borrowed from its folder, never
  // null in a stored record.
  CMailMsg* m_pSourceMsg = nullptr;
};
