#pragma once
// The ledger lines that the journal lists show (the journal list, the general-ledger view and the
// web journal view with its export and report): each line's texts and amount copied out of the
// ledger reader, read from the day files in parts at once and gathered in the reader's order.
//
// Reentrant; a business belongs to its thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LProfile;
struct LLedgerLine;

// A ledger line as the lists show it.
struct LJournalRowLine {
  std::string date, journal, reference, description, account, user;
  int64_t amount = 0;
};

// The lines from start to end (stored dates; empty for an open bound) of account (empty: any)
// that keep takes, in the ledger reader's order (day files as the folder lists them, lines in
// file order). The day files are read in parts at once (keep is called on several threads and
// must only read its line); with an account, only that account's lines are parsed whole. Returns
// how many day files could not be read.
uint64_t LReadJournalRowLines(const LProfile& profile, const char* start, const char* end, const std::string& account,
                              const std::function<bool(const LLedgerLine&)>& keep, std::vector<LJournalRowLine>& out);
