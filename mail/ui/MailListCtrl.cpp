/*
 * Each row's item data points at the CMailMsg or CAttachm it shows, and the two kinds are told
 * apart only by the row's icon, so lookups that need a message go through GetRowMessage and
 * IsAttachmentRow. Fill rebuilds the looks, the columns and the rows from a folder, then opens
 * either the message the links ask for or the top row. m_nTracking is 0 while rows are being
 * changed, so focus changes during that time open nothing. Clicks, focus changes and double clicks
 * arrive through OnListNotify and the mouse handlers, DrawItem paints each row with text cut by
 * FitCellText, and the column widths are written to the settings on destroy.
 */
#include "mail/ui/MailListCtrl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/MailMsgView.h"
#include "mail/ui/MailReaderLinks.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "net/MailMessages.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/FileKind.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"

namespace {

// Icon resources in image-list order (the marked attachment shares 274).
constexpr UINT kIconIds[CMailListCtrl::iconCount] = {307, 308, 303, 304, 274, 716, 274};
// Column titles in column order (Size, Date, Sender, Subject); InsertColumns swaps column 2 to
// Recipient for sent folders.
constexpr UINT kColumnTitles[CMailListCtrl::columnCount] = {IDS_MAIL_COLUMN_SIZE, IDS_MAIL_COLUMN_DATE,
                                                            IDS_MAIL_COLUMN_SENDER, IDS_MAIL_COLUMN_SUBJECT};
// Command sent to the frame by OnDoubleClick when a message has not been downloaded yet.
constexpr UINT kGetSelectedMessages = 33439;
const char kEllipsis[] = "...";

// Folders whose third column shows the first recipient instead of the sender; only these two exact
// names count.
bool IsSentFolderName(const CString& name) { return name == "SentMsg" || name == "Outbox"; }

// Empty when the message has no recipients.
CString FirstRecipient(const CMailMsg& msg) {
  return msg.toList.IsEmpty() ? CString() : msg.toList.GetHead();
}

}  // namespace

