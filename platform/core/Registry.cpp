/*
 * Implements the registry calls over INI files read and written through QSettings. Each predefined
 * root keeps its non-volatile keys in one home-directory file, and one runtime-directory file
 * holds the volatile keys of every root, each entry tagged with its root. Every call takes g_lock
 * and runs Refresh, which loads all files on first use and reloads all of them when any file's
 * stamp changed. Changing calls also take FileLock and refresh again under it, change the
 * in-memory tree, then let Save rewrite the whole file or files that change touched. Handles are
 * ids in g_handles holding a root index and a path of names, resolved afresh on each call.
 */
#include "platform/core/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Home.h"
#include "platform/core/StoreFile.h"

namespace {

// One named value. data holds the stored bytes: four native-order bytes for REG_DWORD, and string
// types keep their terminating NUL.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

// A key node owning its subkeys. isVolatile picks the file it is saved to, and both ReadKeys and
// RegCreateKeyEx make any key created below a volatile key volatile too.
struct Key {
  std::string name;
  bool isVolatile = false;
  std::vector<std::unique_ptr<Key>> children;  // sorted by folded name
  std::vector<Value> values;                   // in the order first set
};

struct RootInfo {
  uintptr_t id;
  const char* tag;
};

// Only these roots own a tree; the ids equal the header's HKEY_ constants. HKEY_PERFORMANCE_DATA
// has no entry, so RootIndex gives -1 for it and Resolve looks it up among opened handles.
constexpr RootInfo kRoots[] = {
    {0x80000000u, "HKCR"}, {0x80000001u, "HKCU"}, {0x80000002u, "HKLM"},
    {0x80000003u, "HKU"},  {0x80000005u, "HKCC"}, {0x80000006u, "HKDD"},
};
constexpr size_t kRootCount = sizeof kRoots / sizeof kRoots[0];

// A changed inode (file replaced by rename), size or nanosecond mtime counts as a change to
// Refresh. Two missing files compare equal, since every other field then stays zero.
struct Stamp {
  bool exists = false;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const Stamp& o) const {
    return exists == o.exists && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

Stamp StampOf(const std::string& path) {
  Stamp s;
  struct stat sb;
  // An empty path and a failed stat both give the missing stamp, so an unset volatile path and a
  // deleted file look alike.
  if (path.empty() || ::stat(path.c_str(), &sb) != 0) return s;
  s.exists = true;
  s.ino = sb.st_ino;
  s.size = sb.st_size;
  s.mtime = sb.st_mtim;
  return s;
}

// The Key pointer is not kept, only stored names, so a handle outlives Load rebuilding the trees.
struct OpenHandle {
  size_t root;
  std::vector<std::string> path;
  REGSAM access;
};

// The whole store: every root's tree, loaded together and read again when a
// file changes under it.
struct Store {
  bool loaded = false;
  std::string homeDir;
  std::string volatilePath;
  Key roots[kRootCount];
  // stamps[r] is root r's file as this process last loaded or wrote it; Refresh compares against
  // it.
  Stamp stamps[kRootCount];
  Stamp volatileStamp;
};

// Covers g_store, g_handles and g_nextHandle for threads of this process; FileLock covers other
// processes.
std::recursive_mutex g_lock;
Store g_store;
std::map<uintptr_t, OpenHandle> g_handles;
// Ids are only ever incremented, so a closed handle's id cannot come to name another key.
uintptr_t g_nextHandle = 0x1000;

// Only ASCII letters fold; other bytes, UTF-8 included, must match exactly.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares folded bytes as unsigned, then length: "abc" vs "ABD" gives -1 at the third byte, "ab"
// vs "AB" gives 0, "ab" vs "abc" gives -1.
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(Fold(a[i])), y = static_cast<unsigned char>(Fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The name is appended directly to homeDir: "/h/" with HKCU gives "/h/registry-HKCU.ini".
std::string PersistentPath(size_t root) { return g_store.homeDir + "registry-" + kRoots[root].tag + ".ini"; }

// Splits a subkey path at backslashes; empty parts (doubled or trailing
// separators) are skipped.
std::vector<std::string> SplitPath(LPCSTR psz) {
  // E.g. "A\\B\" gives {"A","B"}; null or "" gives no parts, which callers take as the key itself.
  std::vector<std::string> parts;
  if (!psz) return parts;
  std::string_view s(psz);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('\\', start);
    if (end == std::string_view::npos) end = s.size();
    if (end > start) parts.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A linear scan returning the first case-insensitive match; the sort order is not used for lookup.
Key* FindChild(Key& k, std::string_view name) {
  for (auto& c : k.children)
    if (CompareNoCase(c->name, name) == 0) return c.get();
  return nullptr;
}

// Inserts before the first child that folds greater, which keeps children sorted. An equal name
// would land after its twin, so callers check FindChild first.
Key* AddChild(Key& k, const std::string& name, bool isVolatile) {
  auto it = std::find_if(k.children.begin(), k.children.end(),
                         [&](const std::unique_ptr<Key>& c) { return CompareNoCase(c->name, name) > 0; });
  auto child = std::make_unique<Key>();
  child->name = name;
  child->isVolatile = isVolatile;
  return k.children.insert(it, std::move(child))->get();
}

Value* FindValue(Key& k, std::string_view name) {
  for (Value& v : k.values)
    if (CompareNoCase(v.name, name) == 0) return &v;
  return nullptr;
}

// An empty path returns from itself; any missing part gives null.
Key* Walk(Key& from, const std::vector<std::string>& path) {
  Key* k = &from;
  for (const std::string& part : path) {
    k = FindChild(*k, part);
    if (!k) return nullptr;
  }
  return k;
}

// Chooses the INI form of a value. A four-byte REG_DWORD becomes a number. A string type whose
// only NUL is its last byte, and whose bytes round-trip through UTF-8, becomes text without the
// NUL. Anything else stays a QByteArray. E.g. REG_SZ "hi\0" is written as hi, while "a\0b\0" stays
// bytes.
QVariant EncodeData(const Value& v) {
  if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t n;
    std::memcpy(&n, v.data.data(), 4);
    return QVariant(static_cast<qulonglong>(n));
  }
  QByteArray bytes(v.data.data(), static_cast<qsizetype>(v.data.size()));
  bool text = (v.type == REG_SZ || v.type == REG_EXPAND_SZ) && !v.data.empty() && v.data.back() == '\0' &&
              v.data.find('\0') == v.data.size() - 1;
  if (text) {
    QString s = QString::fromUtf8(bytes.constData(), bytes.size() - 1);
    // Invalid UTF-8 would be altered by decoding, so such data keeps its exact bytes instead.
    if (s.toUtf8() == bytes.left(bytes.size() - 1)) return QVariant(s);
  }
  return QVariant(bytes);
}

// Undoes EncodeData. A QByteArray comes back byte for byte. REG_DWORD text is parsed as a number,
// falling through to plain text if it does not parse. String types get their NUL back, so hi read
// as REG_SZ gives "hi\0".
std::string DecodeData(DWORD type, const QVariant& v) {
  if (v.typeId() == QMetaType::QByteArray) {
    QByteArray b = v.toByteArray();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
  }
  if (type == REG_DWORD) {
    bool ok = false;
    // The cast keeps the low 32 bits of the parsed number.
    uint32_t n = static_cast<uint32_t>(v.toString().toULongLong(&ok));
    if (ok) return std::string(reinterpret_cast<const char*>(&n), 4);
  }
  QByteArray b = v.toString().toUtf8();
  std::string s(b.constData(), static_cast<size_t>(b.size()));
  if (type == REG_SZ || type == REG_EXPAND_SZ) s += '\0';
  return s;
}

struct Entry {
  std::string path;
  const Key* key;
  const char* rootTag;  // only in the volatile file, which holds every root
};

// Every key of the tree that is (or is not) volatile, with its full path.
void Collect(const Key& k, const std::string& path, bool wantVolatile, const char* rootTag,
             std::vector<Entry>& out) {
  for (const auto& c : k.children) {
    std::string p = path.empty() ? c->name : path + "\\" + c->name;
    if (c->isVolatile == wantVolatile) out.push_back(Entry{p, c.get(), rootTag});
    Collect(*c, p, wantVolatile, rootTag, out);
  }
}

// Each key, including one without values, gets a "key" entry with its path, its root tag when set,
// and a nested "value" array, so empty keys survive a reload.
void WriteKeys(QSettings& s, const std::vector<Entry>& keys) {
  s.beginWriteArray("key", static_cast<int>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i) {
    s.setArrayIndex(static_cast<int>(i));
    if (keys[i].rootTag) s.setValue("root", QString::fromLatin1(keys[i].rootTag));
    s.setValue("path", QString::fromUtf8(keys[i].path.c_str()));
    const Key& k = *keys[i].key;
    s.beginWriteArray("value", static_cast<int>(k.values.size()));
    for (size_t j = 0; j < k.values.size(); ++j) {
      s.setArrayIndex(static_cast<int>(j));
      s.setValue("name", QString::fromUtf8(k.values[j].name.c_str()));
      s.setValue("type", static_cast<uint>(k.values[j].type));
      s.setValue("data", EncodeData(k.values[j]));
    }
    s.endArray();
  }
  s.endArray();
}

// Reads "key" entries into the trees: into persistentRoot, or (null) into
// the root each entry names.
void ReadKeys(QSettings& s, Key* persistentRoot, bool isVolatile) {
  // Keys on an entry's path that are not yet in the tree are created volatile when reading the
  // volatile file or when below a volatile key.
  int n = s.beginReadArray("key");
  for (int i = 0; i < n; ++i) {
    s.setArrayIndex(i);
    Key* root = persistentRoot;
    if (!root) {
      QString tag = s.value("root").toString();
      for (size_t r = 0; r < kRootCount; ++r)
        if (tag == QLatin1String(kRoots[r].tag)) root = &g_store.roots[r];
      // An entry naming an unknown root is dropped.
      if (!root) continue;
    }
    QByteArray path = s.value("path").toString().toUtf8();
    Key* k = root;
    for (const std::string& part : SplitPath(path.constData())) {
      Key* next = FindChild(*k, part);
      k = next ? next : AddChild(*k, part, isVolatile || k->isVolatile);
    }
    // An entry for the root itself is skipped with its values, as roots hold no values.
    if (k == root) continue;
    int m = s.beginReadArray("value");
    for (int j = 0; j < m; ++j) {
      s.setArrayIndex(j);
      Value v;
      v.name = s.value("name").toString().toUtf8().toStdString();
      v.type = s.value("type").toUInt();
      v.data = DecodeData(v.type, s.value("data"));
      // A repeated name replaces the earlier data in place, keeping the position it was first set
      // at.
      if (Value* old = FindValue(*k, v.name)) *old = std::move(v);
      else k->values.push_back(std::move(v));
    }
    s.endArray();
  }
  s.endArray();
}

// A file QSettings cannot parse is set aside and the store starts empty.
void OpenOrSetAside(const std::string& path, const std::function<void(QSettings&)>& read) {
  // A missing file leaves the tree empty and sets nothing aside.
  if (!StampOf(path).exists) return;
  QSettings s(QString::fromUtf8(path.c_str()), QSettings::IniFormat);
  if (s.status() != QSettings::NoError) {
    // The set-aside says where the file went, or that it could not.
    TRACE("Registry file %s cannot be read\n", path.c_str());
    // The file's bytes go to a set-aside name, so the next Save can create a new file at path.
    AfxSetFileAside(path.c_str(), AfxAside::Move);
    return;
  }
  read(s);
}

// Persistent files are read first, so volatile entries attach below persistent keys already
// loaded. Each stamp is taken after reading, and after any set-aside, so Refresh reacts only to
// later changes.
void Load() {
  Store& st = g_store;
  for (size_t r = 0; r < kRootCount; ++r) {
    // Replacing the tree frees every old Key; handles are unaffected because they hold paths.
    st.roots[r] = Key();
    std::string path = PersistentPath(r);
    OpenOrSetAside(path, [&](QSettings& s) { ReadKeys(s, &st.roots[r], false); });
    st.stamps[r] = StampOf(path);
  }
  if (!st.volatilePath.empty()) {
    OpenOrSetAside(st.volatilePath, [&](QSettings& s) { ReadKeys(s, nullptr, true); });
    st.volatileStamp = StampOf(st.volatilePath);
  }
  st.loaded = true;
}

// Brings the store up to date with the files. Call with g_lock held.
void Refresh() {
  Store& st = g_store;
  // The directories are fixed on first load; AfxReloadRegistry clears loaded so they are read
  // again.
  if (!st.loaded) {
    st.homeDir = AfxGetHomeDir().str();
    CString runtime = AfxGetRuntimeDir();
    // Without a runtime directory, no volatile file is read, and creating a volatile key returns
    // ERROR_CANTWRITE.
    st.volatilePath = runtime.IsEmpty() ? std::string() : runtime.str() + "registry-volatile.ini";
    Load();
    return;
  }
  // Any changed stamp reloads every root, since the volatile file spans all of them; the loop
  // stops at the first change.
  bool changed = !st.volatilePath.empty() && !(StampOf(st.volatilePath) == st.volatileStamp);
  for (size_t r = 0; r < kRootCount && !changed; ++r) changed = !(StampOf(PersistentPath(r)) == st.stamps[r]);
  if (changed) Load();
}

bool SaveFile(const std::string& path, const std::function<void(QSettings&)>& write) {
  QSettings s(QString::fromUtf8(path.c_str()), QSettings::IniFormat);
  // clear() drops what QSettings read from the existing file, so it holds only what write adds.
  s.clear();
  write(s);
  s.sync();
  return s.status() == QSettings::NoError;
}

// Writes the files a change touched. On failure the store is read again from
// the files, so memory never claims what the disk does not hold.
bool Save(size_t root, bool persistentPart, bool volatilePart) {
  Store& st = g_store;
  bool ok = true;
  if (persistentPart) {
    std::string path = PersistentPath(root);
    ok = AfxEnsureHomeDir() && SaveFile(path, [&](QSettings& s) {
           std::vector<Entry> keys;
           Collect(st.roots[root], "", false, nullptr, keys);
           WriteKeys(s, keys);
         });
    // Stamping our own write keeps the next Refresh from reloading for it.
    st.stamps[root] = StampOf(path);
  }
  if (ok && volatilePart) {
    ok = !st.volatilePath.empty() && SaveFile(st.volatilePath, [&](QSettings& s) {
           std::vector<Entry> keys;
           // The volatile file holds every root's volatile keys, so all trees are collected, not
           // only root.
           for (size_t r = 0; r < kRootCount; ++r) Collect(st.roots[r], "", true, kRoots[r].tag, keys);
           WriteKeys(s, keys);
         });
    if (ok) ::chmod(st.volatilePath.c_str(), 0600);
    st.volatileStamp = StampOf(st.volatilePath);
  }
  if (!ok) {
    TRACE("Registry store cannot be written\n");
    // Reloading from disk undoes the in-memory change that could not be written.
    Load();
  }
  return ok;
}

// Serialises changes between processes sharing the store.
class FileLock {
 public:
  // Waits for an exclusive flock on registry.lock, held until the destructor closes the fd. If the
  // directory or file cannot be made, m_fd stays -1 and no lock is taken.
  FileLock() {
    std::string path = g_store.homeDir + "registry.lock";
    if (AfxEnsureHomeDir()) m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int m_fd = -1;
};

int RootIndex(HKEY h) {
  auto id = reinterpret_cast<uintptr_t>(h);
  for (size_t r = 0; r < kRootCount; ++r)
    if (kRoots[r].id == id) return static_cast<int>(r);
  return -1;
}

// What a handle names. Call with g_lock held and the store refreshed.
struct Resolved {
  LONG error = ERROR_SUCCESS;
  size_t root = 0;
  std::vector<std::string> path;
  // Predefined roots get KEY_ALL_ACCESS; opened handles carry what was asked at open.
  REGSAM access = KEY_ALL_ACCESS;
  // Points into g_store and is valid only until the next Load.
  Key* key = nullptr;
};

// The path is walked anew on every call: a key deleted here or by another process gives
// ERROR_KEY_DELETED, and one recreated under the same name is found again.
Resolved Resolve(HKEY h) {
  Resolved r;
  int root = RootIndex(h);
  if (root >= 0) {
    r.root = static_cast<size_t>(root);
    r.key = &g_store.roots[root];
    return r;
  }
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == g_handles.end()) {
    r.error = ERROR_INVALID_HANDLE;
    return r;
  }
  r.root = it->second.root;
  r.path = it->second.path;
  r.access = it->second.access;
  r.key = Walk(g_store.roots[r.root], r.path);
  if (!r.key) r.error = ERROR_KEY_DELETED;
  return r;
}

HKEY NewHandle(size_t root, std::vector<std::string> path, REGSAM access) {
  uintptr_t id = g_nextHandle;
  g_nextHandle += 4;
  g_handles[id] = OpenHandle{root, std::move(path), access};
  return reinterpret_cast<HKEY>(id);
}

// The real names along a path, so a handle keeps the stored spelling.
std::vector<std::string> StoredNames(Key& from, const std::vector<std::string>& path) {
  // E.g. opening "software\foo" stored as "Software\Foo" records the stored spelling. A missing
  // part keeps the caller's spelling and ends the list.
  std::vector<std::string> names;
  Key* k = &from;
  for (const std::string& part : path) {
    k = FindChild(*k, part);
    names.push_back(k ? k->name : part);
    if (!k) break;
  }
  return names;
}

// *pcch is capacity including the NUL. A 5-character name needs at least 6; with 5 it returns
// ERROR_MORE_DATA and leaves *pcch alone. On success *pcch is the length without the NUL.
LONG CopyName(const std::string& name, LPSTR buf, LPDWORD pcch) {
  if (!buf || !pcch) return ERROR_INVALID_PARAMETER;
  if (*pcch <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(buf, name.c_str(), name.size() + 1);
  *pcch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// With lpcbData null, only the type is reported. With lpData null, *lpcbData gets the size. If the
// buffer is too small, it gets the size needed and the buffer is untouched. E.g. REG_SZ "hi\0"
// needs 3 bytes.
LONG CopyData(const Value& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  DWORD size = static_cast<DWORD>(v.data.size());
  if (lpType) *lpType = v.type;
  if (!lpcbData) return ERROR_SUCCESS;
  if (lpData && *lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  if (lpData) std::memcpy(lpData, v.data.data(), size);
  *lpcbData = size;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD dwOptions, REGSAM samDesired,
                    _SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  // The first Refresh fixes homeDir, which FileLock needs. The second, under the lock, picks up
  // another process's changes before this one is made.
  Refresh();
  FileLock lock;
  Refresh();
  Resolved r = Resolve(hKey);
  if (r.error != ERROR_SUCCESS) return r.error;
  if (!(r.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
  std::vector<std::string> parts = SplitPath(lpSubKey);
  bool wantVolatile = (dwOptions & REG_OPTION_VOLATILE) != 0;
  // An overlong part fails before anything is created.
  for (const std::string& part : parts)
    if (part.size() > 255) return ERROR_INVALID_PARAMETER;
  // Missing keys on the way are ordinary keys (as the well-known keys of a
  // real registry would be); only the last one takes the volatile option,
  // and everything below a volatile key must be volatile too.
  Key* k = r.key;
  bool created = false, createdPersistent = false, createdVolatile = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    Key* next = FindChild(*k, parts[i]);
    if (!next) {
      bool makeVolatile = k->isVolatile || (wantVolatile && i + 1 == parts.size());
      // Reached only through keys that existed before this call, since keys added here have no
      // children yet.
      if (k->isVolatile && !wantVolatile) return ERROR_CHILD_MUST_BE_VOLATILE;
      if (makeVolatile && g_store.volatilePath.empty()) return ERROR_CANTWRITE;
      next = AddChild(*k, parts[i], makeVolatile);
      created = true;
      (makeVolatile ? createdVolatile : createdPersistent) = true;
    }
    k = next;
  }
  // Only the files that gained keys are written; opening an existing key writes nothing.
  if (created && !Save(r.root, createdPersistent, createdVolatile)) return ERROR_CANTWRITE;
  std::vector<std::string> path = r.path;
  for (const std::string& n : StoredNames(*r.key, parts)) path.push_back(n);
  *phkResult = NewHandle(r.root, std::move(path), samDesired);
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Refresh();
  Resolved r = Resolve(hKey);
  // A handle whose key is gone has nothing below it to open.
  if (r.error != ERROR_SUCCESS) return r.error == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : r.error;
  std::vector<std::string> parts = SplitPath(lpSubKey);
  if (!Walk(*r.key, parts)) return ERROR_FILE_NOT_FOUND;
  std::vector<std::string> path = r.path;
  for (const std::string& n : StoredNames(*r.key, parts)) path.push_back(n);
  *phkResult = NewHandle(r.root, std::move(path), samDesired);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  // Roots are not in g_handles; closing one does nothing.
  if (RootIndex(hKey) >= 0) return ERROR_SUCCESS;
  return g_handles.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // Null data with cbData 0 stores empty data.
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Refresh();
  FileLock lock;
  Refresh();
  Resolved r = Resolve(hKey);
  if (r.error != ERROR_SUCCESS) return r.error;
  // Values on a root key are refused, since ReadKeys drops any entry naming the root itself.
  if (!(r.access & KEY_SET_VALUE) || r.key == &g_store.roots[r.root]) return ERROR_ACCESS_DENIED;
  std::string name = lpValueName ? lpValueName : "";
  std::string data(reinterpret_cast<const char*>(lpData), cbData);
  // E.g. REG_SZ "hi" with cbData 2 is stored as "hi\0" (3 bytes), cbData 3 is stored as given, and
  // empty data becomes a single NUL.
  if ((dwType == REG_SZ || dwType == REG_EXPAND_SZ) && (data.empty() || data.back() != '\0')) data += '\0';
  if (Value* v = FindValue(*r.key, name)) {
    v->type = dwType;
    v->data = std::move(data);
  } else {
    r.key->values.push_back(Value{name, dwType, std::move(data)});
  }
  // Only the file holding this key is rewritten.
  return Save(r.root, !r.key->isVolatile, r.key->isVolatile) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Refresh();
  Resolved r = Resolve(hKey);
  if (r.error != ERROR_SUCCESS) return r.error;
  if (!(r.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Value* v = FindValue(*r.key, lpValueName ? lpValueName : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  return CopyData(*v, lpType, lpData, lpcbData);
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                  LPDWORD lpcchClass, _FILETIME* lpftLastWriteTime) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Refresh();
  Resolved r = Resolve(hKey);
  if (r.error != ERROR_SUCCESS) return r.error;
  if (!(r.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  // Indexes are positions in the current sorted children, so a change or reload between calls
  // shifts them.
  if (dwIndex >= r.key->children.size()) return ERROR_NO_MORE_ITEMS;
  LONG rc = CopyName(r.key->children[dwIndex]->name, lpName, lpcchName);
  if (rc != ERROR_SUCCESS) return rc;
  if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = '\0';
  if (lpcchClass) *lpcchClass = 0;
  if (lpftLastWriteTime) std::memset(static_cast<void*>(lpftLastWriteTime), 0, 8);
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                  LPBYTE lpData, LPDWORD lpcbData) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Refresh();
  Resolved r = Resolve(hKey);
  if (r.error != ERROR_SUCCESS) return r.error;
  if (!(r.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  // Values enumerate in the order first set.
  if (dwIndex >= r.key->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = r.key->values[dwIndex];
  LONG rc = CopyName(v.name, lpValueName, lpcchValueName);
  if (rc != ERROR_SUCCESS) return rc;
  return CopyData(v, lpType, lpData, lpcbData);
}

LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Refresh();
  FileLock lock;
  Refresh();
  Resolved r = Resolve(hKey);
  if (r.error != ERROR_SUCCESS) return r.error;
  std::vector<std::string> parts = SplitPath(lpSubKey);
  // An empty subkey would name hKey itself, which cannot be deleted through this call.
  if (parts.empty()) return ERROR_ACCESS_DENIED;
  std::vector<std::string> parentPath(parts.begin(), parts.end() - 1);
  Key* parent = Walk(*r.key, parentPath);
  Key* k = parent ? FindChild(*parent, parts.back()) : nullptr;
  if (!k) return ERROR_FILE_NOT_FOUND;
  if (!k->children.empty()) return ERROR_ACCESS_DENIED;
  bool wasVolatile = k->isVolatile;
  // Erased by identity rather than by name. Handles open on it now resolve to ERROR_KEY_DELETED.
  std::erase_if(parent->children, [&](const std::unique_ptr<Key>& c) { return c.get() == k; });
  return Save(r.root, !wasVolatile, wasVolatile) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Refresh();
  FileLock lock;
  Refresh();
  Resolved r = Resolve(hKey);
  if (r.error != ERROR_SUCCESS) return r.error;
  if (!(r.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string name = lpValueName ? lpValueName : "";
  size_t before = r.key->values.size();
  // Setting and reading both replace duplicate names, so at most one value matches.
  std::erase_if(r.key->values, [&](const Value& v) { return CompareNoCase(v.name, name) == 0; });
  if (r.key->values.size() == before) return ERROR_FILE_NOT_FOUND;
  return Save(r.root, !r.key->isVolatile, r.key->isVolatile) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     _FILETIME* lpftLastWriteTime) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Refresh();
  Resolved r = Resolve(hKey);
  if (r.error != ERROR_SUCCESS) return r.error;
  const Key& k = *r.key;
  // Lengths are bytes without a NUL for names; maxData counts a string's stored NUL.
  DWORD maxSub = 0, maxName = 0, maxData = 0;
  for (const auto& c : k.children) maxSub = std::max(maxSub, static_cast<DWORD>(c->name.size()));
  for (const Value& v : k.values) {
    maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
    maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
  }
  if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = '\0';
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(k.children.size());
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = static_cast<DWORD>(k.values.size());
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) std::memset(static_cast<void*>(lpftLastWriteTime), 0, 8);
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Refresh();
  // Every change is already written, so this only reports whether the handle still resolves.
  return Resolve(hKey).error;
}

void AfxReloadRegistry() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  // Open handles stay in g_handles and resolve by path once the next call reloads.
  g_store.loaded = false;
  for (Key& k : g_store.roots) k = Key();
}
