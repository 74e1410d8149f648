// The item table of document pages against the real server: the page's catalogue data and rows,
// posted rows recorded through RecordInvoice into the same line fields as values recorded directly,
// bad rows refused with nothing stored, the totals request against the recorded totals, the record
// look-ups, and the table in Chromium.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "tests/web/pages/item_table_fixture.h"
#include "web/install/web_root_install.h"
#include "web/pages/item_requests.h"
#include "web/pages/item_table.h"
#include "web/pages/session_drafts.h"

namespace {

TEST_F(ItemTableTest, PageCarriesTheCatalogueOnceAndEscapesEveryText) {
  const std::string page = Ask("/testdocument?rows=4");
  // Codes and descriptions reach the script only percent-encoded.
  EXPECT_NE(page.find("[\"A%26B%207\",\"Bolts%20%26%20nuts\",\"$2.50\",3,"), std::string::npos) << page;
  EXPECT_NE(page.find("%3Cscript%3Ewindow.injected%3D1%3C%2Fscript%3E"), std::string::npos);
  EXPECT_NE(page.find("\"$1.2345\""), std::string::npos);  // four price decimals kept
  EXPECT_NE(page.find("var aItemTax = [\"Default\",\"None\",\"Sales Tax\",\"Reduced\"]"), std::string::npos);
  // In the rows the texts are attribute values, escaped; no row repeats the catalogue.
  EXPECT_NE(page.find("value=\"&lt;script&gt;window.injected=1&lt;/script&gt;\""), std::string::npos);
  EXPECT_NE(page.find("value=\"A&amp;B 7\""), std::string::npos);
  EXPECT_EQ(page.find("<script>window.injected"), std::string::npos);
  EXPECT_EQ(Count(page, "Fine%20thread"), 1);
  EXPECT_EQ(Count(page, "data-choices"), 0);
  EXPECT_EQ(Count(page, "data-onblur=\"doQtyChange(this);\""), 4);
  EXPECT_NE(page.find("id='iRowLength' value='4'"), std::string::npos);
  EXPECT_NE(page.find("itemtable.js"), std::string::npos);
}

// The catalogue is kept between pages, and a change of the Items table by another process (the
// desktop application) or by this one is on the very next page.
TEST_F(ItemTableTest, TheKeptCatalogueShowsEveryChangeOfTheItemsAtOnce) {
  // Only a changed file is read again, however recent.
  LSetItemCatalogueRecentWindow(0);
  const char* widget = "[\"WIDGET\",\"Widget\",\"$10.00\",0,3.000000,10.000000]";
  ASSERT_NE(Ask("/testdocument").find(widget), std::string::npos);
  ASSERT_NE(Ask("/testdocument").find(widget), std::string::npos);
  LShortString items;
  ASSERT_TRUE(LOpenTable(items, business.c_str(), "Items", "ID"));
  LTestWriteFile(business + "/go", "");  // the peer waits for it
  std::string out;
  // Another process saves WIDGET's price three times, the last time as 0.02.
  ASSERT_EQ(LTestRun({std::string(QM_HELPER_DIR) + "/record_store_peer", "set", items.c_str(), "WIDGET", "Value", "3"}, &out), 0)
      << out;
  std::string page = Ask("/testdocument");
  EXPECT_NE(page.find("[\"WIDGET\",\"Widget\",\"$0.02\","), std::string::npos);
  ASSERT_TRUE(LDeleteRecord(items.c_str(), "EVIL"));
  AddItem("NEW", "Fresh", "700", {});
  page = Ask("/testdocument");
  EXPECT_EQ(page.find("injected"), std::string::npos);
  EXPECT_NE(page.find("[\"NEW\",\"Fresh\",\"$7.00\","), std::string::npos);
  // A change of the business's money symbols is seen without a change of the items.
  WriteMisc("Options", {{"DecimalSymbol", ","}, {"ThousandsSymbol", "."}});
  EXPECT_NE(Ask("/testdocument").find("[\"NEW\",\"Fresh\",\"$7,00\","), std::string::npos);
  LSetItemCatalogueRecentWindow(2000000000);
}

TEST_F(ItemTableTest, AnEmptyTableSpansItsColumns) {
  struct Case {
    const char* query;
    const char* colspan;
  } cases[] = {
      {"/testdocument", "colspan=8"},                         // editor, discount column shown
      {"/testdocument?hidediscount=1&readonly=1", "colspan=6"},  // read-only, discount hidden
  };
  for (const Case& c : cases) {
    const std::string page = Ask(c.query);
    EXPECT_NE(page.find(std::string("<td ") + c.colspan + " align=center class=hltd>There are no items in this list"),
              std::string::npos)
        << c.query;
  }
}

// On a phone and on a desktop, every row cell stands under its heading: the cells a phone hides
// (discount, tax) are hidden in the heading row as in the item rows.
TEST_F(ItemTableTest, EveryCellStandsUnderItsHeadingOnAPhoneAndADesktop) {
  const auto hiddenPattern = [](const std::string& row) {
    std::string pattern;
    for (size_t at = row.find("<td"); at != std::string::npos; at = row.find("<td", at + 3))
      pattern += row.substr(at, row.find('>', at) - at).find("display:none") != std::string::npos ? 'h' : 's';
    return pattern;
  };
  for (const char* agent : {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Mobile/15E148",
                            "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0"}) {
    for (const char* query : {"/testdocument?rows=2", "/testdocument?rows=2&readonly=1"}) {
      const std::string page = BodyOf(Get(query, cookie + "User-Agent: " + agent + "\r\n"));
      const size_t header = page.find("itemhead'>");
      const size_t firstRow = page.find("<tr class=tr1>", header);
      const size_t secondRow = page.find("<tr class=tr0>", firstRow);
      ASSERT_NE(secondRow, std::string::npos) << page;
      EXPECT_EQ(hiddenPattern(page.substr(firstRow, secondRow - firstRow)),
                hiddenPattern(page.substr(header, firstRow - header)))
          << agent << " " << query;
    }
  }
}

// A row posted through the page and recorded by RecordInvoice gives the invoice the very line
// fields that the same plain lines recorded directly give (the XML import's own test holds it to
// those too).
TEST_F(ItemTableTest, PostedRowsBecomeTheLineFieldsOfRecordedValues) {
  const std::vector<std::vector<std::string>> rows = {
      {"2", "WIDGET", "Widget", "$10.00", "10.00%", "0$Default"},
      {"-1", "WIDGET", "deleted in the browser", "$99.00", "0%", "0$Default"},
      {"3", "FINE", "Fine thread", "$1.2345", "0%", "3$Reduced"},
      {"0", "", "A note line", "5", "", "1$None"},
  };
  const std::string reply = Submit(RowsBody(rows));
  ASSERT_NE(reply.find("testdocument?recorded="), std::string::npos) << reply;
  const std::string posted = RecordedNumber(reply);

  LProfile profile;
  ASSERT_TRUE(profile.Open(business.c_str()));
  LInvoiceValues values = LTestAcmeInvoice();
  auto line = [](const char* q, const char* code, const char* d, const char* price, const char* disc, const char* tax) {
    LInvoiceLine l;
    l.quantity = q, l.code = code, l.description.Assign(d), l.unitPrice = price, l.discount = disc, l.taxName = tax;
    return l;
  };
  values.lines = {line("2", "WIDGET", "Widget", "$10.00", "10.00", "Default"),
                  line("3", "FINE", "Fine thread", "$1.2345", "0", "Reduced"), line("0", "", "A note line", "5", "", "None")};
  LInvoiceResult result;
  ASSERT_TRUE(RecordInvoice(profile, values, LAnswers(), result).IsSaved());

  auto fromPage = LineFields("Invoices", posted.c_str());
  auto direct = LineFields("Invoices", result.number.c_str());
  ASSERT_FALSE(fromPage.empty());
  EXPECT_EQ(fromPage, direct);
  EXPECT_EQ(fromPage["ItemCount"], "3");
  EXPECT_EQ(fromPage["Item1Qty"].substr(0, 1), "2");
  EXPECT_EQ(fromPage["Item2UnitValue"], "12345");
  EXPECT_EQ(fromPage["Item2UnitValueDigits"], "4");
  EXPECT_EQ(fromPage["Item3Qty"].substr(0, 1), "1");  // quantity 0 with a price is one
}

TEST_F(ItemTableTest, AFixedPercentageRowIsTheLastLineAndCutsTheOthers) {
  const std::vector<std::vector<std::string>> rows = {
      {"2", "WIDGET", "Widget", "$10.00", "10%", "1$None"},
      {"1", "Discount", "Discount", "", "10%", "1$None"},
      {"1", "EVIL", "Cheap", "$2.00", "0%", "1$None"},
  };
  const std::string reply = Submit(RowsBody(rows, 2));
  ASSERT_NE(reply.find("recorded="), std::string::npos) << reply;
  const std::string number = RecordedNumber(reply);
  auto fields = LineFields("Invoices", number.c_str());
  EXPECT_EQ(fields["ItemCount"], "3");
  EXPECT_EQ(fields["Item3Code"], "Discount");
  EXPECT_EQ(fields["Item3UnitValue"], "-200");
  EXPECT_EQ(fields["FixedPercentageDiscountItem"], "3");
  EXPECT_EQ(fields["Total"], "1800");  // 18.00 + 2.00 less 10 %, untaxed
}

TEST_F(ItemTableTest, BadRowsShowTheirErrorAndStoreNothing) {
  std::vector<std::vector<std::string>> many(kLMaxItemRows + 1, {"1", "WIDGET", "Widget", "$10.00", "", "0$Default"});
  const std::string longCode(101, 'C');
  struct Case {
    std::string body;
    const char* message;
  } cases[] = {
      {RowsBody({{"1", "WIDGET", "Widget", "12..5", "", "0$Default"}}), "use the Regional page"},
      {RowsBody({{"abc", "WIDGET", "Widget", "$1.00", "", "0$Default"}}), "Please enter a valid item quantity."},
      {RowsBody({{"-2", "WIDGET", "Widget", "$1.00", "", "0$Default"}}), "Item quantity cannot be negative."},
      {RowsBody({{"1", longCode, "Long", "$1.00", "", "0$Default"}}), "Please enter a shorter item code."},
      {RowsBody({{"1", "X", "", "$1.00", "", "0$Default"}}), "All items with a quantity must also have a Description."},
      {RowsBody({{"1", "WIDGET", "Widget", "$1.00", "120%", "0$Default"}}), "between 0 and 100 percent"},
      {RowsBody({{"-1", "WIDGET", "Widget", "$1.00", "", "0$Default"}}), "A blank document cannot be saved."},
      {RowsBody({{"0", "", "only words", "0", "", "0$Default"}}), "A blank document cannot be saved."},
      {RowsBody(many), "at most 500 lines"},
      {RowsBody({{"1", "WIDGET", "Widget", "$1.00", "", "0$Default"}}, 7), "not a line of the list"},
  };
  for (const Case& c : cases) {
    const std::string reply = Submit(c.body);
    EXPECT_NE(reply.find(c.message), std::string::npos) << c.message << "\n" << reply.substr(0, 600);
    EXPECT_NE(reply.find("[\"enable\"]"), std::string::npos);
  }
  EXPECT_EQ(Count("Invoices"), 0);
  EXPECT_EQ(Field("Items", "WIDGET", "Quantity"), "10");
  // A 100-byte code is still a code.
  const std::string reply = Submit(RowsBody({{"1", std::string(100, 'C'), "Long", "$1.00", "", "0$Default"}}));
  EXPECT_NE(reply.find("recorded="), std::string::npos) << reply;
}

// The totals shown while typing are the totals the invoice is recorded with, to the cent.
TEST_F(ItemTableTest, TotalsRequestShowsTheRecordedTotals) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> rows;
    const char* shipping;
    int exempt;
    int shippingTax;
    bool inclusive;
  } cases[] = {
      {"two rates and the default", {{"3", "WIDGET", "Widget", "$10.00", "0%", "0$Default"}, {"1", "A&B 7", "Bolts", "$2.50", "0%", "3$Reduced"}, {"2", "EVIL", "e", "$1.00", "0%", "2$Sales Tax"}}, "", 0, 0, false},
      {"an exempt customer with shipping", {{"1", "WIDGET", "Widget", "$10.00", "0%", "0$Default"}}, "$5.00", 1, 1, false},
      {"taxed shipping", {{"1", "WIDGET", "Widget", "$10.00", "0%", "0$Default"}}, "$5.00", 0, 1, false},
      {"three price decimals and a discount", {{"3", "FINE", "Fine", "$1.005", "12.5%", "0$Default"}}, "", 0, 0, false},
      {"prices with tax", {{"1", "WIDGET", "Widget", "$110.00", "0%", "2$Sales Tax"}}, "", 0, 0, true},
  };
  for (const Case& c : cases) {
    WriteMisc("Tax", {{"TaxInclusive", c.inclusive ? "1" : "0"}});
    std::string body = "reservedpara=0";
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const std::string n = std::to_string(i);
      body += "&Qty" + n + "=" + c.rows[i][0] + "&UnitValue" + n + "=" + Encode(c.rows[i][3].substr(1)) + "&Discount" +
              n + "=" + Encode(c.rows[i][4]) + "&TaxIndex" + n + "=" + c.rows[i][5].substr(0, 1);
    }
    const std::string totals =
        Totals("cbtax=" + std::to_string(c.exempt) + "&sc=" + Encode(c.shipping) + "&cbshtax=" + std::to_string(c.shippingTax) +
                   "&customer=Acme&itemcount=" + std::to_string(c.rows.size()) + "&iDiscountFixed=-2",
               body);
    const std::string reply = Submit(RowsBody(c.rows) + "&123=" + std::to_string(c.exempt) + "&138=" + Encode(c.shipping) +
                                     "&215=" + (c.shippingTax ? "1%24Sales+Tax" : "0%24None"));
    ASSERT_NE(reply.find("recorded="), std::string::npos) << c.what << reply;
    const std::string number = RecordedNumber(reply);
    LProfile profile;
    ASSERT_TRUE(profile.Open(business.c_str()));
    LShortString total;
    profile.FormatMoney(std::stoll(Field("Invoices", number.c_str(), "Total")), total);
    LLongString encoded;
    for (const char* p = total.c_str(); *p; ++p) LAppendUrlEncodedChar(encoded, static_cast<unsigned char>(*p));
    EXPECT_NE(totals.find(std::string("&textt=Total%3A") + encoded.c_str()), std::string::npos) << c.what << ": " << totals;
    if (c.exempt) {
      EXPECT_NE(totals.find("&taxcount=0"), std::string::npos) << c.what << ": " << totals;
    }
    if (*c.shipping) {
      EXPECT_NE(totals.find("&textsc=Shipping%3A%245.00"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(totals.find("textsc"), std::string::npos) << c.what;
    }
  }
}