BEGIN_MESSAGE_MAP(CMailListCtrl, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
ON_WM_SIZE()
END_MESSAGE_MAP()

CMailListCtrl::CMailListCtrl() = default;
CMailListCtrl::~CMailListCtrl() = default;

// Must run after the window exists, since the frame is found through the parent chain; the saved
// cursor is the one OnMouseMove and OnLButtonUp put back after a drag.
void CMailListCtrl::RecordFrame() {
  m_pFrame = GetParentFrame();
  m_hSavedCursor = ::GetCursor();
}

// The order of checks decides the icon: a deleted mark wins over everything, and a message not
// downloaded shows as unread even when read. For example, a downloaded, read message with
// attachments gets iconReadAttach when attachments are not expanded and iconUnread when they are.
int CMailListCtrl::MessageIcon(const CMailMsg& msg, int nExpandAttach) {
  if (msg.IsMarkedDeleted()) return iconDeleted;
  if (!msg.IsDownloaded()) return iconUnread;
  if (msg.hasAttachments) {
    if (nExpandAttach) return iconUnread;
    return msg.read ? iconReadAttach : iconUnreadAttach;
  }
  return msg.read ? iconRead : iconUnread;
}

// Column 0 (Size) gives key 3 and column 3 (Subject) gives key 0, matching SortBy's key order.
int CMailListCtrl::ColumnSortKey(int nColumn) { return 3 - nColumn; }

int CMailListCtrl::FitCellText(const CString& text, int maxWidth,
                               const std::function<int(const char*, int)>& measure) {
  if (measure(text.c_str(), text.GetLength()) <= maxWidth) return -1;
  // Both early answers come before any bisection, so at most two measurements are made when no cut
  // is needed.
  if (measure(kEllipsis, 3) > maxWidth) return -2;
  // The widest prefix that fits with "..." after it: widths grow with the
  // prefix, so bisection finds it in a logarithmic number of measurements.
  auto fits = [&](int n) {
    CString s = text.Left(n) + kEllipsis;
    return measure(s.c_str(), s.GetLength()) <= maxWidth;
  };
  auto boundary = [&](int n) {
    // Back to the start of a UTF-8 character.
    while (n > 0 && n < text.GetLength() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
  };
  // A prefix of the whole length cannot fit, because the text alone is already too wide, so hi
  // starts one byte short.
  int lo = 0, hi = text.GetLength() - 1;  // fits(lo) holds; the answer is in [lo, hi]
  while (lo < hi) {
    // Rounding mid up makes progress even when lo becomes mid; for example, lo 3 and hi 4 tests 4
    // and then ends either way.
    int mid = lo + (hi - lo + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  // The bisection counts bytes, so the cut can fall inside a multi-byte character; stepping back
  // to a lead byte only shortens the prefix, which therefore still fits.
  return boundary(lo);
}

// The old fonts and image list are released first. The image list is detached from the control
// before it is destroyed, so the control is not left pointing at a destroyed list.
void CMailListCtrl::RebuildLooks() {
  CMailSettings& settings = GetMailSettings();
  m_fontUnread.DeleteObject();
  m_fontRead.DeleteObject();
  m_fontUnread.CreateFontIndirect(&settings.m_fonts[CMailSettings::styleUnreadMessage]);
  m_fontRead.CreateFontIndirect(&settings.m_fonts[CMailSettings::styleReadMessage]);
  if (m_hWnd) SetFont(&m_fontRead, FALSE);
  if (m_hWnd) SetImageList(nullptr, LVSIL_SMALL);
  m_ImageList.DeleteImageList();
  // The icon size follows the font height. For example, lfHeight -12 gives cy 15 and cx 22, while
  // a positive height such as 5 gives cy 1 and cx 1.
  int h = settings.m_fonts[CMailSettings::styleReadMessage].lfHeight;
  int cy = std::max(1, 3 - h);
  int cx = std::max(1, cy * 3 / 2);
  m_ImageList.Create(cx, cy, ILC_MASK | ILC_COLOR24, iconCount, iconCount);
  // m_nIcons keeps the index Add returned for each Icon; GetRowIcon maps it back.
  for (int i = 0; i < iconCount; ++i)
    m_nIcons[i] = m_ImageList.Add(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kIconIds[i])));
  if (m_hWnd) SetImageList(&m_ImageList, LVSIL_SMALL);
}

void CMailListCtrl::InsertColumns() {
  // A null folder counts as not sent.
  bool sent = m_pFolder && IsSentFolderName(m_pFolder->GetName());
  // Once the columns exist, only the third title changes, and only when the folder kind differs
  // from the last fill.
  if (!m_nColumnsPending) {
    if (sent != m_bSentFolder) {
      CString title = AfxLoadString(sent ? IDS_MAIL_COLUMN_RECIPIENT : IDS_MAIL_COLUMN_SENDER);
      LVCOLUMN col{};
      col.mask = LVCF_TEXT;
      col.pszText = const_cast<LPSTR>(title.c_str());
      SetColumn(2, &col);
      m_bSentFolder = sent;
    }
    return;
  }
  // Columns are inserted once, on the first fill; later fills only retitle them.
  m_nColumnsPending = 0;
  m_bSentFolder = sent;
  const int* widths = GetMailSettings().m_columnWidths;
  // Equal widths (the default) mean a quarter of the list each. The list
  // may not have its final size yet (the frame is laid out after the first
  // fill): the quarters follow its size until the user changes a column.
  m_bQuarterWidths = std::all_of(widths, widths + columnCount, [&](int w) { return w == widths[0]; });
  CRect rect;
  GetWindowRect(&rect);
  // This is the width at this moment, which may not be final; FitColumns recomputes the quarter on
  // every resize.
  m_nQuarterWidth = rect.Width() / 4;
  for (int c = 0; c < columnCount; ++c) {
    UINT id = (c == 2 && sent) ? IDS_MAIL_COLUMN_RECIPIENT : kColumnTitles[c];
    InsertColumn(c, AfxLoadString(id), LVCFMT_LEFT, m_bQuarterWidths ? m_nQuarterWidth : widths[c]);
  }
  FitColumns();
}

void CMailListCtrl::FitColumns() {
  if (m_nColumnsPending || !m_hWnd) return;
  CRect rect;
  GetWindowRect(&rect);
  if (rect.Width() <= 0) return;
  if (m_bQuarterWidths) {
    // Quarter mode ends as soon as one of the first three columns differs from the last quarter
    // set, that is, once the user has resized it; nothing turns it back on.
    for (int c = 0; c + 1 < columnCount && m_bQuarterWidths; ++c)
      m_bQuarterWidths = GetColumnWidth(c) == m_nQuarterWidth;
    if (m_bQuarterWidths) {
      m_nQuarterWidth = rect.Width() / 4;
      for (int c = 0; c + 1 < columnCount; ++c) SetColumnWidth(c, m_nQuarterWidth);
    }
  }
  // The last column takes the rest of the width, at least as wide as its header.
  SetColumnWidth(columnCount - 1, LVSCW_AUTOSIZE_USEHEADER);
}

void CMailListCtrl::OnSize(UINT nType, int cx, int cy) {
  CListCtrl::OnSize(nType, cx, cy);
  FitColumns();
}

CMailMsg* CMailListCtrl::GetRowMessage(int nRow) const {
  // Attachment rows and out-of-range rows give null, so callers get only messages.
  if (nRow < 0 || nRow >= GetItemCount() || IsAttachmentRow(nRow)) return nullptr;
  return reinterpret_cast<CMailMsg*>(GetItemData(nRow));
}

int CMailListCtrl::GetRowIcon(int nRow) const {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = nRow;
  // Also -1 when the row's image matches no entry of m_nIcons.
  if (!GetItem(&item)) return -1;
  for (int i = 0; i < iconCount; ++i)
    if (m_nIcons[i] == item.iImage) return i;
  return -1;
}

void CMailListCtrl::SetRowIcon(int nRow, int nIcon) {
  SetItem(nRow, 0, LVIF_IMAGE, nullptr, m_nIcons[nIcon], 0, 0, 0);
}

BOOL CMailListCtrl::IsAttachmentRow(int nRow) const {
  int icon = GetRowIcon(nRow);
  return icon == iconAttachment || icon == iconMarkedAttachment;
}

int CMailListCtrl::InsertAttachmentRows(int nRow, CMailMsg* pMsg) {
  // The message row's icon switches to the plain read or unread icon while its attachments are
  // listed.
  SetRowIcon(nRow, pMsg->read ? iconRead : iconUnread);
  int at = nRow + 1;
  // Attachments come from a map, so their rows follow the map's iteration order, each one right
  // under the previous.
  for (POSITION pos = pMsg->attachments.GetStartPosition(); pos;) {
    CString key;
    CObject* ob = nullptr;
    pMsg->attachments.GetNextAssoc(pos, key, ob);
    auto* pAttachm = static_cast<CAttachm*>(ob);
    CString size;
    size.Format("%ld", static_cast<long>(pAttachm->size));
    int icon = pAttachm->attachmentPart ? iconMarkedAttachment : iconAttachment;
    int row = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, at, size, 0, 0, m_nIcons[icon],
                         reinterpret_cast<LPARAM>(pAttachm));
    // Stops at the first failed insert; rows already added stay.
    if (row < 0) {
      AfxMessageBox(IDS_MAIL_CANNOT_SET_NODE);
      return -1;
    }
    SetItemText(row, 1, pAttachm->name);
    ++at;
  }
  // This is the number of rows added: a message at row 4 with two attachments ends with at 7 and
  // returns 2.
  return at - nRow - 1;
}

// Deletes the rows below until a non-attachment row or the end is reached, then gives the message
// the read-with-attachment icon.
void CMailListCtrl::CollapseAttachmentRows(int nRow) {
  while (nRow + 1 < GetItemCount() && IsAttachmentRow(nRow + 1)) DeleteItem(nRow + 1);
  SetRowIcon(nRow, iconReadAttach);
}

void CMailListCtrl::Fill(CMailFolder* pFolder) {
  m_pFolder = pFolder;
  // Read before the rows are cleared; it names the message to show after the fill.
  CMailMsg* pNext = m_pLinks ? m_pLinks->GetNextCurrentMessage() : nullptr;
  DeleteAllItems();
  RebuildLooks();
  InsertColumns();
  if (!pFolder || pFolder->GetMessageCount() == 0) {
    m_pCurrentMsg = nullptr;
    return;
  }
  // Focus changes made by the fill must not open messages, so tracking goes back to 1 only at the
  // end. An empty folder returns before this point and leaves tracking as it was.
  m_nTracking = 0;
  CMailSettings& settings = GetMailSettings();
  int expand = settings.m_nExpandAttach == 1;
  bool first = true;
  bool nextListed = false;
  int row = 0;
  for (int pos = pFolder->GetFirstMsgPos(); pos != -1;) {
    CMailMsg* pMsg = pFolder->GetNextMsg(pos);
    if (!pMsg) break;
    // The first message and the wanted one are marked read before their icons are chosen.
    if (first || pMsg == pNext) pMsg->read = 1;
    first = false;
    if (pMsg == pNext) nextListed = true;
    CString size;
    size.Format("%ld", static_cast<long>(pMsg->bodySize));
    // Rows follow the folder's order; row is the next free index, moved past any attachment rows
    // added.
    int at = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, size, 0, 0,
                        m_nIcons[MessageIcon(*pMsg, expand)], reinterpret_cast<LPARAM>(pMsg));
    if (at < 0) {
      AfxMessageBox(IDS_MAIL_CANNOT_SET_NODE);
      break;
    }
    SetItemText(at, 1, pMsg->date);
    SetItemText(at, 2, m_bSentFolder ? FirstRecipient(*pMsg) : pMsg->from);
    SetItemText(at, 3, pMsg->subject);
    row = at + 1;
    if (expand && pMsg->hasAttachments) {
      int added = InsertAttachmentRows(at, pMsg);
      // A failed attachment insert ends the fill; the rows made so far stay.
      if (added < 0) break;
      row += added;
    }
  }
  int target = pNext ? FindRow(pNext) : -1;
  // Falls back to the top row when the wanted message has no row or was not met in this folder's
  // messages.
  if (target < 0 || !nextListed) target = 0;
  // When the target is an attachment row or the list is empty, nothing is selected or shown.
  CMailMsg* pShow = GetRowMessage(target);
  if (pShow) {
    SelectRow(target, TRUE);
    ShowMessage(pShow);
    m_pLastOpened = pShow;
  }
  EnsureVisible(target, FALSE);
  if (m_pLinks) m_pLinks->ClearNextCurrentMessage();
  m_nTracking = 1;
}

