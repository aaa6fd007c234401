#pragma once
// CObject and run-time class records: the framework's type information,
// dynamic creation by class name, and the hooks serialization needs.
//
// A class gets its record with DECLARE_DYNAMIC / DECLARE_DYNCREATE /
// DECLARE_SERIAL in the class and the matching IMPLEMENT_ macro in its .cpp.
// The record is constant data; each IMPLEMENT_ macro also links it into the
// process-wide class list from a static object in the same translation unit,
// so CRuntimeClass::FromName finds every class whose .cpp is linked into the
// program (and an archive reading objects of an expected class registers
// that class on first use).

#include "platform/core/WinTypes.h"

class CArchive;
class CObject;

// A serializable class whose schema carries this bit accepts objects stored
// with another schema number; GetObjectSchema tells which one was read.
#define VERSIONABLE_SCHEMA (0x80000000)

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF for classes that are not serializable
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;
  CRuntimeClass* m_pNextClass;  // the process-wide class list; set by registration

  // A new object of this class, or null when the class cannot be created
  // dynamically. Out of memory raises CMemoryException.
  CObject* CreateObject();
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

  // The registered class with this exact name, or null.
  static CRuntimeClass* FromName(const char* lpszClassName);

  // Class records in an archive: WORD schema, WORD name length, name bytes.
  void Store(CArchive& ar) const;
  // Reads a class record; null when no class of that name is registered or
  // the name is too long, CArchiveException when the record is cut short.
  // *pwSchemaNum receives the stored schema.
  static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Adds a class to the process-wide list once; safe to call repeatedly.
void AfxRegisterRuntimeClass(CRuntimeClass* pNewClass);

// Registers its class when constructed; IMPLEMENT_ macros place one beside
// each class record.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass) { AfxRegisterRuntimeClass(pNewClass); }
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

class CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  BOOL IsSerializable() const;
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const {}

  static CRuntimeClass classCObject;

 protected:
  CObject() = default;

 private:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define DECLARE_DYNAMIC(class_name)       \
 public:                                  \
  static CRuntimeClass class##class_name; \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
  DECLARE_DYNCREATE(class_name)    \
  friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                            \
  CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class class_name),       wSchema,  \
                                                 pfnNew,      RUNTIME_CLASS(base_class_name), nullptr}; \
  static const AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);                        \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)         \
  CObject* class_name::CreateObject() { return new class_name; } \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Reading `ar >> pDerived` checks that the object read is a class_name (or
// derived from it) and raises CArchiveException::badClass otherwise.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                           \
  CObject* class_name::CreateObject() { return new class_name; }                         \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
  CArchive& operator>>(CArchive& ar, class_name*& pOb) {                                 \
    pOb = static_cast<class_name*>(AfxReadObjectOfClass(ar, RUNTIME_CLASS(class_name))); \
    return ar;                                                                           \
  }

// Used by IMPLEMENT_SERIAL so that Object.h need not include Archive.h.
CObject* AfxReadObjectOfClass(CArchive& ar, const CRuntimeClass* pClass);

// The object as class_name, or null when it is null or of another class.
template <class T>
T* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  return pObject != nullptr && pObject->IsKindOf(pClass) ? static_cast<T*>(pObject) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) AfxDynamicDownCast<class_name>(RUNTIME_CLASS(class_name), object)

// A cast that the programmer knows to be right; checked in debug builds.
template <class T>
T* AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject) {
  ASSERT(pObject == nullptr || pObject->IsKindOf(pClass));
  (void)pClass;
  return static_cast<T*>(pObject);
}
#define STATIC_DOWNCAST(class_name, object) AfxStaticDownCast<class_name>(RUNTIME_CLASS(class_name), object)
