#pragma once
// Work split into parts that run at once: part 0 on the calling thread, each other part on a
// thread of its own, all joined before the call returns. For work that reads many independent
// things (the figures of a table's records, the day files of a ledger) and gathers what each part
// found afterwards.
//
// Thread safety: reentrant; work(part) must only touch what its part owns, or guard the rest.

#include <cstddef>
#include <functional>

// How many parts items are worth: one per processor this process may run on, at most maxParts,
// and one for every itemsPerPart items or fewer (a thread costs more than a few items); at least 1.
size_t LParallelPartCount(size_t items, size_t itemsPerPart, size_t maxParts = 4);

// The first item of part of parts over items items: parts share them evenly, in order.
inline size_t LParallelPartStart(size_t items, size_t part, size_t parts) { return items * part / parts; }

// Runs work(part) for every part in [0, parts). A part whose thread cannot be started runs on the
// calling thread after part 0.
void LRunParallelParts(size_t parts, const std::function<void(size_t part)>& work);

// Runs work(part, first, last) for every part in [0, parts) as LRunParallelParts does, each over its
// share [first, last) of items items (LParallelPartStart).
inline void LRunParallelRanges(size_t items, size_t parts,
                               const std::function<void(size_t part, size_t first, size_t last)>& work) {
  LRunParallelParts(parts, [&](size_t part) {
    work(part, LParallelPartStart(items, part, parts), LParallelPartStart(items, part + 1, parts));
  });
}
