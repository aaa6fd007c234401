/*
 * Exercises the cookie store: how SetCookie orders, replaces and drops the cookies of each domain,
 * which stored cookies GetCookieHeader sends for a host and path, which domains a server may claim
 * and how one Set-Cookie value is parsed, and how Save and Load write and read the store's file.
 * The fixture points the store at a fresh temporary directory and replaces the clock with its own
 * now field, so a test makes cookies expire by moving now. The file tests compare saved bytes with
 * a golden fixture, and check that damaged or unreadable files are kept, set aside or left alone
 * rather than overwritten.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/Cookies.h"
#include "net/HttpResponse.h"
#include "platform/core/Time.h"
#include "tests/support/Fixtures.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Far enough ahead that a cookie given it stays unexpired at every now these tests set.
constexpr DWORD kFar = 4102444799u;  // 31 December 2099 23:59:59 GMT

// "name=value@path" of each cookie of a domain, in list order.
std::string Listing(const CMapCookie& store, const char* domain) {
  // Built from the head of the list, so the text shows the store's own order, which the ordering
  // tests compare against.
  std::string out;
  CObList* list = store.Lookup(domain);
  // A missing domain and a domain whose list is empty are told apart: the first gives "(none)",
  // the second an empty string, and the Load tests rely on the difference.
  if (!list) return "(none)";
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    // The cast assumes that every entry in a domain's list is a cookie object.
    auto* c = static_cast<CCookieObject*>(list->GetNext(pos));
    if (!out.empty()) out += ' ';
    out += std::string(c->name) + "=" + std::string(c->value) + "@" + std::string(c->path);
  }
  return out;
}

class CookieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Expiry is judged against this source, so assigning now in the middle of a test expires
    // cookies at once; the lambda captures this, so it must be removed before the fixture goes
    // away.
    AfxSetTimeSource([this] { return now; });
    store.SetDirectory(dir.Path().c_str());
  }
  // Puts back the default clock, so no later test reads the now field of a fixture that has been
  // destroyed.
  void TearDown() override { AfxSetTimeSource({}); }
  // The path at which Save writes and Load reads the store inside the temporary directory.
  std::string File() const { return dir.File("QVCOOKIE"); }

  time_t now = 1500000000;  // July 2017
  TempDir dir;
  // Declared after dir, so it is destroyed before the directory it was pointed at.
  CMapCookie store;
};

// Within a domain, a deeper path comes first, and among cookies of equal depth the one set last
// comes first.
TEST_F(CookieTest, ListsKeepTheDeepestPathFirstAndTheNewestAmongEquals) {
  store.SetCookie("a", "1", kFar, "example.com", "/", 0);
  store.SetCookie("b", "2", kFar, "example.com", "/", 0);
  EXPECT_EQ(Listing(store, "example.com"), "b=2@/ a=1@/");
  store.SetCookie("deep", "3", kFar, "example.com", "/x/y", 0);
  store.SetCookie("c", "4", kFar, "example.com", "/x", 0);
  // Depth counts slashes: /x/y is 2, while / and /x are both 1, so c lands in the same group as
  // the root cookies and leads it only because it is the newest.
  EXPECT_EQ(Listing(store, "example.com"), "deep=3@/x/y c=4@/x b=2@/ a=1@/");
  // The domain is matched without regard to case, so this joins the example.com list, while A
  // stays apart from a, and as the newest depth-1 cookie it goes to the front of that group.
  store.SetCookie("A", "5", kFar, "Example.COM", "/", 0);
  EXPECT_EQ(Listing(store, "example.com"), "deep=3@/x/y A=5@/ c=4@/x b=2@/ a=1@/")
      << "names keep their case; one slash is one level whatever follows it";
}

// A second SetCookie with the same name, domain and path replaces the value, expiry and secure
// flag in place, and an expiry already past deletes the cookie.
TEST_F(CookieTest, SettingAgainReplacesAndAPastDateRemoves) {
  store.SetCookie("a", "1", 1600000000, "example.com", "/", 0);
  store.SetCookie("b", "2", COOKIE_SESSION, "example.com", "/", 0);
  store.SetCookie("a", "new", kFar, "example.com", "/", 1);
  // The replacement keeps its place: a was added before b, so it is still at the tail.
  auto* a = static_cast<CCookieObject*>(store.Lookup("example.com")->GetTail());
  EXPECT_EQ(a->value, "new");
  EXPECT_EQ(a->expires, kFar) << "a later expiry is taken";
  EXPECT_EQ(a->secure, 1);
  // Expiry 2 is long before now, so this removes a instead of storing "gone".
  store.SetCookie("a", "gone", 2, "example.com", "/", 0);
  EXPECT_EQ(Listing(store, "example.com"), "b=2@/");
  // An earlier expiry that is still in the future also replaces a session expiry, so the store
  // takes the newest expiry whatever its value.
  store.SetCookie("b", "3", 1600000000, "example.com", "/", 0);
  EXPECT_EQ(static_cast<CCookieObject*>(store.Lookup("example.com")->GetHead())->expires, 1600000000u);
  // An already-expired cookie for a domain not yet known neither stores anything nor creates an
  // empty list.
  store.SetCookie("z", "1", 2, "new.example", "/", 0);
  EXPECT_EQ(store.Lookup("new.example"), nullptr) << "an expired cookie makes no domain";
}

TEST_F(CookieTest, EveryMatchingUnexpiredCookieOfTheHostAndItsParentsIsSent) {
  store.SetCookie("host", "1", COOKIE_SESSION, "www.example.com", "/", 0);
  store.SetCookie("parent", "2", kFar, "example.com", "/", 0);
  store.SetCookie("deep", "3", kFar, "example.com", "/app", 0);
  store.SetCookie("stale", "4", 1600000000, "example.com", "/", 0);
  store.SetCookie("tld", "5", kFar, "com", "/", 0);
  // Moving now past 1600000000 expires "stale" before any header is asked for; the session cookie
  // "host" is still sent.
  now = 1700000000;
  struct Case {
    const char* host;
    const char* path;
    const char* header;  // null: none
  };
  // The host's own list comes before its parents' lists, each in list order, and the walk climbs
  // any number of labels (a.b.example.com reaches example.com); the cookie on bare "com" never
  // shows up, a path outside /app drops "deep", another domain gets nothing, and an empty path
  // matches nothing.
  const Case cases[] = {
      {"www.example.com", "/app/page", "host=1; deep=3; parent=2"},
      {"WWW.Example.com", "/", "host=1; parent=2"},
      {"other.example.com", "/app", "deep=3; parent=2"},
      {"a.b.example.com", "/", "parent=2"},
      {"example.com", "/x", "parent=2"},
      {"example.org", "/", nullptr},
      {"www.example.com", "", nullptr},
  };
  for (const Case& c : cases) {
    // The sentinel shows that GetCookieHeader leaves its output alone whenever it returns false.
    CString header = "untouched";
    EXPECT_EQ(store.GetCookieHeader(c.host, c.path, header), c.header != nullptr) << c.host << c.path;
    EXPECT_EQ(header, c.header ? c.header : "untouched") << c.host << c.path;
  }
}

TEST_F(CookieTest, ServersMaySetCookiesOnlyForTheirOwnDomain) {
  struct Case {
    const char* domain;
    const char* host;
    bool allowed;
  };
  // A leading dot is optional; the domain must equal the host or be a suffix of it at a dot, and
  // may not be a bare top-level name, co.uk, a sibling or a deeper name than the host allows;
  // eight labels are refused where seven pass, and an address in digits must match the host whole,
  // not by its trailing octets.
  const Case cases[] = {
      {".example.com", "www.example.com", true},
      {"example.com", "www.example.com", true},
      {".com", "www.example.com", false},
      {".other.com", "www.example.com", false},
      {".sub.example.com", "www.example.com", false},
      {".example.co.uk", "www.example.co.uk", true},
      {".co.uk", "www.example.co.uk", false},
      {".b.c.d.e.f.example.com", "x.b.c.d.e.f.example.com", true},
      {".a.b.c.d.e.f.example.com", "x.a.b.c.d.e.f.example.com", false},
      {"127.0.0.1", "127.0.0.1", true},
      {".0.0.1", "127.0.0.1", false},
      {".example.com", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CookieDomainAllowed(c.domain, c.host), c.allowed) << c.domain << " " << c.host;
  CSetCookie cookie;
  ASSERT_TRUE(
      ParseSetCookie(" a = 1 ; Path=/x; SECURE; expires=Wed, 01 Jan 2031 00:00:00 GMT; max-age=5", cookie));
  EXPECT_EQ(cookie.name, "a");
  EXPECT_EQ(cookie.value, "1");
  EXPECT_EQ(cookie.path, "/x");
  EXPECT_EQ(cookie.secure, 1);
  EXPECT_EQ(cookie.expires, 1924992000u);
  EXPECT_FALSE(cookie.hasDomain);
  // An expires value that cannot be read as a date leaves the cookie a session cookie instead of
  // failing the parse.
  ASSERT_TRUE(ParseSetCookie("b=2; expires=soon", cookie));
  EXPECT_EQ(cookie.expires, COOKIE_SESSION);
  // A value without '=', an empty name, or a carriage return inside the value makes the whole line
  // fail.
  EXPECT_FALSE(ParseSetCookie("novalue", cookie));
  EXPECT_FALSE(ParseSetCookie("=1", cookie));
  EXPECT_FALSE(ParseSetCookie("a=1\r2", cookie));
}

TEST_F(CookieTest, SavedFileMatchesTheGoldenBytes) {
  // The cookies are set at this earlier time so that "old" is stored while still valid.
  now = 900000000;
  store.SetCookie("pref", "x y", kFar - 1, "example.com", "/", 0);
  store.SetCookie("old", "1", 1000000000, "example.com", "/", 0);
  store.SetCookie("id", "42", kFar, "example.com", "/a/b", 1);
  store.SetCookie("s", "1", COOKIE_SESSION, "www.test.org", "/", 0);
  // Moving the clock before Save makes "old" expired by save time, so the golden file holds no
  // trace of it.
  now = 1500000000;  // "old" has expired by now
  ASSERT_TRUE(store.Save());
  std::string golden = ReadFileBytes(FixturePath("net/QVCOOKIE"));
  ASSERT_FALSE(golden.empty());
  // Printable turns the raw bytes into readable text so that a mismatch can be read in the failure
  // message.
  EXPECT_EQ(Printable(ReadFileBytes(File())), Printable(golden));
  struct stat st {};
  ASSERT_EQ(stat(File().c_str(), &st), 0);
  // Only the owner may read or write the saved file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  CMapCookie loaded;
  loaded.SetDirectory(dir.Path().c_str());
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(Listing(loaded, "example.com"), "id=42@/a/b pref=x y@/");
  EXPECT_EQ(Listing(loaded, "www.test.org"), "");
  auto* id = static_cast<CCookieObject*>(loaded.Lookup("example.com")->GetHead());
  EXPECT_EQ(id->secure, 1);
  EXPECT_EQ(id->depth, 2);
  EXPECT_EQ(id->expires, kFar);
  // Load only fills an empty store; once it holds domains a second Load fails rather than merging.
  EXPECT_FALSE(loaded.Load()) << "a store that holds domains is not loaded again";
}

TEST_F(CookieTest, NothingToSaveLeavesTheFileAlone) {
  ASSERT_TRUE(WriteFileBytes(File(), "keep"));
  // An empty store writes nothing and returns false, so an existing file is not replaced by an
  // empty one.
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(ReadFileBytes(File()), "keep");
  // A file that is not a store fails to load, leaves the store empty and is copied to the .bad
  // name, as the next lines check.
  EXPECT_FALSE(store.Load()) << "not a store";
  EXPECT_TRUE(store.IsEmpty());
  EXPECT_EQ(ReadFileBytes(File() + ".bad"), "keep");
}

TEST_F(CookieTest, DamagedFilesKeepWhatWasReadAndAreSetAside) {
  std::string golden = ReadFileBytes(FixturePath("net/QVCOOKIE"));
  ASSERT_FALSE(golden.empty());
  std::string secondList = golden.substr(0, golden.find("\x0cwww.test.org"));
  // A second domain whose list is the first list again, or holds a list.
  std::string backReference = secondList + std::string("\x0cwww.test.org\x02\x00", 15);
  std::string listInList = golden;
  // Puts a CObList in the place where the first CCookieObject was written, so a list turns up
  // where a cookie is expected.
  listInList.replace(listInList.find(std::string("\x0d\x00"
                                                 "CCookieObject",
                                                 15)),
                     15,
                     std::string("\x07\x00"
                                 "CObList",
                                 9));
  struct Case {
    const char* what;
    std::string bytes;
    const char* kept;  // the listing of example.com afterwards
  };
  // Whatever was read whole before the fault stays in the store: damage inside the second domain
  // keeps example.com complete, while damage inside the first list, or a wrong header, keeps
  // nothing; the damaged second domain is never kept.
  const Case cases[] = {
      {"wrong magic", std::string("\x32\x75\x00\x00", 4) + golden.substr(4), "(none)"},
      {"cut inside the first cookie", golden.substr(0, 60), "(none)"},
      {"cut inside the second domain", golden.substr(0, golden.size() - 3), "id=42@/a/b pref=x y@/"},
      {"a list met twice", backReference, "id=42@/a/b pref=x y@/"},
      {"a list in a list", listInList, "(none)"},
  };
  // Each fault keeps its file beside the ones kept before.
  int nFault = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(File(), c.bytes));
    CMapCookie damaged;
    damaged.SetDirectory(dir.Path().c_str());
    // Each case uses a fresh store, because Load refuses a store that already holds domains.
    EXPECT_FALSE(damaged.Load());
    EXPECT_EQ(Listing(damaged, "example.com"), c.kept);
    EXPECT_EQ(Listing(damaged, "www.test.org"), "(none)");
    // The first damaged file is set aside as .bad, later ones as .bad1, .bad2 and so on, so no
    // earlier copy is overwritten.
    const std::string aside = File() + ".bad" + (nFault > 0 ? std::to_string(nFault) : "");
    ++nFault;
    EXPECT_EQ(ReadFileBytes(aside), c.bytes);
    // After a failed Load the store's own file no longer holds the damaged bytes; only the copy
    // set aside does.
    EXPECT_EQ(ReadFileBytes(File()), "");
  }
  // The first copy set aside still holds the first case's bytes after every later fault.
  EXPECT_EQ(ReadFileBytes(File() + ".bad"), cases[0].bytes);
}

TEST_F(CookieTest, AFileThatCannotBeReadIsNeverOverwritten) {
  // Permission bits do not stop root, so the unreadable file this test needs cannot be made.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_TRUE(WriteFileBytes(File(), ReadFileBytes(FixturePath("net/QVCOOKIE"))));
  ASSERT_EQ(chmod(File().c_str(), 0), 0);
  // A file that exists but cannot be read fails to load.
  EXPECT_FALSE(store.Load());
  store.SetCookie("a", "1", kFar, "example.com", "/", 0);
  // With an unreadable file on disk, Save refuses even with a cookie to write, so the unread
  // cookies in that file are not lost.
  EXPECT_FALSE(store.Save());
  // Gives the file back its read permission, so it can be compared and the temporary directory
  // removed.
  chmod(File().c_str(), 0600);
  EXPECT_EQ(ReadFileBytes(File()), ReadFileBytes(FixturePath("net/QVCOOKIE")));
}

}  // namespace
