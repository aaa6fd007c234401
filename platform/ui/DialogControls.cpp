// Helpers shared by the control window classes.

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/RichEditCtrl.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"

namespace {

// Installed by AfxSetImageFromHandle; while it is null, AfxImageFromHandle returns false for every
// handle.
AFX_IMAGEFROMHANDLE g_pfnImage = nullptr;
// Fallback lookup for device contexts that no CControlPaintScope has registered in g_controlDCs.
AFX_PAINTERFROMDC g_pfnPainterFromDC = nullptr;
// Device contexts made for owner-drawn controls' paint events.
std::vector<std::pair<HDC, QPainter*>> g_controlDCs;

// Bytes the UTF-16 unit at i takes in UTF-8: 'A' 1, 'é' 2, '€' 3. Each surrogate half counts 2, so
// a pair adds up to the 4 bytes of its code point.
int Utf8Length(const QString& text, qsizetype i) {
  char16_t c = text[i].unicode();
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (QChar::isHighSurrogate(c) || QChar::isLowSurrogate(c)) return 2;  // a pair makes 4
  return 3;
}

}  // namespace

// "a\r\nb\rc" becomes "a\nb\nc". Each input unit writes at most one output unit, so the write
// pointer never passes the read pointer and the in-place pass is sound.
QString AfxTextToQtLines(const char* psz) {
  QString s = AfxTextToQt(psz);
  // CR LF and a lone CR become '\n', in one pass in place.
  QChar* out = s.data();
  const QChar* in = out;
  const QChar* end = in + s.size();
  QChar* write = out;
  for (; in < end; ++in) {
    if (*in == QLatin1Char('\r')) {
      *write++ = QLatin1Char('\n');
      // The LF of a CR LF pair is skipped, so the pair yields one '\n', not two.
      if (in + 1 < end && in[1] == QLatin1Char('\n')) ++in;
    } else {
      *write++ = *in;
    }
  }
  // Drops the tail left over by the units the CR LF pairs removed.
  s.truncate(write - out);
  return s;
}

CString AfxTextFromQtLines(const QString& s) {
  QString t = s;
  // QTextDocument's plain text can separate paragraphs with U+2029; mapping it to '\n' first lets
  // it get CR LF too.
  t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return AfxTextFromQt(t);
}

namespace {

// With bCrLf, a '\n' costs 2 bytes, matching the CR LF that GetWindowText returns for it.
int PosLength(const QString& text, qsizetype i, bool bCrLf) {
  return (bCrLf && text[i] == QLatin1Char('\n')) ? 2 : Utf8Length(text, i);
}

// The byte position of every kStep-th character of the last long text
// converted: controls convert positions of one text again and again (a
// selection, a character's place), and a walk from the start each time
// costs the whole text. The cache holds a copy of the text, so its
// characters stay where they are while they are cached.
class CPosCache {
 public:
  static constexpr qsizetype kStep = 256;
  static constexpr qsizetype kMinLength = 4 * kStep;

  // Texts shorter than kMinLength get null and are walked from the start. The marks are rebuilt
  // when the data pointer, the length or bCrLf differ. The held copy shares the buffer, so an
  // unchanged pointer means unchanged text: writing to the original detaches it onto a new buffer.
  // For 1024 ASCII characters the marks are 0, 256, 512, 768.
  const std::vector<int>* For(const QString& text, bool bCrLf) {
    if (text.size() < kMinLength) return nullptr;
    if (text.constData() != m_text.constData() || text.size() != m_text.size() || bCrLf != m_bCrLf) {
      m_text = text;
      m_bCrLf = bCrLf;
      m_marks.clear();
      int pos = 0;
      for (qsizetype i = 0; i < text.size(); ++i) {
        // The mark is taken before character i's length is added, so marks[k] is the byte position
        // where character k*kStep starts.
        if (i % kStep == 0) m_marks.push_back(pos);
        pos += PosLength(text, i, bCrLf);
      }
    }
    return &m_marks;
  }

