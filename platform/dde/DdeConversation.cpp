// Served names, conversations over local sockets, transactions and the
// delivery of callbacks through the message queue.
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/Home.h"
#include "platform/core/LocalSocket.h"
#include "platform/core/MessageQueue.h"
#include "platform/dde/DdePrivate.h"
#include "platform/dde/DdeTest.h"

namespace dde {

namespace {

// The private message posted to the delivery target; ScheduleDelivery keeps at most one posting
// outstanding through deliveryPosted, and OnDeliver handles one event per posting.
constexpr UINT kDeliverMessage = WM_USER + 1;

// Conversation handles given to callers are the conversation's numeric id cast to a pointer (see
// Call), and this turns a handle back into that key of S().convs.
uintptr_t Id(const void* h) { return reinterpret_cast<uintptr_t>(h); }

void OnDeliver();

// The hidden message target that callbacks are delivered through, so they
// run from the message loop in order with the windows' own messages.
class CDeliveryTarget : public CMessageTarget {
 public:
  LRESULT HandleWindowMessage(HWND, UINT message, WPARAM, LPARAM) override {
    if (message == kDeliverMessage) OnDeliver();
    return 0;
  }
};

CDeliveryTarget g_target;
HWND g_hwndTarget = nullptr;

// The window handle is allocated on first use; ReleaseMessageTarget frees it and clears the cache,
// so the next call allocates a fresh one.
HWND Target() {
  if (!g_hwndTarget) g_hwndTarget = AfxAllocWindowHandle(&g_target);
  return g_hwndTarget;
}

// ---- Places ------------------------------------------------------------

// The directory of the sockets, inside the private runtime directory; empty
// when there is none.
std::string SocketDir() {
  CString runtime = AfxGetRuntimeDir();
  if (runtime.IsEmpty()) return {};
  std::string dir = runtime.str() + "dde";
  // An existing directory is accepted here, but the lstat check that follows rejects one that is a
  // symlink, not a directory, or owned by another user, so sockets only go into a directory this
  // user owns.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  return dir + "/";
}

// The file name of a folded service name: letters, digits and ".-_" as they
// are, other bytes as %XX (so no name can climb out of the directory), and a
// digest for a name too long for a socket path.
std::string FileBase(const std::string& folded) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : folded) {
    // Upper-case letters are escaped like any other byte. E.g. "a b" becomes "a%20b": the space is
    // 0x20, so c >> 4 is 2 and c & 15 is 0.
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // The limit is checked on the escaped text, where each escaped byte takes three characters; a
  // longer name becomes '~' plus the first 40 hex digits of the SHA-256 of the folded name, 41
  // characters, and '~' is never left unescaped, so it cannot match an escaped name.
  if (out.size() > 64) {
    QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(folded), QCryptographicHash::Sha256);
    out = "~" + digest.toHex().left(40).toStdString();
  }
  return out;
}

// The partner's user id (through the test seam) and process id.
bool PeerCredentials(const CLocalConnection& s, bool bServer, DWORD* pUid, DWORD* pPid) {
  unsigned uid = 0;
  int pid = 0;
  // A connection that cannot report its partner's credentials fails here, and IsSameUser then
  // treats the partner as another user.
  if (!s.PeerCredentials(&uid, &pid)) return false;
  // A test hook may replace the uid the socket reported; it is told whether this side is the
  // server.
  if (S().testPeerUid) uid = S().testPeerUid(bServer, uid);
  *pUid = uid;
  if (pPid) *pPid = DWORD(pid);
  return true;
}

bool IsSameUser(const CLocalConnection& s, bool bServer, DWORD* pPid = nullptr) {
  DWORD uid = 0;
  // The same user means the partner's uid equals this process's real uid; the pid, when asked for,
  // is filled even when the uids differ.
  return PeerCredentials(s, bServer, &uid, pPid) && uid == DWORD(::getuid());
}

// ---- Conversations -----------------------------------------------------

void OnReadable(uintptr_t id, const char* pData, size_t nLen);
void Lost(uintptr_t id);

Conversation* FindConv(uintptr_t id) {
  auto it = S().convs.find(id);
  return it == S().convs.end() ? nullptr : it->second.get();
}

Conversation* NewConv(DWORD idInst, bool client, std::unique_ptr<CLocalConnection> s) {
  auto c = std::make_unique<Conversation>();
  // Ids come from a running counter, so the socket handlers below capture only the id and look the
  // conversation up again, finding nothing once it has been removed.
  c->id = S().nextConv++;
  c->instance = idInst;
  c->client = client;
  uintptr_t id = c->id;
  s->SetHandlers([id](const char* pData, size_t nLen) { OnReadable(id, pData, nLen); }, [id] { Lost(id); });
  c->socket = std::move(s);
  Conversation* p = c.get();
  S().convs[id] = std::move(c);
  return p;
}

void Send(Conversation& c, const DdeFrame& f) {
  // Frames for a closed conversation, or one whose socket has been let go, are dropped silently.
  if (!c.socket || c.state == ConvState::Closed) return;
  std::string bytes = DdeEncodeFrame(f);
  c.socket->Write(bytes.data(), bytes.size());
}

