// The tax rates of a business without a window. In this order: reading the rates; the checked save
// of one rate; deleting; the default rate; the reset to a country's rates.
#include "options/tax_rates.h"

#include <cstring>
#include <functional>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/country_tax_defaults.h"
#include "business/records/document_record.h"
#include "business/tax/document_rewrite_job.h"
#include "business/tax/tax_engine.h"
#include "business/tax/tax_rename_job.h"
#include "foundation/settings/settings_store.h"
#include "foundation/files/path.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// Every field a rate's slot holds; a rate moved to another number takes all of them along.
constexpr const char* kSlotFields[] = {"TaxName%d",          "TaxRate%d",         "TaxCombined%d", "ZeroRate%d",
                                       "TaxAccountPayable%d", "TaxAccountPaid%d", "StartDate%d",   "EndDate%d"};

LOperationOutcome Refuse(int32_t control, const char* field, const char* text) {
  return LOperationOutcome::Refused(control, field, text);
}

void SlotField(LShortString& out, const char* format, int slot) { LFormatShortText(out, format, slot); }

bool OpenTax(const LProfile& profile, LShortString& misc, LDataRecord& tax) {
  if (!profile.IsOpen() || !LOpenMiscTable(profile, misc)) return false;
  tax.Get(misc.c_str(), kMiscTax);
  return true;
}

// The two names of a combined text ("*A+B" or "A+B"); false when it is not one.
bool SplitCombined(const char* text, LShortString& first, LShortString& second) {
  if (*text == '*') ++text;
  const char* plus = strchr(text, '+');
  if (!plus || plus == text || !plus[1]) return false;
  first.Assign(std::string_view(text, static_cast<size_t>(plus - text)));
  second = plus + 1;
  return true;
}

// The first combined rate (other than skip) that has name as a component; 0 when none.
int CombinedRateUsing(const LDataRecord& tax, const char* name, int skip = 0) {
  LShortString combined, first, second;
  for (int k = 1, n = ReadTaxSystem(tax); k <= n; ++k) {
    if (k == skip) continue;
    ReadTaxCombined(tax, k, combined);
    if (SplitCombined(combined.c_str(), first, second) && (first == name || second == name)) return k;
  }
  return 0;
}

// A simple rate's first percentage by name; false when no simple rate has that name.
bool SimpleRatePercent(const LDataRecord& tax, const char* name, int skip, double* percent) {
  const int k = FindTaxIndexByName(tax, name);
  if (k == 0 || k == skip) return false;
  LShortString combined;
  ReadTaxCombined(tax, k, combined);
  LTaxRate rate;
  if (!combined.IsEmpty() || ReadTaxRate(tax, k, &rate) != kTaxOk) return false;
  *percent = rate.first;
  return true;
}

// The percentage typed for a simple rate: the text up to the first '%', read in the business's
// number format. Refused as the dialog refuses it.
LOperationOutcome ReadPercent(const LProfile& profile, const std::string& typed, double* percent) {
  const LOperationOutcome invalid = Refuse(kTaxPercentControl, "TaxRate", "Please enter a valid tax rate value.");
  const size_t sign = typed.find('%');
  if (sign != std::string::npos && !LTrimmed(typed.substr(sign + 1)).empty()) return invalid;
  LShortString text(LTrimmed(typed.substr(0, sign)).c_str());
  if (text.IsEmpty() || !IsValidAmountText(profile, text.c_str())) return invalid;
  *percent = ParseDecimalNumber(profile, text.c_str());
  if (*percent < 0 || *percent > 100)
    return Refuse(kTaxPercentControl, "TaxRate", "Please enter a valid tax rate percentage between 0 and 100.");
  return LOperationOutcome::Saved();
}

