/*
 * Keeps the launch bar's list of entries: the built-in applets of the table below, and external
 * applications stored as subkeys under one registry root, each with an Index that orders the bar.
 * InitApplications makes an entry per applet. LoadApplicationList merges, orders and trims those
 * entries against the registry, and BuildAppletMenuItems then makes the Internet menu's applet
 * items from the per-row show flags that loading set. SaveApplicationList writes the list back,
 * touching only changed values, and removes keys of entries no longer listed unless loading kept
 * them. Applet buttons and menu items are forwarded to the main frame as the applet's own command,
 * and RebuildInternetMenu lists applets first, then external entries after one separator.
 */
#include "app/AppLaunchBar.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/MainFrame.h"
#include "app/SuiteApp.h"
#include "app/ToolbarDlg.h"
#include "controls/TooltipsButton.h"
#include "platform/core/Registry.h"
#include "platform/core/StringTable.h"
#include "platform/core/WinError.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/RegistryKey.h"
#include "shell/ShellStrings.h"

namespace {

// The applet table: the command each applet sends to the main frame, its
// string ("description\nmenu text"), and its large (32 x 32) and small
// (16 x 16) pictures (resources/icons/<id>.*).
struct AppletRow {
  // Sent as WM_COMMAND to the main frame; it is also how InitApplications recognises the
  // message-of-the-day row, which starts without a menu item.
  UINT nCommand;
  // Split by GetAppletStrings at its first newline; the menu text with '&' removed is the applet's
  // name, which is also its registry key name.
  UINT nIDString;
  UINT nLargePicture;
  UINT nSmallPicture;
};

// A row's index is the applet number minus one: entries store m_nAppletNumber as row + 1, with 0
// meaning an external application.
constexpr AppletRow kApplets[CAppLaunchBar::kAppletCount] = {
    {ID_MESSAGE_OF_THE_DAY, IDS_APPLET_MOTD, 258, 232}, {ID_INTERNET_EMAIL, IDS_APPLET_EMAIL, 252, 233},
    {ID_INTERNET_NEWS, IDS_APPLET_NEWS, 251, 236},      {ID_INTERNET_FTP, IDS_APPLET_FTP, 254, 238},
    {ID_INTERNET_IRC, IDS_APPLET_IRC, 253, 241},        {ID_INTERNET_TELNET, IDS_APPLET_TELNET, 250, 239},
};

// A registry value read as the registry key wrapper reads it (a 260-byte
// buffer, text to the first zero byte), telling a missing value from one
// that could not be read.
enum class ReadStatus { Ok, Missing, Unreadable };

// ERROR_FILE_NOT_FOUND from either the open or the query gives Missing. Any other error, including
// a value too long for the buffer, gives Unreadable. The value's type is neither asked for nor
// checked.
ReadStatus ReadString(HKEY hRoot, const char* pszKey, const char* pszValue, CString& rText) {
  HKEY hKey = nullptr;
  LONG lOpen = RegOpenKeyEx(hRoot, pszKey, 0, KEY_READ, &hKey);
  if (lOpen == ERROR_FILE_NOT_FOUND) return ReadStatus::Missing;
  if (lOpen != ERROR_SUCCESS) return ReadStatus::Unreadable;
  char buffer[260] = {};
  DWORD dwSize = sizeof buffer;
  LONG lResult = RegQueryValueEx(hKey, pszValue, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &dwSize);
  RegCloseKey(hKey);
  if (lResult == ERROR_FILE_NOT_FOUND) return ReadStatus::Missing;
  if (lResult != ERROR_SUCCESS) return ReadStatus::Unreadable;
  // strnlen stops at 260, so data without a terminating zero stays bounded by the buffer.
  rText = CString(buffer, static_cast<int>(strnlen(buffer, sizeof buffer)));
  return ReadStatus::Ok;
}

// Reads the value into rText (empty when missing); FALSE when it could not
// be read.
BOOL ReadOptional(HKEY hRoot, const CString& strKey, const char* pszValue, CString& rText) {
  // Emptied first, so a missing value leaves an empty string rather than rText's old contents.
  rText.Empty();
  return ReadString(hRoot, strKey, pszValue, rText) != ReadStatus::Unreadable;
}

// TRUE when the key already holds the value with this type and data.
BOOL HoldsValue(const CString& strKey, const char* pszValue, DWORD dwType, const void* pData, DWORD cbData) {
  HKEY hKey = nullptr;
  // A key that cannot be opened counts as not holding the value, so the caller writes it.
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, strKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return FALSE;
  // One byte more than the expected size, so a stored value that is longer comes back with a
  // larger size or as an error, and never matches.
  std::vector<BYTE> stored(cbData + 1);
  DWORD dwStoredType = 0;
  DWORD cbStored = static_cast<DWORD>(stored.size());
  LONG lResult = RegQueryValueEx(hKey, pszValue, nullptr, &dwStoredType, stored.data(), &cbStored);
  RegCloseKey(hKey);
  return lResult == ERROR_SUCCESS && dwStoredType == dwType && cbStored == cbData &&
         std::memcmp(stored.data(), pData, cbData) == 0;
}

// Writes a value unless the key holds it already: a save that changes
// nothing writes nothing.
void StoreText(CRegistryKey& reg, const CString& strKey, const char* pszValue, const CString& text) {
  // The size counts the terminating zero, because REG_SZ data is stored with it: the text "abc" is
  // compared as 4 bytes.
  if (!HoldsValue(strKey, pszValue, REG_SZ, text.c_str(), static_cast<DWORD>(text.GetLength() + 1)))
    reg.SetValue(strKey, pszValue, text);
}

void StoreNumber(CRegistryKey& reg, const CString& strKey, const char* pszValue, DWORD dwValue) {
  if (!HoldsValue(strKey, pszValue, REG_DWORD, &dwValue, sizeof dwValue))
    reg.SetValue(strKey, pszValue, dwValue);
}

// Position of the first double quote at or after nStart, or -1.
int FindQuote(const CString& text, int nStart) {
  for (int i = nStart; i < text.GetLength(); ++i)
    if (text[i] == '"') return i;
  return -1;
}

}  // namespace

