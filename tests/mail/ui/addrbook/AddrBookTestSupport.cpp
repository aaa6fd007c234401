/*
 * Support for the address book tests. The application's dialer exists only after Connect.
 * BookBytes builds book files from 16-bit words and length-prefixed strings. Dump turns a loaded
 * book into text that tests can compare. The fixture points the application at a book in a
 * temporary directory and sets the mail domain for the length of one test.
 */
#include "tests/mail/ui/addrbook/AddrBookTestSupport.h"

#include "mail/ui/AddrBook.h"
#include "shell/Globals.h"

namespace addrbooktest {

void CAddrTestApp::Connect(const char* user, const char* fullName) {
  // Connect replaces any earlier dialer, which the application owns. From then on EnsureConnected
  // reports TRUE and GetDialer hands out this object.
  m_pDialer = std::make_unique<CDialer>(nullptr);
  m_pDialer->m_strUser = user;
  m_pDialer->m_strFullName = fullName;
}

// Low byte first, then high byte; bits above the sixteenth are dropped, so Word(0x1234) appends
// 0x34 and then 0x12.
BookBytes& BookBytes::Word(unsigned w) {
  m_bytes += static_cast<char>(w & 0xFF);
  m_bytes += static_cast<char>((w >> 8) & 0xFF);
  return *this;
}

BookBytes& BookBytes::Str(const std::string& s) {
  // A single length byte precedes the text, so Str("abc") appends 3 and then the three characters.
  EXPECT_LT(s.size(), 255u) << "short strings only";
  m_bytes += static_cast<char>(s.size());
  m_bytes += s;
  return *this;
}

BookBytes& BookBytes::Person(const std::string& address, const std::string& name, const std::string& comment,
                             unsigned kind) {
  // A person is its kind word followed by five strings, of which the last two are always empty
  // here.
  return Word(kind).Str(address).Str(name).Str(comment).Str("").Str("");
}

BookBytes& BookBytes::Group(const std::string& name, const std::vector<std::string>& members) {
  // A group starts with kind word 0, its name and four empty strings. Then comes a word with the
  // member count, and one string for each member follows it.
  Word(0).Str(name).Str("").Str("").Str("").Str("").Word(static_cast<unsigned>(members.size()));
  for (const std::string& m : members) Str(m);
  return *this;
}

std::string Dump(CAddrBook& book) {
  std::string out;
  POSITION pos = book.GetFirstPosition();
  while (CAddrEntry* p = book.GetNext(pos)) {
    if (IsGroupEntry(p)) {
      // IsGroupEntry decides before the cast below, and a group's name is read from m_strAddress.
      out += p->m_strAddress.str() + "{";
      const CStringList& members = static_cast<CAliasEntry*>(p)->m_members;
      for (POSITION m = members.GetHeadPosition(); m;) {
        out += members.GetNext(m).str();
        // GetNext has already advanced m, so commas go between members and none follows the last.
        if (m) out += ",";
      }
      out += "}";
    } else {
      out += p->m_strUserName.str() + " <" + p->m_strAddress.str() + ">";
      if (!p->m_strComment.IsEmpty()) out += " // " + p->m_strComment.str();
    }
    out += "\n";
  }
  return out;
}

void AddrBookTest::SetUp() {
  m_app = std::make_unique<CAddrTestApp>();
  // The application reads and writes its book in this test's own directory.
  m_app->m_strAddrBookFile = BookPath().c_str();
  g_MailDomain = "mail.example";
}

std::string AddrBookTest::Boxes() const {
  std::string out;
  for (const CShownMessageBox& box : m_boxes.Shown()) out += box.strText.str() + "\n";
  return out;
}

void AddrBookTest::TearDown() {
  // The application goes first, then the global domain is emptied so that it does not carry into
  // the next test.
  m_app.reset();
  g_MailDomain.Empty();
}

}  // namespace addrbooktest
