// wendaro-dde: talks DDE with the programs of this user from a shell.
//
//   wendaro-dde [options] request SERVICE TOPIC ITEM
//   wendaro-dde [options] poke SERVICE TOPIC ITEM DATA
//   wendaro-dde [options] connect SERVICE TOPIC
//   wendaro-dde serve SERVICE [SCRIPT]
//
// A request prints its answer, a poke succeeds when acknowledged, connect
// prints the service and topic of the conversation made (an empty SERVICE
// or TOPIC asks every server or topic). serve registers SERVICE and answers
// from the script, printing what it receives, one line each, so a test can
// play a program that other programs drive.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/CoreApp.h"
#include "platform/core/MessageQueue.h"
#include "platform/dde/Ddeml.h"

namespace {

// The grammar given here for serve scripts is the one that SplitWords and ParseRule accept. Usage
// prints this text to stderr, and --help prints it to stdout.
const char kUsage[] =
    "usage: wendaro-dde [options] request SERVICE TOPIC ITEM\n"
    "       wendaro-dde [options] poke SERVICE TOPIC ITEM DATA\n"
    "       wendaro-dde [options] connect SERVICE TOPIC\n"
    "       wendaro-dde serve SERVICE [SCRIPT]\n"
    "options:\n"
    "  --timeout MS  how long a transaction waits for its answer (default 5000)\n"
    "  --hex         request: print the answer as hexadecimal bytes;\n"
    "                poke: DATA is hexadecimal bytes (else text, sent with a zero)\n"
    "  --format N    the clipboard format (default 1, text)\n"
    "An empty SERVICE or TOPIC asks every server or topic.\n"
    "Script lines of serve (the first that fits answers; TOPIC and ITEM may be *):\n"
    "  connect TOPIC                  take conversations on TOPIC (none: any topic)\n"
    "  request TOPIC ITEM text TEXT   answer TEXT and a zero byte\n"
    "  request TOPIC ITEM hex BYTES   answer these bytes\n"
    "  request TOPIC ITEM none|silent answer no data, or never answer\n"
    "  poke TOPIC ITEM ack|busy|nak|silent\n"
    "Words with blanks are written in double quotes, with \\\" \\\\ \\n \\t \\0 \\xHH.\n";

// Any code that is not listed falls to the invalid-parameter text, DMLERR_NO_ERROR included, so
// callers pass only codes that signal a failure.
const char* ErrorText(UINT code) {
  switch (code) {
    case DMLERR_NO_CONV_ESTABLISHED:
      return "no server took the conversation (DMLERR_NO_CONV_ESTABLISHED)";
    case DMLERR_NOTPROCESSED:
      return "not processed: no data or no acknowledgement (DMLERR_NOTPROCESSED)";
    case DMLERR_BUSY:
      return "the server is busy (DMLERR_BUSY)";
    case DMLERR_DATAACKTIMEOUT:
      return "no answer within the time-out (DMLERR_DATAACKTIMEOUT)";
    case DMLERR_POKEACKTIMEOUT:
      return "no answer within the time-out (DMLERR_POKEACKTIMEOUT)";
    case DMLERR_SERVER_DIED:
      return "the server ended the conversation (DMLERR_SERVER_DIED)";
    case DMLERR_DLL_USAGE:
      return "the name is served by another program (DMLERR_DLL_USAGE)";
    case DMLERR_SYS_ERROR:
      return "no private runtime directory or socket (DMLERR_SYS_ERROR)";
    case DMLERR_MEMORY_ERROR:
      return "too much data (DMLERR_MEMORY_ERROR)";
    default:
      return "invalid parameter (DMLERR_INVALIDPARAMETER)";
  }
}

// Prints "wendaro-dde: WHAT: TEXT" and returns exit status 1, which keeps DDE failures apart from
// command-line mistakes, since Usage returns 2.
int Fail(const std::string& what, UINT code) {
  std::fprintf(stderr, "wendaro-dde: %s: %s\n", what.c_str(), ErrorText(code));
  return 1;
}

// With no problem given, only the usage text is printed; either way the exit status is 2.
int Usage(const char* problem = nullptr) {
  if (problem) std::fprintf(stderr, "wendaro-dde: %s\n", problem);
  std::fputs(kUsage, stderr);
  return 2;
}

// Spaces and colons are dropped first, so "0a:FF 10" gives the bytes 0A FF 10 and an odd digit
// count fails. The isxdigit test on the first digit rejects pairs such as "+1" or "-1", which
// strtol would still accept. *pBytes changes only on success, and an empty text gives no bytes and
// true.
bool ParseHex(const std::string& text, std::string* pBytes) {
  std::string digits;
  for (char c : text)
    if (c != ' ' && c != ':') digits += c;
  if (digits.size() % 2) return false;
  std::string out;
  for (size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    std::string pair = digits.substr(i, 2);
    long v = std::strtol(pair.c_str(), &end, 16);
    if (*end || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
    out += char(v);
  }
  *pBytes = out;
  return true;
}

// Uppercase pairs joined by single spaces, e.g. "AB" followed by a zero byte gives "41 42 00"; buf
// holds two digits and the terminator.
std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// A word as the script writes it: bare when that reads back the same,
// otherwise quoted with escapes.
std::string Quote(const std::string& s, bool always = false) {
  // A word stays bare only if it is non-empty and SplitWords would read it back unchanged: no
  // blank, control or non-ASCII byte, quote, backslash or '#', which would start a comment. An
  // empty word is always quoted as "" so it still counts as a word.
  bool bare = !always && !s.empty();
  for (unsigned char c : s)
    if (c <= ' ' || c >= 0x7F || c == '"' || c == '\\' || c == '#') bare = false;
  if (bare) return s;
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == 0) {
      // A zero byte is written as \0, since the C string would end there, and SplitWords turns \0
      // back into a zero.
      out += "\\0";
    } else if (c < ' ' || c >= 0x7F) {
      // Other control and high bytes become \xHH, e.g. byte 1B becomes \x1B, which SplitWords
      // decodes through ParseHex.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Splits a script line into words; false for an unclosed quote or a bad
// escape.
bool SplitWords(const std::string& line, std::vector<std::string>* pWords) {
  // Words are gathered here and handed out only when the whole line splits, so a failure leaves
  // *pWords untouched.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // '#' starts a comment only where a word would begin; inside a bare word such as a#b it is
    // kept.
    if (line[i] == '#') break;
    std::string word;
    // A bare word runs to the next blank, and quotes or backslashes inside it are kept as they
    // are.
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
      words.push_back(word);
      continue;
    }
    // Running off the end of the line before the closing quote fails the line.
    for (++i;; ++i) {
      if (i >= line.size()) return false;
      char c = line[i];
      if (c == '"') break;
      if (c != '\\') {
        word += c;
        continue;
      }
      if (++i >= line.size()) return false;
      switch (line[i]) {
        case 'n':
          word += '\n';
          break;
        case 't':
          word += '\t';
          break;
        case '0':
          word += '\0';
          break;
        case '"':
          word += '"';
          break;
        case '\\':
          word += '\\';
          break;
        case 'x': {
          std::string bytes;
          // \x needs two more characters on the line; e.g. "\x41" adds the byte 41 and i then
          // moves onto its second digit.
          if (i + 2 >= line.size() || !ParseHex(line.substr(i + 1, 2), &bytes)) return false;
          word += bytes;
          i += 2;
          break;
        }
        default:
          return false;
      }
    }
    // Skips the closing quote. A word that follows without a blank, as in "a"b, is read as a
    // second word.
    ++i;
    words.push_back(word);
  }
  *pWords = words;
  return true;
}

// ---- serve -----------------------------------------------------------

struct Rule {
  // The first word of the script line, which Find compares against.
  std::string type;  // connect, request, poke
  std::string topic, item;
  std::string action;  // text, hex, none, silent, ack, busy, nak
  // For text this includes the zero byte that ParseRule appends.
  std::string bytes;   // the answer of text and hex
};

// Kept global because ServeCallback gets no context of its own. idInst is filled in by
// DdeInitialize, and anyTopic holds until the script has a connect line.
struct Server {
  DWORD idInst = 0;
  std::string name;
  std::vector<Rule> rules;
  bool anyTopic = true;
};
Server g_server;

// "*" fits anything; otherwise the texts must have the same length and match with ASCII case
// ignored, so "Topic" fits "TOPIC".
bool Fits(const std::string& pattern, const std::string& text) {
  if (pattern == "*") return true;
  if (pattern.size() != text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(pattern[i])) !=
        std::tolower(static_cast<unsigned char>(text[i])))
      return false;
  return true;
}

