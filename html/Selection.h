#pragma once
// The records that selecting and searching hand to every element: the
// selection band of one mouse step, and the state of a text search that runs
// through the element list one element at a time.

#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CEngineView;
class CHtmlElement;
class CTextElement;

// One step of a mouse selection, made by the view for each step and given to
// every selecting element.
class CSelectionRecord {
 public:
  int scrollY = 0;
  int scrollX = 0;
  // The band in document coordinates: top <= bottom, left <= right.
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  // Where newly selected text is drawn at once; may be null (nothing drawn).
  CEngineView* view = nullptr;
};

// The state of one search, owned by the view's Find command. A match may
// run across several text runs; any other element ends a partial match.
//
// The search never skips a match: after a mismatch it falls back along the
// pattern's own repeats (a failure table), so "aab" is found in "aaab" and a
// match that starts inside a partial one is kept, across runs too.
class CFindState {
 public:
  CFindState() = default;
  CFindState(const CString& strPattern, BOOL bMatchCase) : pattern(strPattern), matchCase(bMatchCase) {}

  // Forgets a partial match: nothing matched, no runs spanned.
  void ResetMatch();

  // One character of the text against the pattern: TRUE when it completes a
  // match. Keeps `matched` and trims `spanned` to the runs still under the
  // partial match, given how many characters of the current run have been
  // scanned so far (this one included).
  BOOL Advance(char ch, int nScannedInRun);
  // The current run's scanned characters join the partial match as it goes
  // on into the next run.
  void SpanRun(CTextElement* pRun, int nScanned);
  // Where the first whole match starts in [p, p + n), searched in bulk with
  // the pattern folded once; -1 when none lies wholly inside.
  int FindIn(const char* p, int n);
  int PatternLength() const { return pattern.GetLength(); }

  CString pattern;
  BOOL matchCase = FALSE;  // zero: compared after lower-casing
  int matched = 0;         // pattern characters matched so far
  CEngineView* view = nullptr;
  // The runs a partial match has run through, in order; the run that holds
  // the end of a found match is last.
  std::vector<CTextElement*> spanned;
  // The element that held the end of the last match, set by the view to
  // continue a search; cleared when its run is searched again.
  CHtmlElement* resumeElement = nullptr;
  int foundEnd = 0;  // offset of the last character of the last match

 private:
  char Fold(char ch) const;
  void BuildTable();

  std::vector<int> m_failure;         // KMP failure function of the folded pattern
  std::vector<int> m_spannedScanned;  // characters scanned in each spanned run
  CString m_strFolded;
  unsigned char m_fold[256] = {};  // each byte as Fold gives it
  // The bytes that fold to the pattern's first one; 3 when there are more
  // than two (FindIn then tests each byte instead of using memchr).
  unsigned char m_first[2] = {};
  int m_nFirst = 0;
  BOOL m_bTableBuilt = FALSE;
};
