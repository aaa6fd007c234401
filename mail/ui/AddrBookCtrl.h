#pragma once
// The trees that show an address book: CAddrBookCtrl in the Address Book
// dialog, CAddrGroupCtrl in the Group dialog (and CRecipientsCtrl in the
// Recipients List dialog, RecipientsDlg.h).
//
// Each entry is a top-level row: groups first, then persons by name. A
// person's row reads "%-20.20s %.56s" (the name cut or padded to 20
// characters, a blank, at most 56 characters of the address); a group's row
// is its name. Selecting a group with members opens it, showing its members
// as rows below it (members the book does not have are dropped from the
// group then); selecting it again closes it. Rows carry their entries as
// node data: the entries belong to the book, which must outlive the rows or
// be followed by a new Fill.

#include "controls/NodeCtrl.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiTypes.h"

class CAddrBook;
class CAddrBookDlg;
class CAddrEntry;
class CAddrGroupDlg;
class CAliasEntry;

// Picture resources of the rows.
#define IDB_ADDR_GROUP 106
#define IDB_ADDR_GROUP_OPEN 322
#define IDB_ADDR_PERSON 108

class CAddrBookCtrl : public CNodeCtrl {
 public:
  CAddrBookCtrl();
  // Deletes the three bitmaps and the font.
  ~CAddrBookCtrl() override;

  // The Address Book dialog whose Add, Modify and Delete buttons follow the
  // selection, and which Modify runs for an activated row; null for none.
  void SetOwnerDlg(CAddrBookDlg* pOwner) { m_pOwner = pOwner; }

  // Images of 18 by 18 pixels, tree lines, spacings of 4, type-ahead of
  // 500 ms, the group and person pictures, the font and colour of the
  // mailbox tree (the mail settings' MailboxFont and MailboxColor).
  BOOL InitControl() override;
  // A top-level row runs the owner's Modify.
  int OnNodeActivate() override;
  // The owner's buttons follow the row's level; a group opens or closes.
  int OnNodeSelect() override;
  // Shows the whole book (not owned; null shows nothing). With no row
  // selected, the first person's row gets the caret and the selection.
  virtual void Fill(CAddrBook* pBook);

  CAddrBook* GetBook() const { return m_pBook; }
  // The entries of the selected rows in row order, each once
  // (CAddrEntry*); TRUE when there is at least one.
  BOOL GetSelectedEntries(CPtrList& entries);
  // The entry of the first selected row, or null.
  CAddrEntry* GetFirstSelectedEntry();
  // The addresses of the selected persons and of every person reached
  // through the selected groups, each once.
  void GetSelectedAddresses(CStringList& addresses);
  // The entry of a row, or null.
  CAddrEntry* EntryOf(PCTNODE node) { return node ? static_cast<CAddrEntry*>(GetNodeData(node)) : nullptr; }

  // The text of an entry's row.
  static CString RowText(const CAddrEntry* pEntry);

 protected:
  // Entry i of a node list shows the entry; FALSE when the list refuses it.
  BOOL SetRow(PCTNODELIST pList, int i, CAddrEntry* pEntry);
  // The members of the group below its row.
  void OpenGroup(PCTNODE node, CAliasEntry* pGroup);

  CAddrBookDlg* m_pOwner = nullptr;
  HBITMAP m_hGroupBitmap = nullptr;
  HBITMAP m_hGroupOpenBitmap = nullptr;
  HBITMAP m_hPersonBitmap = nullptr;
  int m_nGroupImage = 0;
  int m_nPersonImage = 0;
  CAddrBook* m_pBook = nullptr;
  HFONT m_hFont = nullptr;
  COLORREF m_crText = 0;
};

// The Group dialog's tree: activating any row adds the selected entries to
// the group, as "Add =>" does.
class CAddrGroupCtrl : public CAddrBookCtrl {
 public:
  void SetGroupDlg(CAddrGroupDlg* pDlg) { m_pGroupDlg = pDlg; }
  int OnNodeActivate() override;

 private:
  CAddrGroupDlg* m_pGroupDlg = nullptr;
};
