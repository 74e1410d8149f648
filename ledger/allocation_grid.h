#pragma once
// The allocation grids of the cash transaction dialog and of the journal entry dialog without a
// window: rows of an account, a net amount, a side and (cash payments with tax-paid tracking) a
// tax choice, with the rules that keep the user close to a balanced transaction: new rows start
// with what is still unallocated, a row whose account becomes taxable gives up the tax it holds,
// and a change of tax rate keeps the row's amount including tax. The windows and the web pages
// show these rows and figures; the recording operations take ToCashRows / ToJournalLines.
//
// A grid belongs to one thread and reads the business's records when it is built and as it is
// used (accounts, the Tax record, Options, the payee's supplier record).

#include <cstdint>
#include <vector>

#include "business/documents/cash_transactions.h"
#include "business/ledger/journal_entries.h"
#include "foundation/text/string.h"

class LProfile;

inline constexpr const char* kCreateAccountChoice = "-- Create a new account --";

struct LGridRow {
  LShortString account;  // the account cell: "number - description"
  int64_t amount = 0;    // the Amount cell, shown without sign; a typed negative amount keeps its sign
  LShortString tax;      // "Default", "None", a tax name, or "" (cash payments with tracking only)
  LShortString side;     // "DR" or "CR"
};

// The account number of an account cell: the text before the first '-', blanks removed.
void LGridRowAccountNumber(const char* cell, LShortString& out);

enum class LGridKind { kCashPayment, kCashReceipt, kJournal };

class LAllocationGrid {
 public:
  LAllocationGrid(const LProfile& profile, LGridKind kind);

  // What a choice in an account cell asks of the window.
  enum class LChoice { kDone, kCreateAccount };

  // The amount box of the cash dialog (the total paid or deposited) and the payee (payments).
  void SetTotal(int64_t total) { m_total = total; }
  void SetPayee(const char* payee) { m_payee = payee ? payee : ""; }

  // Add: a row with the last-used account and what is left to allocate (SetNewRowDefaults).
  size_t AddRow();
  // Appends a row as it was stored (a template, an edited cheque or entry): the signed amount is
  // shown without sign with the side it implies.
  void AppendStoredRow(const char* account, int64_t signedAmount, const char* tax);
  void Clear() { m_rows.clear(); m_memory.clear(); }

  // A drop-down item chosen in a row's account, tax or side cell; an amount typed into its cell
  // (parsed as money and shown formatted again).
  LChoice ChooseAccount(size_t row, const char* cell);
  void ChooseTax(size_t row, const char* choice);
  // The side cell set to "DR" or "CR"; an amount typed into the Amount cell, read as money (false,
  // the row unchanged, for a text that is not money); a row taken out.
  void ChooseSide(size_t row, const char* side);
  bool EditAmount(size_t row, const char* text);
  void RemoveRow(size_t row);

  // The drop-down items: "-- Create a new account --" and every account that is neither deleted
  // nor a header ("number - description"; sorted ignoring case for the cash grid, in table order
  // for the journal grid); the tax choices; "DR", "CR".
  void AccountChoices(LStringList& out) const;
  void TaxChoices(LStringList& out) const;

  // The figures: the cash grid's tax per rate and remaining amount (ComputeCashTotals), the
  // journal grid's out-of-balance sum (debits positive).
  LCashTotals Totals() const;
  int64_t JournalBalance() const;
  // The out-of-balance line: the journal's "Amount not yet applied to an account (out of
  // balance):   %s  ", the cash panel's "Out of Balance: %s"; empty when balanced.
  void BalanceText(LShortString& out) const;
  // The cash panel's tax rows: "<tax name>:" and the amount, for every rate with tax (at most 5).
  void TaxRows(std::vector<std::pair<LShortString, LShortString>>& out) const;

  const std::vector<LGridRow>& Rows() const { return m_rows; }
  void FormatAmount(int64_t amount, LShortString& out) const;
  int64_t SignedAmount(const LGridRow& row) const;

  std::vector<LCashRow> ToCashRows() const;
  std::vector<LJournalEntryLine> ToJournalLines() const;

 private:
  bool Taxes() const { return m_kind == LGridKind::kCashPayment && m_tracking; }
  bool IsTaxIncluded(const char* accountNumber) const;
  bool IsPayeeTaxable() const;
  const char* NormalSide(const char* accountNumber) const;
  // The side that reduces what is left: cash payments DR while it is positive, receipts CR, the
  // journal DR while the sum is negative.
  const char* ReducingSide(int64_t left) const;
  int64_t Left() const;
  void AccountCell(const char* number, LShortString& out) const;

  const LProfile& m_business;
  LGridKind m_kind;
  bool m_tracking = false;
  int m_rateCount = 0;
  int64_t m_total = 0;
  LShortString m_payee;
  std::vector<LGridRow> m_rows;
  std::vector<LShortString> m_memory;  // each row's last account cell
};
