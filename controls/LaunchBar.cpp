/*
 * Keeps a list of application entries, gives each one a picture button whose command id matches
 * its list position, and lays the buttons out in the bar. RecalcButtons drives the rebuild. It
 * deletes the old buttons and makes new ones, and LoadButtonIcon turns each program's icon into
 * faces through MakeButtonImages. It then rebuilds the applications popup, asks the frame for a
 * new layout (CalcFixedLayout, which also sets the border offsets) and places the buttons with
 * RearrangeButtons. Commands in the id range come back through OnCmdMsg and launch the entry at
 * that position. The button size is read at Create and written in OnDestroy when the bar was
 * modified.
 */
#include "controls/LaunchBar.h"

#include <cstdlib>

#include "controls/AddAppDlg.h"
#include "controls/ToolbarConfigDlg.h"
#include "controls/TooltipsButton.h"
#include "platform/core/Archive.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/ShellStrings.h"

namespace {

// The transparent colour of the pictures.
constexpr COLORREF kTransparent = RGB(192, 192, 192);
// Thickness of the bar's edge lines and of its margin inside them.
constexpr int kBorder = 2;
// Both are summed in InsideBorders: every side gets the margin, and a side also gets the border
// when the bar's style draws that edge line.
constexpr int kMargin = 2;

// A context on the screen that bitmaps for the bar are made compatible with.
class CScreenDC : public CDC {
 public:
  // An information context for the screen, deleted when the object goes out of scope.
  CScreenDC() { Attach(CreateScreenIC()); }
  ~CScreenDC() override { DeleteDC(); }
};

// The program file that starts for pszPath: a name without '/' is looked up
// in PATH as the launch does. Empty when it cannot be found.
CString FindProgram(const CString& strPath) {
  // A name containing '/' is only checked as given and returned when a file exists there.
  if (strPath.IsEmpty() || strPath.Find('/') >= 0) return AfxFileExists(strPath) ? strPath : CString();
  const char* pszPath = std::getenv("PATH");
  CString dirs(pszPath ? pszPath : "");
  // Example: "xterm" with PATH "/usr/bin::/bin" tries /usr/bin/xterm, skips the empty piece, then
  // tries /bin/xterm; with PATH unset nothing is tried and the result is empty.
  while (!dirs.IsEmpty()) {
    int n = dirs.Find(':');
    CString dir = n < 0 ? dirs : dirs.Left(n);
    dirs = n < 0 ? CString() : dirs.Mid(n + 1);
    if (dir.IsEmpty()) continue;
    CString candidate = AfxPathAddSeparator(dir) + strPath;
    if (AfxFileExists(candidate)) return candidate;
  }
  return CString();
}

void FillLine(CDC& dc, int x, int y, int cx, int cy, int nColor) {
  // Lines with no width or height are skipped, so callers can pass sizes such as w - 2 without
  // checking them.
  if (cx > 0 && cy > 0) dc.FillSolidRect(x, y, cx, cy, GetSysColor(nColor));
}

// The picture over the face at (x, y), transparent where the mask is white:
// XOR the picture, AND the mask, XOR the picture again.
void DrawTransparent(CDC& dcFace, CDC& dcPicture, CDC& dcMask, int x, int y, CSize size) {
  // A monochrome mask blitted into a colour face turns its 1 bits into the background colour and
  // its 0 bits into the text colour, so white and black here keep the mask as it is. Where the
  // mask is white the two XORs cancel and the face shows through; where it is black the AND clears
  // the pixel and the second XOR leaves the picture.
  dcFace.SetBkColor(RGB(255, 255, 255));
  dcFace.SetTextColor(RGB(0, 0, 0));
  dcFace.BitBlt(x, y, size.cx, size.cy, &dcPicture, 0, 0, SRCINVERT);
  dcFace.BitBlt(x, y, size.cx, size.cy, &dcMask, 0, 0, SRCAND);
  dcFace.BitBlt(x, y, size.cx, size.cy, &dcPicture, 0, 0, SRCINVERT);
}

}  // namespace

BEGIN_MESSAGE_MAP(CLaunchBar, CControlBar)
ON_WM_WINDOWPOSCHANGED()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLaunchBar::CLaunchBar() : m_strMenuTitle(AfxLoadString(IDS_LAUNCH_MENU_TITLE)), m_listEntries(10) {}

