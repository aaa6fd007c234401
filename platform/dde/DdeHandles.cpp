// Instances, string handles and data handles.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/core/CoreApp.h"
#include "platform/dde/DdePrivate.h"

namespace dde {

namespace {

// One entry per distinct text once ASCII case is folded. The text keeps the spelling of the first
// create, and refs counts every holder across all instances.
struct StringEntry {
  std::string text;
  std::string folded;
  long refs = 0;
};

// instance is the creating instance. FreeInstanceData matches on it, and DdeGetData records its
// errors there.
struct DataEntry {
  DWORD instance = 0;
  std::string bytes;
  UINT fmt = 0;
  bool appOwned = false;
};

// strings and byFolded mirror each other: each live id has its folded text as a key in byFolded,
// and each key maps back to that id. String ids start at 1, so no handle is null, and ids only
// count up.
struct Handles {
  std::map<uintptr_t, StringEntry> strings;
  std::unordered_map<std::string, uintptr_t> byFolded;
  uintptr_t nextString = 1;
  std::map<uintptr_t, DataEntry> data;
  // Above the small values a callback answers with (TRUE, DDE_FACK ...).
  uintptr_t nextData = 0x10000;
};

// Never destroyed: the program's global objects may end their instances
// after the static ones of this file are gone.
Handles& H() {
  static Handles* h = new Handles;
  return *h;
}

uintptr_t Id(const void* h) { return reinterpret_cast<uintptr_t>(h); }

}  // namespace

// Allocated once and never freed, for the same reason as H().
State& S() {
  static State* s = new State;
  return *s;
}

// Null for unknown ids, including 0, since instance ids start at 1.
Instance* FindInstance(DWORD idInst) {
  auto it = S().instances.find(idInst);
  return it == S().instances.end() ? nullptr : it->second.get();
}

void SetError(DWORD idInst, UINT code) {
  if (Instance* inst = FindInstance(idInst)) inst->lastError = code;
}

// Only 'A' to 'Z' change, and other bytes stay as they are, so "SysTopic" and "SYSTOPIC" both give
// "systopic".
std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Creating "Excel" and then "EXCEL" finds the same folded key both times. That gives one id with
// refs 2, whose text stays "Excel".
HSZ RefString(const std::string& text) {
  Handles& h = H();
  std::string folded = Fold(text);
  auto found = h.byFolded.find(folded);
  uintptr_t id;
  if (found != h.byFolded.end()) {
    id = found->second;
  } else {
    id = h.nextString++;
    h.strings[id] = StringEntry{text, folded, 0};
    h.byFolded[folded] = id;
  }
  // Raised on both paths, so a new entry starts at 1.
  ++h.strings[id].refs;
  return reinterpret_cast<HSZ>(id);
}

void AddRefString(HSZ hsz) {
  auto it = H().strings.find(Id(hsz));
  if (it != H().strings.end()) ++it->second.refs;
}

void ReleaseString(HSZ hsz) {
  Handles& h = H();
  auto it = h.strings.find(Id(hsz));
  if (it == h.strings.end()) return;
  // At zero both maps drop the entry, so a later RefString of the same text gets a new id.
  if (--it->second.refs > 0) return;
  h.byFolded.erase(it->second.folded);
  h.strings.erase(it);
}

bool StringText(HSZ hsz, std::string* pText) {
  auto it = H().strings.find(Id(hsz));
  if (it == H().strings.end()) return false;
  *pText = it->second.text;
  return true;
}

// The instance keeps its own count per id, so a handle it created three times is released three
// times here, and references held elsewhere stay.
void ReleaseInstanceStrings(Instance& inst) {
  for (auto& [id, count] : inst.strings)
    for (long i = 0; i < count; ++i) ReleaseString(reinterpret_cast<HSZ>(id));
  inst.strings.clear();
}

// Data ids count up from nextData and are never reused, so a freed handle stays unknown to the
// lookups.
HDDEDATA MakeData(DWORD idInst, std::string bytes, UINT fmt, bool appOwned) {
  uintptr_t id = H().nextData++;
  H().data[id] = DataEntry{idInst, std::move(bytes), fmt, appOwned};
  return reinterpret_cast<HDDEDATA>(id);
}

bool DataBytes(HDDEDATA hData, std::string* pBytes, UINT* pFmt, bool* pAppOwned) {
  auto it = H().data.find(Id(hData));
  if (it == H().data.end()) return false;
  if (pBytes) *pBytes = it->second.bytes;
  if (pFmt) *pFmt = it->second.fmt;
  if (pAppOwned) *pAppOwned = it->second.appOwned;
  return true;
}

void FreeData(HDDEDATA hData) { H().data.erase(Id(hData)); }

void FreeInstanceData(DWORD idInst) {
  // Drops every data handle the instance created, app-owned or not.
  std::erase_if(H().data, [idInst](const auto& entry) { return entry.second.instance == idInst; });
}

}  // namespace dde

using namespace dde;

