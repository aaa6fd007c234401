/*
 * Turns a mail folder tree into rows of the node control and keeps the setup dialog's buttons in
 * step with the selection. InitControl lays out the control and calls LoadBitmaps, which fills
 * m_images. GetFolderImage reads that tag-to-index table, so a fill before it gives every row
 * image 0. FillFolders builds one node list holding each folder's name, its CFolderName, its
 * picture and the folder colour, then inserts it as root rows. A selection goes through
 * GetSelectedFolderName to OnNodeSelect, which switches the owner's Delete and Modify buttons.
 */
#include "mail/ui/FolderTreeCtrl.h"

#include "mail/store/FolderName.h"
#include "mail/store/MailFolderTree.h"
#include "mail/ui/MailSettings.h"
#include "platform/core/Exceptions.h"

IMPLEMENT_DYNAMIC(CFolderTreeCtrl, CNodeCtrl)

namespace {

// The buttons of the folder setup dialog that the selection enables.
constexpr int IDC_FOLDER_MODIFY = 1005;
constexpr int IDC_FOLDER_DELETE = 1007;

// Registration order: the tag, its picture and whether its lower left
// pixel's colour is transparent.
struct ImageSpec {
  int tag;
  UINT bitmap;
  int transparent;
};
// Lookups go by each entry's tag, so this order sets only the registration order, not which
// picture a tag gets.
constexpr ImageSpec kImages[CFolderTreeCtrl::imageCount] = {
    {CFolderTreeCtrl::imageInbox, 160, 1},  {CFolderTreeCtrl::imageInboxMarked, 159, 1},
    {CFolderTreeCtrl::imageFolder, 107, 1}, {CFolderTreeCtrl::imageFolderMarked, 318, 1},
    {CFolderTreeCtrl::imageOutbox, 203, 0}, {CFolderTreeCtrl::imageSentMsg, 167, 0},
    {CFolderTreeCtrl::imageTrash, 202, 0},  {CFolderTreeCtrl::imageTrashMarked, 319, 0},
};

// A library call of the fill failed.
void Check(int result) {
  // Any nonzero library result becomes a memory exception, which FillFolders catches so it can
  // free its node list.
  if (result != 0) AfxThrowMemoryException();
}

}  // namespace

CFolderTreeCtrl::CFolderTreeCtrl() = default;

CFolderTreeCtrl::~CFolderTreeCtrl() = default;

BOOL CFolderTreeCtrl::IsStandardFolder(const char* name) {
  CString s(name);
  // CString's == compares with case, so "inbox" is not a standard folder here, while
  // GetFolderImage still gives it the Inbox picture.
  return s == "Inbox" || s == "SentMsg" || s == "Outbox" || s == "Trash";
}

BOOL CFolderTreeCtrl::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  SetImageSize(0, 20, 20, 1);
  SetTreeMode();
  SetSpacingA(4);
  SetSpacingB(4);
  int n = GetLayoutMetric();
  SetLayoutMetrics(n, n);
  SetTimeoutMs(500);
  LoadBitmaps();
  return TRUE;
}

BOOL CFolderTreeCtrl::LoadBitmaps() {
  BOOL bAll = TRUE;
  for (const ImageSpec& spec : kImages) {
    CBitmap& bitmap = m_bitmaps[spec.tag];
    // Releases the picture of an earlier call, so the CBitmap can be loaded again.
    bitmap.DeleteObject();
    if (!bitmap.LoadBitmap(spec.bitmap)) {
      TRACE("folder picture %u is missing\n", spec.bitmap);
      bAll = FALSE;
    }
    // Registered even when loading failed, so the picture order stays the same.
    int index = AddImage(-1, spec.tag, bitmap, nullptr, spec.transparent);
    // A failed registration (negative index) is stored as 0, so no row gets a negative image
    // index.
    m_images[spec.tag] = index < 0 ? 0 : index;
  }
  return bAll;
}

void CFolderTreeCtrl::SetFolderFont() {
  CFont font;
  // When the font can't be made, the control keeps its current font.
  if (!font.CreateFontIndirect(&GetMailSettings().m_fonts[CMailSettings::styleMailbox])) return;
  SetControlFont(font);
  // The old font goes only after the control has the new one; m_font keeps the new handle alive
  // after the local CFont goes out of scope.
  m_font.DeleteObject();
  m_font.Attach(font.Detach());
}

int CFolderTreeCtrl::GetFolderImage(const CFolderName* pFolder, BOOL bMark) const {
  const CString& name = pFolder->name;
  int tag;
  if (name.CompareNoCase("Inbox") == 0)
    tag = bMark ? imageInboxMarked : imageInbox;
  else if (name.CompareNoCase("Outbox") == 0)
    tag = imageOutbox;
  else if (name.CompareNoCase("SentMsg") == 0)
    tag = imageSentMsg;
  else if (name.CompareNoCase("Trash") == 0)
    tag = bMark ? imageTrashMarked : imageTrash;
  else
    tag = bMark ? imageFolderMarked : imageFolder;
  return m_images[tag];
}

void CFolderTreeCtrl::FillFolders(CMailFolderTree* pTree) {
  SetFolderFont();
  DeleteAllNodes();
  // A null tree gives count 0, so the rows are only cleared.
  int count = pTree ? static_cast<int>(pTree->folders.GetCount()) : 0;
  if (count > 0) {
    PCTNODELIST list = nullptr;
    try {
      list = AllocNodeList(count);
      if (!list) AfxThrowMemoryException();
      COLORREF color = GetMailSettings().m_colors[CMailSettings::styleMailbox];
      int entry = 0;
      for (POSITION pos = pTree->folders.GetHeadPosition(); pos; ++entry) {
        auto* pFolder = static_cast<CFolderName*>(pTree->folders.GetNext(pos));
        Check(SetListText(list, entry, pFolder->name.GetLength(), pFolder->name, 0));
        Check(SetListData(list, entry, 0, pFolder));
        Check(SetListImage(list, entry, 0, GetFolderImage(pFolder, pFolder->newMail), 0));
        Check(SetListTextColor(list, entry, color));
      }
      Check(InsertRootNodes(count, list));
      // On success the list is freed here; on a throw, in the catch.
      FreeNodeList(list);
    } catch (CException* e) {
      e->Delete();
      if (list) FreeNodeList(list);
    }
  }
  // Keeps a selection: after an empty fill nothing is selected, otherwise the top row is.
  if (!GetSelectedNode() && GetNodeCount() > 0) {
    SetCaretIndex(0);
    SelectIndex(0, 1);
  }
}

CFolderName* CFolderTreeCtrl::GetSelectedFolderName() {
  PCTNODE node = GetFirstSelectedNode();
  auto* pObject = node ? static_cast<CObject*>(GetNodeData(node)) : nullptr;
  // Rows whose data is not a CFolderName yield null.
  return pObject && pObject->IsKindOf(RUNTIME_CLASS(CFolderName)) ? static_cast<CFolderName*>(pObject)
                                                                  : nullptr;
}

int CFolderTreeCtrl::OnNodeSelect() {
  CFolderName* pFolder = GetSelectedFolderName();
  // With no folder row selected, the buttons keep their state.
  if (!pFolder) return 1;
  BOOL bChangeable = !IsStandardFolder(pFolder->name);
  if (m_pOwner) {
    for (int id : {IDC_FOLDER_DELETE, IDC_FOLDER_MODIFY})
      if (CWnd* pButton = m_pOwner->GetDlgItem(id)) pButton->EnableWindow(bChangeable);
  }
  return 0;
}

int CFolderTreeCtrl::OnNodeActivate() { return 0; }