// A percentage discount over lines of two rates: each taxed line's cut is truncated (0.105 and
// 0.105 off give 0.20, where 10 % of the sum would give 0.21). The row shows the figure of the one
// operation that the desktop window's totals use, and the Total agrees with it.
TEST_F(ItemTableTest, ThePercentageDiscountRowShowsTheFigureOfTheTotals) {
  const std::string body =
      "reservedpara=0&Qty0=1&UnitValue0=1.05&Discount0=&TaxIndex0=2&Qty1=1&UnitValue1=1.05&Discount1=&TaxIndex1=3"
      "&Qty2=1&UnitValue2=&Discount2=10&TaxIndex2=1";
  const std::string totals = Totals("cbtax=0&sc=&cbshtax=0&customer=Acme&itemcount=3&iDiscountFixed=3", body);
  LProfile profile;
  ASSERT_TRUE(profile.Open(business.c_str()));
  LInvoiceValues values;
  values.customer = "Acme";
  values.date = "2024-01-02";
  values.shippingTaxName = "None";
  for (const char* tax : {"Sales Tax", "Reduced"}) {
    LInvoiceLine line;
    line.quantity = "1";
    line.code = "-";
    line.unitPrice = "1.05";
    line.taxName = tax;
    values.lines.push_back(line);
  }
  LInvoiceLine discount;
  discount.quantity = "1";
  discount.code = kLDiscountCode;
  discount.description = kLDiscountCode;
  discount.discount = "10";
  discount.taxName = "None";
  values.lines.push_back(discount);
  values.fixedPercentageLine = 2;
  LInvoiceTotals expected;
  LOperationOutcome outcome;
  ASSERT_TRUE(CalculateInvoiceValuesTotals(profile, values, expected, outcome)) << outcome.message.c_str();
  EXPECT_EQ(expected.fixedDiscount, -20);
  EXPECT_NE(totals.find("&fixeddisc=-%240.20"), std::string::npos) << totals;
  LShortString total;
  profile.FormatMoney(expected.total, total);
  LLongString encoded;
  for (const char* p = total.c_str(); *p; ++p) LAppendUrlEncodedChar(encoded, static_cast<unsigned char>(*p));
  EXPECT_NE(totals.find(std::string("&textt=Total%3A") + encoded.c_str()), std::string::npos) << totals;
}

