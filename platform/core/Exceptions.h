#pragma once
// The framework's exceptions. As in the framework they are thrown as
// pointers to heap objects and caught by pointer:
//
//   try { ... } catch (CFileException* e) { ...; e->Delete(); }
//   catch (CException* e) { ...; e->Delete(); }
//
// The catcher owns the object and ends it with Delete(), never delete. The
// TRY/CATCH/END_CATCH macros map onto try/catch and delete the exception
// when the CATCH block is left (THROW_LAST rethrows it instead); calling
// e->Delete() inside such a block is harmless.

#include "platform/core/Object.h"
#include "platform/core/String.h"

class CException;

// Tells the TRY block which exception to delete when its CATCH block ends.
struct AFX_EXCEPTION_LINK {
  CException* m_pException = nullptr;
  AFX_EXCEPTION_LINK() = default;
  AFX_EXCEPTION_LINK(const AFX_EXCEPTION_LINK&) = delete;
  AFX_EXCEPTION_LINK& operator=(const AFX_EXCEPTION_LINK&) = delete;
  ~AFX_EXCEPTION_LINK();
};

class CException : public CObject {
  DECLARE_DYNAMIC(CException)

 public:
  // bAutoDelete FALSE is for exception objects that are not on the heap.
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  ~CException() override;

  // Ends an exception that was caught: deletes it when it lives on the heap.
  void Delete();

  // Copies a readable description (at most nMaxError - 1 characters and a
  // terminator) into lpszError; FALSE when there is no description.
  virtual BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr);
  // The description as a string; empty when there is none.
  CString GetErrorText();

  // Shows the description to the user (the message box of the UI, see
  // AfxSetReportErrorHook); nMessageID is the string table text used when the
  // exception has no description of its own. Returns the box's answer.
  virtual int ReportError(UINT nType = 0, UINT nMessageID = 0);

  BOOL m_bAutoDelete;
  AFX_EXCEPTION_LINK* m_pLink = nullptr;  // set while a CATCH block holds it
};

// How ReportError shows its text: the UI installs a message box here. Without
// a hook the text is written to stderr and 1 (OK) is returned.
typedef int (*AFX_REPORT_ERROR_HOOK)(const char* lpszText, UINT nType);
AFX_REPORT_ERROR_HOOK AfxSetReportErrorHook(AFX_REPORT_ERROR_HOOK pfnHook);

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)

 public:
  explicit CMemoryException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)

 public:
  enum {
    none,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  explicit CFileException(int cause = CFileException::none, LONG lOsError = -1,
                          const char* lpszFileName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

  // The cause for an operating system error number (errno on this platform).
  static int OsErrorToException(LONG lOsError);
  static int ErrnoToException(int nErrno) { return OsErrorToException(nErrno); }
  [[noreturn]] static void ThrowOsError(LONG lOsError, const char* lpszFileName = nullptr);
  [[noreturn]] static void ThrowErrno(int nErrno, const char* lpszFileName = nullptr) {
    ThrowOsError(nErrno, lpszFileName);
  }

  BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  int m_cause;
  LONG m_lOsError;  // errno, or -1 when unknown
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)

 public:
  enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

  explicit CArchiveException(int cause = CArchiveException::none, const char* lpszArchiveName = nullptr)
      : m_cause(cause), m_strFileName(lpszArchiveName) {}

  BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  int m_cause;
  CString m_strFileName;
};

// Not-supported and user (already reported) exceptions of the framework.
class CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
};
class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, const char* lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* lpszArchiveName = nullptr);
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();

#define TRY                               \
  {                                       \
    AFX_EXCEPTION_LINK _afxExceptionLink; \
    try {
#define CATCH(class_name, e)            \
  }                                     \
  catch (class_name * e) {              \
    _afxExceptionLink.m_pException = e; \
    e->m_pLink = &_afxExceptionLink;
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH \
  }               \
  }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL END_CATCH
#define THROW(e) throw e
#define THROW_LAST()                                                                       \
  do {                                                                                     \
    if (_afxExceptionLink.m_pException) _afxExceptionLink.m_pException->m_pLink = nullptr; \
    _afxExceptionLink.m_pException = nullptr;                                              \
    throw;                                                                                 \
  } while (0)
#define DELETE_EXCEPTION(e) e->Delete()