// Applet entries.

IMPLEMENT_DYNAMIC(CQVButtonProperties, CObject)

CQVButtonProperties::CQVButtonProperties(const CQVButtonProperties& other) : CApplicationInfo() {
  // The base is default-constructed, so base members not copied here, such as m_pButton, start at
  // their defaults rather than at the other entry's values.
  m_strApplicationPath = other.m_strApplicationPath;
  m_strApplicationParameter = other.m_strApplicationParameter;
  m_strWorkingDirectory = other.m_strWorkingDirectory;
  m_strDescription = other.m_strDescription;
  m_strMenuItem = other.m_strMenuItem;
  m_strName = other.m_strName;
  m_strIconFile = other.m_strIconFile;
  m_nIconIndex = other.m_nIconIndex;
  m_nAppletNumber = other.m_nAppletNumber;
}

int CQVButtonProperties::Launch(CLaunchBar* pBar) {
  // Applet numbers start at 1, so an external entry's 0 becomes row -1 and sends nothing. The
  // return value is 0 in every case.
  int nRow = m_nAppletNumber - 1;
  CFrameWnd* pFrame = pBar ? pBar->GetFrame() : nullptr;
  if (pFrame && nRow >= 0 && nRow < CAppLaunchBar::kAppletCount)
    pFrame->SendMessage(WM_COMMAND, CAppLaunchBar::GetAppletCommand(nRow), 0);
  return 0;
}

// The bar.

CAppLaunchBar::CAppLaunchBar() = default;

CAppLaunchBar::~CAppLaunchBar() { DeleteAppletMenuItems(); }

void CAppLaunchBar::DeleteAppletMenuItems() {
  // The array holds owning pointers to CAppletMenuItem. They are deleted and the array emptied, so
  // BuildAppletMenuItems can call this before refilling it.
  for (int i = 0; i < m_arrAppletMenuItems.GetSize(); ++i)
    delete static_cast<CAppletMenuItem*>(m_arrAppletMenuItems[i]);
  m_arrAppletMenuItems.RemoveAll();
}