TEST_F(ItemTableTest, LookUpsAnswerFromTheRecords) {
  SetRecord("Customers", "Acme", {{"PaymentTerms", "5"}, {"SalesPerson", "Sue"}, {"Tax", "1"},
                                  {"FullAddress", "1 Main St\r\nA&B = 100%"}});
  // A stored value that looks like more pairs stays one value.
  SetRecord("Customers", "Bent", {{"PaymentTerms", "2"}, {"SalesPerson", "SP&paymentterms=1"}, {"Tax", "0"}});
  SetRecord("Orders", "20001", {{"Status", "0"}});
  SetRecord("Orders", "20002", {{"Status", "1"}});
  SetRecord("Invoices", "10001", {{"Total", "5000"}, {"AmountPaid", "5500"}});
  SetRecord("Invoices", "10002", {{"Total", "2000"}, {"AmountPaid", "0"}});
  struct Case {
    const char* path;
    const char* reply;
  } cases[] = {
      {"/cbcustselchange?cust=+Acme+", " paymentterms=2&paymenttermsdays=30&salesperson=Sue&tax=1&address=1%20Main%20St%0D%0AA%26B%20%3D%20100%25&shippingaddress="},
      {"/cbcustselchange?cust=Bent", " paymentterms=2&paymenttermsdays=30&salesperson=SP%26paymentterms%3D1&tax=0&address=&shippingaddress="},
      {"/cbitemselchange?item=NOPE", " description=&value=%240.00&cost=%240.00&qty=0&warnqty=0&tax=0"},
      {"/cbitemselchange?item=WIDGET", " description=Widget&value=%2410.00&cost=%240.00&qty=10&warnqty=3&tax=0"},
      {"/cbuseselchange?cust=x&type=1&current_draft=", "20001,"},
      {"/getInvoiceInfo?invoice=", " "},
      {"/getInvoiceInfo?invoice=10001,%2010002,99", " $70.00"},
      {"/getInvoiceDueInfo?invoice=10001,10002", " $15.00"},
      {"/getInvoiceInfo?invoice=99", " $0.00"},
      {"/cbudselchange?bKey=none", " "},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.path), c.reply) << c.path;
  // A customer or supplier that is not there, or none named, is answered, not left hanging.
  for (const char* path : {"/cbcustselchange?cust=Nobody", "/cbcustselchange", "/cbsupselchange?sup=Nobody",
                           "/cbsupselchange"})
    EXPECT_TRUE(Get(path, cookie).starts_with("HTTP/1.1 404 Not Found\r\n")) << path;
  // Without a session the look-ups answer nothing of the business.
  EXPECT_EQ(Get("/cbitemselchange?item=WIDGET").find("Widget"), std::string::npos);
}