UINT DdeInitialize(LPDWORD pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes) {
  constexpr DWORD kKnown = APPCMD_CLIENTONLY | CBF_SKIP_CONNECT_CONFIRMS | CBF_SKIP_DISCONNECTS;
  // Unknown flag bits and a nonzero *pidInst are refused before anything is created.
  if (!pidInst || *pidInst != 0 || !pfnCallback || (afCmd & ~kKnown) != 0 || ulRes != 0)
    return DMLERR_INVALIDPARAMETER;
  // Callbacks come through the event loop, which must exist.
  if (!AfxHaveCoreApp()) return DMLERR_SYS_ERROR;
  EndInstancesWithTheLoop();
  auto inst = std::make_unique<Instance>();
  // Ids start at 1, so a valid id never equals the 0 that *pidInst must hold on entry.
  inst->id = S().nextInstance++;
  inst->callback = pfnCallback;
  inst->flags = afCmd;
  *pidInst = inst->id;
  S().instances[inst->id] = std::move(inst);
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD idInst) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return FALSE;
  EndInstanceConversations(idInst);
  ReleaseInstanceStrings(*inst);
  FreeInstanceData(idInst);
  S().instances.erase(idInst);
  // When the last instance ends, the message target goes too.
  if (S().instances.empty()) ReleaseMessageTarget();
  return TRUE;
}

UINT DdeGetLastError(DWORD idInst) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return DMLERR_DLL_NOT_INITIALIZED;
  UINT code = inst->lastError;
  // Reading the error clears it, so a second call returns DMLERR_NO_ERROR.
  inst->lastError = DMLERR_NO_ERROR;
  return code;
}

HSZ DdeCreateStringHandle(DWORD idInst, LPCSTR psz, int iCodePage) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return nullptr;
  // Names are never empty: an empty text has no handle, as with atoms.
  if (!psz || !*psz || std::strlen(psz) > kDdeMaxName || (iCodePage != CP_WINANSI && iCodePage != 0)) {
    inst->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  HSZ hsz = RefString(psz);
  // The per-instance count lets DdeFreeStringHandle undo only this instance's creates, and lets
  // DdeUninitialize release the rest.
  ++inst->strings[Id(hsz)];
  return hsz;
}

BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return FALSE;
  auto it = inst->strings.find(Id(hsz));
  // A handle this instance never created is refused without touching the global count.
  if (it == inst->strings.end()) return FALSE;
  if (--it->second == 0) inst->strings.erase(it);
  ReleaseString(hsz);
  return TRUE;
}

DWORD DdeQueryString(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int iCodePage) {
  std::string text;
  if (!FindInstance(idInst) || (iCodePage != CP_WINANSI && iCodePage != 0) || !StringText(hsz, &text)) {
    // On failure a given buffer still gets an empty string.
    if (psz && cchMax > 0) *psz = '\0';
    return 0;
  }
  if (!psz) return DWORD(text.size());
  if (cchMax == 0) return 0;
  // For the text "Topic" with cchMax 4, n is 3, so "Top" and a zero are written and 3 is returned.
  size_t n = std::min<size_t>(text.size(), cchMax - 1);
  std::memcpy(psz, text.data(), n);
  psz[n] = '\0';
  return DWORD(n);
}

int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2) {
  if (hsz1 == hsz2) return 0;
  std::string a, b;
  bool haveA = StringText(hsz1, &a), haveB = StringText(hsz2, &b);
  // An unknown or null handle sorts before a known one, and two unknown ones compare equal.
  if (!haveA || !haveB) return haveA ? 1 : haveB ? -1 : 0;
  // Compared by folded bytes, so "abc" and "ABD" give -1.
  int c = Fold(a).compare(Fold(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

HDDEDATA DdeCreateDataHandle(DWORD idInst, LPBYTE pSrc, DWORD cb, DWORD cbOff, HSZ, UINT wFmt, UINT afCmd) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return nullptr;
  if (cb > kDdeMaxData) {
    inst->lastError = DMLERR_MEMORY_ERROR;
    return nullptr;
  }
  std::string bytes(cb, '\0');
  // Bytes are read from pSrc + cbOff. With pSrc null they stay zero.
  if (pSrc && cb > 0) std::memcpy(bytes.data(), pSrc + cbOff, cb);
  return MakeData(idInst, std::move(bytes), wFmt, (afCmd & HDATA_APPOWNED) != 0);
}

DWORD DdeGetData(HDDEDATA hData, LPBYTE pDst, DWORD cbMax, DWORD cbOff) {
  auto it = H().data.find(Id(hData));
  if (it == H().data.end()) return 0;
  const std::string& bytes = it->second.bytes;
  // With pDst null the full size is returned whatever cbOff is.
  if (!pDst) return DWORD(bytes.size());
  if (cbOff > bytes.size()) {
    SetError(it->second.instance, DMLERR_INVALIDPARAMETER);
    return 0;
  }
  // With 10 bytes, cbOff 4 and cbMax 100, n is 6.
  size_t n = std::min<size_t>(cbMax, bytes.size() - cbOff);
  if (n > 0) std::memcpy(pDst, bytes.data() + cbOff, n);
  return DWORD(n);
}

BOOL DdeFreeDataHandle(HDDEDATA hData) {
  if (H().data.erase(Id(hData)) == 0) return FALSE;
  return TRUE;
}
