#pragma once
// Mail filters: CCriteria is one named rule (conditions joined by "and" or
// "or", and an action; the filter dialog shows five, a stored filter may hold
// up to 65535, and all of them are kept and tested), CCriteriaItem one
// condition. CCriteriaList
// is the ordered list the mail document keeps and stores in criteria.bin: a
// DWORD count, then one record per filter.
//
// Record of a filter: name, target folder and description (archive
// strings), then the WORDs enabled, combination, action and the condition
// count n, then n conditions, each a value (archive string), a WORD field
// code and a WORD operator. Numbers are stored as 16 bits and read back
// zero-extended.

#include <utility>

#include "platform/core/Collections.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CArchive;
struct MailStoreResult;

// Field codes, operators, combinations and actions as stored.
enum : int {
  CRITERIA_FIELD_SUBJECT = 0,
  CRITERIA_FIELD_SENDER = 1,
  CRITERIA_FIELD_BODY = 2,
  CRITERIA_FIELD_DATE = 3,
  CRITERIA_FIELD_TO = 4,
  CRITERIA_FIELD_CC = 5,
  CRITERIA_FIELD_COUNT = 6,

  CRITERIA_OP_CONTAINS = 0,
  CRITERIA_OP_NOT_CONTAINS = 1,

  CRITERIA_COMBINE_OR = 0,
  CRITERIA_COMBINE_AND = 1,

  CRITERIA_ACTION_MOVE = 0,
  CRITERIA_ACTION_BLOCK = 1,
};

class CCriteriaItem : public CObject {
  DECLARE_SERIAL(CCriteriaItem)

 public:
  CCriteriaItem() = default;

  int GetField() const { return m_nField; }
  void SetField(int n) { m_nField = n; }
  int GetOperator() const { return m_nOperator; }
  void SetOperator(int n) { m_nOperator = n; }
  CString GetValue() const { return m_strValue; }
  void SetValue(CString value) { m_strValue = std::move(value); }

  // value, WORD field code, WORD operator.
  void Serialize(CArchive& ar) override;

 private:
  int m_nField = 0;
  int m_nOperator = 0;
  CString m_strValue;  // empty: the engine does not test the condition
};

class CCriteria : public CObject {
  DECLARE_SERIAL(CCriteria)

 public:
  CCriteria();
  ~CCriteria() override;
  CCriteria(const CCriteria&) = delete;
  CCriteria& operator=(const CCriteria&) = delete;

  int GetItemCount() const { return static_cast<int>(m_items.GetCount()); }
  // Null when i is outside 0..count-1.
  CCriteriaItem* GetItemAt(int i) const;
  // Appends n empty conditions (existing ones stay); returns n.
  int SetItemCount(int n);
  void RemoveAllItems();

  BOOL IsEnabled() const { return m_nEnabled; }
  void SetEnabled(int n) { m_nEnabled = n; }
  int GetCombination() const { return m_nCombination; }
  void SetCombination(int n) { m_nCombination = n; }
  CString GetName() const { return m_strName; }
  void SetName(CString name) { m_strName = std::move(name); }
  CString GetFolder() const { return m_strFolder; }
  void SetFolder(CString folder) { m_strFolder = std::move(folder); }
  CString GetDescription() const { return m_strDescription; }
  void SetDescription(CString text) { m_strDescription = std::move(text); }
  int GetAction() const { return m_nAction; }
  void SetAction(int n) { m_nAction = n; }

  // One record. Reading replaces every condition the filter held with the
  // ones read. A filter of more than 65535 conditions cannot be stored and
  // raises CArchiveException rather than write a record that reads back
  // wrong.
  void Serialize(CArchive& ar) override;

 private:
  int m_nEnabled = 0;
  int m_nCombination = 0;
  CString m_strName;
  CString m_strFolder;  // display name of the folder that receives matches
  CString m_strDescription;
  int m_nAction = CRITERIA_ACTION_MOVE;
  CObList m_items;  // CCriteriaItem*, owned
  // Where GetItemAt found the last condition (list positions stay valid
  // until their element is removed).
  mutable POSITION m_lastPos = nullptr;
  mutable int m_nLastIndex = -1;
};

// The mail document's filters, in the order the engine tries them.
class CCriteriaList {
 public:
  CCriteriaList();
  ~CCriteriaList();
  CCriteriaList(const CCriteriaList&) = delete;
  CCriteriaList& operator=(const CCriteriaList&) = delete;

  int GetCriteriaCount() const { return static_cast<int>(m_list.GetCount()); }
  // Null when i is outside 0..count-1.
  CCriteria* GetCriteriaAt(int i) const;
  // Takes ownership; null is ignored.
  void AddCriteria(CCriteria* pCriteria);
  void RemoveAllCriteria();

  // The whole criteria.bin. Loading first deletes every filter held; a
  // record cut short raises the archive's exception, and the filters read
  // before it stay.
  void Serialize(CArchive& ar);

  // Reads criteria.bin. FALSE when the file does not exist, cannot be read,
  // or is damaged: then the filters read before the damage stay, the file is
  // copied aside (".bad", ".bad1", ...) and replaced by the filters read, and
  // result names the copy. The first form hands what to tell to the mail
  // windows (MailWindows.h).
  BOOL LoadCriteria(const char* path);
  BOOL LoadCriteria(const char* path, MailStoreResult& result);
  // Writes criteria.bin in one step (temporary file and rename). FALSE,
  // with "Cannot write to mail folder." in result, when it cannot be
  // written; the old file then stays whole.
  BOOL SaveCriteria(const char* path, MailStoreResult& result);

 private:
  CObList m_list;  // CCriteria*, owned
  // Where GetCriteriaAt found the last filter.
  mutable POSITION m_lastPos = nullptr;
  mutable int m_nLastIndex = -1;
};
