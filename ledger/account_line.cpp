/*
 * Answers the questions of the account line dialog from the accounts table: which account a number
 * or description means, which side and taxes to offer, and whether OK may go through. The two
 * lookups and the default side share one scan that passes over deleted accounts and stops at the
 * first match, while the tax choices load their account directly by key. The model keeps no
 * account data between calls, so each call reads the table again. Accept checks only the texts it
 * is given and looks up no account.
 */
#include "ledger/account_line.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/tax_engine.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"

namespace {

// Calls visit(record) for every account that is not deleted, in table order, until it returns true.
template <typename Visit>
void ForEachLiveAccount(const LProfile& profile, Visit visit) {
  // Without a store or a readable table nothing is visited, so the callers see the same result as
  // for an unknown account.
  LShortString accounts;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(accounts, kAccountsTable)) return;
  LDataTableScan scan(accounts);
  for (; scan.Record().IsBound(); scan.Next())
    if (!scan.Record().GetBool("Deleted", false) && visit(scan.Record())) return;
}

}  // namespace

bool LAccountLineModel::DescriptionOf(const char* number, LShortString& out) const {
  bool found = false;
  ForEachLiveAccount(m_business, [&](const LDataRecord& record) {
    // The comparison is exact, and a null number is treated as an empty one.
    if (strcmp(record.Key(), number ? number : "") != 0) return false;
    record.GetString("Description", "", out);
    // The assignment sets the result and also returns true, which ends the scan.
    return found = true;
  });
  return found;
}

// Descriptions need not be unique: the first match in table order wins. As in DescriptionOf, out
// is written only on a match.
bool LAccountLineModel::NumberOf(const char* description, LShortString& out) const {
  bool found = false;
  LShortString text;
  ForEachLiveAccount(m_business, [&](const LDataRecord& record) {
    record.GetString("Description", "", text);
    if (!(text == (description ? description : ""))) return false;
    out = record.Key();
    return found = true;
  });
  return found;
}

void LAccountLineModel::DefaultSide(const char* number, const char* amountText, LShortString& out) const {
  if (m_business.ParseMoney(amountText ? amountText : "") != 0) return;
  // Type 0 remains when no account matches, which leads to "DR" below.
  int type = 0;
  ForEachLiveAccount(m_business, [&](const LDataRecord& record) {
    if (strcmp(record.Key(), number ? number : "") != 0) return false;
    type = record.GetInt("Type", 0);
    return true;
  });
  out = type == 2 || type == 3 || type == 4 ? "CR" : "DR";
}

void LAccountLineModel::TaxChoices(const char* number, LStringList& out) const {
  out.RemoveAll();
  if (!m_taxes) return;
  LShortString accounts;
  LDataRecord account;
  // A stored TaxIncluded value decides; Type 5 matters only where the account has none. A null or
  // empty number, or one that cannot be loaded, counts as not included.
  const bool included = number && *number && m_business.m_dataStore &&
                        m_business.m_dataStore->OpenTable(accounts, kAccountsTable) && account.Load(accounts, number) &&
                        account.GetBool("TaxIncluded", account.GetInt("Type", 0) == 5);
  LDataRecord tax;
  (void)LReadMiscRecord(m_business, kMiscTax, tax);
  const int count = ReadTaxSystem(tax);
  if (!included || count < 1) {
    out.Add("None");
    return;
  }
  out.Add("Default");
  out.Add("None");
  LShortString name;
  // Rates are numbered from 1, so the loop includes count itself.
  for (int k = 1; k <= count; ++k) {
    ReadTaxName(tax, k, name);
    out.Add(name.c_str());
  }
}

// The checks run in the order of the dialog's controls and the first failure is the one reported.
// The amount is written only after all of them pass, so a refusal leaves the caller's value as it
// was.
LOperationOutcome LAccountLineModel::Accept(const char* number, const char* description, const char* amountText,
                                            const char* side, int64_t* amount) const {
  if (!number || !*number) return LOperationOutcome::Refused(102, "Account", "Please select an account number.");
  if (!description || !*description)
    return LOperationOutcome::Refused(104, "Description", "Please select an account name.");
  if (!amountText || !*amountText) return LOperationOutcome::Refused(106, "Amount", "Please enter the amount.");
  // The side box is editable; the journal entry takes only "DR" or "CR".
  if (!side || (strcmp(side, "DR") != 0 && strcmp(side, "CR") != 0))
    return LOperationOutcome::Refused(110, "Side", "Please choose DR or CR.");
  *amount = m_business.ParseMoney(amountText);
  return LOperationOutcome::Saved();
}
