#pragma once
// The business of the tests that record invoices in the real program's window: its two tax
// rates (the first the default) and the invoice window's first use over, so no question about
// how to record comes before the window.

#include <gtest/gtest.h>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"

// rate1 and rate2 are stored rate texts ("23.000000/0.000000/0").
inline void LTestSetUpInvoicing(LProfile& profile, const char* name1, const char* rate1, const char* name2,
                                const char* rate2) {
  LShortString misc;
  ASSERT_TRUE(LOpenMiscTable(profile, misc));
  LDataRecord tax;
  tax.Get(misc.c_str(), "Tax");
  for (auto [field, value] : {std::pair{"TaxSystem", "2"}, {"DefaultRate", "1"}, {"TaxName1", name1},
                              {"TaxRate1", rate1}, {"TaxName2", name2}, {"TaxRate2", rate2}})
    tax.SetString(field, value);
  ASSERT_TRUE(tax.Commit());
  LDataRecord invoices;
  invoices.Get(misc.c_str(), "Invoice");
  invoices.SetString("FirstTimeUse", "0");
  ASSERT_TRUE(invoices.Commit());
}

// The customer "Harbour Cafe" at address and the item "LAMP" ("Brass desk lamp", 45.00) that the
// window tests sell: taxRate 0 leaves the item on the default rate; stock is the quantity the item
// keeps in stock, null for an item without stock.
inline void LTestAddHarbourCafeAndLamp(LProfile& profile, const char* address, int taxRate, const char* stock) {
  LDataRecord customer;
  customer.Bind(profile.m_customers->Folder(), "Harbour Cafe");
  customer.SetString("FullAddress", address);
  customer.SetInt64("Balance", 0);
  ASSERT_TRUE(customer.Commit());
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord item;
  item.Bind(items.c_str(), "LAMP");
  item.SetString("Description", "Brass desk lamp");
  item.SetInt64("Value", 4500);
  if (taxRate) item.SetInt("TaxRate", taxRate);
  item.SetString("ManageInventory", stock ? "1" : "0");
  if (stock) item.SetString("Quantity", stock);
  ASSERT_TRUE(item.Commit());
}
