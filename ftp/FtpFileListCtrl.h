#pragma once
// CFtpFileListCtrl: the FTP window's file list. In Unix mode each row shows
// a file entry of the current directory (name, size, date, permissions in
// fixed columns) with the entry as its data; in non-Unix mode the rows are
// the server's own listing lines, with no data. Activating a row downloads
// the file, follows a symbolic link, or tries a non-Unix name as a directory.

#include <vector>

#include "controls/NodeCtrl.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"

class CFtpMDIChildWnd;
class CFtpNodeData;

class CFtpFileListCtrl : public CNodeCtrl {
 public:
  CFtpFileListCtrl();
  ~CFtpFileListCtrl() override;

  BOOL InitControl() override;
  int OnNodeSelect() override;
  int OnNodeActivate() override;

  void Clear();
  // Empties the list and shows the directory's files.
  void ShowEntries(CFtpNodeData* pDirectory);
  // Appends the new entries that are files.
  void AddEntries(const std::vector<CFtpNodeData*>& newEntries);
  // Empties the list and shows the lines (nothing for none).
  void ShowRawLines(const std::vector<CString>& lines);
  // The entries of the selected rows that are files; TRUE when any.
  BOOL GetSelectedEntries(std::vector<CFtpNodeData*>& entries);
  BOOL HasSelection();

  // A row of the list: name, size, date and permissions in columns of 30,
  // 10, 15 and 10 characters (a UTF-8 name counts its characters, not its
  // bytes, and is never cut inside one).
  static CString FormatRow(const CFtpNodeData& entry);

  CFtpMDIChildWnd* m_pFrame = nullptr;

 private:
  BOOL AppendFiles(const std::vector<CFtpNodeData*>& files);
  CBitmap m_bmpFile;
  CBitmap m_bmpOther;
  int m_nFileImage = -1;
  CFont m_font;
  PCTNODE m_activatedNode = nullptr;
};
