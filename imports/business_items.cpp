// The businesses and their items as the import from another business offers them, and the copy.
#include "imports/business_items.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"

namespace {

std::string CompanyName(const char* folder) {
  LFileStoreDataStore store(folder);
  LDataRecord company;
  LShortString name;
  if (LReadMiscRecord(store, "Company", company)) company.GetString("Name", "", name);
  return name.c_str();
}

// An amount of a currency with from digits in one with to digits.
int64_t Rescaled(int64_t amount, int from, int to) {
  // At most one of the two loops runs. From 2 digits to 0, 1250 becomes 125 and then 12: the
  // integer division drops the rest.
  for (; from < to; ++from) amount *= 10;
  for (; from > to; --from) amount /= 10;
  return amount;
}

// The tax record's rate k written into the current business's next free rate.
int AppendTaxRate(LDataRecord& current, const LDataRecord& other, int k) {
  // The copy goes to the number after the current rates: with 2 rates here, the other's TaxRate1
  // becomes TaxRate3 and TaxSystem becomes 3. Only the record in memory changes; the caller
  // commits it.
  const int added = ReadTaxSystem(current) + 1;
  LShortString name, field, text;
  ReadTaxName(other, k, name);
  static const char* const kFields[] = {"TaxName%d", "TaxRate%d", "TaxCombined%d", "ZeroRate%d"};
  for (const char* pattern : kFields) {
    LFormatShortText(field, pattern, k);
    if (!other.HasField(field.c_str())) continue;
    other.GetString(field.c_str(), "", text);
    LShortString target;
    LFormatShortText(target, pattern, added);
    current.SetString(target.c_str(), text.c_str());
  }
  // Written after the copied fields, so the name from ReadTaxName wins and is present even when
  // the other record has no TaxName field for this rate.
  LFormatShortText(field, "TaxName%d", added);
  current.SetString(field.c_str(), name.c_str());
  current.SetInt("TaxSystem", added);
  return added;
}

}  // namespace

std::vector<LOtherBusiness> ListOtherBusinesses(const LProfile& current) {
  std::vector<std::string> folders;
  LShortString shared;
  if (LGetSharedFolder(shared)) folders.emplace_back(shared.c_str());
  LListMultiBusFolders(folders);
  std::vector<LOtherBusiness> out;
  for (const std::string& folder : folders) {
    if (strcasecmp(folder.c_str(), current.DataFolder()) == 0) continue;
    out.push_back({CompanyName(folder.c_str()), folder});
  }
  // Names compare by character code, so "Zeta" comes before "alpha"; businesses with the same name
  // keep their folder order.
  std::stable_sort(out.begin(), out.end(), [](const LOtherBusiness& a, const LOtherBusiness& b) { return a.name < b.name; });
  return out;
}

std::vector<LOtherBusinessItem> ReadOtherBusinessItems(const LProfile& current, const char* folder) {
  std::vector<LOtherBusinessItem> out;
  LProfile other;
  LShortString items;
  if (!folder || !*folder || !other.Open(folder) || !other.m_dataStore->OpenTable(items, "Items")) return out;
  for (LDataTableScan scan(items.c_str()); scan.Record().IsBound(); scan.Next()) {
    const LDataRecord& item = scan.Record();
    LOtherBusinessItem row;
    row.code = item.Key();
    LLongString description;
    item.GetLongString("Description", "", description);
    row.description = description.c_str();
    // A missing or negative ValueDigits means the value is held in the digits of the other
    // business's currency, not the current one's.
    int digits = item.GetInt("ValueDigits", -1);
    if (digits < 0) digits = other.CurrencyDigits();
    LShortString text;
    FormatMoneyText(current, item.GetInt64("Value", 0), text, " ", digits, kLMoneyTextSymbol | kLMoneyTextGroups);
    row.value = text.c_str();
    FormatDecimalNumber(current, text, item.GetDouble("Quantity"));
    row.quantity = text.c_str();
    out.push_back(std::move(row));
  }
  other.CloseTables();
  return out;
}

bool SameDefaultTax(const LProfile& current, const char* folder, std::string& company) {
  // Set before any comparison, so the caller gets the name whatever the result.
  company = folder ? CompanyName(folder) : "";
  LDataRecord ours, theirs;
  (void)LReadMiscRecord(current, "Tax", ours);
  LFileStoreDataStore store(folder ? folder : "");
  (void)LReadMiscRecord(store, "Tax", theirs);
  const int a = ours.GetInt("DefaultRate", 0), b = theirs.GetInt("DefaultRate", 0);
  // The rate numbers must match as well as the contents: the same tax as rate 1 in one business
  // and rate 2 in the other counts as different.
  if (a != b) return false;
  LShortString nameA, nameB;
  ReadTaxName(ours, a, nameA);
  ReadTaxName(theirs, b, nameB);
  LTaxRate rateA, rateB;
  (void)ReadTaxRate(ours, a, &rateA);
  (void)ReadTaxRate(theirs, b, &rateB);
  return nameA == nameB && rateA.first == rateB.first && rateA.second == rateB.second &&
         rateA.compound == rateB.compound;
}

