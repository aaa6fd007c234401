#include "news/store/NewsStore.h"

#include "platform/core/Home.h"

namespace {

constexpr const char* kAttachmentFolder = "ATTACHM";

}  // namespace

CString CNewsStore::GetNewsPath(const char* pszName) const { return AfxPathJoin(m_strNewsDir, pszName); }

void CNewsStore::SetNewsDir(const CString& strDir) {
  m_strNewsDir = strDir;
  m_strAttachmentDir = GetDefaultAttachmentDir();
}

CString CNewsStore::GetDefaultAttachmentDir() const { return AfxPathJoin(m_strNewsDir, kAttachmentFolder); }

DWORD CNewsStore::NewGroupId() {
  DWORD nId = m_nLastGroupId + 1;
  if (nId > kMaxGroupId) nId = 1;
  for (; nId <= kMaxGroupId; ++nId) {
    // An id is free only when no file of it is left: a kill list that
    // outlived its group must not pass to a new one.
    CString name;
    name.Format("a%lu", static_cast<unsigned long>(nId));
    CString path = GetNewsPath(name);
    if (!AfxFileExists(path) && !AfxFileExists(path + ".art") && !AfxFileExists(path + ".KIL")) {
      m_nLastGroupId = nId;
      return nId;
    }
  }
  return 0;
}