// Lets go of the socket; what was written still goes out.
void CloseSocket(Conversation& c) { CLocalConnection::Linger(std::move(c.socket)); }

// Forgets the conversation at once: the partner hears it end, its waiting
// callbacks are dropped.
void RemoveConv(uintptr_t id) {
  auto it = S().convs.find(id);
  if (it == S().convs.end()) return;
  std::unique_ptr<Conversation> c = std::move(it->second);
  S().convs.erase(it);
  // Queued callbacks for this conversation are discarded, so Dispatch never sees its id again.
  std::erase_if(S().events, [id](const Event& e) { return e.conv == id; });
  // Each string handle the conversation took is released once; null ones were never taken.
  for (HSZ h : {c->hszSvcPartner, c->hszServiceReq, c->hszTopic})
    if (h) ReleaseString(h);
  // The socket is let go last, so a frame sent just before, such as a refusal, still goes out.
  CloseSocket(*c);
}

void ScheduleDelivery();

// Every queued event asks for a delivery; ScheduleDelivery decides whether a message must be
// posted.
void Queue(uintptr_t id, UINT type, DdeFrame frame = {}) {
  S().events.push_back(Event{id, type, std::move(frame)});
  ScheduleDelivery();
}

// The partner went, or broke the protocol: the conversation ends. One that
// was made is kept until its XTYP_DISCONNECT has been delivered; a client's
// connect under way is left for its waiting call to see.
void Lost(uintptr_t id) {
  Conversation* c = FindConv(id);
  if (!c) return;
  // The socket goes first in every state, so no more bytes arrive for this id.
  CloseSocket(*c);
  Instance* inst = FindInstance(c->instance);
  switch (c->state) {
    // A server side still waiting for its client's hello has told no callback anything, so it goes
    // at once.
    case ConvState::AwaitHello:
      RemoveConv(id);
      break;
    // A Pending client is watched by TryConnect's wait, which sees Closed; on the server side the
    // connect callback is queued, and removing the conversation drops that event.
    case ConvState::Pending:
      if (c->client)
        c->state = ConvState::Closed;
      else
        RemoveConv(id);
      break;
    // With CBF_SKIP_DISCONNECTS the instance wants no disconnect callback, so the conversation is
    // removed here instead of after delivery.
    case ConvState::Connected:
      c->state = ConvState::Closed;
      if (inst && !(inst->flags & CBF_SKIP_DISCONNECTS))
        Queue(id, XTYP_DISCONNECT);
      else
        RemoveConv(id);
      break;
    // A repeated loss changes nothing.
    case ConvState::Closed:
      break;
  }
}

bool HandleServerFrame(Conversation& c, DdeFrame& f) {
  switch (c.state) {
    case ConvState::AwaitHello: {
      // A client's first frame must be its Connect; anything else drops the conversation.
      if (f.kind != DdeFrameKind::Connect) return false;
      bool known = f.version == kDdeWireVersion;
      // A Connect that names a service must name the one registered on this socket; an empty
      // service is a wild connect, which any server takes.
      if (known && !f.service.empty() && Fold(f.service) != c.registration) known = false;
      if (!known) {
        DdeFrame refused;
        refused.kind = DdeFrameKind::Refused;
        // Refused goes out before returning false so the client learns why; ParseFrames then takes
        // the false as a protocol break and calls Lost.
        Send(c, refused);
        return false;
      }
      c.state = ConvState::Pending;
      // A connect from this very instance in this process is flagged, and DispatchConnect passes
      // the flag to the connect callback as its last argument.
      c.sameInstance = c.peerPid == DWORD(::getpid()) && f.clientInstance == c.instance;
      // A missing service or topic makes the connect a wild one, answered with a list of pairs
      // instead of yes or no.
      bool wild = f.service.empty() || f.topic.empty();
      Queue(c.id, wild ? XTYP_WILDCONNECT : XTYP_CONNECT, std::move(f));
      return true;
    }
    // Once connected, a client may only send requests and pokes; each becomes a queued callback
    // carrying its frame.
    case ConvState::Connected:
      if (f.kind == DdeFrameKind::Request)
        Queue(c.id, XTYP_REQUEST, std::move(f));
      else if (f.kind == DdeFrameKind::Poke)
        Queue(c.id, XTYP_POKE, std::move(f));
      else
        return false;
      return true;
    default:
      // Nothing may come while the callback decides on the connect.
      return false;
  }
}

