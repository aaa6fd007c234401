/*
 * Table-driven tests of the network utilities that need no server. They cover URL parsing,
 * printing, comparing and relative path merging, percent coding and small text helpers, mailto
 * fields, colours, MIME and extension tables, HTTP dates, whole-file reading, copying and helper
 * launch, the web palette, the Save As dialog, and request copies and keys. Each table pairs an
 * input with its expected result, and failures print the input. Two tests change process-wide
 * state, a file size limit and root's capabilities, and put it back before their checks read the
 * results.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "net/HelperLaunch.h"
#include "net/HttpDate.h"
#include "net/MapGeometry.h"
#include "net/MimeTypes.h"
#include "net/Url.h"
#include "net/WebColors.h"
#include "net/WebHooks.h"
#include "net/WebRequest.h"
#include "net/WholeFile.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LaunchRecorder.h"

namespace {

// How a URL reads back: each part or "-" when absent.
std::string Parts(const CUrl& url) {
  // A part that tests false prints as "-".
  auto part = [](const CUrlText& t) { return t ? std::string(t) : std::string("-"); };
  // Every field, port and default port included, goes into one string, so a single comparison
  // covers the whole parse.
  return "scheme=" + part(url.scheme) + " host=" + part(url.host) + " path=" + part(url.path) +
         " anchor=" + part(url.anchor) + " port=" + std::to_string(url.port) +
         " default=" + std::to_string(url.defaultPort);
}

TEST(UrlTest, ParsingTable) {
  struct Case {
    const char* text;
    bool ok;
    const char* parts;
  };
  const Case cases[] = {
      {"http://host", true, "scheme=http host=host path=/ anchor=- port=80 default=80"},
      {"http://host:8080/a", true, "scheme=http host=host path=/a anchor=- port=8080 default=0"},
      {"HTTP://Host/Page", true, "scheme=HTTP host=Host path=/Page anchor=- port=80 default=80"},
      {"http://host#top", true, "scheme=http host=host#top path=/ anchor=- port=80 default=80"},
      {"http://host/#top", true, "scheme=http host=host path=/ anchor=top port=80 default=80"},
      {"page.html#", true, "scheme=- host=- path=page.html anchor=- port=0 default=0"},
      {"mailto:user", true, "scheme=mailto host=user path=/ anchor=- port=0 default=0"},
      // The forms older bookmark files and the news reader's addresses have.
      {"mailto://joe@example.org/", true,
       "scheme=mailto host=joe@example.org path=/ anchor=- port=0 default=0"},
      {"mailto://joe@example.org", true,
       "scheme=mailto host=joe@example.org path=/ anchor=- port=0 default=0"},
      {"news:comp.lang", true, "scheme=news host=- path=comp.lang anchor=- port=0 default=0"},
      {"C:\\dir\\a.htm", true, "scheme=C host=- path=\\dir\\a.htm anchor=- port=0 default=0"},
      {"a.b:c", true, "scheme=- host=- path=a.b:c anchor=- port=0 default=0"},
      {"gopher://host/1/a%20b", true, "scheme=gopher host=host path=/1/a b anchor=- port=70 default=70"},
      {"gopher://host/1/x%2Fy", true, "scheme=gopher host=host path=/1/x/y anchor=- port=70 default=70"},
      {"ftp://h/pub#", true, "scheme=ftp host=h path=/pub anchor=- port=21 default=21"},
      {"", true, "scheme=- host=- path=- anchor=- port=0 default=0"},
      {"http:", false, nullptr},
      {"http:.x", false, nullptr},
      {"http://", false, nullptr},
      {"http://host:70000/", false, nullptr},
  };
  for (const Case& c : cases) {
    CUrl url;
    // extra starts with a leftover value, so rows that expect parts also show that ParseUrl
    // empties it.
    url.extra = "left over";
    EXPECT_EQ(ParseUrl(c.text, &url), c.ok) << c.text;
    // Rows that should fail have no parts string, so only their return value is checked.
    if (c.parts) {
      EXPECT_EQ(Parts(url), c.parts) << c.text;
      EXPECT_TRUE(url.extra.IsEmpty()) << c.text;
    }
  }
}

TEST(UrlTest, PrintingAndComparing) {
  CUrl a, b, c;
  ASSERT_TRUE(ParseUrl("http://host:80/", &a));
  EXPECT_EQ(a.GetText(), "http://host:80/") << "a port written in the text is printed";
  CUrl copy(a);
  EXPECT_EQ(copy.GetText(), "http://host/") << "a copy records the default port";
  ASSERT_TRUE(ParseUrl("HTTP://Host/Page#x", &a));
  ASSERT_TRUE(ParseUrl("http://Host/Page", &b));
  ASSERT_TRUE(ParseUrl("http://host/Page", &c));
  // Compare ignores the anchor and the scheme's case (HTTP against http) but not the host's case.
  // CompareWithAnchor also weighs the anchor, so "#x" makes it fail.
  EXPECT_TRUE(a.Compare(b));
  EXPECT_FALSE(a.CompareWithAnchor(b));
  EXPECT_FALSE(b.Compare(c)) << "host case matters";
  CString text;
  a.GetTextWithAnchor(text);
  EXPECT_EQ(text, "HTTP://Host/Page#x");
  b.extra = "q=1";
  // extra takes part in Compare too: "q=1" alone makes two otherwise equal URLs differ.
  EXPECT_FALSE(a.Compare(b));
  // A mailto: URL prints as it was written, so that a link reads back whole.
  for (const char* mailto : {"mailto:joe@example.org", "mailto:a@b?subject=A/B%20test&cc=c@d",
                             "mailto:?body=see%20http://h/p.html%20today"}) {
    ASSERT_TRUE(ParseUrl(mailto, &a)) << mailto;
    EXPECT_EQ(a.GetText(), mailto);
  }
  // Port 0 takes the scheme's default, 21 for ftp, and a default port is left out of the printed
  // text.
  a.Set("ftp", "h", "pub", nullptr, 0, nullptr);
  EXPECT_EQ(a.GetText(), "ftp://h/pub");
  EXPECT_EQ(a.port, 21);
}

TEST(UrlTest, RelativePaths) {
  struct Case {
    const char* path;
    const char* cleaned;
  };
  // A ".." with nothing left to go above stays in a relative path, so "../../a" is unchanged,
  // while "sub/../x" gives "x". A trailing "." leaves the slash before it: "dir/." gives "dir/".
  const Case cleaning[] = {{"./a.html", "a.html"},    {"../../a", "../../a"}, {"/a/b/../c", "/a/c"},
                           {"dir/.", "dir/"},         {"sub/../x", "x"},      {"/a/./b/./", "/a/b/"},
                           {"/x/y/z/../../w", "/x/w"}};
  for (const Case& c : cleaning) {
    CString out;
    ASSERT_TRUE(RemoveDotSegments(c.path, out));
    EXPECT_EQ(out, c.cleaned) << c.path;
  }
  struct Merge {
    const char* base;
    const char* relative;
    const char* result;  // null: none
  };
  // The relative part is joined to the base's directory: "../other.html" on "/dir/sub/page.html"
  // drops "page.html" and then "sub". An empty part gives the base back. A part starting with "/"
  // fails, but "/../x" is merged to "/a/x". ".." past the root stops there, so "../../../x" on
  // "/a/b/c.html" gives "/x".
  const Merge merges[] = {
      {"/", "x", "/x"},
      {"/page.html", "x", "/x"},
      {"/dir/sub/page.html", "../other.html", "/dir/other.html"},
      {"/dir/page.html", "", "/dir/page.html"},
      {"/dir/page.html", "/abs", nullptr},
      {"/a/b/c.html", "/../x", "/a/x"},
      {"/a/b/c.html", "../../../x", "/x"},
  };
  for (const Merge& m : merges) {
    CString out;
    EXPECT_EQ(MergeRelativePath(m.base, m.relative, out), m.result != nullptr) << m.base << " " << m.relative;
    if (m.result) {
      EXPECT_EQ(out, m.result) << m.base << " " << m.relative;
    }
  }
}

TEST(UrlTest, TextHelpers) {
  CString out;
  // A space becomes "+", while "&", "=", "/" and bytes above 127 become lowercase %xx escapes: "&"
  // is %26 and 0xE9 is %e9.
  UrlEncode("a b&c=d/\xE9", out);
  EXPECT_EQ(out, "a+b%26c%3dd%2f%e9");
  // "~" and "*" are kept as they are, and a tab is escaped.
  UrlEncode("\t~*", out);
  EXPECT_EQ(out, "%09~*");
  struct Decode {
    const char* in;
    const char* out;
  };
  // A "%" that begins no escape is the character itself.
  for (const Decode& d : {Decode{"a%20b", "a b"}, Decode{"%2F", "/"}, Decode{"%zz1", "%zz1"},
                          Decode{"%%41", "%A"}, Decode{"50%off.txt", "50%off.txt"}, Decode{"a%4g", "a%4g"},
                          Decode{"end%", "end%"}, Decode{"x%4", "x%4"}}) {
    // In "%%41" the first "%" begins no escape and is kept, and "%41" then decodes, giving "%A".
    // An escape cut short at the end, as in "x%4", is kept as written.
    PercentDecode(d.in, out);
    EXPECT_EQ(out, d.out) << d.in;
  }
  // Leading spaces are skipped and the text runs from the first quote to the last, so inner quotes
  // stay and " tail" is dropped. Text with no quote comes back unchanged, leading spaces included.
  // An opening quote with no closing one is simply removed.
  char quoted[] = "  \"a \"b\" c\" tail";
  EXPECT_STREQ(StripQuotes(quoted), "a \"b\" c");
  char plain[] = "  plain";
  EXPECT_STREQ(StripQuotes(plain), "  plain");
  char open[] = "\"open";
  EXPECT_STREQ(StripQuotes(open), "open");
  const char* text = "image.JPG";
  // The result points into the searched text where the match begins, offset 6 for "JPG", or is
  // null when there is no match.
  EXPECT_EQ(FindNoCase(text, "jpg"), text + 6);
  EXPECT_EQ(FindNoCase(text, "gif"), nullptr);
  // A host beginning with ftp or gopher gives that scheme, and anything else gives "http". The
  // match is case-sensitive, so "FTP.example.org" gives "http".
  SchemeForHost("ftp.example.org", out);
  EXPECT_EQ(out, "ftp");
  SchemeForHost("gopher.example.org", out);
  EXPECT_EQ(out, "gopher");
  SchemeForHost("FTP.example.org", out);
  EXPECT_EQ(out, "http");
}

// The address of a mailto: link and its query: To takes the recipients
// alone, Subject the subject field, both decoded.
TEST(UrlTest, MailtoAddressAndQuery) {
  struct Case {
    const char* in;  // the host part ParseUrl gives a mailto: URL
    const char* to;
    const char* subject;
    const char* cc;
    const char* body;
  } cases[] = {
      {"other@example.com", "other@example.com", "", "", ""},
      {"other@example.com?subject=Hello%20there", "other@example.com", "Hello there", "", ""},
      {"other%40example.com?Subject=a+b&body=text", "other@example.com", "a+b", "", "text"},
      {"a@x.org,b@y.org?cc=c@z.org&subject=one&subject=two", "a@x.org,b@y.org", "one", "c@z.org", ""},
      {"?to=joe@example.org&to=ann@example.org", "joe@example.org,ann@example.org", "", "", ""},
      {"joe@example.org?to=ann%40example.org&subject=", "joe@example.org,ann@example.org", "", "", ""},
      {"?subject=alone", "", "alone", "", ""},
      {"joe@example.org?", "joe@example.org", "", "", ""},
      {"joe@example.org?CC=ann%40example.org&cc=&cc=bob@example.org&Body=Line%201%0D%0ALine%202&body=x",
       "joe@example.org", "", "ann@example.org,bob@example.org", "Line 1\r\nLine 2"},
  };
  // Every field starts as "old", so each row also shows that an absent field is set to "".
  // Parameter names match in any case (Subject, CC, Body). The first subject or body is kept and
  // later ones are dropped. to and cc values are joined with commas and empty ones skipped. A "+"
  // stays a "+" rather than becoming a space.
  for (const Case& c : cases) {
    CMailtoFields fields;
    fields.to = fields.cc = fields.subject = fields.body = "old";
    SplitMailtoAddress(c.in, fields);
    EXPECT_EQ(fields.to, c.to) << c.in;
    EXPECT_EQ(fields.subject, c.subject) << c.in;
    EXPECT_EQ(fields.cc, c.cc) << c.in;
    EXPECT_EQ(fields.body, c.body) << c.in;
  }
}

TEST(WebUtilTest, Colours) {
  struct Case {
    const char* text;
    COLORREF colour;
  };
  // A value longer than six digits keeps its last six: "#12345678" gives 0x34, 0x56, 0x78. Names
  // match in any case after leading spaces, while a trailing space makes the text no name at all.
  const Case cases[] = {{" Red", RGB(255, 0, 0)},
                        {"red ", RGB(0, 0, 0xED)},  // no name: its hex digits "0ed"
                        {"#0000FF", RGB(0, 0, 255)},
                        {"#f", 0},
                        {"zz", 0},
                        {"#ff8000", RGB(255, 128, 0)},
                        {"#fff", RGB(0, 0, 255)},
                        {"#12345678", RGB(0x34, 0x56, 0x78)},
                        {"", 0},
                        {"Silver", RGB(192, 192, 192)},
                        {"aqua", RGB(0, 255, 255)},
                        {"yellow", RGB(255, 255, 0)}};
  for (const Case& c : cases) EXPECT_EQ(ParseColor(c.text), c.colour) << c.text;
  EXPECT_EQ(ParseRgbText("1,2,3"), RGB(1, 2, 3));
  // A missing component is 0, and a value above 255 keeps its low byte, so 257 gives 1.
  EXPECT_EQ(ParseRgbText("257,2"), RGB(1, 2, 0));
  CString out;
  FormatRgbText(RGB(128, 0, 128), out);
  EXPECT_EQ(out, "128,0,128");
}

TEST(WebUtilTest, TypesExtensionsAndImageKinds) {
  EXPECT_TRUE(IsInternalType("audio/x-wav"));
  EXPECT_FALSE(IsInternalType("Text/html"));
  EXPECT_TRUE(IsInlineImageType("image/x-xbitmap"));
  EXPECT_FALSE(IsTextType("image/gif"));
  // Built-in extensions are matched in any case, so "AIFC" counts.
  EXPECT_TRUE(IsBuiltInExtension("AIFC"));
  EXPECT_FALSE(IsBuiltInExtension("png"));
  CString out;
  ASSERT_TRUE(ExtensionForMime("image/jpeg", out));
  EXPECT_EQ(out, "jpg");
  ASSERT_TRUE(MimeForExtension("HTML", out));
  EXPECT_EQ(out, "text/html");
  EXPECT_FALSE(MimeForExtension("mdl", out));
  EXPECT_EQ(GetHelperAction("text/plain"), HELPER_VIEW_IN_BROWSER);
  EXPECT_EQ(GetHelperAction("application/zip"), HELPER_NONE);
  CString filter = "unchanged";
  // An extension with no known filter leaves the string as it was.
  FileFilterForExtension("png", filter);
  EXPECT_EQ(filter, "unchanged");
  FileFilterForExtension("HTM", filter);
  EXPECT_EQ(filter, "HTML files (*.htm,*.html)|*.htm;*.html|");
  EXPECT_EQ(ImageKindFromMime("image/jpeg"), IMAGE_KIND_JPEG);
  EXPECT_EQ(ImageKindFromMime("image/png"), IMAGE_KIND_UNKNOWN);
  EXPECT_EQ(ImageKindFromUrl("http://h/a.XBM"), IMAGE_KIND_XBM);
  // From a URL, an extension with no kind of its own such as png is taken as GIF. From a MIME
  // type, the same format gives IMAGE_KIND_UNKNOWN.
  EXPECT_EQ(ImageKindFromUrl("http://h/a.png"), IMAGE_KIND_GIF);
  EXPECT_STREQ(ImageKindToExtension(IMAGE_KIND_JPEG), "jpg");
  EXPECT_EQ(ImageKindToExtension(IMAGE_KIND_UNKNOWN), nullptr);
  ImageKindToMime(IMAGE_KIND_UNKNOWN, out);
  EXPECT_EQ(out, "");
  // The edge counts as inside: (3,4) lies exactly 5 from the centre, while (4,4) lies about 5.66
  // away.
  EXPECT_TRUE(PointInCircle(3, 4, 0, 0, 5));
  EXPECT_FALSE(PointInCircle(4, 4, 0, 0, 5));
}

TEST(WebUtilTest, HttpDates) {
  CString text;
  FormatHttpDate(886413909, text);
  EXPECT_EQ(text, "Mon, 02 Feb 1998 10:05:09 GMT");
  // 29 February 2000 checks that the leap day of a century year is formatted.
  FormatHttpDate(951782400, text);
  EXPECT_EQ(text, "Tue, 29 Feb 2000 00:00:00 GMT");
  struct Case {
    const char* text;
    DWORD seconds;
  };
  // Three date forms are read, and a two-digit year 03 means 2003. Text that cannot be read, or a
  // date that cannot exist such as 31 February, gives 0, so a past date must give 2 to stay apart
  // from it. A date beyond 32 bits gives 0xFFFFFFFF.
  const Case cases[] = {
      {"Mon, 02 Feb 1998 10:05:09 GMT", 886413909},   // RFC 1123
      {"Monday, 02-Feb-98 10:05:09 GMT", 886413909},  // RFC 850
      {"Mon, 02-Feb-1998 10:05:09 GMT", 886413909},   // four-digit year with dashes
      {"Mon Feb  2 10:05:09 1998", 886413909},        // asctime
      {"Wed, 01-Jan-03 00:00:00 GMT", 1041379200},    // 03 is 2003
      {"Fri, 31 Dec 2099 23:59:59 GMT", 4102444799u},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 2},  // past: expired, not a session
      {"Sun, 01 Jan 2200 00:00:00 GMT", 0xFFFFFFFFu},
      {"Wed, 31 Feb 2001 00:00:00 GMT", 0},
      {"tomorrow", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.seconds) << c.text;
}

TEST(WebUtilTest, FilesAndHelpers) {
  testsupport::TempDir dir;
  std::string text = dir.File("a.txt"), empty = dir.File("empty"), nul = dir.File("nul.bin");
  std::string content = "line one\r\nline two\n";
  ASSERT_TRUE(WriteWholeFile(content.data(), static_cast<long>(content.size()), text.c_str()));
  // A null buffer with length 0 still creates the file, empty.
  ASSERT_TRUE(WriteWholeFile(nullptr, 0, empty.c_str()));
  ASSERT_TRUE(testsupport::WriteFileBytes(nul, std::string(500, '\0')));
  EXPECT_TRUE(IsTextFile(text.c_str()));
  // An empty file counts as text, 500 NUL bytes do not, and a missing file does not.
  EXPECT_TRUE(IsTextFile(empty.c_str()));
  EXPECT_FALSE(IsTextFile(nul.c_str()));
  EXPECT_FALSE(IsTextFile(dir.File("missing").c_str()));
  char* buffer = nullptr;
  long size = 0;
  ASSERT_TRUE(ReadWholeFile(text.c_str(), &buffer, &size));
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(size)), content);
  // The caller owns the buffer ReadWholeFile returns and frees it with std::free, even for an
  // empty file.
  std::free(buffer);
  ASSERT_TRUE(ReadWholeFile(empty.c_str(), &buffer, &size)) << "an empty file is read as no bytes";
  EXPECT_EQ(size, 0);
  std::free(buffer);
  EXPECT_FALSE(ReadWholeFile(dir.File("missing").c_str(), &buffer, &size));
  std::string copy = dir.File("copy.txt");
  EXPECT_TRUE(CopyFileData(text.c_str(), copy.c_str()));
  EXPECT_EQ(testsupport::ReadFileBytes(copy), content);
  EXPECT_FALSE(CopyFileData(dir.File("missing").c_str(), copy.c_str()));

  std::string record = dir.File("record");
  // The variable tells the launch recorder program where to write how it was started. It is
  // removed at the end so it reaches no later test.
  setenv("WENDARO_LAUNCH_RECORD", record.c_str(), 1);
  // The program path is quoted and followed by its own argument, and LaunchHelper adds the file
  // after it.
  std::string helper = "\"" + testsupport::LaunchRecorderPath() + "\" --view";
  CMessageBoxScript boxes;
  ASSERT_TRUE(LaunchHelper(helper.c_str(), text.c_str()));
  testsupport::LaunchRecord launched;
  ASSERT_TRUE(testsupport::WaitForLaunchRecord(record, launched));
  // The helper runs in the file's directory and receives the bare name "a.txt", not the full path.
  EXPECT_EQ(launched.cwd, dir.Path());
  ASSERT_EQ(launched.argv.size(), 3u);
  EXPECT_EQ(launched.argv[1], "--view");
  EXPECT_EQ(launched.argv[2], "a.txt");
  // A program that does not exist makes LaunchHelper fail and show one message box naming the
  // command.
  EXPECT_FALSE(LaunchHelper(dir.File("no-such-program").c_str(), text.c_str()));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].strText.str(), "Cannot launch [" + dir.File("no-such-program") + "]\n");
  unsetenv("WENDARO_LAUNCH_RECORD");
}

// A copy that fails part way, as on a full disk, leaves the file it was to
// replace as it was, permissions too, and nothing beside it.
TEST(WebUtilTest, AFailedCopyKeepsTheTarget) {
  testsupport::TempDir dir;
  const std::string source = dir.File("source.gif"), target = dir.File("keep.gif");
  ASSERT_TRUE(testsupport::WriteFileBytes(source, std::string(20000, 'x')));
  ASSERT_TRUE(testsupport::WriteFileBytes(target, "the user's own"));
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would end the process. With the signal
  // ignored, the write fails with an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // 4096 bytes is below the 20000-byte source, so the copy fails part way through.
  rlimit small = {4096, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const BOOL ok = CopyFileData(source.c_str(), target.c_str());
  // The limit and handler are put back straight after the copy, so later reads and any ASSERT that
  // returns early run with normal limits.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(testsupport::ReadFileBytes(target), "the user's own");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // Only the source and the target may remain; a leftover temporary file would make three entries.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "nothing beside it";
}

TEST(WebUtilTest, PaletteIsTheColourCube) {
  CPalette palette;
  ASSERT_TRUE(CreateWebPalette(&palette));
  // 216 entries are six levels for each of red, green and blue. An index is red*36 + green*6 +
  // blue, and each level is a step of 51.
  EXPECT_EQ(palette.GetEntryCount(), 216);
  PALETTEENTRY entries[216];
  ASSERT_EQ(palette.GetPaletteEntries(0, 216, entries), 216u);
  EXPECT_EQ(entries[0].peRed + entries[0].peGreen + entries[0].peBlue, 0);
  EXPECT_EQ(entries[43].peRed, 51);  // 43 = 1*36 + 1*6 + 1
  EXPECT_EQ(entries[43].peGreen, 51);
  EXPECT_EQ(entries[43].peBlue, 51);
  EXPECT_EQ(entries[215].peRed, 255);
  EXPECT_EQ(entries[215].peBlue, 255);
}

TEST(WebRequestTest, SaveAsAddsTheExtensionOfTheAddress) {
  CString name;
  // The next file dialog answers OK with this name. "/tmp/chosen" has no extension, so ".gif" from
  // the address's path is added and the query "?size=2" is ignored.
  CFileDialog::SetTestAnswer(IDOK, {"/tmp/chosen"});
  ASSERT_TRUE(SaveAsDialog("/pics/photo.gif?size=2", name, nullptr));
  EXPECT_EQ(name, "/tmp/chosen.gif");
  // A dot in the folder's name is no extension of the file's.
  testsupport::TempDir dir;
  const std::string kept = dir.File("v1.2/kept.png");
  std::filesystem::create_directories(dir.File("v1.2"));
  CFileDialog::SetTestAnswer(IDOK, {CString(kept.c_str())});
  // The chosen name has its own extension ".png", so nothing is added even though the address ends
  // in .gif.
  ASSERT_TRUE(SaveAsDialog("/pics/photo.gif", name, nullptr));
  EXPECT_EQ(name.str(), kept);
  CFileDialog::SetTestAnswer(IDCANCEL);
  // On cancel the function returns false and name keeps its earlier value.
  EXPECT_FALSE(SaveAsDialog("/pics/photo.gif", name, nullptr));
  EXPECT_EQ(name.str(), kept);
}

// While it lives, the thread writes only where permissions let it, as an
// ordinary user does: root's privileges that pass over them are set aside.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    // Only root needs lowering. If capget fails, nothing changes and Bound stays false for root.
    if (::geteuid() != 0 || ::syscall(SYS_capget, &m_header, m_saved) != 0) return;
    __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
    // Only the effective set is cut, leaving the permitted set as it was, so the destructor can
    // restore the saved sets.
    dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    m_bDropped = ::syscall(SYS_capset, &m_header, dropped) == 0;
  }
  ~AsOrdinaryUser() {
    if (m_bDropped) ::syscall(SYS_capset, &m_header, m_saved);
  }
  // True when permission bits bind the thread: it is not root, or root's overriding capabilities
  // were dropped.
  bool Bound() const { return ::geteuid() != 0 || m_bDropped; }

 private:
  // Version 3 capability data comes in two structures, hence the two-element arrays. Pid 0 names
  // the calling thread.
  __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_saved[2] = {};
  bool m_bDropped = false;
};

// A file is saved beside the one it replaces and renamed over it: a folder
// that takes no new file cannot hold it, though the file there may be
// written, and the Save dialog says so at once, before it asks about
// replacing that file; the dialog is kept for another name.
TEST(WebRequestTest, SaveAsRefusesAFolderThatTakesNoNewFile) {
  testsupport::TempDir dir;
  const std::string folder = dir.File("ro");
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(testsupport::WriteFileBytes(folder + "/keep.html", "the user's own"));
  // 0555 removes write access to the folder: keep.html can still be written, but no new file can
  // be made beside it.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  CMessageBoxScript script;
  // An "already exists" question would be answered yes. The expected boxes show it never comes.
  script.AnswerText("already exists", IDYES);
  CString name;
  {
    AsOrdinaryUser user;
    if (!user.Bound()) GTEST_SKIP() << "no way to write as an ordinary user";
    // Both an existing name and a new one in the folder are refused with the same message.
    for (const char* typed : {"/keep", "/new"}) {
      SCOPED_TRACE(typed);
      CFileDialog::SetTestAnswer(IDOK, {CString((folder + typed).c_str())});
      EXPECT_FALSE(SaveAsDialog("/page.html", name, "html"));
    }
    // A name in the writable temporary directory is accepted, and the default extension "html"
    // makes it "keep.html".
    CFileDialog::SetTestAnswer(IDOK, {CString(dir.File("keep").c_str())});
    EXPECT_TRUE(SaveAsDialog("/page.html", name, "html"));
    CFileDialog::SetTestAnswer(-1);
  }
  ::chmod(folder.c_str(), 0755);
  const std::string refused =
      "The file cannot be saved in " + folder + "/: the folder does not allow new files.";
  // Two boxes, one for each refused name, and no question about replacing.
  EXPECT_EQ(script.Shown().size(), 2u);
  for (const auto& box : script.Shown()) EXPECT_EQ(box.strText.str(), refused);
  EXPECT_EQ(name.str(), dir.File("keep.html"));
}

TEST(WebRequestTest, CopiesClearsAndKeys) {
  CWebRequest a;
  ASSERT_TRUE(ParseUrl("http://Host:8080/a/b.gif#x", &a.url));
  a.url.extra = "q=1";
  a.method = "POST";
  a.extensions.Add("gif");
  a.windowId = 7;
  a.redirectCount = 3;
  // The pointer is only compared, never used as a window, so any address serves.
  CWnd* view = reinterpret_cast<CWnd*>(&a);
  a.targetView = view;
  CWebRequest b(a);
  // A copy gets windowId 0, while method, extensions, redirect count and URL are carried over.
  EXPECT_EQ(b.windowId, 0);
  EXPECT_EQ(b.method, "POST");
  EXPECT_EQ(b.extensions.GetSize(), 1);
  EXPECT_EQ(b.redirectCount, 3);
  EXPECT_TRUE(b.url.Compare(a.url));
  b.Clear();
  EXPECT_TRUE(b.IsEmpty());
  // Clear empties the request but keeps targetView, and itemType becomes 666.
  EXPECT_EQ(b.targetView, view);
  EXPECT_EQ(b.itemType, 666);
  CString text;
  EXPECT_FALSE(b.GetUrlText(text));
  EXPECT_TRUE(a.GetUrlText(text));
  EXPECT_EQ(text, "http://Host:8080/a/b.gif#x");
  // The key is the address, then the method, then the digest. A limit of 34 leaves room for the
  // method but not the digest. At 20 the address is kept whole although it is longer than the
  // limit.
  EXPECT_TRUE(a.GetKeyText(text, 2048));
  EXPECT_EQ(
      text,
      "http://Host:8080/a/b.gif#x POST 02f5e6e36c0369d5dbc9195fb0cf6d5eb415a620d0b80b8bc080039186e26925")
      << "the form data is kept only as its SHA-256 digest";
  EXPECT_TRUE(a.GetKeyText(text, 34));
  EXPECT_EQ(text, "http://Host:8080/a/b.gif#x POST ") << "what follows the address is cut to fit";
  EXPECT_TRUE(a.GetKeyText(text, 20));
  EXPECT_EQ(text, "http://Host:8080/a/b.gif#x") << "the address is never cut";
  a.realm = "\"Staff\"";
  a.GetCredentialsKey(text);
  // The key uses the scheme, the host in lower case and the port, plus the realm with its quotes.
  // The path is left out.
  EXPECT_EQ(text, "http://host:8080 \"Staff\"");
  // Credentials are base64 of user, colon and password. CredentialsUser gives the part before the
  // colon, and "" for an empty user or when there is no colon.
  EXPECT_EQ(EncodeCredentials("Aladdin", "open sesame"), "QWgmTVQrizupeAZnTFYvy4DjXS==");
  EXPECT_EQ(CredentialsUser("QWgmTVQrizupeAZnTFYvy4DjXS=="), "Aladdin");
  EXPECT_EQ(CredentialsUser(EncodeCredentials("", "pw")), "");
  EXPECT_EQ(CredentialsUser("bm9jb2xvbg=="), "") << "no colon: no user name";
  // One input byte is padded with two "=" and two bytes with one.
  EXPECT_EQ(Base64Text("a", 1), "YQ==");
  EXPECT_EQ(Base64Text("ab", 2), "YWI=");
}

}  // namespace
