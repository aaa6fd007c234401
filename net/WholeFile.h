#pragma once
// Whole files: reading, writing in one step, copying, and telling text from
// binary.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// Reads a whole file into a new buffer from the C heap (the caller frees it
// with free(); an empty file gives a buffer and size 0). FALSE when it
// cannot be opened or read, or no memory is had; *ppBuffer and *pnSize are
// then untouched.
BOOL ReadWholeFile(const char* pszPath, char** ppBuffer, long* pnSize);
// The file's bytes in strData (which may hold NUL bytes; an empty file is
// an empty text), as the browser's text windows show files. FALSE, strData
// untouched, when the file cannot be opened or read, or is too large to be
// held.
BOOL ReadWholeFile(const char* pszPath, CString& strData);
// At most nMost bytes from the start of the file in strHead, and the size of
// the whole file in *pnWhole: a page far too large to show is not read
// whole. FALSE, both untouched, when the file cannot be opened or read.
BOOL ReadFileHead(const char* pszPath, size_t nMost, CString& strHead, size_t* pnWhole);
// Replaces the file with these bytes: written beside it and renamed over it,
// so a failure leaves the old file (or none) rather than half a file.
BOOL WriteWholeFile(const void* pData, long nSize, const char* pszPath);
// Copies a file, replacing the target as WriteWholeFile does; TRUE when the
// source was read to its end and every byte written.
BOOL CopyFileData(const char* pszSource, const char* pszTarget);
// Samples up to 200 bytes of the file's first 32 KB: TRUE when each is a
// printable ASCII character, CR or LF (an empty file is text).
BOOL IsTextFile(const char* pszPath);
