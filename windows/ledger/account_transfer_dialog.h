#pragma once
// The Account Transfer dialog: an amount moved from one cash account to another on a date, posted
// as a two-line general journal entry by RecordAccountTransfer (business/ledger/account_transfer.h),
// the operation the web calls too. The balance of each chosen account shows beside it.
//
// Main thread only.

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LAccountTransferIds {
enum : int {
  kFromLabel = 104, kFrom = 103, kFromBalanceLabel = 105, kFromBalance = 106,
  kToLabel = 109, kTo = 108, kToBalanceLabel = 110, kToBalance = 111,
  kAmountLabel = 114, kAmount = 113, kDateLabel = 117, kDate = 116,
  kCmdFromChanged = 1006, kCmdToChanged = 1007,
};
}  // namespace LAccountTransferIds

// Runs the dialog over owner (may be null); true when a transfer was recorded.
bool ShowAccountTransferDialog(LWindow* owner, LProfile& profile);
