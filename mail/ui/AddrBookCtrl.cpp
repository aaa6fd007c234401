/*
 * Fills a node tree with the rows of an address book and maps tree events back to the book's
 * entries. Fill stores the book and builds one top-level row per entry through SetRow. SetRow sets
 * each row's text from RowText, its image and its colour, and stores the entry pointer as node
 * data, which EntryOf reads back. Selecting a group row toggles it: OpenGroup looks each member
 * key up in the stored book and inserts the entries it finds as child rows. InitControl prepares
 * the image indexes, colour and font that SetRow applies; rows set before it get index 0 and
 * colour 0.
 */
#include "mail/ui/AddrBookCtrl.h"

#include <string>
#include <vector>

#include "mail/ui/AddrBook.h"
#include "mail/ui/AddrBookDlg.h"
#include "mail/ui/AddrGroupDlg.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kImageSize = 18;
constexpr int kSpacing = 4;
constexpr int kTypeAheadMs = 500;
constexpr size_t kNameColumn = 20;
constexpr size_t kAddressColumn = 56;

// Text is valid UTF-8 (then it is shown as UTF-8, and is measured in
// characters rather than bytes).
bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // Takes the sequence length from the lead byte: below 0x80 is one byte, then the UTF-8 lead
    // patterns for two, three and four bytes. Any other lead, such as a stray continuation byte,
    // gives 0 and fails the check.
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // Fails on a sequence cut off by the end of the string. It also fails on the leads 0xC0 and
    // 0xC1, which can only start overlong two-byte forms.
    if (n == 0 || i + n > s.size() || (n == 2 && b < 0xC2)) return false;
    // Every following byte of the sequence must be a continuation byte, with top bits 10.
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// At most nWidth characters of the text, padded with blanks to nWidth when
// bPad is set.
std::string Column(const std::string& s, size_t nWidth, bool bPad) {
  // Text that is not valid UTF-8 is cut byte by byte, so each byte counts as one character.
  bool utf8 = IsUtf8(s);
  size_t chars = 0, end = 0;
  // Each pass takes one character: one byte, plus, for UTF-8, the continuation bytes after it.
  // Example: "José" (five bytes) with nWidth 20 gives chars 4 and end 5, and the padding adds 16
  // blanks. With nWidth 3 the result is "Jos".
  while (end < s.size() && chars < nWidth) {
    ++end;
    if (utf8)
      while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  std::string out = s.substr(0, end);
  if (bPad && chars < nWidth) out.append(nWidth - chars, ' ');
  return out;
}

// Detach takes the handle out of the CBitmap so its destructor does not delete it. The caller owns
// the result, and gets null when the resource cannot be loaded.
HBITMAP LoadRowBitmap(UINT nID) {
  CBitmap bitmap;
  return bitmap.LoadBitmap(nID) ? static_cast<HBITMAP>(bitmap.Detach()) : nullptr;
}

}  // namespace

CAddrBookCtrl::CAddrBookCtrl() = default;

CAddrBookCtrl::~CAddrBookCtrl() {
  for (HBITMAP h : {m_hGroupBitmap, m_hGroupOpenBitmap, m_hPersonBitmap})
    if (h) ::DeleteObject(h);
  if (m_hFont) ::DeleteObject(m_hFont);
}

CString CAddrBookCtrl::RowText(const CAddrEntry* pEntry) {
  if (IsGroupEntry(pEntry)) return pEntry->m_strAddress;
  return CString(Column(pEntry->m_strUserName.str(), kNameColumn, true) + " " +
                 Column(pEntry->m_strAddress.str(), kAddressColumn, false));
}

