#include "mail/ui/GetMailDoc.h"

#include <new>
#include <optional>
#include <utility>

#include "mail/store/DatabaseFileMapping.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailFilter.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailFolderTree.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/ServerRefs.h"
#include "mail/store/StoreFiles.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/StoreMessages.h"
#include "net/Dialer.h"
#include "net/MailMessages.h"
#include "net/NetHooks.h"
#include "net/PopStore.h"
#include "platform/core/Archive.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "platform/ui/Wnd.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/ShellStrings.h"
#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(CGetMailDoc, CDocument)

namespace {

const char kNotifierSection[] = "Notifier";
const char kRetrievedKey[] = "MsgRetrievedUndeleted";
const char kNewDBFileKey[] = "NewDBFileUsed";
// The tag of the mailbox's own server folder, and the folders that never
// hold copies of its records.
const char kDatabaseTag[] = "DB";

// The application's path of one of the current mailbox's files; without an
// application (tests, tools) the file beside the mailbox's folder files.
CString MailboxFile(CString CSuiteAppBase::*member, const char* name) {
  if (CSuiteAppBase* pApp = GetSuiteApp(); pApp && !(pApp->*member).IsEmpty()) return pApp->*member;
  return (g_bMailboxInProgramDir ? g_ExeDir : g_MailboxDir) + name;
}

CString MailFoldPath() { return MailboxFile(&CSuiteAppBase::m_strMailFoldFile, "mailfold.bin"); }
CString CriteriaPath() { return MailboxFile(&CSuiteAppBase::m_strCriteriaFile, "criteria.bin"); }

// The dial-up object carries the provider login that the account service
// accepted: every dial-up object is made by the login dialog with it.
BOOL HasServiceLogin(const CDialer& dialer) { return !dialer.m_strUser.IsEmpty(); }

CString WithoutTrailingSeparator(const CString& dir) {
  if (!dir.IsEmpty() && dir[dir.GetLength() - 1] == '/') return dir.Left(dir.GetLength() - 1);
  return dir;
}

bool IsServerFolder(const CMailFolder* pFolder) { return pFolder->IsKindOf(RUNTIME_CLASS(CPopServer)); }

// The names of the folder references of a record, copied: deleting a copy
// changes the record's list.
std::vector<CString> FolderRefNames(const CMailMsg& record) {
  std::vector<CString> names;
  for (int i = 0; i < record.GetFolderRefCount(); ++i) {
    CString name = record.GetFolderRefName(i);
    if (!name.IsEmpty()) names.push_back(name);
  }
  return names;
}

}  // namespace

CGetMailDoc::CGetMailDoc() {
  g_nMsgRetrievedUndeleted =
      static_cast<int>(GetPrivateProfileInt(kNotifierSection, kRetrievedKey, 0, g_ProfileFile));
}

CGetMailDoc::~CGetMailDoc() {
  CloseMailbox();
  CString text;
  text.Format("%d", g_nMsgRetrievedUndeleted);
  WriteIni(kNotifierSection, kRetrievedKey, text);
}

// ---------------------------------------------------------------------------
// Opening and closing

BOOL CGetMailDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  if (!CreateDirectories()) return FALSE;
  // The settings come before the mailbox, which reads whether the provider's
  // mail server is used.
  GetMailSettings().Load();
  if (!OpenMailbox()) return FALSE;
  g_ScratchPath = g_MailboxDir + "scratch.tmp";
  g_ReadMailPath = g_MailboxDir + "readmail.tmp";
  g_SendMailPath = g_MailboxDir + "sendmail.tmp";
  POSITION pos = GetFirstViewPosition();
  if (CView* pView = pos ? GetNextView(pos) : nullptr)
    m_pMailFrame = dynamic_cast<CGetMailMDIChildWnd*>(pView->GetParentFrame());
  SetTitle(AfxLoadString(IDS_MAIL_TITLE) + " - " + g_MailboxName);
  return TRUE;
}

BOOL CGetMailDoc::CreateDirectories() {
  m_strMsgDir = g_MailboxDir + "msg";
  m_strAttachmDir = g_MailboxDir + "attachm";
  return MakeMailboxDirectories();
}