// The root key of the list: three loaded strings joined with no separator added between them.
CString CAppLaunchBar::GetRegistryRoot() {
  return AfxLoadString(IDS_REGISTRY_ROOT) + AfxLoadString(IDS_BASE_VERSION) +
         AfxLoadString(IDS_REGISTRY_TOOLBAR);
}

// nRow must be a valid table row; it is not checked. For the string "Xyz\n&Abc" the description is
// "Xyz", the menu text "&Abc" and the name "Abc". Without a newline, all three are the whole
// string with '&' included.
void CAppLaunchBar::GetAppletStrings(int nRow, CString& rDescription, CString& rMenuText, CString& rName) {
  CString text = AfxLoadString(kApplets[nRow].nIDString);
  int n = text.Find('\n');
  if (n < 0) {
    rDescription = rMenuText = rName = text;
    return;
  }
  rDescription = text.Left(n);
  rMenuText = text.Mid(n + 1);
  rName = rMenuText;
  rName.Remove('&');
}

// Gives 0 for a row outside the table, so callers can pass an applet number minus one without
// checking it.
UINT CAppLaunchBar::GetAppletCommand(int nRow) {
  return nRow >= 0 && nRow < kAppletCount ? kApplets[nRow].nCommand : 0;
}

int CAppLaunchBar::FindAppletIndexByName(const char* pszName) {
  for (int nRow = 0; nRow < kAppletCount; ++nRow) {
    CString description, menuText, name;
    GetAppletStrings(nRow, description, menuText, name);
    // Case-insensitive, so a registry key whose name differs only in case still matches its
    // applet.
    if (name.CompareNoCase(pszName) == 0) return nRow;
  }
  return -1;
}

// Returns the menu text, not the description. It picks the first applet whose string, with '&'
// removed, contains pszName case-sensitively anywhere, the description included, and returns the
// part after the first newline with '&' kept and leading spaces trimmed. With no newline, Find
// gives -1, so Mid(0) returns the whole string.
CString FindAppletDescription(const char* pszName) {
  for (const AppletRow& row : kApplets) {
    CString text = AfxLoadString(row.nIDString);
    CString plain = text;
    plain.Remove('&');
    if (plain.Find(pszName) < 0) continue;
    CString menuText = text.Mid(text.Find('\n') + 1);
    menuText.TrimLeft(' ');
    return menuText;
  }
  return CString();
}

CApplicationInfo* CAppLaunchBar::FindEntryByName(const char* pszName) const {
  POSITION pos = m_listEntries.GetHeadPosition();
  while (pos) {
    auto* pEntry = static_cast<CApplicationInfo*>(m_listEntries.GetNext(pos));
    // Returns the first entry whose name matches case-insensitively, applet or external, or null
    // when none does.
    if (pEntry->m_strName.CompareNoCase(pszName) == 0) return pEntry;
  }
  return nullptr;
}

const CAppletMenuItem* CAppLaunchBar::GetAppletMenuItem(int i) const {
  return i >= 0 && i < m_arrAppletMenuItems.GetSize() ? static_cast<CAppletMenuItem*>(m_arrAppletMenuItems[i])
                                                      : nullptr;
}

BOOL CAppLaunchBar::CreateBar(CMainFrame* pFrame) {
  m_pMainFrame = pFrame;
  // The program's directory, without its closing separator.
  CString dir = g_ExeDir;
  while (dir.GetLength() > 1 && dir.Right(1) == "/") dir = dir.Left(dir.GetLength() - 1);
  TRACE("Exe Dir = %s\n", dir.c_str());
  return Create(dir, pFrame, pFrame, ID_LAUNCH_APP_FIRST, ID_LAUNCH_LAST, 3, ID_LAUNCH_BAR,
                WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM);
}