BOOL CAddrBookCtrl::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  SetImageSize(0, kImageSize, kImageSize, 0);
  SetTreeMode(1);
  SetSpacingA(kSpacing);
  SetSpacingB(kSpacing);
  SetLayoutMetrics(GetLayoutMetric(PCTLM_INDENT), GetLayoutMetric(PCTLM_ROOTINDENT));
  SetTimeoutMs(kTypeAheadMs);
  // Bitmaps are loaded once per control; a second InitControl keeps the handles it already has
  // rather than loading more.
  if (!m_hGroupBitmap) m_hGroupBitmap = LoadRowBitmap(IDB_ADDR_GROUP);
  if (!m_hGroupOpenBitmap) m_hGroupOpenBitmap = LoadRowBitmap(IDB_ADDR_GROUP_OPEN);
  if (!m_hPersonBitmap) m_hPersonBitmap = LoadRowBitmap(IDB_ADDR_PERSON);
  // A negative index means the image was not added; rows then use index 0.
  m_nGroupImage = AddImagePair(-1, 0, m_hGroupBitmap, nullptr, m_hGroupOpenBitmap, nullptr, TRUE);
  if (m_nGroupImage < 0) m_nGroupImage = 0;
  m_nPersonImage = AddImage(-1, 0, m_hPersonBitmap, nullptr, TRUE);
  if (m_nPersonImage < 0) m_nPersonImage = 0;
  const CMailSettings& settings = GetMailSettings();
  m_crText = settings.m_colors[CMailSettings::styleMailbox];
  // The font is rebuilt on every InitControl, and the previous handle is deleted first.
  if (m_hFont) ::DeleteObject(m_hFont);
  LOGFONT font = settings.m_fonts[CMailSettings::styleMailbox];
  // Settings not read yet (no mail window has opened) give the default
  // font, whose fixed pitch keeps the address column straight.
  if (!font.lfFaceName[0] && font.lfHeight == 0) {
    int nSize = 0;
    // Only the font is wanted; the size that ParseFont returns is dropped.
    CMailSettings::ParseFont(settings.m_defaultFonts[CMailSettings::styleMailbox], &font, &nSize);
  }
  m_hFont = ::CreateFontIndirect(&font);
  // Without a handle, SetControlFont is not called and the control's font stays unchanged.
  if (m_hFont) SetControlFont(m_hFont);
  return TRUE;
}

BOOL CAddrBookCtrl::SetRow(PCTNODELIST pList, int i, CAddrEntry* pEntry) {
  int nImage = -1;
  CString text;
  // An entry that is neither a group nor a person is reported, yet its row is still set, with
  // empty text and image -1.
  if (IsGroupEntry(pEntry) || IsPersonEntry(pEntry)) {
    text = RowText(pEntry);
    nImage = IsGroupEntry(pEntry) ? m_nGroupImage : m_nPersonImage;
  } else {
    AfxMessageBox(IDS_ADDR_WRONG_ENTRY_TYPE);
  }
  // Returns success only when all four setters return 0. The && chain stops at the first setter
  // that does not, so the later ones are left unset.
  return SetListText(pList, i, text.GetLength(), text.c_str(), 0) == 0 &&
         SetListData(pList, i, 0, pEntry) == 0 && SetListImage(pList, i, 0, nImage, 0) == 0 &&
         SetListTextColor(pList, i, m_crText) == 0;
}

void CAddrBookCtrl::Fill(CAddrBook* pBook) {
  // The book is stored before the empty checks, so GetBook and OpenGroup see it even when no rows
  // are made.
  m_pBook = pBook;
  DeleteAllNodes();
  if (!pBook || pBook->GetCount() == 0) return;
  PCTNODELIST pList = AllocNodeList(pBook->GetCount());
  if (!pList) return;
  int nRows = 0, nFirstPerson = -1;
  POSITION pos = pBook->GetFirstPosition();
  while (CAddrEntry* pEntry = pBook->GetNext(pos)) {
    // The list was allocated for GetCount entries; this cap keeps the writes inside it.
    if (nRows == pBook->GetCount()) break;
    SetRow(pList, nRows, pEntry);
    // Rows follow book order. With groups A and B before person C, this index is 2.
    if (nFirstPerson < 0 && IsPersonEntry(pEntry)) nFirstPerson = nRows;
    ++nRows;
  }
  int nResult = InsertRootNodes(nRows, pList);
  FreeNodeList(pList);
  // When insertion fails, nothing is selected.
  if (nResult != 0) return;
  if (!GetFirstSelectedNode() && nFirstPerson >= 0) {
    SetCaretIndex(nFirstPerson);
    SelectIndex(nFirstPerson, TRUE);
  }
}

