// The allocation grid: rows and their defaults, the choices in their cells, then the figures.
#include "ledger/allocation_grid.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/supplier_balance.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// The conditions run from left to right, so the store is touched only for a number that is not
// empty. On false the record must not be relied on.
bool LoadAccount(const LProfile& profile, const char* number, LDataRecord& record) {
  LShortString accounts;
  return number && *number && profile.m_dataStore && profile.m_dataStore->OpenTable(accounts, kAccountsTable) &&
         record.Load(accounts, number);
}

}  // namespace

// For "6110 - Rent" the dash is at index 5, the text before it is "6110 " and trimming leaves
// "6110". A cell without a dash is taken whole, and null gives an empty number.
void LGridRowAccountNumber(const char* cell, LShortString& out) {
  const char* dash = cell ? strchr(cell, '-') : nullptr;
  LLongString text;
  text.AssignText(std::string_view(cell ? cell : "", dash ? size_t(dash - cell) : strlen(cell ? cell : "")));
  LTrim(text);
  out = text.View();
}

// Tracking and the number of rates are fixed here for the life of the grid, while the Tax record
// itself is read again at each use. For receipts and journals both keep their defaults, which
// turns the tax rules off.
LAllocationGrid::LAllocationGrid(const LProfile& profile, LGridKind kind) : m_business(profile), m_kind(kind) {
  if (kind == LGridKind::kCashPayment && LTracksTaxPaid(profile)) {
    m_tracking = true;
    LDataRecord tax;
    (void)LReadMiscRecord(profile, kMiscTax, tax);
    m_rateCount = ReadTaxSystem(tax);
  }
}

void LAllocationGrid::FormatAmount(int64_t amount, LShortString& out) const { m_business.FormatMoney(amount, out); }

// Debits count as positive and credits as negative. A typed negative amount keeps its own sign, so
// -50 on the "CR" side counts as +50.
int64_t LAllocationGrid::SignedAmount(const LGridRow& row) const {
  return row.side == "CR" ? -row.amount : row.amount;
}

bool LAllocationGrid::IsTaxIncluded(const char* accountNumber) const {
  LDataRecord account;
  if (!LoadAccount(m_business, accountNumber, account)) return false;
  return account.GetBool("TaxIncluded", account.GetInt("Type", 0) == 5);
}

// Taxable is the default: an empty payee, an unknown supplier or one that cannot be loaded all
// give true. Only a supplier record with a Tax value other than 0 exempts the payee.
bool LAllocationGrid::IsPayeeTaxable() const {
  LLongString trimmed(m_payee.c_str());
  LTrim(trimmed);
  if (trimmed.IsEmpty() || !m_business.m_suppliers) return true;
  LShortString key;
  LDataRecord supplier;
  if (!FindSupplierKey(m_business, trimmed.c_str(), key) || !supplier.Load(m_business.m_suppliers->Folder(), key))
    return true;
  return supplier.GetInt("Tax", 0) == 0;
}

// An account that cannot be loaded has type 0 here and so gets "DR".
const char* LAllocationGrid::NormalSide(const char* accountNumber) const {
  LDataRecord account;
  const int type = LoadAccount(m_business, accountNumber, account) ? account.GetInt("Type", 0) : 0;
  return type == 2 || type == 3 || type == 4 ? "CR" : "DR";
}

// The unallocated amount is signed, and its meaning depends on the kind of grid, so it should be
// turned into a side through the kind's own rule.
int64_t LAllocationGrid::Left() const {
  return m_kind == LGridKind::kJournal ? JournalBalance() : Totals().remaining;
}

// Zero has no reducing side; the callers test for it first and use a fixed or normal side instead.
const char* LAllocationGrid::ReducingSide(int64_t left) const {
  switch (m_kind) {
    case LGridKind::kCashPayment: return left > 0 ? "DR" : "CR";
    case LGridKind::kCashReceipt: return left > 0 ? "CR" : "DR";
    case LGridKind::kJournal: return left < 0 ? "DR" : "CR";
  }
  return "DR";
}

// Builds the text that LGridRowAccountNumber later takes apart, so the number must stay in front
// of the first dash.
void LAllocationGrid::AccountCell(const char* number, LShortString& out) const {
  LShortString description;
  GetAccountDescription(m_business, number, description);
  LFormatShortText(out, "%s - %s", number, description.c_str());
}