BOOL CMailListCtrl::GetSelectedIds(CStringList& ids) const {
  ids.RemoveAll();
  // Attachment rows in the selection are skipped, and ids come in row order.
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
    if (CMailMsg* pMsg = GetRowMessage(row)) ids.AddTail(pMsg->id);
  return !ids.IsEmpty();
}

BOOL CMailListCtrl::GetSelectedObjects(CObList& list) const {
  list.RemoveAll();
  // Unlike GetSelectedIds, attachment rows are included: the list holds whatever object each
  // selected row carries.
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
    list.AddTail(reinterpret_cast<CObject*>(GetItemData(row)));
  return !list.IsEmpty();
}

int CMailListCtrl::GetSelectedIndex() const {
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) {
    // Rows that are also cut or drop-highlighted are passed over; the first row that is only
    // selected, or selected and focused, is returned.
    UINT state = GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED);
    if (state == LVIS_SELECTED || state == (LVIS_SELECTED | LVIS_FOCUSED)) return row;
  }
  return -1;
}

// Matches item data by pointer; -1 when no row carries it.
int CMailListCtrl::FindRow(const void* pObject) const {
  LVFINDINFO info{};
  info.flags = LVFI_PARAM;
  info.lParam = reinterpret_cast<LPARAM>(pObject);
  return FindItem(&info);
}

