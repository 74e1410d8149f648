#include "imports/document_csv.h"

#include <cstring>
#include <string>
#include <vector>

#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_transaction.h"
#include "imports/csv_import_wizard.h"
#include "tests/imports/csv_import_fixture.h"
#include "foundation/store/table_scan.h"
#include "tests/support/folder_snapshot.h"

namespace {

class DocumentCsvTest : public LCsvImportTest {
 protected:
  std::vector<std::string> InvoiceRow(const std::string& code, const std::string& customer, const std::string& qty,
                                      const std::string& item, const std::string& description,
                                      const std::string& price, const std::string& date = "2024-03-05",
                                      const std::string& discount = "") {
    // Invoice Code .. Total: the 24 columns in field order.
    return {code, "", customer, date, "", "", "Jo", "1 Long Road", "", "PO-1", "", "", "", "", "", qty, item,
            description, price, discount, "", "Thanks", "", "999"};
  }
  std::vector<std::string> InvoiceHeader() {
    std::vector<std::string> header;
    for (const LCsvImportField* f = kLInvoiceCsvFields; f->label; ++f) header.push_back(f->label);
    return header;
  }
  // The header of a field table, and a row of it with the code, customer, quantity, item,
  // description and unit value in their columns and the other cells empty.
  static std::vector<std::string> HeaderOf(const LCsvImportField* fields) {
    std::vector<std::string> header;
    for (const LCsvImportField* f = fields; f->label; ++f) header.push_back(f->label);
    return header;
  }
  static std::vector<std::string> RowOf(const LCsvImportField* fields, const std::string& code,
                                        const std::string& customer, const std::string& qty, const std::string& item,
                                        const std::string& description, const std::string& price) {
    std::vector<std::string> row;
    for (const LCsvImportField* f = fields; f->label; ++f) {
      const std::string label = f->label;
      auto ends = [&](const char* end) { return label.size() >= strlen(end) && label.rfind(end) == label.size() - strlen(end); };
      row.push_back(ends(" Code") ? code : ends(" Customer") ? customer : label == "Quantity" ? qty
                    : label == "Item" ? item : label == "(required) Description" ? description
                    : label == "Unit Value" ? price : label == "Date" ? "2024-03-05" : "");
    }
    return row;
  }
  int64_t CustomerBalance(const char* name) {
    const std::string text = Field("Customers", name, "Balance");
    return text == "<none>" || text == "<absent>" ? -1 : std::stoll(text);
  }
};

// Rows gather by code into one invoice each, recorded whole through the recording operation: its
// lines, stock, the customer's balance and the ledger posting; rows without a code become drafts;
// a document any of whose rows or whose recording fails leaves nothing behind.
TEST_F(DocumentCsvTest, InvoiceRowsGatherByCodeAndEachInvoiceIsRecordedWholeOnce) {
  {
    LDataRecord bolt;
    ASSERT_TRUE(bolt.Load(m_profile.m_customers->Folder(), "Bolt"));
    bolt.SetString("Tax", "1");  // exempt
    ASSERT_TRUE(bolt.Commit());
  }
  const std::string path = WriteWithPython(
      "invoices.csv",
      {InvoiceHeader(),
       InvoiceRow("5001", "Acme", "2", "WIDGET", "Widget", "10.00"),
       InvoiceRow("", "Bolt", "1", "GADGET", "Drafted gadget", "5.00"),
       InvoiceRow("5001", "Acme", "0", "GADGET", "Gadget", "4.00"),
       InvoiceRow("DFT7", "Acme", "1", "", "Reserved code", "1.00"),
       InvoiceRow("5002", "Newcomer", "3", "NEWTHING", "A new thing", "1.50"),
       InvoiceRow("5001", "Acme", "1", "", "Service", "2.50"),
       InvoiceRow("5003", "Acme", "1", "WIDGET", "Fine line", "1.00"),
       InvoiceRow("5003", "Acme", "1", "WIDGET", "Bad discount", "1.00", "2024-03-05", "lots"),
       InvoiceRow("5004", "Acme", "1", "", "", "1.00"),
       InvoiceRow("5005", "Acme", "1", "", "Impossible date", "1.00", "2024-02-30"),
       InvoiceRow("5006", "Acme", "1", "", "Overflow", "99999999999999999999")});
  LDocumentCsvImportTarget target(m_profile, LDocumentKind::kInvoice, "2024-12-31", "clerk");
  ImportInFieldOrder(target, path);
  const std::vector<std::string> log = Log(target);
  ASSERT_EQ(log.size(), 6u) << testing::PrintToString(log);
  EXPECT_EQ(log[0], "Row #0005: The code DFT7 is kept for drafts and recurring documents.");
  EXPECT_EQ(log[1], "Row #0010: The row has no description.");
  EXPECT_EQ(log[2], "Row #0011: The date, 2024-02-30, could not be read.");
  // 5006's price is beyond any amount, refused as its row is read; 5003 is refused by the
  // recording for its second line: both rows fail, with its reason.
  EXPECT_EQ(log[3], "Row #0012: The amount 99999999999999999999 is not a number.");
  EXPECT_EQ(log[4], "Row #0008: Item discount must be between 0 and 100 percent.");
  EXPECT_EQ(log[5], "Row #0009: Item discount must be between 0 and 100 percent.");
  EXPECT_EQ(target.SuccessfulRows(), 5);
  EXPECT_EQ(target.FailedRows(), 6);

  // 5001: three lines (quantity 0 became 1), stock of both managed items taken, the customer's
  // balance moved by the Total, posted once on its date.
  EXPECT_EQ(Field("Invoices", "5001", "ItemCount"), "3");
  EXPECT_EQ(std::stod(Field("Invoices", "5001", "Item2Qty")), 1);
  EXPECT_EQ(Stock("WIDGET"), 8);
  EXPECT_EQ(Stock("GADGET"), 3);
  const int64_t total = std::stoll(Field("Invoices", "5001", "Total"));
  EXPECT_GT(total, 2 * 1000 + 400 + 250);  // the lines and the default tax; not the file's 999
  EXPECT_EQ(CustomerBalance("Acme"), total);
  LLedgerTransaction posting;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, posting, "2024-03-05",
                                    Field("Invoices", "5001", "JournalTxnRef").c_str()));
  // 5002 made its customer and its item.
  EXPECT_NE(Field("Customers", "Newcomer", "Balance"), "<none>");
  EXPECT_EQ(Field("Items", "NEWTHING", "Description"), "A new thing");
  EXPECT_EQ(Field("Invoices", "5003", "Total"), "<none>");
  // The row without a code is a draft, which took no stock.
  ASSERT_EQ(target.Recorded().size(), 3u);
  const std::string draft = target.Recorded()[1].second;  // in the order of their first rows
  EXPECT_EQ(draft.rfind("DFT", 0), 0u) << draft;
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Customer"), "Bolt");
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Total"), "500");  // Bolt is exempt: no tax
  ExpectLedgerInvariants();

  // The same invoices again: every code is on file, nothing changes.
  const std::string again = WriteWithPython(
      "again.csv", {InvoiceHeader(), InvoiceRow("5001", "Acme", "2", "WIDGET", "Widget", "10.00"),
                    InvoiceRow("5002", "Newcomer", "3", "NEWTHING", "A new thing", "1.50")});
  LDocumentCsvImportTarget second(m_profile, LDocumentKind::kInvoice, "2024-12-31", "clerk");
  const std::string changed = LTestFilesChangedBy(m_business, [&] { ImportInFieldOrder(second, again); });
  EXPECT_EQ(changed, "");
  EXPECT_EQ(Log(second), std::vector<std::string>({"Row #0002: Invoice 5001 is already on file; it was not changed.",
                                                   "Row #0003: Invoice 5002 is already on file; it was not changed."}));
}