BOOL CGetMailDoc::MakeMailboxDirectories() {
  if (g_MailboxDir.IsEmpty()) return FALSE;
  const CString dirs[] = {g_ExeDir + "Mailbox", WithoutTrailingSeparator(g_MailboxDir), g_MailboxDir + "msg",
                          g_MailboxDir + "attachm"};
  for (const CString& dir : dirs) {
    if (AfxDirectoryExists(dir) || AfxCreateDirectory(dir)) continue;
    CString text;
    AfxFormatString1(text, IDS_CANNOT_CREATE_DIRECTORY, dir);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  return TRUE;
}

BOOL CGetMailDoc::OpenMailbox() {
  CString path = MailFoldPath();
  BOOL existed = StoreFileExists(path);
  m_pTree = std::make_unique<CMailFolderTree>();
  MailStoreResult loaded;
  BOOL bLoaded = m_pTree->Load(path, loaded);
  TellMailStoreResult(loaded);
  if (!bLoaded) {
    // A missing file that could not be made has been reported already.
    if (existed && loaded.Ok()) {
      CString text;
      AfxFormatString1(text, IDS_MAIL_CANNOT_READ_FOLDER_LIST, path);
      AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    }
    return FALSE;
  }
  CString criteria = CriteriaPath();
  if (StoreFileExists(criteria)) LoadCriteria(criteria);

  CDialer* pDialer = NetGetDialer();
  if (GetMailSettings().m_nUseProviderServer && pDialer && HasServiceLogin(*pDialer) &&
      !m_pTree->servers.IsEmpty()) {
    auto* pNode = static_cast<CPopServerName*>(m_pTree->servers.GetHead());
    pNode->user = pDialer->m_strUser;
    pNode->host = g_PopHost;
    pNode->password = pDialer->m_strPassword;
  }
  if (!CreateFolders()) return FALSE;
  // The filters' folders are known now: one that would fill Outbox or a
  // folder that is gone is turned off, and the user told.
  MailStoreResult turnedOff;
  TurnOffUnusableFilters(*this, turnedOff);
  TellMailStoreResult(turnedOff);
  SetServerMessageSink(this);
  SetMailFilterDocument(this);
  if (m_pPopServer) {
    m_pPopServer->Load();
    if (GetNewDBFileUsed() == 1) {
      RebuildServerRefs();
      SetNewDBFileUsed(0);
    }
  }
  return TRUE;
}

BOOL CGetMailDoc::AddFolder(CMailFolder* pFolder) {
  for (const auto& folder : m_folders)
    if (folder->GetName() == pFolder->GetName()) {
      TRACE("mailfold.bin names the folder %s twice; the second is left out\n", pFolder->GetName().c_str());
      return FALSE;
    }
  m_folders.emplace_back(pFolder);
  return TRUE;
}

BOOL CGetMailDoc::CreateFolders() {
  for (POSITION pos = m_pTree->servers.GetHeadPosition(); pos;) {
    auto* pNode = static_cast<CPopServerName*>(m_pTree->servers.GetNext(pos));
    std::unique_ptr<CPopServer> server(new (std::nothrow) CPopServer(*pNode));
    if (!server) return FALSE;
    CPopServer* pServer = server.get();
    if (!AddFolder(server.get())) continue;
    server.release();
    if (!m_pPopServer && pNode->tag.CompareNoCase(kDatabaseTag) == 0) {
      SetCurrentPopServer(pServer);
      CDatabaseFileMapping mapping;
      CString inbox = mapping.GetInboxFile();
      pServer->SetFile(inbox);
      pNode->file = inbox;
    }
  }

  struct Standard {
    const char* name;
    CFolder* CGetMailDoc::*member;
  };
  static const Standard kStandard[] = {{"INBOX", &CGetMailDoc::m_pInbox},
                                       {"SENTMSG", &CGetMailDoc::m_pSentMsg},
                                       {"OUTBOX", &CGetMailDoc::m_pOutbox},
                                       {"TRASH", &CGetMailDoc::m_pTrash}};
  for (POSITION pos = m_pTree->folders.GetHeadPosition(); pos;) {
    auto* pNode = static_cast<CFolderName*>(m_pTree->folders.GetNext(pos));
    std::unique_ptr<CFolder> folder(new (std::nothrow) CFolder(pNode->name, pNode->file));
    if (!folder) {
      AfxMessageBox(IDS_MAIL_CANNOT_CREATE_FOLDER);
      return FALSE;
    }
    CFolder* pFolder = folder.get();
    if (!AddFolder(folder.get())) continue;
    folder.release();
    for (const Standard& standard : kStandard)
      if (pNode->name.CompareNoCase(standard.name) == 0) this->*standard.member = pFolder;
  }
  m_pSending = std::make_unique<CFolder>();

  const std::pair<CFolder*, UINT> kMissing[] = {{m_pInbox, IDS_MAIL_NO_INBOX_FOLDER},
                                                {m_pSentMsg, IDS_MAIL_NO_SENTMSG_FOLDER},
                                                {m_pOutbox, IDS_MAIL_NO_OUTBOX_FOLDER},
                                                {m_pTrash, IDS_MAIL_NO_TRASH_FOLDER}};
  for (const auto& [pFolder, nId] : kMissing)
    if (!pFolder) AfxMessageBox(nId, MB_OK | MB_ICONINFORMATION);
  return TRUE;
}

void CGetMailDoc::CloseMailbox() {
  CString path = MailFoldPath();
  if (m_folders.empty() && !m_pTree) return;
  if (!StoreFileExists(path)) {
    FreeMailbox();
    return;
  }
  BeginWaitCursor();
  if (m_pPopServer && GetNewDBFileUsed() == 1) {
    // The account changed while the window was open: no local copy may
    // keep pointing at the old server's records.
    CStringList ids(10);
    GetServerMessageIds(ids);
    ClearServerRefs(ids, nullptr);
  }
  // The folder setup dialog may have changed mailfold.bin since the open.
  // When it cannot be read, the folders are checked against the tree of the
  // open and the damaged file is not replaced; a damaged one is reported
  // (and kept aside) where it is opened, not here again.
  CMailFolderTree fresh;
  MailStoreResult freshResult;
  BOOL bFresh = fresh.LoadIfExists(path, freshResult, FALSE);
  TellMailStoreResult(freshResult);
  const CMailFolderTree* pReference = bFresh ? &fresh : m_pTree.get();
  for (const auto& folder : m_folders) {
    if (!bFresh) break;
    if (CFolderName* pNode = fresh.FindFolder(folder->GetName())) {
      CFolderName* pOld = m_pTree ? m_pTree->FindFolder(folder->GetName()) : nullptr;
      pNode->newMail = pOld ? pOld->newMail : 0;
    }
  }
  // The server folders last: purging the messages marked deleted from the
  // other folders updates their records.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& folder : m_folders) {
      if (IsServerFolder(folder.get()) != (pass == 1)) continue;
      BOOL bInTree = pReference && pReference->FindFolder(folder->GetName()) != nullptr;
      if ((folder->IsModified() && bInTree) || folder->GetName() == kDatabaseTag) folder->Save();
    }
  }
  if (bFresh) {
    MailStoreResult saved;
    fresh.Save(path, saved);
    TellMailStoreResult(saved);
  }
  FreeMailbox();
  EndWaitCursor();
}