void CMailListCtrl::SelectMessage(CMailMsg* pMsg, BOOL bSelect) {
  int row = FindRow(pMsg);
  if (row >= 0) SelectRow(row, bSelect);
}

void CMailListCtrl::SelectRow(int nRow, BOOL bSelect) {
  UINT mask = LVIS_SELECTED | LVIS_FOCUSED;
  // Selecting also gives the focus, which raises LVN_ITEMCHANGED and, while tracking, opens the
  // row through OnListNotify.
  SetItemState(nRow, bSelect ? mask : 0, mask);
}

// Row -1 applies the state to every row.
void CMailListCtrl::ClearSelection() { SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED); }

void CMailListCtrl::ShowMessage(CMailMsg* pMsg) {
  // Null does nothing, and a message that is already current and read is not displayed again.
  if (!pMsg || (pMsg == m_pCurrentMsg && pMsg->read)) return;
  if (m_pMsgView) m_pMsgView->DisplayMessage(pMsg);
  pMsg->read = 1;
  m_pCurrentMsg = pMsg;
}

void CMailListCtrl::OpenRow(int nRow) {
  CMailMsg* pMsg = GetRowMessage(nRow);
  // m_pLastOpened stops the same row from being opened twice when both the press and the focus
  // change arrive.
  if (!pMsg || pMsg == m_pLastOpened) return;
  m_pLastOpened = pMsg;
  int icon = GetRowIcon(nRow);
  // Only the two unread icons switch to their read forms; other icons stay.
  if (icon == iconUnread) SetRowIcon(nRow, iconRead);
  if (icon == iconUnreadAttach) SetRowIcon(nRow, iconReadAttach);
  SetTextColor(GetMailSettings().m_colors[CMailSettings::styleReadMessage]);
  ShowMessage(pMsg);
}

