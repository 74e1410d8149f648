// The purchase lists, accounts payable, cash transaction, cheque list and journal entry pages and
// their actions through the real server: filters remembered where the desktop lists read them,
// what a viewer sees and may do, recordings through the business operations, the deletes and the
// void asked first, and forged or hostile submissions that record nothing.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_payment_entry.h"
#include "business/documents/cash_transactions.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_transaction.h"
#include "business/documents/purchase_entry.h"
#include "foundation/store/record_file.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "business/ledger/reconcile_files.h"
#include "tests/support/temp_folder.h"
#include "tests/web/pages/paged_lists.h"
#include "tests/web/pages/purchase_pages_fixture.h"
#include "web/pages/sales_common.h"

namespace {

// Fixture that prepares ledger data and reads it back, so the tests can check what a page stored
// and not only what it answered. Some helpers write records straight into a table, others go
// through the business operations so that balances, stock and postings follow. Form helpers build
// what a browser would post, and the remaining ones turn stored records and ledger lines into
// short texts. Tests seed first, then start the server, log on and compare. Stored amounts are
// whole hundredths, so 12000 is 120.00.
class LedgerPagesTest : public PurchasePagesTest {
 protected:
  // A record of a purchase order table with the fields the list shows; its key.
  std::string AddOrder(const char* table, const char* key, const char* supplier, const char* date, int64_t total) {
    // The record is committed directly, without RecordPurchaseOrder, so a test may choose a key,
    // an empty date or an unpadded date at will. The table name decides the kind of order: POrders
    // holds recorded ones and POrdersDrafts holds drafts.
    const std::string folder = Table(table);
    LDataRecord order;
    order.Get(folder.c_str(), key);
    order.SetString("Supplier", supplier);
    order.SetString("Date", date);
    order.SetInt64("Total", total);
    // EXPECT is used in these helpers because the ASSERT macros return without a value and do not
    // compile in a function that returns one. A failed commit is therefore reported, and the test
    // goes on.
    EXPECT_TRUE(order.Commit());
    return key;
  }
  // Pays a supplier without naming any bill, so the operation itself chooses which bills the
  // amount settles. The payment number is left unset here and read from values after the save,
  // since the operation fills it in.
  std::string PayBills(const char* supplier, const char* amount, const char* date) {
    LBillPaymentValues values;
    values.supplier = supplier;
    values.date = date;
    values.account = "Bank";
    values.method = "Cash";
    values.amount = amount;
    values.userName = "clerk";
    const LOperationOutcome outcome = SaveBillPayment(profile, values, LAnswers());
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return values.number.c_str();
  }
  // Tax paid tracked at one rate, GST 10 %, booked to 2150.
  void TrackGst() {
    // Rate 1 is both the GST rate and the default, so a row choosing Default and a row choosing
    // GST are taxed alike: 100.00 gives 10.00 of tax and 0.10 gives 0.01. The account is added
    // first and then named as the tax-paid account.
    LTestAddAccount(profile.DataFolder(), "2150", "GST Paid", 2, 0, false);
    SetMisc(kMiscOptions, "DefAccount6Number", "2150");
    SetMisc(kMiscOptions, "TrackTaxPaid", "1");
    SetMisc(kMiscTax, "TaxSystem", "1");
    SetMisc(kMiscTax, "TaxName1", "GST");
    SetMisc(kMiscTax, "TaxRate1", "10");
    SetMisc(kMiscTax, "DefaultRate", "1");
  }
  // The posted grid of rows "account|amount|tax|side" at the page's row width.
  static std::string Grid(const std::vector<std::string>& rows, int width, bool tax) {
    // Row r starts at 2000 + width * r. At width 4, row 0 uses 2001 to 2004 and row 1 starts at
    // 2005. Width and tax are separate parameters because the accounts payable page keeps four
    // numbers per row even without the tax choice: the side then moves to 2003 and 2007 and the
    // fourth number stays unused.
    std::string body = "rowscount=" + std::to_string(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      // Each row must have all four parts, since parts[3] is read even when the tax is not posted.
      // A row without tax is therefore written with an empty part, as in 6110|10.00||DR.
      const std::vector<std::string> parts = SplitBars(rows[r]);
      const int base = 2000 + width * int(r);
      // Choices are posted as index, dollar sign, text, with %24 as the encoded dollar sign. The
      // index is 0 for whatever account or tax is chosen, and the rows are still booked to the
      // named account and taxed by the named rate, so the text is what counts here.
      body += "&" + std::to_string(base + 1) + "=0%24" + parts[0] + "&" + std::to_string(base + 2) + "=" + Encode(parts[1]);
      if (tax) body += "&" + std::to_string(base + 3) + "=0%24" + Encode(parts[2]);
      // Any side other than CR is posted as DR, so a mistyped side in a test row becomes a debit.
      body += "&" + std::to_string(base + (tax ? 4 : 3)) + "=" + (parts[3] == "CR" ? "0%24CR" : "1%24DR");
    }
    return body;
  }
  // A stocked item, and a recorded purchase order of two of them (the stock is 7 after it).
  std::string RecordStockedOrder() {
    // The item has to manage its inventory for the order to move its stock. It starts at 5 and the
    // recorded order adds 2, which gives the 7 that the delete test expects before it takes the
    // order back.
    const std::string items = Table("Items");
    LDataRecord item;
    item.Get(items.c_str(), "BOLT");
    item.SetInt("ManageInventory", 1);
    item.SetDouble("Quantity", 5);
    EXPECT_TRUE(item.Commit());
    LPurchaseOrderValues values;
    values.supplier = "Acme";
    values.date = "2026-03-01";
    LInvoiceLine line;
    line.quantity = "2";
    line.code = "BOLT";
    line.unitPrice = "2.50";
    line.description.AssignText("Bolt");
    line.taxName = "None";
    values.lines.push_back(line);
    const LOperationOutcome outcome = RecordPurchaseOrder(profile, values, LAnswers());
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return values.number.c_str();
  }
  // The scan stands on its first record as soon as it is built, and for an empty table it is not
  // bound, so the loop does not run and the set is empty. A set lets a test find a new key by
  // removing the keys it knew before.
  static std::set<std::string> Keys(const std::string& folder) {
    std::set<std::string> keys;
    LDataTableScan scan(folder.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys.insert(scan.Record().Key());
    return keys;
  }
  // Returns the key of the first record the scan meets, or an empty text for an empty table. The
  // answer is only meaningful when the table holds exactly one record, so callers assert the count
  // before they use it.
  std::string Only(const std::string& folder) {
    LDataTableScan scan(folder.c_str());
    return scan.Record().IsBound() ? scan.Record().Key() : "";
  }
  // std::stod throws on an empty text, so a lost Quantity ends the test with an exception and is
  // not read as 0. The quantities compared, 5 and 7, are exact as doubles.
  double Stock() { return std::stod(FieldOf(Table("Items"), "BOLT", "Quantity")); }
  // A cheque of a cash payment of amount to Rent from the bank; its CheckNumber.
  std::string RecordCheque(const char* number, const char* amount) {
    // The cheque has two names. Its record in Checks is keyed by chequeNumber, such as 501, while
    // the returned text is the reference generated from PMT[AUTO], which is also its CheckNumber
    // and what the pages take as id.
    LCashTransactionValues values;
    values.date = "2026-03-03";
    values.account = "Bank";
    values.method = "Check";
    values.amount = amount;
    values.reference = "PMT[AUTO]";
    values.chequeNumber = number;
    values.payee = "Acme";
    values.memo.AssignText("Rent");
    values.userName = "clerk";
    LCashRow row;
    row.account = "6110";
    // The row carries the amount in hundredths with a plus sign for a debit: 45.00 becomes 4500 on
    // 6110, and the operation itself posts -4500 to the bank account. With the tax set to None
    // there is no third line.
    row.amount = profile.ParseMoney(amount);
    row.tax = "None";
    values.rows.push_back(row);
    LCashTransactionResult result;
    const LOperationOutcome outcome = RecordCashTransaction(profile, values, LAnswers(), result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.reference.c_str();
  }
  // What a browser posts of a page's form left as it opened: every enabled field but the buttons,
  // boxes only when checked, each choice's selected option (else its first), encoded in order.
  static std::string FormAsOpened(const std::string& html) {
    const auto unescape = [](std::string text) {
      // The ampersand entity has to stay last. The text &amp;lt; stands for the literal characters
      // &lt;, and decoding the ampersand first would let the next step turn them into a less-than
      // sign.
      static const std::pair<const char*, const char*> kEntities[] = {
          {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&#x27;", "'"}, {"&amp;", "&"}};
      for (const auto& [entity, plain] : kEntities)
        for (size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, strlen(entity), plain);
      return text;
    };
    const auto attribute = [&](const std::string& tag, const char* name) {
      // The leading space keeps a search for name from matching the end of a longer attribute. An
      // absent attribute gives an empty text, which add then treats as a field without a name.
      const std::string key = std::string(" ") + name + "=";
      const size_t at = tag.find(key);
      if (at == std::string::npos) return std::string();
      size_t from = at + key.size();
      // Steps past the quote when there is one and remembers it, so the value ends at the same
      // kind of quote and may contain the other kind. An unquoted value ends at the next space or
      // at the end of the tag.
      const char quote = tag[from] == '\'' || tag[from] == '"' ? tag[from++] : 0;
      const size_t end = quote ? tag.find(quote, from) : tag.find_first_of(" >", from);
      return unescape(tag.substr(from, end - from));
    };
    std::string body;
    const auto add = [&](const std::string& name, const std::string& value) {
      // A field without a name is not posted, as in a browser. A named field with an empty value
      // is still added as name=, because the server may tell an empty field from one that was not
      // sent.
      if (!name.empty()) body += (body.empty() ? "" : "&") + Encode(name) + "=" + Encode(value);
    };
    // Looks at every tag in page order, so the fields are posted in the order they appear. The
    // closing tags and the option tags met on the way fit none of the three branches and add
    // nothing.
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
      const std::string tag = html.substr(at, html.find('>', at) + 1 - at);
      if (Has(tag, " disabled")) continue;
      if (tag.rfind("<input ", 0) == 0) {
        const std::string type = attribute(tag, "type");
        // Buttons are left out because a browser sends only the one that was pressed. The test
        // names that button itself when it hands the form to Submit.
        if (type == "submit" || type == "button" || type == "reset" || type == "image") continue;
        if ((type == "checkbox" || type == "radio") && !Has(tag, " checked")) continue;
        add(attribute(tag, "name"), attribute(tag, "value"));
      } else if (tag.rfind("<textarea ", 0) == 0) {
        const size_t from = at + tag.size();
        std::string text = html.substr(from, html.find("</textarea>", from) - from);
        // HTML ignores one newline directly after the opening textarea tag, and the pages write
        // one there. Without this step the text would come back as a newline and Purchases, and an
        // unchanged form would alter the stored notes.
        if (!text.empty() && text[0] == '\n') text.erase(0, 1);
        add(attribute(tag, "name"), unescape(text));
      } else if (tag.rfind("<select ", 0) == 0) {
        const size_t end = html.find("</select>", at);
        std::string first, selected;
        // When no option is left, find returns npos, which is never below end, so the loop stops
        // at the close of this select and does not run into the next one. If no option is marked
        // as selected, the first one is posted, as a browser does for a single choice.
        for (size_t o = html.find("<option ", at); o < end; o = html.find("<option ", o + 1)) {
          const std::string option = html.substr(o, html.find('>', o) + 1 - o);
          if (first.empty()) first = attribute(option, "value");
          if (selected.empty() && Has(option, " selected")) selected = attribute(option, "value");
        }
        add(attribute(tag, "name"), selected.empty() ? first : selected);
      }
    }
    return body;
  }
  // What a stored bill holds of its figures, rows and tax, and its postings.
  std::string BillAsStored(const std::string& bill) {
    // Builds one text to compare before and after an edit, so a single difference in a figure or
    // posting shows up in the failure output. Rows are read by name up to the second; a third row
    // shows through ItemCount, Total, the tax and the postings.
    LDataRecord record;
    if (!record.Load(Table("Bills").c_str(), bill.c_str())) return "<none>";
    std::string out;
    LLongString text;
    for (const char* field : {"Supplier", "Date", "DueDate", "DepositAccount", "ReferenceText", "Notes", "Total",
                              "AmountPaid", "ItemCount", "TaxAmount1", "TaxAmount2", "Item1Account", "Item1Qty",
                              "Item1UnitValue", "Item1TaxName", "Item2Account", "Item2Qty", "Item2UnitValue",
                              "Item2TaxName"}) {
      // The default is an empty text, so a field that was never stored and one stored empty look
      // the same in the comparison.
      record.GetLongString(field, "", text);
      out += std::string(field) + "=" + text.c_str() + " ";
    }
    LShortString date;
    // Ledger transactions are looked up by date and reference together, so the date is taken from
    // the stored bill. The postings are thus searched on the day the bill itself now claims.
    record.GetString("Date", "", date);
    for (const std::string& posting : Postings(date.c_str(), bill)) out += "| " + posting;
    return out;
  }
  // The ledger lines of reference on date as "account amount", in order.
  std::vector<std::string> Postings(const char* date, const std::string& reference) {
    // A transaction that cannot be read gives an empty list, which the tests use to show that
    // nothing is posted. Debits are positive and credits negative, so the lines of one transaction
    // add up to 0, as in 2110 -12000 against 6110 10000, 6110 1000 and 2150 1000.
    LLedgerTransaction transaction;
    std::vector<std::string> out;
    if (!ReadLedgerTransaction(profile, transaction, date, reference.c_str())) return out;
    for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next)
      out.push_back(std::string(line->account.c_str()) + " " + std::to_string(line->amount));
    return out;
  }
};

// ---- Purchase lists ----

TEST_F(LedgerPagesTest, TheBillListShowsOnePeriodAndSupplierWithWhatIsDueAndRemembersTheFilter) {
  // One supplier name holds an ampersand and the other holds markup. The first must survive
  // encoding in a posted filter, and the second must reach the list as escaped text and not as a
  // tag.
  AddSupplier("Acme & Co");
  AddSupplier("<i>Brook</i>");
  const std::string march = RecordBill("Acme & Co", "100.00", "2026-03-10");
  const std::string april = RecordBill("Acme & Co", "40.00", "2026-04-02");
  const std::string brook = RecordBill("<i>Brook</i>", "7.00", "2026-03-11");
  // The payment names no bill, and the supplier owes on two: 100.00 from March and 40.00 from
  // April. The list below expects the March bill to show 70.00, so the 30.00 has to be applied to
  // the older one.
  PayBills("Acme & Co", "30.00", "2026-03-20");
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");

  // The filter given in the address is used for this request. The April bill falls outside the
  // dates, while All lets both suppliers through, so a wrong result points to either the period or
  // the supplier.
  const std::string marchList =
      BodyOf(Get("/billlist?filterperiod=1&filterdatestart=2026-03-01&filterdateend=2026-03-31&filtersupplier=All", user));
  EXPECT_TRUE(Has(marchList, ">" + march + "<")) << marchList;
  EXPECT_TRUE(Has(marchList, ">" + brook + "<"));
  EXPECT_FALSE(Has(marchList, ">" + april + "<"));
  EXPECT_TRUE(Has(marchList, "&lt;i&gt;Brook&lt;/i&gt;"));
  EXPECT_FALSE(Has(marchList, "<i>Brook"));
  EXPECT_TRUE(Has(marchList, "$70.00")) << "the March bill still owes 70.00";
  EXPECT_TRUE(Has(marchList, "Past Due")) << "due on its date, long gone";
  EXPECT_TRUE(Has(marchList, "accpayable?type=Recorded&amp;id=" + march));
  EXPECT_TRUE(Has(marchList, "billdelete?type=Recorded&amp;id=" + march));

  // The supplier chosen in the filter bar is stored where the desktop list reads it, and a list
  // opened without a filter in its address shows it.
  EXPECT_EQ(Status(PostAs(user, "/billlistsupplierchange", "supplier=" + Encode("Acme & Co"))), "200");
  // Only the two dates are posted, yet the stored period must become 1, the same number the
  // address above uses for a period with its own dates. Without that the remembered list would not
  // be limited to March.
  EXPECT_EQ(Status(PostAs(user, "/billlistdatechange", "start=2026-03-01&end=2026-03-31")), "200");
  EXPECT_EQ(Options("BillListFilterSupplier"), "Acme & Co");
  EXPECT_EQ(Options("BillListFilterPeriod"), "1");
  const std::string remembered = BodyOf(Get("/billlist", user));
  EXPECT_TRUE(Has(remembered, ">" + march + "<")) << remembered;
  EXPECT_FALSE(Has(remembered, ">" + brook + "<"));
  EXPECT_FALSE(Has(remembered, ">" + april + "<"));

  // A viewer sees the rows but neither the add button nor the delete links, and cannot store a filter.
  const std::string viewed = BodyOf(Get("/billlist?filterperiod=0&filtersupplier=All", viewer));
  EXPECT_TRUE(Has(viewed, ">" + april + "<"));
  EXPECT_FALSE(Has(viewed, "billdelete"));
  EXPECT_FALSE(Has(viewed, "Enter a new Accounts Payable"));
  EXPECT_EQ(Status(PostAs(viewer, "/billlistsupplierchange", "supplier=All")), "403");
  // The refusal has to come before anything is stored: the filter must still hold the value the
  // user chose and not the viewer's All.
  EXPECT_EQ(Options("BillListFilterSupplier"), "Acme & Co");
}

TEST_F(LedgerPagesTest, ThePurchaseOrderAndBillPaymentListsShowTheirKindsAndSuppliers) {
  AddSupplier("Acme");
  AddSupplier("Brook");
  // The two orders differ in table, supplier and total, so each case below can tell from the key
  // alone which kinds the list included. The total of 1500 has to appear as $15.00.
  AddOrder("POrders", "PO100", "Acme", "2026-03-01", 1500);
  AddOrder("POrdersDrafts", "DFT7", "Brook", "2026-03-02", 900);
  RecordBill("Acme", "20.00", "2026-03-01");
  RecordBill("Brook", "20.00", "2026-03-01");
  const std::string acmePayment = PayBills("Acme", "20.00", "2026-03-05");
  const std::string brookPayment = PayBills("Brook", "5.00", "2026-03-06");
  StartServer();
  const std::string user = LogOn("user@example.com");
  // An order list without a type shows recorded orders only, and an unknown type shows an empty
  // list and does not fall back to another kind. The bill payment case filters by acme in lower
  // case and still has to find Acme, so the supplier is matched without regard to letter case.
  struct Case {
    const char* address;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {"/porderlist?filterperiod=0&filtersupplier=All", {">PO100<", "$15.00"}, {">DFT7<"}},
      {"/porderlist?type=draft&filterperiod=0&filtersupplier=All", {">DFT7<"}, {">PO100<"}},
      {"/porderlist?type=all&filterperiod=0&filtersupplier=All", {">PO100<", ">DFT7<", "porderdelete?type=all"}, {}},
      {"/porderlist?type=bogus&filterperiod=0", {"There are no items in this list"}, {">PO100<"}},
      {"/billpaymentlist?filterperiod=0&supplier=acme", {"billpaymentdelete?id=" + acmePayment}, {"billpaymentdelete?id=" + brookPayment}},
      {"/billpaymentlist?filterperiod=0&filtersupplier=All", {"billpaymentdelete?id=" + acmePayment, "billpaymentdelete?id=" + brookPayment}, {}},
  };
  for (const Case& c : cases) {
    const std::string page = BodyOf(Get(c.address, user));
    for (const std::string& text : c.shown) EXPECT_TRUE(Has(page, text)) << c.address << " lacks " << text << "\n" << page;
    for (const std::string& text : c.hidden) EXPECT_FALSE(Has(page, text)) << c.address << " shows " << text;
  }
}

TEST_F(LedgerPagesTest, APagedPurchaseOrderListFromTheFiguresEqualsTheListOfEveryOrder) {
  // 330 recorded orders and 120 drafts over 14 months, several a day: suppliers differing in
  // letter case only or with markup, an odd and a missing date, keys of unequal length, equal
  // amounts, and orders whose tax rates have changed since (their rows link to the question
  // first); drafts after every recorded order: every column in both directions, pages, the views
  // and filters.
  AddSupplier("Acme");
  AddSupplier("acme");
  AddSupplier("<b>B</b> & Co");
  // The remainders spread the properties over the orders. Four of every 15 are drafts, which makes
  // 120 of 450. Since 5 and 14 share no factor, i * 5 % 14 visits all 14 months: i = 1 gives month
  // index 5, 2025-06, while index 12 gives 2026-01. Orders 11 and 12, with the empty and the
  // unpadded date, are both recorded ones.
  for (int i = 0; i < 450; ++i) {
    const bool draft = i % 15 < 4;
    // Keys come in three shapes, such as DFT3, PO90010 and 104, so that neither the length nor the
    // first character of a key agrees with the order in which the records are created.
    const std::string key = draft         ? "DFT" + std::to_string(i)
                            : i % 7 == 3 ? "PO" + std::to_string(90000 + i)
                                         : std::to_string(100 + i);
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + (i * 5 % 14) / 12, (i * 5 % 14) % 12 + 1, i % 4 + 1);
    AddOrder(draft ? "POrdersDrafts" : "POrders", key.c_str(), i % 3 == 0 ? "Acme" : i % 3 == 1 ? "acme" : "<b>B</b> & Co",
             i == 11 ? "" : i == 12 ? "2025-3-2" : date, 500 + i % 9 * 1000);
    // Every tenth order stores a tax rate of its own on its one item. Such rows must link to the
    // rate question in place of the order, and that link has to be the same in both ways of
    // building the list.
    if (i % 10 == 0) {
      const std::string folder = Table(draft ? "POrdersDrafts" : "POrders");
      LDataRecord order;
      order.Get(folder.c_str(), key.c_str());
      order.SetString("ItemCount", "1");
      order.SetString("Item1TaxName", "GST");
      order.SetString("Item1TaxRate", "0.5/0/0");
      ASSERT_TRUE(order.Commit());
    }
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  // Later checks use fixed positions in this list: the first query must contain a rate question
  // link and the third must be the last page of all orders. New queries therefore belong at the
  // end, or those indexes have to move too.
  const std::vector<std::string> queries = {
      "type=recorded&filterperiod=0&filtersupplier=All",
      "type=recorded&filterperiod=0&filtersupplier=All&page=2",
      "type=all&filterperiod=0&filtersupplier=All&page=3",
      "type=all&filterperiod=0&filtersupplier=All&bAsc=0&page=2",
      "type=all&filterperiod=0&filtersupplier=All&iCol=1&bAsc=1&page=3",
      "type=all&filterperiod=0&filtersupplier=All&iCol=1&bAsc=0",
      "type=all&filterperiod=0&filtersupplier=All&iCol=2&bAsc=1&page=2",
      "type=all&filterperiod=0&filtersupplier=All&iCol=2&bAsc=0&page=3",
      "type=all&filterperiod=0&filtersupplier=All&iCol=3&bAsc=1&page=2",
      "type=recorded&filterperiod=0&filtersupplier=All&iCol=3&bAsc=0",
      "type=all&filterperiod=0&filtersupplier=All&iCol=4&bAsc=1&page=2",
      "type=draft&filterperiod=0&filtersupplier=All&iCol=2",
      "type=all&filterperiod=0&filtersupplier=acme&bAsc=0",
      "type=all&filterperiod=1&filterdatestart=2025-03-01&filterdateend=2025-09-03&filtersupplier=All&page=2",
  };
  // Kept as a function because it runs twice, once as the server normally answers and once inside
  // LTestReadingEveryFile. Both runs go through the queries in the same order, so results can be
  // compared by position.
  const auto lists = [&] {
    std::vector<std::string> out;
    for (const std::string& query : queries) out.push_back(LTestListRows(BodyOf(Get("/porderlist?" + query, user))));
    return out;
  };
  const std::vector<std::string> fromFigures = lists();
  // A page holds 200 rows, so 450 orders fill two pages and leave rows 401 to 450 on the third.
  // This guards the comparison below, which would also succeed if both ways returned the same
  // wrong or empty list.
  EXPECT_NE(fromFigures[2].find("| Rows 401 to 450 of 450"), std::string::npos) << fromFigures[2];
  EXPECT_NE(fromFigures[0].find("ratechanged?class=porderprop"), std::string::npos);
  const std::vector<std::string> fromEveryOrder = LTestReadingEveryFile({"POrders", "POrdersDrafts"}, lists);
  // The whole row text is compared and not only the keys, so a wrong amount, link or order among
  // equal rows fails as well. The query is printed to show which view, filter or column differs.
  for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(fromFigures[i], fromEveryOrder[i]) << queries[i];
}

TEST_F(LedgerPagesTest, TheLongBillAndBillPaymentListsAreOrderedByEachColumnOverEveryRecord) {
  // 450 bills and 450 bill payments, three pages each: keys of unequal length, suppliers
  // differing in letter case only or with markup, an odd and a missing date, bills paid, partly
  // paid, not paid and past due, equal amounts.
  const std::string bills = Table("Bills"), payments = Table("BillPayments");
  // Gives a text as the list writes it into HTML. Some columns are ordered by that escaped text:
  // <EFT> then counts as starting with an ampersand, which sorts before digits and letters.
  const auto escaped = [](const std::string& text) {
    LLongString out;
    out.AppendFormat("%H", text.c_str());
    return std::string(out.c_str());
  };
  // The expected content of one column, used to check the order the page returns. The flag tells
  // whether values compare as numbers or as text, and the map finds the value from the key read
  // out of a row.
  struct Column {
    bool numeric;
    std::map<std::string, std::string> values;  // by key
  };
  // The position in each vector is the iCol number sent to the page, so the entries must stay in
  // the order of the page's columns. The amount columns are not marked numeric: they order as
  // text, so an amount due of 1010 comes before 520.
  std::vector<Column> billColumns = {{true, {}}, {true, {}}, {false, {}}, {false, {}}, {false, {}}, {false, {}}};
  std::vector<Column> paymentColumns = {{false, {}}, {true, {}}, {false, {}}, {false, {}}, {false, {}}, {false, {}}};
  const char* const kSuppliers[] = {"Acme", "acme", "<b>B</b> & Co", "1st Supply"};
  const char* const kMethods[] = {"Cash", "cheque", "<EFT>"};
  for (int i = 0; i < 450; ++i) {
    // Every seventh key is moved up to 9000 and more, so keys have three or four digits and still
    // never repeat: the others run from 100 to 549.
    const std::string key = std::to_string(i % 7 == 3 ? 9000 + i : 100 + i);
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + (i * 5 % 14) / 12, (i * 5 % 14) % 12 + 1, i % 4 + 1);
    const std::string day = i == 11 ? "" : i == 12 ? "2025-3-2" : date, supplier = kSuppliers[i % 4];
    // Paid, not paid and not yet due, partly paid, not paid and past due.
    const int64_t total = 1000 + i % 9 * 10, paid = i % 4 == 0 ? total : i % 4 == 2 ? 500 : 0;
    const char* const kStates[] = {"Paid", "Not Paid", "Partially Paid", "Past Due"};
    LDataRecord bill;
    bill.Get(bills.c_str(), key.c_str());
    bill.SetString("Supplier", supplier.c_str());
    bill.SetString("Date", day.c_str());
    // The due dates lie far in the past and far in the future, so the expected state does not
    // depend on the day the test is run.
    bill.SetString("DueDate", i % 4 == 3 ? "2020-01-01" : "2099-01-01");
    bill.SetInt64("Total", total);
    bill.SetInt64("AmountPaid", paid);
    ASSERT_TRUE(bill.Commit());
    const std::string billValues[] = {day, key, LLowerAscii(supplier.c_str()), std::to_string(total),
                                      std::to_string(total - paid), kStates[i % 4]};
    for (size_t c = 0; c < billColumns.size(); ++c) billColumns[c].values[key] = billValues[c];

    const std::string number = std::to_string(i % 5 == 2 ? 70000 + i : 1 + i);
    LDataRecord payment;
    payment.Get(payments.c_str(), number.c_str());
    payment.SetString("Supplier", supplier.c_str());
    payment.SetString("Date", day.c_str());
    payment.SetString("BillPaymentMethod", kMethods[i % 3]);
    payment.SetInt64("Amount", 100 + i % 11 * 100);
    // Every sixth payment names a bill number made of quotes and angle brackets. This checks that
    // the column is escaped and still ordered correctly.
    payment.SetString("BillNumber", i % 6 == 0 ? "\"<9>\"" : key.c_str());
    ASSERT_TRUE(payment.Commit());
    char id[16];
    // The number column is compared as text, so the expected value needs a fixed width. Adding
    // 2147483647 makes every number here ten digits long: 1 becomes 2147483648 and 70002 becomes
    // 2147553649, and text order then equals number order.
    snprintf(id, sizeof id, "%10u", static_cast<unsigned>(std::stoi(number) + 2147483647u));
    const std::string paymentValues[] = {id, day, LLowerAscii(supplier.c_str()), escaped(kMethods[i % 3]),
                                         std::to_string(100 + i % 11 * 100), escaped(i % 6 == 0 ? "\"<9>\"" : key)};
    for (size_t c = 0; c < paymentColumns.size(); ++c) paymentColumns[c].values[number] = paymentValues[c];
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The keys of the rows of every page of list ordered by column, in order: the bill's number is
  // its second cell, the payment's its first.
  const auto listed = [&](const std::string& list, size_t cell, size_t column, bool ascending) {
    std::vector<std::string> keys;
    for (int page = 1; page <= 3; ++page) {
      const std::string html = BodyOf(Get("/" + list + "?filterperiod=0&filtersupplier=All&iCol=" + std::to_string(column) +
                                              "&bAsc=" + (ascending ? "1" : "0") + "&page=" + std::to_string(page), user));
      const size_t end = html.find("</tbody>");
      // A row is found by its opening tags inside the table body, so heading rows are not counted.
      // The search for the first cell's text starts at its td tag, four characters into the match;
      // for the second cell it moves on to the next td.
      for (size_t at = html.find("<tr><td", html.find("<tbody>")); at < end; at = html.find("<tr><td", at + 1)) {
        size_t text = html.find('>', at + 4) + 1;
        if (cell == 1) text = html.find('>', html.find("<td", text)) + 1;
        keys.push_back(html.substr(text, html.find('<', text) - text));
      }
    }
    return keys;
  };
  // Two lists with six columns in both directions make 24 orderings of 450 rows each. The list
  // name, column and direction go into the message, since the helper itself cannot tell which
  // request it was given.
  for (const auto& [list, cell, columns] : {std::tuple{"billlist", size_t{1}, &billColumns},
                                            {"billpaymentlist", size_t{0}, &paymentColumns}})
    for (size_t c = 0; c < columns->size(); ++c)
      for (bool ascending : {true, false})
        LTestExpectListOrder(listed(list, cell, c, ascending), (*columns)[c].values, (*columns)[c].numeric, ascending,
                             std::string(list) + " column " + std::to_string(c) + (ascending ? " up" : " down"));
}

TEST_F(LedgerPagesTest, ThePeriodFormsOpenTheirListsAndRefuseBadDates) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The accepted cases show that the chosen period returns as its number and that a period may
  // begin and end on the same day. The refused ones show that a period with one date left out is
  // rejected, and that an end before the start is rejected even when the period is All.
  struct Case {
    const char* page;
    std::string fields;
    const char* answer;
  } cases[] = {
      {"/porderlistperiod", "1001=0%24All&1002=&1003=&1004=2%24Draft",
       "porderlist?type=draft&filterperiod=0&filterdatestart=&filterdateend=&filtersupplier=All"},
      {"/billlistperiod", "1001=1%24Custom&1002=2026-03-01&1003=2026-03-01",
       "billlist?&filterperiod=1&filterdatestart=2026-03-01&filterdateend=2026-03-01&filtersupplier=All"},
      {"/billpaymentlistperiod", "1001=6%24This&1002=&1003=2026-03-01", "Invalid dates for the selected period."},
      {"/billlistperiod", "1001=0%24All&1002=2026-03-02&1003=2026-03-01", "End date needs to be after start date."},
  };
  for (const Case& c : cases) {
    // Each form has a button with its own caption, and Submit has to send the one that belongs to
    // the page. The page name is enough to choose it.
    const char* button = strstr(c.page, "porder") ? "View Purchase Orders" : strstr(c.page, "payment") ? "View Bill Payments"
                                                                                                  : "View Accounts Payable";
    const std::string reply = Submit(user, c.page, c.fields, button);
    EXPECT_TRUE(Has(reply, c.answer)) << c.page << "\n" << reply;
  }
}

// ---- Accounts payable ----

TEST_F(LedgerPagesTest, ABillIsRecordedAndEditedOverAllocationRowsWithTheTaxOfItsRows) {
  AddSupplier("Acme");
  TrackGst();
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The amount in the address is given in hundredths, so 4250 has to open as $42.50. The same page
  // must offer an empty grid and the account list that its script uses to add rows.
  const std::string form = BodyOf(Get("/accpayable?type=Recorded&amount=4250", user));
  EXPECT_TRUE(Has(form, ">\nPurchases</textarea>")) << form;
  EXPECT_TRUE(Has(form, "value='$42.50'"));
  EXPECT_TRUE(Has(form, "There are no items in this list"));
  EXPECT_TRUE(Has(form, "new Array(\"6110\", \"Expense\", \"Rent\", 1, 1);")) << form;

  const std::string head = "1001=2026-05-01&1016=2026-05-31&1012=0%24Acme&1002=0%24Accounts+Payable&1005=Stock"
                           "&1017=INV-77&donotpocess=0&1009=&onok=billlist";
  // The rows add up to 110.00, and only the first one is taxed, with 10.00. The bill is therefore
  // balanced at 120.00: the 130.00 posted first must be refused and the 120.00 posted next
  // accepted.
  const std::string twoRows = Grid({"6110|100.00|Default|DR", "6110|10.00|None|DR"}, 4, true);
  // The browser's balance line and donotpocess decide nothing: the server sums rows and taxes.
  const std::string unbalanced = Submit(user, "/accpayable", head + "&1003=130.00&" + twoRows, "Record");
  EXPECT_TRUE(Has(unbalanced,
                  "You can only record a balanced transaction. Please click Add to add the account to apply an amount to."))
      << unbalanced;
  EXPECT_EQ(Count(Table("Bills")), 0u);
  const std::string recorded = Submit(user, "/accpayable", head + "&1003=120.00&" + twoRows, "Record");
  EXPECT_TRUE(Has(recorded, "[\"go\", \"billlist\"]")) << recorded;
  ASSERT_EQ(Count(Table("Bills")), 1u);
  const std::string bill = Only(Table("Bills"));
  EXPECT_EQ(FieldOf(Table("Bills"), bill, "Total"), "12000");
  EXPECT_EQ(FieldOf(Table("Bills"), bill, "ItemCount"), "2");
  EXPECT_EQ(FieldOf(Table("Bills"), bill, "TaxAmount1"), "1000");
  EXPECT_EQ(FieldOf(Table("Bills"), bill, "ReferenceText"), "INV-77");
  EXPECT_EQ(Supplier(SupplierKey("Acme"), "Balance"), "12000");
  // The payable account is credited with the full 12000, and the debits 10000, 1000 and 1000
  // balance it. The tax stands on its own line for 2150 and is not added to the expense.
  EXPECT_EQ(Postings("2026-05-01", bill),
            (std::vector<std::string>{"2110 -12000", "6110 10000", "6110 1000", "2150 1000"}));

  // Opened again, the bill shows its rows; recorded with both rows untaxed it keeps no tax.
  const std::string opened = BodyOf(Get("/accpayable?type=Recorded&id=" + bill, user));
  EXPECT_TRUE(Has(opened, "value='$100.00'")) << opened;
  EXPECT_TRUE(Has(opened, "value='INV-77'"));
  // The id makes this an edit of the same bill. The old effect has to be taken back before the new
  // one counts: the supplier's balance must end at 11000 and not at 12000 + 11000, and the table
  // must still hold one bill.
  const std::string edited = Submit(
      user, "/accpayable", head + "&id=" + bill + "&1003=110.00&" + Grid({"6110|100.00|None|DR", "6110|10.00|None|DR"}, 4, true),
      "Record");
  EXPECT_TRUE(Has(edited, "[\"go\"")) << edited;
  EXPECT_EQ(FieldOf(Table("Bills"), bill, "TaxAmount1"), "0");
  EXPECT_EQ(FieldOf(Table("Bills"), bill, "Total"), "11000");
  EXPECT_EQ(Supplier(SupplierKey("Acme"), "Balance"), "11000");
  EXPECT_EQ(Count(Table("Bills")), 1u);
}

// A bill entered on the page and opened again shows exactly its stored rows and tax; its form
// posted back as it opened changes nothing of the bill, its tax or its postings. With the tax
// paid tracked and without.
TEST_F(LedgerPagesTest, ABillEnteredAndEditedUnchangedKeepsItsRowsAndTax) {
  struct Case {
    bool tracked;
    const char* amount;
    std::vector<std::string> rows;  // as entered: account|amount|tax|side
    std::vector<std::pair<std::string, std::string>> opened;  // fields the edit opens with
    const char* total;
    const char* tax;
  };
  // In the tracked case the rows make 110.10 and the tax is 10.00 on the first and 0.01 on the
  // third, so the amount is 120.11 and the stored tax 1001. The row entered as Default must open
  // as Default and not as GST, although both use the same rate. Without tracking, the row has no
  // tax field and the bill stores no tax amount.
  const Case cases[] = {
      {true, "120.11", {"6110|100.00|Default|DR", "6110|10.00|None|DR", "6110|0.10|GST|DR"},
       {{"2002", "$100.00"}, {"2003", "0$Default"}, {"2004", "1$DR"}, {"2006", "$10.00"}, {"2007", "1$None"},
        {"2010", "$0.10"}, {"2011", "2$GST"}, {"rowscount", "3"}},
       "12011", "1001"},
      {false, "110.00", {"6110|100.00||DR", "6110|10.00||DR"},
       {{"2002", "$100.00"}, {"2003", "1$DR"}, {"2006", "$10.00"}, {"2007", "1$DR"}, {"rowscount", "2"}}, "11000", ""},
  };
  AddSupplier("Acme");
  TrackGst();
  StartServer();
  const std::string user = LogOn("user@example.com");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tracked ? "tracked" : "not tracked");
    // Changed while the server is running, so each request has to read the option anew. The second
    // case would otherwise still be handled as tracked.
    SetMisc(kMiscOptions, "TrackTaxPaid", c.tracked ? "1" : "0");
    const std::string head = "1001=2026-05-01&1016=2026-05-31&1012=0%24Acme&1002=0%24Accounts+Payable&1005=Stock"
                             "&1017=INV-9&donotpocess=0&1009=&onok=billlist&1003=" + std::string(c.amount) + "&";
    // The bill of the first case is still in the table when the second one is recorded, so the new
    // bill is found by comparing the keys before and after.
    const std::set<std::string> before = Keys(Table("Bills"));
    const std::string recorded = Submit(user, "/accpayable", head + Grid(c.rows, 4, c.tracked), "Record");
    ASSERT_TRUE(Has(recorded, "[\"go\", \"billlist\"]")) << recorded;
    std::set<std::string> added = Keys(Table("Bills"));
    for (const std::string& key : before) added.erase(key);
    ASSERT_EQ(added.size(), 1u);
    const std::string bill = *added.begin();
    EXPECT_EQ(FieldOf(Table("Bills"), bill, "Total"), c.total);
    EXPECT_EQ(FieldOf(Table("Bills"), bill, "TaxAmount1"), c.tax);
    // Taken before the form is fetched and posted back, as the later comparison needs the bill as
    // first recorded. Reading it after the edit would compare the bill with itself.
    const std::string stored = BillAsStored(bill);

