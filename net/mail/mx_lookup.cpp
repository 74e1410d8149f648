// MX and A look-ups through res_nquery, and the ordered list of exchangers for a domain.
#include "net/mail/mx_lookup.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "foundation/formats/email_address.h"
#include "net/local_address.h"
#include "net/socket_ops.h"

namespace {

// Turns a mail domain into the hosts to connect to, in the order to try them. LFindMailExchangers
// asks LQueryMxRecords for the names and passes each through LResolveMailHost. Queries sent by
// this code run on a state from InitState, which reads the atomics anew each time, and their
// replies go through WalkAnswers. Each state that was set up is closed after its query.
std::atomic<uint32_t> g_resolverAddress{0};
std::atomic<uint16_t> g_resolverPort{53};
std::atomic<uint16_t> g_exchangerPort{25};

// A resolver state of the calling thread's own, pointed at the chosen name server.
bool InitState(struct __res_state* state) {
  // The state comes from the stack with arbitrary contents, so it is cleared before res_ninit
  // works on it.
  memset(state, 0, sizeof *state);
  if (res_ninit(state) != 0) return false;
  uint32_t address = g_resolverAddress.load();
  if (address != 0) {
    // A count of 1 makes slot 0 the sole server asked, in place of the list res_ninit loaded. The
    // stored address is already in network order; the port is not, hence htons.
    state->nscount = 1;
    state->nsaddr_list[0].sin_family = AF_INET;
    state->nsaddr_list[0].sin_addr.s_addr = address;
    state->nsaddr_list[0].sin_port = htons(g_resolverPort.load());
    state->retrans = 2;
    state->retry = 2;
  }
  return true;
}

// High byte first, from any alignment: bytes 0x01 0x0F give 271. The caller has checked that two
// bytes are there.
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Walks the answer section of a reply, calling visit(type, rdata, rdlength) for each record;
// false when the reply is malformed.
template <typename Visit>
bool WalkAnswers(const unsigned char* answer, int length, Visit&& visit) {
  if (length < HFIXEDSZ) return false;
  const unsigned char* end = answer + length;
  int questions = Get16(answer + 4);
  int answers = Get16(answer + 6);
  const unsigned char* p = answer + HFIXEDSZ;
  for (int i = 0; i < questions; ++i) {
    int n = dn_skipname(p, end);
    if (n < 0 || p + n + QFIXEDSZ > end) return false;
    p += n + QFIXEDSZ;
  }
  for (int i = 0; i < answers; ++i) {
    int n = dn_skipname(p, end);
    // The fixed part after the name is 10 bytes: type at 0, class at 2, TTL at 4, data length at
    // 8. It must fit before Get16 reads it.
    if (n < 0 || p + n + RRFIXEDSZ > end) return false;
    p += n;
    int type = Get16(p);
    int rdlength = Get16(p + 8);
    p += RRFIXEDSZ;
    // rdlength comes from the reply itself, so it is checked here; visit may then read that many
    // bytes.
    if (p + rdlength > end) return false;
    visit(type, p, rdlength);
    p += rdlength;
  }
  return true;
}

}  // namespace

void LSetMailResolver(uint32_t address, uint16_t port, uint16_t exchangerPort) {
  g_resolverAddress = address;
  g_resolverPort = port;
  g_exchangerPort = exchangerPort ? exchangerPort : 25;
}

uint16_t LMailExchangerPort() { return g_exchangerPort.load(); }

bool LQueryMxRecords(const char* domain, std::vector<LMxRecord>* records) {
  records->clear();
  struct __res_state state;
  if (!InitState(&state)) return false;
  unsigned char answer[4096];
  int length = res_nquery(&state, domain, ns_c_in, ns_t_mx, answer, sizeof answer);
  bool ok = length > 0 && WalkAnswers(answer, length, [&](int type, const unsigned char* rdata, int rdlength) {
    // Other record types can share the answer section. MX data is a two-byte preference and a name
    // of at least one byte, hence 3.
    if (type != ns_t_mx || rdlength < 3) return;
    char name[NS_MAXDNAME];
    // A compressed name may point back anywhere in the message, so dn_expand gets the whole reply,
    // not just this record.
    if (dn_expand(answer, answer + length, rdata + 2, name, sizeof name) < 0) return;
    if (!LIsHostNameText(name)) return;
    LMxRecord record;
    record.preference = Get16(rdata);
    record.host = name;
    records->push_back(record);
  });
  res_nclose(&state);
  // Records visited before a malformed one are already in the list; a broken reply must yield
  // none.
  if (!ok) records->clear();
  std::stable_sort(records->begin(), records->end(),
                   [](const LMxRecord& a, const LMxRecord& b) { return a.preference < b.preference; });
  return !records->empty();
}

bool LResolveMailHost(const char* host, uint32_t* address) {
  uint16_t port = 0;
  if (LParseIPv4Address(host, address, &port)) return true;
  if (g_resolverAddress.load() == 0) {
    LResolvedHost resolved;
    LResolveHost(&resolved, host);
    if (resolved.count == 0) return false;
    *address = resolved.addresses[0];
    return true;
  }
  struct __res_state state;
  if (!InitState(&state)) return false;
  unsigned char answer[4096];
  int length = res_nquery(&state, host, ns_c_in, ns_t_a, answer, sizeof answer);
  bool found = false;
  if (length > 0) {
    // The walk's result is ignored: an address found ahead of a malformed record still counts,
    // unlike in LQueryMxRecords.
    WalkAnswers(answer, length, [&](int type, const unsigned char* rdata, int rdlength) {
      if (found || type != ns_t_a || rdlength != 4) return;
      memcpy(address, rdata, 4);
      found = true;
    });
  }
  res_nclose(&state);
  return found;
}

void LFindMailExchangers(const char* domain, std::vector<LMailExchanger>* exchangers) {
  exchangers->clear();
  if (strchr(domain, ':')) {
    LMailExchanger exchanger;
    exchanger.port = LSplitHostPort(domain, &exchanger.host, 25);
    if (LResolveMailHost(exchanger.host, &exchanger.address)) exchangers->push_back(exchanger);
    return;
  }
  std::vector<LMxRecord> records;
  if (!LQueryMxRecords(domain, &records)) {
    // A failed query and an empty answer both end here, with the domain standing in as its own
    // exchanger.
    LMxRecord implicit;
    implicit.host = domain;
    records.push_back(implicit);
  }
  for (const LMxRecord& record : records) {
    LMailExchanger exchanger;
    exchanger.host = record.host;
    exchanger.port = LMailExchangerPort();
    // The list stays empty when no host resolves, so callers must expect that.
    if (LResolveMailHost(record.host, &exchanger.address)) exchangers->push_back(exchanger);
  }
}
