#pragma once
// The stock changes a client business queues for its stock server. A business with ClientEnabled
// set in Misc Options keeps the server's item list: every change of a managed item's stock that a
// recorded, recorded again or deleted document makes (AdjustItemStock) is queued in the business's
// SyncItems table, Qty signed as the stock moved, and the item synchronisation sends the queue.
// Outside client mode nothing is queued. A queue record holds one change, {Name, Qty}; records
// of the form {Count, Name1, Qty1, Name2, Qty2, ...}, which hold the changes of one recording, are
// read as well.
//
// Inside a store step the changes are summed per item and written just before the step commits,
// as part of it: a recording queues one record per item whose stock it changed in all (none where
// its moves cancel out), and a crash leaves both the document and its queue or neither. Outside a
// step each change is written at once. Queue records are numbered from the business's SyncItems
// counter (Misc), which a process advances by a block of numbers at a time, and created
// exclusively, so two processes never share a record.
//
// Thread safety: reentrant; a context belongs to its thread, and the sums of a step to the step's
// thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LDataRecord;
class LProfile;

// Queues change (positive: the item's stock rose) for code of profile's business, which the caller
// found to be a stock client (LIsStockClientEnabled). A zero change queues nothing.
void LQueueClientStockMove(const LProfile& profile, const char* code, double change);

// True when the store step open on this thread has a change of profile's business queued that
// does not sum to zero (what a recording reports as its stockQueued).
bool LClientStockChangesPending(const LProfile& profile);

// How many queue records this thread has written so far (a caller compares two readings).
uint64_t LClientStockRecordsWritten();

// Writes one SyncItems record of the change of code under the next queue number (inside a store
// step it is staged there). False when it could not be written.
[[nodiscard]] bool LSaveClientStockRecord(const LProfile& profile, const char* code, double quantity);
// The same for several changes, one record each, numbered in a row.
[[nodiscard]] bool LSaveClientStockRecords(const LProfile& profile,
                                           const std::vector<std::pair<std::string, double>>& changes);

// The changes a queue record holds, of either form, in their order; none for a record without an
// item code. A damaged Count reads no further than the record's fields.
void LReadClientStockChanges(const LDataRecord& record, std::vector<std::pair<std::string, double>>& changes);
// Takes the changes of code out of a queue record of the second form. False when the record holds
// no other change (the caller deletes it), and for a record of the first form.
bool LTakeClientStockChange(LDataRecord& record, const char* code);