    const std::string form = FormAsOpened(BodyOf(Get("/accpayable?type=Recorded&id=" + bill, user)));
    for (const auto& [field, value] : c.opened)
      EXPECT_TRUE(Has("&" + form + "&", "&" + field + "=" + Encode(value) + "&")) << field << "=" << value << "\n" << form;
    EXPECT_TRUE(Has(form, "1003=" + Encode(std::string("$") + c.amount))) << form;
    const std::string edited = Submit(user, "/accpayable", form, "Record");
    EXPECT_TRUE(Has(edited, "[\"go\"")) << edited;
    EXPECT_EQ(BillAsStored(bill), stored);
  }
  // The two bills add up to 12011 + 11000 = 23011. Each was recorded twice, once as new and once
  // as an unchanged edit, so a second count of either would show here.
  EXPECT_EQ(Supplier(SupplierKey("Acme"), "Balance"), "23011");
}

// A stored bill's shipping costs open as a row on the freight-paid account: with the tax paid
// tracked, net of the shipping rate's tax and with that rate as its choice; without, net again,
// and the tax as a row of its own on the rate's tax-paid account.
TEST_F(LedgerPagesTest, AStoredBillOpensWithItsShippingRow) {
  AddSupplier("Acme");
  TrackGst();
  LTestAddAccount(profile.DataFolder(), "5300", "Freight Paid", 5, 0, false);
  SetMisc(kMiscOptions, "DefAccount8Number", "5300");
  const std::string bill = RecordBill("Acme", "80.00", "2026-05-01");
  {
    const std::string bills = Table("Bills");
    LDataRecord record;
    ASSERT_TRUE(record.Load(bills.c_str(), bill.c_str()));
    // The shipping costs include their tax. At 10 % the 1100 stored splits into 1000 net and 100
    // of tax, which the page has to show as $10.00 and $1.00.
    record.SetInt64("ShippingCosts", 1100);
    record.SetInt("ShippingTax", 1);
    ASSERT_TRUE(record.Commit());
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string tracked = BodyOf(Get("/accpayable?type=Recorded&id=" + bill, user));
  // The account choice of the shipping row is located by its selected option. The text right after
  // it is then searched for the amount and the rate, so a match in another row further down does
  // not count.
  const size_t freight = tracked.find("<option value='") != std::string::npos ? tracked.find("selected>5300") : std::string::npos;
  ASSERT_NE(freight, std::string::npos) << tracked;
  EXPECT_LT(freight, tracked.find("selected>6110")) << "the shipping row comes first";
  EXPECT_TRUE(Has(tracked.substr(freight, 600), "value='$10.00'")) << tracked.substr(freight, 600);
  EXPECT_TRUE(Has(tracked.substr(freight, 900), "selected>GST<")) << tracked.substr(freight, 900);
  // The same stored bill is opened again with tracking off. The tax can then no longer be a choice
  // on the shipping row, so a separate row on 2150 has to carry it.
  SetMisc(kMiscOptions, "TrackTaxPaid", "0");
  const std::string plain = BodyOf(Get("/accpayable?type=Recorded&id=" + bill, user));
  const size_t tax = plain.find("selected>2150");
  ASSERT_NE(tax, std::string::npos) << plain;
  EXPECT_TRUE(Has(plain.substr(tax, 300), "value='$1.00'")) << plain.substr(tax, 300);
}

TEST_F(LedgerPagesTest, TheAccountsPayablePageRefusesBadInputAndRecordsNothing) {
  AddSupplier("Acme");
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  // Holds the fields shared by most cases and leaves out the date, the payable account and the
  // amount, so each case can supply its own without posting a field twice.
  const std::string head = "1016=2026-05-31&1012=0%24Acme&1005=Stock&onok=billlist";
  const std::string row = Grid({"6110|10.00||DR"}, 4, false);
  // Each case breaks one thing and leaves the other fields valid, so the message shows which check
  // refused it. The long amount has 20 digits and does not fit into 64 bits. The million rows are
  // only claimed in rowscount and not sent, so the count has to be refused by itself.
  struct Case {
    const char* what;
    std::string fields;
    const char* message;
  } cases[] = {
      {"no amount", head + "&1001=2026-05-01&1002=0%24Accounts+Payable&1003=0&rowscount=0", "Enter the amount."},
      {"a path as date", head + "&1001=..%2F..%2Fetc&1002=0%24Accounts+Payable&1003=10.00&" + row, "Date is wrong."},
      {"an invalid date", head + "&1001=2026-02-30&1002=0%24Accounts+Payable&1003=10.00&" + row, "Date is wrong."},
      {"due before date", "1016=2026-04-30&1012=0%24Acme&1005=Stock&1001=2026-05-01&1002=0%24Accounts+Payable&1003=10.00&" + row,
       "Due Date needs to be after Date."},
      {"a payable account that is gone", head + "&1001=2026-05-01&1002=0%24Old+Payables&1003=10.00&" + row,
       "This account no longer exists."},
      {"an unknown row account", head + "&1001=2026-05-01&1002=0%24Accounts+Payable&1003=10.00&" + Grid({"9999|10.00||DR"}, 4, false),
       "Select account."},
      {"an overflowing amount", head + "&1001=2026-05-01&1002=0%24Accounts+Payable&1003=99999999999999999999&" + row,
       "Enter the amount."},
      {"a million rows", head + "&1001=2026-05-01&1002=0%24Accounts+Payable&1003=10.00&rowscount=1000000", "more rows"},
      {"a bill that does not exist", head + "&id=NOSUCH&1001=2026-05-01&1002=0%24Accounts+Payable&1003=10.00&" + row,
       "The bill does not exist."},
  };
  for (const Case& c : cases) {
    const std::string reply = Submit(user, "/accpayable", c.fields, "Record");
    EXPECT_TRUE(Has(reply, c.message)) << c.what << "\n" << reply;
    EXPECT_TRUE(Has(reply, "[\"enable\"]")) << c.what;
  }
  EXPECT_TRUE(Has(BodyOf(Get("/accpayable?id=NOSUCH", user)), "The bill does not exist."));
  // One valid submission is used three times: by a viewer, without a form token, and at the end by
  // the user. The last one is recorded, which shows that the first two were refused for the right
  // or the token and not for their fields.
  const std::string good = head + "&1001=2026-05-01&1002=0%24Accounts+Payable&1003=10.00&" + row;
  EXPECT_EQ(Status(Submit(viewer, "/accpayable", good, "Record")), "403");
  EXPECT_EQ(Status(Post("/accpayable", good + "&submit=Record", user)), "403") << "no form token";
  EXPECT_EQ(Count(Table("Bills")), 0u);
  EXPECT_TRUE(Has(Submit(user, "/accpayable", good, "Record"), "[\"go\""));
  EXPECT_EQ(Count(Table("Bills")), 1u);
}

// ---- Cash payments and receipts, the cheque list ----

TEST_F(LedgerPagesTest, ACashPaymentWritesItsChequeWithTaxAndAReceiptOnlyPosts) {
  AddSupplier("Acme");
  TrackGst();
  LTestAddAccount(profile.DataFolder(), "4110", "Sales", 4, 0, false);
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  const std::string form = BodyOf(Get("/cashtxn?payment=1", user));
  EXPECT_TRUE(Has(form, "value='PMT[AUTO]'")) << form;
  EXPECT_TRUE(Has(form, "Record and Create Check"));
  EXPECT_TRUE(Has(BodyOf(Get("/cashtxn?payment=0", user)), "value='REC[AUTO]'"));

  // No onok is given here, so each submission can add the page to go to next or leave it out.
  // PMT[AUTO] asks for a generated number, which becomes PMT10000 for the first recorded payment.
  const std::string head = "payment=1&1001=2026-06-01&1012=0%24Acme&1002=0%24Bank&1004=PMT%5BAUTO%5D&1005=Rent+June";
  const std::string taxedRow = Grid({"6110|100.00|Default|DR"}, 4, true);
  // The row of 100.00 carries 10.00 of tax, so a payment of 100.00 is short by 10.00 and is
  // refused, while 110.00 balances. The refused attempt uses up no number, as the next one still
  // receives PMT10000.
  EXPECT_TRUE(Has(Submit(user, "/cashtxn", head + "&1003=100.00&" + taxedRow, "Record"), "balanced transaction"))
      << "the row's tax is part of the payment";
  const std::string paid = Submit(user, "/cashtxn", head + "&1003=110.00&" + taxedRow + "&onok=checklist", "Record");
  EXPECT_TRUE(Has(paid, "[\"go\", \"checklist\"]")) << paid;
  ASSERT_EQ(Count(Table("Checks")), 1u);
  const std::string key = Only(Table("Checks"));
  EXPECT_EQ(FieldOf(Table("Checks"), key, "CheckNumber"), "PMT10000");
  EXPECT_EQ(FieldOf(Table("Checks"), key, "AccountAllocCount"), "1");
  EXPECT_EQ(FieldOf(Table("Checks"), key, "Total"), "11000");
  EXPECT_EQ(Postings("2026-06-01", "PMT10000"), (std::vector<std::string>{"1110 -11000", "6110 10000", "2150 1000"}));

  // The cheque list offers the edit to everyone and the void to users only.
  const std::string list = BodyOf(Get("/checklist", user));
  EXPECT_TRUE(Has(list, "cashtxn?payment=1&amp;id=PMT10000")) << list;
  EXPECT_TRUE(Has(list, "checkdelete?id=PMT10000"));
  EXPECT_TRUE(Has(list, "Unprinted"));
  const std::string viewed = BodyOf(Get("/checklist", viewer));
  EXPECT_TRUE(Has(viewed, "cashtxn?payment=1&amp;id=PMT10000"));
  EXPECT_FALSE(Has(viewed, "checkdelete"));
  EXPECT_FALSE(Has(viewed, "Add New Check"));

  // Edited, the cheque keeps its number and its transaction is replaced.
  const std::string opened = BodyOf(Get("/cashtxn?payment=1&id=PMT10000", user));
  EXPECT_TRUE(Has(opened, "value='$100.00'")) << opened;
  // Cuts out the value of the hidden formbase field; 37 is the length of the text searched for.
  // The edit has to send the value back as the browser would, so it is taken from the opened page
  // and not made up.
  const std::string formbase = opened.substr(opened.find("name='formbase' id='formbase' value='") + 37,
                                             opened.find("'", opened.find("name='formbase' id='formbase' value='") + 37) -
                                                 opened.find("name='formbase' id='formbase' value='") - 37);
  const std::string edited =
      Submit(user, "/cashtxn",
             "payment=1&id=PMT10000&formbase=" + Encode(formbase) +
                 "&1001=2026-06-01&1012=0%24Acme&1002=0%24Bank&1004=PMT10000&1005=Rent+June&1003=55.00&" +
                 Grid({"6110|50.00|Default|DR"}, 4, true),
             "Record");
  EXPECT_TRUE(Has(edited, "[\"go\"")) << edited;
  EXPECT_EQ(Count(Table("Checks")), 1u);
  // These are the only lines left under PMT10000: 5500 from the bank against 5000 and 500. The
  // first 11000 must be gone, as an edit that added lines would leave both sets in the list.
  EXPECT_EQ(Postings("2026-06-01", "PMT10000"), (std::vector<std::string>{"1110 -5500", "6110 5000", "2150 500"}));

  // Record and Create Check hands the cheque to its PDF download, which marks it printed once made;
  // a receipt writes no cheque and debits the bank.
  EXPECT_TRUE(Has(Submit(user, "/cashtxn", head + "&1003=11.00&" + Grid({"6110|10.00|Default|DR"}, 4, true),
                         "Record and Create Check"),
                  "[\"go\", \"reportredirect?download=generatepdf?session=1&redirect=checklist"));
  EXPECT_EQ(Count(Table("Checks")), 2u);
  EXPECT_TRUE(Has(BodyOf(Get("/checklist", user)), "Unprinted")) << "not printed before its PDF is made";
  const std::string cheque = Get("/generatepdf?session=1", user, "127.0.0.1", 60000);
  // Only the part before the first blank line is searched, because the file name belongs in the
  // headers and the PDF data follows after them. The name carries PMT10001, the second number
  // generated.
  EXPECT_TRUE(Has(cheque.substr(0, cheque.find("\r\n\r\n")), "filename=\"check-PMT10001.pdf\"")) << cheque.substr(0, 600);
  EXPECT_EQ(BodyOf(cheque).rfind("%PDF-", 0), 0u);
  EXPECT_TRUE(Has(BodyOf(Get("/checklist", user)), "Printed"));
  // The receipt form has no payee and no tax choice, so its rows are three fields wide even while
  // tax paid is tracked. The row is a credit, and the bank receives the opposite: 5000 against
  // -5000 on 4110.
  const std::string received =
      Submit(user, "/cashtxn",
             "payment=0&1001=2026-06-02&1002=0%24Bank&1004=REC%5BAUTO%5D&1005=Takings&1003=50.00&" +
                 Grid({"4110|50.00||CR"}, 3, false),
             "Record");
  EXPECT_TRUE(Has(received, "[\"go\", \"cashtxn?payment=0\"]")) << received;
  EXPECT_EQ(Postings("2026-06-02", "REC10000"), (std::vector<std::string>{"1110 5000", "4110 -5000"}));
  EXPECT_EQ(Count(Table("Checks")), 2u);
}

TEST_F(LedgerPagesTest, TheCashPageRefusesWhatWouldPostWrongly) {
  AddSupplier("Acme");
  // Gives the receipt case a real cheque to name and sets the starting point for the last checks:
  // one cheque, and a bank balance of -4500.
  const std::string cheque = RecordCheque("501", "45.00");
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  const std::string row = Grid({"6110|10.00|None|DR"}, 4, true);
  const std::string head = "payment=1&1001=2026-06-01&1012=0%24Acme&1004=PMT%5BAUTO%5D&1005=Rent&1003=10.00";
  // The cases cover what would post to a wrong place or with a wrong sum. A reference made of one
  // space counts as missing. The unknown cheque case cuts the first ten characters, payment=1&,
  // from head so that the field is not sent twice.
  struct Case {
    const char* what;
    std::string fields;
    const char* message;
  } cases[] = {
      {"a bank account that is gone", head + "&1002=0%24Old+Bank&" + row, "This account no longer exists."},
      {"no reference", "payment=1&1001=2026-06-01&1012=0%24Acme&1004=+&1005=Rent&1003=10.00&1002=0%24Bank&" + row,
       "You must enter a transaction reference number."},
      {"a receipt naming a cheque", "payment=0&id=" + cheque + "&1001=2026-06-01&1004=R1&1005=x&1003=10.00&1002=0%24Bank&" +
                                        Grid({"6110|10.00||CR"}, 3, false),
       "A receipt does not edit a check"},
      {"an unknown cheque", "payment=1&id=NOSUCH&" + head.substr(10) + "&1002=0%24Bank&" + row, "The check does not exist."},
      {"unbalanced rows", head + "&1002=0%24Bank&" + Grid({"6110|9.00|None|DR"}, 4, true), "balanced transaction"},
      {"a row amount that is no amount", head + "&1002=0%24Bank&" + Grid({"6110|1.2.3|None|DR"}, 4, true),
       "valid amount"},
  };
  for (const Case& c : cases) {
    const std::string reply = Submit(user, "/cashtxn", c.fields, "Record");
    EXPECT_TRUE(Has(reply, c.message)) << c.what << "\n" << reply;
  }
  EXPECT_EQ(Status(Submit(viewer, "/cashtxn", head + "&1002=0%24Bank&" + row, "Record")), "403");
  EXPECT_EQ(Count(Table("Checks")), 1u);
  // The balance still shows the prepared cheque alone. It would catch a case that was answered
  // with a message but had already posted its lines.
  EXPECT_EQ(Account("1110", "TotalBalance"), "-4500") << "nothing more was posted";
}

// ---- Journal entries ----

TEST_F(LedgerPagesTest, AJournalEntryIsRecordedFromItsRowsAndEditedOnlyWhenItChanged) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = BodyOf(Get("/journalentry", user));
  EXPECT_TRUE(Has(form, "value='GJ[AUTO]'")) << form;
  EXPECT_TRUE(Has(form, ">\nJournal Entry</textarea>"));
  EXPECT_TRUE(Has(form, "<option value=\"4$General\" selected>"));

  const std::string head = "1001=2026-07-01&1002=4%24General&1003=GJ%5BAUTO%5D&1004=Accrual&onok=main";
  // Journal rows have no tax field, so they are three numbers wide, and each names its own account
  // and side. Nothing is added for a bank: the rows themselves must balance, which is why 100.00
  // against 90.00 is refused first.
  const std::string rows = Grid({"6110|100.00||DR", "1110|100.00||CR"}, 3, false);
  EXPECT_TRUE(Has(Submit(user, "/journalentry", head + "&" + Grid({"6110|100.00||DR", "1110|90.00||CR"}, 3, false), "Record"),
                  "You can only record a balanced transaction. Please click Add to add the account to apply an amount "
                  "to."));
  EXPECT_TRUE(Has(Submit(user, "/journalentry", head + "&rowscount=0", "Record"), "No accounts have been applied."));
  EXPECT_TRUE(Has(Submit(user, "/journalentry", head + "&" + rows, "Record"), "[\"go\", \"main\"]"));
  EXPECT_EQ(Postings("2026-07-01", "GJ10000"), (std::vector<std::string>{"6110 10000", "1110 -10000"}));
  // The counter holds the next number to give out. It is one past GJ10000, so the two refused
  // submissions before it took none.
  EXPECT_EQ(Options("RefNumberGenJournal"), "10001");

  // Opened again and recorded unchanged, nothing is written; a changed amount replaces the lines.
  const std::string opened = BodyOf(Get("/journalentry?txnref=GJ10000&txndate=2026-07-01", user));
  EXPECT_TRUE(Has(opened, "value='$100.00'")) << opened;
  EXPECT_TRUE(Has(opened, "var bNewJournalEntry = false;"));
  // Reads the hidden field with the lines as they were when the page opened; 43 is the length of
  // the text searched for. The edits below send it back, so that the server can compare the posted
  // rows with what was opened.
  const size_t at = opened.find("name='openedlines' id='openedlines' value='") + 43;
  const std::string openedLines = opened.substr(at, opened.find('\'', at) - at);
  const std::string edit = "txnref=GJ10000&txndate=2026-07-01&openedlines=" + Encode(openedLines) +
                           "&1001=2026-07-01&1002=4%24General&1003=GJ10000&1004=Accrual&onok=main&";
  // The journal file of the day is kept as text and compared after the unchanged edit. This also
  // notices lines that were removed and written again in another form, which the posted amounts
  // alone would not show.
  const std::string day = LTestReadFile(std::string(profile.DataFolder()) + "/Journal/2026/07/2026-07-01.txt");
  EXPECT_TRUE(Has(Submit(user, "/journalentry", edit + rows, "Record"), "[\"go\""));
  EXPECT_EQ(LTestReadFile(std::string(profile.DataFolder()) + "/Journal/2026/07/2026-07-01.txt"), day);
  EXPECT_TRUE(Has(Submit(user, "/journalentry", edit + Grid({"6110|75.00||DR", "1110|75.00||CR"}, 3, false), "Record"),
                  "[\"go\""));
  EXPECT_EQ(Postings("2026-07-01", "GJ10000"), (std::vector<std::string>{"6110 7500", "1110 -7500"}));

  // A transaction reconciled on a cash account is refused.
  LTestRun({"mkdir", "-p", std::string(profile.DataFolder()) + "/Reconcile"});
  std::string reconciled;
  LAppendReconciledLineText({"2026-07-01", "gj10000", -7500}, reconciled);
  LTestWriteFile(std::string(profile.DataFolder()) + "/Reconcile/1110.csv", reconciled);
  const std::string refused = Submit(user, "/journalentry", edit + Grid({"6110|70.00||DR", "1110|70.00||CR"}, 3, false), "Record");
  EXPECT_TRUE(Has(refused, "already reconciled")) << refused;
  EXPECT_EQ(Postings("2026-07-01", "GJ10000"), (std::vector<std::string>{"6110 7500", "1110 -7500"}));
}