BOOL CAppLaunchBar::InitApplications() {
  for (int nRow = 0; nRow < kAppletCount; ++nRow) {
    // These are the defaults before the registry is read: every button is shown, and every menu
    // item except the message of the day's. LoadEntry may change both flags per applet.
    m_bShowButton[nRow] = TRUE;
    m_bShowMenu[nRow] = kApplets[nRow].nCommand != ID_MESSAGE_OF_THE_DAY;
  }
  for (int nRow = 0; nRow < kAppletCount; ++nRow) {
    // Every row was just marked shown, so each applet gets an entry here.
    if (!m_bShowButton[nRow]) continue;
    auto* pEntry = new CQVButtonProperties;
    GetAppletStrings(nRow, pEntry->m_strDescription, pEntry->m_strMenuItem, pEntry->m_strName);
    pEntry->m_strApplicationPath = g_ExeDir;
    pEntry->m_strWorkingDirectory = g_ExeDir;
    // Row + 1, so 0 stays free for external applications.
    pEntry->m_nAppletNumber = nRow + 1;
    m_listEntries.AddTail(pEntry);
  }
  // Loading must come before the menu items are built, because it overwrites m_bShowMenu from each
  // applet's ShowMenu value.
  LoadApplicationList();
  BuildAppletMenuItems();
  SetModified(TRUE);
  return TRUE;
}

void CAppLaunchBar::BuildAppletMenuItems() {
  DeleteAppletMenuItems();
  // Menu IDs are consecutive over the shown rows only, so an ID minus ID_LAUNCH_APPLET_FIRST
  // indexes this array, not the applet table. With the first row hidden, the second row gets
  // ID_LAUNCH_APPLET_FIRST.
  UINT nID = ID_LAUNCH_APPLET_FIRST;
  for (int nRow = 0; nRow < kAppletCount; ++nRow) {
    if (!m_bShowMenu[nRow]) continue;
    auto* pItem = new CAppletMenuItem;
    CString name;
    GetAppletStrings(nRow, pItem->m_strDescription, pItem->m_strMenuText, name);
    pItem->m_nCommand = kApplets[nRow].nCommand;
    pItem->m_nMenuID = nID++;
    m_arrAppletMenuItems.Add(pItem);
  }
}

// Loading and saving the list.

void CAppLaunchBar::LoadApplicationList() {
  // Kept keys from an earlier load are forgotten; this load decides again which keys
  // SaveApplicationList must not delete.
  m_arrKeptKeys.RemoveAll();
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  const CString root = GetRegistryRoot();
  // With no root or no subkeys, the list stays as InitApplications made it and nothing is saved.
  if (!reg.KeyExists(root)) return;
  CStringArray names;
  if (!reg.EnumKeys(root, &names) || names.GetSize() == 0) return;

  // By increasing Index; a key without one counts as 150 + its place in the
  // listing, and among equal values the key listed later comes first.
  struct Key {
    CString name;
    LONG nIndex;
    int nPlace;
  };
  std::vector<Key> keys;
  for (int i = 0; i < names.GetSize(); ++i) {
    LONG nIndex = reg.QueryDWordValue(root + "\\" + names[i], "Index");
    // A negative result is taken as having no Index. For example, A with Index 2, B with none at
    // place 1 (151) and C with Index 2 at place 2 sort as C, A, B.
    keys.push_back({names[i], nIndex < 0 ? 150 + i : nIndex, i});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.nIndex != b.nIndex ? a.nIndex < b.nIndex : a.nPlace > b.nPlace;
  });

  CObList loaded;
  for (const Key& key : keys) {
    CApplicationInfo* pEntry = FindEntryByName(key.name);
    if (pEntry) {
      // Detached so that the same entry cannot be found again, and so that m_listEntries ends up
      // holding only entries no key matched.
      m_listEntries.RemoveAt(m_listEntries.Find(pEntry));
    } else {
      pEntry = new CApplicationInfo;
      pEntry->m_strName = key.name;
    }
    LoadResult result = LoadEntry(pEntry, root + "\\" + key.name);
    if (result == LoadResult::Loaded) {
      loaded.AddTail(pEntry);
      continue;
    }
    // A key that could not be read is remembered, so saving leaves it alone. A Failed key, such as
    // an applet with ShowButton 0, is not remembered. Either way its entry is deleted.
    if (result == LoadResult::Unreadable) {
      TRACE("Launch bar: the key of \"%s\" could not be read\n", key.name.c_str());
      m_arrKeptKeys.Add(key.name);
    }
    delete pEntry;
  }
  // Applets without a key of their own follow.
  while (!m_listEntries.IsEmpty()) loaded.AddTail(m_listEntries.RemoveHead());
  // Every entry must have a command of the bar's range: applications beyond
  // it stay in the registry but not on the bar.
  int nLeftOut = 0;
  POSITION pos = loaded.GetTailPosition();
  // Walks back from the tail while the list is over capacity, removing only external entries;
  // applets are skipped even when they are last. With capacity 10, 12 entries loaded and the last
  // two external, both are removed and nLeftOut is 2.
  while (loaded.GetCount() > GetCapacity() && pos) {
    POSITION cur = pos;
    // GetPrev moves pos back before cur is removed, so the walk continues from the previous node.
    auto* pEntry = static_cast<CApplicationInfo*>(loaded.GetPrev(pos));
    if (pEntry->m_nAppletNumber != 0) continue;
    // Kept, so SaveApplicationList does not delete the left-out application's key.
    m_arrKeptKeys.Add(pEntry->m_strName);
    loaded.RemoveAt(cur);
    delete pEntry;
    ++nLeftOut;
  }
  m_listEntries.AddTail(&loaded);
  // The nodes were copied into m_listEntries; emptying loaded leaves that list as the only holder
  // of the entries.
  loaded.RemoveAll();
  if (nLeftOut > 0) {
    CString capacity, count, text;
    capacity.Format("%d", GetCapacity());
    count.Format("%d", nLeftOut);
    // %1 becomes the capacity and %2 the number left out.
    AfxFormatString2(text, IDS_LAUNCH_BAR_FULL, capacity, count);
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
  }
  // Writes back the merged order, renumbering Index from 0 in list order.
  SaveApplicationList();
}