void CGetMailDoc::FreeMailbox() {
  if (GetServerMessageSink() == this) SetServerMessageSink(nullptr);
  if (GetMailFilterDocument() == this) SetMailFilterDocument(nullptr);
  // A running client whose window is the folder pane is told it has gone;
  // any other (the pane has gone) goes with its folder.
  CWnd* pPane = dynamic_cast<CWnd*>(GetFolderPane());
  for (const auto& folder : m_folders) {
    if (!IsServerFolder(folder.get())) continue;
    auto* pServer = static_cast<CPopServer*>(folder.get());
    CPop3Client* pClient = GetPopClient(pServer);
    if (pClient && pPane && pClient->GetRequest() && pClient->GetRequest()->window == pPane)
      ClosePopClient(pServer);
  }
  m_startedServers.clear();
  m_nNextServer = 0;
  m_pRefKeeper.reset();
  m_pPopServer = nullptr;
  m_pInbox = m_pSentMsg = m_pOutbox = m_pTrash = nullptr;
  m_folders.clear();
  RemoveAllCriteria();
  m_pTree.reset();
  m_pSending.reset();
}

BOOL CGetMailDoc::StopPopSessions() {
  for (CPopServer* pServer : m_startedServers) {
    // A deletion job the filters started on the same folder reports for
    // itself; only the new-mail job's client ends here.
    CPop3Client* pClient = GetPopClient(pServer);
    if (pClient && pClient->GetJob() == CPop3Client::jobNewMail) ClosePopClient(pServer);
  }
  m_startedServers.clear();
  return TRUE;
}

