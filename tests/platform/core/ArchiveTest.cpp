/*
 * These tests check the CArchive serialization layer against golden fixture files and hand-built
 * byte strings. They cover string length prefixes, little-endian numbers, collection formats,
 * object lists with class and back-reference tags, schema versions, and text lines mixed into
 * binary data. Three CObject classes are registered, so they can be created by name while loading.
 * LoadFrom wraps bytes in a loading archive, and ArchiveCause turns a thrown CArchiveException
 * into its cause, so truncated, malformed, oversized or deeply nested input can be checked case by
 * case. Loaded objects belong to the test and are deleted once each, even when a list holds the
 * same pointer twice.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/Collections.h"
#include "platform/core/File.h"
#include "tests/support/Fixtures.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;

class CCoreTestItem : public CObject {
  DECLARE_SERIAL(CCoreTestItem)

 public:
  CCoreTestItem() = default;
  CCoreTestItem(const char* name, DWORD value) : m_name(name), m_value(value) {}
  // Loading reads the fields in the order storing wrote them. m_schema records the schema the
  // archive reports for this object.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_name << m_value;
    } else {
      m_schema = ar.GetObjectSchema();
      ar >> m_name >> m_value;
    }
  }
  CString m_name;
  DWORD m_value = 0;
  UINT m_schema = 0;
};

// A class that is never created by the tests' own code, only by name.
class CCoreOtherItem : public CObject {
  DECLARE_SERIAL(CCoreOtherItem)
};

// CCoreTestItem is registered with schema 1, so a stored object claiming schema 2 fails with
// badSchema. CCoreOtherItem has no fields, so it stores only its class tag.
IMPLEMENT_SERIAL(CCoreTestItem, CObject, 1)
IMPLEMENT_SERIAL(CCoreOtherItem, CObject, 0)

// Reads its older schema 1 (no value) as well as schema 2.
class CCoreVersionedItem : public CObject {
  DECLARE_SERIAL(CCoreVersionedItem)

 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_name << m_value;
      return;
    }
    UINT nSchema = ar.GetObjectSchema();
    ar >> m_name;
    // Objects stored with schema 1 end after the name, and m_value stays 0.
    if (nSchema >= 2) ar >> m_value;
  }
  CString m_name;
  DWORD m_value = 0;
};

// VERSIONABLE_SCHEMA lets objects stored with an older schema load, passing that schema to
// Serialize through GetObjectSchema instead of failing.
IMPLEMENT_SERIAL(CCoreVersionedItem, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

std::string Bytes(CMemFile& file) {
  // Copies the whole memory file from the start and leaves the position at its end.
  std::string out(file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(out.data(), static_cast<UINT>(out.size()));
  return out;
}

// A loading archive over a copy of the bytes.
struct LoadFrom {
  explicit LoadFrom(const std::string& bytes) {
    // Rewinds after writing, so the archive reads from offset 0. file is declared before ar, so it
    // is built first and outlives the archive.
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
  }
  CMemFile file;
  CArchive ar{&file, CArchive::load};
};

std::string Payload(int n) {
  std::string s;
  // Only characters 0x21..0x7E are produced. The i / 251 term shifts the pattern every 251
  // characters, so the text does not simply repeat every 94.
  for (int i = 0; i < n; ++i) s += static_cast<char>(0x21 + (i * 7 + i / 251) % 94);
  return s;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The lengths sit on both sides of each prefix width: one byte below 255, the WORD form from 255,
// and the DWORD form from 65534 up.
const int kStringLengths[] = {0, 254, 255, 65534, 65535, 70000};

// Returns none when the read completes. A thrown exception is freed with Delete after its cause is
// taken.
int ArchiveCause(const std::string& bytes, void (*read)(CArchive&)) {
  LoadFrom in(bytes);
  try {
    read(in.ar);
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return CArchiveException::none;
}

void ReadOneString(CArchive& ar) {
  CString s;
  ar >> s;
}

void ReadObList(CArchive& ar) {
  CObList list;
  try {
    list.Serialize(ar);
  } catch (...) {
    // The items read before the failure belong to the list; the back-reference
    // repeats one of them.
    CMapPtrToPtr seen;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
      CObject* p = list.GetNext(pos);
      void* dummy;
      // On failure the list may hold the same pointer twice, so each pointer is deleted the first
      // time it is seen, and null entries are skipped.
      if (p && !seen.Lookup(p, dummy)) {
        seen.SetAt(p, p);
        delete p;
      }
    }
    throw;
  }
  while (!list.IsEmpty()) {
    CObject* p = list.RemoveHead();
    // A pointer that appears again later is left until its last occurrence, so every object is
    // deleted exactly once, and a null entry deletes nothing.
    if (list.Find(p) == nullptr) delete p;
  }
}

}  // namespace

TEST(Archive, StringLengthsMatchGoldenBytes) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    for (int n : kStringLengths) ar << CString(Payload(n));
    ar.Close();
  }
  std::string golden = ReadFileBytes(FixturePath("core/archive-strings.bin"));
  // The six strings add up to 201578 characters plus 26 bytes of prefixes: 1 each for 0 and 254, 3
  // for 255, and 7 each for 65534, 65535 and 70000.
  ASSERT_EQ(golden.size(), 201604u);
  ASSERT_TRUE(Bytes(file) == golden) << "archive differs from core/archive-strings.bin";

  LoadFrom in(golden);
  for (int n : kStringLengths) {
    CString s;
    in.ar >> s;
    EXPECT_EQ(s.GetLength(), n);
    EXPECT_TRUE(s.str() == Payload(n)) << "length " << n;
  }
}

TEST(Archive, ObjectListWithBackReferenceMatchesGoldenBytes) {
  CCoreTestItem a("alpha", 1);
  CCoreTestItem b(std::string(300, 'x').c_str(), 0xDEADBEEF);
  CObList list;
  list.AddTail(&a);
  list.AddTail(&b);
  // The second store of a is written as a back-reference, and the null entry is written as well.
  list.AddTail(&a);
  list.AddTail(static_cast<CObject*>(nullptr));
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
    ar.Close();
  }
  std::string golden = ReadFileBytes(FixturePath("core/archive-oblist.bin"));
  EXPECT_EQ(Printable(Bytes(file)), Printable(golden));

  LoadFrom in(golden);
  CObList loaded;
  loaded.Serialize(in.ar);
  ASSERT_EQ(loaded.GetCount(), 4);
  POSITION pos = loaded.GetHeadPosition();
  CObject* p0 = loaded.GetNext(pos);
  CObject* p1 = loaded.GetNext(pos);
  CObject* p2 = loaded.GetNext(pos);
  CObject* p3 = loaded.GetNext(pos);
  ASSERT_TRUE(p0->IsKindOf(RUNTIME_CLASS(CCoreTestItem)));
  auto* first = static_cast<CCoreTestItem*>(p0);
  auto* second = static_cast<CCoreTestItem*>(p1);
  EXPECT_EQ(first->m_name, "alpha");
  EXPECT_EQ(first->m_value, 1u);
  EXPECT_EQ(first->m_schema, 1u);
  EXPECT_EQ(second->m_name.GetLength(), 300);
  EXPECT_EQ(second->m_value, 0xDEADBEEFu);
  // The back-reference loads as the same pointer, so only p0 and p1 are deleted.
  EXPECT_EQ(p2, p0);
  EXPECT_EQ(p3, nullptr);
  delete p0;
  delete p1;
}

TEST(Archive, EveryTruncationOfAnObjectListIsAnArchiveError) {
  std::string golden = ReadFileBytes(FixturePath("core/archive-oblist.bin"));
  ASSERT_FALSE(golden.empty());
  // Every proper prefix, the empty one included, must give endOfFile rather than another cause or
  // a crash.
  for (size_t n = 0; n < golden.size(); ++n) {
    EXPECT_EQ(ArchiveCause(golden.substr(0, n), ReadObList), CArchiveException::endOfFile) << "cut at " << n;
  }
  EXPECT_EQ(ArchiveCause(golden, ReadObList), CArchiveException::none);
}

TEST(Archive, MalformedInputIsAnArchiveError) {
  const std::string item = std::string(
                               "\x05"
                               "alpha",
                               6) +
                           std::string("\x01\0\0\0", 4);
  // A new-class tag, schema 1, name length 13 and the name. item is a length-prefixed "alpha"
  // followed by a DWORD value of 1.
  const std::string newClass = std::string("\xFF\xFF\x01\0\x0D\0", 6) + "CCoreTestItem";
  struct Case {
    const char* what;
    std::string bytes;
    void (*read)(CArchive&);
    int cause;
  } cases[] = {
      {"string length beyond the file",
       std::string("\xFF\xFF\xFF\xF0\xFF\xFF\xFF"
                   "abc",
                   10),
       ReadOneString, CArchiveException::endOfFile},
      {"wide string length beyond the file", std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 10),
       ReadOneString, CArchiveException::endOfFile},
      {"wide escape twice", std::string("\xFF\xFE\xFF\xFF\xFE\xFF", 6), ReadOneString,
       CArchiveException::generic},
      {"list count beyond the file", std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6), ReadObList,
       CArchiveException::endOfFile},
      {"unknown class name", std::string("\x01\0\xFF\xFF\0\0\x07\0", 8) + "CNoSuch", ReadObList,
       CArchiveException::badClass},
      {"class name too long", std::string("\x01\0\xFF\xFF\0\0\xFF\0", 8) + std::string(255, 'C'), ReadObList,
       CArchiveException::badClass},
      {"wrong schema", std::string("\x01\0\xFF\xFF\x02\0\x0D\0", 8) + "CCoreTestItem" + item, ReadObList,
       CArchiveException::badSchema},
      {"class tag never introduced", std::string("\x01\0\x05\x80", 4), ReadObList,
       CArchiveException::badIndex},
      {"back-reference to nothing", std::string("\x01\0\x09\0", 4), ReadObList, CArchiveException::badIndex},
      {"object tag naming a class", std::string("\x02\0", 2) + newClass + item + std::string("\x01\0", 2),
       ReadObList, CArchiveException::badIndex},
      {"class tag naming an object", std::string("\x02\0", 2) + newClass + item + std::string("\x02\x80", 2),
       ReadObList, CArchiveException::badIndex},
      {"big tag out of range", std::string("\x01\0\xFF\x7F\x00\x00\x01\x00", 8), ReadObList,
       CArchiveException::badIndex},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveCause(c.bytes, c.read), c.cause) << c.what;
}

TEST(Archive, HostileCountsDoNotAllocateBeyondTheFile) {
  // The 0xFFFF escape is followed by a DWORD count near 2^31 and only two more bytes. Every
  // collection must stop at end of file instead of reserving that many elements.
  const std::string hugeCount(
      "\xFF\xFF\xFF\xFF\xFF\x7F"
      "ab",
      8);
  struct Case {
    const char* what;
    void (*read)(CArchive&);
  } cases[] = {
      {"CStringArray",
       [](CArchive& ar) {
         CStringArray a;
         a.Serialize(ar);
       }},
      {"CStringList",
       [](CArchive& ar) {
         CStringList l;
         l.Serialize(ar);
       }},
      {"CByteArray",
       [](CArchive& ar) {
         CByteArray a;
         a.Serialize(ar);
       }},
      {"CWordArray",
       [](CArchive& ar) {
         CWordArray a;
         a.Serialize(ar);
       }},
      {"CDWordArray",
       [](CArchive& ar) {
         CDWordArray a;
         a.Serialize(ar);
       }},
      {"CMapStringToString",
       [](CArchive& ar) {
         CMapStringToString m;
         m.Serialize(ar);
       }},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArchiveCause(hugeCount, c.read), CArchiveException::endOfFile) << c.what;
}

TEST(Archive, WideStringsAreReadAsEightBitText) {
  struct Case {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {std::string("\xFF\xFE\xFF\x04"
                   "h\0\xE9\0\xAC\x20\x3A\x04",
                   12),
       "h\xE9\x80?"},
      {std::string("\xFF\xFE\xFF\0", 4), ""},
      {std::string("\xFF\xFE\xFF\x03"
                   "\x3D\xD8\x00\xDE"
                   "!\0",
                   10),
       "?!"},
      {std::string("\xFF\xFE\xFF\xFF\x01\x01", 6) + Repeat(std::string("a\0", 2), 257),
       std::string(257, 'a')},
  };
  // After the wide marker comes a count of UTF-16 units. Units that fit in one byte are kept,
  // others become a matching code-page byte or '?', and a surrogate pair becomes a single '?'. The
  // last case uses the 0xFF escape and a WORD count of 257.
  for (const Case& c : cases) {
    LoadFrom in(c.bytes);
    CString s;
    in.ar >> s;
    EXPECT_EQ(Printable(s.str()), Printable(c.expected));
  }
}

TEST(Archive, NumbersAreLittleEndian) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // The plain 7 is stored as a 4-byte int and 'z' as one byte. Both floating values are stored
    // in IEEE form, low byte first.
    ar << static_cast<BYTE>(0x12) << static_cast<WORD>(0x3456) << static_cast<LONG>(-2)
       << static_cast<DWORD>(0x789ABCDE) << 7 << static_cast<short>(-3) << 'z' << 1.5f << 2.25;
    // 0xFFFE fits in a WORD. 0xFFFF needs the FFFF escape followed by a DWORD.
    ar.WriteCount(0xFFFE);
    ar.WriteCount(0xFFFF);
    ar.Close();
  }
  std::string expected("\x12\x56\x34\xFE\xFF\xFF\xFF\xDE\xBC\x9A\x78\x07\0\0\0\xFD\xFFz", 18);
  expected += std::string("\0\0\xC0\x3F", 4) + std::string("\0\0\0\0\0\0\x02\x40", 8);
  expected += std::string("\xFE\xFF\xFF\xFF\xFF\xFF\0\0", 8);
  EXPECT_EQ(Printable(Bytes(file)), Printable(expected));

  LoadFrom in(expected);
  BYTE by;
  WORD w;
  LONG l;
  DWORD dw;
  int i;
  short sh;
  char ch;
  float f;
  double d;
  in.ar >> by >> w >> l >> dw >> i >> sh >> ch >> f >> d;
  EXPECT_EQ(by, 0x12);
  EXPECT_EQ(w, 0x3456);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(dw, 0x789ABCDEu);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(sh, -3);
  EXPECT_EQ(ch, 'z');
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 2.25);
  EXPECT_EQ(in.ar.ReadCount(), 0xFFFEu);
  EXPECT_EQ(in.ar.ReadCount(), 0xFFFFu);
}

TEST(Archive, CollectionsStoreTheFrameworkFormat) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CStringArray strings;
    strings.Add("ab");
    strings.Add("");
    strings.Serialize(ar);
    CWordArray words;
    words.Add(0x0102);
    words.Serialize(ar);
    CByteArray bytes;
    bytes.Add(9);
    bytes.Serialize(ar);
    CMapStringToString map;
    map.SetAt("k", "v");
    map.Serialize(ar);
    CStringList list;
    list.AddTail("z");
    list.Serialize(ar);
    CDWordArray dwords;
    dwords.Add(0x01020304);
    dwords.Serialize(ar);
    CMapWordToOb wordMap;
    wordMap.SetAt(0x0506, nullptr);
    wordMap.Serialize(ar);
    ar.Close();
  }
  // Every collection starts with a WORD count. Strings carry their one-byte length, and a null map
  // value is stored as a zero object tag.
  std::string expected(
      "\x02\0\x02"
      "ab\0"
      "\x01\0\x02\x01"
      "\x01\0\x09"
      "\x01\0\x01k\x01v"
      "\x01\0\x01z"
      "\x01\0\x04\x03\x02\x01"
      "\x01\0\x06\x05\0\0",
      35);
  EXPECT_EQ(Printable(Bytes(file)), Printable(expected));

  LoadFrom in(expected);
  CStringArray strings;
  // Loading must replace this entry, not append to it.
  strings.Add("old");
  strings.Serialize(in.ar);
  ASSERT_EQ(strings.GetSize(), 2);
  EXPECT_EQ(strings[0], "ab");
  CWordArray words;
  words.Serialize(in.ar);
  EXPECT_EQ(words[0], 0x0102);
  CByteArray bytes;
  bytes.Serialize(in.ar);
  EXPECT_EQ(bytes[0], 9);
  CMapStringToString map;
  map.Serialize(in.ar);
  CString v;
  EXPECT_TRUE(map.Lookup("k", v));
  EXPECT_EQ(v, "v");
  CStringList list;
  list.Serialize(in.ar);
  EXPECT_EQ(list.GetHead(), "z");
  CDWordArray dwords;
  dwords.Serialize(in.ar);
  EXPECT_EQ(dwords[0], 0x01020304u);
  CMapWordToOb wordMap;
  wordMap.Serialize(in.ar);
  CObject* pValue = &wordMap;
  EXPECT_TRUE(wordMap.Lookup(0x0506, pValue));
  EXPECT_EQ(pValue, nullptr);
}

TEST(Archive, TextLinesInsideAnArchive) {
  // Some stores follow their binary items with plain text lines.
  std::string bytes = std::string(
                          "\x03"
                          "abc",
                          4) +
                      "1\r\n"
                      "0\r\n"
                      "last";
  testsupport::TempDir dir;
  std::string path = dir.File("mixed.bin");
  ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  {
    CArchive ar(&file, CArchive::load);
    CString s;
    ar >> s;
    EXPECT_EQ(s, "abc");
    char line[260];
    // ReadString strips the CR LF. At the end, the char-buffer form returns nullptr and the
    // CString form returns FALSE.
    ASSERT_NE(ar.ReadString(line, 259), nullptr);
    EXPECT_STREQ(line, "1");
    CString text;
    EXPECT_TRUE(ar.ReadString(text));
    EXPECT_EQ(text, "0");
    EXPECT_TRUE(ar.ReadString(text));
    EXPECT_EQ(text, "last");
    EXPECT_FALSE(ar.ReadString(text));
    EXPECT_EQ(ar.ReadString(line, 259), nullptr);
  }
  // Closing a loading archive gives its unread buffer back to the file.
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    CString s;
    ar >> s;
    ar.Close();
  }
  // Only the length byte and "abc" were consumed, despite the archive's read-ahead.
  EXPECT_EQ(file.GetPosition(), 4u);
}

TEST(Archive, WrongDirectionAndUnknownClasses) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  BYTE by;
  try {
    // Reading from a storing archive throws writeOnly.
    ar >> by;
    ADD_FAILURE() << "read from a storing archive";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
    e->Delete();
  }
  EXPECT_EQ(CRuntimeClass::FromName("CCoreOtherItem"), RUNTIME_CLASS(CCoreOtherItem));
  EXPECT_EQ(CRuntimeClass::FromName("CStringList"), RUNTIME_CLASS(CStringList));
  EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
  CObject* p = RUNTIME_CLASS(CCoreOtherItem)->CreateObject();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsSerializable());
  EXPECT_EQ(DYNAMIC_DOWNCAST(CCoreTestItem, p), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CCoreOtherItem, p), p);
  delete p;
  // CFile cannot be created by name, so CreateObject gives null.
  EXPECT_EQ(RUNTIME_CLASS(CFile)->CreateObject(), nullptr);
}

TEST(Archive, TypedReadChecksTheClass) {
  CMemFile file;
  CCoreOtherItem other;
  {
    CArchive ar(&file, CArchive::store);
    ar << &other;
    ar.Close();
  }
  LoadFrom in(Bytes(file));
  CCoreTestItem* pItem = nullptr;
  try {
    in.ar >> pItem;
    ADD_FAILURE() << "read an object of another class";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::badClass);
    e->Delete();
  }
  // The target pointer stays null when the class check fails.
  EXPECT_EQ(pItem, nullptr);
}

TEST(Archive, NumbersFrom0x7FFFUseTheBigTags) {
  // Class 1 and objects 2..40001; the second class becomes number 40002.
  const int kCount = 40000;
  // Storing does not take ownership, so the originals are held by unique_ptr and the loaded copies
  // are deleted separately.
  std::vector<std::unique_ptr<CCoreTestItem>> items;
  CObArray array;
  for (int i = 0; i < kCount; ++i) {
    items.push_back(std::make_unique<CCoreTestItem>("", i));
    array.Add(items.back().get());
  }
  CCoreOtherItem other1, other2;
  array.Add(&other1);
  array.Add(&other2);
  array.Add(items.back().get());
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    array.Serialize(ar);
    ar.Close();
  }
  std::string bytes = Bytes(file);
  std::string tail = bytes.substr(bytes.size() - 12);
  // other2: class 40002 as 0x7FFF + DWORD 0x80000000|40002 (no fields); then
  // the last item as 0x7FFF + DWORD 40001.
  EXPECT_EQ(Printable(tail), Printable(std::string("\xFF\x7F\x42\x9C\0\x80"
                                                   "\xFF\x7F\x41\x9C\0\0",
                                                   12)));

  LoadFrom in(bytes);
  CObArray loaded;
  loaded.Serialize(in.ar);
  ASSERT_EQ(loaded.GetSize(), kCount + 3);
  EXPECT_EQ(loaded[kCount + 2], loaded[kCount - 1]);
  EXPECT_TRUE(loaded[kCount + 1]->IsKindOf(RUNTIME_CLASS(CCoreOtherItem)));
  EXPECT_EQ(static_cast<CCoreTestItem*>(loaded[kCount - 1])->m_value, static_cast<DWORD>(kCount - 1));
  // The last entry is a back-reference to entry kCount - 1, so the loop stops before it.
  for (int i = 0; i < kCount + 2; ++i) delete loaded[i];
}

TEST(Archive, VersionableSchemaReadsOlderObjects) {
  const std::string name = "CCoreVersionedItem";
  // A new-class tag with schema 1 and name length 18, followed by the name and the
  // one-byte-prefixed "old".
  std::string bytes = std::string("\xFF\xFF\x01\0\x12\0", 6) + name + "\x03old";
  LoadFrom in(bytes);
  CCoreVersionedItem* p = nullptr;
  in.ar >> p;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_name, "old");
  EXPECT_EQ(p->m_value, 0u);

  // Stored objects carry the current schema, without the flag.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << p;
    ar.Close();
  }
  // The stored schema is 2.
  EXPECT_EQ(Bytes(file).substr(0, 6), std::string("\xFF\xFF\x02\0\x12\0", 6));
  delete p;
}

TEST(Archive, HostileNestingStopsBeforeTheStackRunsOut) {
  // A list holding a list holding a list ... far deeper than any store nests.
  std::string bytes = std::string("\x01\0\xFF\xFF\0\0\x07\0", 8) + "CObList" +
                      Repeat(std::string("\x01\0\x01\x80", 4), 100000);
  // The loader must give up with generic well before 100000 levels of recursion.
  EXPECT_EQ(ArchiveCause(bytes, ReadObList), CArchiveException::generic);
}
