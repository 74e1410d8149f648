#pragma once
// The Linked Accounts dialog: the nine default accounts (deposit, receivable, payable, income,
// expense, the two freights and the two sales taxes) without which invoices, customer payments
// and purchases cannot be posted. Each row offers the numbers and the descriptions of the accounts
// of its types; OK makes each number the default of its kind and creates or restores the named
// account (SaveLinkedAccounts). Opened after the chart of accounts closes while defaults are
// missing, from the options sheet's accounting page and before a bill payment.
//
// Main thread only.

class LProfile;
class LWindow;

// Control IDs and commands.
namespace LLinkedAccountsIds {
enum : int {
  kIntro1 = 102, kIntro2 = 103,
  kDepositNumber = 108, kDepositDescription = 109,
  kReceivableNumber = 112, kReceivableDescription = 113,
  kPayableNumber = 116, kPayableDescription = 117,
  kIncomeNumber = 120, kIncomeDescription = 121,
  kExpenseNumber = 124, kExpenseDescription = 125,
  kFreightCollectedNumber = 128, kFreightCollectedDescription = 129,
  kFreightPaidNumber = 132, kFreightPaidDescription = 133,
  kTaxCollectedNumber = 136, kTaxCollectedDescription = 137,
  kTaxPaidNumber = 140, kTaxPaidDescription = 141,
};
}  // namespace LLinkedAccountsIds

// Runs the dialog over owner (may be null). When it was not closed with OK and default accounts
// are still missing, warns that invoices, payments and purchases cannot be made until they are
// given. True when the dialog was closed with OK.
bool ShowLinkedAccountsDialog(LWindow* owner, LProfile& profile);