// ---------------------------------------------------------------------------
// The new-mail job

BOOL CGetMailDoc::GetNewMail(CMailFolderPane* pPane, BOOL bRestart) {
  return StartNewMail(pPane, bRestart) == NewMailStart::Started;
}

NewMailStart CGetMailDoc::StartNewMail(CMailFolderPane* pPane, BOOL bRestart) {
  SetStatusText(AfxLoadString(IDS_MAIL_GETTING_NEW_MAIL), 0);
  if (RefuseWithoutServer()) return NewMailStart::NoServer;
  if (bRestart) {
    m_nNextServer = 0;
    m_startedServers.clear();
  }
  CPopServer* pServer = nullptr;
  while (!pServer && m_nNextServer < m_folders.size()) {
    CMailFolder* pFolder = m_folders[m_nNextServer++].get();
    if (IsServerFolder(pFolder)) pServer = static_cast<CPopServer*>(pFolder);
  }
  if (!pServer) return NewMailStart::NoMoreFolders;
  SetCurrentPopServer(pServer);
  // Busy already while the login is awaited: no other job starts on the
  // server folder meanwhile, to be ended by this one's start.
  SetBusy(1);
  // The pane's window is the mail window's: this document closes with it.
  auto* pPaneWnd = dynamic_cast<CWnd*>(pPane);
  std::optional<CLoginWait> wait;
  if (pPaneWnd && pPaneWnd->m_hWnd) wait.emplace(*pPaneWnd);
  const BOOL bConnected = NetEnsureConnected();
  if (wait && wait->WindowClosed()) return NewMailStart::Closed;
  if (!bConnected) return NewMailStart::NotConnected;
  const CMailSettings& settings = GetMailSettings();
  if (settings.m_nUseProviderServer) {
    pServer->host = g_PopHost;
    pServer->user = g_MailboxLogin;
    pServer->password = g_MailboxPassword;
  }
  // Nothing of an earlier job is kept when the messages leave the server;
  // but a message that job stored and never filed (the program ended
  // first, perhaps after the server had deleted it) is filed now, as that
  // job would have: the server folder may hold its only copy.
  if (settings.m_nAfterDownload == 0) {
    CMailFilter filter(pServer);
    filter.SetDeletedFromServer(TRUE);
    filter.SetWholeMessagesOnly(TRUE);
    filter.Run();
    pServer->DeleteAll();
  }
  CStringList ids(10);
  const BOOL bStarted = pPane && pPane->StartPopSession(pServer, CPop3Client::jobNewMail, &ids);
  if (wait && wait->WindowClosed()) return NewMailStart::Closed;
  if (!bStarted) {
    SetBusy(0);
    return NewMailStart::StartFailed;
  }
  m_startedServers.push_back(pServer);
  return NewMailStart::Started;
}

// ---------------------------------------------------------------------------
// Filters

void CGetMailDoc::Serialize(CArchive& ar) { m_criteria.Serialize(ar); }

BOOL CGetMailDoc::LoadCriteria(const char* path) {
  MailStoreResult result;
  BOOL bLoaded = m_criteria.LoadCriteria(path, result);
  TellMailStoreResult(result);
  return bLoaded;
}

BOOL CGetMailDoc::SaveCriteria(const char* path) {
  MailStoreResult result;
  BOOL bSaved = m_criteria.SaveCriteria(path, result);
  TellMailStoreResult(result);
  return bSaved;
}

void CGetMailDoc::AddCriteria(CCriteria* pCriteria) { m_criteria.AddCriteria(pCriteria); }

int CGetMailDoc::GetCriteriaCount() { return m_criteria.GetCriteriaCount(); }

CCriteria* CGetMailDoc::GetCriteriaAt(int i) { return m_criteria.GetCriteriaAt(i); }

void CGetMailDoc::RemoveAllCriteria() { m_criteria.RemoveAllCriteria(); }

// ---------------------------------------------------------------------------
// Lookups and accessors

CMailFolder* CGetMailDoc::FindFolder(const char* name) {
  for (const auto& folder : m_folders)
    if (folder->GetName().CompareNoCase(name) == 0) return folder.get();
  return nullptr;
}

