#pragma once
// A transfer between two cash accounts without a window: the account transfer dialog's values as
// plain data, its checks in their order with their texts, and the posting of the two-line general
// journal transaction (the to-account debited first, the from-account credited) under the next
// general journal reference (RefPrefixGenJournal and RefNumberGenJournal of Misc/Options, "GJ"
// and 10000 by default).
//
// Outcomes name the dialog's controls: 103 from, 108 to, 113 amount, 116 date. The date is
// checked as every recording checks it: not after today, not on or before the closed-to-date, and
// a date more than a year ago asks kRecordOldDate first. The counter, the lines and both balances
// are written in one store step, so a refused or failed transfer leaves nothing half-posted: no
// line, no balance moved and no reference number taken.
//
// Reentrant; a business belongs to its thread.

#include <cstdint>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;

inline constexpr int32_t kTransferFromControl = 103;
inline constexpr int32_t kTransferToControl = 108;
inline constexpr int32_t kTransferAmountControl = 113;
inline constexpr int32_t kTransferDateControl = 116;

struct LAccountTransferValues {
  LShortString from;      // the description of the account the money leaves
  LShortString to;        // the description of the account it goes to
  LShortString amount;    // as typed, read as money of the business
  LShortString date;      // YYYY-MM-DD
  LShortString userName;  // the person recording (the web user on the web)
};

// The accounts the transfer offers: the descriptions of every account with Cash set, deleted ones
// included, in table order.
std::vector<std::string> LTransferAccountDescriptions(const LProfile& profile);
// The TotalBalance of the first account with the description; false when none has it.
bool LTransferAccountBalance(const LProfile& profile, const char* description, int64_t* balance);

// The Record of the account transfer dialog, checked against now (the current time). On kSaved
// the transfer is in the ledger under reference.
LOperationOutcome RecordAccountTransfer(LProfile& profile, const LAccountTransferValues& values,
                                        const LAnswers& answers, LShortString& reference, int64_t now);
