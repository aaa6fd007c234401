#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/gdi/Caret.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ToolkitInput.h"

namespace {

// Runs check on the modal dialog of type T once it shows.
template <class T>
void WhenShown(std::function<void(T*)> check) {
  QTimer::singleShot(0, [check] {
    T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    check(dialog);
  });
}

TEST(CommonDialogs, FileDialogFiltersAndChoice) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("a.txt"), "a");
  testsupport::WriteFileBytes(dir.File("b.gif"), "GIF89a");
  CFileDialog dlg(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                  "Text Files (*.txt)|*.txt|Pictures|*.gif;*.jpg|All Files (*.*)|*.*||");
  EXPECT_EQ(dlg.QtFilters(),
            (std::vector<CString>{"Text Files (*.txt)", "Pictures (*.gif *.jpg)", "All Files (*)"}));
  dlg.m_ofn.lpstrInitialDir = dir.Path().c_str();
  dlg.m_ofn.lpstrTitle = "Open Picture";
  dlg.m_ofn.nFilterIndex = 2;
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Open Picture");
    EXPECT_EQ(d->selectedNameFilter(), "Pictures (*.gif *.jpg)");
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
    d->selectFile(QString::fromStdString(dir.File("b.gif")));
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathName(), CString(dir.File("b.gif")));
  EXPECT_EQ(dlg.GetFileName(), "b.gif");
  EXPECT_EQ(dlg.GetFileExt(), "gif");
  EXPECT_EQ(dlg.GetFileTitle(), "b");
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);

  CFileDialog save(FALSE, "htm", "page", OFN_OVERWRITEPROMPT, "HTML (*.htm)|*.htm||");
  WhenShown<QFileDialog>([](QFileDialog* d) {
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(d->defaultSuffix(), "htm");
    // The question about an existing file is the layer's own (below).
    EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));
    d->reject();
  });
  EXPECT_EQ(save.DoModal(), IDCANCEL);

  CFileDialog::SetTestAnswer(IDOK, {"/tmp/one.txt", "/tmp/two.txt"}, 3);
  CFileDialog multi(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
  ASSERT_EQ(multi.DoModal(), IDOK);
  POSITION pos = multi.GetStartPosition();
  EXPECT_EQ(multi.GetNextPathName(pos), "/tmp/one.txt");
  EXPECT_EQ(multi.GetNextPathName(pos), "/tmp/two.txt");
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(multi.m_ofn.nFilterIndex, 3u);
  CFileDialog::SetTestAnswer(-1);
}

TEST(CommonDialogs, FontDialogFixedPitchAndSizeLimits) {
  LOGFONT lf{};
  lf.lfHeight = -13;
  strcpy(lf.lfFaceName, "Courier New");
  CFontDialog dlg(&lf, CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_LIMITSIZE);
  dlg.m_cf.nSizeMin = 8;
  dlg.m_cf.nSizeMax = 12;
  WhenShown<QFontDialog>([](QFontDialog* d) {
    EXPECT_TRUE(d->testOption(QFontDialog::MonospacedFonts));
    QFont f("Liberation Mono");
    f.setPointSize(20);
    d->setCurrentFont(f);
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetFaceName(), "Liberation Mono");
  EXPECT_EQ(dlg.GetSize(), 120);  // 20 points brought down to the limit
  EXPECT_EQ(lf.lfHeight, -16);    // 12 points at 96 dots per inch
  EXPECT_EQ(lf.lfPitchAndFamily & 0x03, FIXED_PITCH);

  CFontDialog::SetTestAnswer(IDOK, "Liberation Serif", 100, FW_BOLD, TRUE);
  CFontDialog scripted;
  ASSERT_EQ(scripted.DoModal(), IDOK);
  EXPECT_TRUE(scripted.IsBold());
  EXPECT_TRUE(scripted.IsItalic());
  EXPECT_EQ(scripted.GetStyleName(), "Bold Italic");
  CFontDialog::SetTestAnswer(-1);
}

TEST(CommonDialogs, ColorDialogStartsAtTheInitialColour) {
  CColorDialog dlg(RGB(10, 20, 30), CC_PREVENTFULLOPEN);
  WhenShown<QColorDialog>([](QColorDialog* d) {
    EXPECT_EQ(d->currentColor(), QColor(10, 20, 30));
    d->setCurrentColor(QColor(1, 2, 3));
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetColor(), RGB(1, 2, 3));
  CColorDialog::SetTestAnswer(IDCANCEL);
  CColorDialog cancelled(RGB(5, 5, 5));
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetColor(), RGB(5, 5, 5));
  CColorDialog::SetTestAnswer(-1);
}

HGLOBAL TextBlock(const char* text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  std::memcpy(GlobalLock(h), text, strlen(text) + 1);
  GlobalUnlock(h);
  return h;
}

TEST(Clipboard, TextRoundTrip) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // one opener at a time
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_NE(SetClipboardData(CF_TEXT, TextBlock("line one\r\ncaf\xe9")), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("line one\ncaf\xc3\xa9"));

  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // not open
  QGuiApplication::clipboard()->setText("from\nelsewhere");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "from\r\nelsewhere");
  GlobalUnlock(h);
  CloseClipboard();
}

