#pragma once
// What can be kept of a damaged store file whose records carry no marks of
// their own, only the archive's length prefixes (the Telnet and FTP host
// lists): the records that read one after another from the start, and the
// records after the damage, found as the first run that reads record after
// record exactly to the file's end.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The length of a record at an offset that reads whole and looks right, 0
// when none does there.
typedef std::function<size_t(size_t nPos)> RecordAtFn;

// The offsets of the records kept between nBegin and nEnd, in file order.
// The damaged record itself is read as far as its length says when that
// still looks right, else left out.
std::vector<size_t> SalvageRecordRun(size_t nBegin, size_t nEnd, const RecordAtFn& recordAt);

// An archived string (the archive's length prefix, read as the archive reads
// it, then its bytes) at nPos, nPos moved past it. FALSE when it runs past
// nEnd or is a wide string.
BOOL ArchivedStringAt(const std::string& bytes, size_t nEnd, size_t& nPos, CString& text);

// Keeps a damaged list file aside (".bad", ".bad1", ...), has save write
// what was read of it in its place when it was kept, and tells the user
// where it is kept: string nIDPrompt, its %s the copy (the file itself when
// no copy could be made). FALSE when no copy could be made; the file must
// then stay as it is.
BOOL SetDamagedListAside(const CString& strPath, UINT nIDPrompt, const std::function<BOOL()>& save);

// A host name as a user types it: not empty, no blank or control
// character. The list keeps what was typed, however long.
BOOL LooksLikeHostName(const CString& text);