// Copies the new first percentage of simple rate name into every combined rate that uses it.
void UpdateCombinedRates(LDataRecord& tax, const char* name, double percent) {
  LShortString combined, first, second;
  for (int k = 1, n = ReadTaxSystem(tax); k <= n; ++k) {
    ReadTaxCombined(tax, k, combined);
    if (!SplitCombined(combined.c_str(), first, second)) continue;
    LTaxRate rate;
    if (ReadTaxRate(tax, k, &rate) != kTaxOk) continue;
    if (first == name) rate.first = percent;
    if (second == name) rate.second = percent;
    if (first == name || second == name) WriteTaxRate(tax, k, rate.compound, rate.first, rate.second);
  }
}

void NoteTaxSetUp(bool any) { (void)LSetCurrentUserSetting("Setting", "SetUpTax", any ? "1" : "0"); }

// What becomes of each old rate number when the rates are numbered again: its new number, or 0
// when the rate is gone. Index 0 is unused.
struct LRateRenumbering {
  std::vector<int> newNumber;
  std::vector<double> firstPercent;  // the old rates' first percentages
  bool Moves() const {
    for (size_t k = 1; k < newNumber.size(); ++k)
      if (newNumber[k] != static_cast<int>(k)) return true;
    return false;
  }
  // Every one of the count rates of tax gone (new number 0), each with its first percentage.
  static LRateRenumbering AllGone(const LDataRecord& tax, int count) {
    LRateRenumbering map;
    map.newNumber.assign(static_cast<size_t>(count) + 1, 0);
    map.firstPercent.assign(static_cast<size_t>(count) + 1, 0.0);
    for (int k = 1; k <= count; ++k) {
      LTaxRate rate;
      if (ReadTaxRate(tax, k, &rate) == kTaxOk) map.firstPercent[static_cast<size_t>(k)] = rate.first;
    }
    return map;
  }
};

// Document lines that chose a rate by its number (Item%dTaxRate holding a number rather than
// percentages) follow their rate to its new number; a line whose rate is gone keeps the rate it
// was taxed at, written as its percentage. So every document's totals stay as they were.
class LLineRateRenumberer : public LRecordRewriter {
 public:
  explicit LLineRateRenumberer(const LRateRenumbering& map) : m_map(map) {}
  bool Rewrite(LDataRecord& record, bool* changed) override {
    *changed = false;
    const int count = record.GetInt("ItemCount", 0);
    char field[LDataField::kMaxNameLength + 1];
    for (int line = 1; line <= count; ++line) {
      LFormatToBuffer(field, sizeof field, "Item%dTaxRate", line);
      Follow(record, field, changed);
    }
    Follow(record, "ShippingTaxRate", changed);
    return true;
  }

 private:
  void Follow(LDataRecord& record, const char* field, bool* changed) {
    LShortString text;
    record.GetString(field, "", text);
    if (text.IsEmpty() || strchr(text.c_str(), '/')) return;
    const int64_t choice = LParseInt64(text.c_str());
    const int64_t old = choice - 1;  // choice 1 is "none", n + 1 the rate n
    if (old < 1 || old >= static_cast<int64_t>(m_map.newNumber.size())) return;
    const int moved = m_map.newNumber[static_cast<size_t>(old)];
    if (moved == old) return;
    if (moved > 0) {
      record.SetInt(field, moved + 1);
    } else {
      LShortString frozen;
      LFormatTaxRateText(frozen, m_map.firstPercent[static_cast<size_t>(old)], 0, false);
      record.SetString(field, frozen.c_str());
    }
    *changed = true;
  }
  const LRateRenumbering& m_map;
};

// Items keep their rate by number (TaxRate: 0 the default rate, 1 none, n + 1 the rate n): they
// follow their rate, and an item whose rate is gone has none.
class LItemRateRenumberer : public LRecordRewriter {
 public:
  explicit LItemRateRenumberer(const LRateRenumbering& map) : m_map(map) {}
  bool Rewrite(LDataRecord& record, bool* changed) override {
    const int64_t old = record.GetInt64("TaxRate", 0) - 1;
    *changed = false;
    if (old < 1 || old >= static_cast<int64_t>(m_map.newNumber.size())) return true;
    const int moved = m_map.newNumber[static_cast<size_t>(old)];
    if (moved == old) return true;
    record.SetInt("TaxRate", moved > 0 ? moved + 1 : 1);
    *changed = true;
    return true;
  }

