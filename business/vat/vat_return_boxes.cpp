// The VAT periods of the obligations table, the nine boxes summed from the ledger, and the box
// texts read back into a return.

#include "business/vat/vat_return_boxes.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_reader.h"
#include "business/records/document_lookup.h"
#include "business/tax/business_text.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/country_codes.h"

namespace {

// Calls visit for every record of VATObligations in scan order.
template <class Visit>
void ScanObligations(const char* dataFolder, Visit visit) {
  LShortString table;
  if (!LOpenTable(table, dataFolder, "VATObligations", "ID")) return;
  LDataTableScan scan(table.c_str());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) visit(scan.Record());
}

std::string VatReturnBoxesField(const LDataRecord& record, const char* name) {
  LShortString value;
  record.GetString(name, "", value);
  return value.c_str();
}

std::string CountryName(const char* code) { return LCountryCodeToName(code); }

// The home country: the locale's ("US" when it names none).
std::string HomeCountry() {
  LShortString code;
  LGetLocaleCountryCode(code);
  return CountryName(code.IsEmpty() ? "US" : code.c_str());
}

// The tax total of an invoice: its TaxAmount1.. up to TaxAmountCount (3 when absent).
int64_t InvoiceTax(const LDataRecord& invoice) {
  const int count = invoice.HasField("TaxAmountCount") ? invoice.GetInt("TaxAmountCount", 0) : 3;
  int64_t tax = 0;
  for (int i = 1; i <= count && i <= 1000; ++i) tax += invoice.GetInt64(("TaxAmount" + std::to_string(i)).c_str(), 0);
  return tax;
}

int AccountType(const LProfile& profile, const char* number, std::map<std::string, int>& cache) {
  auto hit = cache.find(number);
  if (hit != cache.end()) return hit->second;
  LShortString accounts;
  int type = 0;
  LDataRecord account;
  if (LOpenTable(accounts, profile.DataFolder(), "Accounts", "ID") && LDataRecord::ReadFile(accounts.c_str(), number, &account))
    type = account.GetInt("Type", 0);
  cache[number] = type;
  return type;
}

}  // namespace

std::string LVatPeriodText(const char* start, const char* end) { return std::string(start) + " to " + end; }

void LSplitVatPeriodText(const std::string& text, std::string* from, std::string* to) {
  *from = text.substr(0, 10);
  *to = text.size() > 14 ? text.substr(14) : std::string();
}

void LListVatPeriods(const char* dataFolder, LVatPeriodFilter filter, std::vector<LVatPeriodEntry>& out) {
  out.clear();
  ScanObligations(dataFolder, [&](const LDataRecord& record) {
    const std::string status = VatReturnBoxesField(record, "Status");
    if (filter == LVatPeriodFilter::kNotFulfilled ? status == "F" : status == "O") return;
    out.push_back({LVatPeriodText(VatReturnBoxesField(record, "StartDate").c_str(), VatReturnBoxesField(record, "EndDate").c_str()), record.Key()});
  });
  // One key per period text: the later record's.
  std::map<std::string, std::string> last;
  for (const LVatPeriodEntry& entry : out) last[entry.text] = entry.key;
  for (LVatPeriodEntry& entry : out) entry.key = last[entry.text];
}

int LCountOpenVatObligations(const char* dataFolder) {
  int count = 0;
  ScanObligations(dataFolder, [&](const LDataRecord& record) {
    if (VatReturnBoxesField(record, "Status") == "O" && !VatReturnBoxesField(record, "DueDate").empty()) ++count;
  });
  return count;
}

int LCountFulfilledVatObligations(const char* dataFolder) {
  int count = 0;
  ScanObligations(dataFolder, [&](const LDataRecord& record) {
    if (VatReturnBoxesField(record, "Status") == "F" && !VatReturnBoxesField(record, "ReceivedDate").empty()) ++count;
  });
  return count;
}