void CGetMailDoc::GetFolders(std::vector<CMailFolder*>& folders) {
  folders.clear();
  for (const auto& folder : m_folders) folders.push_back(folder.get());
}

void CGetMailDoc::SetStatusText(const char* text, int flag) {
  if (m_pMailFrame) m_pMailFrame->SendMessage(WM_MAIL_STATUSTEXT, flag, reinterpret_cast<LPARAM>(text));
}

CMailFolderPane* CGetMailDoc::GetFolderPane() {
  for (POSITION pos = GetFirstViewPosition(); pos;)
    if (auto* pPane = dynamic_cast<CMailFolderPane*>(GetNextView(pos))) return pPane;
  return nullptr;
}

int CGetMailDoc::GetNewDBFileUsed() {
  return static_cast<int>(GetPrivateProfileInt(GetCurrentMailboxSection(), kNewDBFileKey, 0, g_ProfileFile));
}

void CGetMailDoc::SetNewDBFileUsed(int nUsed) {
  CString text;
  text.Format("%d", nUsed);
  WriteIni(GetCurrentMailboxSection(), kNewDBFileKey, text);
}

void CGetMailDoc::SetBusy(int nBusy) {
  if (m_pMailFrame) m_pMailFrame->SetBusy(nBusy);
}

void CGetMailDoc::SetCurrentPopServer(CPopServer* pServer) {
  m_pPopServer = pServer;
  m_pRefKeeper = std::make_unique<CServerRefKeeper>(pServer);
}

