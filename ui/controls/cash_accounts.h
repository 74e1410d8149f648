#pragma once
// The deposit account pull-down of the sales and purchase windows: "-- Create a new account --"
// first, then the Description of every cash account that is not deleted, by number.
//
// Main thread only.

class LProfile;
class LWindow;

// Empties pull-down id of window and fills it with the deposit accounts of the business.
void LFillCashAccountPullDown(LWindow* window, int id, const LProfile& profile);
// Selects wanted in a pull-down of cash accounts when it is an item; otherwise the business's main
// bank account (LMainBankAccount); otherwise the first cash account. The create item is chosen
// only when the business has no cash account.
void LSelectCashAccount(LWindow* window, int id, const LProfile& profile, const char* wanted);