// Fills a row from the last-used account and the unallocated amount, then takes out the tax where
// one applies. Returns the index of the new row.
size_t LAllocationGrid::AddRow() {
  LDataRecord options;
  (void)LReadMiscRecord(m_business, kMiscOptions, options);
  LShortString number;
  switch (m_kind) {
    case LGridKind::kCashPayment: options.GetString("LastAccountPaymentApplied", "6110", number); break;
    case LGridKind::kCashReceipt: options.GetString("LastAccountReceiptApplied", "4110", number); break;
    case LGridKind::kJournal: options.GetString("LastAccountJournalApplied", "1110", number); break;
  }
  // The defaults above cover a missing option, so this is for one stored empty. Payments then take
  // the first account of type 5 that is not deleted, receipts the first of type 4; a journal row
  // keeps an empty number.
  if (number.IsEmpty() && m_kind != LGridKind::kJournal) {
    const int type = m_kind == LGridKind::kCashPayment ? 5 : 4;
    LShortString accounts;
    if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(accounts, kAccountsTable)) {
      LDataTableScan scan(accounts);
      for (; scan.Record().IsBound(); scan.Next())
        if (!scan.Record().GetBool("Deleted", false) && scan.Record().GetInt("Type", 0) == type) {
          number = scan.Record().Key();
          break;
        }
    }
  }
  // This must be read before the row is added, or the row would count towards its own default.
  const int64_t left = Left();
  LGridRow row;
  AccountCell(number, row.account);
  // The size goes into the amount and the sign into the side. A payment with 100 left gets 100 on
  // "DR"; a journal whose rows sum to 100 gets 100 on "CR".
  row.amount = left < 0 ? -left : left;
  row.side = left != 0 ? ReducingSide(left) : NormalSide(number);
  if (Taxes()) {
    if (IsPayeeTaxable() && IsTaxIncluded(number)) {
      row.tax = m_rateCount < 1 ? "None" : "Default";
      LDataRecord tax;
      (void)LReadMiscRecord(m_business, kMiscTax, tax);
      const int rate = tax.GetInt("DefaultRate", 0);
      int64_t taken = 0;
      // What is left includes tax but a row holds a net amount, so the tax inside is taken off: if
      // 11000 holds 1000 of tax, the row keeps 10000. With no usable default rate, or when the
      // calculation fails, the full amount stays.
      if (m_rateCount >= 1 && row.amount != 0 && rate >= 1 && rate <= m_rateCount &&
          CalculateTaxForRate(tax, rate, row.amount, true, &taken) == kTaxOk)
        row.amount -= taken;
    } else {
      row.tax = "None";
    }
  }
  // Both lists grow and shrink together, because an index must mean the same row in each.
  m_rows.push_back(row);
  m_memory.push_back(row.account);
  return m_rows.size() - 1;
}

// The stored amount is taken as it is, with no tax worked out again: -2500 becomes 2500 on "CR",
// and 0 falls on "DR".
void LAllocationGrid::AppendStoredRow(const char* account, int64_t signedAmount, const char* tax) {
  LGridRow row;
  AccountCell(account, row.account);
  row.amount = signedAmount < 0 ? -signedAmount : signedAmount;
  row.side = signedAmount < 0 ? "CR" : "DR";
  if (Taxes()) row.tax = tax && *tax ? tax : "None";
  m_rows.push_back(row);
  m_memory.push_back(row.account);
}