bool HandleClientFrame(Conversation& c, DdeFrame& f) {
  if (c.state == ConvState::Pending) {
    // The server's refusal ends the connect; TryConnect sees the Closed state and gives up.
    if (f.kind == DdeFrameKind::Refused) {
      c.state = ConvState::Closed;
      CloseSocket(c);
      return true;
    }
    // A Connected frame must name both the service and the topic finally chosen, which the client
    // keeps as its partner's names.
    if (f.kind != DdeFrameKind::Connected || f.service.empty() || f.topic.empty()) return false;
    c.state = ConvState::Connected;
    c.hszSvcPartner = RefString(f.service);
    c.hszTopic = RefString(f.topic);
    return true;
  }
  if (c.state != ConvState::Connected) return false;
  // Data and Ack are the only answers a server sends; any other frame is a protocol break.
  if (f.kind != DdeFrameKind::Data && f.kind != DdeFrameKind::Ack) return false;
  // An answer that comes after its call gave up is dropped.
  if (c.waitTransaction != 0 && f.transaction == c.waitTransaction && !c.answered) {
    c.answered = true;
    c.answer = std::move(f);
  }
  // An answer nobody waits for is still a valid frame, so the conversation goes on.
  return true;
}

// Decodes as many whole frames as the buffer holds, one per pass; the conversation is looked up
// again each pass because handling a frame can remove it or let its socket go.
void ParseFrames(uintptr_t id) {
  for (;;) {
    Conversation* c = FindConv(id);
    if (!c || !c->socket) return;
    DdeFrame f;
    size_t used = 0;
    DdeParse p = DdeDecodeFrame(c->buffer.data(), c->buffer.size(), &f, &used);
    // A partial frame stays in the buffer until more bytes arrive.
    if (p == DdeParse::Incomplete) return;
    bool ok = p == DdeParse::Done;
    if (ok) {
      // The frame's bytes leave the buffer whether or not its handler accepts it.
      c->buffer.erase(0, used);
      ok = c->client ? HandleClientFrame(*c, f) : HandleServerFrame(*c, f);
    }
    if (!ok) {
      TRACE("DDE: a partner broke the protocol; conversation dropped\n");
      // A malformed frame, or one the state does not allow, ends the conversation through Lost,
      // like a lost partner.
      Lost(id);
      return;
    }
  }
}

// Bytes that arrive after the socket was let go are ignored.
void OnReadable(uintptr_t id, const char* pData, size_t nLen) {
  Conversation* c = FindConv(id);
  if (!c || !c->socket) return;
  c->buffer.append(pData, nLen);
  ParseFrames(id);
}

void OnNewConnection(DWORD idInst, const std::string& key, std::unique_ptr<CLocalConnection> s) {
  Instance* inst = FindInstance(idInst);
  // A connection can arrive after this instance unregistered the name; it is then dropped along
  // with its connection object.
  if (!inst || !inst->names.count(key)) return;
  DWORD pid = 0;
  // Only the same user may talk to the server; the pid is kept to recognize a connect from this
  // process.
  if (!IsSameUser(*s, true, &pid)) {
    TRACE("DDE: a connection from another user refused\n");
    return;
  }
  // The conversation outlives the name's registration.
  Conversation* c = NewConv(idInst, false, std::move(s));
  c->registration = key;
  c->peerPid = pid;
  uintptr_t id = c->id;
  // A client that never says what it wants is cut off.
  QTimer::singleShot(int(S().connectTimeoutMs), QCoreApplication::instance(), [id] {
    Conversation* c = FindConv(id);
    if (c && c->state == ConvState::AwaitHello) RemoveConv(id);
  });
}

// ---- Delivery of callbacks ---------------------------------------------

// One callback of a conversation at a time; a held conversation takes no
// transactions, but still hears of its end.
bool Deliverable(const Event& e) {
  // Events of a conversation that is already gone count as deliverable so Dispatch can discard
  // them.
  Conversation* c = FindConv(e.conv);
  if (!c) return true;
  // busy is set by Call while a callback of this conversation runs, so a nested loop inside that
  // callback cannot start a second one for it.
  if (c->busy) return false;
  // A blocked conversation still gets its connect, confirm and disconnect callbacks.
  if (e.type == XTYP_REQUEST || e.type == XTYP_POKE) return !c->blocked;
  return true;
}

void ScheduleDelivery() {
  State& s = S();
  // At most one delivery message is outstanding, and none is posted while every queued event is
  // held; a failed PostMessage leaves deliveryPosted false so a later call tries again.
  if (s.deliveryPosted || std::none_of(s.events.begin(), s.events.end(), Deliverable)) return;
  s.deliveryPosted = PostMessage(Target(), kDeliverMessage, 0, 0);
}

// Calls the callback of the conversation's instance with the conversation
// marked busy. The conversation, and the instance, may be gone after it.
HDDEDATA Call(uintptr_t id, UINT type, UINT fmt, HSZ hsz1, HSZ hsz2, HDDEDATA hData, ULONG_PTR d2) {
  Conversation* c = FindConv(id);
  Instance* inst = c ? FindInstance(c->instance) : nullptr;
  // Without an instance no callback runs and the result is null, which DispatchConnect takes as a
  // refusal.
  if (!inst) return nullptr;
  c->busy = true;
  // The conversation handle passed is the conversation id, and the data argument before d2 is 0 in
  // this call.
  HDDEDATA result = inst->callback(type, fmt, reinterpret_cast<HCONV>(id), hsz1, hsz2, hData, 0, d2);
  // The conversation is looked up again because the callback may have disconnected it.
  if (Conversation* after = FindConv(id)) after->busy = false;
  return result;
}

