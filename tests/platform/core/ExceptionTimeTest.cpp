/*
 * Tests the exception macros and classes and the time types. The TRY/CATCH cases check which
 * handler runs and that a caught exception may be deleted. They also check that THROW_LAST passes
 * the same object out as a CException pointer. A hook takes the place of error reporting so its
 * text can be read. Time tests run local time under UTC through a scoped guard, and swap the tick
 * and wall clocks for fakes before putting the real ones back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Time.h"

namespace {

CString g_reported;
// Keeps the text for the test and returns 7, so ReportError's result shows the hook was used.
int ReportHook(const char* text, UINT) {
  g_reported = text;
  return 7;
}

// Runs the tests of local time in UTC whatever the machine's zone.
class UtcZone {
 public:
  // Both whether TZ was set and its value are kept; tzset makes the C library reread the zone.
  UtcZone() {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (m_had) m_old = old;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcZone() {
    if (m_had) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

}  // namespace

TEST(Exceptions, CatchMacrosDeleteUnlessRethrown) {
  int caught = 0;
  // A CArchiveException passes the CFileException handler and lands in AND_CATCH.
  TRY { AfxThrowArchiveException(CArchiveException::badClass, "x.bin"); }
  CATCH(CFileException, e) { ADD_FAILURE() << "wrong handler"; }
  AND_CATCH(CArchiveException, e) {
    ++caught;
    EXPECT_EQ(e->m_cause, CArchiveException::badClass);
    e->Delete();  // harmless inside CATCH
  }
  END_CATCH
  EXPECT_EQ(caught, 1);

  // THROW_LAST carries the object out of the macro block to the plain catch, so the test owns it
  // and deletes it at the end.
  CException* rethrown = nullptr;
  try {
    TRY { AfxThrowFileException(CFileException::diskFull, 28, "out.bin"); }
    CATCH_ALL(e) { THROW_LAST(); }
    END_CATCH_ALL
  } catch (CException* e) {
    rethrown = e;
  }
  ASSERT_NE(rethrown, nullptr);
  ASSERT_TRUE(rethrown->IsKindOf(RUNTIME_CLASS(CFileException)));
  auto* fe = static_cast<CFileException*>(rethrown);
  EXPECT_EQ(fe->m_lOsError, 28);

  // The previous hook is kept and put back after the check.
  AFX_REPORT_ERROR_HOOK old = AfxSetReportErrorHook(ReportHook);
  EXPECT_EQ(rethrown->ReportError(), 7);
  EXPECT_NE(g_reported.Find("out.bin"), -1) << g_reported.c_str();
  AfxSetReportErrorHook(old);
  rethrown->Delete();
}

TEST(Exceptions, ErrnoMapsToFileCauses) {
  struct {
    int err;
    int cause;
  } cases[] = {
      {ENOENT, CFileException::fileNotFound},
      {EACCES, CFileException::accessDenied},
      {ENOSPC, CFileException::diskFull},
      {EMFILE, CFileException::tooManyOpenFiles},
      {ENOTDIR, CFileException::badPath},
      {EIO, CFileException::hardIO},
      {0, CFileException::none},
      {EPROTO, CFileException::generic},
  };
  // errno 0 maps to none and an unlisted value such as EPROTO to generic.
  for (auto& c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.err), c.cause) << c.err;
}

TEST(Time, BrokenDownFormatAndArithmetic) {
  UtcZone utc;
  CTime t(2001, 2, 3, 4, 5, 6);
  // 2001-01-01 is 978307200; adding 33 days (2851200) and 4:05:06 (14706) gives 981173106.
  EXPECT_EQ(t.GetTime(), 981173106);
  EXPECT_EQ(t.GetYear(), 2001);
  EXPECT_EQ(t.GetMonth(), 2);
  EXPECT_EQ(t.GetDay(), 3);
  EXPECT_EQ(t.GetHour(), 4);
  EXPECT_EQ(t.GetMinute(), 5);
  EXPECT_EQ(t.GetSecond(), 6);
  // Sunday counts as 1, so Saturday is 7.
  EXPECT_EQ(t.GetDayOfWeek(), 7);  // a Saturday
  EXPECT_EQ(t.Format("%a, %d %b %Y %H:%M:%S"), "Sat, 03 Feb 2001 04:05:06");
  EXPECT_EQ(t.Format("%m/%d/%y"), "02/03/01");
  // The GMT hour equals the local one only because the zone is UTC.
  EXPECT_EQ(t.FormatGmt("%H"), "04");

  CTimeSpan span(1, 2, 3, 4);
  // 86400 + 7200 + 180 + 4 = 93784; GetHours gives the hours part, 2, not the 26 total.
  EXPECT_EQ(span.GetTotalSeconds(), 93784);
  EXPECT_EQ(span.GetHours(), 2);
  EXPECT_EQ(span.Format("%D days %H:%M:%S"), "1 days 02:03:04");
  CTime later = t + span;
  EXPECT_EQ(later - t, span);
  EXPECT_TRUE(later > t);
  // 04:05:06 plus 26:03:04 lands on the 4th at 06:08:10.
  EXPECT_EQ(later.GetDay(), 4);
}

TEST(Time, FakeClocks) {
  // The fake count starts 256 ms before DWORD wraps; adding 300000 wraps it, and unsigned
  // subtraction still gives 300000.
  DWORD fakeTicks = 0xFFFFFF00u;
  AfxSetTickCountSource([&] { return fakeTicks; });
  DWORD start = GetTickCount();
  fakeTicks += 5 * 60 * 1000;  // five minutes later, across the wrap
  EXPECT_EQ(GetTickCount() - start, 300000u);
  // nullptr restores the real tick count, so two reads in a row differ by under a second.
  AfxSetTickCountSource(nullptr);
  DWORD a = GetTickCount();
  EXPECT_LE(GetTickCount() - a, 1000u);

  AfxSetTimeSource([] { return static_cast<time_t>(1000); });
  EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1000);
  AfxSetTimeSource(nullptr);
  EXPECT_GT(CTime::GetCurrentTime().GetTime(), 1000000000);
}