// ---- In Chromium ----

// Runs tests/browser/itemtable.mjs in a mode; its output, failing unless every check passed.
std::string RunBrowser(const std::string& base, const char* mode, const std::string& path = "/") {
  const char* dir = getenv("QM_SCREENSHOT_DIR");
  std::vector<std::string> argv = {"node", std::string(QM_SOURCE_DIR) + "/tests/browser/itemtable.mjs", base,
                                   "ann@example.com", "secret1-long",
                                   std::string(dir && *dir ? dir : std::string(QM_HELPER_DIR) + "/../screenshots") +
                                       "/itemtable",
                                   mode, path};
  std::string out;
  EXPECT_EQ(LTestRun(argv, &out), 0) << out;
  EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
  EXPECT_NE(out.find("PASS"), std::string::npos) << out;
  return out;
}

// The total line the browser printed ("SHOWN ...") equals the Total of the one invoice recorded.
void ExpectShownTotalRecorded(const std::string& out, const std::string& business) {
  const size_t at = out.find("SHOWN ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string shown = out.substr(at + 6, out.find('\n', at) - at - 6);
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, business.c_str(), "Invoices", "ID"));
  LDataRecord invoice;
  {
    LDataRecordIterator scan(folder.c_str(), &invoice);
    ASSERT_TRUE(invoice.IsBound());
  }
  LProfile profile;
  ASSERT_TRUE(profile.Open(business.c_str()));
  LShortString total;
  profile.FormatMoney(invoice.GetInt64("Total", 0), total);
  EXPECT_EQ(shown, std::string("Total:") + total.c_str());
}

