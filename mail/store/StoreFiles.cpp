/*
 * Builds the store's paths and reads, writes, copies and deletes its files. New message and
 * attachment names come from counters in the profile's [Mail] section, each advanced past numbers
 * whose file exists. Copies go through an atomic writer that is committed only after the whole
 * source has been appended.
 */
#include "mail/store/StoreFiles.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StoreFile.h"
#include "shell/Globals.h"

namespace {

const char kMailSection[] = "Mail";
// CopyStoreFile reads and writes this much at a time.
constexpr size_t kCopyPiece = size_t{1} << 20;

// Advances the counter [Mail] key (modulo nModulus) until the path it names
// is free, writes the number used back and returns the path.
CString NextNumberedPath(const char* key, int nModulus, const char* format, const CString& dir,
                         const CString& ext) {
  long n = static_cast<int>(GetPrivateProfileInt(kMailSection, key, 0, g_ProfileFile));
  // Brings a stored value outside 0..nModulus-1 back into range: -3 with 100000 becomes 99997.
  n = ((n % nModulus) + nModulus) % nModulus;
  // The search starts after the stored number and tries each number once, wrapping around: a
  // stored 99999 gives msg00000 first.
  for (int tries = 0; tries < nModulus; ++tries) {
    n = (n + 1) % nModulus;
    CString name;
    name.Format(format, n);
    CString path = dir + name + ext;
    if (!StoreFileExists(path)) {
      CString value;
      value.Format("%ld", n);
      // The number actually used is stored, so the next call starts after it.
      WritePrivateProfileString(kMailSection, key, value, g_ProfileFile);
      return path;
    }
  }
  return CString();
}

}  // namespace

CString GetMsgDir() { return g_MailboxDir + "msg/"; }
CString GetAttachmDir() { return g_MailboxDir + "attachm/"; }

BOOL IsSafeStoreFileName(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '.') return FALSE;
  int n = 0;
  for (const char* p = name; *p; ++p, ++n) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return FALSE;
  }
  // n counts bytes, so the limit of 200 is in bytes.
  return n <= 200;
}

CString StoredBaseName(const char* stored) {
  CString s(stored);
  int cut = -1;
  for (int i = 0; i < s.GetLength(); ++i)
    if (s[i] == '/' || s[i] == '\\') cut = i;
  // With no separator, cut stays -1 and the whole string is returned.
  return s.Mid(cut + 1);
}

CString NextMsgFilePath() {
  return NextNumberedPath("MsgFileNum", 100000, "msg%05ld", GetMsgDir(), CString());
}

CString NextAttachmFilePath(const char* name) {
  CString s(name);
  CString ext;
  int dot = s.ReverseFind('.');
  if (dot > 0) {
    // At most four characters with the dot: "a.jpeg" gives ".jpe".
    ext = s.Mid(dot, 4);
    // The "x" keeps the leading dot from failing the name test; a lone "." is dropped by the
    // length test.
    if (ext.GetLength() < 2 || !IsSafeStoreFileName(CString("x") + ext)) ext.Empty();
  }
  return NextNumberedPath("AttachmFileNum", 10000, "att%04ld", GetAttachmDir(), ext);
}

BOOL StoreFileExists(const char* path) { return path && *path && AfxFileExists(path); }

BOOL ReadStoreFile(const char* path, std::string& bytes) { return AfxReadWholeFile(path, bytes); }

BOOL WriteStoreFile(const char* path, const std::string& bytes) { return AfxWriteFileAtomic(path, bytes); }

BOOL SaveArchiveFile(const char* path, const std::function<void(CArchive&)>& serialize, MailStoreResult& result) {
  if (AfxWriteArchiveFile(path, serialize)) return TRUE;
  SetMailStoreResult(&result, MailStoreStatus::CannotWrite, IDS_MAIL_CANNOT_WRITE_FOLDER, path);
  return FALSE;
}

BOOL CopyStoreFile(const char* src, const char* dest) {
  CAtomicFileWriter out(dest);
  if (!out.Open()) return FALSE;
  if (!AppendStoreFile(src, out)) {
    // Abort is called so that a partial copy is not committed over dest.
    out.Abort();
    return FALSE;
  }
  return out.Commit();
}

BOOL AppendStoreFile(const char* src, CAtomicFileWriter& out) {
  // In pieces: a message file may hold hundreds of megabytes, which read
  // whole would cost as much memory and stall the window while it is filled.
  CFile in;
  if (!in.Open(src, CFile::modeRead | CFile::typeBinary)) return FALSE;
  std::vector<char> piece(kCopyPiece);
  try {
    // Read returns 0 at the end of the file, which ends the loop.
    while (UINT n = in.Read(piece.data(), static_cast<UINT>(piece.size())))
      if (!out.Write(piece.data(), n)) return FALSE;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteStoreFile(const char* path) {
  if (!StoreFileExists(path)) return TRUE;
  return std::remove(path) == 0;
}
