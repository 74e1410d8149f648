#pragma once
// The fixture of the purchase and ledger page tests: a running server with the sales, purchase and
// ledger pages, a business with a small chart of accounts, a user and a viewer of it, and helpers
// that record bills through the bill operation, post forms with the session's token and read back
// records and settings.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_entry.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/contacts/rent_bill.h"
#include "tests/web/users/users_fixture.h"
#include "web/actions/page_table.h"

class PurchasePagesTest : public UsersFixture {
 protected:
  void SetUp() override {
    UsersFixture::SetUp();
    ClearBooks({"Options", "Tax", "Invoice", "Bill", "BillPayment"});
    LRegisterSalesWebPages(pages);
    ASSERT_TRUE(profile.Open(""));
    for (auto [number, description, type, cash] :
         {std::tuple{"1110", "Bank", 1, true}, {"1120", "Petty Cash", 1, true}, {"2110", "Accounts Payable", 2, false},
          {"3999", "Historical Balancing", 3, false}, {"6110", "Rent", 5, false}})
      LTestAddAccount(profile.DataFolder(), number, description, type, 0, cash);
    SetMisc(kMiscOptions, "DefAccount7Number", "2110");
    MakeAccount("user@example.com", kLPrivUser, {"Main Books"}, "Main Books");
    MakeAccount("viewer@example.com", kLPrivViewer, {"Main Books"}, "Main Books");
  }
  void TearDown() override {
    profile.CloseTables();
    ClearBooks({"Options", "Tax", "Invoice", "Bill", "BillPayment"});
    UsersFixture::TearDown();
  }
  void SetMisc(const char* record, const char* field, const char* value) {
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(profile, misc));
    LDataRecord options;
    options.Get(misc.c_str(), record);
    options.SetString(field, value);
    ASSERT_TRUE(options.Commit());
  }
  // A supplier record; its key.
  std::string AddSupplier(const char* name) {
    LDataRecord supplier;
    supplier.CreateIn(profile.m_suppliers->Folder());
    supplier.SetString("Name", name);
    EXPECT_TRUE(supplier.Commit());
    return supplier.Key();
  }
  std::string Table(const char* name) {
    LShortString folder;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(folder, name));
    return folder.c_str();
  }
  std::string FieldOf(const std::string& table, const std::string& key, const char* field) {
    LDataRecord record;
    if (!record.Load(table.c_str(), key.c_str())) return "<none>";
    LLongString text;
    record.GetLongString(field, "", text);
    return text.c_str();
  }
  std::string Supplier(const std::string& key, const char* field) {
    return FieldOf(profile.m_suppliers->Folder(), key, field);
  }
  std::string Account(const char* number, const char* field) { return FieldOf(Table("Accounts"), number, field); }
  // The key of the supplier named name, empty when there is none.
  std::string SupplierKey(const char* name) {
    LDataTableScan scan(profile.m_suppliers->Folder());
    LShortString stored;
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      scan.Record().GetString("Name", "", stored);
      if (stored == name) return scan.Record().Key();
    }
    return "";
  }
  size_t Count(const std::string& folder) {
    size_t n = 0;
    LDataTableScan scan(folder.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) ++n;
    return n;
  }
  // Records an untaxed bill of one Rent line through the bill operation; its number.
  std::string RecordBill(const char* supplier, const char* amount, const char* date) {
    return LTestRecordRentBill(profile, supplier, amount, date);
  }
  // A same-site POST of a logged-on browser: the body with the session's form token.
  std::string PostAs(const std::string& cookie, const std::string& path, const std::string& body) {
    return Post(path, body + "&csrftoken=" + TokenOf(cookie), cookie);
  }
  // A form's submission with its OK button.
  std::string Submit(const std::string& cookie, const std::string& path, const std::string& fields,
                     const char* button = "Save Changes") {
    return PostAs(cookie, path, fields + "&submit=" + Encode(button));
  }
  std::string Options(const char* field) {
    LShortString misc;
    EXPECT_TRUE(LOpenMiscTable(profile, misc));
    return FieldOf(misc.c_str(), kMiscOptions, field);
  }
  // The parts of a text separated by '|'.
  static std::vector<std::string> SplitBars(const std::string& text) {
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
      const size_t bar = text.find('|', from);
      parts.push_back(text.substr(from, bar - from));
      if (bar == std::string::npos) return parts;
      from = bar + 1;
    }
  }
  static std::string Status(const std::string& reply) { return reply.substr(9, 3); }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  LProfile profile;
};