LAllocationGrid::LChoice LAllocationGrid::ChooseAccount(size_t index, const char* cell) {
  if (index >= m_rows.size() || !cell || !*cell) return LChoice::kDone;
  LGridRow& row = m_rows[index];
  // The create entry is an action, not an account, so the cell goes back to its last account while
  // the window opens the new account.
  if (strcmp(cell, kCreateAccountChoice) == 0) {
    row.account = m_memory[index];
    return LChoice::kCreateAccount;
  }
  // The old number has to be taken before the cell is overwritten, since the tax rule compares the
  // two accounts.
  LShortString oldNumber, newNumber;
  LGridRowAccountNumber(row.account, oldNumber);
  row.account = cell;
  m_memory[index] = cell;
  LGridRowAccountNumber(cell, newNumber);
  if (Taxes() && !newNumber.IsEmpty()) {
    // The old state looks at the account alone, the new one at the payee as well. For an exempt
    // payee, a move between two tax-included accounts therefore counts as a change and sets
    // "None".
    const bool was = !oldNumber.IsEmpty() && IsTaxIncluded(oldNumber);
    const bool now = IsPayeeTaxable() && IsTaxIncluded(newNumber);
    // Without a change the user's tax choice and amount are left alone. Becoming taxable takes the
    // tax out of the amount; the other way only the choice changes.
    if (was != now) {
      if (now && m_rateCount >= 1) {
        row.tax = "Default";
        LDataRecord tax;
        (void)LReadMiscRecord(m_business, kMiscTax, tax);
        const int rate = tax.GetInt("DefaultRate", 0);
        int64_t taken = 0;
        if (row.amount != 0 && rate >= 1 && rate <= m_rateCount &&
            CalculateTaxForRate(tax, rate, row.amount, true, &taken) == kTaxOk)
          row.amount -= taken;
      } else {
        row.tax = "None";
      }
    }
  }
  // Only a row without an amount has its side chosen again; an entered amount keeps the side it
  // was given.
  if (row.amount == 0) {
    const int64_t left = Left();
    if (m_kind == LGridKind::kJournal)
      row.side = left > 0 ? "DR" : left < 0 ? "CR" : NormalSide(newNumber);
    else
      row.side = left != 0 ? ReducingSide(left) : NormalSide(newNumber);
  }
  return LChoice::kDone;
}

void LAllocationGrid::ChooseTax(size_t index, const char* choice) {
  if (index >= m_rows.size() || !Taxes() || !choice) return;
  LGridRow& row = m_rows[index];
  // Choosing the same tax again must not send the amount through the two conversions below, where
  // rounding could shift it.
  if (row.tax == choice) return;
  LDataRecord tax;
  (void)LReadMiscRecord(m_business, kMiscTax, tax);
  int64_t amount = row.amount;
  // The row's amount including tax stays what it was.
  if (const int old = LCashRowTaxRate(tax, row.tax)) {
    int64_t gross = 0;
    if (CalculateGrossFromNet(tax, old, amount, &gross) == kTaxOk) amount = gross;
  }
  // The amount is now gross, and the new rate's tax comes off it. If a net 10000 grew to 11000
  // above, a choice without a rate stores 11000, and going back takes 1000 off again. A failed
  // calculation skips its own conversion only.
  if (const int rate = LCashRowTaxRate(tax, choice)) {
    int64_t taken = 0;
    if (CalculateTaxForRate(tax, rate, amount, true, &taken) == kTaxOk) amount -= taken;
  }
  // The old choice is needed until here to find its rate. Both fields must be stored before Left
  // is called, because it adds up the rows as they stand.
  row.tax = choice;
  row.amount = amount;
  if (row.amount == 0) {
    const int64_t left = Left();
    row.side = left != 0 ? ReducingSide(left) : "DR";
  }
}

void LAllocationGrid::ChooseSide(size_t index, const char* side) {
  // SignedAmount treats everything but "CR" as a debit, so other texts are kept out of the row.
  if (index < m_rows.size() && side && (strcmp(side, "DR") == 0 || strcmp(side, "CR") == 0)) m_rows[index].side = side;
}

// The typed figure is stored as the row's net amount; its tax choice and side do not change.
bool LAllocationGrid::EditAmount(size_t index, const char* text) {
  int64_t amount = 0;
  if (index >= m_rows.size() || !LParseTypedAmount(m_business, text ? text : "", &amount)) return false;
  m_rows[index].amount = amount;
  return true;
}

void LAllocationGrid::RemoveRow(size_t index) {
  if (index >= m_rows.size()) return;
  m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
  // Leaving this entry behind would make the later rows restore their neighbour's account in
  // ChooseAccount.
  m_memory.erase(m_memory.begin() + static_cast<std::ptrdiff_t>(index));
}