TEST_F(DocumentCsvTest, OrderRowsMakeOneOrderAndQuotesTakeNoStock) {
  std::vector<std::string> orderHeader, quoteHeader;
  for (const LCsvImportField* f = kLOrderCsvFields; f->label; ++f) orderHeader.push_back(f->label);
  for (const LCsvImportField* f = kLQuoteCsvFields; f->label; ++f) quoteHeader.push_back(f->label);
  auto orderRow = [](const char* code, const char* qty, const char* item, const char* tax) {
    return std::vector<std::string>{code, "", "Acme", "2024-03-05", "", "", "", "Billing ", "", "", "", "", "",
                                    qty, item, "Line", "2.00", "", tax, "", "", ""};
  };
  SetMisc("Options", "WarnAboutQty", "1");
  SetItemField("WIDGET", "WarnQuantity", "8");
  SetItemField("WIDGET", "IdealQuantity", "20");
  const std::string orders = WriteWithPython(
      "orders.csv", {orderHeader, orderRow("A", "2", "WIDGET", "8.25"), orderRow("A", "1", "GADGET", "5"),
                     orderRow("A", "", "", "0"), orderRow("B", "1", "WIDGET", "7.5"), orderRow("", "5", "WIDGET", "")});
  LDocumentCsvImportTarget target(m_profile, LDocumentKind::kOrder, "2024-12-31");
  ImportInFieldOrder(target, orders);
  EXPECT_EQ(Log(target), std::vector<std::string>({"Row #0005: The business has no tax rate of 7.5 percent."}));
  // WIDGET fell to its warning level of 8, GADGET (no warning level) did not.
  EXPECT_EQ(target.StockWarningText(), "Quantity for the following managed items is running low:\nWIDGET");
  ASSERT_EQ(target.Recorded().size(), 2u);
  const std::string number = target.Recorded()[0].second;
  EXPECT_EQ(Field("Orders", number.c_str(), "ItemCount"), "3");
  // The row without a code is a draft order, which takes no stock.
  EXPECT_EQ(Field("OrdersDrafts", target.Recorded()[1].second.c_str(), "Item1Qty").substr(0, 1), "5");
  EXPECT_EQ(Stock("WIDGET"), 8);
  EXPECT_EQ(Stock("GADGET"), 3);

  // The quote asks for more GADGETs than are left: quotes take no stock, and the stock warnings
  // (still on) do not hold them.
  auto quoteRow = [](const char* code, const char* item) {
    return std::vector<std::string>{code, "Bolt", "", "", "", "", "", "4", item, "Quoted", "3.00", "", "", "", "", ""};
  };
  const std::string quotes =
      WriteWithPython("quotes.csv", {quoteHeader, quoteRow("Q1", "WIDGET"), quoteRow("Q1", "GADGET")});
  LDocumentCsvImportTarget quoteTarget(m_profile, LDocumentKind::kQuote, "2024-12-31");
  ImportInFieldOrder(quoteTarget, quotes);
  EXPECT_TRUE(Log(quoteTarget).empty()) << testing::PrintToString(Log(quoteTarget));
  ASSERT_EQ(quoteTarget.Recorded().size(), 1u);
  EXPECT_EQ(Field("Quotes", quoteTarget.Recorded()[0].second.c_str(), "ItemCount"), "2");
  EXPECT_EQ(Field("Quotes", quoteTarget.Recorded()[0].second.c_str(), "Date"), "2024-12-31");
  EXPECT_EQ(Stock("WIDGET"), 8);
}