CAppLaunchBar::LoadResult CAppLaunchBar::LoadEntry(CApplicationInfo* pEntry, const CString& strKey) {
  if (pEntry->m_nAppletNumber == 0) return LoadExternalEntry(pEntry, strKey);
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  LONG nShowButton = reg.QueryDWordValue(strKey, "ShowButton");
  LONG nShowMenu = reg.QueryDWordValue(strKey, "ShowMenu");
  // A missing value, read as negative, means shown.
  if (nShowButton < 0) nShowButton = 1;
  if (nShowMenu < 0) nShowMenu = 1;
  // The row is found by name. An entry whose name matches no applet still loads but sets no flags.
  int nRow = FindAppletIndexByName(pEntry->m_strName);
  if (nRow >= 0) {
    m_bShowButton[nRow] = nShowButton != 0;
    m_bShowMenu[nRow] = nShowMenu != 0;
  }
  // ShowMenu affects only the flag; the entry itself is dropped from the bar when ShowButton is 0.
  return nShowButton != 0 ? LoadResult::Loaded : LoadResult::Failed;
}

// The entry is changed only after every read has succeeded, so Failed and Unreadable leave it as
// it was.
CAppLaunchBar::LoadResult CAppLaunchBar::LoadExternalEntry(CApplicationInfo* pEntry, const CString& strKey) {
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  CString path, params;
  const CString infoKey = strKey + "\\ApplicationInfo";
  if (reg.KeyExists(infoKey)) {
    // The installation's own registry value holds the command line.
    CString regKey = reg.QueryValue(infoKey, "RegKey");
    CString regSubKey = reg.QueryValue(infoKey, "RegSubKey");
    CString regString = reg.QueryValue(infoKey, "RegString");
    HKEY hRoot = CRegistryKey::ParseRootName(regKey);
    if (regKey.IsEmpty() || regSubKey.IsEmpty() || !hRoot) return LoadResult::Failed;
    CRegistryKey other(hRoot);
    if (!other.KeyExists(regSubKey)) return LoadResult::Failed;
    CString command = other.QueryValue(regSubKey, regString);
    command.TrimLeft(" \t");
    if (command.IsEmpty()) return LoadResult::Failed;
    // Text before the first quote is ignored. For example, "C:\App\a.exe"  -x gives the path
    // C:\App\a.exe and the parameters -x. An unquoted command is taken whole as the path, with no
    // parameters.
    int nOpen = FindQuote(command, 0);
    if (nOpen < 0) {
      path = command;
    } else {
      int nClose = FindQuote(command, nOpen + 1);
      // An opening quote with no closing one makes the entry Failed; it is not taken as a path.
      if (nClose < 0) return LoadResult::Failed;
      path = command.Mid(nOpen + 1, nClose - nOpen - 1);
      params = command.Mid(nClose + 1);
      params.TrimLeft(" \t");
    }
    CString ownParams;
    if (!ReadOptional(HKEY_LOCAL_MACHINE, strKey, "ApplicationParameter", ownParams))
      return LoadResult::Unreadable;
    // The entry's own ApplicationParameter, when set, replaces the parameters taken from the
    // command line.
    if (!ownParams.IsEmpty()) params = ownParams;
  } else {
    if (!ReadOptional(HKEY_LOCAL_MACHINE, strKey, "ApplicationPath", path) ||
        !ReadOptional(HKEY_LOCAL_MACHINE, strKey, "ApplicationParameter", params))
      return LoadResult::Unreadable;
    // In this form the key itself must hold a non-empty ApplicationPath.
    if (path.IsEmpty()) return LoadResult::Failed;
  }
  CString workingDir, description, menuItem, iconFile;
  if (!ReadOptional(HKEY_LOCAL_MACHINE, strKey, "WorkingDirectory", workingDir) ||
      !ReadOptional(HKEY_LOCAL_MACHINE, strKey, "Description", description) ||
      !ReadOptional(HKEY_LOCAL_MACHINE, strKey, "MenuItem", menuItem) ||
      !ReadOptional(HKEY_LOCAL_MACHINE, strKey, "IconFile", iconFile))
    return LoadResult::Unreadable;
  LONG nIconIndex = reg.QueryDWordValue(strKey, "IconIndex");
  // The key's last component, used when Description or MenuItem is empty.
  CString keyName = strKey.Mid(strKey.ReverseFind('\\') + 1);
  pEntry->m_strApplicationPath = path;
  pEntry->m_strApplicationParameter = params;
  pEntry->m_strWorkingDirectory = workingDir;
  pEntry->m_strDescription = description.IsEmpty() ? keyName : description;
  pEntry->m_strMenuItem = menuItem.IsEmpty() ? keyName : menuItem;
  pEntry->m_strIconFile = iconFile;
  // A missing IconIndex, read as negative, becomes 0.
  pEntry->m_nIconIndex = nIconIndex < 0 ? 0 : nIconIndex;
  return LoadResult::Loaded;
}

