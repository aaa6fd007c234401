/*
 * The list control and the view that hosts it. CIrcListDoc calls AddLine for each sorted line; the
 * control shows the line's words as IrcShownWords renders them through its one reused node-list
 * entry, and keeps the raw text in m_rows, so that activation and selection read the bytes the
 * server sent. OnInitialUpdate takes the session and kind from the document, registers the frame
 * as the session's list window and writes the entry count to the frame's status bar. Layout gives
 * a nickname list a side box on the right.
 */
#include "irc/IrcListView.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "irc/IrcDoc.h"
#include "irc/IrcListDlg.h"
#include "irc/IrcListDoc.h"
#include "irc/IrcListMdiWnd.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "irc/IrcViews.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Window.h"

namespace {

// The side box is as wide as a nickname.
constexpr char kNickSample[] = "NNNNNNNNN";
// Child, visible, both scroll bars: a nickname list's rows are long.
constexpr DWORD kListStyle = 0x50300000;
constexpr DWORD kSideBoxStyle = 0x50A10103;  // child, visible, border, scroll bar, tab stop,
                                             // no integral height, sorted, notify

}  // namespace

// CIrcListCtrl ------------------------------------------------------------------

CIrcListCtrl::CIrcListCtrl() : m_pNodeList(AllocNodeList(1)) {}

CIrcListCtrl::~CIrcListCtrl() {
  if (m_pNodeList) ::FreeNodeList(nullptr, m_pNodeList);
}

BOOL CIrcListCtrl::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  SetImageSize(0, 15, 15, 1);
  SetSpacingA(1);
  SetSpacingB(1);
  m_bmpPage.DeleteObject();
  // A bitmap that fails to load, or a negative AddImage result, leaves image 0; DeleteObject first
  // empties the CBitmap before LoadBitmap attaches a new one.
  m_nPageImage = m_bmpPage.LoadBitmap(kPageBitmap) ? std::max(AddImage(-1, 1, m_bmpPage, nullptr, 1), 0) : 0;
  IrcSetListFont(*this, m_font);
  return TRUE;
}

int CIrcListCtrl::AddLine(const char* pszText) {
  if (!m_pNodeList || !pszText) return 0;
  try {
    const CString shown = IrcShownWords(pszText);
    // Entry 0 is overwritten for every row and inserted as one new root; m_rows grows only after
    // all three calls succeed, so its indexes match the control's rows.
    if (SetListText(m_pNodeList, 0, shown.GetLength(), shown.c_str(), 0) != 0) return 0;
    if (SetListImage(m_pNodeList, 0, 0, m_nPageImage, 0) != 0) return 0;
    if (InsertRootNodes(1, m_pNodeList) != 0) return 0;
    m_rows.emplace_back(pszText);
    return 1;
  } catch (const std::exception&) {
    return 0;
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
}

CIrcListView* CIrcListCtrl::ParentView() const { return dynamic_cast<CIrcListView*>(GetParent()); }

CString CIrcListCtrl::EventRowText() {
  const int nRow = GetEventIndex();
  // An event index outside the stored rows gives an empty string, which OnNodeActivate treats as a
  // private channel.
  CString text =
      nRow >= 0 && nRow < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(nRow)] : CString();
  text.TrimRight(' ');
  return text;
}

int CIrcListCtrl::OnNodeActivate() {
  CIrcListView* pView = ParentView();
  CIRCDoc* pSession = pView ? pView->GetSessionDoc() : nullptr;
  if (!pSession) return 0;
  CString rest = EventRowText();
  CString name = IrcTakeWord(rest);
  if (pView->GetKind() == CIrcListDlg::KIND_NICKNAMES) {
    // "Public-#channel": the channel after the first hyphen, which may hold
    // hyphens of its own.
    int nHyphen = name.Find('-');
    name = nHyphen < 0 ? CString() : name.Mid(nHyphen + 1);
  }
  // Private in any case, * or an empty name is not joined. In a nickname list "Public-#a-b x y"
  // yields #a-b, while a first word with no hyphen yields an empty name.
  if (name.CompareNoCase("Private") != 0 && name != "*" && !name.IsEmpty())
    pSession->JoinChannel(name, "", 0);
  else
    pSession->ShowMessageId(this, IDS_IRC_PRIVATE_CHANNEL, MB_OK | MB_ICONINFORMATION);
  return 0;
}

