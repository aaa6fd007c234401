#pragma once
// COutboxDoc: the outbox window's document, the list of postings waiting
// in OUTBOX.LST (news/NewsOutBoxItem.h). It owns its items; their files
// stay on disk until an item is posted or deleted. A modified list is
// saved without asking when the window closes.

#include "platform/core/List.h"
#include "platform/core/String.h"
#include "platform/ui/Doc.h"

class CNewsOutBoxItem;

class COutboxDoc : public CDocument {
  DECLARE_DYNCREATE(COutboxDoc)

 public:
  // What the views are told (pHint the item).
  enum : LPARAM { hintItemAdded = 1, hintItemRemoved = 2 };

  COutboxDoc();
  ~COutboxDoc() override;

  // A new, empty outbox: NEWS and NEWS/OUTBOX must exist ("Cannot find a
  // News directory.", "Cannot find the Outbox folder.").
  BOOL OnNewDocument() override;
  // Reads the list; a damaged file is set aside and reported, and the
  // items read before the damage are shown.
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
  void DeleteContents() override;
  // Saves a modified list without asking; TRUE unless saving failed.
  BOOL SaveModified() override;
  void Serialize(CArchive& ar) override;

  // Appends the item (the document owns it now), marks the document
  // modified and shows it in the views.
  void AddItem(CNewsOutBoxItem* pItem);
  // Takes the item out, deletes its files (inside the outbox folder only)
  // and the item, marks the document modified. An item not in the list is
  // left alone.
  void DeleteItem(CNewsOutBoxItem* pItem);
  BOOL HasItem(const CNewsOutBoxItem* pItem) const;
  int GetItemCount() const { return static_cast<int>(m_items.GetCount()); }
  // The item at nIndex, or null.
  CNewsOutBoxItem* GetItemAt(int nIndex) const;
  // Appends every item to list (not owned there).
  void CopyItems(CObList& list) const;
  const CObList& GetItems() const { return m_items; }

  CString m_strFolder;

 private:
  CObList m_items;  // of CNewsOutBoxItem*, owned
};

// Activates the outbox window, or opens OUTBOX.LST in a new one titled
// "Outbox". Null when the file does not exist or the window cannot be made.
COutboxDoc* OpenOutboxWindow();
// The open outbox document, or null.
COutboxDoc* FindOutboxDoc();
