#pragma once
// How the collection templates compare and archive their elements. Strings
// and CObject pointers are archived as the format stores them; other
// trivially copyable types as their bytes; anything else cannot be archived
// (CNotSupportedException). Provide an overload of SerializeElements for a
// type of your own.

#include <cstring>
#include <type_traits>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"

template <class TYPE, class ARG_TYPE>
BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  return *pElement1 == *pElement2;
}

inline void SerializeElement(CArchive& ar, CString& s) {
  if (ar.IsStoring()) {
    ar << s;
  } else {
    ar >> s;
  }
}

template <class TYPE>
void SerializeElement(CArchive& ar, TYPE& element) {
  if constexpr (std::is_pointer_v<TYPE> &&
                std::is_base_of_v<CObject, std::remove_cv_t<std::remove_pointer_t<TYPE>>>) {
    if (ar.IsStoring()) {
      ar.WriteObject(element);
    } else {
      CObject* pOb = ar.ReadObject(nullptr);
      element = dynamic_cast<TYPE>(pOb);
      if (pOb != nullptr && element == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    }
  } else if constexpr (std::is_trivially_copyable_v<TYPE> && !std::is_pointer_v<TYPE>) {
    BYTE bytes[sizeof(TYPE)];
    if (ar.IsStoring()) {
      std::memcpy(bytes, &element, sizeof(TYPE));
      ar.Write(bytes, sizeof(TYPE));
    } else {
      if (ar.Read(bytes, sizeof(TYPE)) != sizeof(TYPE)) {
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
      }
      std::memcpy(&element, bytes, sizeof(TYPE));
    }
  } else {
    AfxThrowNotSupportedException();
  }
}

template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, int nCount) {
  for (int i = 0; i < nCount; ++i) SerializeElement(ar, pElements[i]);
}