bool ParseRule(const std::vector<std::string>& w, Rule* pRule, std::string* pProblem) {
  Rule r;
  r.type = w[0];
  if (r.type == "connect" && w.size() == 2) {
    r.topic = w[1];
  } else if (r.type == "request" && w.size() >= 4) {
    r.topic = w[1];
    r.item = w[2];
    r.action = w[3];
    if ((r.action == "text" || r.action == "hex") != (w.size() == 5) ||
        (r.action != "text" && r.action != "hex" && r.action != "none" && r.action != "silent")) {
      *pProblem = "request wants text TEXT, hex BYTES, none or silent";
      return false;
    }
    if (r.action == "text") r.bytes = w[4] + '\0';
    if (r.action == "hex" && !ParseHex(w[4], &r.bytes)) {
      *pProblem = "bad hexadecimal bytes";
      return false;
    }
  } else if (r.type == "poke" && w.size() == 4) {
    r.topic = w[1];
    r.item = w[2];
    r.action = w[3];
    if (r.action != "ack" && r.action != "busy" && r.action != "nak" && r.action != "silent") {
      *pProblem = "poke wants ack, busy, nak or silent";
      return false;
    }
  } else {
    *pProblem = "not a script line";
    return false;
  }
  *pRule = r;
  return true;
}

