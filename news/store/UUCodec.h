#pragma once
// Binary attachments of news articles, uuencoded: the encoder and the
// splitter that cut a posting's attachment into part files of about 1000
// lines (each part becomes one article), and the decoder that turns the
// stored article files of the parts back into the file, with the parser of
// the part numbers in their subjects ("picture.gif (2/5)", "[3 of 12]").
//
// Encoded text: "begin 777 <name>", data lines, a line holding a backquote,
// "end". A data line is a length character and groups of four characters,
// each carrying three bytes; a 6-bit value v is written as v + 32, 0 as a
// backquote, and a character c reads as (c - 32) AND 63, so a blank and a
// backquote both read as 0. A full line carries 45 bytes ("M" and 60
// characters).
//
// The files are read as text: a CR before a line feed is not part of the
// line. Part files are written as text too, each line ending in CR LF.

#include <cstdio>
#include <functional>

#include "news/store/NewsStoreResult.h"
#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// Shows a text in the first pane of the window that encodes (the post
// window's status bar); may be empty.
using NewsStatusFn = std::function<void(const char* pszText)>;

// Encoding ----------------------------------------------------------------

// Writes pIn from its start to its length, uuencoded, to pOut, under the
// name given for the begin line. 0 on success; 1 when the input could not be
// read whole or the output could not be written.
int UUEncodeFile(std::FILE* pIn, const char* pszName, std::FILE* pOut);

// The lines per part for an encoded text of nLength bytes whose second line
// is nLineLength bytes long (with its line feed), asked nLinesPerPart: the
// count is raised so that an attachment makes at most about 15 parts.
int SplitLinesPerPart(long long nLength, int nLineLength, int nLinesPerPart);

// Cuts the encoded work file into part files in the outbox folder, named
// "at" and six characters of their own, "." and the part number (1, 2, ...),
// and appends their full paths to partFiles in order. The number of parts
// made; 0 on failure, with the part files made so far removed and taken off
// the array, and in *pResult (when given) what failed: EmptyFile for an
// empty work file, NoTempName when no part name can be made, CannotWrite
// when a part cannot be written, Failed when the work file cannot be read.
int SplitEncodedFile(const char* pszWorkFile, int nLinesPerPart, CStringArray& partFiles,
                     const char* pszOutboxDir, const NewsStatusFn& status,
                     NewsStoreResult* pResult = nullptr);

// Encodes the file at pszPath under its base name into part files of 1000
// lines in the outbox folder, cut as SplitEncodedFile cuts the encoded text
// (which goes straight into the parts; no work file is written), with the
// status texts through status. FALSE, with no part file left, on failure,
// and in *pResult (when given) what failed: Failed for an empty path,
// NotFound when the file cannot be opened, CannotRead when it cannot be read
// whole, NoTempName when no part name can be made, CannotWrite when a part
// cannot be written.
BOOL EncodeAttachment(CStringArray& partFiles, const char* pszPath, const char* pszOutboxDir,
                      const NewsStatusFn& status, NewsStoreResult* pResult = nullptr);

// Decoding ----------------------------------------------------------------

// Decodes one data line (NUL-terminated, its line end included or not) over
// its own start. The number of bytes decoded; 0, the line untouched, when
// its length character says 0; -1, the line untouched, when the line holds
// fewer characters than its length character claims.
int UUDecodeLine(char* pszLine);

// The line (as read, with its line feed) looks like uuencoded data: its
// length fits what its length character claims and every character before
// the line end is one that uuencode writes (blank to backquote).
BOOL IsUUEncodedLine(const char* pszLine);

// Decodes an attachment from the article files of its parts: files[1] to
// files[k] are parts 1 to k (files[0] is not used). The output goes to the
// folder of files[1], under the name of the first "begin <mode> <name>"
// line of files[1] made safe by AttachmentFileName; an existing file of that
// name is replaced only when replaceExisting agrees (without it, or when it
// declines, the file is kept and that counts as success). Where shortening made the name, a
// name not yet taken is chosen instead of asking. TRUE, with strPath the
// decoded file's full path, when a file was produced or kept; FALSE when
// there is no begin line, a part cannot be read or the data is damaged
// (nothing is left behind then).
BOOL UUDecodeParts(const CStringArray& files, CString& strPath, const NewsAskFn& replaceExisting = {});

// The name a decoded attachment gets for the name of its begin line: the
// text after the last '/' or '\', without leading dots and with control
// characters replaced by '_', shortened to at most 12 characters (the stored
// attachment name holds no more) keeping an extension of up to 4
// characters; "attach.bin" when nothing is left.
CString AttachmentFileName(const char* pszBeginName);

// The subject's part number and part count, written "i/n" or "i of n" (the
// first number at most 7 digits, the second at most 8, the second at least
// the first). TRUE when found; pPrefix (may be null) then receives the
// subject's text in front of the first number.
BOOL ParsePartNumbers(const char* pszSubject, int& nPart, int& nTotal, CString* pPrefix = nullptr);
