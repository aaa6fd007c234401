// The standard dialogs over QFileDialog, QFontDialog and QColorDialog.

#include "platform/gdi/CommonDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QRegularExpression>

#include <cstring>
#include <deque>
#include <functional>
#include <utility>

#include "platform/core/Home.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiPrivate.h"
#include "platform/ui/MessageBox.h"

namespace {

struct FileAnswer {
  // A negative result means no canned answer, so DoModal shows the real dialog; filterIndex is
  // 1-based like nFilterIndex.
  INT_PTR result = -1;
  std::vector<CString> paths;
  int filterIndex = 1;
} g_fileAnswer;
// Answers for one dialog each, used before g_fileAnswer.
std::deque<FileAnswer> g_fileAnswerQueue;

struct FontAnswer {
  INT_PTR result = -1;
  CString face;
  // In tenths of a point, like DoModal's tenths: 100 is 10 points.
  int pointSize = 100;
  int weight = FW_NORMAL;
  BOOL italic = FALSE;
} g_fontAnswer;

struct ColorAnswer {
  INT_PTR result = -1;
  COLORREF color = 0;
} g_colorAnswer;

QString ToQt(const CString& s) { return gdi::ToQString(s.c_str(), s.GetLength()); }
CString FromQt(const QString& s) { return CString(gdi::FromQString(s)); }

// The folder of the last file chosen in a file dialog; empty before.
CString g_lastFolder;

// Qt's save dialog reads a typed name holding '"' as a list of quoted names
// ("q"x".txt" would give "x"). A save takes one name: the one typed, as it
// stands, checked by the caller before the dialog lets it go.
class CSaveNameDialog : public QFileDialog {
 public:
  // fnTake takes the name typed (a path), or refuses it: false keeps the
  // dialog open.
  CSaveNameDialog(QWidget* pParent, const QString& title,
                  std::function<bool(QFileDialog&, const QString&)> fnTake)
      : QFileDialog(pParent, title), m_fnTake(std::move(fnTake)) {}

  // A name typed was taken since the last call; false when the platform's
  // own dialog was shown (its choice is then read from selectedFiles()).
  bool Taken() { return std::exchange(m_bTaken, false); }

  // Open dialogs, and native dialogs without a fileNameEdit child, keep Qt's own accept. For a
  // save, the typed text is resolved here: "~" and "~/x" expand to the home folder, relative names
  // join directory(), a folder is entered rather than accepted, and any other path goes to
  // m_fnTake.
  void accept() override {
    auto* pEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (acceptMode() != AcceptSave || !pEdit) {
      QFileDialog::accept();
      return;
    }
    QString typed = pEdit->text();
    // An empty name leaves the dialog open and does nothing.
    if (typed.isEmpty()) return;
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
      typed.replace(0, 1, QDir::homePath());
    const QString path = QDir::isAbsolutePath(typed) ? typed : directory().absoluteFilePath(typed);
    if (QFileInfo(path).isDir()) {
      // A folder typed is opened, as the dialog does.
      setDirectory(path);
      pEdit->clear();
      return;
    }
    if (!m_fnTake(*this, path)) {
      // The box that refused the name has closed, and the window system may
      // have put another window over the dialog: the dialog is the user's
      // again, the name refused selected, so what is typed next replaces it.
      raise();
      activateWindow();
      pEdit->setFocus();
      pEdit->selectAll();
      return;
    }
    m_bTaken = true;
    // QDialog::accept closes without QFileDialog::accept parsing the typed name again; m_bTaken
    // tells DoModal that m_paths was already set by m_fnTake.
    QDialog::accept();
  }

 private:
  std::function<bool(QFileDialog&, const QString&)> m_fnTake;
  // Set only after m_fnTake agrees to a name; Taken() reads it and clears it.
  bool m_bTaken = false;
};

}  // namespace

// CFileDialog

void CFileDialog::SetTestAnswer(INT_PTR nResult, const std::vector<CString>& paths, int nFilterIndex) {
  g_fileAnswer = FileAnswer{nResult, paths, nFilterIndex};
  // A negative answer also drops every queued answer, so the next DoModal shows the real dialog.
  if (nResult < 0) g_fileAnswerQueue.clear();
}

