#pragma once
// The standard file, font and colour dialogs: Qt's dialogs behind the
// framework's classes. DoModal answers IDOK or IDCANCEL. Each class has a
// test seam, SetTestAnswer, that answers the next dialogs without showing
// them (a negative result shows them again).

#include <vector>

#include "platform/core/DialogIds.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiTypes.h"

class CWnd;
class CDC;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;  // pairs of NUL-terminated strings, ending in two NULs
  DWORD nFilterIndex;  // 1-based
  LPSTR lpstrFile;     // in: initial name; out: the chosen path(s)
  DWORD nMaxFile;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  LPCSTR lpstrDefExt;
};

class CFileDialog {
 public:
  // lpszFilter: "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"; several
  // patterns of one entry are separated by ';'.
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  virtual ~CFileDialog() = default;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  virtual INT_PTR DoModal();
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
  // With OFN_ALLOWMULTISELECT: the chosen files one by one.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  // The check before the dialog accepts a choice (GetPathName tells which):
  // TRUE keeps the dialog open for another choice, FALSE accepts it. The
  // default accepts. A scripted answer (SetTestAnswer) that the check keeps
  // open ends the dialog as cancelled, as a user would who gave up.
  virtual BOOL OnFileNameOK();

  // The framework's OPENFILENAME; set lpstrTitle, lpstrInitialDir and
  // nFilterIndex before DoModal, read nFilterIndex after it.
  OPENFILENAME m_ofn{};

  // The filters as Qt names them ("Text Files (*.txt)"), for the dialog and
  // for tests.
  std::vector<CString> QtFilters() const;
  // The folder the dialog opens in: lpstrInitialDir when set, else the
  // folder of an initial file name given with one, else the folder of the
  // last file chosen in any file dialog of the program, else the user's home
  // folder (never the program's working directory).
  CString GetInitialFolder() const;

  static void SetTestAnswer(INT_PTR nResult, const std::vector<CString>& paths = {}, int nFilterIndex = 1);
  // An answer for the next dialog only; queued answers are used in order
  // before the one SetTestAnswer gave. SetTestAnswer(-1) drops the queue.
  static void QueueTestAnswer(INT_PTR nResult, const std::vector<CString>& paths = {}, int nFilterIndex = 1);

 private:
  BOOL m_bOpenFileDialog;
  CWnd* m_pParentWnd;
  CString m_strFilter;  // with the '|' separators
  CString m_strDefExt;
  CString m_strTitle;
  char m_szFileName[MAX_PATH] = {};
  std::vector<CString> m_paths;

  // Checks the choice in m_paths before the dialog takes it; FALSE keeps
  // the dialog open (a scripted answer then ends cancelled). A save's name,
  // typed or scripted, is one name as it stands (a '"' in it is part of the
  // name); the default extension goes on a name without a '.'; a name
  // longer than its folder takes is refused ("The file name is too
  // long: ..."); then OnFileNameOK checks it; a name in a folder that does
  // not exist is refused ("The file cannot be saved in ...: the folder does
  // not exist."); then with OFN_OVERWRITEPROMPT a file of that name asks
  // "... already exists. Do you want to replace it?" (Yes/No, No the
  // default). So the file asked about is the file the caller gets. A name
  // refused in the dialog is left selected there, for the next one typed.
  BOOL TakeChoice();
};

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_ANSIONLY 0x00000400
#define CF_NOVECTORFONTS 0x00000800
#define CF_LIMITSIZE 0x00002000
#define CF_FIXEDPITCHONLY 0x00004000
#define CF_FORCEFONTEXIST 0x00010000
#define CF_SCALABLEONLY 0x00020000
#define CF_TTONLY 0x00040000
#define CF_NOVERTFONTS 0x01000000

struct CHOOSEFONT {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LPLOGFONT lpLogFont;
  INT iPointSize;  // tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  INT nSizeMin;  // points, with CF_LIMITSIZE
  INT nSizeMax;
};

class CFontDialog {
 public:
  explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
  virtual ~CFontDialog() = default;
  CFontDialog(const CFontDialog&) = delete;
  CFontDialog& operator=(const CFontDialog&) = delete;

  // With CF_FIXEDPITCHONLY only fixed-pitch faces are offered; with
  // CF_LIMITSIZE a size outside nSizeMin..nSizeMax is brought to the nearer
  // end. On IDOK the chosen font is in m_lf (and *m_cf.lpLogFont), its
  // height for the screen (or the printer given).
  virtual INT_PTR DoModal();
  void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
  CString GetFaceName() const { return CString(m_lf.lfFaceName); }
  CString GetStyleName() const;
  int GetSize() const { return m_cf.iPointSize; }
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return m_lf.lfWeight; }
  BOOL IsStrikeOut() const { return m_lf.lfStrikeOut; }
  BOOL IsUnderline() const { return m_lf.lfUnderline; }
  BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
  BOOL IsItalic() const { return m_lf.lfItalic; }

  CHOOSEFONT m_cf{};
  LOGFONT m_lf{};

  // The answer: a face, a size in tenths of a point, a weight and italics.
  static void SetTestAnswer(INT_PTR nResult, LPCTSTR lpszFace = nullptr, int nPointSize = 100,
                            int nWeight = FW_NORMAL, BOOL bItalic = FALSE);

 private:
  CWnd* m_pParentWnd;
};

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004

struct CHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 entries, read and written back
  DWORD Flags;
};

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  virtual ~CColorDialog() = default;
  CColorDialog(const CColorDialog&) = delete;
  CColorDialog& operator=(const CColorDialog&) = delete;

  // Qt's dialog always shows its full form; CC_FULLOPEN and
  // CC_PREVENTFULLOPEN change nothing.
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
  static COLORREF* GetSavedCustomColors();

  CHOOSECOLOR m_cc{};

  static void SetTestAnswer(INT_PTR nResult, COLORREF clr = 0);

 private:
  CWnd* m_pParentWnd;
};
