#pragma once
// Inside the DDE library only: the tables of instances, string handles, data
// handles and conversations, shared by its sources.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/LocalSocket.h"
#include "platform/dde/DdeWire.h"
#include "platform/dde/Ddeml.h"

namespace dde {

// A served name: its socket and the lock that makes it ours alone.
struct Registration {
  std::string name;                  // as registered
  CLocalListener* server = nullptr;  // owned
  int lockFd = -1;
};

struct Instance {
  DWORD id = 0;
  PFNCALLBACK callback = nullptr;
  DWORD flags = 0;
  UINT lastError = DMLERR_NO_ERROR;
  // String handles this instance created, with their counts.
  std::map<uintptr_t, long> strings;
  // Served names by folded name.
  std::map<std::string, Registration> names;
  // A synchronous transaction or connect of this instance is waiting.
  bool waiting = false;
};

enum class ConvState {
  AwaitHello,  // server: accepted, the client's Connect has not come
  Pending,     // server: the callback decides; client: the server decides
  Connected,
  Closed,  // the partner went; XTYP_DISCONNECT is still to be delivered
};

struct Conversation {
  uintptr_t id = 0;
  DWORD instance = 0;
  bool client = false;
  ConvState state = ConvState::AwaitHello;
  // Let go of (what was written still goes out) when the conversation goes.
  std::unique_ptr<CLocalConnection> socket;
  std::string buffer;         // bytes read and not yet a whole frame
  std::string registration;   // server: the folded name it came in by
  DWORD peerPid = 0;          // server: the client's process
  bool sameInstance = false;  // server: the client is this instance
  // Held references, released when the conversation goes.
  HSZ hszSvcPartner = nullptr, hszServiceReq = nullptr, hszTopic = nullptr;
  // Server: callbacks held by CBR_BLOCK; one callback at a time.
  bool blocked = false, blockAfterOne = false, busy = false;
  // Client: the transaction waited for and its answer.
  DWORD lastTransaction = 0, waitTransaction = 0;
  bool answered = false;
  DdeFrame answer;
};

// A callback to deliver through the message queue.
struct Event {
  uintptr_t conv = 0;
  UINT type = 0;
  DdeFrame frame;
};

struct State {
  DWORD nextInstance = 1;
  std::map<DWORD, std::unique_ptr<Instance>> instances;
  std::map<uintptr_t, std::unique_ptr<Conversation>> convs;
  uintptr_t nextConv = 1;
  std::deque<Event> events;
  bool deliveryPosted = false;
  std::function<DWORD(bool, DWORD)> testPeerUid;
  DWORD connectTimeoutMs = 5000;
};
State& S();

Instance* FindInstance(DWORD idInst);
// Records the error on the instance (when it exists); returns nothing useful.
void SetError(DWORD idInst, UINT code);

// ASCII letters folded, as names compare.
std::string Fold(const std::string& s);

// String handles: a process-wide table counted by references. Ref adds one
// to the handle of text (made when new), Release takes one away.
HSZ RefString(const std::string& text);
void AddRefString(HSZ hsz);
void ReleaseString(HSZ hsz);
// The text of a live handle; false for null or unknown handles.
bool StringText(HSZ hsz, std::string* pText);
// Releases the instance's own references.
void ReleaseInstanceStrings(Instance& inst);

// Data handles.
HDDEDATA MakeData(DWORD idInst, std::string bytes, UINT fmt, bool appOwned);
// The bytes and format of a live data handle; false for others.
bool DataBytes(HDDEDATA h, std::string* pBytes, UINT* pFmt, bool* pAppOwned = nullptr);
void FreeData(HDDEDATA h);
void FreeInstanceData(DWORD idInst);

// Ends every instance when the event loop's context goes, while sockets can
// still be closed; a later DdeUninitialize (from a global object's
// destructor) finds nothing left to do.
void EndInstancesWithTheLoop();

// Conversations and served names of an ending instance.
void EndInstanceConversations(DWORD idInst);
void ReleaseMessageTarget();

}  // namespace dde
