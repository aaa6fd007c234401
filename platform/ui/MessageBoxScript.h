#pragma once
// Test seam: while a CMessageBoxScript exists, message boxes are not shown.
// Each box is answered from the script and recorded with what it would have
// shown; every MessageBeep is recorded too. Not a feature of the program.
//
//   CMessageBoxScript script;
//   script.AnswerId(IDS_SAVE_CHANGES, IDNO);        // by string id
//   script.AnswerText("already have a filter", IDYES);  // by part of the text
//   ... run the code ...
//   EXPECT_EQ(script.Shown().size(), 1u);
//
// Answers are used once each, in the order they were added; the first one
// that matches the box answers it. A box that no answer matches is answered
// with its default button and recorded with bScripted FALSE. Scripts nest:
// the newest one answers. An answer given with AnswerIdOnScreen shows its
// box as the user sees it and clicks the answer once the box is up, for
// tests of what the box does to the windows around it.

#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

struct CShownMessageBox {
  CString strText;
  CString strCaption;
  UINT nType = 0;      // MB_* as shown (after AfxMessageBox added its icon)
  UINT nIDPrompt = 0;  // string id, 0 when the caller passed a text
  HWND hWndOwner = nullptr;
  int nResult = 0;  // the answer returned
  BOOL bScripted = FALSE;
  BOOL bOnScreen = FALSE;  // shown on screen and answered there
};

class CMessageBoxScript {
 public:
  CMessageBoxScript();
  ~CMessageBoxScript();
  CMessageBoxScript(const CMessageBoxScript&) = delete;
  CMessageBoxScript& operator=(const CMessageBoxScript&) = delete;

  // The next box, whatever it shows.
  void Answer(int nResult);
  // The next box whose text came from string nIDPrompt.
  void AnswerId(UINT nIDPrompt, int nResult);
  // The same, with the box shown on screen and its nResult button clicked.
  void AnswerIdOnScreen(UINT nIDPrompt, int nResult);
  // The next box whose text contains lpszPart.
  void AnswerText(LPCTSTR lpszPart, int nResult);
  // The same, with the box shown on screen and its nResult button clicked.
  void AnswerTextOnScreen(LPCTSTR lpszPart, int nResult);
  // Called for every box before it is answered, for tests that act while a
  // box is open (the caller's state as the user would see it).
  void OnShow(std::function<void(const CShownMessageBox&)> fn) { m_fnOnShow = std::move(fn); }

  const std::vector<CShownMessageBox>& Shown() const { return m_shown; }
  // The text of the last box, or an empty string.
  CString LastText() const;
  // MessageBeep's arguments in call order.
  const std::vector<UINT>& Beeps() const { return m_beeps; }
  // Answers not used yet.
  int PendingAnswers() const { return static_cast<int>(m_answers.size()); }
  void Clear();

  // Called by the layer.
  static CMessageBoxScript* Active();
  int Take(CShownMessageBox& box, int nDefault);
  void RecordBeep(UINT uType) { m_beeps.push_back(uType); }

 private:
  enum class Match { Any, Id, Text };
  struct ScriptedAnswer {
    Match match;
    UINT nID;
    CString strPart;
    int nResult;
    bool bOnScreen = false;
  };
  std::vector<ScriptedAnswer> m_answers;
  std::vector<CShownMessageBox> m_shown;
  std::vector<UINT> m_beeps;
  std::function<void(const CShownMessageBox&)> m_fnOnShow;
  CMessageBoxScript* m_pOuter = nullptr;
};