// Orders and quotes are recorded under their codes, so the same files imported again change no
// file of the business: every code is on file already.
TEST_F(DocumentCsvTest, OrdersAndQuotesKeepTheirCodesAndASecondImportChangesNothing) {
  const LCsvImportField* orderFields = kLOrderCsvFields;
  const LCsvImportField* quoteFields = kLQuoteCsvFields;
  const std::string orders = WriteWithPython(
      "orders.csv", {HeaderOf(orderFields), RowOf(orderFields, "SO-1", "Acme", "2", "WIDGET", "Widget", "10.00"),
                     RowOf(orderFields, "SO-2", "Bolt", "1", "WIDGET", "Widget", "10.00"),
                     RowOf(orderFields, "SO-1", "Acme", "1", "GADGET", "Gadget", "4.00")});
  const std::string quotes = WriteWithPython(
      "quotes.csv", {HeaderOf(quoteFields), RowOf(quoteFields, "Q-1", "Acme", "3", "WIDGET", "Widget", "9.00"),
                     RowOf(quoteFields, "Q-1", "Acme", "1", "", "Fitting", "20.00")});
  auto importBoth = [&](std::vector<std::string>& log) {
    LDocumentCsvImportTarget orderTarget(m_profile, LDocumentKind::kOrder, "2024-12-31");
    ImportInFieldOrder(orderTarget, orders);
    LDocumentCsvImportTarget quoteTarget(m_profile, LDocumentKind::kQuote, "2024-12-31");
    ImportInFieldOrder(quoteTarget, quotes);
    log = Log(orderTarget);
    for (const std::string& line : Log(quoteTarget)) log.push_back(line);
    std::vector<std::pair<std::string, std::string>> recorded = orderTarget.Recorded();
    for (const auto& entry : quoteTarget.Recorded()) recorded.push_back(entry);
    return recorded;
  };
  std::vector<std::string> log;
  using Recorded = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(importBoth(log), Recorded({{"SO-1", "SO-1"}, {"SO-2", "SO-2"}, {"Q-1", "Q-1"}}));
  EXPECT_TRUE(log.empty()) << testing::PrintToString(log);
  EXPECT_EQ(Field("Orders", "SO-1", "ItemCount"), "2");
  EXPECT_EQ(Field("Orders", "SO-2", "Customer"), "Bolt");
  EXPECT_EQ(Field("Quotes", "Q-1", "ItemCount"), "2");
  EXPECT_EQ(Field("Misc", "Order", "Number"), "<absent>");  // no number of the business was used
  EXPECT_EQ(Stock("WIDGET"), 7);
  EXPECT_EQ(Stock("GADGET"), 3);

  std::string changed = LTestFilesChangedBy(m_business, [&] { EXPECT_TRUE(importBoth(log).empty()); });
  EXPECT_EQ(changed, "");
  EXPECT_EQ(log, std::vector<std::string>({"Row #0002: Order SO-1 is already on file; it was not changed.",
                                           "Row #0003: Order SO-2 is already on file; it was not changed.",
                                           "Row #0004: Order SO-1 is already on file; it was not changed.",
                                           "Row #0002: Quote Q-1 is already on file; it was not changed.",
                                           "Row #0003: Quote Q-1 is already on file; it was not changed."}));
}

