#pragma once
// Moving an account's opening balance from the customer and supplier sheets.
//
// Thread safety: reentrant. Each account record changes under its file's lock from read to write.

#include <cstdint>

class LProfile;

// Adds amount to the account's OpeningBalance and TotalBalance (and marks it used), and takes it
// from the OpeningBalance and TotalBalance of the first account described "Historical Balancing",
// so opening balances keep summing to zero. Nothing when the account does not exist or amount is
// 0. False when a record could not be saved; when the balancing account cannot be saved the
// first change is taken back, so the two move together or not at all.
[[nodiscard]] bool AddToAccountOpeningBalance(const LProfile& profile, const char* accountNumber, int64_t amount);
