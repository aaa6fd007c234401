// The listing parser, the non-Unix pairing and the local names proposed for
// remote files.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ftp/FtpLocalName.h"
#include "ftp/FtpNodeData.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/FtpReferencePairing.h"

namespace {

// A reader over lines given with their line ends.
CFtpLineReader Reader(const std::vector<std::string>& lines) {
  // The cursor lives in a shared_ptr because the lambda captures by value, so every copy of the
  // reader advances the same position. Each call hands out the next line and returns FALSE once
  // all lines are used.
  auto pos = std::make_shared<size_t>(0);
  return [lines, pos](CString& line) {
    if (*pos >= lines.size()) return FALSE;
    // Lines keep their CR LF or LF endings, so the parser sees text as a server sends it.
    line = CString(lines[(*pos)++].c_str());
    return TRUE;
  };
}

std::string Pad(std::string line, size_t width) {
  // Pads the group column so that the line reaches width with its CR LF.
  size_t at = line.find(" G ");
  // Blanks are inserted only when the line is too short, and the line must hold " G ". For
  // example, "-rw-r--r-- 1 u G 5 Jan 1 2020 a" has 31 characters, so for width 39 it gets 39-2-31
  // = 6 blanks after the G. That gives 37 characters plus CR LF.
  if (line.size() + 2 < width) line.insert(at + 2, std::string(width - 2 - line.size(), ' '));
  return line;
}

// This is a flat std::string copy of one child's fields, so whole vectors can be compared with
// EXPECT_EQ and printed when a case fails.
struct ParsedEntry {
  std::string path, name, size, date, permissions;
  bool directory;
};

// The children are copied in m_children order, so each expected list also fixes the order of the
// entries.
std::vector<ParsedEntry> Entries(const CFtpNodeData& dir) {
  std::vector<ParsedEntry> out;
  for (const auto& c : dir.m_children)
    out.push_back({c->m_strPath.str(), c->m_strName.str(), c->m_strSize.str(), c->m_strDate.str(),
                   c->m_strPermissions.str(), c->m_bDirectory != FALSE});
  return out;
}

TEST(FtpUnixListing, LinesBecomeEntries) {
  // Each case parses its lines into a fresh directory and compares the entries, joined with "|".
  // Every expected date keeps a trailing blank.
  struct Case {
    const char* what;
    std::string dirPath;
    std::vector<std::string> lines;
    // path|name|size|date|permissions|d or -, one per entry
    std::vector<std::string> expected;
  } cases[] = {
      {"a line of 39 characters is no entry, one of 40 is",
       "/",
       {Pad("-rw-r--r-- 1 u G 5 Jan 1 2020 a", 39) + "\r\n",
        Pad("-rw-r--r-- 1 u G 5 Jan 1 2020 b", 40) + "\r\n"},
       {"/b|b|5|Jan 1 2020 |-rw-r--r--|-"}},
      {"\"total\" in any case is skipped",
       "/pub",
       {"-rw-r--r--   1 owner    group        1024 Mar 14 09:26 etc\r\n",
        "total 12345678901234567890123456789012345\r\n", "TOTAL 12345678901234567890123456789012345\r\n",
        "ToTaL 8\r\n"},
       {"/pub/etc|etc|1024|Mar 14 09:26 |-rw-r--r--|-"}},
      {"names keep their blanks; directories and links",
       "/",
       {"drwxr-xr-x   2 owner    group        4096 Mar 14 09:26 my  docs\r\n",
        "lrwxrwxrwx   1 owner    group          11 Mar 14 09:26 latest -> pub/v2.tar\r\n",
        "-rw-r--r--\t1\towner\tgroup\t7\tMar\t14\t2001\ttabbed name \r\n"},
       {"/my  docs|my  docs|4096|Mar 14 09:26 |drwxr-xr-x|d",
        "/latest -> pub/v2.tar|latest -> pub/v2.tar|11|Mar 14 09:26 |lrwxrwxrwx|-",
        "/tabbed name |tabbed name |7|Mar 14 2001 |-rw-r--r--|-"}},
      {"a sticky first line is Unix, as are set-id letters",
       "/pub",
       {"drwxrwxrwt   2 root     root         4096 Mar 14 09:26 tmp\r\n",
        "-rwsr-Sr-T   1 root     root         8192 Mar 14 09:26 su\r\n"},
       {"/pub/tmp|tmp|4096|Mar 14 09:26 |drwxrwxrwt|d", "/pub/su|su|8192|Mar 14 09:26 |-rwsr-Sr-T|-"}},
      {"a line that ends in LF alone counts as if its CR were there",
       "/",
       {Pad("-rw-r--r-- 1 u G 5 Jan 1 2020 c", 40) + "\n"},
       {"/c|c|5|Jan 1 2020 |-rw-r--r--|-"}},
  };
  for (const Case& c : cases) {
    // The directory path prefixes each child's path. "/pub" gives "/pub/etc", while "/" gives "/b"
    // with no doubled slash.
    CFtpNodeData dir(CString(c.dirPath.c_str()), "drwxr-xr-x", "0", "", "x", TRUE);
    CFtpListingState state;
    std::vector<CFtpNodeData*> newEntries;
    // On a listing read to its end, ParseListing returns TRUE and marks the directory listed. It
    // puts one pointer per added entry into newEntries.
    EXPECT_TRUE(dir.ParseListing(Reader(c.lines), newEntries, state)) << c.what;
    EXPECT_EQ(state.nMode, FTP_LISTING_UNIX) << c.what;
    EXPECT_TRUE(dir.m_bListed) << c.what;
    std::vector<std::string> got;
    for (const ParsedEntry& e : Entries(dir))
      got.push_back(e.path + "|" + e.name + "|" + e.size + "|" + e.date + "|" + e.permissions + "|" +
                    (e.directory ? "d" : "-"));
    EXPECT_EQ(got, c.expected) << c.what;
    // The directory starts with no children, so newEntries must match the expected entries one for
    // one.
    EXPECT_EQ(newEntries.size(), c.expected.size()) << c.what;
  }
}

// A short leading line never decides the mode. The first long line does: a trailing "+" after the
// permissions still counts as Unix, but a "q" in the last permission slot does not.
TEST(FtpUnixListing, TheFirstLongLineDecidesTheMode) {
  struct Case {
    std::string line;
    BYTE mode;
  } cases[] = {
      {"-rw-r--r--   1 owner    group        1024 Mar 14 09:26 readme\r\n", FTP_LISTING_UNIX},
      {"drwxr-x--T   1 owner    group        1024 Mar 14 09:26 spool\r\n", FTP_LISTING_UNIX},
      {"03-14-24  09:26AM       <DIR>          pub and more stuff\r\n", FTP_LISTING_NONUNIX},
      {"-rw-r--r-x+  1 owner    group        1024 Mar 14 09:26 acl\r\n", FTP_LISTING_UNIX},
      {"-rwxr-xr-q   1 owner    group        1024 Mar 14 09:26 odd\r\n", FTP_LISTING_NONUNIX},
  };
  for (const Case& c : cases) {
    CFtpNodeData dir("/", "", "", "", "/", TRUE);
    CFtpListingState state;
    std::vector<CFtpNodeData*> newEntries;
    dir.ParseListing(Reader({"short line\r\n", c.line}), newEntries, state);
    EXPECT_EQ(state.nMode, c.mode) << c.line;
    if (c.mode == FTP_LISTING_NONUNIX) {
      // In non-Unix mode, the deciding line is kept whole with its CR LF in rawLines for pairing
      // later. The short line before it is not kept.
      EXPECT_EQ(state.rawLines, std::vector<CString>{CString(c.line.c_str())});
    }
  }
}

TEST(FtpUnixListing, AShortLineStopsTheParseAndANamelessOneIsUnknown) {
  // Message boxes shown while this object lives are recorded rather than shown, so the test can
  // count them and read their text.
  CMessageBoxScript boxes;
  CFtpNodeData dir("/", "", "", "", "/", TRUE);
  CFtpListingState state;
  std::vector<CFtpNodeData*> newEntries;
  // The first two lines end in blanks where the name belongs, so they become "Unknown" entries.
  // The third lacks the date columns, and the parse stops there. As a result, the fourth line is
  // never added and the call returns FALSE.
  EXPECT_FALSE(dir.ParseListing(Reader({"-rw-r--r--   1 owner    group        1024 Mar 14 09:26      \r\n",
                                        "-rw-r--r--   1 owner    group        1024 Mar 14 09:26   \r\n",
                                        "-rw-r--r--   1 owner    group                   1024\r\n",
                                        "-rw-r--r--   1 owner    group        1024 Mar 14 09:26 after\r\n"}),
                                newEntries, state));
  EXPECT_FALSE(dir.m_bListed);
  ASSERT_EQ(newEntries.size(), 2u);
  EXPECT_EQ(newEntries[0]->m_strName, "Unknown");
  EXPECT_EQ(newEntries[0]->m_strPath, "/Unknown");
  // One message for the listing, however many nameless lines it holds.
  ASSERT_EQ(boxes.Shown().size(), 1u);
  // The text quotes the first nameless line's blank name, here six blanks.
  EXPECT_EQ(boxes.LastText(),
            "The name " + CString(' ', 6) + " is not recognizable and is replaced by \"Unknown\"");
}

// A path becomes a chain with one node per component, each the first child of the one before.
// Every node but the last is a directory. A trailing slash stays on the last name, and a relative
// path gets no "/" root.
TEST(FtpPathChain, APathBecomesAChainOfDirectories) {
  struct Case {
    const char* path;
    std::vector<std::string> chain;  // name=path, d for a directory
  } cases[] = {
      {"/pub/docs", {"/=/ d", "pub=/pub d", "docs=/pub/docs"}},
      {"/", {"/=/"}},
      {"/pub/", {"/=/ d", "pub/=/pub/"}},
      {"relative/dir", {"relative=relative d", "dir=relative/dir"}},
  };
  for (const Case& c : cases) {
    CFtpNodeData root(CString(), c.path);
    std::vector<std::string> got;
    // The walk descends through first children until a node has none.
    for (const CFtpNodeData* p = &root; p; p = p->m_children.empty() ? nullptr : p->m_children.front().get())
      got.push_back(p->m_strName.str() + "=" + p->m_strPath.str() + (p->m_bDirectory ? " d" : ""));
    EXPECT_EQ(got, c.chain) << c.path;
  }
}

TEST(FtpNonUnixListing, LongerNamesChooseFirst) {
  CFtpListingState state;
  state.nMode = FTP_LISTING_NONUNIX;
  state.rawLines = {"ab 10\r\n", "a 3\r\n", "nobody's line\r\n"};
  state.names = {"a\r\n", "ab\r\n", "missing\r\n"};
  // "ab" is paired before "a", so "a" cannot take the line "ab 10". A name without a line
  // ("missing") and a line without a name are both dropped. The ".." pair comes first, and line
  // ends are removed from both vectors.
  FtpPairNonUnixListing(state);
  EXPECT_EQ(state.names, (std::vector<CString>{"..", "a", "ab"}));
  EXPECT_EQ(state.rawLines, (std::vector<CString>{"..", "a 3", "ab 10"}));
}

TEST(FtpNonUnixListing, NlstDotsAreNotNames) {
  CFtpNodeData dir("/", "", "", "", "/", TRUE);
  CFtpListingState state;
  state.nMode = FTP_LISTING_NONUNIX;
  // With this command kind, each line counts as a name: "." and ".." are dropped. The rest keep
  // their CR LF, and even a short line is kept.
  state.nCommandKind = 9;
  std::vector<CFtpNodeData*> newEntries;
  EXPECT_TRUE(dir.ParseListing(Reader({".\r\n", "..\r\n", "file.txt\r\n", "short\r\n"}), newEntries, state));
  EXPECT_EQ(state.names, (std::vector<CString>{"file.txt\r\n", "short\r\n"}));
}

TEST(FtpNonUnixListing, PairsAsTheExchangeSortsDo) {
  // A listing in the style of a Windows server: the names are lower case, the
  // other columns digits and capitals, so a line holds no other name by
  // accident; some names hold others ("log", "log2", "catalog").
  std::mt19937 random(7);
  CFtpListingState state;
  std::vector<std::string> words = {"log", "log2", "catalog", "a", "ab", "readme", "read", "me"};
  for (int i = 0; i < 300; ++i) {
    std::string name;
    // Each random name has 3 to 9 lower-case letters.
    int length = 3 + static_cast<int>(random() % 7);
    for (int k = 0; k < length; ++k) name += static_cast<char>('a' + random() % 26);
    words.push_back(name);
  }
  std::sort(words.begin(), words.end());
  // Sorting and then removing duplicates leaves each word, and so each raw line, once.
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::shuffle(words.begin(), words.end(), random);
  std::vector<std::string> names;
  for (const std::string& w : words) {
    state.rawLines.push_back(CString(("03-14-24  09:26AM       <DIR>          " + w + "\r\n").c_str()));
    // About six words in seven get a name. The rest leave lines with no name, which the pairing
    // must still handle.
    if (random() % 7) names.push_back(w);
  }
  // Names of one length are taken in an order the exchange sort leaves to
  // chance; no line here holds two of them.
  for (const std::string& w : words) {
    std::vector<size_t> lengths;
    for (const std::string& n : names)
      if (w.find(n) != std::string::npos) lengths.push_back(n.size());
    std::sort(lengths.begin(), lengths.end());
    // This checks the case's precondition: no two names found in one line share a length. Without
    // it, the two pairings could differ only through tie order.
    ASSERT_EQ(std::adjacent_find(lengths.begin(), lengths.end()), lengths.end()) << w;
  }
  for (const std::string& n : names) state.names.push_back(CString((n + "\r\n").c_str()));
  std::shuffle(state.names.begin(), state.names.end(), random);
  // The copy is taken before pairing, so both procedures start from the same shuffled input.
  CFtpListingState reference = state;
  FtpPairNonUnixListing(state);
  // The support routine pairs the copy, and the two results must match exactly, names and lines
  // alike.
  testsupport::FtpReferencePairing(reference);
  EXPECT_EQ(state.names, reference.names);
  EXPECT_EQ(state.rawLines, reference.rawLines);
}

TEST(FtpLocalNames, RemoteNamesBecomeShortSafeNames) {
  struct Case {
    const char* remote;
    const char* base;
    const char* ext;
  } cases[] = {
      {"readme.first.txt", "readme", "fir"},
      {"..#_-hidden.tar.gz", "hidden", "tar"},
      {"averyverylongname", "averyver", ""},
      {"Makefile", "Makefile", ""},
      {"a.b", "a", "b"},
      {"../../etc/passwd", "passwd", ""},
      {"..\\..\\boot.ini", "boot", "ini"},
      {"...", "file", ""},
      {"", "file", ""},
      {"dir/", "file", ""},
      {"evil\r\nname.t\x01xt", "evilname", "txt"},
      {"name.../", "file", ""},
      {"x.../..", "file", ""},
      // Characters, not bytes, are counted in a UTF-8 name; other bytes
      // one by one.
      {"a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt", "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "txt"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9."
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
      // A name that is no UTF-8 is read whole as Windows-1252, and the local
      // name is in UTF-8: bytes that happen to form UTF-8 stay Latin-1.
      {"a\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9.txt", "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "txt"},
      {"d\xE9j\xE0\xA0\xBB.txt", "d\xC3\xA9j\xC3\xA0\xC2\xA0\xC2\xBB", "txt"},
      {"CAF\xC9\x92s.m\xE9nu", "CAF\xC3\x89\xE2\x80\x99s", "m\xC3\xA9n"},
  };
  for (const Case& c : cases) {
    CString base, ext;
    // Results come back through the base and ext references.
    FtpMakeLocalName(c.remote, base, ext);
    EXPECT_EQ(base, CString(c.base)) << c.remote;
    EXPECT_EQ(ext, CString(c.ext)) << c.remote;
    // Whatever the input, the base holds no slash, backslash or dot, and the extension no slash or
    // backslash. So joining them names one file in one folder.
    EXPECT_LT(base.FindOneOf("/\\."), 0) << c.remote;
    EXPECT_LT(ext.FindOneOf("/\\"), 0) << c.remote;
  }
}

}  // namespace