int CIrcListCtrl::OnNodeSelect() {
  CIrcListView* pView = ParentView();
  if (!pView || pView->GetKind() != CIrcListDlg::KIND_NICKNAMES) return 1;
  CListBox& box = pView->GetSideBox();
  box.ResetContent();
  CString rest = EventRowText();
  // The first word is skipped; each later word is added until IrcTakeWord returns an empty one.
  IrcTakeWord(rest);
  for (CString nick = IrcTakeWord(rest); !nick.IsEmpty(); nick = IrcTakeWord(rest))
    box.AddString(IrcShown(nick));
  return 1;
}

// CIrcListView ------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CIrcListView, CView)

BEGIN_MESSAGE_MAP(CIrcListView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

int CIrcListView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  // A control that fails to be created is not initialised; Layout and OnSetFocus check its window
  // before use.
  if (m_ctrl.Create(m_hWnd, 0, 0, 200, 200, kListStyle, 0, 1)) m_ctrl.InitControl();
  {
    CClientDC dc(this);
    m_nSideWidth = dc.GetTextExtent(kNickSample, static_cast<int>(std::strlen(kNickSample))).cx;
  }
  if (m_sideBox.Create(kSideBoxStyle, CRect(0, 0, m_nSideWidth, 200), this, IDC_SIDE_BOX))
    m_sideBox.ShowWindow(SW_HIDE);
  return 0;
}

CIRCDoc* CIrcListView::GetSessionDoc() const { return IrcLiveSession(m_pSessionDoc); }

void CIrcListView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  auto* pDoc = dynamic_cast<CIrcListDoc*>(GetDocument());
  if (!pDoc) return;
  m_pSessionDoc = pDoc->GetSessionDoc();
  m_nKind = pDoc->GetKind();
  auto* pFrame = dynamic_cast<CIrcListMdiWnd*>(GetParentFrame());
  // The frame becomes the session's one list window; FinishList closes it before the next list
  // opens, and CIrcListDoc's destructor forgets it.
  if (m_pSessionDoc) m_pSessionDoc->m_pListWindow = GetParentFrame();
  if (pFrame) pFrame->SetSessionDoc(m_pSessionDoc);
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
  if (m_nKind == CIrcListDlg::KIND_NICKNAMES && m_sideBox.GetSafeHwnd()) m_sideBox.ShowWindow(SW_SHOW);
  if (pFrame) {
    CString text;
    // 7,990 rows with 10 dropped reads "Number of entries: 7990 (10 more not shown: the list is
    // full)".
    text.Format("Number of entries: %d", pDoc->GetRowCount());
    // A list cut short says by how much.
    if (pDoc->GetDroppedCount() > 0) {
      CString dropped;
      dropped.Format(" (%d more not shown: the list is full)", pDoc->GetDroppedCount());
      text += dropped;
    }
    pFrame->SetIdleText(text);
  }
}

void CIrcListView::OnDraw(CDC*) {}

void CIrcListView::Layout(int cx, int cy) {
  if (!m_ctrl.GetSafeHwnd()) return;
  if (m_nKind != CIrcListDlg::KIND_NICKNAMES) {
    m_ctrl.MoveWindow(0, 0, cx, cy, TRUE);
    return;
  }
  // The side box takes m_nSideWidth at the right and the control the rest: with cx 500 and width
  // 70 the control spans 0 to 430 and the box 430 to 500; narrower than the box, the control gets
  // 0.
  m_ctrl.MoveWindow(0, 0, std::max(cx - m_nSideWidth, 0), cy, TRUE);
  if (m_sideBox.GetSafeHwnd())
    m_sideBox.MoveWindow(std::max(cx - m_nSideWidth, 0), 0, m_nSideWidth, cy, TRUE);
}

void CIrcListView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  Layout(cx, cy);
}

void CIrcListView::OnSetFocus(CWnd*) {
  // The keyboard works the list.
  if (m_ctrl.GetSafeHwnd()) m_ctrl.SetFocus();
}
