/*
 * Implements the framework's exceptions. The AfxThrow functions throw them as heap pointers, and
 * Delete frees them. An AFX_EXCEPTION_LINK deletes an exception still attached to it when the link
 * goes away. Messages come from the string table: file and archive causes map to consecutive
 * string ids, with the file name put into the text. ReportError passes the message to a hook when
 * one is set and otherwise prints it to standard error.
 */
#include "platform/core/Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/core/StringTable.h"

namespace {

// File messages start at this id, one per cause counted from generic, so generic+3 uses id 103;
// archive messages start at 120 in the same way.
constexpr UINT kIdsFileGeneric = 100;
constexpr UINT kIdsUnnamedFile = 114;
constexpr UINT kIdsArchiveGeneric = 120;
constexpr UINT kIdsOutOfMemory = 130;
constexpr UINT kIdsNoErrorMessage = 132;

AFX_REPORT_ERROR_HOOK g_pfnReportError = nullptr;

// Truncates to nMaxError-1 bytes plus a NUL: with nMaxError 5, "abcdefg" gives "abcd". Returns
// FALSE for a null or zero-size buffer, and also for empty text, though the buffer then still
// receives an empty string.
BOOL CopyMessage(const CString& text, char* lpszError, UINT nMaxError) {
  if (lpszError == nullptr || nMaxError == 0) return FALSE;
  UINT n = static_cast<UINT>(text.GetLength());
  if (n > nMaxError - 1) n = nMaxError - 1;
  std::memcpy(lpszError, text.c_str(), n);
  lpszError[n] = '\0';
  return !text.IsEmpty();
}

BOOL FormatFileMessage(UINT nID, const CString& strFileName, char* lpszError, UINT nMaxError) {
  CString name = strFileName;
  // An empty file name is replaced by the string-table text for an unnamed file before it is
  // formatted into message nID.
  if (name.IsEmpty()) name = AfxLookupString(kIdsUnnamedFile);
  CString text;
  AfxFormatString1(text, nID, name);
  return CopyMessage(text, lpszError, nMaxError);
}

}  // namespace

AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK() {
  if (m_pException != nullptr) {
    // The exception's back pointer is cleared first, so Delete does not write into the link that
    // is being destroyed.
    m_pException->m_pLink = nullptr;
    m_pException->Delete();
  }
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)

CException::~CException() {
  // Clears the link's pointer, so the link's destructor does not delete this exception a second
  // time.
  if (m_pLink != nullptr) m_pLink->m_pException = nullptr;
}

void CException::Delete() {
  if (m_pLink != nullptr) {
    m_pLink->m_pException = nullptr;
    m_pLink = nullptr;
  }
  // The exception is always detached from its link, but it is deleted only when m_bAutoDelete is
  // positive.
  if (m_bAutoDelete > 0) delete this;
}

BOOL CException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  if (lpszError != nullptr && nMaxError > 0) *lpszError = '\0';
  return FALSE;
}

CString CException::GetErrorText() {
  // Messages longer than 1023 bytes are truncated by CopyMessage.
  char szMessage[1024];
  if (!GetErrorMessage(szMessage, sizeof(szMessage))) return CString();
  return CString(szMessage);
}

AFX_REPORT_ERROR_HOOK AfxSetReportErrorHook(AFX_REPORT_ERROR_HOOK pfnHook) {
  AFX_REPORT_ERROR_HOOK pfnOld = g_pfnReportError;
  g_pfnReportError = pfnHook;
  return pfnOld;
}

int CException::ReportError(UINT nType, UINT nMessageID) {
  CString text = GetErrorText();
  // An empty message falls back to nMessageID, or to the no-message string when nMessageID is 0.
  if (text.IsEmpty()) text = AfxLookupString(nMessageID != 0 ? nMessageID : kIdsNoErrorMessage);
  if (g_pfnReportError != nullptr) return g_pfnReportError(text, nType);
  std::fprintf(stderr, "%s\n", text.c_str());
  // Without a hook the result is 1, the value of IDOK.
  return 1;
}

BOOL CMemoryException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  return CopyMessage(AfxLookupString(kIdsOutOfMemory), lpszError, nMaxError);
}

// Maps errno values to causes: 0 gives none, and any code not listed gives generic.
int CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case 0:
      return none;
    case ENOENT:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return badPath;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
      return accessDenied;
    case EBADF:
      return invalidFile;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return diskFull;
    case EIO:
      return hardIO;
    case EBUSY:
    case ETXTBSY:
      return sharingViolation;
    case ESPIPE:
    case EOVERFLOW:
      return badSeek;
    default:
      return generic;
  }
}

void CFileException::ThrowOsError(LONG lOsError, const char* lpszFileName) {
  throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  // A cause outside generic..endOfFile falls back to generic, which keeps the string id inside the
  // file messages.
  int cause = m_cause >= generic && m_cause <= endOfFile ? m_cause : generic;
  return FormatFileMessage(kIdsFileGeneric + static_cast<UINT>(cause - generic), m_strFileName, lpszError,
                           nMaxError);
}

BOOL CArchiveException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  int cause = m_cause >= generic && m_cause <= badSchema ? m_cause : generic;
  return FormatFileMessage(kIdsArchiveGeneric + static_cast<UINT>(cause - generic), m_strFileName, lpszError,
                           nMaxError);
}

void AfxThrowMemoryException() {
  // This static exception is thrown when allocating a fresh one fails, which is likely once memory
  // has run out.
  static CMemoryException s_outOfMemory(FALSE);
  CMemoryException* e = new (std::nothrow) CMemoryException;
  throw e != nullptr ? e : &s_outOfMemory;
}

void AfxThrowFileException(int cause, LONG lOsError, const char* lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, const char* lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}

void AfxThrowNotSupportedException() { throw new CNotSupportedException; }

void AfxThrowUserException() { throw new CUserException; }