BOOL CGetMailDoc::RefuseWithoutServer() {
  if (m_pPopServer) return FALSE;
  AfxMessageBox(IDS_MAIL_NO_MAIL_SERVER, MB_OK | MB_ICONEXCLAMATION);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Server references

void CGetMailDoc::OnServerMessageCopied(CMailMsg* pMsg, CMailFolder* pDest) {
  if (m_pRefKeeper) m_pRefKeeper->OnServerMessageCopied(pMsg, pDest);
}

void CGetMailDoc::OnServerMessageMoved(CMailMsg* pMsg, CMailFolder* pSource, CMailFolder* pDest) {
  if (m_pRefKeeper) m_pRefKeeper->OnServerMessageMoved(pMsg, pSource, pDest);
}

void CGetMailDoc::OnServerMessageDeleted(CMailMsg* pMsg, CMailFolder* pFolder) {
  if (m_pRefKeeper) m_pRefKeeper->OnServerMessageDeleted(pMsg, pFolder);
}

void CGetMailDoc::ClearServerRefs(CStringList& ids, CMailFolder* pFolder) {
  if (!m_pPopServer) return;
  m_pPopServer->LoadIfNeeded();
  for (POSITION pos = ids.GetHeadPosition(); pos;) {
    const CString& id = ids.GetNext(pos);
    if (CMailMsg* pRecord = m_pPopServer->FindMessage(id)) {
      for (const CString& name : FolderRefNames(*pRecord)) {
        CMailFolder* pCopyFolder = FindFolder(name);
        if (!pCopyFolder) continue;
        pCopyFolder->LoadIfNeeded();
        if (CMailMsg* pCopy = pCopyFolder->FindMessage(id)) {
          pCopy->SetServerRef(0);
          pCopyFolder->SetModified(1);
        }
      }
    } else if (pFolder) {
      pFolder->LoadIfNeeded();
      if (CMailMsg* pCopy = pFolder->FindMessage(id)) {
        pCopy->SetServerRef(0);
        pFolder->SetModified(1);
      }
    }
  }
}

BOOL CGetMailDoc::DeleteFromServer(CStringList& ids, CMailFolder* pFolder) {
  if (RefuseWithoutServer()) {
    SetBusy(0);
    return FALSE;
  }
  ClearServerRefs(ids, pFolder);
  m_pPopServer->MarkForServerDelete(ids);
  CMailFolderPane* pPane = GetFolderPane();
  if (pPane) pPane->SetPopFolder(m_pPopServer);
  return StartDeleteJob(pPane, ids);
}

void CGetMailDoc::DeleteLocalCopy(CMailFolder* pFolder, CMailMsg* pMsg, CMessageListView* pList) {
  if (pList) {
    CStringList one(10);
    one.AddTail(pMsg->id);
    pList->SetNextCurrentMessage(pFolder, one);
  }
  pFolder->DeleteMessage(pMsg);
  pFolder->SetModified(1);
}

BOOL CGetMailDoc::DeleteFromServerAndFolders(CStringList& ids, CMailFolder* pFolder) {
  if (RefuseWithoutServer()) {
    SetBusy(0);
    return FALSE;
  }
  m_pPopServer->LoadIfNeeded();
  CMailFolderPane* pPane = GetFolderPane();
  auto* pList = dynamic_cast<CMessageListView*>(pPane);
  for (POSITION pos = ids.GetHeadPosition(); pos;) {
    CString id = ids.GetNext(pos);
    CMailMsg* pRecord = m_pPopServer->FindMessage(id);
    if (!pRecord) {
      if (!pFolder) continue;
      pFolder->LoadIfNeeded();
      if (CMailMsg* pMsg = pFolder->FindMessage(id)) DeleteLocalCopy(pFolder, pMsg, pList);
      continue;
    }
    for (const CString& name : FolderRefNames(*pRecord)) {
      CMailFolder* pCopyFolder = FindFolder(name);
      if (!pCopyFolder || pCopyFolder == m_pPopServer) continue;
      pCopyFolder->LoadIfNeeded();
      if (CMailMsg* pMsg = pCopyFolder->FindMessage(id)) DeleteLocalCopy(pCopyFolder, pMsg, pList);
    }
  }
  if (ids.IsEmpty()) {
    SetBusy(0);
    return FALSE;
  }
  m_pPopServer->MarkForServerDelete(ids);
  if (pPane) pPane->SetPopFolder(m_pPopServer);
  if (pList) pList->RefreshMessageList(FALSE);
  return StartDeleteJob(pPane, ids);
}

BOOL CGetMailDoc::StartDeleteJob(CMailFolderPane* pPane, CStringList& ids) {
  // The connect may wait for the login; the Mail window may close
  // meanwhile, and this document with it.
  auto* pPaneWnd = dynamic_cast<CWnd*>(pPane);
  std::optional<CLoginWait> wait;
  if (pPaneWnd && pPaneWnd->m_hWnd) wait.emplace(*pPaneWnd);
  const BOOL bStarted = pPane && pPane->StartPopSession(m_pPopServer, CPop3Client::jobDelete, &ids);
  if (wait && wait->WindowClosed()) return FALSE;
  if (bStarted) return TRUE;
  EndFailedDeleteStart();
  return FALSE;
}

void CGetMailDoc::EndFailedDeleteStart() {
  // As when the job fails: the records keep nothing to delete later, and
  // the reader is not busy.
  m_pPopServer->ClearServerDeleteMarks();
  SetBusy(0);
}

void CGetMailDoc::RebuildServerRefs() {
  if (!m_pPopServer) return;
  m_pPopServer->LoadIfNeeded();
  std::vector<CMailFolder*> searched;
  for (const auto& folder : m_folders) {
    const CString& name = folder->GetName();
    if (name.CompareNoCase("SentMsg") == 0 || name.CompareNoCase("Outbox") == 0 ||
        name.CompareNoCase(kDatabaseTag) == 0)
      continue;
    folder->LoadIfNeeded();
    searched.push_back(folder.get());
  }
  CStringList orphans(10);
  int pos = m_pPopServer->GetFirstMsgPos();
  while (CMailMsg* pRecord = m_pPopServer->GetNextMsg(pos)) {
    pRecord->filtered = 0;
    pRecord->RemoveAllFolderRefs();
    // Each folder's id map finds the copy at once, however many messages
    // the folders hold.
    for (CMailFolder* pFolder : searched) {
      CMailMsg* pCopy = pFolder->FindMessage(pRecord->id);
      if (!pCopy) continue;
      pRecord->AddFolderRef(pFolder->GetName());
      pCopy->SetServerRef(1);
      pFolder->SetModified(1);
    }
    if (pRecord->GetFolderRefCount() == 0) orphans.AddTail(pRecord->id);
  }
  m_pPopServer->SetModified(1);
  if (!orphans.IsEmpty()) m_pPopServer->DeleteMessages(orphans);
}

void CGetMailDoc::GetServerMessageIds(CStringList& ids) {
  ids.RemoveAll();
  if (!m_pPopServer) return;
  int pos = m_pPopServer->GetFirstMsgPos();
  while (CMailMsg* pRecord = m_pPopServer->GetNextMsg(pos)) ids.AddTail(pRecord->id);
}