COLORREF CMailListCtrl::RowTextColor(int nRow) const {
  CMailSettings& settings = GetMailSettings();
  // Walks up from the row to its message, so attachment rows take the colour of the message above
  // them; black when no message is found.
  for (int row = nRow; row >= 0; --row) {
    if (IsAttachmentRow(row)) continue;
    auto* pMsg = reinterpret_cast<CMailMsg*>(GetItemData(row));
    if (!pMsg) break;
    return settings
        .m_colors[pMsg->read ? CMailSettings::styleReadMessage : CMailSettings::styleUnreadMessage];
  }
  return RGB(0, 0, 0);
}

void CMailListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  if (!pDC) return;
  int row = static_cast<int>(lpDIS->itemID);
  CRect rcRow(lpDIS->rcItem);
  bool selected = (lpDIS->itemState & ODS_SELECTED) != 0;
  // Selected rows use the system highlight colours instead of the read and unread colours.
  COLORREF text = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RowTextColor(row);
  COLORREF back = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_WINDOW);
  pDC->FillSolidRect(&rcRow, back);
  COLORREF oldText = pDC->SetTextColor(text);
  COLORREF oldBack = pDC->SetBkColor(back);
  // Every row is drawn with the read font.
  CFont* oldFont = pDC->SelectObject(&m_fontRead);

  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  GetItem(&item);
  int iconWidth = 0, iconHeight = 0;
  if (m_ImageList.GetSafeHandle()) {
    ImageList_GetIconSize(m_ImageList, &iconWidth, &iconHeight);
    // The icon is drawn at the row's left edge, and column 0's text starts after it.
    m_ImageList.Draw(pDC, item.iImage, CPoint(rcRow.left, rcRow.top), ILD_TRANSPARENT);
  }
  auto measure = [pDC](const char* p, int n) { return static_cast<int>(pDC->GetTextExtent(p, n).cx); };
  int left = rcRow.left;
  for (int c = 0; c < columnCount; ++c) {
    int width = GetColumnWidth(c);
    CRect cell(left, rcRow.top, left + width, rcRow.bottom);
    left += width;
    if (c == 0) cell.left += iconWidth;
    // A cell left with no width after the icon is skipped.
    if (cell.right <= cell.left) continue;
    // The whole text is read; only what is drawn is cut.
    CString s = GetItemText(row, c);
    // 4 pixels of padding: the text starts 2 pixels right and 1 pixel down from the cell's corner.
    int keep = FitCellText(s, cell.Width() - 4, measure);
    // -1 and -2 leave the text whole; in the -2 case ETO_CLIPPED cuts it at the cell edge.
    if (keep >= 0) s = s.Left(keep) + kEllipsis;
    pDC->ExtTextOut(cell.left + 2, cell.top + 1, ETO_CLIPPED | ETO_OPAQUE, &cell, s, nullptr);
  }
  if (lpDIS->itemState & ODS_FOCUS) {
    // The focus rectangle leaves out the icon.
    CRect focus(rcRow.left + iconWidth, rcRow.top, rcRow.right, rcRow.bottom);
    pDC->DrawFocusRect(&focus);
  }
  // The DC's font and colours are restored as they were.
  pDC->SelectObject(oldFont);
  pDC->SetTextColor(oldText);
  pDC->SetBkColor(oldBack);
}