void CAppLaunchBar::SaveApplicationList() {
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  const CString root = GetRegistryRoot();
  // Values are updated in place: a key keeps whatever else it holds, such
  // as an installation's "ApplicationInfo" subkey.
  DWORD n = 0;
  // Index is the entry's position counted from 0. n still advances when a key cannot be created,
  // so later entries keep their positions.
  POSITION pos = m_listEntries.GetHeadPosition();
  while (pos) {
    auto* pEntry = static_cast<CApplicationInfo*>(m_listEntries.GetNext(pos));
    const CString key = root + "\\" + pEntry->m_strName;
    if (!reg.CreateKey(key)) {
      ++n;
      continue;
    }
    StoreNumber(reg, key, "Index", n++);
    if (pEntry->m_nAppletNumber != 0) {
      int nRow = FindAppletIndexByName(pEntry->m_strName);
      // Listed applets always have a button; only the menu flag varies.
      StoreNumber(reg, key, "ShowMenu", nRow >= 0 && m_bShowMenu[nRow] ? 1 : 0);
      StoreNumber(reg, key, "ShowButton", 1);
      continue;
    }
    StoreText(reg, key, "ApplicationPath", pEntry->m_strApplicationPath);
    StoreText(reg, key, "ApplicationParameter", pEntry->m_strApplicationParameter);
    StoreText(reg, key, "WorkingDirectory", pEntry->m_strWorkingDirectory);
    StoreText(reg, key, "Description", pEntry->m_strDescription);
    StoreText(reg, key, "MenuItem", pEntry->m_strMenuItem);
    StoreText(reg, key, "IconFile", pEntry->m_strIconFile);
    StoreNumber(reg, key, "IconIndex", static_cast<DWORD>(pEntry->m_nIconIndex));
  }

  CStringArray names;
  // If the root cannot be listed, stale keys simply stay.
  if (!reg.EnumKeys(root, &names)) return;
  for (int i = 0; i < names.GetSize(); ++i) {
    const CString& name = names[i];
    // Skips keys still listed, and keys that LoadApplicationList could not read or left out.
    if (FindEntryByName(name)) continue;
    BOOL bKept = FALSE;
    for (int k = 0; k < m_arrKeptKeys.GetSize() && !bKept; ++k)
      bKept = m_arrKeptKeys[k].CompareNoCase(name) == 0;
    if (bKept) continue;
    const CString key = root + "\\" + name;
    int nRow = FindAppletIndexByName(name);
    // An applet's key is kept but marked hidden, with its Index removed, so the next load reads
    // ShowButton 0 and drops the applet. An external key is deleted only when it has no
    // ApplicationInfo subkey.
    if (nRow >= 0) {
      m_bShowButton[nRow] = FALSE;
      StoreNumber(reg, key, "ShowButton", 0);
      reg.DeleteValue(key, "Index");
    } else if (!reg.KeyExists(key + "\\ApplicationInfo")) {
      reg.DeleteKey(key);
    }
  }
}

