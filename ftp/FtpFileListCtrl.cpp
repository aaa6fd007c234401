/*
 * Fills the FTP window's file list, either from the document's entries or from raw listing lines.
 * For a Unix listing each entry that is not a directory becomes a row formatted by FormatRow, with
 * the entry as its data. For other listings the rows carry no data, and selecting or activating a
 * row maps its index to the frame's listing names. Activating a file row posts a download;
 * activating a link row changes to its target through the frame.
 */
#include "ftp/FtpFileListCtrl.h"

#include <string>
#include <string_view>

#include "ftp/FtpMDIChildWnd.h"
#include "ftp/FtpNameChars.h"
#include "ftp/FtpNodeBatch.h"
#include "ftp/FtpNodeData.h"
#include "ftp/FtpStrings.h"
#include "platform/core/Charset.h"
#include "platform/ui/MessageBox.h"

namespace {

// Bitmaps of the list; every row shows the file picture.
constexpr UINT kFileBitmap = 220;
constexpr UINT kOtherBitmap = 151;
constexpr int kFileImageTag = 2;

// Appends text as a column of width characters, cut or padded with blanks
// on the right (bRight: on the left). The text is UTF-8 (a name is read
// whole before it is cut), so a cut never falls inside a character.
void AppendColumn(std::string& row, std::string_view text, size_t width, bool bRight) {
  size_t chars = 0;
  // FtpCharsPrefix gives the bytes of at most width characters, with their count in chars; "abc"
  // in a width of 10 gets 7 blanks, and a size "4096" right-aligned gets 6 blanks in front.
  const size_t bytes = FtpCharsPrefix(text, width, &chars);
  if (bRight) row.append(width - chars, ' ');
  row.append(text.substr(0, bytes));
  if (!bRight) row.append(width - chars, ' ');
}

}  // namespace

CFtpFileListCtrl::CFtpFileListCtrl() = default;

CFtpFileListCtrl::~CFtpFileListCtrl() = default;

BOOL CFtpFileListCtrl::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  SetImageSize(0, 18, 18, 0);
  SetTreeMode(1);
  SetSpacingA(4);
  SetSpacingB(4);
  int nIndent = GetLayoutMetric(PCTLM_INDENT);
  SetLayoutMetrics(nIndent, nIndent);
  SetTimeoutMs(500);
  if (!m_bmpFile.GetSafeHandle()) m_bmpFile.LoadBitmap(kFileBitmap);
  if (!m_bmpOther.GetSafeHandle()) m_bmpOther.LoadBitmap(kOtherBitmap);
  m_nFileImage = AddImage(-1, kFileImageTag, m_bmpFile, nullptr, 1);
  if (!m_font.GetSafeHandle()) m_font.Attach(FtpCreateListFont());
  SetControlFont(m_font);
  return TRUE;
}

// "%-30.30s %10.10s %-15.15s %-10.10s" counted in characters, put together
// without the printf machinery: a large directory formats tens of thousands
// of rows.
CString CFtpFileListCtrl::FormatRow(const CFtpNodeData& entry) {
  std::string row;
  // 30 + 1 + 10 + 1 + 15 + 1 + 10 = 68 bytes for pure ASCII rows.
  row.reserve(68);
  // The name is read whole, in one way, before its column cuts it.
  AppendColumn(row, AfxTextToUtf8(entry.m_strName.view()), 30, false);
  row += ' ';
  AppendColumn(row, entry.m_strSize.view(), 10, true);
  row += ' ';
  AppendColumn(row, entry.m_strDate.view(), 15, false);
  row += ' ';
  AppendColumn(row, entry.m_strPermissions.view(), 10, false);
  return CString(std::move(row));
}

void CFtpFileListCtrl::Clear() {
  DeleteAllNodes();
  m_activatedNode = nullptr;
}

BOOL CFtpFileListCtrl::AppendFiles(const std::vector<CFtpNodeData*>& files) {
  // No files is a success and adds nothing.
  if (files.empty()) return TRUE;
  BOOL bOk = FtpInsertInBatches(
      *this, static_cast<int>(files.size()),
      [&](PCTNODELIST pList, int e, int row) {
        CFtpNodeData* p = files[static_cast<size_t>(row)];
        CString text = FormatRow(*p);
        return SetListText(pList, e, text.GetLength(), text, 0) == 0 && SetListData(pList, e, 0, p) == 0 &&
               SetListImage(pList, e, 0, m_nFileImage, 0) == 0 &&
               SetListTextColor(pList, e, p->GetTextColor()) == 0;
      },
      [&](int nBatch, PCTNODELIST pList) { return InsertRootNodes(nBatch, pList); });
  if (!bOk) AfxMessageBox(IDS_FTP_CANNOT_CREATE_FTP_DIRECTORY);
  return bOk;
}