TEST_F(LedgerPagesTest, RecordingByParametersIsAPostedChangeWithTheJournalPagesChecks) {
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  // Lines are numbered from 0, each with an account, an amount and a side, where 1 is a debit and
  // -1 a credit. The bracketed part of the reference asks for a generated number, so the first
  // accepted request becomes GJ10000.
  const std::string lines = "&journal=General&descr=Moved&cursel=4&count=2&acc0=6110&am0=12.00&crdr0=1&acc1=1110"
                            "&am1=12.00&crdr1=-1";
  const std::string good = "date=2026-07-02&newtxnref=GJ%5BX%5D" + lines;
  // A link, another site, a missing token and a viewer record nothing.
  EXPECT_EQ(Status(Get("/rectranj?" + good, user)), "403");
  // Written out as a raw request so that it can name a different origin while the session and the
  // form token are both valid; only the origin can be the cause of the refusal. The 11 in the
  // length is the size of &csrftoken=, which is added to the body together with the token.
  const std::string cross = LTestExchange(port,
                                          "POST /rectranj HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                          "Origin: http://evil.example\r\n" + user +
                                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                              std::to_string(good.size() + 11 + TokenOf(user).size()) + "\r\n\r\n" +
                                              good + "&csrftoken=" + TokenOf(user),
                                          5000, "127.0.0.1");
  EXPECT_EQ(Status(cross), "403") << cross;
  EXPECT_EQ(Status(Post("/rectranj", good, user)), "403");
  EXPECT_EQ(Status(PostAs(viewer, "/rectranj", good)), "403");
  // Each body differs from a valid one in one respect. The words looked for are only parts of the
  // messages; ccount, for example, matches with a capital or a small first letter. The million
  // lines are claimed by the count alone.
  struct Case {
    const char* what;
    std::string body;
    const char* message;
  } refused[] = {
      {"unbalanced", "date=2026-07-02&newtxnref=R1&journal=General&descr=x&count=2&acc0=6110&am0=12.00&crdr0=1&acc1=1110&am1=11.00&crdr1=-1",
       "balanced transaction"},
      {"a million lines", "date=2026-07-02&newtxnref=R1&journal=General&descr=x&count=1000000", "more lines"},
      {"a path as date", "date=..%2F..%2Fx&newtxnref=R1&journal=General&descr=x&count=2&acc0=6110&am0=1&crdr0=1&acc1=1110&am1=1&crdr1=-1",
       "valid date"},
      {"no description", "date=2026-07-02&newtxnref=R1&journal=General&descr=&count=2&acc0=6110&am0=1&crdr0=1&acc1=1110&am1=1&crdr1=-1",
       "description"},
      {"an unknown account", "date=2026-07-02&newtxnref=R1&journal=General&descr=x&count=2&acc0=9999&am0=1&crdr0=1&acc1=1110&am1=1&crdr1=-1",
       "ccount"},
      {"an overflowing amount", "date=2026-07-02&newtxnref=R1&journal=General&descr=x&count=2&acc0=6110&am0=99999999999999999999&crdr0=1&acc1=1110&am1=1&crdr1=-1",
       "valid amount"},
  };
  for (const Case& c : refused) {
    const std::string reply = PostAs(user, "/rectranj", c.body);
    EXPECT_TRUE(Has(reply, c.message)) << c.what << "\n" << reply;
  }
  EXPECT_TRUE(Postings("2026-07-02", "R1").empty());
  // The counter is still unset after all the refusals, so a request that records nothing also uses
  // up no number.
  EXPECT_EQ(Options("RefNumberGenJournal"), "");
  const std::string done = PostAs(user, "/rectranj", good);
  EXPECT_TRUE(Has(done, "Location: main")) << done;
  EXPECT_EQ(Postings("2026-07-02", "GJ10000"), (std::vector<std::string>{"6110 1200", "1110 -1200"}));
  // Replaying it against the recorded transaction writes nothing more.
  EXPECT_TRUE(Has(PostAs(user, "/rectranj", "date=2026-07-02&newtxnref=GJ10000&txnref=GJ10000&txndate=2026-07-02" + lines), "Location: main"));
  EXPECT_EQ(Postings("2026-07-02", "GJ10000"), (std::vector<std::string>{"6110 1200", "1110 -1200"}));
  EXPECT_EQ(Options("RefNumberGenJournal"), "10001");
}