 private:
  QString m_text;
  bool m_bCrLf = false;
  std::vector<int> m_marks;
};

// One cache for the process, so it holds one text at a time: alternating between two long texts
// rebuilds the marks on each switch.
CPosCache& PosCache() {
  static CPosCache cache;
  return cache;
}

}  // namespace

// The index is clamped to [0, size]. From a mark the walk covers fewer than kStep characters. For
// n = 1300 it starts at marks[5] (character 1280) and adds 20 lengths.
int AfxPosFromQt(const QString& text, int nIndex, bool bCrLf) {
  qsizetype n = std::min<qsizetype>(std::max(nIndex, 0), text.size());
  int pos = 0;
  qsizetype i = 0;
  // Near the start a walk is cheaper than marking a long text.
  if (const std::vector<int>* marks = n < CPosCache::kMinLength ? nullptr : PosCache().For(text, bCrLf)) {
    qsizetype k = n / CPosCache::kStep;
    pos = (*marks)[static_cast<size_t>(k)];
    i = k * CPosCache::kStep;
  }
  for (; i < n; ++i) pos += PosLength(text, i, bCrLf);
  return pos;
}

// Units minus one per high-low pair: a lone surrogate still counts as one.
int AfxCharCount(const QString& text) {
  qsizetype n = text.size();
  for (qsizetype i = 1; i < text.size(); ++i)
    if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) --n;
  return static_cast<int>(n);
}

// Returns the index of the character whose bytes hold nPos, so a position inside a multi-byte
// character maps to its start. For "aé", nPos 2 gives 1: 'a' ends at 1, and 'é' spans bytes 1 to
// 3. A negative nPos, or one past the end, gives the text's length.
int AfxPosToQt(const QString& text, int nPos, bool bCrLf) {
  if (nPos < 0) return static_cast<int>(text.size());
  int pos = 0;
  qsizetype i = 0;
  if (const std::vector<int>* marks = nPos < CPosCache::kMinLength ? nullptr : PosCache().For(text, bCrLf)) {
    // The last mark at or before nPos: no character before it ends past nPos.
    auto it = std::upper_bound(marks->begin(), marks->end(), nPos);
    size_t k = it == marks->begin() ? 0 : static_cast<size_t>(it - marks->begin()) - 1;
    pos = (*marks)[k];
    i = static_cast<qsizetype>(k) * CPosCache::kStep;
  }
  for (; i < text.size(); ++i) {
    int len = PosLength(text, i, bCrLf);
    if (pos + len > nPos) {
      // Inside a character beyond the 16-bit range: at its start, not
      // between its halves.
      if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) --i;
      return static_cast<int>(i);
    }
    pos += len;
  }
  return static_cast<int>(text.size());
}

void AfxRegisterControlClasses() {
  // The flag is set before the registrations, so a second call, even one made from inside them,
  // returns at once.
  static bool registered = false;
  if (registered) return;
  registered = true;
  AfxRegisterButtonClass();
  AfxRegisterEditClass();
  AfxRegisterStaticClass();
  AfxRegisterListBoxClass();
  AfxRegisterComboBoxClass();
  AfxRegisterCommonControlClasses();
}

QWidget* AfxControlParentWidget(const CREATESTRUCT& cs) {
  return cs.hwndParent ? AfxClientWidgetFromHandle(cs.hwndParent) : nullptr;
}

// 0 for a handle with no window object.
DWORD AfxStyleOf(HWND hWnd) {
  CWnd* pWnd = CWnd::FromHandle(hWnd);
  return pWnd ? pWnd->GetStyle() : 0;
}

// Nothing is sent when the handle has no window object or no parent. wParam packs the control id
// (low word) and nCode (high word).
void AfxNotifyParent(HWND hCtrl, UINT nCode) {
  CWnd* pCtrl = CWnd::FromHandle(hCtrl);
  if (!pCtrl) return;
  HWND hParent = ::GetParent(hCtrl);
  if (!hParent) return;
  ::SendMessage(hParent, WM_COMMAND, MAKEWPARAM(pCtrl->GetDlgCtrlID(), nCode),
                reinterpret_cast<LPARAM>(hCtrl));
}