// Lines are numbered from 1 for messages, and reading stops at the first bad line, after which
// Serve exits with status 2. Rules keep file order, which Find relies on for "the first that
// fits". The binary mode leaves '\r' on each line, and SplitWords treats it as a blank.
bool LoadScript(const char* pszPath) {
  std::ifstream in(pszPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "wendaro-dde: cannot read %s: %s\n", pszPath, std::strerror(errno));
    return false;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::vector<std::string> words;
    Rule rule;
    // ParseRule sets its own message, so this default is shown only when SplitWords fails.
    std::string problem = "unclosed quote or bad escape";
    if (!SplitWords(line, &words) || (!words.empty() && !ParseRule(words, &rule, &problem))) {
      std::fprintf(stderr, "wendaro-dde: %s:%d: %s\n", pszPath, n, problem.c_str());
      return false;
    }
    if (words.empty()) continue;
    if (rule.type == "connect") g_server.anyTopic = false;
    g_server.rules.push_back(rule);
  }
  return true;
}

// The text of the handle is returned up to its first zero, and the result is cut to the 64 KiB
// buffer.
std::string Text(HSZ hsz) {
  char buf[65536];
  DdeQueryString(g_server.idInst, hsz, buf, sizeof buf, CP_WINANSI);
  return buf;
}

// Each line is flushed at once, so a test reading the pipe sees every event before the next one
// arrives.
void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The first rule in script order wins; connect rules ignore the item. The pointer points into
// g_server.rules, which does not change once the script is loaded.
const Rule* Find(const std::string& type, const std::string& topic, const std::string& item) {
  for (const Rule& r : g_server.rules)
    if (r.type == type && Fits(r.topic, topic) && (type == "connect" || Fits(r.item, item))) return &r;
  return nullptr;
}

// Without a script, or with no connect lines, every topic is taken; otherwise some connect rule
// must fit the topic.
bool TakesTopic(const std::string& topic) { return g_server.anyTopic || Find("connect", topic, ""); }

// A wild connect is offered the topics the script names.
HDDEDATA OfferTopics(HSZ hszTopic) {
  // A named topic gives one pair if it is taken. A null topic gives one pair for each connect rule
  // that is not "*", so a script without such rules offers nothing. The zero pair ends the list.
  std::vector<HSZPAIR> pairs;
  HSZ hszService = DdeCreateStringHandle(g_server.idInst, g_server.name.c_str(), CP_WINANSI);
  if (hszTopic) {
    if (TakesTopic(Text(hszTopic))) pairs.push_back({hszService, hszTopic});
  } else {
    for (const Rule& r : g_server.rules) {
      if (r.type != "connect" || r.topic == "*") continue;
      pairs.push_back({hszService, DdeCreateStringHandle(g_server.idInst, r.topic.c_str(), CP_WINANSI)});
    }
  }
  pairs.push_back({nullptr, nullptr});
  return DdeCreateDataHandle(g_server.idInst, reinterpret_cast<LPBYTE>(pairs.data()),
                             DWORD(pairs.size() * sizeof(HSZPAIR)), 0, nullptr, 0, 0);
}