 private:
  const LRateRenumbering& m_map;
};

// The Tax record's own change, made last in the same job.
class LTaxRecordChange : public LRecordRewriter {
 public:
  explicit LTaxRecordChange(std::function<void(LDataRecord&)> change) : m_change(std::move(change)) {}
  bool Rewrite(LDataRecord& record, bool* changed) override {
    m_change(record);
    *changed = true;
    return true;
  }

 private:
  std::function<void(LDataRecord&)> m_change;
};

// Runs the renumbering over every document kind, drafts included, and the items, with the Tax
// record's change last: all of it or nothing.
bool RenumberRates(const LProfile& profile, const LRateRenumbering& map, const char* misc,
                   const std::function<void(LDataRecord&)>& change, bool withItems) {
  LLineRateRenumberer lines(map);
  LItemRateRenumberer itemRates(map);
  LTaxRecordChange tax(change);
  LShortString items;
  std::vector<LRewriteTable> tables;
  if (map.Moves()) {
    tables = {{"Invoices", profile.m_invoices->Folder(), &lines},
              {"Invoices", profile.m_draftInvoices->Folder(), &lines},
              {"Quotes", profile.m_quotes->Folder(), &lines},
              {"Quotes", profile.m_draftQuotes->Folder(), &lines},
              {"Orders", profile.m_orders->Folder(), &lines},
              {"Orders", profile.m_draftOrders->Folder(), &lines},
              {"Credit Notes", profile.m_creditNotes->Folder(), &lines},
              {"Credit Notes", profile.m_draftCreditNotes->Folder(), &lines},
              {"Purchase Orders", profile.m_pOrders->Folder(), &lines},
              {"Purchase Orders", profile.m_draftPOrders->Folder(), &lines}};
    if (withItems && profile.m_dataStore->OpenTable(items, "Items"))
      tables.push_back({"Items", items.c_str(), &itemRates});
  }
  LBlockingWaitHandler waiter;
  return LRunDocumentRewrite(waiter, tables, false, misc, kMiscTax, &tax) == kRewriteDone;
}

bool RenumberRatesAndSave(const LProfile& profile, const LRateRenumbering& map, const char* misc,
                          const std::function<void(LDataRecord&)>& change) {
  return RenumberRates(profile, map, misc, change, true);
}
bool RenumberDocumentRates(const LProfile& profile, const LRateRenumbering& map, const char* misc,
                           const std::function<void(LDataRecord&)>& change) {
  return RenumberRates(profile, map, misc, change, false);
}

}  // namespace

// ---- Reading ------------------------------------------------------------------------------------

std::vector<LTaxRateRow> ListTaxRates(const LProfile& profile, int* defaultRate) {
  std::vector<LTaxRateRow> rows;
  if (defaultRate) *defaultRate = 0;
  if (!profile.IsOpen()) return rows;
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  const int count = ReadTaxSystem(tax);
  LShortString field, zero;
  for (int k = 1; k <= count; ++k) {
    LTaxRateRow& row = rows.emplace_back();
    row.number = k;
    ReadTaxName(tax, k, row.name);
    ReadTaxCombined(tax, k, row.rateText);
    row.combined = !row.rateText.IsEmpty();
    LTaxRate rate;
    if (ReadTaxRate(tax, k, &rate) == kTaxOk) row.percent = rate.first;
    if (!row.combined) FormatTaxPercentage(profile, row.rateText, row.percent);
    SlotField(field, "ZeroRate%d", k);
    tax.GetString(field.c_str(), "", zero);
    row.showZero = zero == "1";
    GetTaxPayableAccount(tax, profile, k, row.payableAccount);
    GetTaxPaidAccount(tax, profile, k, row.paidAccount);
  }
  if (defaultRate) {
    const int64_t stored = tax.GetInt64("DefaultRate", 0);
    *defaultRate = stored >= 1 && stored <= count ? static_cast<int>(stored) : 0;
  }
  return rows;
}