// ---- Deletes and the void ----

TEST_F(LedgerPagesTest, TheDeletesAskFirstActOnlyOnThePostedAnswerAndUndoTheirDocuments) {
  AddSupplier("Acme");
  const std::string order = RecordStockedOrder();
  // Asserted before anything is deleted, because the final stock of 5 proves the reversal only if
  // the order really raised it to 7.
  ASSERT_EQ(Stock(), 7);
  const std::string bill = RecordBill("Acme", "80.00", "2026-03-01");
  const std::string payment = PayBills("Acme", "80.00", "2026-03-02");
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  // The order of the cases matters: the payment is deleted before the bill it pays. The supplier's
  // balance goes from 0 to 8000 when the payment is undone, and back to 0 when the bill is.
  struct Case {
    std::string page, query;
    std::string folder, key;
    const char* back;
  } cases[] = {
      {"porderdelete", "type=recorded&id=" + order, Table("POrders"), order, "porderlist?type=recorded"},
      {"billpaymentdelete", "id=" + payment, Table("BillPayments"), payment, "billpaymentlist"},
      {"billdelete", "type=All&id=" + bill, Table("Bills"), bill, "billlist?type=All"},
  };
  for (const Case& c : cases) {
    // A viewer gets no question; a link or a forged GET with the answer deletes nothing.
    EXPECT_EQ(Status(Get("/" + c.page + "?" + c.query, viewer)), "403") << c.page;
    // Opening the page only asks, and the question must come as a form that posts. The answer in a
    // plain address is refused even for the user who may delete.
    const std::string question = BodyOf(Get("/" + c.page + "?" + c.query, user));
    EXPECT_TRUE(Has(question, "Are you sure you want to delete the selected item?")) << question;
    EXPECT_TRUE(Has(question, "method=post")) << c.page;
    EXPECT_EQ(Status(Get("/" + c.page + "?" + c.query + "&confirmed=yes", user)), "403") << c.page;
    EXPECT_EQ(Status(Post("/" + c.page, c.query + "&confirmed=yes", user)), "403") << c.page << " without the token";
    EXPECT_EQ(Status(PostAs(viewer, "/" + c.page, c.query + "&confirmed=yes")), "403") << c.page;
    // Checked after the refused attempts and before the valid one, since a record deleted too
    // early would otherwise look like a success at the end.
    EXPECT_TRUE(LRecordExists(c.folder.c_str(), c.key.c_str())) << c.page;
    const std::string done = PostAs(user, "/" + c.page, c.query + "&confirmed=yes");
    EXPECT_EQ(Status(done), "302") << done;
    EXPECT_TRUE(Has(done, std::string("Location: ") + c.back)) << done;
    EXPECT_FALSE(LRecordExists(c.folder.c_str(), c.key.c_str())) << c.page;
  }
  EXPECT_EQ(Stock(), 5) << "the deleted order's stock is taken back";
  EXPECT_EQ(Supplier(SupplierKey("Acme"), "Balance"), "0");
  EXPECT_TRUE(Postings("2026-03-01", bill).empty());
}