void LAllocationGrid::AccountChoices(LStringList& out) const {
  out.RemoveAll();
  out.Add(kCreateAccountChoice);
  // The accounts are gathered apart from out, so that sorting cannot move the create entry from
  // the top.
  std::vector<std::string> items;
  LShortString accounts;
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(accounts, kAccountsTable)) {
    LDataTableScan scan(accounts);
    LShortString description;
    for (; scan.Record().IsBound(); scan.Next()) {
      if (scan.Record().GetBool("Deleted", false) || scan.Record().GetBool("Header", false)) continue;
      scan.Record().GetString("Description", "", description);
      items.push_back(std::string(scan.Record().Key()) + " - " + description.c_str());
    }
  }
  // The stable sort keeps items that differ only in case in table order.
  if (m_kind != LGridKind::kJournal)
    std::stable_sort(items.begin(), items.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  for (const std::string& item : items) out.Add(item.c_str());
}

void LAllocationGrid::TaxChoices(LStringList& out) const {
  out.RemoveAll();
  // Without tracked taxes a row offers "None" alone.
  LTaxSettings taxes;
  // For receipts and journals the count is 0 too, so the settings stay at their defaults.
  if (m_rateCount >= 1) LReadTaxSettings(m_business, taxes);
  for (const std::string& choice : LTaxChoiceTexts(taxes)) out.Add(choice.c_str());
}

// Every row is passed on in grid order, even one with no amount or account. The tax text is left
// empty when taxes are not tracked.
std::vector<LCashRow> LAllocationGrid::ToCashRows() const {
  std::vector<LCashRow> rows;
  for (const LGridRow& row : m_rows) {
    LCashRow cash;
    LGridRowAccountNumber(row.account, cash.account);
    cash.amount = SignedAmount(row);
    if (Taxes()) cash.tax = row.tax;
    rows.push_back(cash);
  }
  return rows;
}

std::vector<LJournalEntryLine> LAllocationGrid::ToJournalLines() const {
  std::vector<LJournalEntryLine> lines;
  for (const LGridRow& row : m_rows) {
    LJournalEntryLine line;
    LGridRowAccountNumber(row.account, line.account);
    line.amount = SignedAmount(row);
    lines.push_back(line);
  }
  return lines;
}

// A journal has no total to compare with, so its result stays as constructed. If the computation
// fails, the remaining amount is taken from the total alone, without the rows.
LCashTotals LAllocationGrid::Totals() const {
  LCashTotals totals;
  if (m_kind != LGridKind::kJournal &&
      !ComputeCashTotals(m_business, m_kind == LGridKind::kCashPayment, m_total, ToCashRows(), totals))
    totals.remaining = m_kind == LGridKind::kCashPayment ? m_total : -m_total;
  return totals;
}

// Debits of 100 and credits of 60 give 40; 0 means that the entry balances.
int64_t LAllocationGrid::JournalBalance() const {
  int64_t sum = 0;
  for (const LGridRow& row : m_rows) sum += SignedAmount(row);
  return sum;
}

// The text is cleared first, so both early returns for a balanced grid leave it empty.
void LAllocationGrid::BalanceText(LShortString& out) const {
  out.Clear();
  LShortString money;
  if (m_kind == LGridKind::kJournal) {
    const int64_t sum = JournalBalance();
    if (sum == 0) return;
    FormatAmount(sum, money);
    LFormatShortText(out, "Amount not yet applied to an account (out of balance):   %s  ", money.c_str());
    return;
  }
  const int64_t remaining = Totals().remaining;
  if (remaining == 0) return;
  FormatAmount(remaining, money);
  LFormatShortText(out, "Out of Balance: %s", money.c_str());
}

void LAllocationGrid::TaxRows(std::vector<std::pair<LShortString, LShortString>>& out) const {
  out.clear();
  if (!Taxes()) return;
  const LCashTotals totals = Totals();
  LDataRecord tax;
  (void)LReadMiscRecord(m_business, kMiscTax, tax);
  // The limit counts the rows put out, not the rates looked at: with tax on rates 2 and 7 only,
  // both are shown.
  for (int k = 1; k <= totals.rateCount && out.size() < 5; ++k) {
    if (totals.taxes[k] == 0) continue;
    LShortString name, caption, amount;
    ReadTaxName(tax, k, name);
    LFormatShortText(caption, "%s:", name.c_str());
    FormatAmount(totals.taxes[k], amount);
    out.emplace_back(caption, amount);
  }
}
