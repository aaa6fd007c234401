// A message whose body is too long to lay out whole, as the message list
// opens it in the text pane.

#include <time.h>

#include <string>

#include "mail/store/MailMsg.h"
#include "mail/store/StoreFiles.h"
#include "shell/Globals.h"
#include "tests/mail/ui/MailPanesTest.h"

namespace mailpanes {
namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A message whose body of about nBytes is in a message file of its own, as
// the store keeps a long one; its last line is "The end.".
CMailMsg* AddFiledMsg(CMailMsg* msg, size_t nBytes, const char* file) {
  std::string body;
  body.reserve(nBytes + 100);
  for (int line = 0; body.size() < nBytes; ++line)
    body += "Line " + std::to_string(line) + " of a long message, see http://example.com/" +
            std::to_string(line) + " for more.\r\n";
  body += "The end.\r\n";
  std::string path = g_MailboxDir.str() + file;
  EXPECT_TRUE(WriteStoreFile(path.c_str(), body));
  msg->msgFile = path.c_str();
  msg->body.reset();
  msg->bodySize = static_cast<LONG>(body.size() + 1);
  return msg;
}

// The list opens a 1 MB message and a 32 MB one: the long one shows its head
// and a note that the rest is not shown, in a small multiple of the short
// one's processor time (this thread's, so a busy machine counts little);
// laying out the whole takes some forty times as long. Find of its last
// line goes to the note.
TEST_F(MailPanesTest, AHugeBodyShowsItsHeadAndANoteInBoundedTime) {
  AddMsg("first", "03/02/24 10:00:00", "ann", "first", "hello");
  CMailMsg* small = AddFiledMsg(AddMsg("small", "02/02/24 10:00:00", "ann", "small"), 1 << 20, "msg1");
  CMailMsg* huge = AddFiledMsg(AddMsg("huge", "01/02/24 10:00:00", "ann", "huge"), 32 << 20, "msg2");
  MakeFrame(1024, 768);
  List().Fill(folder.get());
  auto open = [&](CMailMsg* msg) {
    double start = ThreadSeconds();
    List().ClearSelection();
    List().SelectRow(List().FindRow(msg), TRUE);
    frame->text->UpdateWindow();
    frame->text->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    frame->text->UpdateWindow();
    return ThreadSeconds() - start;
  };
  double smallTime = open(small);
  EXPECT_NE(PaneText().find("The end."), std::string::npos);
  double hugeTime = open(huge);
  EXPECT_LT(hugeTime, 12 * smallTime) << "1 MB: " << smallTime << " s, 32 MB: " << hugeTime << " s";
  std::string shown = PaneText();
  EXPECT_EQ(shown.rfind("From: ann\r\nSubject: huge\r\n\r\nLine 0 of a long message", 0), 0u);
  EXPECT_LT(shown.size(), (4u << 20) + 1000);
  std::string ending = " of the message's " + std::to_string(huge->bodySize - 1) +
                       " bytes are shown here. Save Message Text in the File menu keeps the whole message.]";
  ASSERT_GT(shown.size(), ending.size());
  EXPECT_EQ(shown.substr(shown.size() - ending.size()), ending);
  EXPECT_NE(shown.rfind("\r\n\r\n[Only the first "), std::string::npos);
  CMsgSearch search;
  search.bodyText = "The end.";
  List().FindFirst(search);
  EXPECT_EQ(List().GetCurrentMessage(), huge);
  long s = 0, e = 0;
  frame->text->GetRichEditCtrl().GetSel(s, e);
  EXPECT_EQ(s, frame->text->GetRichEditCtrl().GetTextLength());
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace mailpanes