TEST_F(LedgerPagesTest, ALongChequeListIsOrderedByEachColumnOverEveryCheque) {
  // 450 cheques in three pages: numbers of unequal length and one with markup, payees differing
  // in letter case only, with markup, or starting with a digit (the escaped text orders them),
  // several a day, amounts of unequal length (the amount orders as text), each state.
  const std::string checks = Table("Checks");
  // The figures of one cheque as the list shows them, together with its record key. The key is not
  // read from the page but is needed to decide the order of equal rows.
  struct Shown {
    std::string key, date, number, payee, state, amount;
  };
  std::map<std::string, Shown> shown;  // by number
  const char* const kPayees[] = {"Acme", "acme", "<b>B</b> & Co", "1st Supply"};
  const char* const kStates[] = {"Unprinted", "Printed", "Void"};
  for (int i = 0; i < 450; ++i) {
    // Keys run from 1 to 450, with every seventh moved to 9000 and more, so their lengths range
    // from one to four digits without a repeat.
    const std::string key = std::to_string(i % 7 == 3 ? 9000 + i : 1 + i);
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + (i * 5 % 14) / 12, (i * 5 % 14) % 12 + 1, i % 4 + 1);
    // The sixth cheque has the number <7> and the key 6, while the next one is PMT7 with the key
    // 7. Both count as 7 when ordered by digits, so they form a tie that only the key can decide.
    const std::string number = i == 5 ? "<7>" : "PMT" + key;
    // Every 13th cheque has a total of 90 and the others between 1000 and 1056. Ordered as text,
    // 1000 comes before 90, so a page that ordered them as numbers would fail.
    const int64_t total = i % 13 == 0 ? 90 : 1000 + i % 9 * 7;
    LDataRecord cheque;
    cheque.Get(checks.c_str(), key.c_str());
    cheque.SetString("CheckNumber", number.c_str());
    cheque.SetString("Date", date);
    cheque.SetString("Customer", kPayees[i % 4]);
    cheque.SetInt64("Total", total);
    cheque.SetInt("Status", i % 3);
    ASSERT_TRUE(cheque.Commit());
    shown[number] = {key, date, number, kPayees[i % 4], kStates[i % 3], std::to_string(total)};
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The numbers of the rows of every page, in order.
  const auto numbers = [&](int column, bool ascending) {
    std::vector<std::string> out;
    for (int page = 1; page <= 3; ++page) {
      const std::string html = BodyOf(Get("/checklist?iCol=" + std::to_string(column) + "&bAsc=" + (ascending ? "1" : "0") +
                                              "&page=" + std::to_string(page), user));
      for (size_t at = html.find("<tr><td>"); at != std::string::npos; at = html.find("<tr><td>", at + 1)) {
        // Skips the eight characters that open the row and its first cell, then takes the text of
        // the second cell, the cheque number. The one escaped number is turned back, since the map
        // is keyed by the number as stored.
        const size_t cell = html.find("<td>", at + 8) + 4;
        std::string number = html.substr(cell, html.find('<', cell) - cell);
        out.push_back(number == "&lt;7&gt;" ? "<7>" : number);
      }
    }
    return out;
  };
  const auto escaped = [](const std::string& text) {
    LLongString out;
    out.AppendFormat("%H", text.c_str());
    return std::string(out.c_str());
  };

  for (int column = 0; column <= 4; ++column) {
    for (bool ascending : {true, false}) {
      const std::vector<std::string> listed = numbers(column, ascending);
      // Both checks are needed before the rows are compared. 450 rows with 450 different numbers
      // mean that no cheque is lost or repeated between pages, which the comparison of neighbours
      // alone would not reveal.
      ASSERT_EQ(listed.size(), 450u) << column;
      EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 450u) << column;
      // Each row is ordered after the one before it by the column (the date and the number by
      // their digits, the others as text without letter case), equal ones in key order.
      for (size_t i = 1; i < listed.size(); ++i) {
        const Shown &a = shown[listed[i - 1]], &b = shown[listed[i]];
        int order = 0;
        if (column <= 1) {
          // A date such as 2025-06-02 is compared as 20250602 and PMT9003 as 9003. The letters
          // before the digits do not count, so numbers of unequal length still follow their value.
          const int64_t x = LParseDigitsInText(escaped(column == 0 ? a.date : a.number).c_str());
          const int64_t y = LParseDigitsInText(escaped(column == 0 ? b.date : b.number).c_str());
          order = x < y ? -1 : x > y ? 1 : 0;
        } else {
          const auto text = [&](const Shown& c) { return column == 2 ? escaped(c.payee) : column == 3 ? c.state : c.amount; };
          order = strcasecmp(text(a).c_str(), text(b).c_str());
        }
        // Only the result of the column is reversed. For equal values it stays 0, so ties must
        // follow the key order in both directions, and a list that simply turned the ascending
        // order around would fail.
        if (!ascending) order = -order;
        EXPECT_TRUE(order < 0 || (order == 0 && LRecordKeyBefore(a.key, b.key)))
            << column << ascending << " " << a.number << " " << b.number;
      }
    }
  }
}