BOOL CMailListCtrl::OnListNotify(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  *pResult = 0;
  switch (pNMHDR->code) {
    case LVN_ITEMCHANGED:
      // A row is opened only when it newly gains the focus and only while m_nTracking is 1, so the
      // row changes made by Fill and SortBy open nothing.
      if (m_nTracking == 1 && (nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_FOCUSED) &&
          !(nm->uOldState & LVIS_FOCUSED))
        OpenRow(nm->iItem);
      return TRUE;
    case NM_CLICK:
      // The release may have been taken by the list: the drag must end.
      PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(nm->ptAction.x, nm->ptAction.y));
      return TRUE;
    case NM_DBLCLK:
      // Double clicks on empty space (iItem -1) are ignored.
      if (nm->iItem >= 0) OnDoubleClick(nm->iItem);
      return TRUE;
    case LVN_COLUMNCLICK:
      OnColumnClick(nm->iSubItem);
      return TRUE;
    case LVN_DELETEALLITEMS:
      // No word per row: the rows' objects belong to the folder.
      *pResult = TRUE;
      return TRUE;
    default:
      // FALSE lets the pane pass other notifications on to CView.
      return FALSE;
  }
}

void CMailListCtrl::OpenAttachment(CAttachm* pAttachm) {
  CShellServices& services = ShellServices();
  CString command;
  // Without a file-kind service, every attachment counts as unknown.
  int kind = services.getFileKind ? services.getFileKind(pAttachm->file, command) : -1;
  if (kind < 0) {
    // The attachment is named by its name, or by its file when the name is empty.
    ShowUnknownFileKind(pAttachm->name.IsEmpty() ? pAttachm->file : pAttachm->name);
    return;
  }
  // The opener never runs a received file and asks before another program
  // gets one.
  if (services.openFile) services.openFile(pAttachm->file, kind, command);
}

void CMailListCtrl::OnDoubleClick(int nRow) {
  // Attachment rows carry a CAttachm as item data, so they are opened rather than treated as
  // messages.
  if (IsAttachmentRow(nRow)) {
    OpenAttachment(reinterpret_cast<CAttachm*>(GetItemData(nRow)));
    return;
  }
  CMailMsg* pMsg = GetRowMessage(nRow);
  if (!pMsg) return;
  if (!pMsg->IsDownloaded()) {
    // A message not yet downloaded asks the frame to fetch the selected messages instead of
    // expanding.
    if (m_pFrame) m_pFrame->SendMessage(WM_COMMAND, kGetSelectedMessages);
    return;
  }
  if (!pMsg->hasAttachments) return;
  // This toggles: an attachment row right below means the message is already expanded.
  if (nRow + 1 < GetItemCount() && IsAttachmentRow(nRow + 1))
    CollapseAttachmentRows(nRow);
  else
    InsertAttachmentRows(nRow, pMsg);
}

void CMailListCtrl::OnColumnClick(int nColumn) {
  if (nColumn >= 0 && nColumn < columnCount) SortBy(ColumnSortKey(nColumn));
}

void CMailListCtrl::SortBy(int nKey) {
  // With no folder, or when the folder is already sorted by this key, nothing changes.
  if (!m_pFolder || m_pFolder->GetSortColumn() == nKey) return;
  m_pFolder->SetSortColumn(nKey);
  if (m_pLinks) m_pLinks->SetSortColumn(nKey);
  m_nTracking = 0;
  // Tracking is off so that the row moves open nothing; when the rows cannot be reordered, the
  // list is filled again.
  if (!ReorderRows()) Fill(m_pFolder);
  m_nTracking = 1;
}

namespace {

// Maps each row's item data to its rank for SortItems. at() throws for data not in the map, which
// ReorderRows rules out by checking counts before sorting.
struct CRowOrder {
  std::unordered_map<LPARAM, uint64_t> rank;
  static int Compare(LPARAM a, LPARAM b, LPARAM data) {
    const auto& rank = reinterpret_cast<const CRowOrder*>(data)->rank;
    const uint64_t ra = rank.at(a), rb = rank.at(b);
    return ra < rb ? -1 : ra > rb ? 1 : 0;
  }
};

}  // namespace