void CFileDialog::QueueTestAnswer(INT_PTR nResult, const std::vector<CString>& paths, int nFilterIndex) {
  g_fileAnswerQueue.push_back(FileAnswer{nResult, paths, nFilterIndex});
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_pParentWnd(pParentWnd) {
  m_ofn.lStructSize = sizeof m_ofn;
  // OFN_EXPLORER is always added to the caller's flags.
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  m_ofn.nFilterIndex = 1;
  if (lpszDefExt) m_strDefExt = lpszDefExt;
  m_ofn.lpstrDefExt = lpszDefExt ? m_strDefExt.c_str() : nullptr;
  // Copies at most size - 1 bytes, leaving the last byte of the buffer untouched.
  if (lpszFileName) std::strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  if (lpszFilter) {
    // The framework's "a|b||" form becomes the NUL-separated list.
    m_strFilter = lpszFilter;
    // "Text|*.txt|All|*.*||" becomes "Text\0*.txt\0All\0*.*\0\0", the pair list QtFilters walks.
    m_strFilter.Replace('|', '\0');
    m_ofn.lpstrFilter = m_strFilter.c_str();
  }
}

std::vector<CString> CFileDialog::QtFilters() const {
  std::vector<CString> out;
  const char* p = m_ofn.lpstrFilter;
  if (!p) return out;
  // Matches a parenthesised pattern list at the end of a label; it is removed so the label carries
  // only the rebuilt list.
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  while (*p) {
    const QString name = gdi::ToQString(p, int(std::strlen(p)));
    p += std::strlen(p) + 1;
    // A name with no pattern string after it ends the list.
    if (!*p) break;
    QString patterns = gdi::ToQString(p, int(std::strlen(p)));
    p += std::strlen(p) + 1;
    QStringList list;
    for (QString pat : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      pat = pat.trimmed();
      // "*.*" means every file, also those without a dot.
      list << (pat == QLatin1String("*.*") ? QStringLiteral("*") : pat);
    }
    QString label = name;
    label.remove(trailingPatterns);
    // Example: name "Text (*.txt)" with patterns "*.txt; *.*" gives "Text (*.txt *)".
    out.push_back(
        FromQt(label.trimmed() + QStringLiteral(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')')));
  }
  return out;
}

INT_PTR CFileDialog::DoModal() {
  INT_PTR result;
  m_paths.clear();
  const std::vector<CString> filters = QtFilters();
  // Queued answers are used first, one per dialog; g_fileAnswer serves once the queue is empty and
  // is not consumed.
  FileAnswer answer = g_fileAnswer;
  if (!g_fileAnswerQueue.empty()) {
    answer = g_fileAnswerQueue.front();
    g_fileAnswerQueue.pop_front();
  }
  if (answer.result >= 0) {
    result = answer.result;
    if (result == IDOK) {
      m_paths = answer.paths;
      m_ofn.nFilterIndex = DWORD(answer.filterIndex);
      // A canned OK still goes through TakeChoice, so its checks and questions apply; a refusal
      // becomes IDCANCEL.
      if (!m_paths.empty() && !TakeChoice()) {
        m_paths.clear();
        result = IDCANCEL;
      }
    }
  } else {
    QStringList names;
    for (const CString& f : filters) names << ToQt(f);
    const QString title = m_ofn.lpstrTitle
                              ? gdi::ToQString(m_ofn.lpstrTitle, int(std::strlen(m_ofn.lpstrTitle)))
                              : (m_bOpenFileDialog ? QObject::tr("Open") : QObject::tr("Save As"));
    CSaveNameDialog dialog(gdi::DialogParent(m_pParentWnd), title,
                           [this, &names](QFileDialog& d, const QString& path) {
                             m_paths = {FromQt(path)};
                             const int index = names.indexOf(d.selectedNameFilter());
                             if (index >= 0) m_ofn.nFilterIndex = DWORD(index + 1);
                             return TakeChoice() != FALSE;
                           });
    dialog.setDirectory(ToQt(GetInitialFolder()));
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_bOpenFileDialog) {
      dialog.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                         : (m_ofn.Flags & OFN_FILEMUSTEXIST)  ? QFileDialog::ExistingFile
                                                              : QFileDialog::AnyFile);
    } else {
      dialog.setFileMode(QFileDialog::AnyFile);
      // The question is asked by TakeChoice, about the name with its default
      // extension.
      dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    if (m_ofn.lpstrDefExt) dialog.setDefaultSuffix(QString::fromUtf8(m_ofn.lpstrDefExt));
    if (!names.isEmpty()) {
      dialog.setNameFilters(names);
      // nFilterIndex is 1-based; 0 or an index past the list leaves Qt's default filter selected.
      const int index = int(m_ofn.nFilterIndex) - 1;
      if (index >= 0 && index < names.size()) dialog.selectNameFilter(names[index]);
    }
    if (m_ofn.lpstrFile && *m_ofn.lpstrFile)
      dialog.selectFile(gdi::ToQString(m_ofn.lpstrFile, int(strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile))));
    // The choice is checked before it is taken; a refused one (the check
    // has told the user why) brings the dialog back as it was.
    for (;;) {
      // Each pass runs the same dialog object again, so its folder, filter and name survive a
      // refused choice.
      result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
      if (result != IDOK) break;
      // A save's name typed in the dialog was taken and checked there.
      if (dialog.Taken()) break;
      m_paths.clear();
      for (const QString& f : dialog.selectedFiles()) m_paths.push_back(FromQt(f));
      const int index = names.indexOf(dialog.selectedNameFilter());
      if (index >= 0) m_ofn.nFilterIndex = DWORD(index + 1);
      // An accepted dialog with no selected file ends the loop, and the result becomes IDCANCEL
      // below.
      if (m_paths.empty() || TakeChoice()) break;
      m_paths.clear();
    }
    if (result != IDOK) m_paths.clear();
  }
  if (result == IDOK && !m_paths.empty() && m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
    // Only the first path is copied back, cut to nMaxFile - 1 bytes and always ended with a NUL.
    std::strncpy(m_ofn.lpstrFile, m_paths[0].c_str(), m_ofn.nMaxFile - 1);
    m_ofn.lpstrFile[m_ofn.nMaxFile - 1] = '\0';
  }
  if (result == IDOK && m_paths.empty()) result = IDCANCEL;
  if (result == IDOK) {
    // Remembered so that later file dialogs can start in this folder through GetInitialFolder.
    const QString folder = QFileInfo(ToQt(m_paths[0])).absolutePath();
    if (!folder.isEmpty()) g_lastFolder = FromQt(folder);
  }
  return result;
}

