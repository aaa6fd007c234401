#pragma once
// CLaunchBar: a control bar with one square picture button per launchable
// application (a CApplicationInfo entry), which starts the application when
// its button is pressed or its command arrives. The bar owns a block of
// consecutive command ids, one per entry position: the entry at position i
// has the id first id + i, for its button and for its item in the
// applications popup, so removing an entry renumbers the later ones at the
// next RecalcButtons. Buttons are large (38 x 38) or small (22 x 22), made
// from the programs' icons, laid out in a row or a column by the bar's
// shape.

#include "controls/ApplicationInfo.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/ui/Bars.h"

class CBitmap;
class CMenu;

class CLaunchBar : public CControlBar {
 public:
  // Results of the bar's operations.
  enum : int {
    kDone = 0,
    kNoEntries = 3,       // BuildAppMenu: nothing to put in a popup
    kProgramMissing = 5,  // LoadButtonIcon: the program file does not exist
    kBarFull = 7,         // IsFull: the entry count reached the capacity
    kNoIcon = 8,          // LoadButtonIcon: no usable icon, the generic picture is used
    kNoMenu = 10,         // BuildAppMenu: no menu given and none remembered
  };
  static constexpr int kLargeButton = 38;
  static constexpr int kSmallButton = 22;
  // The size of the pictures the faces are made from, and of small ones.
  static constexpr int kPictureSize = 32;
  static constexpr int kSmallPicture = 16;
  // The picture of a program that is missing, and the generic one
  // (resources/icons/<id>.*).
  static constexpr UINT kMissingPicture = 24610;
  static constexpr UINT kGenericPicture = 24612;

  CLaunchBar();
  // Deletes the entries that OnDestroy did not.
  ~CLaunchBar() override;

  // Archive form: the entry count (32 bits), then each entry's own form.
  // Loading appends new entries without buttons; the list is not cleared.
  void Serialize(CArchive& ar) override;
  // Ids of the bar's range launch their entry (CN_COMMAND) or are enabled
  // (CN_UPDATE_COMMAND_UI); an id without an entry does nothing. Every code
  // of the range is handled.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  // The buttons are never enabled or disabled by command updates.
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  // Makes the bar's window at the top of pFrame with the ids nFirstID to
  // nLastID, reads the button size ([Toolbar] LargeButtons). The tips of
  // the buttons notify pTipOwner. FALSE when the window cannot be made.
  virtual BOOL Create(const char* pszProgramDir, CFrameWnd* pFrame, CWnd* pTipOwner, UINT nFirstID,
                      UINT nLastID, int nMenuPos, UINT nID, DWORD dwStyle);
  // Runs the "Toolbar Configuration" dialog on the bar (modeless with its
  // Auto Detect step when bAutoDetect); re-makes the buttons when it
  // changed the entries. Returns kDone.
  virtual int Customize(BOOL bAutoDetect);
  // Puts a popup of the entries' menu items into pMenuBar at nPos titled
  // pszTitle (null: keep the remembered menu, position or title), with the
  // entries in pOrder's order (0xFFFF: a separator) or in list order. The
  // old popup goes first. kDone, kNoEntries or kNoMenu.
  virtual int BuildAppMenu(CMenu* pMenuBar, int nPos, const char* pszTitle, CWordArray* pOrder);
  // Makes the faces of the entry's button from its program's icon: kDone,
  // kProgramMissing (the missing-program picture) or kNoIcon (the generic
  // picture). An entry without a button gives kDone.
  virtual int LoadButtonIcon(CApplicationInfo* pEntry);

  // Re-makes every button in list order with the id of its position, lays
  // the bar out and, unless bQuiet, reports missing programs and icons.
  // Returns kDone.
  int RecalcButtons(BOOL bQuiet);
  // Moves the buttons into a row (the bar is wider than high) or a column;
  // without bForce only when the client size changed. Returns kDone.
  int RearrangeButtons(BOOL bForce);
  // Large (nonzero) or small buttons from the next RecalcButtons on; a new
  // value marks the bar modified.
  void SetLargeButtons(int nLarge);
  int GetLargeButtons() const { return m_nLargeButtons; }
  // Reads or writes [Toolbar] LargeButtons. Returns kDone.
  int LoadOrSaveLargeButtons(BOOL bLoad);
  void SetModified(BOOL bModified) { m_bModified = bModified; }
  BOOL IsModified() const { return m_bModified; }
  void SetChangedByDialog(BOOL bChanged) { m_bChangedByDialog = bChanged; }
  BOOL IsChangedByDialog() const { return m_bChangedByDialog; }
  // 0 while an entry can be added, kBarFull when the capacity is reached.
  int IsFull() const;
  // The entry at the list position, or null.
  CApplicationInfo* GetEntryAt(int nPos) const;
  // Take the entry out of the list and delete it with its button; the bar is
  // modified. The buttons are re-made by the next RecalcButtons. kDone.
  int RemoveEntry(CApplicationInfo* pEntry);
  int RemoveEntryAt(int nPos);
  // The entries in button order (CApplicationInfo*), owned by the bar.
  CObList& GetEntryList() { return m_listEntries; }
  const CString& GetProgramDir() const { return m_strProgramDir; }
  int GetCapacity() const { return m_nCapacity; }
  UINT GetFirstID() const { return m_nFirstID; }
  UINT GetLastID() const { return m_nLastID; }
  CFrameWnd* GetFrame() const { return m_pFrame; }
  CSize GetButtonSize() const { return CSize(m_nButtonWidth, m_nButtonHeight); }
  // Takes the applications popup out of the remembered menu bar and
  // forgets the menu.
  void RemoveAppMenu();

  // Makes the two faces of a button of sizeButton from a picture of
  // sizePicture in which light grey (192, 192, 192) is transparent: the
  // picture on the button face with raised (normal) or sunken (pressed)
  // edges. With bSmall the picture is first scaled to cxSmall x cySmall.
  void MakeButtonImages(CBitmap* pPicture, CBitmap* pNormal, CBitmap* pPressed, CSize sizePicture,
                        CSize sizeButton, BOOL bSmall, int cxSmall = kSmallPicture,
                        int cySmall = kSmallPicture);
  // A picture of nSize x nSize on light grey from the program's icon nIDIcon
  // (resources/icons); FALSE, leaving plain grey, when there is no such icon.
  BOOL MakePicture(UINT nIDIcon, int nSize, CBitmap* pPicture);

  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

 protected:
  // The bar's borders along each edge, as the bar's style draws them.
  CRect InsideBorders() const;
  // A picture of nSize x nSize filled with the transparent grey.
  BOOL MakeGreyPicture(int nSize, CBitmap* pPicture);
  // Deletes every entry (with its button).
  void DeleteEntries();

  CString m_strProgramDir;
  CString m_strMenuTitle;
  CFrameWnd* m_pFrame = nullptr;
  CWnd* m_pTipOwner = nullptr;
  HMENU m_hMenu = nullptr;  // the menu bar holding the applications popup
  BOOL m_bModified = FALSE;
  BOOL m_bChangedByDialog = FALSE;
  UINT m_nFirstID = 0;
  UINT m_nLastID = 0;
  int m_nCapacity = 0;
  int m_nMenuPos = 0;
  int m_nButtonWidth = 0;
  int m_nButtonHeight = 0;
  int m_nTotalWidth = 0;
  int m_nTotalHeight = 0;
  int m_nLastClientWidth = 0;
  int m_nLastClientHeight = 0;
  int m_nHorzOffset = 0;
  int m_nVertOffset = 0;
  int m_nLargeButtons = -1;
  CObList m_listEntries;  // CApplicationInfo*, owned
};
