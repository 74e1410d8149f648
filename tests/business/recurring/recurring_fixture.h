#pragma once
// Test support for recurring runs: a business with a chart of accounts (the ledger fixture), an
// open context on it, and helpers to write customers, items and templates.

#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/business/ledger/ledger_fixture.h"

class LRecurringTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }

  void AddCustomer(const char* name, int64_t balance = 0) {
    LDataRecord customer;
    customer.Bind(m_profile.m_customers->Folder(), name);
    customer.SetInt64("Balance", balance);
    customer.SetString("Email", "buyer@example.com");
    ASSERT_TRUE(customer.Commit());
  }
  int64_t Balance(const char* name) {
    LDataRecord customer;
    if (!customer.Load(m_profile.m_customers->Folder(), name)) return -999;
    return customer.GetInt64("Balance", 0);
  }
  // An item with a price and, when managed, a stock quantity.
  void AddItem(const char* code, int64_t value, bool managed = false, double quantity = 0) {
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), code);
    item.SetInt64("Value", value);
    if (managed) {
      item.SetInt("ManageInventory", 1);
      item.SetDouble("Quantity", quantity);
    }
    ASSERT_TRUE(item.Commit());
  }
  double ItemQuantity(const char* code) {
    LShortString items;
    EXPECT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    EXPECT_TRUE(item.Load(items.c_str(), code));
    return item.GetDouble("Quantity");
  }
  // A template of one untaxed line (item code, quantity, unit value) in the given table.
  static void FillTemplate(LDataRecord& doc, const char* customer, const char* start, int interval, const char* code,
                           double qty, int64_t unit) {
    doc.SetString("Customer", customer);
    doc.SetString("RecurStart", start);
    doc.SetInt("RecurInterval", interval);
    doc.SetInt("ItemCount", 1);
    doc.SetString("Item1Code", code);
    doc.SetDouble("Item1Qty", qty);
    doc.SetInt64("Item1UnitValue", unit);
    doc.SetString("Item1TaxRate", "0.000000/0.000000/0");
    doc.SetInt("TaxRate", 1);
    doc.SetInt64("Total", static_cast<int64_t>(qty * unit));
  }
  static std::string Text(const LDataRecord& r, const char* field) {
    LShortString v;
    r.GetString(field, "<none>", v);
    return v.c_str();
  }
  // The stored date text of a day relative to today (local time).
  static std::string DaysFromToday(int days) {
    LTime now = time(nullptr);
    struct tm local;
    time_t t = static_cast<time_t>(now);
    localtime_r(&t, &local);
    LTime day = 0;
    LMakeTime(&day, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday + days, 12, 0, 0);
    LShortString out;
    LFormatDate(day, out);
    return out.c_str();
  }

  LProfile m_profile;
};