// ---- Saving one rate ----------------------------------------------------------------------------

LOperationOutcome SaveTaxRate(LProfile& profile, int* number, const LTaxRateInput& input, LWaitHandler& waiter) {
  LShortString misc;
  LDataRecord tax;
  if (!OpenTax(profile, misc, tax)) return LOperationOutcome::Failed("The business is not open.");
  const int count = ReadTaxSystem(tax);
  const int edited = *number;
  if (edited < 0 || edited > count) return Refuse(kTaxNameControl, "TaxName", "There is no such tax rate.");

  const std::string name = LTrimmed(input.name);
  if (name.empty()) return Refuse(kTaxNameControl, "TaxName", "Please enter a Tax Name.");
  // Names go into documents, printed tax tables and web pages: no control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return Refuse(kTaxNameControl, "TaxName", "The tax name may not hold control characters.");
  if (!input.combined && name.find('+') != std::string::npos)
    return Refuse(kTaxNameControl, "TaxName",
                  "The symbol '+' is not allowed in tax name for simple tax rate. Please remove the symbol.");
  LShortString other;
  for (int k = 1; k <= count; ++k) {
    if (k == edited) continue;
    ReadTaxName(tax, k, other);
    if (other == name.c_str()) return Refuse(kTaxNameControl, "TaxName", "Tax Name already exists");
  }
  LShortString oldName;
  if (edited > 0) ReadTaxName(tax, edited, oldName);
  const bool renamed = edited > 0 && !(oldName == name.c_str());
  // The dialog's name field is locked for a rate that a combined rate is made of.
  if (renamed && CombinedRateUsing(tax, oldName.c_str(), edited) != 0)
    return Refuse(kTaxNameControl, "TaxName", "This tax rate is part of a combined tax rate; its name cannot be changed.");
  const int slot = edited > 0 ? edited : count + 1;

  double percent = 0;
  LShortString field;
  if (input.combined) {
    const std::string first = LTrimmed(input.rate1), second = LTrimmed(input.rate2);
    double p1 = 0, p2 = 0;
    if (first.empty() || !SimpleRatePercent(tax, first.c_str(), edited, &p1))
      return Refuse(kTaxRate1Control, "TaxRate1", "Please select a valid tax rate.");
    if (second.empty() || !SimpleRatePercent(tax, second.c_str(), edited, &p2))
      return Refuse(kTaxRate2Control, "TaxRate2", "Please select a valid tax rate.");
    if (first == second) return Refuse(kTaxRate2Control, "TaxRate2", "Please select two different taxes to combine.");
    WriteTaxRate(tax, slot, input.compound, p1, p2);
    LShortString text;
    LFormatShortText(text, input.compound ? "*%s+%s" : "%s+%s", first.c_str(), second.c_str());
    SlotField(field, "TaxCombined%d", slot);
    tax.SetString(field.c_str(), text.c_str());
  } else {
    LOperationOutcome read = ReadPercent(profile, input.percent, &percent);
    if (!read.IsSaved()) return read;
    WriteTaxRate(tax, slot, false, percent, 0);
    SlotField(field, "TaxCombined%d", slot);
    tax.SetString(field.c_str(), "");
    if (edited > 0) UpdateCombinedRates(tax, oldName.c_str(), percent);
  }
  SlotField(field, "TaxName%d", slot);
  tax.SetString(field.c_str(), name.c_str());
  if (slot > count) tax.SetInt("TaxSystem", slot);
  SlotField(field, "ZeroRate%d", slot);
  tax.SetString(field.c_str(), input.showZero && !input.combined ? "1" : "0");
  if (!SetTaxPayableAccount(tax, profile, slot, LTrimmed(input.payableAccount).c_str()) ||
      !SetTaxPaidAccount(tax, profile, slot, LTrimmed(input.paidAccount).c_str()))
    return LOperationOutcome::Failed("The tax accounts could not be saved.");
  if (ReadTaxSystem(tax) == 1) tax.SetInt("DefaultRate", 1);
  if (!tax.Commit()) return LOperationOutcome::Failed("The tax rates could not be saved.");
  *number = slot;
  NoteTaxSetUp(true);
  if (renamed) {
    LTaxRename job;
    job.m_profile = &profile;
    job.m_oldName = oldName.c_str();
    job.m_newName = name.c_str();
    if (RenameTaxInDocuments(waiter, job) != 0) {
      LOperationOutcome failed = LOperationOutcome::Failed(
          "The tax rate was renamed, but the documents that name it could not all be changed.");
      failed.changed.Add("Misc/Tax");
      return failed;
    }
  }
  return LOperationOutcome::Saved();
}

