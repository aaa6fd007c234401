/*
 * Tests the list, array and map containers against their expected contents. A list is walked by
 * POSITION handles, with elements removed and inserted during the walk. Arrays are grown past
 * their end and fill the gap with zeroes, and maps are iterated in insertion order. Each test
 * builds its own containers. Join turns a list into comma-separated text, so its whole contents
 * can be checked in one assertion.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Afx.h"  // the umbrella must build on its own
#include "platform/core/Collections.h"

namespace {

// GetNext returns the element at pos and moves pos on, and a null pos after the tail ends the
// loop. Commas go only between elements, so an empty list gives "".
std::string Join(const CStringList& list) {
  std::string out;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    if (!out.empty()) out += ",";
    out += list.GetNext(pos).str();
  }
  return out;
}

}  // namespace

TEST(Collections, ListRemovesWhileIterating) {
  CStringList list;
  for (const char* s : {"a", "drop", "b", "drop", "c"}) list.AddTail(s);
  POSITION pos = list.GetHeadPosition();
  while (pos) {
    // The node is kept before GetNext moves pos on, so removing it leaves pos on the following
    // node and the walk goes on unharmed.
    POSITION cur = pos;
    if (list.GetNext(pos) == "drop") list.RemoveAt(cur);
  }
  EXPECT_EQ(Join(list), "a,b,c");

  POSITION b = list.Find("b");
  ASSERT_NE(b, nullptr);
  list.InsertBefore(b, "ab");
  list.InsertAfter(b, "bc");
  // A null position puts InsertBefore's element at the head and InsertAfter's at the tail, as the
  // joined result shows.
  list.InsertBefore(nullptr, "head");
  list.InsertAfter(nullptr, "tail");
  list.AddHead("first");
  EXPECT_EQ(Join(list), "first,head,a,ab,b,bc,c,tail");
  // FindIndex counts from 0 at the head, so index 4 of "first,head,a,ab,b,..." is "b", and 8 is
  // one past the eight elements, so it gives null.
  EXPECT_EQ(list.GetAt(list.FindIndex(4)), "b");
  EXPECT_EQ(list.FindIndex(8), nullptr);
  // A search given a start position begins after it, and no later "b" exists.
  EXPECT_EQ(list.Find("b", b), nullptr);
  EXPECT_EQ(list.RemoveHead(), "first");
  EXPECT_EQ(list.RemoveTail(), "tail");
  // After RemoveHead and RemoveTail six elements remain. Appending the list to itself doubles them
  // to 12, and the walk below shows two copies of those six.
  list.AddTail(&list);
  EXPECT_EQ(list.GetCount(), 12);

  // Walking backwards from the tail.
  std::string back;
  for (POSITION p = list.GetTailPosition(); p;) back += list.GetPrev(p).str();
  EXPECT_EQ(back, "cbcbabaheadcbcbabahead");
}

TEST(Collections, ArraysGrowWithZeroes) {
  CDWordArray a;
  a.SetSize(3);
  EXPECT_EQ(a.GetUpperBound(), 2);
  EXPECT_EQ(a[2], 0u);
  // SetAtGrow(5) grows the array to index + 1 = 6, so the new indexes 3 and 4 hold zero.
  a.SetAtGrow(5, 7);
  EXPECT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a[4], 0u);
  EXPECT_EQ(a[5], 7u);
  // Two copies of 9 go in at index 1, so size 6 becomes 8 and the old zero at index 1 moves to 3.
  a.InsertAt(1, 9, 2);
  EXPECT_EQ(a.GetSize(), 8);
  EXPECT_EQ(a[1], 9u);
  EXPECT_EQ(a[3], 0u);
  // Inserting at 10 past size 8 grows the array to 11, so 8 and 9 are zero; RemoveAt(0, 3) then
  // takes it back to 8.
  a.InsertAt(10, 4);
  EXPECT_EQ(a.GetSize(), 11);
  EXPECT_EQ(a[9], 0u);
  a.RemoveAt(0, 3);
  EXPECT_EQ(a.GetSize(), 8);
  a.SetSize(1);
  EXPECT_EQ(a.GetSize(), 1);

  CStringArray s;
  EXPECT_EQ(s.Add("x"), 0);
  s.Add(s[0]);
  CStringArray t;
  t.Add("y");
  // Append returns the index where the appended elements start, here 2 after "x","x".
  EXPECT_EQ(s.Append(t), 2);
  // Copy replaces t's contents with s's three elements; the later change to t[0] leaves s[0] as it
  // was.
  t.Copy(s);
  EXPECT_EQ(t.GetSize(), 3);
  EXPECT_EQ(t[2], "y");
  t.ElementAt(0) = "z";
  EXPECT_EQ(t.GetAt(0), "z");
  EXPECT_EQ(s[0], "x");
}

TEST(Collections, MapsLookUpAndIterateInInsertionOrder) {
  CMapStringToOb map;
  CStringList a, b, c;
  map.SetAt("b", &b);
  map.SetAt("a", &a);
  map["c"] = &c;
  map.SetAt("b", &c);  // replaces, keeps its place
  CObject* p = nullptr;
  EXPECT_TRUE(map.Lookup("b", p));
  EXPECT_EQ(p, &c);
  EXPECT_FALSE(map.Lookup("B", p));
  EXPECT_EQ(p, &c);  // untouched on failure
  EXPECT_EQ(map.GetCount(), 3);

  std::string order;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    CString key;
    CObject* value;
    // Removing the key just handed out does not disturb the walk, which still reaches "c".
    map.GetNextAssoc(pos, key, value);
    order += key.str();
    if (key == "a") {
      EXPECT_TRUE(map.RemoveKey(key));
    }
  }
  EXPECT_EQ(order, "bac");
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_FALSE(map.RemoveKey("a"));

  CMapWordToPtr words;
  words.InitHashTable(101);
  // Each value is w + 1, so no entry holds a null pointer; key 999 holds 1000. With 1000 keys in
  // 101 buckets the table size stays 101.
  for (WORD w = 0; w < 1000; ++w) words.SetAt(w, reinterpret_cast<void*>(static_cast<uintptr_t>(w) + 1));
  void* v = nullptr;
  EXPECT_TRUE(words.Lookup(999, v));
  EXPECT_EQ(v, reinterpret_cast<void*>(1000));
  EXPECT_EQ(words.GetHashTableSize(), 101u);

  CMapStringToString strings;
  // operator[] on a missing key inserts it with an empty value, so the count becomes 1.
  EXPECT_EQ(strings["new"], "");
  EXPECT_EQ(strings.GetCount(), 1);
  strings.RemoveAll();
  EXPECT_EQ(strings.GetStartPosition(), nullptr);
}