// The Internet menu and commands.

int CAppLaunchBar::FindInternetMenu(CMenu* pMenuBar) {
  if (!pMenuBar) return 0;
  // Matches the whole text "&Internet", mnemonic included. The result is 0 both for position 0 and
  // for no match.
  for (UINT i = 0; i < pMenuBar->GetMenuItemCount(); ++i) {
    char text[512] = {};
    pMenuBar->GetMenuString(i, text, sizeof text, MF_BYPOSITION);
    if (CString(text) == "&Internet") return static_cast<int>(i);
  }
  return 0;
}

void CAppLaunchBar::RebuildInternetMenu() {
  CMenu* pMenu = m_pMainFrame ? m_pMainFrame->GetMenu() : nullptr;
  if (!pMenu) return;
  int nPos = FindInternetMenu(pMenu);
  // Without an Internet popup the menu stays as it is: the popup at
  // position 0 is some other menu.
  CString title;
  pMenu->GetMenuString(static_cast<UINT>(nPos), title, MF_BYPOSITION);
  if (title != "&Internet") return;
  CMenu* pPopup = pMenu->GetSubMenu(nPos);
  if (!pPopup) return;
  // Deleting from the last position down keeps the lower positions valid.
  for (int i = static_cast<int>(pPopup->GetMenuItemCount()) - 1; i >= 0; --i)
    pPopup->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
  for (int i = 0; i < m_arrAppletMenuItems.GetSize(); ++i) {
    auto* pItem = static_cast<CAppletMenuItem*>(m_arrAppletMenuItems[i]);
    pPopup->AppendMenu(MF_STRING, pItem->m_nMenuID, pItem->m_strMenuText);
  }
  BOOL bSeparator = FALSE;
  // nID advances for every entry, applets included. So an external item's ID is GetFirstID() plus
  // its list index, the same index OnCmdMsg passes to GetEntryAt. Entries past GetLastID() get no
  // item.
  UINT nID = GetFirstID();
  POSITION pos = m_listEntries.GetHeadPosition();
  while (pos) {
    auto* pEntry = static_cast<CApplicationInfo*>(m_listEntries.GetNext(pos));
    if (pEntry->m_nAppletNumber == 0 && nID <= GetLastID()) {
      // A single separator, placed before the first external item only.
      if (!bSeparator) pPopup->AppendMenu(MF_SEPARATOR);
      bSeparator = TRUE;
      pPopup->AppendMenu(MF_STRING, nID, pEntry->m_strMenuItem);
    }
    ++nID;
  }
}