// ---- Deleting -----------------------------------------------------------------------------------

LOperationOutcome DeleteTaxRates(LProfile& profile, const std::vector<int>& numbers) {
  LShortString misc;
  LDataRecord tax;
  if (!OpenTax(profile, misc, tax)) return LOperationOutcome::Failed("The business is not open.");
  const int count = ReadTaxSystem(tax);
  auto selected = [&numbers](int k) {
    for (int n : numbers)
      if (n == k) return true;
    return false;
  };
  LShortString name, defaultName;
  for (int n : numbers) {
    if (n < 1 || n > count) return Refuse(0, "TaxRate", "There is no such tax rate.");
    ReadTaxName(tax, n, name);
    if (CombinedRateUsing(tax, name.c_str(), n) != 0) {
      LShortString text;
      LFormatShortText(text, "%s is assigned to a combined tax rate.\nPlease remove it from the combined tax first.",
                       name.c_str());
      return Refuse(0, "TaxRate", text.c_str());
    }
  }
  const int64_t defaultRate = tax.GetInt64("DefaultRate", 0);
  if (defaultRate >= 1 && defaultRate <= count) ReadTaxName(tax, static_cast<int>(defaultRate), defaultName);

  // The fields of the rates that stay, from the highest old number down.
  struct Kept {
    LShortString name;
    std::vector<std::pair<bool, std::string>> fields;  // (present, value) per kSlotFields entry
  };
  std::vector<Kept> kept;
  LShortString field, value;
  for (int k = count; k >= 1; --k) {
    if (selected(k)) continue;
    Kept& rate = kept.emplace_back();
    ReadTaxName(tax, k, rate.name);
    for (const char* format : kSlotFields) {
      SlotField(field, format, k);
      const bool present = tax.HasField(field.c_str());
      tax.GetString(field.c_str(), "", value);
      rate.fields.emplace_back(present, value.c_str());
    }
  }
  LRateRenumbering map = LRateRenumbering::AllGone(tax, count);
  for (int k = count, slot = 1; k >= 1; --k)
    if (!selected(k)) map.newNumber[static_cast<size_t>(k)] = slot++;
  int newDefault = 0;
  for (size_t i = 0; i < kept.size(); ++i)
    if (!defaultName.IsEmpty() && kept[i].name == defaultName) newDefault = static_cast<int>(i) + 1;
  const auto change = [&](LDataRecord& record) {
    LShortString name;
    for (int k = 1; k <= count; ++k) {
      for (const char* format : kSlotFields) {
        SlotField(name, format, k);
        record.DeleteField(name.c_str());
      }
    }
    for (size_t i = 0; i < kept.size(); ++i) {
      const int slot = static_cast<int>(i) + 1;
      for (size_t f = 0; f < kept[i].fields.size(); ++f) {
        if (!kept[i].fields[f].first) continue;
        SlotField(name, kSlotFields[f], slot);
        record.SetString(name.c_str(), kept[i].fields[f].second.c_str());
      }
      // A rate 1 stored without its name would read as "Sales Tax": the name is always written.
      SlotField(name, "TaxName%d", slot);
      record.SetString(name.c_str(), kept[i].name.c_str());
    }
    record.SetInt("TaxSystem", static_cast<int>(kept.size()));
    record.SetInt("DefaultRate", newDefault);
  };
  if (!RenumberRatesAndSave(profile, map, misc.c_str(), change))
    return LOperationOutcome::Failed("The tax rates could not be saved; the rates and the documents are as they were.");
  NoteTaxSetUp(!kept.empty());
  return LOperationOutcome::Saved();
}