// The header is filled before the parent check, so pHdr carries the sender fields even when 0 is
// returned for a missing parent.
LRESULT AfxNotifyParentNM(HWND hCtrl, NMHDR* pHdr, UINT nCode) {
  CWnd* pCtrl = CWnd::FromHandle(hCtrl);
  if (!pCtrl) return 0;
  pHdr->hwndFrom = hCtrl;
  pHdr->idFrom = static_cast<UINT_PTR>(pCtrl->GetDlgCtrlID());
  pHdr->code = nCode;
  HWND hParent = ::GetParent(hCtrl);
  if (!hParent) return 0;
  return ::SendMessage(hParent, WM_NOTIFY, pHdr->idFrom, reinterpret_cast<LPARAM>(pHdr));
}

void AfxSetPainterFromDC(AFX_PAINTERFROMDC pfn) { g_pfnPainterFromDC = pfn; }

// Searched newest first, so the innermost open paint scope wins for its DC before the installed
// lookup is asked.
QPainter* AfxPainterFromDC(HDC hDC) {
  if (!hDC) return nullptr;
  for (auto it = g_controlDCs.rbegin(); it != g_controlDCs.rend(); ++it)
    if (it->first == hDC) return it->second;
  return g_pfnPainterFromDC ? g_pfnPainterFromDC(hDC) : nullptr;
}

void AfxSetImageFromHandle(AFX_IMAGEFROMHANDLE pfn) { g_pfnImage = pfn; }

// False for a null handle or when no converter is installed.
bool AfxImageFromHandle(HANDLE hImage, UINT nType, QPixmap* pPixmap) {
  return hImage && g_pfnImage && g_pfnImage(hImage, nType, pPixmap);
}

// The exact name is tried first, then each extension. Within each extension, :/icons/ comes before
// :/bitmaps/, and the first file that loads wins. A theme icon is used last, rendered at 32x32.
bool AfxLoadResourceImage(const char* pszName, QPixmap* pPixmap) {
  if (!pszName || !*pszName) return false;
  QString name = AfxTextToQt(pszName);
  for (const char* ext : {"", ".png", ".bmp", ".ico", ".gif", ".xpm"}) {
    for (const char* dir : {":/icons/", ":/bitmaps/"}) {
      QString path = QLatin1String(dir) + name + QLatin1String(ext);
      if (QFile::exists(path) && pPixmap->load(path)) return true;
    }
  }
  QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull()) return false;
  *pPixmap = icon.pixmap(32, 32);
  return !pPixmap->isNull();
}

// The context covers the whole widget. The window's previous paint context is saved, so nested
// scopes restore each other in turn. A DC is made only for a window with a CWndImpl, and only then
// is it registered for AfxPainterFromDC.
CControlPaintScope::CControlPaintScope(HWND hWnd, QWidget* pWidget, QPainter* pPainter) : m_hWnd(hWnd) {
  m_ctx = AFX_PAINTCONTEXT{pPainter, pWidget, RECT{0, 0, pWidget->width(), pWidget->height()}, FALSE, TRUE};
  if (CWndImpl* impl = CWndImpl::FromHandle(hWnd)) {
    m_pSaved = impl->m_pPaint;
    impl->m_pPaint = &m_ctx;
    m_hDC = AfxCreatePainterDC(hWnd);
    if (m_hDC) g_controlDCs.emplace_back(m_hDC, pPainter);
  }
}

// Unregisters and releases the DC, then puts back the paint context that was there before the
// constructor.
CControlPaintScope::~CControlPaintScope() {
  if (m_hDC) std::erase_if(g_controlDCs, [this](const auto& e) { return e.first == m_hDC; });
  AfxReleasePainterDC(m_hDC);
  if (CWndImpl* impl = CWndImpl::FromHandle(m_hWnd)) impl->m_pPaint = m_pSaved;
}