CLaunchBar::~CLaunchBar() { DeleteEntries(); }

void CLaunchBar::DeleteEntries() {
  // Each entry is deleted before the list drops the pointers, since the list owns them.
  POSITION pos = m_listEntries.GetHeadPosition();
  while (pos) delete static_cast<CApplicationInfo*>(m_listEntries.GetNext(pos));
  m_listEntries.RemoveAll();
}

void CLaunchBar::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Example: two entries store the count 2, then the first entry's form, then the second's.
    ar << static_cast<DWORD>(m_listEntries.GetCount());
    POSITION pos = m_listEntries.GetHeadPosition();
    while (pos) static_cast<CApplicationInfo*>(m_listEntries.GetNext(pos))->Serialize(ar);
    return;
  }
  DWORD dwCount = 0;
  ar >> dwCount;
  // Each entry is appended only after it has been read completely. A read that throws deletes the
  // half-read entry and passes the exception on, and the entries read before it stay in the list.
  for (DWORD i = 0; i < dwCount; ++i) {
    auto* pEntry = new CApplicationInfo;
    try {
      pEntry->Serialize(ar);
    } catch (...) {
      delete pEntry;
      throw;
    }
    m_listEntries.AddTail(pEntry);
  }
}

BOOL CLaunchBar::Create(const char* pszProgramDir, CFrameWnd* pFrame, CWnd* pTipOwner, UINT nFirstID,
                        UINT nLastID, int nMenuPos, UINT nID, DWORD dwStyle) {
  m_strProgramDir = pszProgramDir ? pszProgramDir : "";
  m_pFrame = pFrame;
  m_pTipOwner = pTipOwner;
  m_nFirstID = nFirstID;
  m_nLastID = nLastID;
  // Example: ids 100 to 109 give a capacity of 10; a last id below the first gives 0, so IsFull
  // reports the bar full at once.
  m_nCapacity = nLastID >= nFirstID ? static_cast<int>(nLastID - nFirstID + 1) : 0;
  m_nMenuPos = nMenuPos;
  // Parented to the frame's window; nID becomes the bar's child window id.
  if (!CWnd::CreateEx(0, "AfxControlBar42s", nullptr, dwStyle | WS_CHILD, 0, 0, 0, 0,
                      pFrame ? pFrame->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
    return FALSE;
  SetBarStyle(CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM);
  // m_nLargeButtons starts at -1, so a read 0 (the default) or 1 differs from it: the value sets
  // the button size and marks the bar modified.
  LoadOrSaveLargeButtons(TRUE);
  return TRUE;
}

int CLaunchBar::Customize(BOOL bAutoDetect) {
  // Cleared first, so only a change made by this run of the dialog re-makes the buttons.
  m_bChangedByDialog = FALSE;
  if (bAutoDetect) {
    // Made unseen; its Auto Detect step ran while it initialised.
    CToolbarConfigDlg dlg(this, TRUE, m_pFrame);
    dlg.DestroyWindow();
  } else {
    CToolbarConfigDlg dlg(this, FALSE, m_pFrame);
    dlg.DoModal();
  }
  if (m_bChangedByDialog) {
    m_bModified = TRUE;
    // FALSE: missing programs and icons are reported, and a missing program may be removed.
    RecalcButtons(FALSE);
  }
  return kDone;
}

void CLaunchBar::SetLargeButtons(int nLarge) {
  // An unchanged value leaves the size and the modified flag alone; any nonzero value gives large
  // buttons, but two different nonzero values still count as a change.
  if (nLarge == m_nLargeButtons) return;
  m_nButtonWidth = m_nButtonHeight = nLarge ? kLargeButton : kSmallButton;
  m_nLargeButtons = nLarge;
  m_bModified = TRUE;
}

int CLaunchBar::LoadOrSaveLargeButtons(BOOL bLoad) {
  CString section = AfxLoadString(IDS_SECTION_TOOLBAR);
  CString key = AfxLoadString(IDS_KEY_LARGE_BUTTONS);
  if (bLoad) {
    // A missing key reads as 0, which gives small buttons.
    SetLargeButtons(static_cast<int>(GetPrivateProfileInt(section, key, 0, g_ProfileFile)));
  } else {
    CString value;
    // Stored as decimal text, so the load above reads back the same number.
    value.Format("%d", m_nLargeButtons);
    WriteIni(section, key, value);
  }
  return kDone;
}

// Example: capacity 10 with 9 entries gives kDone; with 10 entries it gives kBarFull.
int CLaunchBar::IsFull() const { return m_listEntries.GetCount() < m_nCapacity ? kDone : kBarFull; }

CApplicationInfo* CLaunchBar::GetEntryAt(int nPos) const {
  if (nPos < 0) return nullptr;
  // FindIndex gives no position past the end, so a position at or beyond the count gives null.
  POSITION pos = m_listEntries.FindIndex(nPos);
  return pos ? static_cast<CApplicationInfo*>(m_listEntries.GetAt(pos)) : nullptr;
}

int CLaunchBar::RemoveEntry(CApplicationInfo* pEntry) {
  // A null entry, or one not in this list, changes nothing and still gives kDone.
  POSITION pos = pEntry ? m_listEntries.Find(pEntry) : nullptr;
  if (!pos) return kDone;
  m_listEntries.RemoveAt(pos);
  delete pEntry;
  m_bModified = TRUE;
  return kDone;
}

int CLaunchBar::RemoveEntryAt(int nPos) { return RemoveEntry(GetEntryAt(nPos)); }

int CLaunchBar::RecalcButtons(BOOL bQuiet) {
  // The totals are recounted only from entries that get a button, for CalcFixedLayout.
  m_nTotalWidth = m_nTotalHeight = 0;
  POSITION pos = m_listEntries.GetHeadPosition();
  // Every old button goes first, so no entry keeps a button with a stale id.
  while (pos) {
    auto* pEntry = static_cast<CApplicationInfo*>(m_listEntries.GetNext(pos));
    delete pEntry->m_pButton;
    pEntry->m_pButton = nullptr;
  }
  // Made off the bar; RearrangeButtons moves them into place.
  CRect rcCreate(-500, -500, -500 + m_nButtonWidth, -500 + m_nButtonHeight);
  UINT nID = m_nFirstID;
  pos = m_listEntries.GetHeadPosition();
  while (pos) {
    auto* pEntry = static_cast<CApplicationInfo*>(m_listEntries.GetNext(pos));
    // Ids advance only for entries that keep a button, and removed entries leave the list, so each
    // button's id is the first id plus its list position. Example: ids 100 to 101 with three
    // entries give the first two 100 and 101 and the third no button.
    if (nID > m_nLastID) {
      // Its command could reach no one: the entry gets no button.
      TRACE("Launch bar: no id left for \"%s\"\n", pEntry->m_strName.c_str());
      continue;
    }
    auto* pButton = new CTooltipsButton(pEntry->m_strName, m_pTipOwner, reinterpret_cast<LPARAM>(pEntry));
    pEntry->m_pButton = pButton;
    pButton->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rcCreate, this, nID);
    // The result picks the report below: kProgramMissing offers the update dialog and kNoIcon
    // shows a message; in quiet mode neither happens.
    int nResult = LoadButtonIcon(pEntry);
    if (nResult == kProgramMissing && !bQuiet &&
        CUpdateAppDlg(this, pEntry, m_pFrame).DoModal() == IDC_REMOVE_APP) {
      // The loop already holds the next position, so removing this entry does not disturb the
      // walk; its id goes to the next entry.
      RemoveEntry(pEntry);
      continue;
    }
    if (nResult == kNoIcon && !bQuiet) {
      CString text;
      text.Format(AfxLoadString(IDS_LAUNCH_NO_ICON), pEntry->m_strDescription.c_str());
      AfxMessageBox(text, MB_OK);
    }
    m_nTotalWidth += m_nButtonWidth;
    m_nTotalHeight += m_nButtonHeight;
    ++nID;
  }
  // Rebuilt in list order, so the menu items get the same ids as the new buttons.
  if (m_hMenu) BuildAppMenu(nullptr, m_nMenuPos, nullptr, nullptr);
  // The frame's layout calls CalcFixedLayout, which sets the offsets RearrangeButtons uses next;
  // bForce places the new buttons even when the client size is unchanged.
  if (m_pFrame) m_pFrame->RecalcLayout(TRUE);
  RearrangeButtons(TRUE);
  return kDone;
}

int CLaunchBar::RearrangeButtons(BOOL bForce) {
  if (!m_hWnd) return kDone;
  CRect rc;
  GetClientRect(&rc);
  // Without bForce, an unchanged client size means the buttons are already in place.
  if (!bForce && rc.Width() == m_nLastClientWidth && rc.Height() == m_nLastClientHeight) {
    TRACE0("RearrangeButtons: no change\n");
    return kDone;
  }
  TRACE0("RearrangeButtons: rearranging\n");
  m_nLastClientWidth = rc.Width();
  m_nLastClientHeight = rc.Height();
  // A square client counts as upright, so the buttons go into a column.
  BOOL bHorz = rc.Width() > rc.Height();
  int x = m_nHorzOffset, y = m_nVertOffset;
  POSITION pos = m_listEntries.GetHeadPosition();
  while (pos) {
    auto* pEntry = static_cast<CApplicationInfo*>(m_listEntries.GetNext(pos));
    // Entries without a button window take no place in the row or column.
    if (!pEntry->m_pButton || !pEntry->m_pButton->m_hWnd) continue;
    pEntry->m_pButton->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (bHorz)
      x += m_nButtonWidth;
    else
      y += m_nButtonHeight;
  }
  return kDone;
}

CRect CLaunchBar::InsideBorders() const {
  DWORD dwStyle = GetBarStyle();
  // Example: the style set in Create (bottom border only) gives 2, 2, 2 and 4 for left, top, right
  // and bottom.
  CRect borders(kMargin, kMargin, kMargin, kMargin);
  if (dwStyle & CBRS_BORDER_LEFT) borders.left += kBorder;
  if (dwStyle & CBRS_BORDER_TOP) borders.top += kBorder;
  if (dwStyle & CBRS_BORDER_RIGHT) borders.right += kBorder;
  if (dwStyle & CBRS_BORDER_BOTTOM) borders.bottom += kBorder;
  return borders;
}

CSize CLaunchBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  CRect borders = InsideBorders();
  int bw = borders.left + borders.right;
  int bh = borders.top + borders.bottom;
  // Only a bar that is not stretched is sized to its buttons along its length; a stretched one
  // keeps the base class's length.
  if (!bStretch) {
    if (bHorz)
      size.cx = m_nTotalWidth + bw;
    else
      size.cy = m_nTotalHeight + bh;
  }
  // Example: bottom border only gives bw 4 and bh 6; three large buttons in a row give 118 x 44,
  // with the first button at (2, 3).
  if (bHorz)
    size.cy = m_nButtonHeight + bh;
  else
    size.cx = m_nButtonWidth + bw;
  // Half of each total border becomes the offset of the first button; RearrangeButtons reads
  // these.
  m_nHorzOffset = bw / 2;
  m_nVertOffset = bh / 2;
  return size;
}

void CLaunchBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

BOOL CLaunchBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The entry is the one at list position nID minus the first id, the same mapping the buttons and
  // the popup use. A request that carries handler information goes to the base class instead.
  if (!pHandlerInfo && nID >= m_nFirstID && nID <= m_nLastID && m_nCapacity > 0) {
    CApplicationInfo* pEntry = GetEntryAt(static_cast<int>(nID - m_nFirstID));
    if (nCode == static_cast<int>(CN_COMMAND)) {
      if (pEntry) pEntry->Launch(this);
    } else if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
      if (pExtra) static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
    }
    // The range is claimed even when no entry is at that position, so the command goes no further.
    return TRUE;
  }
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int CLaunchBar::BuildAppMenu(CMenu* pMenuBar, int nPos, const char* pszTitle, CWordArray* pOrder) {
  if (!pMenuBar && !m_hMenu) return kNoMenu;
  HMENU hMenu = pMenuBar ? pMenuBar->m_hMenu : m_hMenu;
  // The old popup is taken out of the remembered menu before the new menu and title are stored,
  // since RemoveAppMenu finds it by the remembered title.
  if (m_hMenu) RemoveAppMenu();
  m_hMenu = hMenu;
  m_nMenuPos = nPos;
  if (pszTitle) m_strMenuTitle = pszTitle;
  // With no entries the old popup is already gone, and the menu stays remembered for the next
  // call.
  if (m_listEntries.IsEmpty()) {
    if (m_pFrame) m_pFrame->DrawMenuBar();
    return kNoEntries;
  }
  HMENU hPopup = CreatePopupMenu();
  auto addEntry = [&](int k) {
    // Positions with no entry are skipped; items get the same ids as the buttons.
    if (CApplicationInfo* pEntry = GetEntryAt(k))
      AppendMenu(hPopup, MF_STRING, m_nFirstID + static_cast<UINT>(k), pEntry->m_strMenuItem);
  };
  if (pOrder) {
    for (int i = 0; i < pOrder->GetSize(); ++i) {
      WORD k = pOrder->GetAt(i);
      // Example: pOrder 1, 0xFFFF, 0 lists the second entry, a separator, then the first entry.
      if (k == 0xFFFF)
        AppendMenu(hPopup, MF_SEPARATOR, 0, nullptr);
      else
        addEntry(k);
    }
  } else {
    for (int k = 0; k < m_listEntries.GetCount(); ++k) addEntry(k);
  }
  InsertMenu(m_hMenu, static_cast<UINT>(m_nMenuPos), MF_BYPOSITION | MF_POPUP,
             reinterpret_cast<UINT_PTR>(hPopup), m_strMenuTitle);
  if (m_pFrame) m_pFrame->DrawMenuBar();
  return kDone;
}