// Text goes to the clipboard as its characters, read one way for the whole
// of it: UTF-8 when all of it is, else each byte is one character of
// Windows-1252, even where a few bytes in a row would form UTF-8.
TEST(Clipboard, EachByteThatIsNoUtf8IsOneCharacterOfWindows1252) {
  const struct {
    const char* bytes;
    const char* shown;  // in UTF-8
  } cases[] = {
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"caf\xe9 \x80", "caf\xc3\xa9 \xe2\x82\xac"},
      {"caf\xc3\xa9 and \xe9t\xe9", "caf\xc3\x83\xc2\xa9 and \xc3\xa9t\xc3\xa9"},
      {"D\xe9j\xe0\xa0\xbb et l'\xe9t\xe9\xa0\x96 la suite.",
       "D\xc3\xa9j\xc3\xa0\xc2\xa0\xc2\xbb et l'\xc3\xa9t\xc3\xa9\xc2\xa0\xe2\x80\x93 la suite."},
      {"CAF\xc9\x92s menu, d\xe9j\xe0", "CAF\xc3\x89\xe2\x80\x99s menu, d\xc3\xa9j\xc3\xa0"},
      {"CAF\xc9\x92s menu", "CAF\xc9\x92s menu"},  // all of it is UTF-8
      {"\xf0\x9f\x98\x80\xff", "\xc3\xb0\xc5\xb8\xcb\x9c\xe2\x82\xac\xc3\xbf"},
      {"\xd0\xbf\xd1\x80\xd0", "\xc3\x90\xc2\xbf\xc3\x91\xe2\x82\xac\xc3\x90"},    // a letter cut short
      {"\xc0\xaf \xed\xa0\x80", "\xc3\x80\xc2\xaf \xc3\xad\xc2\xa0\xe2\x82\xac"},  // overlong, surrogate
      {"\xef\xbb\xbf\x41\x92s",
       "\xc3\xaf\xc2\xbb\xc2\xbf"
       "A\xe2\x80\x99s"},
      {"\xef\xbb\xbf\x41\xe2\x80\x99s", "A\xe2\x80\x99s"},  // the byte order mark goes
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, TextBlock(c.bytes));
    CloseClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.shown)) << c.bytes;
  }
}

TEST(Caret, ShowHideCountsAndPosition) {
  HWND wnd = reinterpret_cast<HWND>(uintptr_t(0x1234));
  EXPECT_FALSE(ShowCaret(wnd));
  ASSERT_TRUE(CreateCaret(wnd, nullptr, 2, 14));
  EXPECT_FALSE(AfxIsCaretVisible());  // created hidden
  EXPECT_TRUE(ShowCaret(wnd));
  EXPECT_TRUE(AfxIsCaretVisible());
  EXPECT_TRUE(HideCaret(nullptr));
  EXPECT_TRUE(HideCaret(wnd));
  EXPECT_TRUE(ShowCaret(wnd));
  EXPECT_FALSE(AfxIsCaretVisible());
  EXPECT_TRUE(ShowCaret(wnd));
  EXPECT_TRUE(AfxIsCaretVisible());
  EXPECT_FALSE(HideCaret(reinterpret_cast<HWND>(uintptr_t(0x999))));  // not the owner
  SetCaretPos(30, 40);
  POINT p{};
  EXPECT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 40);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(GetCaretPos(&p));
}