void CAddrBookCtrl::OpenGroup(PCTNODE node, CAliasEntry* pGroup) {
  std::vector<CAddrEntry*> members;
  for (POSITION pos = pGroup->m_members.GetHeadPosition(); pos;) {
    // The position is saved before GetNext moves pos past the member, so RemoveAt drops that
    // member and the walk goes on. With no stored book, every key is removed.
    POSITION at = pos;
    CAddrEntry* pMember = m_pBook ? m_pBook->Find(pGroup->m_members.GetNext(pos)) : nullptr;
    // A member the book does not have leaves the group.
    if (!pMember)
      pGroup->m_members.RemoveAt(at);
    else
      members.push_back(pMember);
  }
  // If every member was removed, no rows are added; later selections then skip OpenGroup, since
  // the member list is empty.
  if (members.empty()) return;
  int nCount = static_cast<int>(members.size());
  PCTNODELIST pList = AllocNodeList(nCount);
  bool ok = pList != nullptr;
  // Rows are set in member order and stop at the first failure. The list is freed on every path,
  // and any failure is reported once.
  for (int i = 0; ok && i < nCount; ++i) ok = SetRow(pList, i, members[static_cast<size_t>(i)]);
  if (ok) ok = InsertChildNodes(node, nCount, pList) == 0;
  if (pList) FreeNodeList(pList);
  if (!ok) AfxMessageBox(IDS_ADDR_NODE_FAILED);
}

int CAddrBookCtrl::OnNodeSelect() {
  PCTNODE node = GetEventNode();
  if (!node) return 0;
  // Child rows are not at level 0, so selecting one disables Add, Modify and Delete.
  if (m_pOwner) m_pOwner->EnableEditButtons(GetNodeLevel(node) == 0);
  CAddrEntry* pEntry = EntryOf(node);
  if (!IsGroupEntry(pEntry)) return 0;
  auto* pGroup = static_cast<CAliasEntry*>(pEntry);
  // The event node's expanded state decides the action: an open group closes, and a closed group
  // with members opens.
  if (IsEventNodeExpanded())
    CollapseNode(node);
  else if (!pGroup->m_members.IsEmpty())
    OpenGroup(node, pGroup);
  return 0;
}

int CAddrBookCtrl::OnNodeActivate() {
  PCTNODE node = GetEventNode();
  // Only top-level rows run Modify; a member row does nothing, matching its disabled buttons.
  if (m_pOwner && node && GetNodeLevel(node) == 0) m_pOwner->OnModify();
  return 0;
}

BOOL CAddrBookCtrl::GetSelectedEntries(CPtrList& entries) {
  for (PCTNODE node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node)) {
    CAddrEntry* pEntry = EntryOf(node);
    // An entry shown both as a top-level row and as a member row is listed once. Entries already
    // in the list are kept, and the result is TRUE whenever the list ends non-empty, even if only
    // from those entries.
    if (pEntry && !entries.Find(pEntry)) entries.AddTail(pEntry);
  }
  return !entries.IsEmpty();
}

CAddrEntry* CAddrBookCtrl::GetFirstSelectedEntry() { return EntryOf(GetFirstSelectedNode()); }

void CAddrBookCtrl::GetSelectedAddresses(CStringList& addresses) {
  CPtrList entries;
  GetSelectedEntries(entries);
  for (POSITION pos = entries.GetHeadPosition(); pos;) {
    auto* pEntry = static_cast<CAddrEntry*>(entries.GetNext(pos));
    // A group adds its addresses through ExpandMembers. A person's address is added only when it
    // is not yet in the list.
    if (IsGroupEntry(pEntry))
      static_cast<CAliasEntry*>(pEntry)->ExpandMembers(addresses);
    else if (IsPersonEntry(pEntry) && !addresses.Find(pEntry->m_strAddress))
      addresses.AddTail(pEntry->m_strAddress);
  }
}

int CAddrGroupCtrl::OnNodeActivate() {
  // Any row, at any level, adds the selection to the group; with no dialog set, nothing happens.
  if (m_pGroupDlg) m_pGroupDlg->OnAdd();
  return 0;
}
