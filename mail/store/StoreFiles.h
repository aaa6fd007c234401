#pragma once
// Names and files of the mail store under the mailbox directory
// (g_MailboxDir): message files "msg/msg%05ld", attachment files
// "attachm/att%04d" plus an extension, or named after the attachment.
//
// A file name that comes from a message or from a stored record is used only
// as a single name inside one of these directories; IsSafeStoreFileName
// decides whether it can be.

#include <functional>
#include <string>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CArchive;
class CAtomicFileWriter;
struct MailStoreResult;

// The store's subdirectories, with a trailing '/'.
CString GetMsgDir();
CString GetAttachmDir();

// TRUE when name is one plain file name: not empty, at most 200 bytes, no
// '/' or '\', no control characters, not starting with '.' (which also rules
// out "." and "..").
BOOL IsSafeStoreFileName(const char* name);

// The text after the last '\' or '/' of a stored path.
CString StoredBaseName(const char* stored);

// The next message file path from [Mail] MsgFileNum, which is advanced and
// written back. Numbers whose file still exists are skipped; empty when every
// number is taken.
CString NextMsgFilePath();

// The next numbered attachment file path from [Mail] AttachmFileNum, with the
// extension of name (from its last '.', at most four characters with the dot,
// not when the dot comes first or the extension is not a safe name). Numbers
// in use are skipped; empty when every number is taken.
CString NextAttachmFilePath(const char* name);

// Whole-file helpers. ReadStoreFile is FALSE when the file cannot be read.
// WriteStoreFile replaces the file in one step (temporary file and rename).
// CopyStoreFile replaces dest with a copy of src. DeleteStoreFile ignores a
// missing file.
BOOL ReadStoreFile(const char* path, std::string& bytes);
BOOL WriteStoreFile(const char* path, const std::string& bytes);
BOOL CopyStoreFile(const char* src, const char* dest);
// Appends the whole file at src to out a megabyte at a time, however long
// it is. FALSE when src cannot be read to its end or out cannot be written.
BOOL AppendStoreFile(const char* src, CAtomicFileWriter& out);
BOOL DeleteStoreFile(const char* path);
BOOL StoreFileExists(const char* path);

// Stores what serialize writes into an archive as the file's new contents in
// one step. A failed archive or write is FALSE, with "Cannot write to mail
// folder." and the path in result, and leaves the old file.
BOOL SaveArchiveFile(const char* path, const std::function<void(CArchive&)>& serialize,
                     MailStoreResult& result);
