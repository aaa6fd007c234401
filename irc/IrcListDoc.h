#pragma once
// CIrcListDoc: the document of the list window (the application's IRC list
// template: this document, the frame CIrcListMdiWnd and the view
// CIrcListView). It is opened by the IRC List dialog once a list has ended
// and fills its view from the dialog's sorted lines; it keeps no data of its
// own and stores nothing. One list window at a time: the session document
// knows it (m_pListWindow) until it closes.

#include "platform/ui/Doc.h"

class CFrameWnd;
class CIRCDoc;
class CIrcListDlg;

class CIrcListDoc : public CDocument {
  DECLARE_DYNCREATE(CIrcListDoc)

 public:
  CIrcListDoc();
  ~CIrcListDoc() override;

  // FALSE (no window) when there is no session or it has no IRC List
  // dialog; otherwise the view gets a row per line of the dialog.
  BOOL OnNewDocument() override;
  // Nothing is stored or loaded.
  void Serialize(CArchive& ar) override;

  // The server window's frame: the parent frame of the first view of the
  // session template's first document, or null.
  static CFrameWnd* FindSessionFrame();

  // The session the list came from, while it is still the running one.
  CIRCDoc* GetSessionDoc() const;
  // The list's kind (CIrcListDlg::KIND_...) and the rows shown.
  int GetKind() const { return m_nKind; }
  int GetRowCount() const { return m_nRows; }
  // The lines of the list that are not shown (the list was full).
  int GetDroppedCount() const { return m_nDropped; }

 private:
  // A row per line of the dialog, until the list control refuses one.
  void FillView(const CIrcListDlg& dlg);

  CIRCDoc* m_pSessionDoc = nullptr;
  CFrameWnd* m_pServerFrame = nullptr;
  int m_nKind = 0;
  int m_nRows = 0;
  int m_nDropped = 0;
};
