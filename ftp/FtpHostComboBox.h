#pragma once
// CFtpHostComboBox: the "Remote host" box of the FTP connect dialog. It
// remembers the hosts the user connected to, newest first, with their login
// details, and keeps them across runs in "ftp.hst" in the program directory.
//
// ftp.hst is an archive: the string "### V3.0", a 16-bit count (at most 20),
// then per host its name, a byte 0 or 1 for anonymous, the user name, and a
// password field that is always written empty (a non-empty one, from
// another writer, is unscrambled when read).

#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/ui/ComboBox.h"

class CArchive;
class CFtpConnectDlg;

// One remembered host; owned by the list item that carries it.
struct CFtpHostEntry {
  CString m_strHost;
  BOOL m_bAnonymous = FALSE;
  CString m_strUser;
  // In the clear, in memory only.
  CString m_strPassword;
};

inline constexpr int kMaxFtpHosts = 20;
inline constexpr char kFtpHostFileVersion[] = "### V3.0";

class CFtpHostComboBox : public CComboBox {
  DECLARE_DYNCREATE(CFtpHostComboBox)

 public:
  CFtpHostComboBox();
  ~CFtpHostComboBox() override;

  // Empties the list and reads the file; FALSE when it is missing or
  // damaged. A damaged file is kept aside (ftp.hst.bad, .bad1, ...) and
  // replaced by every host that could be read, and the user told which.
  BOOL LoadHostList();
  // Writes the file in one step; FALSE when it cannot be written (the list
  // stays in memory only).
  BOOL SaveHostList();
  void Serialize(CArchive& ar) override;
  // Puts the host at the top (a new entry, or the one listed, which keeps
  // its stored details) and saves the file.
  void AddHost(const CString& strHost, BOOL bAnonymous, const CString& strUser, const CString& strPassword);
  // Deletes every item's entry (the texts stay); the item count.
  int DeleteAllEntries();
  CFtpHostEntry* GetEntry(int nIndex) const;

  // Delete removes the selected host; Ctrl+V, Ctrl+X and Ctrl+C paste, cut
  // and copy in the host field.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  const CString& GetFilePath() const { return m_strFilePath; }
  CFtpConnectDlg* m_pOwnerDlg = nullptr;

 private:
  void DeleteEntry(int nIndex);
  CFtpHostEntry* NewEntry();
  // A new item at nIndex; a stored password is unscrambled.
  void AddEntry(int nIndex, const CString& strHost, BOOL bAnonymous, const CString& strUser,
                const CString& strStoredPassword);
  void SalvageHostList();
  CString m_strFilePath;
  // A damaged ftp.hst could not be kept aside: it is not replaced.
  BOOL m_bKeepDamagedFile = FALSE;
  // The entries the items carry.
  std::vector<std::unique_ptr<CFtpHostEntry>> m_entries;
};

// The unscrambling of a stored password field: each byte's bits rotated
// right by three.
CString FtpUnscramblePassword(const CString& strStored);
