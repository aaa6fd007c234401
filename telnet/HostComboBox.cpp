#include "telnet/HostComboBox.h"

#include <cstdlib>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StoreFile.h"
#include "shell/Globals.h"
#include "shell/RecordSalvage.h"
#include "telnet/TelnetMDIChildWnd.h"
#include "telnet/TelnetStrings.h"

CHostComboBox::CHostComboBox() : m_strHostFile(g_ExeDir + "telnet.hst") {}

BOOL CHostComboBox::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_LBUTTONDOWN) {
    SetFocus();
    return FALSE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) return OnEnter();
  return CComboBox::PreTranslateMessage(pMsg);
}

BOOL SplitHostPort(const CString& text, CString& host, int& nPort) {
  host = text;
  nPort = 0;
  int nColon = text.Find(':');
  if (nColon < 0 || text.Find(':', nColon + 1) >= 0) return TRUE;
  CString port = text.Mid(nColon + 1);
  host = text.Left(nColon);
  if (port.IsEmpty() || port.GetLength() > 5 ||
      port.SpanIncluding("0123456789").GetLength() != port.GetLength())
    return FALSE;
  nPort = std::atoi(port);
  return nPort >= 1 && nPort <= 65535;
}

// The text in the edit field is what was typed: the field does not complete
// it from the list.
BOOL CHostComboBox::OnEnter() {
  GetWindowText(m_strCurrent);
  if (m_strCurrent.IsEmpty()) return TRUE;
  // The frame may go while it asks questions; the text is copied first.
  CString text = m_strCurrent;
  CString host;
  int nPort = 0;
  // A text whose port is not one stays out of the history; the frame says
  // why.
  if (SplitHostPort(text, host, nPort)) EnterHost(text);
  return m_pOwner ? m_pOwner->ConnectToHost(text) : TRUE;
}

void CHostComboBox::EnterHost(const CString& host) {
  int nFound = FindStringExact(-1, host);
  if (nFound == 0) return;
  if (nFound == CB_ERR) {
    InsertString(0, host);
    if (GetCount() > maxHosts) DeleteString(GetCount() - 1);
  } else {
    DeleteString(nFound);
    InsertString(0, host);
  }
  Save();
  SetWindowText(host);
}

BOOL CHostComboBox::Load() {
  ResetContent();
  SetWindowText("");
  m_strCurrent.Empty();
  AfxStoreRead read = AfxReadArchiveFile(m_strHostFile, [this](CArchive& ar) { Serialize(ar); });
  if (read != AfxStoreRead::Damaged) return read == AfxStoreRead::Whole;
  // Every host that is whole stays, those after the damage too; the list
  // they make replaces the damaged file at once, which is kept aside first.
  ResetContent();
  std::string bytes;
  if (AfxReadWholeFile(m_strHostFile, bytes) && bytes.size() >= 2) {
    for (size_t nPos : SalvageRecordRun(2, bytes.size(), [&bytes](size_t nAt) -> size_t {
           size_t nNext = nAt;
           CString host;
           return ArchivedStringAt(bytes, bytes.size(), nNext, host) && LooksLikeHostName(host) ? nNext - nAt
                                                                                                : 0;
         })) {
      CString host;
      ArchivedStringAt(bytes, bytes.size(), nPos, host);
      AddString(host);
    }
  }
  m_bKeepDamagedFile =
      !SetDamagedListAside(m_strHostFile, IDS_TELNET_HOSTS_DAMAGED, [this] { return Save(); });
  return FALSE;
}

BOOL CHostComboBox::Save() {
  // A damaged file that could not be kept aside is not replaced.
  if (m_bKeepDamagedFile) return FALSE;
  return AfxWriteArchiveFile(m_strHostFile, [this](CArchive& ar) { Serialize(ar); });
}

void CHostComboBox::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    WORD nCount = static_cast<WORD>(GetCount());
    ar << nCount;
    for (int i = 0; i < nCount; ++i) {
      CString host;
      GetLBText(i, host);
      ar << host;
    }
    return;
  }
  WORD nCount = 0;
  ar >> nCount;
  for (WORD i = 0; i < nCount; ++i) {
    CString host;
    ar >> host;
    AddString(host);
  }
  // Bytes after the last host mean the count or a length is damaged.
  BYTE extra = 0;
  if (ar.Read(&extra, 1) != 0) AfxThrowArchiveException(CArchiveException::generic);
  if (nCount != 0) {
    SetCurSel(0);
    GetLBText(0, m_strCurrent);
  }
}