void LClearVatObligations(const char* dataFolder) {
  LShortString table;
  if (!LOpenTable(table, dataFolder, "VATObligations", "ID")) return;
  LStringList keys;
  {
    LDataTableScan scan(table.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys.Add(scan.Record().Key());
  }
  for (uint64_t i = 0; i < keys.Count(); ++i) LDeleteRecord(table.c_str(), keys[i]);
}

namespace {

// What counts one ledger line into the boxes: the tables of the documents the lines name, the two
// tax accounts and the home country. Read-only once made, so the parts of the walk share it.
struct VatReturnCounter {
  const LProfile* profile = nullptr;
  LShortString bills, invoices, suppliers, customers;
  LShortString collectedAccount, paidAccount;
  std::string home;

  bool IsTaxAccount(const LShortString& account) const {
    return !account.IsEmpty() && (account == collectedAccount.c_str() || account == paidAccount.c_str());
  }

  // What a line did: counted by its account, or counted by the bill or invoice it names (which
  // the next lines of the same reference are then not), or it named a bill whose supplier cannot
  // be found (problem says so, nothing counted).
  enum class Counted { kByAccount, kByDocument, kFailed };

  // Adds the line to sums (types caches the accounts' types for this caller).
  Counted Count(const LLedgerLine& line, LVatReturnSums& sums, std::map<std::string, int>& types,
                std::string* problem) const {
    bool payment = line.journal == "Payments", receipt = line.journal == "Receipts";
    if (line.journal == "Purchases") {
      LDataRecord bill;
      if (!line.reference.IsEmpty() && LDataRecord::ReadFile(bills.c_str(), line.reference.c_str(), &bill)) {
        const int64_t vat = bill.GetInt64("TotalVatPaid", 0), total = bill.GetInt64("Total", 0);
        LShortString supplierName;
        bill.GetString("Supplier", "", supplierName);
        std::string country = home;
        if (!supplierName.IsEmpty()) {
          LDataRecord supplier;
          if (!FindRecordByName(suppliers.c_str(), &supplier, supplierName.c_str())) {
            *problem = std::string("The supplier \"") + supplierName.c_str() + "\" of bill " + line.reference.c_str() +
                       " cannot be found.";
            return Counted::kFailed;
          }
          country = CountryName(VatReturnBoxesField(supplier, "CountryCode").c_str());
        }
        if (IsEUCountryName(country.c_str())) {
          sums.box2 += vat;
          sums.box9 += total - vat;
        } else if (country == "United Kingdom") {
          sums.box4 += vat;
          sums.box7 += total - vat;
        }
        return Counted::kByDocument;
      }
      payment = true;
    } else if (line.journal == "Sales") {
      LDataRecord invoice;
      if (!line.reference.IsEmpty() && LDataRecord::ReadFile(invoices.c_str(), line.reference.c_str(), &invoice)) {
        const int64_t taxTotal = InvoiceTax(invoice);
        const int64_t net = invoice.GetInt64("Total", 0) - invoice.GetInt64("ShippingCosts", 0) - taxTotal;
        sums.box1 += taxTotal;
        sums.box6 += net;
        LDataRecord customer;
        const std::string name = VatReturnBoxesField(invoice, "Customer");
        if (!name.empty() && LDataRecord::ReadFile(customers.c_str(), name.c_str(), &customer) &&
            IsEUCountryName(CountryName(VatReturnBoxesField(customer, "CustomerCountryCode").c_str()).c_str()))
          sums.box8 += net;
        return Counted::kByDocument;
      }
      receipt = true;
    }
    // Ledger lines count in the direction of the documents' own figures: a payment's debits and
    // a receipt's credits add, so that a cash sale adds to an invoiced one instead of cancelling it.
    if (payment) {
      if (IsTaxAccount(line.account))
        sums.box4 += line.amount;
      else if (AccountType(*profile, line.account.c_str(), types) == 5)
        sums.box7 += line.amount;
    } else if (receipt) {
      if (IsTaxAccount(line.account))
        sums.box1 -= line.amount;
      else if (AccountType(*profile, line.account.c_str(), types) == 4)
        sums.box6 -= line.amount;
    }
    return Counted::kByAccount;
  }
};

void AddVatReturnSums(LVatReturnSums& to, const LVatReturnSums& from) {
  to.box1 += from.box1;
  to.box2 += from.box2;
  to.box4 += from.box4;
  to.box6 += from.box6;
  to.box7 += from.box7;
  to.box8 += from.box8;
  to.box9 += from.box9;
}

bool IsZeroVatReturnSums(const LVatReturnSums& sums) {
  return (sums.box1 | sums.box2 | sums.box4 | sums.box6 | sums.box7 | sums.box8 | sums.box9) == 0;
}

// What one share of the day files adds to the boxes. The walk passes over a line whose reference
// is that of the last bill or invoice counted, which may lie in an earlier share: so the share's
// lines up to its first bill or invoice (its leads) are kept each with its own sums, to be counted
// or passed over once the reference before the share is known. After them the share walks as the
// whole walk would, up to its first failure.
struct VatReturnPart {
  struct Lead {
    std::string reference;
    LVatReturnSums sums;
    std::string problem;  // a bill whose supplier cannot be found
  };
  std::vector<Lead> leads;
  bool named = false;  // the last lead named a bill or invoice
  LVatReturnSums sums;
  std::string problem;
  LShortString lastReference;  // the last bill or invoice counted, when named
};

void WalkVatReturnPart(const VatReturnCounter& counter, VatReturnPart& part, LLedgerReader& reader) {
  std::map<std::string, int> types;
  for (bool more = reader.IsCurrent(); more; more = reader.Next()) {
    const LLedgerLine& line = reader.Line();
    if (!part.named) {
      VatReturnPart::Lead lead{line.reference.c_str(), {}, {}};
      const VatReturnCounter::Counted counted = counter.Count(line, lead.sums, types, &lead.problem);
      // A line that adds nothing and names no document counts the same passed over or not.
      if (counted == VatReturnCounter::Counted::kByAccount && IsZeroVatReturnSums(lead.sums)) continue;
      part.leads.push_back(std::move(lead));
      if (counted == VatReturnCounter::Counted::kByAccount) continue;
      // Counted or passed over, the lead leaves its own reference as the last one.
      part.named = true;
      part.lastReference = line.reference;
      continue;
    }
    if (line.reference == part.lastReference.c_str()) continue;
    const VatReturnCounter::Counted counted = counter.Count(line, part.sums, types, &part.problem);
    if (counted == VatReturnCounter::Counted::kFailed) return;
    if (counted == VatReturnCounter::Counted::kByDocument) part.lastReference = line.reference;
  }
}

}  // namespace

bool LSumVatReturn(const LProfile& profile, const char* fromDate, const char* toDate, LVatReturnSums* sums,
                   std::string* problem) {
  *sums = LVatReturnSums{};
  problem->clear();
  VatReturnCounter counter;
  counter.profile = &profile;
  LShortString collected, paid;
  LDataRecord tax;
  if (LReadMiscRecord(profile, "Tax", tax)) {
    GetTaxPayableAccount(tax, profile, 1, collected);
    GetTaxPaidAccount(tax, profile, 1, paid);
  }
  (void)FindAccountByDescription(profile, collected.c_str(), counter.collectedAccount);
  (void)FindAccountByDescription(profile, paid.c_str(), counter.paidAccount);
  counter.home = HomeCountry();
  if (!LOpenTable(counter.bills, profile.DataFolder(), "Bills", "ID") ||
      !LOpenTable(counter.invoices, profile.DataFolder(), "Invoices", "ID") ||
      !LOpenTable(counter.suppliers, profile.DataFolder(), "Suppliers", "ID") ||
      !LOpenTable(counter.customers, profile.DataFolder(), "Customers", "ID")) {
    *problem = "The books could not be read.";
    return false;
  }
  if (!profile.IsOpen()) return true;
  // The day files are walked in parts at once; the parts are then taken in their order, each lead
  // counted unless it carries the reference last counted before it, which is what one walk over
  // every line in that order counts, up to the same first failure.
  std::vector<VatReturnPart> parts;
  LReadLedgerInParts(profile.DataFolder(), fromDate, toDate, LLedgerLineParts::kWhole, parts,
                     [&counter](VatReturnPart& part, LLedgerReader& reader) { WalkVatReturnPart(counter, part, reader); });
  std::string lastReference;  // none yet: a line without a reference is passed over until one is counted
  for (const VatReturnPart& part : parts) {
    for (const VatReturnPart::Lead& lead : part.leads) {
      if (lead.reference == lastReference) continue;
      if (!lead.problem.empty()) {
        *problem = lead.problem;
        return false;
      }
      AddVatReturnSums(*sums, lead.sums);
    }
    if (part.named) lastReference = part.leads.back().reference;
    AddVatReturnSums(*sums, part.sums);
    if (!part.problem.empty()) {
      *problem = part.problem;
      return false;
    }
    if (part.named) lastReference = part.lastReference.c_str();
  }
  return true;
}

void LFormatVatReturnBoxes(const LProfile& profile, const LVatReturnSums& sums, std::string texts[9]) {
  const int64_t box1 = std::llabs(sums.box1), box2 = std::llabs(sums.box2), box4 = std::llabs(sums.box4);
  const int64_t values[9] = {box1,
                             box2,
                             box1 + box2,
                             box4,
                             std::llabs(box1 + box2 - box4),
                             std::llabs(sums.box6),
                             std::llabs(sums.box7),
                             std::llabs(sums.box8),
                             std::llabs(sums.box9)};
  for (int i = 0; i < 9; ++i) {
    LShortString text;
    profile.FormatMoney(values[i], text, "", false);
    texts[i] = text.c_str();
  }
}

bool LReadVatReturnBoxes(const LProfile& profile, const std::string texts[9], VATReturnData* data, int* box,
                         std::string* message) {
  int64_t divisor = 1;
  for (int i = 0; i < profile.CurrencyDigits() && i < 18; ++i) divisor *= 10;
  double* pounds[5] = {&data->vatDueSales, &data->vatDueAcquisitions, &data->totalVatDue,
                       &data->vatReclaimedCurrPeriod, &data->netVatDue};
  int32_t* whole[4] = {&data->totalValueSalesExVAT, &data->totalValuePurchasesExVAT,
                       &data->totalValueGoodsSuppliedExVAT, &data->totalAcquisitionsExVAT};
  for (int i = 0; i < 9; ++i) {
    *box = i;
    std::string text = texts[i];
    const size_t first = text.find_first_not_of(" \t\r\n");
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (text.empty()) {
      *message = "Missing required parameter. Box " + std::to_string(i + 1) + " is empty.";
      return false;
    }
    int64_t minor = 0;
    if (!profile.ParseMoneyChecked(text.c_str(), &minor)) {
      *message = "Box " + std::to_string(i + 1) + " is not an amount.";
      return false;
    }
    const double value = static_cast<double>(minor) / static_cast<double>(divisor);
    if (i < 4) {
      if (!(value >= -9999999999999.99 && value <= 9999999999999.99)) {
        *message = "Value out of range. The value must be between -9999999999999.99 and 9999999999999.99";
        return false;
      }
      *pounds[i] = value;
    } else if (i == 4) {
      if (!(value >= 0.0 && value <= 99999999999.99)) {
        *message = "Value out of range. The value must be between 0.00 and 99999999999.99";
        return false;
      }
      *pounds[i] = value;
    } else {
      const int64_t units = minor / divisor;  // towards zero
      if (units < INT32_MIN || units > INT32_MAX) {
        *message = "Value out of range. The value must be between -2147483648 and 2147483647";
        return false;
      }
      *whole[i - 5] = static_cast<int32_t>(units);
    }
  }
  *box = -1;
  message->clear();
  return true;
}