TEST_F(LedgerPagesTest, VoidingAChequeAsksOnceReversesItAndSaysSoTheSecondTime) {
  AddSupplier("Acme");
  const std::string cheque = RecordCheque("501", "45.00");
  ASSERT_EQ(Postings("2026-03-03", cheque), (std::vector<std::string>{"1110 -4500", "6110 4500"}));
  StartServer();
  const std::string user = LogOn("user@example.com");
  // Asking the question must not change the cheque yet: its status is still empty afterwards. The
  // page is given the generated reference, while the record is read under its key 501.
  EXPECT_TRUE(Has(BodyOf(Get("/checkdelete?id=" + cheque, user)), "Are you sure you want to void the selected check ?"));
  EXPECT_EQ(FieldOf(Table("Checks"), "501", "Status"), "");
  EXPECT_EQ(Status(PostAs(user, "/checkdelete", "id=" + cheque + "&confirmed=yes")), "302");
  EXPECT_EQ(FieldOf(Table("Checks"), "501", "Status"), "2");
  EXPECT_EQ(FieldOf(Table("Checks"), "501", "Total"), "0");
  // The payment took 4500 from the bank and the void must post the same amount back, giving 0. The
  // cheque record stays, with status 2 and a total of 0.
  EXPECT_EQ(Account("1110", "TotalBalance"), "0") << "the void gives the bank its money back";
  const std::string again = BodyOf(Get("/checkdelete?id=" + cheque, user));
  EXPECT_TRUE(Has(again, "The selected check has previously been voided.")) << again;
  // For an unknown cheque there is nothing to ask about, so the page redirects and shows no
  // question.
  EXPECT_EQ(Status(Get("/checkdelete?id=NOSUCH", user)), "302");
}

}  // namespace
