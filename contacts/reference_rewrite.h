#pragma once
// Rewriting the name a set of tables stores in one text field (a customer's name in Customer, a
// salesperson's in SalesPerson), record by record, each record changed under its own file lock so
// that fields other processes save meanwhile are kept.
//
// Thread safety: reentrant; main thread when run inside a progress task.

#include <cstddef>
#include <cstdint>

#include "foundation/text/string.h"

class LProfile;
class LWaitHandler;

struct LReferenceRewrite {
  LStringList changed;   // every record rewritten, "Table/key", in the order written
  LShortString failed;   // the record that could not be rewritten ("Table/key"), else empty
  bool cancelled = false;
};

// For each table in order (tables the business does not have are skipped, never created): every
// record whose field equals from byte for byte gets to. The match is tested again under the
// record's lock, so a record another process changed meanwhile is left as it now is. The waiter
// (may be null) is asked before each table; a cancel stops there. True when every matching record
// was rewritten; false when cancelled or when a record could not be saved (result.failed names
// it, and nothing after it was touched).
// A record without the field counts as holding missingAs. A changedSince above 0 (seconds since the
// epoch) reads only the record files written from then on: the sweep after a complete pass, for what
// other processes wrote meanwhile.
bool RewriteReferences(LWaitHandler* waiter, const LProfile& profile, const char* const* tables, size_t tableCount,
                       const char* field, const char* from, const char* to, LReferenceRewrite& result,
                       const char* missingAs = "", int64_t changedSince = 0);