void CLaunchBar::RemoveAppMenu() {
  if (!m_hMenu) return;
  // Walks the items by position until GetMenuString finds none, and deletes the first item whose
  // text equals the title; DeleteMenu also destroys the popup that item held.
  for (int i = 0;; ++i) {
    char text[100] = {};
    if (GetMenuString(m_hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION) <= 0) break;
    if (m_strMenuTitle == text) {
      DeleteMenu(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
      break;
    }
  }
  // The menu is forgotten even when no item matched.
  m_hMenu = nullptr;
}

BOOL CLaunchBar::MakeGreyPicture(int nSize, CBitmap* pPicture) {
  CScreenDC dcScreen;
  if (!pPicture->CreateCompatibleBitmap(&dcScreen, nSize, nSize)) return FALSE;
  CDC dc;
  dc.CreateCompatibleDC(&dcScreen);
  // The bitmap is selected back out before returning, since a bitmap can be selected into only one
  // context at a time and callers select it again.
  CBitmap* pOld = dc.SelectObject(pPicture);
  dc.FillSolidRect(0, 0, nSize, nSize, kTransparent);
  dc.SelectObject(pOld);
  return TRUE;
}

BOOL CLaunchBar::MakePicture(UINT nIDIcon, int nSize, CBitmap* pPicture) {
  // The grey fill is made first, so a missing icon still leaves a usable, fully transparent
  // picture.
  if (!MakeGreyPicture(nSize, pPicture)) return FALSE;
  HICON hIcon = LoadIcon(nullptr, MAKEINTRESOURCE(nIDIcon));
  if (!hIcon) return FALSE;
  CScreenDC dcScreen;
  CDC dc;
  dc.CreateCompatibleDC(&dcScreen);
  CBitmap* pOld = dc.SelectObject(pPicture);
  // The icon is stretched to nSize x nSize.
  DrawIconEx(dc, 0, 0, hIcon, nSize, nSize, 0, nullptr, DI_NORMAL);
  dc.SelectObject(pOld);
  return TRUE;
}

int CLaunchBar::LoadButtonIcon(CApplicationInfo* pEntry) {
  if (!pEntry || !pEntry->m_pButton) return kDone;
  // The program is looked up in every case: it is the default icon source and also the test for a
  // missing program.
  CString program = FindProgram(pEntry->m_strApplicationPath);
  HICON hIcon = pEntry->m_strIconFile.IsEmpty()
                    ? ExtractIcon(nullptr, program, 0)
                    : ExtractIcon(nullptr, pEntry->m_strIconFile, static_cast<UINT>(pEntry->m_nIconIndex));
  CBitmap picture;
  int nResult = kDone;
  // There are three outcomes. An icon found is drawn on the grey picture (kDone); no icon and no
  // program file gives the missing-program picture; anything else, such as a file that holds no
  // icon, gives the generic picture.
  if (hIcon && hIcon != AFX_NOT_AN_ICON_FILE) {
    MakeGreyPicture(kPictureSize, &picture);
    CScreenDC dcScreen;
    CDC dc;
    dc.CreateCompatibleDC(&dcScreen);
    CBitmap* pOld = dc.SelectObject(&picture);
    dc.DrawIcon(0, 0, hIcon);
    dc.SelectObject(pOld);
    // The extracted icon is freed once it has been drawn into the picture.
    DestroyIcon(hIcon);
  } else if (!hIcon && program.IsEmpty()) {
    MakePicture(kMissingPicture, kPictureSize, &picture);
    nResult = kProgramMissing;
  } else {
    MakePicture(kGenericPicture, kPictureSize, &picture);
    nResult = kNoIcon;
  }
  // Small buttons scale the 32 x 32 picture down to 16 x 16 before the faces are made.
  MakeButtonImages(&picture, &pEntry->m_pButton->m_bmpReleased, &pEntry->m_pButton->m_bmpPressed,
                   CSize(kPictureSize, kPictureSize), GetButtonSize(), !m_nLargeButtons);
  return nResult;
}

void CLaunchBar::MakeButtonImages(CBitmap* pPicture, CBitmap* pNormal, CBitmap* pPressed, CSize sizePicture,
                                  CSize sizeButton, BOOL bSmall, int cxSmall, int cySmall) {
  const int w = sizeButton.cx, h = sizeButton.cy;
  // Without a picture, or with an empty button size, the old faces stay as they were.
  if (!pPicture || !pPicture->m_hObject || w <= 0 || h <= 0) return;
  CScreenDC dcScreen;
  CDC dcPicture;
  dcPicture.CreateCompatibleDC(&dcScreen);
  CBitmap* pOldPicture = dcPicture.SelectObject(pPicture);
  CSize sizeDraw = sizePicture;
  CBitmap scaled;
  // The scaled copy replaces the picture in dcPicture; the original goes back into its context at
  // the end through pOldPicture.
  if (bSmall) {
    scaled.CreateCompatibleBitmap(&dcScreen, cxSmall, cySmall);
    CDC dcScaled;
    dcScaled.CreateCompatibleDC(&dcScreen);
    CBitmap* pOld = dcScaled.SelectObject(&scaled);
    dcScaled.StretchBlt(0, 0, cxSmall, cySmall, &dcPicture, 0, 0, sizePicture.cx, sizePicture.cy, SRCCOPY);
    dcScaled.SelectObject(pOld);
    dcPicture.SelectObject(&scaled);
    sizeDraw = CSize(cxSmall, cySmall);
  }
  // The mask: white where the picture is transparent, black elsewhere.
  CBitmap mask;
  mask.CreateBitmap(sizeDraw.cx, sizeDraw.cy, 1, 1, nullptr);
  CDC dcMask;
  dcMask.CreateCompatibleDC(&dcScreen);
  CBitmap* pOldMask = dcMask.SelectObject(&mask);
  dcMask.PatBlt(0, 0, sizeDraw.cx, sizeDraw.cy, WHITENESS);
  // Copying colour to a monochrome bitmap turns pixels of the source's background colour white and
  // all others black, so the light grey becomes the mask's white.
  dcPicture.SetBkColor(kTransparent);
  dcMask.BitBlt(0, 0, sizeDraw.cx, sizeDraw.cy, &dcPicture, 0, 0, SRCCOPY);

  CDC dcFace;
  dcFace.CreateCompatibleDC(&dcScreen);
  // Old faces are deleted first, so the same bitmap objects can take new ones on every rebuild.
  pNormal->DeleteObject();
  pNormal->CreateCompatibleBitmap(&dcScreen, w, h);
  CBitmap* pOldFace = dcFace.SelectObject(pNormal);
  dcFace.FillSolidRect(0, 0, w, h, GetSysColor(COLOR_BTNFACE));
  // The normal face has the picture at (2, 2). Example: a 32 picture on a 38 button ends at 34,
  // inside the 2-pixel edges. The edges are dark shadow on the outer bottom and right, shadow
  // inside them, and highlight on the top and left, for a raised look.
  DrawTransparent(dcFace, dcPicture, dcMask, 2, 2, sizeDraw);
  FillLine(dcFace, 0, h - 1, w, 1, COLOR_3DDKSHADOW);
  FillLine(dcFace, w - 1, 0, 1, h, COLOR_3DDKSHADOW);
  FillLine(dcFace, 0, h - 2, w - 2, 1, COLOR_BTNSHADOW);
  FillLine(dcFace, w - 2, 1, 1, h - 2, COLOR_BTNSHADOW);
  FillLine(dcFace, 0, 1, 1, h - 2, COLOR_BTNHIGHLIGHT);
  FillLine(dcFace, 0, 0, w - 1, 1, COLOR_BTNHIGHLIGHT);

  pPressed->DeleteObject();
  pPressed->CreateCompatibleBitmap(&dcScreen, w, h);
  dcFace.SelectObject(pPressed);
  dcFace.FillSolidRect(0, 0, w, h, GetSysColor(COLOR_BTNFACE));
  // On the pressed face the picture moves one pixel down and right, with a dark outer ring and a
  // shadow ring inside it, for a sunken look.
  DrawTransparent(dcFace, dcPicture, dcMask, 3, 3, sizeDraw);
  FillLine(dcFace, 0, 0, w, 1, COLOR_3DDKSHADOW);
  FillLine(dcFace, 0, h - 1, w, 1, COLOR_3DDKSHADOW);
  FillLine(dcFace, 0, 0, 1, h, COLOR_3DDKSHADOW);
  FillLine(dcFace, w - 1, 0, 1, h, COLOR_3DDKSHADOW);
  FillLine(dcFace, 1, 1, w - 2, 1, COLOR_BTNSHADOW);
  FillLine(dcFace, 1, h - 2, w - 2, 1, COLOR_BTNSHADOW);
  FillLine(dcFace, 1, 1, 1, h - 2, COLOR_BTNSHADOW);
  FillLine(dcFace, w - 2, 1, 1, h - 2, COLOR_BTNSHADOW);

  // The old bitmaps go back into each context before the contexts are deleted, leaving the faces
  // free for the button to select.
  dcFace.SelectObject(pOldFace);
  dcMask.SelectObject(pOldMask);
  dcPicture.SelectObject(pOldPicture);
}

void CLaunchBar::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CControlBar::OnWindowPosChanged(lpwndpos);
  // A move that keeps the client size does nothing there, since RearrangeButtons compares with the
  // last size.
  RearrangeButtons(FALSE);
}

