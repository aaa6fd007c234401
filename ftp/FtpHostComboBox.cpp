/*
 * Keeps the connect dialog's host list: each combo item's text is a host name and its data is a
 * CFtpHostEntry owned by m_entries. LoadHostList reads ftp.hst through Serialize. A damaged read
 * sends it to SalvageHostList, which scans the raw bytes for whole host records, rebuilds the list
 * and has the damaged file set aside and rewritten. AddHost moves or inserts a host at the top and
 * saves at once. Entries and items change together: an item's pointer is cleared before its entry
 * is freed.
 */
#include "ftp/FtpHostComboBox.h"

#include <algorithm>
#include <string>

#include "ftp/FtpConnectDlg.h"
#include "ftp/FtpStrings.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StoreFile.h"
#include "shell/Globals.h"
#include "shell/RecordSalvage.h"

// The combo box class of the platform has no run-time class record of its
// own: the box records its window base.
IMPLEMENT_DYNCREATE(CFtpHostComboBox, CWnd)

namespace {

constexpr char kHostFileName[] = "ftp.hst";

// The high bit of GetKeyState's result is set while the key is held.
bool IsCtrlDown() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }

}  // namespace

// Worked bytes: 0x08 rotated right by three gives 0x01, and the low three bits move to the top, so
// 0x01 gives 0x20. An empty text stays empty.
CString FtpUnscramblePassword(const CString& strStored) {
  CString text(strStored);
  for (int i = 0; i < text.GetLength(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    text.SetAt(i, static_cast<char>(static_cast<unsigned char>((c >> 3) | (c << 5))));
  }
  return text;
}

CFtpHostComboBox::CFtpHostComboBox() : m_strFilePath(g_ExeDir + kHostFileName) {}

CFtpHostComboBox::~CFtpHostComboBox() = default;

// The vector owns the entry; the returned pointer stays valid when the vector grows, since only
// the unique_ptr moves.
CFtpHostEntry* CFtpHostComboBox::NewEntry() {
  m_entries.push_back(std::make_unique<CFtpHostEntry>());
  return m_entries.back().get();
}

// Null without a window or for an index outside 0 to GetCount()-1, so a -1 from GetCurSel gives
// null.
CFtpHostEntry* CFtpHostComboBox::GetEntry(int nIndex) const {
  if (!GetSafeHwnd() || nIndex < 0 || nIndex >= GetCount()) return nullptr;
  return static_cast<CFtpHostEntry*>(GetItemDataPtr(nIndex));
}

// The item's pointer is cleared before the entry is freed, so it never points at freed memory; the
// item text stays for the caller to remove.
void CFtpHostComboBox::DeleteEntry(int nIndex) {
  CFtpHostEntry* pEntry = GetEntry(nIndex);
  if (!pEntry) return;
  SetItemDataPtr(nIndex, nullptr);
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [pEntry](const auto& p) { return p.get() == pEntry; }),
                  m_entries.end());
}

int CFtpHostComboBox::DeleteAllEntries() {
  int n = GetSafeHwnd() ? GetCount() : 0;
  for (int i = 0; i < n; ++i) SetItemDataPtr(i, nullptr);
  m_entries.clear();
  return n;
}

// Returns TRUE only for a whole read; the first host, the newest, is selected whenever any was
// read or salvaged.
BOOL CFtpHostComboBox::LoadHostList() {
  DeleteAllEntries();
  ResetContent();
  const AfxStoreRead read = AfxReadArchiveFile(m_strFilePath, [this](CArchive& ar) { Serialize(ar); });
  if (read == AfxStoreRead::Damaged) SalvageHostList();
  if (GetCount() > 0) SetCurSel(0);
  return read == AfxStoreRead::Whole;
}

// Every host that is whole stays, those after the damage too; the list they
// make replaces the damaged file at once, which is kept aside first.
void CFtpHostComboBox::SalvageHostList() {
  DeleteAllEntries();
  ResetContent();
  std::string bytes;
  // One byte before the text, its 8 characters and the 2-byte count: 11 bytes before the first
  // host.
  const size_t nHeader = 1 + sizeof(kFtpHostFileVersion) - 1 + 2;
  if (AfxReadWholeFile(m_strFilePath, bytes) && bytes.size() >= nHeader &&
      bytes.compare(1, sizeof(kFtpHostFileVersion) - 1, kFtpHostFileVersion) == 0) {
    const size_t nEnd = bytes.size();
    // One host at nPos: its name, the anonymous byte, user and password.
    auto readHost = [&bytes, nEnd](size_t& nPos, CFtpHostEntry& entry, CString& password) {
      // A record fails on a bad host name, an anonymous byte other than 0 or 1, a string running
      // past the end, or a user name holding a control character.
      if (!ArchivedStringAt(bytes, nEnd, nPos, entry.m_strHost) || !LooksLikeHostName(entry.m_strHost) ||
          nPos >= nEnd || static_cast<unsigned char>(bytes[nPos]) > 1)
        return false;
      entry.m_bAnonymous = bytes[nPos++] != 0;
      if (!ArchivedStringAt(bytes, nEnd, nPos, entry.m_strUser) ||
          !ArchivedStringAt(bytes, nEnd, nPos, password))
        return false;
      for (char c : entry.m_strUser.view())
        if (static_cast<unsigned char>(c) < 0x20) return false;
      return true;
    };
    // The probe reads a host into throwaway values and gives its length in bytes, or 0 when no
    // whole host starts at nAt.
    for (size_t nPos : SalvageRecordRun(nHeader, nEnd, [&readHost](size_t nAt) -> size_t {
           size_t nNext = nAt;
           CFtpHostEntry entry;
           CString password;
           return readHost(nNext, entry, password) ? nNext - nAt : 0;
         })) {
      CFtpHostEntry entry;
      CString password;
      // Each position returned is read again, since the probe's values were discarded.
      readHost(nPos, entry, password);
      AddEntry(GetCount(), entry.m_strHost, entry.m_bAnonymous, entry.m_strUser, password);
    }
  }
  // While the flag is set, SaveHostList refuses to write, so the damaged file stays where it is.
  m_bKeepDamagedFile =
      !SetDamagedListAside(m_strFilePath, IDS_FTP_HOSTS_DAMAGED, [this] { return SaveHostList(); });
}

