#pragma once
// The fixture of the document page tests: a business with tax rates, items, a customer and the
// accounts an invoice posts to; the test document page, the invoice edit page and the item table's
// requests on the real server; a user logged on to the business, and helpers that post rows.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/store/table_scan.h"
#include "tests/web/pages/test_document_page.h"
#include "tests/web/users/users_fixture.h"
#include "web/actions/page_table.h"
#include "web/install/web_root_install.h"
#include "web/pages/invoice_edit.h"
#include "web/pages/item_requests.h"
#include "web/pages/item_table.h"

// A business "Test Books" with two tax rates (Sales Tax 8.25 % the default, Reduced 5 %), the
// customer Acme, the managed item WIDGET (10.00, 10 in stock, warning at 3), an item whose code
// holds an ampersand and a blank, an item with a hostile description and one priced in four
// decimals; the user ann@example.com logged on to it.
class ItemTableTest : public UsersFixture {
 protected:
  void SetUp() override {
    UsersFixture::SetUp();
    business = AddBusiness("Books", "Test Books");
    WriteMisc("Tax", {{"TaxSystem", "2"}, {"DefaultRate", "1"}, {"TaxName1", "Sales Tax"},
                      {"TaxRate1", "8.250000/0.000000/0"}, {"TaxName2", "Reduced"}, {"TaxRate2", "5.000000/0.000000/0"}});
    WriteMisc("Options", {{"DontShowDiscountColumn", "0"}});
    AddItem("WIDGET", "Widget", "1000", {{"ManageInventory", "1"}, {"Quantity", "10"}, {"WarnQuantity", "3"}});
    AddItem("A&B 7", "Bolts & nuts", "250", {{"TaxRate", "3"}});
    AddItem("EVIL", "<script>window.injected=1</script>", "100", {});
    AddItem("FINE", "Fine thread", "12345", {{"ValueDigits", "4"}});
    SetRecord("Customers", "Acme", {{"Balance", "0"}});
    // The accounts an invoice posts to.
    for (const auto& [number, description, type] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"1110", "Bank", "1"}, {"1210", "Accounts Receivable", "1"}, {"2410", "Sales Tax Collected", "2"},
             {"4110", "Sales", "4"}, {"4210", "Freight Collected", "4"}})
      SetRecord("Accounts", number, {{"Description", description}, {"Type", type}, {"Header", "0"}, {"Cash", "0"}});
    pages.Register("testdocument", LServeWebPage<LTestDocumentPage>, kLPageNeedsSession);
    LRegisterInvoiceEditPages(pages);
    // The lists and pages the forms lead back to.
    LRegisterSalesWebPages(pages);
    ASSERT_GT(LInstallWebRoot(PathOf("www").c_str()), 0);
    StartServer();
    MakeAccount("ann@example.com", 2, {"Test Books"}, "Test Books");
    cookie = LogOn("ann@example.com");
    ASSERT_FALSE(cookie.empty());
    token = TokenOf(cookie);
    ASSERT_FALSE(token.empty());
  }

  void SetRecord(const char* table, const char* key, const std::map<std::string, std::string>& fields) {
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, business.c_str(), table, "ID"));
    LDataRecord record;
    record.Get(folder.c_str(), key);
    for (const auto& [name, value] : fields) record.SetString(name.c_str(), value.c_str());
    ASSERT_TRUE(record.Commit());
  }
  void WriteMisc(const char* name, const std::map<std::string, std::string>& fields) { SetRecord("Misc", name, fields); }
  void AddItem(const char* code, const char* description, const char* value, std::map<std::string, std::string> fields) {
    fields["Description"] = description;
    fields["Value"] = value;
    SetRecord("Items", code, fields);
  }
  std::string Field(const char* table, const char* key, const char* name) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, business.c_str(), table, "ID"));
    LDataRecord record;
    if (!record.Load(folder.c_str(), key)) return "<none>";
    LLongString text;
    record.GetLongString(name, "<none>", text);
    return text.c_str();
  }
  using UsersFixture::Count;
  int Count(const char* table) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, business.c_str(), table, "ID"));
    LDataRecord record;
    int n = 0;
    for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record)) ++n;
    return n;
  }

  // The form fields of rows: {quantity, code, description, price, discount, tax choice}.
  static std::string RowsBody(const std::vector<std::vector<std::string>>& rows, int fixed = -2) {
    std::string body = "iRowLength=" + std::to_string(rows.size()) + "&iDiscountFixed=" + std::to_string(fixed);
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t f = 0; f < rows[i].size(); ++f)
        body += "&" + std::to_string(LItemRowId(int(i), int(f))) + "=" + Encode(rows[i][f]);
    return body;
  }
  std::string Submit(const std::string& fields) {
    return BodyOf(Post("/testdocument", fields + "&submit=Record&csrftoken=" + token, cookie));
  }
  std::string Totals(const std::string& query, const std::string& body) {
    return BodyOf(Post("/pdltaxselchange?" + query, body, cookie));
  }
  std::string Ask(const std::string& path) { return BodyOf(Get(path, cookie)); }
  // The number of the invoice a submission's reply went on to, empty when it recorded none.
  static std::string RecordedNumber(const std::string& reply) {
    const size_t at = reply.find("recorded=");
    return at == std::string::npos ? "" : reply.substr(at + 9, reply.find('"', at) - at - 9);
  }

  // The line fields (Item%d...), ItemCount, FixedPercentageDiscountItem and Total of a record.
  std::map<std::string, std::string> LineFields(const char* table, const char* key) {
    std::map<std::string, std::string> out;
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, business.c_str(), table, "ID"));
    LDataRecord record;
    if (!record.Load(folder.c_str(), key)) return out;
    for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
      if (!f->IsLive()) continue;
      std::string name = f->m_name;
      if (name.rfind("Item", 0) == 0 || name == "FixedPercentageDiscountItem" || name == "Total")
        out[name] = f->m_value.c_str();
    }
    return out;
  }

  std::string business, cookie, token;
};