void CLaunchBar::OnSize(UINT nType, int cx, int cy) {
  CControlBar::OnSize(nType, cx, cy);
  // The layer reports a change of size, not of position: the buttons follow
  // the bar's shape from here.
  RearrangeButtons(FALSE);
}

BOOL CLaunchBar::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  // The whole client area is painted here; TRUE tells the system the background is done.
  pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
  // The edge lines of the bar's style: a shadow line and a highlight line.
  DWORD dwStyle = GetBarStyle();
  // Each drawn edge is two pixels wide, the kBorder that InsideBorders counts for it.
  if (dwStyle & CBRS_BORDER_BOTTOM) {
    FillLine(*pDC, 0, rc.bottom - 2, rc.Width(), 1, COLOR_BTNSHADOW);
    FillLine(*pDC, 0, rc.bottom - 1, rc.Width(), 1, COLOR_BTNHIGHLIGHT);
  }
  if (dwStyle & CBRS_BORDER_TOP) {
    FillLine(*pDC, 0, 0, rc.Width(), 1, COLOR_BTNSHADOW);
    FillLine(*pDC, 0, 1, rc.Width(), 1, COLOR_BTNHIGHLIGHT);
  }
  if (dwStyle & CBRS_BORDER_LEFT) {
    FillLine(*pDC, 0, 0, 1, rc.Height(), COLOR_BTNSHADOW);
    FillLine(*pDC, 1, 0, 1, rc.Height(), COLOR_BTNHIGHLIGHT);
  }
  if (dwStyle & CBRS_BORDER_RIGHT) {
    FillLine(*pDC, rc.right - 2, 0, 1, rc.Height(), COLOR_BTNSHADOW);
    FillLine(*pDC, rc.right - 1, 0, 1, rc.Height(), COLOR_BTNHIGHLIGHT);
  }
  return TRUE;
}

void CLaunchBar::OnDestroy() {
  CControlBar::OnDestroy();
  TRACE0("In CLaunchBar::OnDestroy\n");
  // Only a modified bar writes the button size back.
  if (m_bModified) LoadOrSaveLargeButtons(FALSE);
  // Entries and their buttons go with the window, so the destructor later finds an empty list.
  DeleteEntries();
}