BOOL CAppLaunchBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The index is into the applet menu items, not the applet table. A null pHandlerInfo means the
  // framework is dispatching rather than only asking whether a handler exists, so the command is
  // forwarded only then. The ID is claimed with TRUE either way.
  if (nID >= ID_LAUNCH_APPLET_FIRST && nID <= ID_LAUNCH_APPLET_LAST) {
    const CAppletMenuItem* pItem = GetAppletMenuItem(static_cast<int>(nID - ID_LAUNCH_APPLET_FIRST));
    if (nCode == static_cast<int>(CN_COMMAND)) {
      if (pItem && !pHandlerInfo && m_pMainFrame) m_pMainFrame->SendMessage(WM_COMMAND, pItem->m_nCommand, 0);
    } else if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
    }
    return TRUE;
  }
  // Bar IDs of applet entries are sent as the applet's command; external entries and all other IDs
  // go to CLaunchBar.
  if (!pHandlerInfo && nCode == static_cast<int>(CN_COMMAND) && nID >= GetFirstID() && nID <= GetLastID()) {
    CApplicationInfo* pEntry = GetEntryAt(static_cast<int>(nID - GetFirstID()));
    if (pEntry && pEntry->m_nAppletNumber != 0) {
      if (m_pMainFrame)
        m_pMainFrame->SendMessage(WM_COMMAND, GetAppletCommand(pEntry->m_nAppletNumber - 1), 0);
      return TRUE;
    }
  }
  return CLaunchBar::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int CAppLaunchBar::LoadButtonIcon(CApplicationInfo* pEntry) {
  // External entries and applet numbers outside the table use the base class's icon loading.
  if (!pEntry || pEntry->m_nAppletNumber == 0) return CLaunchBar::LoadButtonIcon(pEntry);
  // An applet entry with no button has nothing to draw.
  if (!pEntry->m_pButton) return kDone;
  int nRow = pEntry->m_nAppletNumber - 1;
  if (nRow < 0 || nRow >= kAppletCount) return CLaunchBar::LoadButtonIcon(pEntry);
  BOOL bLarge = GetLargeButtons() != 0;
  int nSize = bLarge ? kPictureSize : kSmallPicture;
  CBitmap picture;
  // Picks the table's large or small picture to match the current button size.
  MakePicture(bLarge ? kApplets[nRow].nLargePicture : kApplets[nRow].nSmallPicture, nSize, &picture);
  MakeButtonImages(&picture, &pEntry->m_pButton->m_bmpReleased, &pEntry->m_pButton->m_bmpPressed,
                   CSize(nSize, nSize), GetButtonSize(), FALSE);
  return kDone;
}

BOOL CAppLaunchBar::ConfigureToolbar(int* pnLargeButtons, int* pnToolTips) {
  {
    CToolbarDlg dlg(this);
    dlg.DoModal();
    if (pnLargeButtons) *pnLargeButtons = dlg.m_nLargeButtons;
    if (pnToolTips) *pnToolTips = dlg.m_nToolTips;
  }
  RebuildInternetMenu();
  // Set from start-up on: the buttons are always made again.
  if (IsModified()) RecalcButtons(FALSE);
  return TRUE;
}

void CAppLaunchBar::SetButtonOptions(int nLarge, int nToolTips) {
  // Buttons are remade only when the size changes; the tool-tip setting is stored every time.
  if (nLarge != GetLargeButtons()) {
    SetLargeButtons(nLarge);
    RecalcButtons(FALSE);
  }
  g_ToolTipsEnabled = nToolTips;
}

CString CAppLaunchBar::GetDescriptionForId(UINT nID) const {
  // IDs below the range give an empty string, as does an index with no entry.
  if (nID < GetFirstID()) return CString();
  CApplicationInfo* pEntry = GetEntryAt(static_cast<int>(nID - GetFirstID()));
  return pEntry ? pEntry->m_strDescription : CString();
}

CString CAppLaunchBar::GetAppletDescription(UINT nID) const {
  // The index is into the applet menu items, as in OnCmdMsg.
  if (nID < ID_LAUNCH_APPLET_FIRST) return CString();
  const CAppletMenuItem* pItem = GetAppletMenuItem(static_cast<int>(nID - ID_LAUNCH_APPLET_FIRST));
  return pItem ? pItem->m_strDescription : CString();
}