BOOL CMailListCtrl::ReorderRows() {
  // The rows move to the folder's new order, attachment rows with their
  // message; selection, focus, icons and the message shown stay.
  CRowOrder order;
  std::unordered_map<const CMailMsg*, uint64_t> place;
  uint64_t n = 0;
  // This is the folder's order after SetSortColumn: the n-th message gets place n.
  for (int pos = m_pFolder->GetFirstMsgPos(); pos != -1;)
    if (CMailMsg* pMsg = m_pFolder->GetNextMsg(pos)) place.emplace(pMsg, n++);
  const int nRows = GetItemCount();
  order.rank.reserve(static_cast<size_t>(nRows));
  uint64_t messageRank = 0, attachment = 0;
  int nMessages = 0;
  for (int row = 0; row < nRows; ++row) {
    const LPARAM data = static_cast<LPARAM>(GetItemData(row));
    if (IsAttachmentRow(row)) {
      // An attachment row with no message above it cannot be placed.
      if (row == 0) return FALSE;
      // Attachments rank just after their message. For example, a message at place 2 gets 2 << 16
      // = 131072 and its attachments get 131073, 131074 and so on, so they stay under it.
      order.rank.emplace(data, messageRank + ++attachment);
      continue;
    }
    auto it = place.find(reinterpret_cast<const CMailMsg*>(data));
    // A row whose message is not in the folder means the list is out of date.
    if (it == place.end()) return FALSE;
    // Room below each message for its attachment rows.
    messageRank = it->second << 16;
    attachment = 0;
    ++nMessages;
    // The same message on two rows cannot be reordered.
    if (!order.rank.emplace(data, messageRank).second) return FALSE;
  }
  // Every folder message must have a row and every row a distinct rank; duplicate attachment data
  // shows up here as a smaller map.
  if (nMessages != static_cast<int>(place.size()) || static_cast<int>(order.rank.size()) != nRows) return FALSE;
  if (!SortItems(&CRowOrder::Compare, reinterpret_cast<DWORD_PTR>(&order))) return FALSE;
  const int nFocus = GetNextItem(-1, LVNI_FOCUSED);
  // The focused row is scrolled into view at its new place.
  if (nFocus >= 0) EnsureVisible(nFocus, FALSE);
  return TRUE;
}

void CMailListCtrl::SendStatusText(int nPane, const char* pszText) {
  if (m_pFrame)
    m_pFrame->SendMessage(WM_MAIL_STATUSTEXT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(pszText));
}

BOOL CMailListCtrl::IsOverFolderTree(POINT ptScreen) {
  // Without links there is no tree, and so no drop target.
  HWND tree = m_pLinks ? m_pLinks->GetFolderTreeWnd() : nullptr;
  if (!tree) return FALSE;
  // Also true over any child window of the tree.
  for (HWND h = ::WindowFromPoint(ptScreen); h; h = ::GetParent(h))
    if (h == tree) return TRUE;
  return FALSE;
}

void CMailListCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  int row = HitTest(point);
  // Only message rows arm a drag; capture makes the moves and the release outside the list still
  // arrive here.
  if (row >= 0 && !IsAttachmentRow(row)) {
    m_nDragArmed = 1;
    SetCapture();
    // The row is opened on the press, before the list's own handling.
    OpenRow(row);
  }
  CListCtrl::OnLButtonDown(nFlags, point);
}

void CMailListCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  // While dragging over the tree, the status bar shows the folder under the cursor and the cursor
  // shows whether it takes a drop; the list's own mouse handling is skipped there.
  if (m_nDragArmed && (nFlags & MK_LBUTTON) && GetCapture() == this) {
    CPoint screen = point;
    ClientToScreen(&screen);
    if (IsOverFolderTree(screen)) {
      CString name = m_pLinks->FolderNameAt(screen);
      SendStatusText(0, name);
      CMailSettings& settings = GetMailSettings();
      ::SetCursor(m_pLinks->CanDropAt(screen) ? settings.m_hDragCursor : settings.m_hNoDropCursor);
      return;
    }
  } else if (!(nFlags & MK_LBUTTON) && m_hSavedCursor) {
    ::SetCursor(m_hSavedCursor);
  }
  CListCtrl::OnMouseMove(nFlags, point);
}

void CMailListCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nDragArmed) {
    m_nDragArmed = 0;
    if (GetCapture() == this) ::ReleaseCapture();
    if (m_hSavedCursor) ::SetCursor(m_hSavedCursor);
    CPoint screen = point;
    ClientToScreen(&screen);
    // Releasing over the tree drops the messages there; elsewhere the drag simply ends.
    if (IsOverFolderTree(screen)) m_pLinks->DropMessagesAt(screen);
  }
  CListCtrl::OnLButtonUp(nFlags, point);
}

void CMailListCtrl::OnDestroy() {
  CMailSettings& settings = GetMailSettings();
  int widths[columnCount];
  bool changed = false;
  // Before the first fill there are no columns, so nothing is read or saved.
  bool haveColumns = !m_nColumnsPending;
  for (int c = 0; c < columnCount && haveColumns; ++c) {
    // Widths are read before the base OnDestroy runs, and the settings are written only when a
    // width differs from the stored one.
    widths[c] = GetColumnWidth(c);
    changed = changed || widths[c] != settings.m_columnWidths[c];
  }
  CListCtrl::OnDestroy();
  if (!changed) return;
  std::copy(widths, widths + columnCount, settings.m_columnWidths);
  settings.WriteColumnWidths();
}

// Leaves only this row selected, scrolls to it and shows its message.
void CMailListCtrl::FoundRow(int nRow, CMailMsg* pMsg) {
  ClearSelection();
  SelectRow(nRow, TRUE);
  EnsureVisible(nRow, FALSE);
  ShowMessage(pMsg);
}

void CMailListCtrl::FindFirst(const CMsgSearch& search) {
  int start = 0;
  // Header search always starts at the top; body search starts at the selected row, or at row 0
  // when none is selected.
  if (!search.searchHeaders) start = std::max(0, GetSelectedIndex());
  m_nFindRow = start;
  // Body search wraps around and stops on coming back to this start row.
  m_nFindStopRow = start;
  m_nFindOffset = 0;
  m_nFindCount = 0;
  FindNext(search);
}

// Only the message found is shown: the records are searched as they are,
// whole bodies included, without showing each one in the text pane.
void CMailListCtrl::FindNext(const CMsgSearch& search) {
  int count = GetItemCount();
  // Header search resumes after the last hit on each call and stops at the end without wrapping.
  if (search.searchHeaders) {
    for (int row = std::max(0, m_nFindRow); row < count; ++row) {
      CMailMsg* pMsg = GetRowMessage(row);
      int offset = 0;
      // Attachment rows give no message and are skipped.
      if (!pMsg || !pMsg->Search(search, offset)) continue;
      FoundRow(row, pMsg);
      m_nFindRow = row + 1;
      ++m_nFindCount;
      SetFocus();
      return;
    }
    // Once the end is reached, later calls find nothing until FindFirst resets the position.
    m_nFindRow = count;
    AfxMessageBox(IDS_MAIL_TEXT_NOT_FOUND);
    return;
  }
  if (count > 0) {
    // Clamped in case rows were removed since the last call.
    int row = std::clamp(m_nFindRow, 0, count - 1);
    int stop = std::clamp(m_nFindStopRow, 0, count - 1);
    for (;;) {
      CMailMsg* pMsg = GetRowMessage(row);
      int offset = m_nFindOffset;
      int end = 0;
      // offset starts at m_nFindOffset, so a second hit in the same message is found after the
      // first.
      if (pMsg && pMsg->Search(search, offset, &end)) {
        FoundRow(row, pMsg);
        // The hit is selected in the text pane only when that message is the one displayed; the
        // text offsets are converted to pane positions.
        if (m_pMsgView && m_pMsgView->GetCurrentMessage() == pMsg)
          m_pMsgView->SetSelection(m_pMsgView->TextToPanePos(offset), m_pMsgView->TextToPanePos(end));
        m_nFindRow = row;
        // The next search resumes past this hit, at least one character further, so a zero-length
        // hit cannot repeat.
        m_nFindOffset = std::max(end, offset + 1);
        ++m_nFindCount;
        return;
      }
      m_nFindOffset = 0;
      // Wraps to row 0 after the last row; each new message is searched from its start.
      row = row + 1 < count ? row + 1 : 0;
      if (row == stop) break;
    }
    // After a full round the search rests at its start row.
    m_nFindRow = stop;
  }
  // Also reached on an empty list.
  AfxMessageBox(IDS_MAIL_TEXT_NOT_FOUND);
}
