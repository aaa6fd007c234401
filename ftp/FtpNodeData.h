#pragma once
// CFtpNodeData: one remote file or directory that the FTP window has learned
// of, with the entries listed in it, and the parser that turns a LIST reply
// into entries.
//
// Servers list in one of two ways. A Unix server's LIST lines are long-format
// lines (permissions, links, owner, group, size, three date fields, name),
// parsed into entries. Any other server's LIST lines are kept as they are and
// paired with the names of an NLST of the same directory. The first LIST line
// long enough to judge decides which, for the rest of the connection.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiTypes.h"

// Listing modes.
enum : BYTE {
  FTP_LISTING_UNKNOWN = 0,
  FTP_LISTING_UNIX = 1,
  FTP_LISTING_NONUNIX = 2,
};

// What the FTP window knows of the listing being read: kept by the window,
// read and written by the parser.
struct CFtpListingState {
  BYTE nMode = FTP_LISTING_UNKNOWN;
  // The kind of the listing command being read: 8 list, 9 nlst.
  int nCommandKind = 0;
  // Non-Unix mode: the LIST lines and the NLST names of the directory, and
  // after pairing the lines shown and the name each stands for.
  std::vector<CString> rawLines;
  std::vector<CString> names;
  // Copies of both, kept across a directory change.
  std::vector<CString> rawLinesBackup;
  std::vector<CString> namesBackup;

  void ClearArrays() {
    rawLines.clear();
    names.clear();
    rawLinesBackup.clear();
    namesBackup.clear();
  }
};

// Gives the next line of a listing, its line end included; FALSE when no
// line is left (CFtpDataClient::ReadLine).
using CFtpLineReader = std::function<BOOL(CString& strLine)>;

// Lines shorter than this (line end included) are not listing entries.
inline constexpr int kFtpMinListLine = 40;

class CFtpNodeData : public CObject {
  DECLARE_DYNCREATE(CFtpNodeData)

 public:
  // An entry whose texts are all empty, not a directory.
  CFtpNodeData();
  // The chain of entries for a path: strRelative is cut at its first '/';
  // each part but the last is a directory with the rest as its one child,
  // and the last part is the end of the chain (not a directory). "/pub/docs"
  // under an empty base gives "/" (path "/"), "pub" (path "/pub") and "docs"
  // (path "/pub/docs").
  CFtpNodeData(const CString& strBase, const CString& strRelative);
  CFtpNodeData(const CString& strPath, const CString& strPermissions, const CString& strSize,
               const CString& strDate, const CString& strName, BOOL bDirectory);
  ~CFtpNodeData() override;

  // Destroys every child; TRUE.
  BOOL DeleteChildren();
  // Window text in high contrast; else blue once listed, black before.
  COLORREF GetTextColor() const;
  // Appends an entry (owned from now on) and returns it.
  CFtpNodeData* AddChild(std::unique_ptr<CFtpNodeData> pChild);

  // Reads a listing of this directory line by line. Non-Unix NLST names and
  // LIST lines go to the state's arrays; Unix lines become children, each
  // also added to newEntries. The first line of 40 characters or more decides
  // the mode while it is unknown. TRUE, and the directory is listed, at the
  // end of the data; FALSE when a Unix line cannot be parsed (the entries
  // before it stay).
  BOOL ParseListing(const CFtpLineReader& readLine, std::vector<CFtpNodeData*>& newEntries,
                    CFtpListingState& state);
  // One Unix long-format line; TRUE when it was an entry or was skipped
  // (short, "total"), FALSE when it cannot be parsed. bWarned limits the
  // message about a nameless line to one per listing.
  BOOL ParseListLine(const CString& strLine, std::vector<CFtpNodeData*>& newEntries, bool& bWarned);

  CString m_strPath;
  // For a symbolic link the name, the arrow and the target.
  CString m_strName;
  // The three date fields, each followed by one blank.
  CString m_strDate;
  // The first 10 characters of the listing line.
  CString m_strPermissions;
  CString m_strSize;
  BOOL m_bDirectory = FALSE;
  std::vector<std::unique_ptr<CFtpNodeData>> m_children;
  BOOL m_bListed = FALSE;
};

// TRUE when the characters 1 to 9 of a listing line read as Unix permission
// letters (set-id and sticky letters included).
BOOL FtpIsUnixPermissions(const CString& strLine);

// Pairs the LIST lines of a non-Unix directory with its NLST names: longer
// names choose first, each taking the first line that contains it; lines and
// names without a partner are dropped. Afterwards rawLines and names hold
// ".." first and then the pairs by name in byte order, each line beside its
// name.
void FtpPairNonUnixListing(CFtpListingState& state);

// Drops the line end (CR LF, or LF alone) of a listing line.
CString FtpStripLineEnd(const CString& strLine);