// The first pair of a wild connect's answer that fits what the client asked
// for. The answer's handle is freed unless it is app-owned.
bool PickPair(HDDEDATA hPairs, const DdeFrame& asked, std::string* pService, std::string* pTopic) {
  std::string bytes;
  bool appOwned = false;
  // A null or blocked answer, or a handle that holds no data, picks nothing.
  if (!hPairs || hPairs == CBR_BLOCK || !DataBytes(hPairs, &bytes, nullptr, &appOwned)) return false;
  if (!appOwned) FreeData(hPairs);
  // The answer is read as a packed array of HSZPAIR; a trailing partial pair is ignored and an
  // all-null pair ends the list early.
  for (size_t at = 0; at + sizeof(HSZPAIR) <= bytes.size(); at += sizeof(HSZPAIR)) {
    HSZPAIR pair;
    std::memcpy(&pair, bytes.data() + at, sizeof pair);
    if (!pair.hszSvc && !pair.hszTopic) break;
    std::string service, topic;
    // Pairs whose handles give no text are skipped rather than ending the search.
    if (!StringText(pair.hszSvc, &service) || !StringText(pair.hszTopic, &topic)) continue;
    // Each part the client named must match after folding; a part it left empty matches anything.
    if (!asked.service.empty() && Fold(service) != Fold(asked.service)) continue;
    if (!asked.topic.empty() && Fold(topic) != Fold(asked.topic)) continue;
    *pService = service;
    *pTopic = topic;
    return true;
  }
  return false;
}

void DispatchConnect(uintptr_t id, UINT type, const DdeFrame& f) {
  Conversation* c = FindConv(id);
  Instance* inst = FindInstance(c->instance);
  // The registration may have been withdrawn between queueing and delivery; the connect is then
  // refused without a callback.
  auto reg = inst->names.find(c->registration);
  bool ok = false;
  std::string service, topic;
  if (reg != inst->names.end()) {
    // The server sees its own service handle.
    const std::string name = reg->second.name;
    HSZ hszService = RefString(name);
    HSZ hszTopic = f.topic.empty() ? nullptr : RefString(f.topic);
    // A wild connect with no service gives the callback a null service handle, as a connect with
    // no topic gives a null topic.
    HSZ hszAsked = f.service.empty() ? nullptr : hszService;
    HDDEDATA result = Call(id, type, 0, hszTopic, hszAsked, nullptr, c->sameInstance);
    if (type == XTYP_CONNECT) {
      // XTYP_CONNECT accepts on any non-null result other than CBR_BLOCK; the names sent back are
      // the server's own spelling of the service and the client's topic.
      ok = result && result != CBR_BLOCK;
      service = name;
      topic = f.topic;
    } else {
      ok = PickPair(result, f, &service, &topic);
    }
    if (hszTopic) ReleaseString(hszTopic);
    ReleaseString(hszService);
  }
  c = FindConv(id);
  // If the client left or the conversation ended during the callback, nothing more is sent.
  if (!c || c->state != ConvState::Pending) return;
  if (!ok) {
    DdeFrame refused;
    refused.kind = DdeFrameKind::Refused;
    Send(*c, refused);
    RemoveConv(id);
    return;
  }
  c->state = ConvState::Connected;
  c->hszSvcPartner = RefString(service);
  c->hszTopic = RefString(topic);
  // hszServiceReq is only set when the client asked for a named service.
  if (!f.service.empty()) c->hszServiceReq = RefString(f.service);
  DdeFrame made;
  made.kind = DdeFrameKind::Connected;
  made.service = service;
  made.topic = topic;
  Send(*c, made);
  inst = FindInstance(c->instance);
  // The confirmation is queued rather than called, so it runs as its own delivery after Connected
  // has gone out, and only if the instance still exists.
  if (inst && !(inst->flags & CBF_SKIP_CONNECT_CONFIRMS)) Queue(id, XTYP_CONNECT_CONFIRM);
}