CString CFileDialog::GetInitialFolder() const {
  // Tried in order: lpstrInitialDir; the folder of lpstrFile if it holds a '/' and that folder
  // exists; the last folder chosen if it still exists; else the home folder.
  if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir) return CString(m_ofn.lpstrInitialDir);
  if (m_ofn.lpstrFile && std::strchr(m_ofn.lpstrFile, '/')) {
    const QString folder = QFileInfo(ToQt(CString(m_ofn.lpstrFile))).absolutePath();
    if (QFileInfo(folder).isDir()) return FromQt(folder);
  }
  if (!g_lastFolder.IsEmpty() && QFileInfo(ToQt(g_lastFolder)).isDir()) return g_lastFolder;
  return FromQt(QDir::homePath());
}

// TRUE refuses the name in TakeChoice; FALSE accepts it.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }

BOOL CFileDialog::TakeChoice() {
  // Open dialogs skip every save check and only ask OnFileNameOK.
  if (m_bOpenFileDialog) return !OnFileNameOK();
  CString& path = m_paths[0];
  // Only the part after the last '/' is checked for a dot: with default extension "txt",
  // "dir.v2/notes" becomes "dir.v2/notes.txt", while "a.b" stays as it is.
  if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && path.Mid(path.ReverseFind('/') + 1).Find('.') < 0)
    path += CString(".") + m_ofn.lpstrDefExt;
  const CString name = path.Mid(path.ReverseFind('/') + 1);
  const char* pszTitle = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "Save As";
  // The byte limit for a name in the folder of this path, compared with the name's length below.
  const size_t nMax = AfxGetMaxNameLength(path);
  if (static_cast<size_t>(name.GetLength()) > nMax) {
    // No file can have the name: the dialog stays for another.
    CString text;
    text.Format("The file name is too long: a name may have at most %zu bytes.", nMax);
    MessageBox(nullptr, text, pszTitle, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (AfxDirectoryExists(path)) {
    // The name with its extension is a folder's ("sub" where "sub.html" is
    // one): no file can be written there, and the dialog stays for another.
    CString text;
    text.Format("%s is a folder.\nType the name of a file.", name.c_str());
    MessageBox(nullptr, text, pszTitle, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // OnFileNameOK sees the final name, extension added, before the folder and overwrite checks.
  if (OnFileNameOK()) return FALSE;
  const CString folder = path.Left(path.ReverseFind('/') + 1);
  if (!folder.IsEmpty() && !AfxDirectoryExists(folder)) {
    // A name in a folder that is not there ("nosuch/x"): no file can be
    // made, and the dialog stays for another name.
    CString text;
    text.Format("The file cannot be saved in %s: the folder does not exist.", folder.c_str());
    MessageBox(nullptr, text, pszTitle, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Without OFN_OVERWRITEPROMPT, or when no such file exists, the name is taken without asking.
  if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT) || !AfxFileExists(path)) return TRUE;
  CString text;
  text.Format("%s already exists.\nDo you want to replace it?", name.c_str());
  // MB_DEFBUTTON2 makes No the default, so pressing Enter keeps the existing file.
  return MessageBox(nullptr, text, pszTitle, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

// Before any choice this gives lpstrFile's initial content.
CString CFileDialog::GetPathName() const { return m_paths.empty() ? CString(m_ofn.lpstrFile) : m_paths[0]; }

CString CFileDialog::GetFileName() const {
  const CString path = GetPathName();
  return path.Mid(path.ReverseFind('/') + 1);
}

CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind('.');
  // The last dot counts: "x.tar.gz" gives "gz" here and "x.tar" from GetFileTitle.
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

POSITION CFileDialog::GetStartPosition() const {
  // The position holds a 1-based index, so null can mark the end.
  return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const size_t i = reinterpret_cast<uintptr_t>(pos) - 1;
  if (!pos || i >= m_paths.size()) {
    pos = nullptr;
    return CString();
  }
  // With two paths: position 1 returns paths[0] and becomes 2; position 2 returns paths[1] and
  // becomes null.
  pos = i + 1 < m_paths.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 2)) : nullptr;
  return m_paths[i];
}

// CFontDialog

void CFontDialog::SetTestAnswer(INT_PTR nResult, LPCTSTR lpszFace, int nPointSize, int nWeight,
                                BOOL bItalic) {
  g_fontAnswer = FontAnswer{nResult, lpszFace ? CString(lpszFace) : CString(), nPointSize, nWeight, bItalic};
}

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd) {
  m_cf.lStructSize = sizeof m_cf;
  m_cf.Flags = dwFlags;
  m_cf.lpLogFont = &m_lf;
  if (lplfInitial) {
    m_lf = *lplfInitial;
    // lpLogFont then points at the caller's struct, so DoModal writes the result there as well as
    // into m_lf.
    m_cf.lpLogFont = lplfInitial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
  if (pdcPrinter) {
    m_cf.hDC = pdcPrinter->m_hDC;
    m_cf.Flags |= CF_PRINTERFONTS;
  }
}

CString CFontDialog::GetStyleName() const {
  if (IsBold() && IsItalic()) return "Bold Italic";
  if (IsBold()) return "Bold";
  if (IsItalic()) return "Italic";
  return "Regular";
}

INT_PTR CFontDialog::DoModal() {
  // The DPI comes from the printer DC when printer fonts are asked for and a DC is set, otherwise
  // from a screen IC that is deleted right after the read.
  HDC hdc = (m_cf.Flags & CF_PRINTERFONTS) && m_cf.hDC ? m_cf.hDC : nullptr;
  HDC screen = hdc ? nullptr : CreateScreenIC();
  const int dpi = GetDeviceCaps(hdc ? hdc : screen, LOGPIXELSY);
  if (screen) DeleteDC(screen);
  const LOGFONT initial = (m_cf.Flags & CF_INITTOLOGFONTSTRUCT) && m_cf.lpLogFont ? *m_cf.lpLogFont : m_lf;

  INT_PTR result;
  QString face;
  int tenths = 100, weight = FW_NORMAL;
  // Underline and strike-out start from the initial font; a canned answer leaves them as they are.
  bool italic = false, underline = initial.lfUnderline != 0, strikeOut = initial.lfStrikeOut != 0;
  if (g_fontAnswer.result >= 0) {
    result = g_fontAnswer.result;
    face = ToQt(g_fontAnswer.face);
    tenths = g_fontAnswer.pointSize;
    weight = g_fontAnswer.weight;
    italic = g_fontAnswer.italic;
  } else {
    QFont start = gdi::ResolveFont(nullptr, initial);
    // A nonzero initial height starts the dialog at that pixel size turned into points at the
    // device DPI.
    if (initial.lfHeight != 0) start.setPointSizeF(start.pixelSize() * 72.0 / dpi);
    if (initial.lfFaceName[0]) start.setFamily(QString::fromUtf8(initial.lfFaceName));
    QFontDialog dialog(start, gdi::DialogParent(m_pParentWnd));
    QFontDialog::FontDialogOptions options;
    if (m_cf.Flags & CF_FIXEDPITCHONLY) options |= QFontDialog::MonospacedFonts;
    if (m_cf.Flags & (CF_SCALABLEONLY | CF_TTONLY)) options |= QFontDialog::ScalableFonts;
    dialog.setOptions(options);
    result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (result == IDOK) {
      const QFont f = dialog.selectedFont();
      face = f.family();
      // A pixel-sized font has no positive point size, so its pixels are converted: 16 px at 96
      // DPI is 12 points, so 120 tenths.
      tenths = int(std::lround((f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / dpi) * 10));
      weight = f.weight();
      italic = f.italic();
      underline = f.underline();
      strikeOut = f.strikeOut();
    }
  }
  if (result != IDOK) return result;
  // The limits are in whole points and apply only when the minimum is positive and not above the
  // maximum; tenths is clamped to ten times each.
  if ((m_cf.Flags & CF_LIMITSIZE) && m_cf.nSizeMax >= m_cf.nSizeMin && m_cf.nSizeMin > 0)
    tenths = std::clamp(tenths, m_cf.nSizeMin * 10, m_cf.nSizeMax * 10);
  LOGFONT lf = initial;
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  // Cut to LF_FACESIZE - 1 bytes, so the byte cleared by memset stays as the terminator.
  const std::string faceBytes = gdi::FromQString(face).substr(0, LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, faceBytes.data(), faceBytes.size());
  // A negative height asks for the character height: 120 tenths at 96 DPI gives -MulDiv(120, 96,
  // 720) = -16.
  lf.lfHeight = -MulDiv(tenths, dpi, 720);
  lf.lfWidth = 0;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  if (m_cf.Flags & CF_EFFECTS) {
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
  }
  lf.lfCharSet = ANSI_CHARSET;
  // The pitch is read from the face this LOGFONT resolves to, which may differ from the name
  // chosen.
  const bool fixed = QFontDatabase::isFixedPitch(gdi::SubstituteFace(lf, nullptr));
  lf.lfPitchAndFamily = BYTE(fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_DONTCARE));
  m_lf = lf;
  if (m_cf.lpLogFont) *m_cf.lpLogFont = lf;
  // iPointSize is in tenths and is set after the clamp.
  m_cf.iPointSize = tenths;
  return IDOK;
}

// CColorDialog

void CColorDialog::SetTestAnswer(INT_PTR nResult, COLORREF clr) { g_colorAnswer = ColorAnswer{nResult, clr}; }

COLORREF* CColorDialog::GetSavedCustomColors() {
  // One static array shared by every color dialog in the program, all white at first, so custom
  // colors carry from one dialog to the next.
  static COLORREF custom[16] = {
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return custom;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
  m_cc.lStructSize = sizeof m_cc;
  // CC_RGBINIT is set only for a nonzero color, so black starts without it; DoModal then starts
  // from black anyway.
  m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
  m_cc.rgbResult = clrInit;
  m_cc.lpCustColors = GetSavedCustomColors();
}

INT_PTR CColorDialog::DoModal() {
  // A canned answer returns without touching the custom colors and stores its color only on IDOK.
  if (g_colorAnswer.result >= 0) {
    if (g_colorAnswer.result == IDOK) m_cc.rgbResult = g_colorAnswer.color;
    return g_colorAnswer.result;
  }
  const COLORREF start = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : RGB(0, 0, 0);
  QColorDialog dialog(gdi::ToQColor(start), gdi::DialogParent(m_pParentWnd));
  // Copied into Qt's process-wide custom colors, as many as the smaller of 16 and Qt's count.
  if (m_cc.lpCustColors)
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
      QColorDialog::setCustomColor(i, gdi::ToQColor(m_cc.lpCustColors[i]));
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Read back even after a cancel, so changed custom colors are kept either way.
  if (m_cc.lpCustColors)
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
      m_cc.lpCustColors[i] = gdi::FromQColor(QColorDialog::customColor(i));
  if (!ok) return IDCANCEL;
  m_cc.rgbResult = gdi::FromQColor(dialog.selectedColor());
  return IDOK;
}
