#include "platform/core/Object.h"

#include <cstring>
#include <new>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"

namespace {

// Head of the process-wide class list. Zero-initialised before any static
// constructor runs, so registration order between translation units does
// not matter.
CRuntimeClass* g_pFirstClass = nullptr;
// The first class registered, which ends the list.
CRuntimeClass* g_pLastClass = nullptr;

constexpr UINT kMaxClassNameLength = 64;

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};
static const AFX_CLASSINIT _init_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

void CObject::Serialize(CArchive&) {}

void AfxRegisterRuntimeClass(CRuntimeClass* pNewClass) {
  ASSERT(pNewClass != nullptr);
  // Archives register the class of every object they read: a class that
  // links to a next one, or ends the list, is in it already.
  if (pNewClass->m_pNextClass != nullptr || pNewClass == g_pFirstClass || pNewClass == g_pLastClass) return;
  if (!g_pFirstClass) g_pLastClass = pNewClass;
  pNewClass->m_pNextClass = g_pFirstClass;
  g_pFirstClass = pNewClass;
}

CObject* CRuntimeClass::CreateObject() {
  if (m_pfnCreateObject == nullptr) {
    TRACE("Cannot create an object of class %s dynamically\n", m_lpszClassName);
    return nullptr;
  }
  try {
    return m_pfnCreateObject();
  } catch (const std::bad_alloc&) {
    AfxThrowMemoryException();
  }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass) {
    if (p == pBaseClass) return TRUE;
  }
  return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName) {
  if (lpszClassName == nullptr) return nullptr;
  for (CRuntimeClass* p = g_pFirstClass; p != nullptr; p = p->m_pNextClass) {
    if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
  }
  return nullptr;
}

void CRuntimeClass::Store(CArchive& ar) const {
  WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
  ar << static_cast<WORD>(m_wSchema) << nLen;
  ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  WORD wSchema = 0;
  WORD nLen = 0;
  ar >> wSchema >> nLen;
  *pwSchemaNum = wSchema;
  if (nLen == 0 || nLen > kMaxClassNameLength) return nullptr;
  char szClassName[kMaxClassNameLength + 1];
  if (ar.Read(szClassName, nLen) != nLen)
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  szClassName[nLen] = '\0';
  return FromName(szClassName);
}

CObject* AfxReadObjectOfClass(CArchive& ar, const CRuntimeClass* pClass) { return ar.ReadObject(pClass); }