void CFtpFileListCtrl::ShowEntries(CFtpNodeData* pDirectory) {
  Clear();
  if (!pDirectory) return;
  std::vector<CFtpNodeData*> files;
  for (auto& child : pDirectory->m_children)
    if (!child->m_bDirectory) files.push_back(child.get());
  AppendFiles(files);
}

void CFtpFileListCtrl::AddEntries(const std::vector<CFtpNodeData*>& newEntries) {
  std::vector<CFtpNodeData*> files;
  for (CFtpNodeData* p : newEntries)
    if (!p->m_bDirectory) files.push_back(p);
  AppendFiles(files);
}

void CFtpFileListCtrl::ShowRawLines(const std::vector<CString>& lines) {
  // Empty input leaves the rows already shown in place; only non-empty input clears them.
  if (lines.empty()) return;
  Clear();
  BOOL bOk = FtpInsertInBatches(
      *this, static_cast<int>(lines.size()),
      [&](PCTNODELIST pList, int e, int row) {
        const CString& text = lines[static_cast<size_t>(row)];
        return SetListText(pList, e, text.GetLength(), text, 0) == 0 &&
               SetListImage(pList, e, 0, m_nFileImage, 0) == 0;
      },
      [&](int nBatch, PCTNODELIST pList) { return InsertRootNodes(nBatch, pList); });
  if (!bOk) AfxMessageBox(IDS_FTP_CANNOT_CREATE_FTP_DIRECTORY);
}

BOOL CFtpFileListCtrl::GetSelectedEntries(std::vector<CFtpNodeData*>& entries) {
  for (PCTNODE node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node)) {
    auto* p = static_cast<CFtpNodeData*>(GetNodeData(node));
    // Directories are skipped, and rows without an entry, as in non-Unix listings, add nothing.
    if (p && !p->m_bDirectory) entries.push_back(p);
  }
  // TRUE only when at least one file was collected.
  return !entries.empty();
}

BOOL CFtpFileListCtrl::HasSelection() { return GetFirstSelectedNode() != nullptr; }

int CFtpFileListCtrl::OnNodeSelect() {
  CFtpMDIChildWnd* pFrame = m_pFrame;
  if (!pFrame || !pFrame->IsIdle() || pFrame->m_listing.nMode != FTP_LISTING_NONUNIX) return 0;
  int row = GetNodeIndex(GetSelectedNode());
  // The row index is the index into the frame's names; a row outside that range leaves the target
  // unchanged.
  if (row >= 0 && row < static_cast<int>(pFrame->m_listing.names.size()))
    pFrame->m_strTarget = pFrame->m_listing.names[static_cast<size_t>(row)];
  return 0;
}

int CFtpFileListCtrl::OnNodeActivate() {
  CFtpMDIChildWnd* pFrame = m_pFrame;
  // Stored before the checks, so even an ignored activation records its node.
  m_activatedNode = GetEventNode();
  if (!pFrame || !pFrame->IsIdle() || !m_activatedNode) return 0;
  if (pFrame->m_listing.nMode == FTP_LISTING_NONUNIX) {
    int row = GetNodeIndex(m_activatedNode);
    if (row < 0 || row >= static_cast<int>(pFrame->m_listing.names.size())) return 0;
    pFrame->m_strTarget = pFrame->m_listing.names[static_cast<size_t>(row)];
    pFrame->ChangeDir();
    return 0;
  }
  auto* pEntry = static_cast<CFtpNodeData*>(GetNodeData(m_activatedNode));
  if (!pEntry || pEntry->m_bDirectory) return 0;
  // Permissions that do not start with "l" (not a symbolic link) make the frame download the file
  // through a posted command.
  if (pEntry->m_strPermissions.Left(1) != "l") {
    pFrame->PostMessage(WM_COMMAND, ID_FTP_DOWNLOAD, 0);
    return 0;
  }
  int arrow = pEntry->m_strName.Find("->");
  // "bin -> usr/bin" has its arrow at 4, which leaves "bin " and, after trimming, "bin".
  CString target = arrow < 0 ? pEntry->m_strName : pEntry->m_strName.Left(arrow);
  target.TrimRight(" \t");
  pFrame->m_strTarget = target;
  pFrame->m_nAction = FTP_ACTION_LINK;
  pFrame->ChangeDir();
  return 0;
}