TEST_F(ItemTableTest, ChromiumEditsRowsAndShowsTheRecordedTotals) {
  ExpectShownTotalRecorded(RunBrowser(Url(""), "plain"), business);
  ASSERT_EQ(Count("Invoices"), 1);
  // The lines in the order the rows were moved to.
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, business.c_str(), "Invoices", "ID"));
  LDataRecord invoice;
  LDataRecordIterator scan(folder.c_str(), &invoice);
  ASSERT_TRUE(invoice.IsBound());
  const auto lines = LineFields("Invoices", invoice.Key());
  EXPECT_EQ(lines.at("Item1Code"), "Discount");
  EXPECT_EQ(lines.at("Item1UnitValue"), "-500");
  EXPECT_EQ(lines.at("Item2Code"), "WIDGET");
  // The same table in a business that writes "," for the decimal point and "." for thousands.
  WriteMisc("Options", {{"DecimalSymbol", ","}, {"ThousandsSymbol", "."}});
  RunBrowser(Url(""), "comma");
}

TEST_F(ItemTableTest, ChromiumRecordsAnInvoiceFromTheInvoicePage) {
  SetRecord("Customers", "Acme", {{"FullAddress", "1 Main St\r\nSpringfield"}});
  // The invoice list is another page's; here it only has to answer.
  pages.Register("invoicelist", [](LWebRequest& r) { r.SendStatus("200 OK", "the list", false); }, kLPageNeedsSession);
  const std::string out = RunBrowser(Url(""), "invoice");
  ExpectShownTotalRecorded(out, business);
  // Record again after Back recorded nothing and named the invoice; the form opened again by Back
  // holds its own working draft.
  EXPECT_EQ(Count("Invoices"), 1);
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, business.c_str(), "Invoices", "ID"));
  LDataRecord invoice;
  LDataRecordIterator scan(folder.c_str(), &invoice);
  ASSERT_TRUE(invoice.IsBound());
  EXPECT_NE(out.find(std::string("AGAIN ") + invoice.Key() + "\n"), std::string::npos) << out;
  EXPECT_EQ(Count("InvoicesDrafts"), 1);
}