// A save dialog takes the name typed as one name, '"' and '?' included, and
// puts the default extension on a name without one before it asks about a
// file of that name: the file asked about is the file the caller gets; a
// name that is a folder's with its extension is refused, the dialog kept for
// another. The same holds for a scripted answer.
TEST(CommonDialogs, ASavedNameIsTakenAsTypedAndItsFileAskedAboutWithItsExtension) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("x.txt"), "mine");
  testsupport::WriteFileBytes(dir.File("notes.txt"), "mine");
  std::filesystem::create_directories(dir.File("sub.html"));
  struct Case {
    bool scripted;
    const char* typed;
    const char* defExt;
    int answer;                     // to the question, when one comes
    const char* chosen;             // the file taken; nullptr: none
    const char* question;           // the question's first line; nullptr: none
    const char* refusal = nullptr;  // the box that refused the name instead
  };
  const char* const folder = "sub.html is a folder.\nType the name of a file.";
  const Case cases[] = {
      {false, "q\"x\".txt", nullptr, IDYES, "q\"x\".txt", nullptr},
      {false, "notes", "txt", IDNO, nullptr, "notes.txt already exists."},
      {false, "notes", "txt", IDYES, "notes.txt", "notes.txt already exists."},
      {true, "notes", "txt", IDNO, nullptr, "notes.txt already exists."},
      {true, "notes", "txt", IDYES, "notes.txt", "notes.txt already exists."},
      {true, "x.txt", "gif", IDYES, "x.txt", "x.txt already exists."},
      // The name with its extension is a folder's.
      {false, "sub", "html", IDYES, nullptr, nullptr, folder},
      {true, "sub", "html", IDYES, nullptr, nullptr, folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scripted ? "scripted " : "typed ") + c.typed);
    CMessageBoxScript script;
    script.AnswerText("already exists", c.answer);
    CFileDialog dlg(FALSE, c.defExt, "proposed.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    dlg.m_ofn.lpstrInitialDir = dir.Path().c_str();
    bool stayed = false;
    if (c.scripted) {
      CFileDialog::SetTestAnswer(IDOK, {CString(dir.File(c.typed).c_str())});
    } else {
      WhenShown<QFileDialog>([&](QFileDialog* d) {
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(c.typed));
        static_cast<QDialog*>(d)->accept();
        // A No keeps the dialog open for another name; the user gives up.
        stayed = d->isVisible();
        if (stayed) d->reject();
      });
    }
    const INT_PTR result = dlg.DoModal();
    CFileDialog::SetTestAnswer(-1);
    if (c.chosen) {
      ASSERT_EQ(result, IDOK);
      EXPECT_EQ(dlg.GetPathName().str(), dir.File(c.chosen));
    } else {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(stayed, !c.scripted);
    }
    ASSERT_EQ(script.Shown().size(), c.question || c.refusal ? 1u : 0u);
    if (c.question) {
      EXPECT_EQ(script.Shown()[0].strText.str(), std::string(c.question) + "\nDo you want to replace it?");
    }
    if (c.refusal) {
      EXPECT_EQ(script.Shown()[0].strText.str(), c.refusal);
    }
  }
}

// A name the Save dialog refuses (No to replacing a file, a folder that is
// not there) stays selected in its name field, so the next name typed
// replaces it; a name in a folder that does not exist is refused with the
// reason, the dialog kept. The user types each name and presses Enter; the
// boxes come up on the screen and are answered there.
TEST(CommonDialogs, AfterARefusedNameTheNextNameTypedIsTheOneSaved) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("backup.bin"), "mine");
  struct Case {
    const char* first;   // refused
    const char* box;     // what refused it
    int answer;          // the box's answer
    const char* second;  // typed next
    const char* chosen;
  };
  const std::string missing =
      "The file cannot be saved in " + dir.File("nosuch/") + ": the folder does not exist.";
  const Case cases[] = {
      {"backup", "backup.bin already exists.\nDo you want to replace it?", IDNO, "backup2", "backup2.bin"},
      {"nosuch/x", missing.c_str(), IDOK, "x", "x.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    CMessageBoxScript script;
    script.AnswerTextOnScreen(c.box, c.answer);
    CFileDialog dlg(FALSE, "bin", "proposed.bin", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    dlg.m_ofn.lpstrInitialDir = dir.Path().c_str();
    bool stayed = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
      // Keys go to the active window.
      d->activateWindow();
      auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return QApplication::focusWidget() == edit; }));
      ASSERT_TRUE(testsupport::PressKeys("Ctrl+A"));
      ASSERT_TRUE(testsupport::TypeText(c.first));
      ASSERT_TRUE(testsupport::PressKeys("Return"));
      stayed = d->isVisible();
      ASSERT_TRUE(stayed);
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return QApplication::focusWidget() == edit; }));
      ASSERT_TRUE(testsupport::TypeText(c.second));
      ASSERT_TRUE(testsupport::PressKeys("Return"));
      if (d->isVisible()) d->reject();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(dlg.GetPathName().str(), dir.File(c.chosen));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].strText.str(), c.box);
  }
}

}  // namespace

namespace {

// A file dialog opens where the user last chose a file, at first in the
// home folder; never in the program's working directory.
TEST(FileDialogFolderTest, StartsInTheHomeFolderThenTheLastFolderUsed) {
  testsupport::TempDir dir;
  // A last folder that has gone since counts as none: the home folder.
  CFileDialog::QueueTestAnswer(IDOK, {CString(dir.File("gone/old.txt").c_str())});
  CFileDialog earlier(TRUE);
  EXPECT_EQ(earlier.DoModal(), IDOK);
  CFileDialog first(TRUE);
  EXPECT_STREQ(first.GetInitialFolder(), QDir::homePath().toUtf8().constData());
  CFileDialog::QueueTestAnswer(IDOK, {CString(dir.File("report.txt").c_str())});
  EXPECT_EQ(first.DoModal(), IDOK);
  CFileDialog next(FALSE, "txt", "notes.txt");
  EXPECT_STREQ(next.GetInitialFolder(), dir.Path().c_str());
  // A folder the caller names, or one an initial path holds, comes first.
  CFileDialog named(TRUE);
  named.m_ofn.lpstrInitialDir = "/usr";
  EXPECT_STREQ(named.GetInitialFolder(), "/usr");
  CFileDialog withPath(FALSE, nullptr, "/usr/share/x.txt");
  EXPECT_STREQ(withPath.GetInitialFolder(), "/usr/share");
  CFileDialog::SetTestAnswer(-1);
}

}  // namespace
