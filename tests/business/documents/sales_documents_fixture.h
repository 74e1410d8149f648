#pragma once
// Test support for the sales order, quote and conversion tests: a business with a receivable,
// income and sales tax account, two rates (Sales Tax 8.25 % the default, Reduced 5 %), the
// customers Acme and Bolt and the managed items WIDGET (10 in stock) and GADGET (4 in stock),
// with helpers that build plain values and read records back.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/order_recording.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/business/ledger/ledger_fixture.h"

inline LInvoiceLine SalesLine(const char* qty, const char* code, const char* description, const char* price,
                              const char* tax = "Default") {
  return LTestLine(qty, code, description, price, tax);
}

class LSalesDocumentsTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    AddAccount("1210", "Accounts Receivable", 1);
    AddAccount("2410", "Sales Tax Collected", 2);
    WriteMisc(m_business, "Tax",
              "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
              "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0");
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    AddCustomer("Acme");
    AddCustomer("Bolt");
    AddItem("WIDGET", "Widget", "10");
    AddItem("GADGET", "Gadget", "4");
  }

  void AddCustomer(const char* name) {
    LDataRecord customer;
    customer.Bind(m_profile.m_customers->Folder(), name);
    customer.SetString("Balance", "0");
    ASSERT_TRUE(customer.Commit());
  }
  void AddItem(const char* code, const char* description, const char* quantity) {
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), code);
    item.SetString("Description", description);
    item.SetString("Value", "1000");
    item.SetString("ManageInventory", "1");
    item.SetString("Quantity", quantity);
    ASSERT_TRUE(item.Commit());
  }
  void SetItemField(const char* code, const char* field, const char* value) {
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    ASSERT_TRUE(item.Load(items.c_str(), code));
    item.SetString(field, value);
    ASSERT_TRUE(item.Commit());
  }
  double Stock(const char* code) {
    LShortString items;
    EXPECT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    return item.Load(items.c_str(), code) ? item.GetDouble("Quantity") : -1;
  }

  static std::string Today() {
    LShortString today;
    LFormatDate(time(nullptr), today);
    return today.c_str();
  }

  LSalesDocumentValues Values(std::vector<LInvoiceLine> lines, const char* customer = "Acme") {
    LSalesDocumentValues values;
    values.customer = customer;
    values.chosenCustomer = customer;
    values.date = Today().c_str();
    values.address.AssignText("1 Long Road\nLeeds");
    values.salesPerson = "Jo";
    values.notes.AssignText("Deliver before noon");
    values.lines = std::move(lines);
    return values;
  }

  // A field of the record key of table, "<none>" without the record, "<absent>" without the field.
  std::string Field(const char* table, const char* key, const char* field) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    if (!record.Load(folder.c_str(), key)) return "<none>";
    LLongString text;
    record.GetLongString(field, "<absent>", text);
    return text.c_str();
  }
  // Status as the documents read it (0 when absent); -1 without the record.
  int Status(const char* table, const char* key) {
    const std::string text = Field(table, key, "Status");
    return text == "<none>" ? -1 : text == "<absent>" ? 0 : std::stoi(text);
  }
  size_t Count(const char* table) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    size_t count = 0;
    LDataRecord record;
    for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record)) ++count;
    return count;
  }
  void SetMisc(const char* name, const char* field, const char* value) {
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(m_profile, misc));
    LDataRecord record;
    record.Get(misc.c_str(), name);
    record.SetString(field, value);
    ASSERT_TRUE(record.Commit());
  }

  // A recorded quote of one line for customer, made through RecordQuote.
  std::string RecordedQuote(const char* customer, const char* qty, const char* code = "WIDGET") {
    LSalesDocumentResult result;
    const LOperationOutcome outcome =
        RecordQuote(m_profile, Values({SalesLine(qty, code, "Quoted item", "12.50")}, customer), LAnswers(), result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.number.c_str();
  }

  LProfile m_profile;
};