// DDEML takes non-const LPBYTE even for data it only reads.
LPBYTE Bytes(const std::string& s) { return reinterpret_cast<LPBYTE>(const_cast<char*>(s.data())); }

HDDEDATA CALLBACK ServeCallback(UINT uType, UINT uFmt, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA hData, ULONG_PTR,
                                ULONG_PTR) {
  switch (uType) {
    case XTYP_CONNECT:
      // The result is TRUE or FALSE as a handle value, which accepts or refuses the conversation.
      return reinterpret_cast<HDDEDATA>(intptr_t(TakesTopic(Text(hsz1))));
    case XTYP_WILDCONNECT:
      return OfferTopics(hsz1);
    case XTYP_CONNECT_CONFIRM:
      Print("connect " + Quote(Text(hsz1)));
      return nullptr;
    case XTYP_DISCONNECT:
      Print("disconnect");
      return nullptr;
    case XTYP_REQUEST: {
      std::string topic = Text(hsz1), item = Text(hsz2);
      Print("request " + Quote(topic) + " " + Quote(item));
      const Rule* r = Find("request", topic, item);
      // Returning no data makes the client fail with DMLERR_NOTPROCESSED, while CBR_BLOCK leaves
      // the transaction open so the client waits out its time-out.
      if (!r || r->action == "none") return nullptr;
      if (r->action == "silent") return CBR_BLOCK;
      // The answer is given in whatever format the client asked for, under the item's handle.
      return DdeCreateDataHandle(g_server.idInst, Bytes(r->bytes), DWORD(r->bytes.size()), 0, hsz2, uFmt, 0);
    }
    case XTYP_POKE: {
      std::string topic = Text(hsz1), item = Text(hsz2);
      // The first DdeGetData with no buffer gives the size, and the second copies the data. Data
      // is always quoted, so an empty poke prints "" and a text poke shows its trailing \0.
      std::string data(DdeGetData(hData, nullptr, 0, 0), '\0');
      DdeGetData(hData, Bytes(data), DWORD(data.size()), 0);
      Print("poke " + Quote(topic) + " " + Quote(item) + " " + Quote(data, true));
      const Rule* r = Find("poke", topic, item);
      // No fitting rule counts as nak, so the client's poke fails as not processed.
      if (!r || r->action == "nak") return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
      if (r->action == "silent") return CBR_BLOCK;
      return reinterpret_cast<HDDEDATA>(uintptr_t(r->action == "ack" ? DDE_FACK : DDE_FBUSY));
    }
  }
  return nullptr;
}

// The script is loaded before DdeInitialize so that a bad script exits with status 2 before any
// name is registered. "ready" is printed only after the name is registered, so a test can wait for
// that line before starting clients. The message loop's result becomes the exit status.
int Serve(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2 || args[0].empty()) return Usage("serve wants SERVICE [SCRIPT]");
  g_server.name = args[0];
  if (args.size() == 2 && !LoadScript(args[1].c_str())) return 2;
  if (DdeInitialize(&g_server.idInst, ServeCallback, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR)
    return Fail("serve", DMLERR_SYS_ERROR);
  HSZ hszName = DdeCreateStringHandle(g_server.idInst, g_server.name.c_str(), CP_WINANSI);
  if (!DdeNameService(g_server.idInst, hszName, nullptr, DNS_REGISTER))
    return Fail("serve " + g_server.name, DdeGetLastError(g_server.idInst));
  Print("ready " + Quote(g_server.name));
  return AfxRunMessageLoop();
}

// ---- client ----------------------------------------------------------

struct Options {
  // In milliseconds; main accepts only values from 1 up to, but not including, TIMEOUT_ASYNC, so
  // every transaction is synchronous.
  DWORD timeout = 5000;
  bool hex = false;
  UINT format = CF_TEXT;
};

// The instance is client-only, and every callback it gets is answered with no data.
HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