void DispatchTransaction(uintptr_t id, UINT type, DdeFrame f) {
  Conversation* c = FindConv(id);
  HSZ hszItem = f.item.empty() ? nullptr : RefString(f.item);
  // A poke's bytes are wrapped in a data handle for the callback and freed once it returns.
  HDDEDATA hPoked = type == XTYP_POKE ? MakeData(c->instance, f.data, f.format, false) : nullptr;
  HDDEDATA result = Call(id, type, f.format, c->hszTopic, hszItem, hPoked, 0);
  if (hPoked) FreeData(hPoked);
  if (hszItem) ReleaseString(hszItem);

  c = FindConv(id);
  // On CBR_BLOCK the conversation is blocked and the same event goes back to the front of the
  // queue, so it is retried first once DdeEnableCallback lets the conversation go; a pending
  // EC_ENABLEONE is used up by the block.
  if (result == CBR_BLOCK) {
    // Held: the same transaction comes again once the conversation is let go.
    if (c && c->state == ConvState::Connected) {
      c->blocked = true;
      c->blockAfterOne = false;
      S().events.push_front(Event{id, type, std::move(f)});
    }
    return;
  }
  std::string bytes;
  UINT fmt = 0;
  bool appOwned = false;
  // Only a request can answer with data; the data handle is freed here unless the application owns
  // it, even when the conversation is gone.
  bool isData = type == XTYP_REQUEST && result && DataBytes(result, &bytes, &fmt, &appOwned);
  if (isData && !appOwned) FreeData(result);
  if (!c || c->state != ConvState::Connected) return;
  // After EC_ENABLEONE one transaction is let through, then the conversation is blocked again.
  if (c->blockAfterOne) {
    c->blocked = true;
    c->blockAfterOne = false;
  }
  DdeFrame answer;
  answer.transaction = f.transaction;
  if (isData) {
    answer.kind = DdeFrameKind::Data;
    answer.format = fmt;
    answer.data = std::move(bytes);
  } else {
    answer.kind = DdeFrameKind::Ack;
    // A poke's result is read as flags, keeping only DDE_FACK and DDE_FBUSY; a request without
    // data gets an Ack with no flags, which TakeAnswer reports as DMLERR_NOTPROCESSED.
    answer.flags = type == XTYP_POKE ? WORD(reinterpret_cast<uintptr_t>(result) & (DDE_FACK | DDE_FBUSY)) : 0;
  }
  Send(*c, answer);
}

void Dispatch(Event e) {
  Conversation* c = FindConv(e.conv);
  // Events that outlive their conversation or instance are dropped; each case also checks the
  // state, which may have moved on since the event was queued.
  if (!c || !FindInstance(c->instance)) return;
  switch (e.type) {
    case XTYP_CONNECT:
    case XTYP_WILDCONNECT:
      if (c->state == ConvState::Pending) DispatchConnect(e.conv, e.type, e.frame);
      break;
    case XTYP_REQUEST:
    case XTYP_POKE:
      if (c->state == ConvState::Connected) DispatchTransaction(e.conv, e.type, std::move(e.frame));
      break;
    case XTYP_CONNECT_CONFIRM:
      if (c->state == ConvState::Connected)
        Call(e.conv, e.type, 0, c->hszTopic, c->hszSvcPartner, nullptr, 0);
      break;
    case XTYP_DISCONNECT:
      // The disconnect callback runs while the conversation still exists; only then is it removed.
      Call(e.conv, e.type, 0, nullptr, nullptr, nullptr, 0);
      RemoveConv(e.conv);
      break;
  }
}

void OnDeliver() {
  State& s = S();
  // Cleared first so the ScheduleDelivery calls below can post again.
  s.deliveryPosted = false;
  // The first deliverable event is taken, so events of a busy or blocked conversation wait without
  // holding up others.
  auto it = std::find_if(s.events.begin(), s.events.end(), Deliverable);
  if (it == s.events.end()) return;
  Event e = std::move(*it);
  s.events.erase(it);
  // Others may be delivered while this callback runs a nested loop.
  ScheduleDelivery();
  Dispatch(std::move(e));
  // Scheduling again after the callback picks up events it queued or released.
  ScheduleDelivery();
}

// ---- Waiting -----------------------------------------------------------

enum class WaitEnd { Done, TimedOut, Quit };

// Runs a nested loop until done, the time-out or a quit request (which stays
// pending). The instance counts as waiting meanwhile.
WaitEnd Wait(DWORD idInst, const std::function<bool()>& done, DWORD dwMs) {
  // A wait already done runs no loop and leaves the instance unmarked.
  if (done()) return WaitEnd::Done;
  // While waiting is set, DdeConnect and DdeClientTransaction on this instance fail with
  // DMLERR_REENTRANCY.
  if (Instance* inst = FindInstance(idInst)) inst->waiting = true;
  bool timedOut = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&timedOut] { timedOut = true; });
  // QTimer takes an int, so longer time-outs are clamped to INT_MAX milliseconds, about 24.8 days.
  timer.start(int(std::min<DWORD>(dwMs, INT_MAX)));
  // A false result means a quit request ended the loop, which is reported as Quit below.
  BOOL noQuit = AfxRunNestedLoop([&] { return !timedOut && !done(); });
  if (Instance* inst = FindInstance(idInst)) inst->waiting = false;
  // done is asked again, so a result that arrived just as the timer fired still counts.
  if (done()) return WaitEnd::Done;
  return noQuit ? WaitEnd::TimedOut : WaitEnd::Quit;
}