// ---- Default and reset --------------------------------------------------------------------------

LOperationOutcome SetDefaultTaxRate(LProfile& profile, int number) {
  LShortString misc;
  LDataRecord tax;
  if (!OpenTax(profile, misc, tax)) return LOperationOutcome::Failed("The business is not open.");
  if (number < 0 || number > ReadTaxSystem(tax)) return Refuse(10009, "DefaultRate", "There is no such tax rate.");
  tax.SetInt("DefaultRate", number);
  return tax.Commit() ? LOperationOutcome::Saved() : LOperationOutcome::Failed("The tax rates could not be saved.");
}

LOperationOutcome ResetTaxRates(LProfile& profile, const char* country, const char* region) {
  LShortString misc;
  LDataRecord tax;
  if (!OpenTax(profile, misc, tax)) return LOperationOutcome::Failed("The business is not open.");
  const int count = ReadTaxSystem(tax);
  // Every rate goes: documents that chose one by its number keep its percentage.
  LRateRenumbering map = LRateRenumbering::AllGone(tax, count);
  // The items keep their numbers: whether they take the new rates is asked apart.
  const auto change = [&](LDataRecord& record) {
    LShortString field;
    for (int k = 1; k <= count; ++k) {
      for (const char* format : kSlotFields) {
        SlotField(field, format, k);
        record.DeleteField(field.c_str());
      }
    }
    ClearAllTaxRates(record);
    SetCountryTaxRates(record, country ? country : "", region ? region : "");
  };
  if (!RenumberDocumentRates(profile, map, misc.c_str(), change) || !CreateTaxAccounts(profile))
    return LOperationOutcome::Failed("The tax rates could not be saved; the rates and the documents are as they were.");
  LDataRecord stored;
  (void)LReadMiscRecord(profile, kMiscTax, stored);
  NoteTaxSetUp(ReadTaxSystem(stored) > 0);
  return LOperationOutcome::Saved();
}

namespace {

class LNoTaxRewriter : public LRecordRewriter {
 public:
  bool Rewrite(LDataRecord& record, bool* changed) override {
    *changed = record.GetInt("TaxRate", 0) != 1 || !record.HasField("TaxRate");
    record.SetInt("TaxRate", 1);
    return true;
  }
};

}  // namespace

LOperationOutcome ResetItemTaxRates(LProfile& profile) {
  LShortString items;
  if (!profile.IsOpen() || !profile.m_dataStore->OpenTable(items, "Items"))
    return LOperationOutcome::Failed("The items could not be opened.");
  LNoTaxRewriter rewriter;
  LBlockingWaitHandler waiter;
  const std::vector<LRewriteTable> tables = {{"Items", items.c_str(), &rewriter}};
  return LRunDocumentRewrite(waiter, tables, false, nullptr, nullptr, nullptr) == kRewriteDone
             ? LOperationOutcome::Saved()
             : LOperationOutcome::Failed("The items' tax rates could not be changed; every item is as it was.");
}