// With the stock warnings on, a line beyond what is left of its managed item (after the lines and
// documents before it) is recorded with quantity 0 and its document joins the list that the warning
// offers to delete; "Delete" deletes those documents with their stock and postings, "No" keeps them.
TEST_F(DocumentCsvTest, LinesBeyondTheStockAreRecordedAtZeroAndTheWarningOffersToDeleteThem) {
  SetMisc("Options", "WarnAboutQty", "1");
  SetItemField("WIDGET", "WarnQuantity", "3");
  const struct {
    LDocumentKind kind;
    const LCsvImportField* fields;
    const char* table;
    const char* kinds;
    bool deleteThem;
  } cases[] = {{LDocumentKind::kInvoice, kLInvoiceCsvFields, "Invoices", "invoices", true},
               {LDocumentKind::kOrder, kLOrderCsvFields, "Orders", "orders", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    SetItemField("WIDGET", "Quantity", "10");
    SetItemField("GADGET", "Quantity", "4");
    const std::string path = WriteWithPython(
        std::string(c.table) + ".csv",
        {HeaderOf(c.fields), RowOf(c.fields, "S-501", "Acme", "4", "WIDGET", "Widget", "10.00"),
         RowOf(c.fields, "S-501", "Acme", "7", "WIDGET", "More widgets", "10.00"),  // 6 left
         RowOf(c.fields, "S-501", "Acme", "1", "GADGET", "Gadget", "4.00"),
         RowOf(c.fields, "S-502", "Bolt", "5", "GADGET", "Gadgets", "4.00"),        // 3 left
         RowOf(c.fields, "S-503", "Bolt", "5", "WIDGET", "Widgets", "10.00")});     // 1 left, below 3
    LDocumentCsvImportTarget target(m_profile, c.kind, "2024-12-31");
    ImportInFieldOrder(target, path);
    EXPECT_TRUE(Log(target).empty()) << testing::PrintToString(Log(target));
    EXPECT_EQ(target.InsufficientStockDocuments(), std::vector<std::string>({"S-501", "S-502"}));
    EXPECT_EQ(target.StockWarningText(),
              std::string("Quantity for the following managed items is running low:\nWIDGET\n\nThe following ") +
                  c.kinds +
                  " were found to have item(s) with insufficient stock quantity.\nThe item quantity has been set to "
                  "0.\n\nDo you want to delete these " + c.kinds + "?\nS-501, S-502");
    EXPECT_EQ(Field(c.table, "S-501", "Item1Qty"), "4.000000");
    EXPECT_EQ(Field(c.table, "S-501", "Item2Qty"), "0.000000");  // a priced line, still 0
    EXPECT_EQ(Field(c.table, "S-502", "Item1Qty"), "0.000000");
    EXPECT_EQ(Stock("WIDGET"), 1);
    EXPECT_EQ(Stock("GADGET"), 3);

    target.AnswerStockWarning(c.deleteThem);
    EXPECT_TRUE(target.InsufficientStockDocuments().empty());
    EXPECT_EQ(Field(c.table, "S-501", "Customer"), c.deleteThem ? "<none>" : "Acme");
    EXPECT_EQ(Field(c.table, "S-502", "Customer"), c.deleteThem ? "<none>" : "Bolt");
    EXPECT_EQ(Field(c.table, "S-503", "Customer"), "Bolt");
    EXPECT_EQ(Stock("WIDGET"), c.deleteThem ? 5 : 1);
    EXPECT_EQ(Stock("GADGET"), c.deleteThem ? 4 : 3);
  }
  EXPECT_EQ(CustomerBalance("Acme"), 0);  // its only invoice was deleted
  EXPECT_EQ(CustomerBalance("Bolt"), std::stoll(Field("Invoices", "S-503", "Total")));
  ExpectLedgerInvariants();
}

// Two processes importing the same order file at once: each order is recorded once, by one of
// them, and its stock taken once.
// The invoices of one store step share one reading of the customers, items and settings, which
// every recording of the step keeps true: the customer the first invoice makes, and the balance
// and stock each invoice moves, are what the next one finds.
TEST_F(DocumentCsvTest, EachInvoiceOfAStepFindsWhatTheEarlierOnesWrote) {
  SetItemField("WIDGET", "Quantity", "100");
  std::vector<std::vector<std::string>> rows = {InvoiceHeader()};
  for (int i = 0; i < 30; ++i) rows.push_back(InvoiceRow(std::to_string(7000 + i), "Fresh Face", "2", "WIDGET", "Widget", "10.00"));
  LDocumentCsvImportTarget target(m_profile, LDocumentKind::kInvoice, "2024-12-31", "clerk");
  ImportInFieldOrder(target, WriteWithPython("fresh.csv", rows));
  ASSERT_EQ(target.SuccessfulRows(), 30) << testing::PrintToString(Log(target));
  int64_t totals = 0;
  for (int i = 0; i < 30; ++i) totals += std::stoll(Field("Invoices", std::to_string(7000 + i).c_str(), "Total"));
  EXPECT_EQ(CustomerBalance("Fresh Face"), totals);
  EXPECT_EQ(Stock("WIDGET"), 100 - 60);
  ExpectLedgerInvariants();
}

TEST_F(DocumentCsvTest, TwoProcessesImportingTheSameOrdersRecordEachOnce) {
  SetItemField("WIDGET", "Quantity", "1000");
  std::vector<std::vector<std::string>> rows = {HeaderOf(kLOrderCsvFields)};
  for (int i = 0; i < 20; ++i) {
    rows.push_back(RowOf(kLOrderCsvFields, "SO-" + std::to_string(i), "Acme", "2", "WIDGET", "Widget", "10.00"));
    rows.push_back(RowOf(kLOrderCsvFields, "SO-" + std::to_string(i), "Acme", "1", "", "Fitting", "5.00"));
  }
  const std::string file = WriteWithPython("orders.csv", rows);
  const std::string helper = LTestHelperPath("csv_importer");
  const std::string go = PathOf("go");
  EXPECT_EQ(LTestRunAtOnce({{helper, "order", Data(), file, go}, {helper, "order", Data(), file, go}}, go),
            std::vector<int>({0, 0}));
  EXPECT_EQ(Count("Orders"), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Field("Orders", ("SO-" + std::to_string(i)).c_str(), "ItemCount"), "2") << i;
  EXPECT_EQ(Stock("WIDGET"), 1000 - 40);
}

// Two processes importing invoice files into one business at once, both files holding one
// invoice code of the other's: every code is recorded once, the numbers are distinct, and stock
// and balance are exact.
TEST_F(DocumentCsvTest, TwoProcessesImportingTogetherRecordEachInvoiceOnce) {
  SetItemField("WIDGET", "Quantity", "1000");
  std::vector<std::vector<std::string>> a = {InvoiceHeader()}, b = {InvoiceHeader()};
  for (int i = 0; i < 15; ++i) {
    a.push_back(InvoiceRow(std::to_string(6001 + i), "Acme", "1", "WIDGET", "A", "10.00"));
    b.push_back(InvoiceRow(std::to_string(7001 + i), "Acme", "2", "WIDGET", "B", "10.00"));
  }
  for (auto* rows : {&a, &b}) {
    rows->push_back(InvoiceRow("8001", "Acme", "3", "WIDGET", "Both", "10.00"));
    rows->push_back(InvoiceRow("8001", "Acme", "1", "GADGET", "Both", "1.00"));
  }
  const std::string fileA = WriteWithPython("a.csv", a), fileB = WriteWithPython("b.csv", b);
  const std::string helper = LTestHelperPath("csv_importer");
  const std::string go = PathOf("go");
  const std::vector<int> status =
      LTestRunAtOnce({{helper, "invoice", Data(), fileA, go}, {helper, "invoice", Data(), fileB, go}}, go);
  EXPECT_EQ(status, std::vector<int>({0, 0}));

  size_t invoices = 0;
  int64_t totals = 0;
  LShortString folder(m_profile.m_invoices->Folder());
  for (LDataTableScan scan(folder); scan.Record().IsBound(); scan.Next()) {
    ++invoices;
    totals += scan.Record().GetInt64("Total", 0);
  }
  EXPECT_EQ(invoices, 31u);
  EXPECT_EQ(Field("Invoices", "8001", "ItemCount"), "2");
  EXPECT_EQ(Stock("WIDGET"), 1000 - 15 - 30 - 3);
  EXPECT_EQ(Stock("GADGET"), 3);
  EXPECT_EQ(CustomerBalance("Acme"), totals);
  ExpectLedgerInvariants();
}

}  // namespace