void CFtpHostComboBox::AddEntry(int nIndex, const CString& strHost, BOOL bAnonymous, const CString& strUser,
                                const CString& strStoredPassword) {
  CFtpHostEntry* pEntry = NewEntry();
  pEntry->m_strHost = strHost;
  pEntry->m_bAnonymous = bAnonymous;
  pEntry->m_strUser = strUser;
  pEntry->m_strPassword = strStoredPassword.IsEmpty() ? CString() : FtpUnscramblePassword(strStoredPassword);
  int nInserted = InsertString(nIndex, strHost);
  // The data pointer is attached only when the insertion succeeded.
  if (nInserted >= 0) SetItemDataPtr(nInserted, pEntry);
}

BOOL CFtpHostComboBox::SaveHostList() {
  // A damaged file that could not be kept aside is not replaced.
  if (m_bKeepDamagedFile) return FALSE;
  return AfxWriteArchiveFile(m_strFilePath, [this](CArchive& ar) { Serialize(ar); });
}

void CFtpHostComboBox::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << CString(kFtpHostFileVersion);
    // Past 20 hosts only the first, newest 20 are written. The host written is the item's own
    // text, not the entry's m_strHost.
    int nCount = std::min(GetCount(), kMaxFtpHosts);
    ar << static_cast<WORD>(nCount);
    for (int i = 0; i < nCount; ++i) {
      CFtpHostEntry* pEntry = GetEntry(i);
      CString host;
      GetLBText(i, host);
      ar << host;
      ar << static_cast<BYTE>(pEntry && pEntry->m_bAnonymous ? 1 : 0);
      ar << (pEntry ? pEntry->m_strUser : CString());
      // Passwords are not kept on disk.
      ar << CString();
    }
    return;
  }
  // Reading replaces the list; a file of another version leaves it empty without an error.
  DeleteAllEntries();
  ResetContent();
  CString version;
  ar >> version;
  if (version != kFtpHostFileVersion) return;
  WORD nCount = 0;
  ar >> nCount;
  for (int i = 0; i < nCount; ++i) {
    CString host, user, password;
    BYTE anonymous = 0;
    // Any nonzero anonymous byte counts as anonymous here, while salvage accepts only 0 or 1.
    ar >> host >> anonymous >> user >> password;
    AddEntry(i, host, anonymous != 0, user, password);
  }
  // Bytes after the last host mean the count or a length is damaged.
  BYTE extra = 0;
  if (ar.Read(&extra, 1) != 0) AfxThrowArchiveException(CArchiveException::generic);
}

void CFtpHostComboBox::AddHost(const CString& strHost, BOOL bAnonymous, const CString& strUser,
                               const CString& strPassword) {
  // Hosts match without regard to case. Example: items a, b, c and AddHost("B") move b with its
  // data to the top, giving b, a, c; a host already at index 0 stays as it is; an unknown host
  // goes in at index 0 with the given details. The file is saved in every case.
  int nFound = -1;
  for (int i = 0; i < GetCount() && nFound < 0; ++i) {
    CString text;
    GetLBText(i, text);
    if (text.CompareNoCase(strHost) == 0) nFound = i;
  }
  if (nFound < 0) {
    CFtpHostEntry* pEntry = NewEntry();
    pEntry->m_strHost = strHost;
    pEntry->m_bAnonymous = bAnonymous;
    pEntry->m_strUser = strUser;
    pEntry->m_strPassword = strPassword;
    int nIndex = InsertString(0, strHost);
    if (nIndex >= 0) SetItemDataPtr(nIndex, pEntry);
  } else if (nFound > 0) {
    // The host keeps its stored details.
    CString text;
    GetLBText(nFound, text);
    void* pData = GetItemDataPtr(nFound);
    DeleteString(nFound);
    int nIndex = InsertString(0, text);
    if (nIndex >= 0) SetItemDataPtr(nIndex, pData);
  }
  SaveHostList();
}

BOOL CFtpHostComboBox::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN) return FALSE;
  if (pMsg->wParam == VK_DELETE) {
    int nSel = GetCurSel();
    if (nSel < 0) return FALSE;
    // The entry goes before the string, since DeleteEntry finds it through the item.
    DeleteEntry(nSel);
    DeleteString(nSel);
    if (m_pOwnerDlg) m_pOwnerDlg->ClearFields();
    return TRUE;
  }
  // The clipboard keys are sent to the box itself and consumed; every other key passes on.
  if (IsCtrlDown()) {
    switch (pMsg->wParam) {
      case 'V':
        SendMessage(WM_PASTE);
        return TRUE;
      case 'X':
        SendMessage(WM_CUT);
        return TRUE;
      case 'C':
        SendMessage(WM_COPY);
        return TRUE;
      default:
        break;
    }
  }
  return FALSE;
}
