/*
 * Builds the mailbox the MIME parser tests run in and turns a parsed record into text for golden
 * comparison. SetUp points the program's directory globals at a fresh temporary directory and
 * creates mail/ with its msg/ and attachm/ subdirectories. It also captures message boxes with a
 * script and opens a server folder named "DB" on mail/popdb. DumpRecord writes fields, flags,
 * header lines, body and attachments one labelled line each, escaping bytes so each shows.
 * ExpectGolden compares that text with a fixture file or rewrites the file.
 */
#include "tests/mail/store/mime/MimeTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "mail/store/Attachm.h"
#include "platform/core/Home.h"
#include "shell/Globals.h"

void MimeTest::SetUp() {
  // home ends in "/", so every path below is a plain concatenation.
  home = m_tmp.Path() + "/";
  g_ExeDir = home.c_str();
  g_DataDir = home.c_str();
  g_ProfileFile = (home + "pavlune.ini").c_str();
  g_MailboxDir = (home + "mail/").c_str();
  g_ScratchPath = (home + "mail/scratch.tmp").c_str();
  g_ReadMailPath = (home + "mail/readmail.tmp").c_str();
  AfxCreateDirectory(g_MailboxDir);
  AfxCreateDirectory(g_MailboxDir + "msg");
  // msg/ and attachm/ must exist before any parse; the failed-write test removes them to force
  // write errors.
  AfxCreateDirectory(g_MailboxDir + "attachm");
  m_script = std::make_unique<CMessageBoxScript>();
  m_folder = std::make_unique<CPopServer>();
  m_folder->SetName("DB");
  m_folder->SetFile(g_MailboxDir + "popdb");
}

void MimeTest::TearDown() {
  // Released in reverse order of creation, so the folder goes while the message box script still
  // exists.
  m_folder.reset();
  m_script.reset();
}

std::vector<std::string> MimeTest::StoreFiles() const { return testsupport::MailStoreFiles(home + "mail/"); }

std::vector<std::string> MimeTest::Shown() const {
  std::vector<std::string> out;
  for (const CShownMessageBox& box : m_script->Shown()) out.push_back(box.strText.str());
  return out;
}

namespace {

// Printable bytes as they are, a line break after each "\n" so the dump reads
// line by line, everything else as \xHH.
std::string Escape(const std::string& bytes) {
  std::string out;
  char buf[8];
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      // After "\n" comes a real line break and four spaces, so a multi-line body stays indented
      // under its heading in the dump.
      out += "\\n\n    ";
    } else if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      // buf needs five bytes for "\xHH" and its terminator.
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// Items are joined by " | "; an empty list gives an empty string.
std::string List(const CStringList& list) {
  std::string out;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    if (!out.empty()) out += " | ";
    out += list.GetNext(pos).str();
  }
  return out;
}

// Keeps only what follows the last '/', or the whole path if there is none, so the dump does not
// depend on the temporary directory.
std::string BaseName(const CString& path) {
  std::string s = path.str();
  size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

}  // namespace

std::string DumpRecord(const CMailMsg& msg) {
  std::string out;
  auto line = [&](const std::string& name, const std::string& value) { out += name + ": " + value + "\n"; };
  line("id", Escape(msg.id.str()));
  line("from", Escape(msg.from.str()));
  line("fromAddress", Escape(msg.fromAddress.str()));
  line("subject", Escape(msg.subject.str()));
  line("date", msg.date.str());
  line("to", Escape(List(msg.toList)));
  line("cc", Escape(List(msg.ccList)));
  line("partName", Escape(msg.partName.str()));
  char flags[256];
  std::snprintf(flags, sizeof flags,
                "mime=%d multipart=%d attachmentPart=%d charset=%d encoding=%d boundary=%s", msg.mime,
                msg.multipart, msg.attachmentPart, msg.charset, msg.encoding, msg.boundary.c_str());
  line("flags", flags);
  std::snprintf(
      flags, sizeof flags, "bodyRetrieved=%d read=%d serverRef=%d hasAttachments=%d filtered=%d size=%s",
      msg.bodyRetrieved, msg.read, msg.serverRef, msg.hasAttachments, msg.filtered, msg.sizeText.c_str());
  line("state", flags);
  for (POSITION pos = msg.headerLines.GetHeadPosition(); pos;)
    line("header", Escape(msg.headerLines.GetNext(pos).str()));
  std::string body;
  if (!msg.msgFile.IsEmpty()) {
    body = testsupport::ReadFileBytes(msg.msgFile.str());
    out += "body in " + BaseName(msg.msgFile) + ", bodySize " + std::to_string(msg.bodySize) + ":\n";
  } else {
    // bodySize counts one byte beyond the text, so bodySize - 1 bytes are dumped; a null body or
    // zero size dumps an empty body.
    if (msg.body && msg.bodySize > 0) body.assign(msg.body.get(), msg.bodySize - 1);
    out += "body in memory, bodySize " + std::to_string(msg.bodySize) + ":\n";
  }
  out += "    " + Escape(body) + "\n";
  // Copying into std::map orders attachments by key, so the dump does not depend on the attachment
  // map's own iteration order.
  std::map<std::string, CAttachm*> atts;
  for (POSITION pos = msg.attachments.GetStartPosition(); pos;) {
    CString key;
    CObject* ob = nullptr;
    msg.attachments.GetNextAssoc(pos, key, ob);
    atts[key.str()] = static_cast<CAttachm*>(ob);
  }
  for (const auto& [key, att] : atts) {
    std::snprintf(flags, sizeof flags, "attachmentPart=%d charset=%d encoding=%d size=%ld",
                  att->attachmentPart, att->charset, att->encoding, static_cast<long>(att->size));
    out += "attachment " + Escape(key) + " (name " + Escape(att->name.str()) + ") in " + BaseName(att->file) +
           ": " + flags + "\n";
    for (POSITION pos = att->headerLines.GetHeadPosition(); pos;)
      out += "    header: " + Escape(att->headerLines.GetNext(pos).str()) + "\n";
  }
  return out;
}

void ExpectGolden(const std::string& fixture, const std::string& actual) {
  std::string path = testsupport::FixturePath(fixture);
  // With the variable set, the golden file is rewritten and nothing is compared, so the test
  // cannot fail here.
  if (std::getenv("WENDARO_UPDATE_GOLDEN")) {
    testsupport::WriteFileBytes(path, actual);
    return;
  }
  std::string expected = testsupport::ReadFileBytes(path);
  EXPECT_EQ(expected, actual) << "golden file " << fixture;
}
