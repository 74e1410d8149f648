#pragma once
// Two processes recording invoices for one customer and one item at once, for the tests of what
// concurrent recordings share: the invoice numbers, the stock and balances, the stock queue.

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "tests/support/temp_folder.h"

// Gives WIDGET of profile's business (in folder business) 100 in stock, then runs two
// invoice_values_recorder processes at once, each recording each invoices for Acme of one line of
// WIDGET, of quantity 1 in the first and 2 in the second. True when both exited 0.
inline bool LTestRecordInvoicesFromTwoProcesses(LProfile& profile, const std::string& business, int each) {
  LShortString items;
  LDataRecord item;
  if (!profile.m_dataStore->OpenTable(items, "Items") || !item.Load(items.c_str(), "WIDGET")) return false;
  item.SetString("Quantity", "100");
  if (!item.Commit()) return false;
  auto recorder = [&](const char* quantity) {
    return std::vector<std::string>{LTestHelperPath("invoice_values_recorder"), business, "Acme", "WIDGET", quantity,
                                    std::to_string(each)};
  };
  return LTestRunAtOnce({recorder("1"), recorder("2")}, business + "/go") == std::vector<int>{0, 0};
}