// Opens a conversation through the socket at path; 0 when the server is not
// there, is another user's, refuses or does not answer in time.
uintptr_t TryConnect(DWORD idInst, const std::string& path, const std::string& service,
                     const std::string& topic) {
  // The conversation is Pending before the socket connects, so a loss during the connect leaves it
  // Closed for the checks below rather than removing it.
  Conversation* c = NewConv(idInst, true, CLocalConnection::Connect(path));
  c->state = ConvState::Pending;
  uintptr_t id = c->id;
  // A local connect is made or refused at once, unless the server's backlog
  // is full.
  Wait(
      idInst,
      [id] {
        Conversation* c = FindConv(id);
        return !c || !c->socket || c->socket->GetState() != CLocalConnection::State::Connecting;
      },
      S().connectTimeoutMs);
  c = FindConv(id);
  // Any failure removes the half-made conversation, so only a connected one is returned.
  if (!c || !c->socket || c->socket->GetState() != CLocalConnection::State::Connected) {
    RemoveConv(id);
    return 0;
  }
  // The server must run as the same user too.
  if (!IsSameUser(*c->socket, false)) {
    TRACE("DDE: a server of another user refused\n");
    RemoveConv(id);
    return 0;
  }
  DdeFrame hello;
  hello.kind = DdeFrameKind::Connect;
  // The instance id lets the server recognize a connect from its own instance.
  hello.clientInstance = idInst;
  hello.service = service;
  hello.topic = topic;
  Send(*c, hello);
  Wait(
      idInst,
      [id] {
        Conversation* c = FindConv(id);
        return !c || c->state != ConvState::Pending;
      },
      S().connectTimeoutMs);
  // A refusal, a lost partner and a time-out all leave a state other than Connected.
  c = FindConv(id);
  if (!c || c->state != ConvState::Connected) {
    RemoveConv(id);
    return 0;
  }
  if (!service.empty()) c->hszServiceReq = RefString(service);
  return id;
}

// The sockets a wild service asks, in name order.
std::vector<std::string> AllSockets(const std::string& dir) {
  std::vector<std::string> paths;
  std::error_code ec;
  // An error opening the directory is reported through ec and yields no entries.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    // Only .sock entries that really are sockets are tried; the .lock files beside them are
    // skipped.
    if (entry.path().extension() == ".sock" && entry.is_socket(ec)) paths.push_back(entry.path().string());
  }
  // Sorting makes a wild connect try servers in a fixed order, taking the first that accepts.
  std::sort(paths.begin(), paths.end());
  return paths;
}

void Unregister(Instance& inst, const std::string& key) {
  auto it = inst.names.find(key);
  if (it == inst.names.end()) return;
  // The socket file goes before the lock, so a new server never loses its
  // socket to this one.
  delete it->second.server;
  ::close(it->second.lockFd);
  inst.names.erase(it);
}

HDDEDATA Register(Instance& inst, const std::string& name) {
  // A client-only instance may not serve names.
  if (inst.flags & APPCMD_CLIENTONLY) {
    inst.lastError = DMLERR_DLL_USAGE;
    return nullptr;
  }
  std::string key = Fold(name);
  // Registering a name this instance already serves succeeds without doing anything.
  if (inst.names.count(key)) return reinterpret_cast<HDDEDATA>(1);
  std::string dir = SocketDir();
  if (dir.empty()) {
    inst.lastError = DMLERR_SYS_ERROR;
    return nullptr;
  }
  std::string base = dir + FileBase(key);
  // O_NOFOLLOW keeps the lock from being opened through a symlink, and O_CLOEXEC keeps programs
  // this process executes from inheriting, and so holding, the lock.
  int fd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    inst.lastError = DMLERR_SYS_ERROR;
    return nullptr;
  }
  // The lock says who serves the name; it goes with the process, so a crash
  // never keeps the name taken.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another holder of the lock, in this or another process, already serves the
    // name, reported as DMLERR_DLL_USAGE.
    inst.lastError = errno == EWOULDBLOCK ? DMLERR_DLL_USAGE : DMLERR_SYS_ERROR;
    ::close(fd);
    return nullptr;
  }
  std::string path = base + ".sock";
  auto* server = new CLocalListener;
  std::string error;
  // When listening fails the lock is closed again, so the name is not left taken.
  if (!server->Listen(path, &error)) {
    TRACE("DDE: cannot listen on %s: %s\n", path.c_str(), error.c_str());
    delete server;
    ::close(fd);
    inst.lastError = DMLERR_SYS_ERROR;
    return nullptr;
  }
  DWORD idInst = inst.id;
  server->SetConnectionHandler(
      [idInst, key](std::unique_ptr<CLocalConnection> s) { OnNewConnection(idInst, key, std::move(s)); });
  inst.names[key] = Registration{name, server, fd};
  // A non-null 1 is the success value, as DdeNameService returns for its other successes.
  return reinterpret_cast<HDDEDATA>(1);
}

}  // namespace

// Names go first so no new conversation can arrive; ids are gathered before removing because
// RemoveConv erases from the map being walked.
void EndInstanceConversations(DWORD idInst) {
  if (Instance* inst = FindInstance(idInst)) {
    while (!inst->names.empty()) Unregister(*inst, inst->names.begin()->first);
  }
  std::vector<uintptr_t> ids;
  for (const auto& [id, c] : S().convs)
    if (c->instance == idInst) ids.push_back(id);
  for (uintptr_t id : ids) RemoveConv(id);
}