// The session ends while an invoice is typed: Record says so and offers a logon in place, the
// form keeps what was typed, and after a new logon, in another tab or in place, the invoice is
// recorded once, as typed.
TEST_F(ItemTableTest, ChromiumKeepsAFormWhoseSessionEndedAndRecordsItOnceAfterANewLogon) {
  pages.Register("invoicelist", [](LWebRequest& r) { r.SendStatus("200 OK", "the list", false); }, kLPageNeedsSession);
  RunBrowser(Url(""), "expired", PathOf("SessionData"));
  ASSERT_EQ(Count("Invoices"), 2);
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, business.c_str(), "Invoices", "ID"));
  LDataRecord invoice;
  for (LDataRecordIterator scan(folder.c_str(), &invoice); invoice.IsBound(); scan.Next(&invoice)) {
    SCOPED_TRACE(invoice.Key());
    const auto lines = LineFields("Invoices", invoice.Key());
    EXPECT_EQ(lines.at("Item1Code"), "WIDGET");
    EXPECT_EQ(lines.at("Item1Qty"), "3.000000");
    LLongString notes;
    invoice.GetLongString("Notes", "", notes);
    EXPECT_EQ(std::string(notes.c_str()), "Typed before the session ended");
  }
  // The working drafts of the two sessions that ended are the only ones left, and the sweep of
  // drafts whose session is gone takes them; each form opened again used its own.
  LProfile profile;
  ASSERT_TRUE(profile.Open(business.c_str()));
  EXPECT_EQ(LSweepAbandonedWorkingDrafts(profile, PathOf("SessionData").c_str()), 2);
  EXPECT_EQ(Count("InvoicesDrafts"), 0);
}

}  // namespace
