#pragma once
// Client-mode stock synchronisation: a business whose Misc Options has ClientEnabled keeps the
// item list and stock counts of a stock server (its link server), reached over plain TCP at
// ServerAddress:ServerPort. Two operations make up a cycle:
//   - SendQuantityChanges sends the stock changes queued in SyncItems (client_stock_queue.h), one
//     request per item with the item's summed change, and takes off the queue what the server
//     accepted, named unknown, or cannot take;
//   - DownloadItemSync downloads the server's item list (the full list at most once a day, else
//     the changes since the last download) and applies it to Items.
// The server answers the quantity change with a bare text and closes; the link sync with one
// line and, after "Connection Accepted", an HTTP response whose body is the item list, one item a
// line: code, cost, value, description, quantity, tax flag, ideal quantity, warning quantity.
//
// Safety: the server is outside input. A list is applied only when it arrived whole (its declared
// length, or the server's orderly close after a complete last line) and every line of it reads
// right; otherwise nothing of it is applied and nothing deleted. The key (ClientAuthKey) is kept
// enciphered in Options and is never logged or shown; the protocol sends it in the request as the
// server expects, over plain TCP. The downloaded list goes to a 0600 temporary file in the
// business folder, deleted afterwards. One cycle at a time runs per business, across processes.
//
// Thread safety: each call works on its own state and context; any thread may run a cycle.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/string.h"

class LProfile;
class LWaitHandler;

// Results of the two operations: 0 done (or nothing to do), 1 cancelled, 2 failed with the error
// text in the state (a connection's own non-zero result where the server cannot be reached).
struct LItemSyncState {
  LProfile* business = nullptr;
  LShortString error;
  int64_t lastFullDownload = 0;  // seconds since 1970; 0: none since the start
  int64_t lastDownload = 0;
  bool test = false;  // the options page's connection test
  // The pending changes of the cycle, per item code in first-read order, with the SyncItems
  // records that make them up.
  struct Pending {
    std::string code;
    double quantity = 0;
    std::vector<std::string> records;
  };
  std::vector<Pending> pending;
  // The clock, seconds since 1970 (tests pass their own); null: the system clock.
  int64_t (*now)() = nullptr;
  // Time-outs in milliseconds: connect, a quantity change's whole reply, the link sync's first line.
  int connectMs = 10000;
  int replyMs = 20000;
  int lineMs = 60000;
  // The largest item list taken: a list of 100,000 items is about 10 MB.
  uint64_t maxListBytes = 256ull << 20;
};

// The client settings of Options.
struct LItemSyncSettings {
  LShortString address;
  int port = 0;
  LShortString key;  // deciphered; never log it
  LShortString location;
};
void LReadItemSyncSettings(const LProfile& profile, LItemSyncSettings& settings);
// Stores ClientAuthKey enciphered. False when Options could not be saved.
[[nodiscard]] bool LSetClientAuthKey(LProfile& profile, const char* key);

// Escapes text for a request: A-Z a-z 0-9 ! - . _ ~ kept, every other byte as %XX, cut at 259 bytes
// (an escape that does not fit is dropped whole).
void LEscapeItemSyncText(const char* text, LShortString& out);

int SendQuantityChanges(LWaitHandler* wait, LItemSyncState& state);
int DownloadItemSync(LWaitHandler* wait, LItemSyncState& state);

// One cycle of the synchronisation thread: when woken or when SyncItems holds a record, the queue
// is read into the pending changes (each record marked SafeToDelete), SendQuantityChanges runs, and
// what was not sent replaces its records, summed, in one store step; then DownloadItemSync. The
// error texts of the two joined (a line feed between, within 520 bytes) go to notice; empty when
// both went well. Returns false without doing anything while another cycle of the business runs.
bool RunItemSyncCycle(LWaitHandler* wait, LItemSyncState& state, bool woken, LLongString& notice);
