#pragma once
// CNewsStore: what the group records (news/store/NewsGroupItem.h) and their
// map (news/store/NewsGroupMap.h) need of the document that owns them: the
// news directory that holds their files, the folder decoded attachments go
// to, the article maintenance settings, and the ids that name a group's
// files. The news document derives from it; the records hold a pointer to
// it and know nothing of windows.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CNewsStore {
 public:
  static constexpr DWORD kMaxGroupId = 9999999;

  CNewsStore() = default;
  virtual ~CNewsStore() = default;
  CNewsStore(const CNewsStore&) = delete;
  CNewsStore& operator=(const CNewsStore&) = delete;

  const CString& GetNewsDir() const { return m_strNewsDir; }
  // A file of the news directory.
  CString GetNewsPath(const char* pszName) const;
  // Points the store (and the default attachment folder, ATTACHM in it) at
  // another directory (tests); the stores are not read.
  void SetNewsDir(const CString& strDir);
  // ATTACHM in the news directory, where attachments go unless the settings
  // name another folder.
  CString GetDefaultAttachmentDir() const;

  // The next free group id (none of a<id>, a<id>.art and a<id>.KIL exists),
  // or 0 when none is free.
  DWORD NewGroupId();
  DWORD GetLastGroupId() const { return m_nLastGroupId; }
  void SetLastGroupId(DWORD nId) { m_nLastGroupId = nId; }
  // The group records changed: NEWSGRPS.DAT is written at the next save.
  void SetGroupsModified(BOOL bModified = TRUE) { m_bGroupsModified = bModified; }
  BOOL IsGroupsModified() const { return m_bGroupsModified; }

  // The settings the records act on ([News] keys; the defaults until read).
  int m_nMaintenanceType = 2;  // 0 all, 1 without body, 2 older than days, else none
  int m_nMaintenanceDays = 14;
  BOOL m_bMarkHeadersRead = TRUE;
  CString m_strAttachmentDir;  // decoded attachments

 protected:
  BOOL m_bGroupsModified = FALSE;
  CString m_strNewsDir;
  DWORD m_nLastGroupId = 0;
};
