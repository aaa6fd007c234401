/*
 * Lets the user move address-book entries into three recipient list boxes (To, Cc, Bcc) and turns
 * the lists back into texts. OnInitDialog loads its own CAddrBook, fills the tree from it and
 * splits each incoming text into its list. Tree selection and activation come back through
 * CRecipientsCtrl to OnTreeSelect and OnTo, and the add buttons call AddSelected, which skips any
 * address already in one of the lists. Focus on a list records it in m_nActiveList, which OnRemove
 * then uses, and OnOK rebuilds the three texts before the dialog ends. m_pBook owns the book the
 * tree shows, and it is replaced only after the tree has been refilled from the new one.
 */
#include "mail/ui/RecipientsDlg.h"

#include <new>

#include "mail/store/AddressList.h"
#include "mail/store/MimeParser.h"
#include "mail/ui/AddrBook.h"
#include "mail/ui/AddrBookDlg.h"
#include "mail/ui/MailUiStrings.h"
#include "platform/ui/DDX.h"
#include "platform/ui/MessageBox.h"

namespace {

// Control ids of the dialog template; the message map and DDX_Control bind controls by these
// values.
constexpr int kRemove = 2001;
constexpr int kTo = 2002;
constexpr int kCc = 2003;
constexpr int kBcc = 2004;
constexpr int kAddressBook = 2005;
constexpr int kTree = 2006;
constexpr int kToList = 2007;
constexpr int kCcList = 2008;
constexpr int kBccList = 2009;

// ExtractAddress works on the string it is given, so a copy is passed and the caller's text stays
// as it was.
CString BareAddress(const CString& text) {
  CString address = text;
  CMimeParser::ExtractAddress(address);
  return address;
}

// The list holds an entry equal to text, case ignored, or one with the
// same bare address.
bool ListHolds(const CListBox& list, const CString& text) {
  // FindStringExact with -1 searches the whole list from its start, and list boxes compare
  // case-insensitively here.
  if (list.FindStringExact(-1, text) != LB_ERR) return true;
  CString address = BareAddress(text);
  // A text from which no bare address comes is matched only by its exact text, so an empty address
  // never matches entries that lack one.
  if (address.IsEmpty()) return false;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString entry;
    list.GetText(i, entry);
    if (BareAddress(entry).CompareNoCase(address) == 0) return true;
  }
  return false;
}

// The entries from the last to the first, joined by ", ".
CString JoinReversed(const CListBox& list) {
  CString text;
  // Runs from the last index down, so the result is reversed; the first entry taken gets no
  // leading separator. For a list [a, b, c] the result is "c, b, a".
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    CString entry;
    list.GetText(i, entry);
    if (!text.IsEmpty()) text += ", ";
    text += entry;
  }
  return text;
}

}  // namespace

int CRecipientsCtrl::OnNodeActivate() {
  // Activating a row acts like the To button; m_pDlg stays null until SetRecipientsDlg, and then
  // nothing happens.
  if (m_pDlg) m_pDlg->OnTo();
  return 0;
}

int CRecipientsCtrl::OnNodeSelect() {
  // The event's node is read before the base class handles the selection, and that node is what
  // the dialog receives.
  PCTNODE node = GetEventNode();
  CAddrBookCtrl::OnNodeSelect();
  if (m_pDlg) m_pDlg->OnTreeSelect(node);
  return 0;
}

CRecipientsDlg::CRecipientsDlg(CWnd* pParent) : CDialog(IDD_RECIPIENTS, pParent) {}

CRecipientsDlg::~CRecipientsDlg() = default;

BEGIN_MESSAGE_MAP(CRecipientsDlg, CDialog)
ON_BN_CLICKED(kTo, OnTo)
ON_BN_CLICKED(kCc, OnCc)
ON_BN_CLICKED(kBcc, OnBcc)
ON_BN_CLICKED(kRemove, OnRemove)
ON_BN_CLICKED(kAddressBook, OnAddressBook)
ON_LBN_SETFOCUS(kToList, OnToFocus)
ON_LBN_SETFOCUS(kCcList, OnCcFocus)
ON_LBN_SETFOCUS(kBccList, OnBccFocus)
ON_LBN_DBLCLK(kToList, OnRemove)
ON_LBN_DBLCLK(kCcList, OnRemove)
ON_LBN_DBLCLK(kBccList, OnRemove)
END_MESSAGE_MAP()

void CRecipientsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kTo, m_btnTo);
  DDX_Control(pDX, kCc, m_btnCc);
  DDX_Control(pDX, kBcc, m_btnBcc);
  DDX_Control(pDX, kRemove, m_btnRemove);
  DDX_Control(pDX, kToList, m_listTo);
  DDX_Control(pDX, kCcList, m_listCc);
  DDX_Control(pDX, kBccList, m_listBcc);
}

CListBox& CRecipientsDlg::GetList(int nList) {
  // Any value other than listCc and listBcc selects the To list.
  return nList == listCc ? m_listCc : nList == listBcc ? m_listBcc : m_listTo;
}