// Binary search for the first item greater than s, so s goes after equal items. The items must
// already be in case-insensitive order. For "a","b","b","c" and s "B": mid 2 "b" ≤ "B" gives lo 3;
// mid 3 "c" > "B" gives hi 3; the result is 3.
int AfxSortedInsertIndex(int nCount, const std::function<QString(int)>& fnText, const QString& s) {
  int lo = 0, hi = nCount;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (QString::compare(fnText(mid), s, Qt::CaseInsensitive) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int AfxFindListString(int nCount, const std::function<QString(int)>& fnText, int nStartAfter,
                      const QString& s, bool bExact) {
  if (nCount <= 0) return -1;
  // An out-of-range nStartAfter searches from item 0. Otherwise nStartAfter itself is checked
  // last: with 5 items and nStartAfter 3, the order is 4, 0, 1, 2, 3.
  int start = (nStartAfter < 0 || nStartAfter >= nCount) ? 0 : nStartAfter + 1;
  for (int k = 0; k < nCount; ++k) {
    int i = (start + k) % nCount;
    QString t = fnText(i);
    bool match =
        bExact ? QString::compare(t, s, Qt::CaseInsensitive) == 0 : t.startsWith(s, Qt::CaseInsensitive);
    if (match) return i;
  }
  return -1;
}

QStringList AfxDirectoryEntries(UINT nAttr, const QString& wildcard) {
  QStringList out;
  QString pattern = wildcard.isEmpty() ? QStringLiteral("*") : wildcard;
  pattern.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString dirPath = QStringLiteral(".");
  int slash = pattern.lastIndexOf(QLatin1Char('/'));
  if (slash >= 0) {
    dirPath = slash == 0 ? QStringLiteral("/") : pattern.left(slash);
    pattern = pattern.mid(slash + 1);
  }
  // "*.*" names every file, as on the platform.
  if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
  QDir dir(dirPath);
  bool exclusive = (nAttr & DDL_EXCLUSIVE) != 0;
  // Files are listed unless DDL_EXCLUSIVE is set with only kind flags (directory, drives, post)
  // beside it.
  if (!exclusive || (nAttr & ~(DDL_EXCLUSIVE | DDL_DIRECTORY | DDL_DRIVES | DDL_POSTMSGS))) {
    QDir::Filters f = QDir::Files;
    if (nAttr & DDL_HIDDEN) f |= QDir::Hidden;
    for (const QString& name : dir.entryList(QStringList(pattern), f, QDir::Name | QDir::IgnoreCase))
      out << name;
  }
  if (nAttr & DDL_DIRECTORY) {
    // NoDot drops "." but keeps "..", so "[..]" is listed for the parent directory.
    QDir::Filters f = QDir::Dirs | QDir::NoDot;
    if (nAttr & DDL_HIDDEN) f |= QDir::Hidden;
    for (const QString& name :
         dir.entryList(QStringList(QStringLiteral("*")), f, QDir::Name | QDir::IgnoreCase))
      out << QLatin1Char('[') + name + QLatin1Char(']');
  }
  // One file system: its root stands for the only fixed drive.
  if (nAttr & DDL_DRIVES) out << QStringLiteral("[-c-]");
  return out;
}

// The match ignores case. A null or unknown class name gives a plain CWnd.
std::unique_ptr<CWnd> AfxNewControlObject(const char* lpszClassName) {
  CString cls(lpszClassName ? lpszClassName : "");
  auto is = [&cls](const char* name) { return cls.CompareNoCase(name) == 0; };
  if (is(WC_BUTTON)) return std::make_unique<CButton>();
  if (is(WC_EDIT)) return std::make_unique<CEdit>();
  if (is(WC_STATIC)) return std::make_unique<CStatic>();
  if (is(WC_LISTBOX)) return std::make_unique<CListBox>();
  if (is(WC_COMBOBOX)) return std::make_unique<CComboBox>();
  if (is(WC_SCROLLBAR)) return std::make_unique<CScrollBar>();
  if (is(WC_LISTVIEW)) return std::make_unique<CListCtrl>();
  if (is(RICHEDIT_CLASS) || is(RICHEDIT_CLASS20)) return std::make_unique<CRichEditCtrl>();
  if (is(UPDOWN_CLASS)) return std::make_unique<CSpinButtonCtrl>();
  if (is(PROGRESS_CLASS)) return std::make_unique<CProgressCtrl>();
  return std::make_unique<CWnd>();
}
