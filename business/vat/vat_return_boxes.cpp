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

bool LSumVatReturn(const LProfile& profile, const char* fromDate, const char* toDate, LVatReturnSums* sums,
                   std::string* problem) {
  *sums = LVatReturnSums{};
  problem->clear();
  LShortString collected, paid, collectedAccount, paidAccount;
  LDataRecord tax;
  if (LReadMiscRecord(profile, "Tax", tax)) {
    GetTaxPayableAccount(tax, profile, 1, collected);
    GetTaxPaidAccount(tax, profile, 1, paid);
  }
  (void)FindAccountByDescription(profile, collected.c_str(), collectedAccount);
  (void)FindAccountByDescription(profile, paid.c_str(), paidAccount);
  auto isTaxAccount = [&](const LShortString& account) {
    return !account.IsEmpty() && (account == collectedAccount.c_str() || account == paidAccount.c_str());
  };
  const std::string home = HomeCountry();
  LShortString bills, invoices, suppliers, customers;
  if (!LOpenTable(bills, profile.DataFolder(), "Bills", "ID") || !LOpenTable(invoices, profile.DataFolder(), "Invoices", "ID") ||
      !LOpenTable(suppliers, profile.DataFolder(), "Suppliers", "ID") || !LOpenTable(customers, profile.DataFolder(), "Customers", "ID")) {
    *problem = "The books could not be read.";
    return false;
  }
  std::map<std::string, int> types;
  LShortString lastReference;
  LLedgerReader reader;
  for (bool more = reader.Open(profile, fromDate, toDate); more; more = reader.Next()) {
    const LLedgerLine& line = reader.Line();
    if (line.reference == lastReference.c_str()) continue;
    bool payment = line.journal == "Payments", receipt = line.journal == "Receipts";
    if (line.journal == "Purchases") {
      LDataRecord bill;
      if (!line.reference.IsEmpty() && LDataRecord::ReadFile(bills.c_str(), line.reference.c_str(), &bill)) {
        lastReference = line.reference;
        const int64_t vat = bill.GetInt64("TotalVatPaid", 0), total = bill.GetInt64("Total", 0);
        LShortString supplierName;
        bill.GetString("Supplier", "", supplierName);
        std::string country = home;
        if (!supplierName.IsEmpty()) {
          LDataRecord supplier;
          if (!FindRecordByName(suppliers.c_str(), &supplier, supplierName.c_str())) {
            *problem = std::string("The supplier \"") + supplierName.c_str() + "\" of bill " + line.reference.c_str() +
                       " cannot be found.";
            return false;
          }
          country = CountryName(VatReturnBoxesField(supplier, "CountryCode").c_str());
        }
        if (IsEUCountryName(country.c_str())) {
          sums->box2 += vat;
          sums->box9 += total - vat;
        } else if (country == "United Kingdom") {
          sums->box4 += vat;
          sums->box7 += total - vat;
        }
        continue;
      }
      payment = true;
    } else if (line.journal == "Sales") {
      LDataRecord invoice;
      if (!line.reference.IsEmpty() && LDataRecord::ReadFile(invoices.c_str(), line.reference.c_str(), &invoice)) {
        lastReference = line.reference;
        const int64_t taxTotal = InvoiceTax(invoice);
        const int64_t net = invoice.GetInt64("Total", 0) - invoice.GetInt64("ShippingCosts", 0) - taxTotal;
        sums->box1 += taxTotal;
        sums->box6 += net;
        LDataRecord customer;
        const std::string name = VatReturnBoxesField(invoice, "Customer");
        if (!name.empty() && LDataRecord::ReadFile(customers.c_str(), name.c_str(), &customer) &&
            IsEUCountryName(CountryName(VatReturnBoxesField(customer, "CustomerCountryCode").c_str()).c_str()))
          sums->box8 += net;
        continue;
      }
      receipt = true;
    }
    // Ledger lines count in the direction of the documents' own figures: a payment's debits and
    // a receipt's credits add, so that a cash sale adds to an invoiced one instead of cancelling it.
    if (payment) {
      if (isTaxAccount(line.account))
        sums->box4 += line.amount;
      else if (AccountType(profile, line.account.c_str(), types) == 5)
        sums->box7 += line.amount;
    } else if (receipt) {
      if (isTaxAccount(line.account))
        sums->box1 -= line.amount;
      else if (AccountType(profile, line.account.c_str(), types) == 4)
        sums->box6 -= line.amount;
    }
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