BOOL CRecipientsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  // Binds the tree to the template's control and routes its events to this dialog; both must
  // happen before Fill.
  m_tree.AttachDlgItem(this, kTree);
  m_tree.SetRecipientsDlg(this);
  // With nothrow new a failed allocation gives null: the user is told, the tree stays empty, and
  // the lists are still filled from the texts.
  m_pBook.reset(new (std::nothrow) CAddrBook);
  if (!m_pBook) {
    AfxMessageBox(IDS_RECIPIENTS_CANNOT_CREATE);
  } else {
    m_pBook->Load(GetAddrBookPath());
    m_tree.Fill(m_pBook.get());
  }
  // Each text is checked only against its own list here.
  FillList(m_listTo, m_strTo);
  FillList(m_listCc, m_strCc);
  FillList(m_listBcc, m_strBcc);
  // Remove stays disabled until a list holding entries gets the focus.
  m_btnRemove.EnableWindow(FALSE);
  UpdateData(FALSE);
  return TRUE;
}

void CRecipientsDlg::FillList(CListBox& list, const CString& text) {
  CStringList recipients;
  // An entry such as "John Smith <j@x>" stays one recipient.
  SplitAddressList(text, recipients);
  for (POSITION pos = recipients.GetHeadPosition(); pos;) {
    const CString& recipient = recipients.GetNext(pos);
    // Since ListHolds also compares bare addresses, "J <j@x>" followed by "j@x" keeps only the
    // first.
    if (!ListHolds(list, recipient)) list.AddString(recipient);
  }
}

bool CRecipientsDlg::InAnyList(const CString& text) {
  return ListHolds(m_listTo, text) || ListHolds(m_listCc, text) || ListHolds(m_listBcc, text);
}

void CRecipientsDlg::EnableAddButtons(BOOL bEnable) {
  m_btnTo.EnableWindow(bEnable);
  m_btnCc.EnableWindow(bEnable);
  m_btnBcc.EnableWindow(bEnable);
}

void CRecipientsDlg::AddSelected(CListBox& target) {
  CStringList addresses;
  // A selected group gives the addresses of the persons it reaches.
  m_tree.GetSelectedAddresses(addresses);
  for (POSITION pos = addresses.GetHeadPosition(); pos;) {
    const CString& address = addresses.GetNext(pos);
    // Checks all three lists, so an address already in Cc is not added to To or Bcc.
    if (!InAnyList(address)) target.AddString(address);
  }
  // The add buttons stay off until the tree selection changes again; focus moves to OK so Enter
  // closes the dialog.
  EnableAddButtons(FALSE);
  GotoDlgCtrl(GetDlgItem(IDOK));
  UpdateData(FALSE);
}

void CRecipientsDlg::OnTo() { AddSelected(m_listTo); }
void CRecipientsDlg::OnCc() { AddSelected(m_listCc); }
void CRecipientsDlg::OnBcc() { AddSelected(m_listBcc); }

void CRecipientsDlg::OnTreeSelect(PCTNODE node) {
  CAddrEntry* pEntry = m_tree.EntryOf(node);
  // A person already in a list leaves the buttons as they are; any other entry, such as a group,
  // enables them.
  if (IsPersonEntry(pEntry) && InAnyList(pEntry->m_strAddress)) return;
  EnableAddButtons(TRUE);
}

void CRecipientsDlg::OnListFocus(int nList) {
  // Remembers which list Remove acts on and clears the selection of the other two, so only one
  // list shows a selection.
  m_nActiveList = nList;
  for (int i = listTo; i <= listBcc; ++i)
    if (i != nList) GetList(i).SetCurSel(-1);
  // Remove is enabled only when the focused list has entries.
  m_btnRemove.EnableWindow(GetList(nList).GetCount() > 0);
}

void CRecipientsDlg::OnToFocus() { OnListFocus(listTo); }
void CRecipientsDlg::OnCcFocus() { OnListFocus(listCc); }
void CRecipientsDlg::OnBccFocus() { OnListFocus(listBcc); }

void CRecipientsDlg::OnRemove() {
  CListBox& list = GetList(m_nActiveList);
  // LB_ERR means nothing is selected, and then nothing is deleted; a double-click on a list also
  // arrives here.
  int nSelected = list.GetCurSel();
  if (nSelected != LB_ERR) list.DeleteString(static_cast<UINT>(nSelected));
  m_btnRemove.EnableWindow(FALSE);
  GotoDlgCtrl(GetDlgItem(IDOK));
  UpdateData(FALSE);
}

void CRecipientsDlg::OnAddressBook() {
  CAddrBookDlg dlg(this);
  // The book is reloaded only when the Address Book dialog ends with OK.
  if (dlg.DoModal() != IDOK) return;
  // The new book is built fully before the old one is touched, so a failed allocation leaves the
  // tree showing the old book.
  std::unique_ptr<CAddrBook> pBook(new (std::nothrow) CAddrBook);
  if (!pBook) {
    AfxMessageBox(IDS_RECIPIENTS_CANNOT_CREATE);
    return;
  }
  pBook->Load(GetAddrBookPath());
  // The tree lets go of the old book's entries before they go.
  m_tree.Fill(pBook.get());
  // The old book is deleted here, after the tree has been filled from the new one.
  m_pBook = std::move(pBook);
}

void CRecipientsDlg::OnOK() {
  // The texts must be rebuilt before CDialog::OnOK ends the dialog with IDOK, because the caller
  // reads them afterwards.
  m_strTo = JoinReversed(m_listTo);
  m_strCc = JoinReversed(m_listCc);
  m_strBcc = JoinReversed(m_listBcc);
  CDialog::OnOK();
}