int Client(const std::string& command, const std::vector<std::string>& args, const Options& opt) {
  // Argument counts: request takes SERVICE TOPIC ITEM, poke adds DATA, and connect takes SERVICE
  // TOPIC.
  size_t want = command == "request" ? 3 : command == "poke" ? 4 : 2;
  if (args.size() != want) return Usage("wrong number of arguments");
  std::string pokeData;
  // DATA is checked before DdeInitialize, so bad hex exits with status 2 without touching DDE. A
  // text poke carries a trailing zero.
  if (command == "poke") {
    if (opt.hex && !ParseHex(args[3], &pokeData)) return Usage("DATA is not hexadecimal bytes");
    if (!opt.hex) pokeData = args[3] + '\0';
  }
  DWORD idInst = 0;
  if (DdeInitialize(&idInst, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
    return Fail(command, DMLERR_SYS_ERROR);
  HSZ hszService = DdeCreateStringHandle(idInst, args[0].c_str(), CP_WINANSI);
  HSZ hszTopic = DdeCreateStringHandle(idInst, args[1].c_str(), CP_WINANSI);
  HCONV hConv = DdeConnect(idInst, hszService, hszTopic, nullptr);
  if (!hConv) return Fail(args[0] + " " + args[1], DdeGetLastError(idInst));
  // The partner's service and topic come from the conversation itself, so a wild connect prints
  // the names that actually answered.
  if (command == "connect") {
    CONVINFO info{};
    info.cb = sizeof info;
    DdeQueryConvInfo(hConv, QID_SYNC, &info);
    char service[65536], topic[65536];
    DdeQueryString(idInst, info.hszSvcPartner, service, sizeof service, CP_WINANSI);
    DdeQueryString(idInst, info.hszTopic, topic, sizeof topic, CP_WINANSI);
    Print(Quote(service) + " " + Quote(topic));
    return 0;
  }
  HSZ hszItem = DdeCreateStringHandle(idInst, args[2].c_str(), CP_WINANSI);
  // An empty ITEM gives no handle and is reported as a usage error with status 2.
  if (!hszItem) return Usage("ITEM must not be empty");
  if (command == "poke") {
    // A non-null result means the server acknowledged. A busy reply, a nak or a time-out comes
    // back as null, and DdeGetLastError tells which.
    HDDEDATA ok = DdeClientTransaction(Bytes(pokeData), DWORD(pokeData.size()), hConv, hszItem, opt.format,
                                       XTYP_POKE, opt.timeout, nullptr);
    return ok ? 0 : Fail("poke " + args[2], DdeGetLastError(idInst));
  }
  HDDEDATA hData =
      DdeClientTransaction(nullptr, 0, hConv, hszItem, opt.format, XTYP_REQUEST, opt.timeout, nullptr);
  if (!hData) return Fail("request " + args[2], DdeGetLastError(idInst));
  std::string bytes(DdeGetData(hData, nullptr, 0, 0), '\0');
  DdeGetData(hData, Bytes(bytes), DWORD(bytes.size()), 0);
  // Text output stops at the first zero, so "abc" with its terminator prints abc; --hex prints
  // every byte.
  Print(opt.hex ? Hex(bytes) : bytes.substr(0, bytes.find('\0')));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  AfxInitCoreApp(argc, argv);
  Options opt;
  int i = 1;
  // Options are read only before the command, and scanning stops at the first argument that does
  // not start with "--". Options given before serve are parsed, but Serve does not use them.
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    std::string o = argv[i];
    if (o == "--hex") {
      opt.hex = true;
    } else if ((o == "--timeout" || o == "--format") && i + 1 < argc) {
      char* end = nullptr;
      unsigned long v = std::strtoul(argv[++i], &end, 10);
      // Only a plain decimal number is accepted: an empty value, trailing characters, zero, or
      // TIMEOUT_ASYNC and above all give status 2.
      if (*end || !*argv[i] || v == 0 || v >= TIMEOUT_ASYNC) return Usage("bad number");
      if (o == "--timeout")
        opt.timeout = DWORD(v);
      else
        opt.format = UINT(v);
    } else if (o == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      return Usage("unknown option");
    }
  }
  // With no command left, only the usage text is printed and the exit status is 2.
  if (i >= argc) return Usage();
  std::string command = argv[i++];
  std::vector<std::string> args(argv + i, argv + argc);
  if (command == "serve") return Serve(args);
  if (command == "request" || command == "poke" || command == "connect") return Client(command, args, opt);
  return Usage("unknown command");
}