// Registers, once per process, a routine run at application teardown that keeps uninitializing the
// first remaining instance until S().instances is empty.
void EndInstancesWithTheLoop() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  qAddPostRoutine([] {
    while (!S().instances.empty()) DdeUninitialize(S().instances.begin()->first);
  });
}

// deliveryPosted is cleared too, so the next ScheduleDelivery posts to a freshly allocated target
// instead of waiting on the old one.
void ReleaseMessageTarget() {
  if (g_hwndTarget) AfxFreeWindowHandle(g_hwndTarget);
  g_hwndTarget = nullptr;
  S().deliveryPosted = false;
}

}  // namespace dde

using namespace dde;

HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ, UINT afCmd) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return nullptr;
  std::string name;
  bool haveName = StringText(hsz1, &name);
  // A null name with DNS_UNREGISTER withdraws every name of the instance.
  if (afCmd == DNS_UNREGISTER && !hsz1) {
    while (!inst->names.empty()) Unregister(*inst, inst->names.begin()->first);
    return reinterpret_cast<HDDEDATA>(1);
  }
  // Other commands, and a name handle that gives no text, are rejected.
  if (!haveName || (afCmd != DNS_REGISTER && afCmd != DNS_UNREGISTER)) {
    inst->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  if (afCmd == DNS_REGISTER) return Register(*inst, name);
  // Unregistering a name this instance does not serve is an error.
  if (!inst->names.count(Fold(name))) {
    inst->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  Unregister(*inst, Fold(name));
  return reinterpret_cast<HDDEDATA>(1);
}

HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return nullptr;
  // A connect made from within a wait of the same instance is refused.
  if (inst->waiting) {
    inst->lastError = DMLERR_REENTRANCY;
    return nullptr;
  }
  std::string service, topic;
  if ((hszService && !StringText(hszService, &service)) || (hszTopic && !StringText(hszTopic, &topic))) {
    inst->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  std::string dir = SocketDir();
  std::vector<std::string> paths;
  if (!dir.empty()) {
    // A named service maps to exactly one socket path; no service means every socket in the
    // directory is asked.
    if (hszService)
      paths.push_back(dir + FileBase(Fold(service)) + ".sock");
    else
      paths = AllSockets(dir);
  }
  for (const std::string& path : paths) {
    // Paths are tried in turn until one server accepts.
    if (uintptr_t id = TryConnect(idInst, path, service, topic)) return reinterpret_cast<HCONV>(id);
    // A callback run during the nested waits may have uninitialized the instance; the search then
    // stops without setting an error.
    if (!FindInstance(idInst)) return nullptr;
  }
  SetError(idInst, DMLERR_NO_CONV_ESTABLISHED);
  return nullptr;
}

BOOL DdeDisconnect(HCONV hConv) {
  if (!FindConv(Id(hConv))) return FALSE;
  RemoveConv(Id(hConv));
  return TRUE;
}

UINT DdeQueryConvInfo(HCONV hConv, DWORD idTransaction, PCONVINFO pConvInfo) {
  Conversation* c = FindConv(Id(hConv));
  // Only synchronous information is given, and the caller's cb must be at least the size of
  // CONVINFO.
  if (!c || idTransaction != QID_SYNC || !pConvInfo || pConvInfo->cb < sizeof(CONVINFO)) {
    if (c) SetError(c->instance, DMLERR_INVALIDPARAMETER);
    return 0;
  }
  pConvInfo->hszSvcPartner = c->hszSvcPartner;
  pConvInfo->hszServiceReq = c->hszServiceReq;
  pConvInfo->hszTopic = c->hszTopic;
  // wStatus is built from the state, the side and the block; the size of CONVINFO is returned on
  // success, 0 on failure.
  pConvInfo->wStatus = (c->state == ConvState::Connected ? ST_CONNECTED : 0) | (c->client ? ST_CLIENT : 0) |
                       (c->blocked ? ST_BLOCKED : 0);
  return sizeof(CONVINFO);
}

namespace {

// A poke's bytes: cbData at pData, or the data handle pData (cbData
// 0xFFFFFFFF), which is the call's to free whatever comes of it.
bool PokeBytes(LPBYTE pData, DWORD cbData, std::string* pBytes) {
  // 0xFFFFFFFF marks pData as a data handle, freed here unless the application owns it.
  if (cbData == 0xFFFFFFFF) {
    HDDEDATA h = reinterpret_cast<HDDEDATA>(pData);
    bool appOwned = false;
    if (!DataBytes(h, pBytes, nullptr, &appOwned)) return false;
    if (!appOwned) FreeData(h);
    return true;
  }
  // A null pointer is accepted only with a zero length, giving empty data.
  if (!pData && cbData > 0) return false;
  if (cbData > 0) pBytes->assign(reinterpret_cast<const char*>(pData), cbData);
  return true;
}

// What a transaction gives once its wait has ended.
HDDEDATA TakeAnswer(DWORD idInst, uintptr_t id, UINT wType, LPDWORD pdwResult) {
  // If the instance ended during the wait there is no one to report to.
  if (!FindInstance(idInst)) return nullptr;
  Conversation* c = FindConv(id);
  // Clearing waitTransaction makes HandleClientFrame drop a late answer to this call.
  if (c) c->waitTransaction = 0;
  if (!c || !c->answered) {
    // No answer on a live conversation is a time-out; otherwise the server is taken to have died.
    bool alive = c && c->state == ConvState::Connected;
    UINT timedOut = wType == XTYP_REQUEST ? DMLERR_DATAACKTIMEOUT : DMLERR_POKEACKTIMEOUT;
    SetError(idInst, alive ? timedOut : DMLERR_SERVER_DIED);
    return nullptr;
  }
  DdeFrame answer = std::move(c->answer);
  c->answered = false;
  // A data answer counts as acknowledged, while an Ack carries the server's flags. E.g. a poke
  // answered with DDE_FBUSY sets *pdwResult to DDE_FBUSY, returns null and sets DMLERR_BUSY.
  WORD flags = answer.kind == DdeFrameKind::Data ? WORD(DDE_FACK) : answer.flags;
  if (pdwResult) *pdwResult = flags;
  if (wType == XTYP_REQUEST && answer.kind == DdeFrameKind::Data)
    return MakeData(idInst, std::move(answer.data), answer.format, false);
  if (wType == XTYP_POKE && answer.kind == DdeFrameKind::Ack && (flags & DDE_FACK))
    return reinterpret_cast<HDDEDATA>(1);
  SetError(idInst, (flags & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED);
  return nullptr;
}

}  // namespace

HDDEDATA DdeClientTransaction(LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType,
                              DWORD dwTimeout, LPDWORD pdwResult) {
  const uintptr_t id = Id(hConv);
  std::string data;
  // Poke data is taken before any check, so a data handle passed in is used up even when the call
  // is then refused.
  bool dataOk = wType != XTYP_POKE || PokeBytes(pData, cbData, &data);
  Conversation* c = FindConv(id);
  if (!c) return nullptr;
  const DWORD idInst = c->instance;
  Instance* inst = FindInstance(idInst);
  std::string item;
  UINT error = DMLERR_NO_ERROR;
  // The checks run in this order, so a bad parameter, including a request for an asynchronous
  // transaction, is reported before size, state or reentrancy.
  if (!c->client || (wType != XTYP_REQUEST && wType != XTYP_POKE) || dwTimeout == TIMEOUT_ASYNC ||
      !StringText(hszItem, &item) || !dataOk)
    error = DMLERR_INVALIDPARAMETER;
  else if (data.size() > kDdeMaxData)
    error = DMLERR_MEMORY_ERROR;
  else if (c->state != ConvState::Connected)
    error = DMLERR_NO_CONV_ESTABLISHED;
  else if (inst->waiting)
    error = DMLERR_REENTRANCY;
  if (error != DMLERR_NO_ERROR) {
    inst->lastError = error;
    return nullptr;
  }
  DdeFrame f;
  f.kind = wType == XTYP_REQUEST ? DdeFrameKind::Request : DdeFrameKind::Poke;
  // The transaction counter skips 0 when it wraps, since a waitTransaction of 0 means no call is
  // waiting.
  if (++c->lastTransaction == 0) ++c->lastTransaction;
  f.transaction = c->lastTransaction;
  f.format = wFmt;
  f.item = item;
  f.data = std::move(data);
  c->waitTransaction = f.transaction;
  c->answered = false;
  Send(*c, f);
  Wait(
      idInst,
      [id] {
        Conversation* c = FindConv(id);
        // The wait also ends as soon as the conversation drops.
        return !c || c->state != ConvState::Connected || c->answered;
      },
      dwTimeout);
  return TakeAnswer(idInst, id, wType, pdwResult);
}

BOOL DdeEnableCallback(DWORD idInst, HCONV hConv, UINT wCmd) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return FALSE;
  Conversation* one = hConv ? FindConv(Id(hConv)) : nullptr;
  // Only EC_ENABLEALL and EC_ENABLEONE are handled, and a given conversation must belong to this
  // instance.
  if ((wCmd != EC_ENABLEALL && wCmd != EC_ENABLEONE) || (hConv && (!one || one->instance != idInst))) {
    inst->lastError = DMLERR_INVALIDPARAMETER;
    return FALSE;
  }
  for (auto& [id, c] : S().convs) {
    // A null hConv applies the command to every conversation of the instance.
    if (c->instance != idInst || (one && c.get() != one)) continue;
    c->blocked = false;
    // EC_ENABLEONE unblocks and lets one transaction through, after which DispatchTransaction
    // blocks the conversation again.
    c->blockAfterOne = wCmd == EC_ENABLEONE;
  }
  // Held events may now be deliverable.
  ScheduleDelivery();
  return TRUE;
}

// Lets tests make a partner look like another user.
void DdeSetTestPeerUid(std::function<DWORD(bool bServer, DWORD uid)> fn) { S().testPeerUid = std::move(fn); }

// Sets the time-out used both for a client's connect waits and for a server cutting off a silent
// client.
void DdeSetTestConnectTimeout(DWORD dwMs) { S().connectTimeoutMs = dwMs; }
