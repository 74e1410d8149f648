#pragma once
// The stock changes a client business queues for its stock server. A business with ClientEnabled
// set in Misc Options keeps the server's item list: every recorded sales document, besides moving
// its own stock, writes one SyncItems record per item whose quantity it changed, and the item
// synchronisation sends them. Recording notes the document's quantities before it writes
// (LBeginClientStockQueue) and queues the difference once the recording is complete
// (LFinishClientStockQueue), so a refused or failed recording queues nothing.
//
// Thread safety: reentrant; a context belongs to its thread.

#include "business/context/operation_outcome.h"
#include "business/records/document_lookup.h"

class LProfile;

struct LClientStockQueue {
  bool active = false;         // the business is a stock client
  LItemQuantityMap before;     // quantity per item code of the document as it was on file
};

// Starts the queue of one recording: active when the business is a stock client; the quantities
// of the record number in folder (a recorded document; missing or empty number: none).
void LBeginClientStockQueue(const LProfile& profile, const char* folder, const char* number, LClientStockQueue& queue);

// After the document number of folder was recorded: queues, for each item whose quantity changed
// since LBeginClientStockQueue, the change as the stock moves (negated: a sale lowers stock).
// Sets outcome.stockQueued when a record was written. A queue that cannot be written leaves the
// document recorded and is logged, since the recording itself is complete.
void LFinishClientStockQueue(LProfile& profile, const LClientStockQueue& queue, const char* folder, const char* number,
                             LOperationOutcome& outcome);