LOperationOutcome ImportItemsFromBusiness(LWaitHandler* waiter, LProfile& current, const char* folder,
                                          const std::vector<std::string>& codes, bool importTaxes,
                                          bool importDefaultRate, int* copied) {
  // Cleared first and set only at the successful end, so a failed call reports 0 even when some
  // items had been copied by then.
  if (copied) *copied = 0;
  LProfile other;
  LShortString ours, theirs, misc;
  if (!folder || !*folder || !other.Open(folder) || !other.m_dataStore->OpenTable(theirs, "Items"))
    return LOperationOutcome::Failed("The other business cannot be opened.");
  if (!current.m_dataStore || !current.m_dataStore->OpenTable(ours, "Items") || !LOpenMiscTable(current, misc))
    return LOperationOutcome::Failed("The business is not open.");
  LDataRecord otherTax;
  LFileStoreDataStore otherStore(folder);
  (void)LReadMiscRecord(otherStore, "Tax", otherTax);

  // Begun before the first record is changed and committed last; the failure returns in between
  // leave it uncommitted.
  LRecordStoreStep step;
  LDataRecord tax;
  // One record collects the rates for all items, so a rate added for one item is found by name for
  // the next instead of being added again.
  tax.Get(misc.c_str(), "Tax");
  bool taxChanged = false;
  int done = 0;
  const size_t total = codes.size();
  for (size_t i = 0; i < total; ++i) {
    // Idle ends only the copying: the rates and the items done so far are still committed, and the
    // outcome is Saved with the smaller count.
    if (waiter && waiter->Idle()) break;
    const std::string& code = codes[i];
    LDataRecord source;
    // Items already here are never overwritten. A code that exists here, or cannot be loaded from
    // the other business, is skipped without an error and not counted.
    if (LRecordExists(ours.c_str(), code.c_str()) || !source.Load(theirs.c_str(), code.c_str())) continue;
    if (waiter) {
      LLongString description;
      source.GetLongString("Description", "", description);
      waiter->SetStatusText(description.c_str(), 1);
      waiter->SetProgress(static_cast<double>(i) / static_cast<double>(total));
    }
    LDataRecord item;
    item.Bind(ours.c_str(), code.c_str());
    // The source's live fields are copied first because the steps below replace some of them.
    for (const LDataField* f = source.FirstField(); f; f = f->m_next)
      if (f->IsLive()) item.SetString(f->m_name, f->m_value.c_str());
    item.SetString("LastUsed", "");
    // Prices held in the other business's currency digits take the current one's.
    static const char* const kAmounts[][2] = {{"Value", "ValueDigits"}, {"Cost", "CostDigits"}};
    // Amounts with digits of their own stay as they are. Otherwise a value of 1250 in a two-digit
    // currency becomes 12500 in a three-digit one.
    for (const auto& amount : kAmounts)
      if (source.GetInt(amount[1], -1) < 0)
        item.SetInt64(amount[0],
                      Rescaled(source.GetInt64(amount[0], 0), other.CurrencyDigits(), current.CurrencyDigits()));
    // An item's choice is one above the rate number: 3 means rate 2 of the other business. If that
    // rate's name is found here as rate 4, the item gets 5. Choices up to 1 are kept as copied
    // when taxes are imported.
    const int choice = source.GetInt("TaxRate", 0);
    if (!importTaxes) {
      item.SetInt("TaxRate", 1);
    } else if (choice > 1) {
      LShortString name;
      ReadTaxName(otherTax, choice - 1, name);
      int k = FindTaxIndexByName(tax, name.c_str());
      // A choice beyond the other business's rates adds nothing; if its name is not found here
      // either, the item ends with 0.
      if (k == 0 && choice - 1 <= ReadTaxSystem(otherTax)) {
        k = AppendTaxRate(tax, otherTax, choice - 1);
        taxChanged = true;
      }
      item.SetInt("TaxRate", k > 0 ? k + 1 : 0);
    }
    if (!item.Commit()) return LOperationOutcome::Failed("The item could not be saved.");
    ++done;
  }
  if (importTaxes && importDefaultRate) {
    LShortString name;
    ReadTaxName(otherTax, otherTax.GetInt("DefaultRate", 0), name);
    int k = FindTaxIndexByName(tax, name.c_str());
    if (k == 0 && ReadTaxSystem(otherTax) > 0) k = AppendTaxRate(tax, otherTax, otherTax.GetInt("DefaultRate", 0));
    if (k > 0) {
      // DefaultRate holds the rate number itself, without the offset of an item's choice.
      tax.SetInt("DefaultRate", k);
      taxChanged = true;
    }
  }
  if (taxChanged && !tax.Commit()) return LOperationOutcome::Failed("The tax rates could not be saved.");
  if (!step.Commit()) return LOperationOutcome::Failed("The items could not be written to disk.");
  other.CloseTables();
  if (copied) *copied = done;
  return LOperationOutcome::Saved();
}
