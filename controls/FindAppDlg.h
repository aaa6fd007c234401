#pragma once
// Finding programs on the local disks: CFindAppDlg ("Find Application")
// chooses the file systems and the program to find, or runs the automatic
// detection of the programs in the detection list; CDetectingDlg shows the
// search going on and can stop it; CAutoDetectDlg ("Auto Detect...") lets
// the user choose among the programs found.

#include <vector>

#include "controls/AppDetection.h"
#include "controls/PictureDialog.h"
#include "platform/core/List.h"
#include "platform/gdi/GdiObject.h"

class CLaunchBar;

class CFindAppDlg : public CPictureDialog {
 public:
  // Mode flags.
  enum : int { kAutomatic = 0x40 };
  // Results of Detect.
  enum : int { kDetectDone = 0, kDetectInputError = 9, kDetectNoList = -1 };

  // With kAutomatic the dialog is made at once as an unseen modeless window
  // that runs the detection while it initialises; the caller destroys it.
  // Otherwise run it with DoModal (single-name mode, pszName the name to
  // find or null). The parent is disabled while the dialog exists.
  CFindAppDlg(CWnd* pParent, CLaunchBar* pBar, CStringList* pFoundPaths, CStringList* pFoundDescriptions,
              int* pnLongest, int nFlags, const char* pszName);
  ~CFindAppDlg() override;

  // Searches the selected file systems: kDetectDone, kDetectInputError
  // (nothing searched) or kDetectNoList.
  int Detect();

  // The mount table the drive list is made from (tests give their own).
  static void SetMountTableForTesting(const std::vector<CMountPoint>* pMounts);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  // Drops the found programs that are on the bar already.
  void DropKnownPrograms();

  CLaunchBar* m_pBar;
  CStringList* m_pFoundPaths;
  CStringList* m_pFoundDescriptions;
  int* m_pnLongest;
  int m_nFlags;
  CString m_strName;
  CWnd* m_pDisabledParent = nullptr;
  std::vector<CMountPoint> m_mounts;
};

class CDetectingDlg : public CPictureDialog {
 public:
  // Makes itself at once, visible and modeless.
  explicit CDetectingDlg(CWnd* pParent);

  // Searches one file system (its mount point), appending what it finds;
  // the other mounts in arrBoundaries are not entered. FALSE when stopped.
  BOOL ScanDrive(CStringList* pFoundPaths, CStringList* pFoundDescriptions, const CStringList& fileNames,
                 const CStringList& descriptions, const CString& strDrive,
                 const std::vector<CString>& arrBoundaries);
  BOOL IsStopped() const { return m_bStop; }

 protected:
  // "&Stop": the search ends and the window hides.
  void OnCancel() override;
  void OnOK() override {}
  // Shows the directory and keeps the window answering; false to stop.
  bool OnDirectory(const CString& strDirectory);

  BOOL m_bStop = FALSE;
  long long m_nLastPumpMs = 0;
};

class CAutoDetectDlg : public CPictureDialog {
 public:
  // nExcess: entries + found - capacity; the user may choose found - excess
  // programs. The found lists are emptied and receive the chosen pairs.
  CAutoDetectDlg(CStringList* pFoundPaths, CStringList* pFoundDescriptions, int nExcess, int nLongest,
                 CWnd* pParent);

  int GetFreePlaces() const { return m_nFreePlaces; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  CStringList* m_pFoundPaths;
  CStringList* m_pFoundDescriptions;
  int m_nFound;
  int m_nFreePlaces;
  int m_nLongest;
  CFont m_fontList;  // fixed pitch: the paths line up after the blanks
};
