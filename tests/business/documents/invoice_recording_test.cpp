/*
 * Drives the invoice recording operations against a small business set up anew for each test, then
 * reads the invoice, customer, item and ledger records back to see what was really written. A test
 * builds typed values, passes them with a set of answers to RecordInvoice and gets back an
 * outcome: saved, refused, cancelled, failed or a question. A question is settled by adding its
 * answer and calling again with the same values, so the answers carry the state between calls.
 * Money typed as text comes back as whole numbers of the currency's smallest unit, so 30.65 is
 * 3065. The last tests kill a helper process in mid-recording and count lines without a business.
 */
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/books_lock.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/ledger_transaction.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "tests/business/documents/crash_checks.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/business/documents/two_invoice_recorders.h"
#include "tests/business/ledger/ledger_fixture.h"

namespace {

using LAccountAmounts = std::map<std::string, int64_t>;

// Asked for at each use, so it gives the day on which the calling line runs. The text is returned
// as a std::string because the LShortString it is formatted into ends with this function.
std::string InvoiceRecordingToday() {
  LShortString today;
  LFormatDate(time(nullptr), today);
  return today.c_str();
}

// All numbers are text, as typed into a window, so that parsing and rounding are part of what is
// tested. The tax "Default" stands for whichever rate DefaultRate names, while "None" leaves the
// line untaxed; an empty discount is no discount.
LInvoiceLine InvoiceRecordingLine(const char* qty, const char* code, const char* description, const char* price,
                  const char* tax = "Default", const char* discount = "") {
  return LTestLine(qty, code, description, price, tax, discount);
}

// A business with a receivable, income, freight and sales tax account, two rates (Sales Tax
// 8.25 % the default, Reduced 5 %), the customer Acme and the managed item WIDGET (10 in stock).
class InvoiceRecordingTest : public LLedgerTest {
 protected:
  // The record is percent-encoded: %20 is a blank and %2F a slash, so TaxRate1 holds
  // 8.250000/0.000000/0 with the percentage first. DefaultRate=1 points at TaxName1. Keep
  // TaxSystem=2 at the very front, because the zero rate test replaces that many characters from
  // position 0.
  static constexpr const char* kTaxRecord =
      "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
      "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0";

  // The order matters: AddCustomer and the item need the table folders that m_profile knows once
  // it is open, so they come after Open. The item's warning quantity 3 is what the stock warning
  // test works against: 8 sold of 10 leaves 2.
  void SetUp() override {
    LLedgerTest::SetUp();
    AddAccount("1210", "Accounts Receivable", 1);
    AddAccount("4210", "Freight Collected", 4);
    AddAccount("2410", "Sales Tax Collected", 2);
    WriteMisc(m_business, "Tax", kTaxRecord);
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    AddCustomer("Acme");
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), "WIDGET");
    item.SetString("Description", "Widget");
    item.SetString("Value", "1000");
    item.SetString("ManageInventory", "1");
    item.SetString("Quantity", "10");
    item.SetString("WarnQuantity", "3");
    ASSERT_TRUE(item.Commit());
  }

  // Adds the customer straight to its table, with no invoice or ledger line behind the balance. A
  // failed ASSERT here leaves just this helper, not the test that called it.
  void AddCustomer(const char* name, int64_t balance = 0) {
    LDataRecord customer;
    customer.Bind(m_profile.m_customers->Folder(), name);
    customer.SetInt64("Balance", balance);
    ASSERT_TRUE(customer.Commit());
  }

  // The smallest values that record without a question: customer Acme, today, the next free
  // number. Payment terms stay at their default, which the oldest due test relies on to be 30
  // days, and shipping stays empty and untaxed until a test sets it.
  LInvoiceValues Values(std::vector<LInvoiceLine> lines) {
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = InvoiceRecordingToday().c_str();
    values.useNextNumber = true;
    values.lines = std::move(lines);
    return values;
  }

  // Changes one field of the Options record through Get and Commit, so options set earlier in the
  // test stay. A change of CurrencyDigits is followed by LoadRegionalSettings in the test that
  // makes it; WarnAboutQty is set without that.
  void SetOption(const char* field, const char* value) {
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(m_profile, misc));
    LDataRecord options;
    options.Get(misc.c_str(), "Options");
    options.SetString(field, value);
    ASSERT_TRUE(options.Commit());
  }

  // Loads the record from its table at each call, so it shows what was committed. -1 means that
  // there is no such customer, which a test uses to show that none was made while a question was
  // open; real balances can be negative too, such as the -1000 of a customer left with just a
  // payment.
  int64_t CustomerBalance(const char* name) {
    LDataRecord customer;
    return customer.Load(m_profile.m_customers->Folder(), name) ? customer.GetInt64("Balance", 0) : -1;
  }
  // Gives -1 when the item does not exist. EXPECT is used for the table because ASSERT cannot
  // stand in a function that returns a value. Comparing the double exactly is fine here, since the
  // tests move whole units.
  double Stock(const char* code) {
    LShortString items;
    EXPECT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    return item.Load(items.c_str(), code) ? item.GetDouble("Quantity") : -1;
  }
  // Two different texts tell a missing invoice from a missing field, so a test can claim that a
  // field was not written, as with InvoiceWasPrinted after a failed print. Amounts come back as
  // digits: a total of 21.65 is "2165".
  std::string InvoiceField(const char* number, const char* field) {
    LInvoiceRecord invoice;
    if (!invoice.Load(m_profile.m_invoices->Folder(), number)) return "<no invoice>";
    LLongString text;
    invoice.GetLongString(field, "<none>", text);
    return text.c_str();
  }
  // Asks InvoiceAmountPaid rather than reading the AmountPaid field, so the tests see the figure
  // that the business code works with. -1 means that the invoice could not be read, which keeps it
  // apart from an unpaid one at 0.
  int64_t AmountPaid(const char* number) {
    LInvoiceRecord invoice;
    return invoice.ReadForLookup(m_profile.m_invoices->Folder(), number) ? InvoiceAmountPaid(&m_profile, invoice) : -1;
  }
  // The ledger lines of the invoice's transaction summed per account.
  LAccountAmounts Posted(const char* number) {
    // The invoice's own JournalTxnRef picks its lines out of the whole ledger. For a missing
    // invoice the reference is "<no invoice>", which matches no line, and the map stays empty.
    const std::string reference = InvoiceField(number, "JournalTxnRef");
    LAccountAmounts sums;
    LLedgerReader reader;
    // Open already stands on the first line, so the line is used before Next is called. Debits are
    // positive and credits negative. An account whose lines cancel out stays in the map with 0, so
    // comparing with an exact map also catches stray lines that come to nothing.
    for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next()) {
      if (reference == reader.Line().reference.c_str()) sums[reader.Line().account.c_str()] += reader.Line().amount;
    }
    return sums;
  }
  // Counts the records of the invoices table alone; drafts and recurring templates have tables of
  // their own, so saving one does not change this count.
  size_t InvoiceCount() {
    size_t count = 0;
    LDataRecord record;
    // The iterator's constructor binds the first record and Next the following one; a record left
    // unbound is the end, so an empty table gives 0.
    for (LDataRecordIterator scan(m_profile.m_invoices->Folder(), &record); record.IsBound(); scan.Next(&record))
      ++count;
    return count;
  }

  // Records values answering every question with yes.
  LInvoiceResult RecordAnsweringYes(const LInvoiceValues& values) {
    LAnswers answers;
    LInvoiceResult result;
    // Each round starts the recording again from the beginning with one more answer. Eight rounds
    // are a guard: if an answered question came back, the loop would otherwise never end.
    for (int round = 0; round < 8; ++round) {
      const LOperationOutcome outcome = RecordInvoice(m_profile, values, answers, result);
      // Anything but a question ends the loop. After a refusal the test is marked as failed and
      // goes on, so callers that need the number check that it is not empty.
      if (!outcome.IsQuestion()) {
        EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
        return result;
      }
      answers.Set(outcome.question, true);
    }
    ADD_FAILURE() << "questions without end";
    return result;
  }

  // Opened by SetUp for each test. The tests write to the business folder beside it, through
  // WriteMisc and other processes, and expect the next recording to notice.
  LProfile m_profile;
};

// ---- Invoices worked by hand, to the cent, against the ledger and an independent journal tool.

struct HandCase {
  const char* name;
  const char* taxRecord;      // "" keeps the fixture's rates
  // Sets how typed prices become whole numbers: with 3 digits 1.250 is 1250, with 0 digits 333
  // stays 333. The expected figures of a case are in that unit.
  int currencyDigits;
  std::vector<LInvoiceLine> lines;
  const char* shipping;
  const char* shippingTax;
  bool exempt;
  // What the customer owes, and so also the amount by which the Balance must rise.
  int64_t total;
  // Every account the invoice may touch, with its signed sum. The amounts add up to zero, as in
  // 3065 - 2500 - 400 - 165, and an account that is not named here must get no line.
  LAccountAmounts posted;
};

// The cases run one after another in the same business, so each sets its rates and digits itself
// and measures the Balance by its rise. For each the total is checked in the result, the invoice,
// the customer and the ledger, which must agree.
TEST_F(InvoiceRecordingTest, HandWorkedInvoicesReachTheLedgerToTheCent) {
  const std::vector<HandCase> cases = {
      {"default tax, an untaxed line, untaxed shipping", "", 2,
       {InvoiceRecordingLine("2", "", "Labour", "10.00"), InvoiceRecordingLine("1", "", "Sticker", "5.00", "None")}, "4.00", "None", false,
       // 20.00 x 8.25 % = 1.65
       3065, {{"1210", 3065}, {"4110", -2500}, {"4210", -400}, {"2410", -165}}},
      {"a discount at the reduced rate, shipping taxed with it", "", 2,
       {InvoiceRecordingLine("3", "", "Tins", "9.99", "Reduced", "10")}, "2.00", "Reduced", false,
       // 29.97 less 10 % = 26.97 (26.973); (26.97 + 2.00) x 5 % = 1.4485, rounded 1.45
       3042, {{"1210", 3042}, {"4110", -2697}, {"4210", -200}, {"2410", -145}}},
      {"an exempt customer pays no tax", "", 2, {InvoiceRecordingLine("2", "", "Labour", "10.00")}, "", "None", true, 2000,
       {{"1210", 2000}, {"4110", -2000}}},
      {"a negative line and the discount line", "", 2,
       {InvoiceRecordingLine("1", "", "Service", "50.00"), InvoiceRecordingLine("1", "", "Refund", "-3.00"),
        InvoiceRecordingLine("1", "Discount", "Discount", "-5.00", "None")},
       "", "None", false,
       // (50.00 - 3.00) x 8.25 % = 3.8775, rounded 3.88
       4588, {{"1210", 4588}, {"4110", -4200}, {"2410", -388}}},
      {"prices that include the tax", "TaxSystem=1&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0&TaxInclusive=1",
       2, {InvoiceRecordingLine("1", "", "Labour", "21.65")}, "", "None", false,
       // 21.65 / 1.0825 = 20.00 net, 1.65 tax
       2165, {{"1210", 2165}, {"4110", -2000}, {"2410", -165}}},
      {"a currency of three digits", "", 3, {InvoiceRecordingLine("3", "", "Fuel", "1.250")}, "", "None", false,
       // 3.750 x 8.25 % = 0.309375, rounded 0.309
       4059, {{"1210", 4059}, {"4110", -3750}, {"2410", -309}}},
      {"a currency without decimals", "", 0, {InvoiceRecordingLine("3", "", "Fee", "333")}, "", "None", false,
       // 999 x 8.25 % = 82.4175, rounded 82
       1081, {{"1210", 1081}, {"4110", -999}, {"2410", -82}}},
  };
  // Sums the expected postings of all cases as whole numbers, whatever their currency digits, to
  // be compared with the balances of the whole ledger at the end.
  LAccountAmounts all;
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written for each case, even when it keeps the fixture's rates: otherwise the tax-inclusive
    // rates of one case would still hold for the next.
    WriteMisc(m_business, "Tax", *c.taxRecord ? c.taxRecord : kTaxRecord);
    SetOption("CurrencyDigits", std::to_string(c.currencyDigits).c_str());
    // Makes the open profile take up the digits just written; the typed prices of this case are
    // read with them.
    m_profile.LoadRegionalSettings();
    LInvoiceValues values = Values(c.lines);
    values.shippingCost = c.shipping;
    values.shippingTaxName = c.shippingTax;
    values.taxExempt = c.exempt;
    const int64_t before = CustomerBalance("Acme");
    const LInvoiceResult result = RecordAnsweringYes(values);
    ASSERT_FALSE(result.number.IsEmpty());
    EXPECT_EQ(result.total, c.total);
    EXPECT_EQ(InvoiceField(result.number.c_str(), "Total"), std::to_string(c.total));
    EXPECT_EQ(CustomerBalance("Acme") - before, c.total);
    EXPECT_EQ(Posted(result.number.c_str()), c.posted);
    for (const auto& [account, amount] : c.posted) all[account] += amount;
  }
  ExpectLedgerInvariants();

  // The skip stands after the other checks, so they have run even where hledger is missing. From
  // here on a separate program adds up the same ledger.
  if (access("/usr/bin/hledger", X_OK) != 0) GTEST_SKIP() << "hledger is not installed";
  LAccountAmounts oracle;
  ASSERT_TRUE(OracleBalances(oracle));
  EXPECT_EQ(oracle, all);
}

// The window's figures come from the same computation as the recorded invoice.
TEST_F(InvoiceRecordingTest, TheTotalsPanelAndLineAmountsAreTheRecordedFigures) {
  // One line at the reduced rate and two at the default give two tax rows. The shipping of 4.00
  // names no tax, so it enters the total without entering either taxable sum.
  LInvoiceValues values = Values({InvoiceRecordingLine("3", "", "Tins", "9.99", "Reduced", "10"), InvoiceRecordingLine("2", "", "Labour", "10.00"),
                                  InvoiceRecordingLine("1", "", "Fuel", "1.255")});
  values.shippingCost = "4.00";
  const struct {
    size_t line;
    int64_t amount;
  } amounts[] = {{0, 2697}, {1, 2000}, {2, 126}};  // 26.973; 20.00; 1.255 rounded half away to 1.26
  for (const auto& a : amounts) {
    // Set to 0 for each line, so that an amount left over from the line before cannot pass for
    // this one.
    int64_t amount = 0;
    ASSERT_TRUE(InvoiceLineAmount(m_profile, values.lines[a.line], &amount));
    EXPECT_EQ(amount, a.amount) << a.line;
  }
  int64_t amount = 0;
  // A quantity that cannot be read makes the function return false rather than give an amount of
  // 0.
  EXPECT_FALSE(InvoiceLineAmount(m_profile, InvoiceRecordingLine("x", "", "Bad", "1.00"), &amount));

  LInvoiceTotals totals;
  LOperationOutcome outcome;
  ASSERT_TRUE(CalculateInvoiceValuesTotals(m_profile, values, totals, outcome));
  // Reduced 5 % of 26.97 = 1.35 (1.3485); Sales Tax 8.25 % of 21.26 = 1.75 (1.75395).
  ASSERT_EQ(totals.taxes.size(), 2u);
  // The rows follow neither the lines nor the rate numbers alone: here Reduced, which is rate 2,
  // comes before Sales Tax, and in the next test Zero stands on the first line but comes last.
  // Order by name fits both.
  EXPECT_STREQ(totals.taxes[0].name.c_str(), "Reduced");
  EXPECT_EQ(totals.taxes[0].amount, 135);
  EXPECT_STREQ(totals.taxes[1].name.c_str(), "Sales Tax");
  EXPECT_EQ(totals.taxes[1].amount, 175);
  EXPECT_EQ(totals.subtotal, 2697 + 2000 + 126);
  EXPECT_EQ(totals.shipping, 400);
  // 48.23 of lines, 4.00 shipping, 1.35 and 1.75 tax make 58.33 in all. Tax is rounded once for
  // each rate, on the sum of its lines, not line by line.
  EXPECT_EQ(totals.total, 2697 + 2000 + 126 + 400 + 135 + 175);
  LInvoiceResult result;
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), result).IsSaved());
  EXPECT_EQ(result.total, totals.total);
}

TEST_F(InvoiceRecordingTest, AZeroRatedTaxShowsItsRowOutsideTheUnitedStatesAndHongKong) {
  // Swaps the first setting of the fixture's record for TaxSystem=3 and adds a third rate of 0 %
  // marked by ZeroRate3. The swap goes by position, not by search.
  WriteMisc(m_business, "Tax",
            std::string(kTaxRecord).replace(0, strlen("TaxSystem=2"), "TaxSystem=3") +
                "&TaxName3=Zero&TaxRate3=0.000000%2F0.000000%2F0&ZeroRate3=1");
  const LInvoiceValues values = Values({InvoiceRecordingLine("1", "", "Book", "8.00", "Zero"), InvoiceRecordingLine("1", "", "Pen", "2.00")});
  for (const auto& c : {std::pair<const char*, size_t>{"en_GB.UTF-8", 2}, {"en_US.UTF-8", 1}, {"zh_HK.UTF-8", 1}}) {
    // The country is taken from the locale, so the test changes LC_ALL around the calculation
    // instead of changing a setting of the business.
    setenv("LC_ALL", c.first, 1);
    LInvoiceTotals totals;
    LOperationOutcome outcome;
    ASSERT_TRUE(CalculateInvoiceValuesTotals(m_profile, values, totals, outcome));
    // Put back before the first ASSERT, since a failure there would leave the test with the locale
    // still set for those that follow.
    unsetenv("LC_ALL");
    ASSERT_EQ(totals.taxes.size(), c.second) << c.first;
    // With two rows the zero-rated one is last; with one row the remaining one must be Sales Tax,
    // which shows that it was the zero row that was dropped. The 8.00 of the zero-rated line
    // counts in the subtotal either way.
    EXPECT_STREQ(totals.taxes.back().name.c_str(), c.second == 2 ? "Zero" : "Sales Tax") << c.first;
    EXPECT_EQ(totals.subtotal, 1000) << c.first;
  }
}

TEST_F(InvoiceRecordingTest, CustomFieldsComeFromTheSettingsAndAnInvoiceKeepsItsOwn) {
  // %2C is a comma, so the top fields are named Site and Job. They come back sorted and with a
  // colon added, Job first, which is why the value for Site is set at index 1 below.
  WriteMisc(m_business, "Invoice", "CustomFieldsTop=Site%2CJob&CustomFieldsNotes=Terms");
  LInvoiceValues values = Values({InvoiceRecordingLine("1", "", "Work", "5.00")});
  AddInvoiceCustomFieldNames(m_profile, values);
  ASSERT_EQ(values.customTop.size(), 2u);
  EXPECT_STREQ(values.customTop[0].name.c_str(), "Job:");
  EXPECT_STREQ(values.customTop[1].name.c_str(), "Site:");
  ASSERT_EQ(values.customBottom.size(), 1u);
  values.customTop[1].value = "Leeds";
  // A field that the settings do not name, as an invoice would hold after its field was taken out
  // of the settings.
  values.customTop.push_back({"Old:", "kept"});
  LInvoiceResult result;
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), result).IsSaved());

  // Job and the notes field are no longer named and Phase is new. The invoice counter sits in this
  // same record, so its Number is written along with the names.
  WriteMisc(m_business, "Invoice", "CustomFieldsTop=Site%2CPhase&Number=10001");
  LInvoiceValues loaded;
  ASSERT_TRUE(LoadInvoiceValues(m_profile, result.number.c_str(), loaded));
  std::vector<std::string> top;
  for (const LInvoiceCustomField& field : loaded.customTop) top.push_back(std::string(field.name.c_str()) + field.value.c_str());
  // The loaded list joins both sources: Job, Old and Site from the invoice, Phase from the
  // settings. Job stays although its value is empty, and Site is named by both but listed once.
  EXPECT_EQ(top, (std::vector<std::string>{"Job:", "Old:kept", "Phase:", "Site:Leeds"}));
  ASSERT_EQ(loaded.customBottom.size(), 1u);  // the invoice's own, though no longer named
  EXPECT_STREQ(loaded.customBottom[0].name.c_str(), "Terms:");
}

// ---- Refusals: the first wrong value, its text and heading; nothing written.

struct InvoiceRecordingRefusalCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can capture nothing; each works just on
  // the values it is given.
  void (*change)(LInvoiceValues&);
  // The control of the window that the refusal points at, so that the user is led to the wrong
  // value. All line errors share kInvoiceControlLines.
  int32_t control;
  const char* message;
  // Empty where the refusal brings no heading of its own.
  const char* heading;
};

// Each case starts from values that are valid and spoils one thing, so the refusal can have no
// other cause. The line sells 2 WIDGET to Acme: had a refused recording written anything, the
// stock, the Balance or the invoice count checked after the loop would show it.
TEST_F(InvoiceRecordingTest, WrongValuesAreRefusedInOrderAndNothingIsWritten) {
  const InvoiceRecordingRefusalCase cases[] = {
      {"no date", [](LInvoiceValues& v) { v.date = ""; }, kInvoiceControlDate, "Please enter a valid invoice date.",
       "Date Required"},
      {"a date outside the ledger's years", [](LInvoiceValues& v) { v.date = "1969-12-31"; }, kInvoiceControlDate,
       "Please enter a valid invoice date.", "Date Required"},
      {"no customer", [](LInvoiceValues& v) { v.customer = "  "; }, kInvoiceControlCustomer,
       "Please enter the customer name.", "Customer Name Required"},
      {"a blank typed number",
       [](LInvoiceValues& v) {
         // The typed number is looked at only when useNextNumber is off; with it on, as Values
         // sets it, an empty typed number is no error.
         v.useNextNumber = false;
         v.typedNumber = "";
       },
       kInvoiceControlNumber, "The invoice number cannot be blank.", ""},
      {"a negative typed number",
       [](LInvoiceValues& v) {
         v.useNextNumber = false;
         v.typedNumber = "-4";
       },
       kInvoiceControlNumber, "The number you have entered is too large. Please enter a different number.", ""},
      {"a 101-byte item code", [](LInvoiceValues& v) { v.lines[0].code = std::string(101, 'C').c_str(); },
       kInvoiceControlLines, "Please enter a shorter item code.", ""},
      {"a quantity that is no number", [](LInvoiceValues& v) { v.lines[0].quantity = "two"; }, kInvoiceControlLines,
       "Please enter a valid item quantity.", ""},
      {"a quantity with thousands symbols out of their groups", [](LInvoiceValues& v) { v.lines[0].quantity = "1,2,3"; },
       kInvoiceControlLines, "Please enter a valid item quantity.", ""},
      {"a quantity beyond any amount", [](LInvoiceValues& v) { v.lines[0].quantity = "1e300"; },
       kInvoiceControlLines, "Item quantity is too large.", ""},
      {"a price that is no amount", [](LInvoiceValues& v) { v.lines[0].unitPrice = "1-2"; }, kInvoiceControlLines,
       "If you want to change the default currency, use the Regional page of the Settings window.", ""},
      {"a price beyond the money cap", [](LInvoiceValues& v) { v.lines[0].unitPrice = "999999999999999"; },
       kInvoiceControlLines, "Item unit value is too large.", ""},
      {"a negative quantity", [](LInvoiceValues& v) { v.lines[0].quantity = "-1"; }, kInvoiceControlLines,
       "Item quantity cannot be negative.", ""},
      {"a line without a description", [](LInvoiceValues& v) { v.lines[0].description.Clear(); },
       kInvoiceControlLines, "All items with a quantity must also have a Description.", ""},
      {"a discount without a price",
       [](LInvoiceValues& v) {
         // The rule is about the pair, so both are changed: the price is taken away and a discount
         // given.
         v.lines[0].unitPrice = "";
         v.lines[0].discount = "5";
       },
       kInvoiceControlLines, "All items with a discount must also have a unit value.", ""},
      {"a discount above 100", [](LInvoiceValues& v) { v.lines[0].discount = "100.5"; }, kInvoiceControlLines,
       "Item discount must be between 0 and 100 percent.", ""},
      {"only empty lines", [](LInvoiceValues& v) { v.lines = {InvoiceRecordingLine("", "", "", "")}; }, kInvoiceControlLines,
       "A blank invoice cannot be saved. Fill in at least one line in the list.", "Blank Invoice"},
      {"negative shipping", [](LInvoiceValues& v) { v.shippingCost = "-5"; }, kInvoiceControlShipping,
       "Shipping Costs can't be negative.", "Wrong Shipping Costs"},
      {"shipping that is no amount", [](LInvoiceValues& v) { v.shippingCost = "abc"; }, kInvoiceControlShipping,
       "Please enter a valid shipping cost.", "Wrong Shipping Costs"},
      {"notes of 1,025 bytes", [](LInvoiceValues& v) { v.notes.AssignText(std::string(1025, 'n')); },
       kInvoiceControlNotes, "Notes text is too long.", ""},
      {"no ship-to address", [](LInvoiceValues& v) {
         // The ship-to address is needed only when it differs from the billing address. Blanks and
         // line ends alone count as no address.
         v.sameAsBilling = false;
         v.shipToAddress.AssignText(" \r\n");
       },
       kInvoiceControlShipTo, "Please enter a valid shipping address.", ""},
      {"a line amount beyond the ledger",
       [](LInvoiceValues& v) {
         // Quantity and price each pass their own limit; the product does not. It is about 1e20
         // before cents are counted, while a signed 64-bit amount ends near 9.2e18, so the check
         // has to come before the multiplication can overflow.
         v.lines[0].quantity = "999999999";
         v.lines[0].unitPrice = "99999999999";
       },
       kInvoiceControlLines, "The amounts of the invoice are too large.", ""},
  };
  const std::string ledgerBefore = LTestReadFile(m_business + "/Ledger");  // no ledger folder yet
  for (const InvoiceRecordingRefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    LInvoiceValues values = Values({InvoiceRecordingLine("2", "WIDGET", "Widget", "10.00")});
    c.change(values);
    LInvoiceResult result;
    // No answers are given, so a wrong value must be refused before any question is asked.
    const LOperationOutcome outcome = RecordInvoice(m_profile, values, LAnswers(), result);
    ASSERT_TRUE(outcome.IsRefused()) << outcome.message.c_str();
    EXPECT_EQ(outcome.control, c.control);
    EXPECT_STREQ(outcome.message.c_str(), c.message);
    EXPECT_STREQ(outcome.title.c_str(), c.heading);
  }
  EXPECT_EQ(InvoiceCount(), 0u);
  EXPECT_EQ(CustomerBalance("Acme"), 0);
  EXPECT_EQ(Stock("WIDGET"), 10);
  // Nothing in the fixture posts, so a ledger folder would mean that one of the refused recordings
  // had got as far as posting.
  EXPECT_FALSE(LTestIsFolder(m_business + "/Ledger"));
}

TEST_F(InvoiceRecordingTest, ClosedPeriodsAndUnknownCustomersAreHandledBeforeWriting) {
  // A date before the closed-to date is refused.
  WriteMisc(m_business, "Company", "ClosedToDateEnabled=1&ClosedToDate=2030-01-01");
  // The values carry today's date, so this part needs today to lie before the closed-to date
  // written above.
  LInvoiceValues values = Values({InvoiceRecordingLine("1", "", "Labour", "10.00")});
  LInvoiceResult result;
  LOperationOutcome outcome = RecordInvoice(m_profile, values, LAnswers(), result);
  ASSERT_TRUE(outcome.IsRefused()) << outcome.message.c_str();
  EXPECT_EQ(std::string(outcome.title.c_str()), "Invalid Date");
  // Opens the period again; the same values are then recorded with another customer and number.
  WriteMisc(m_business, "Company", "");

  // A customer of a name that has none is made with the invoice; a typed number is kept and the
  // counter follows it.
  values.customer = "New Buyer";
  values.useNextNumber = false;
  values.typedNumber = "1500";
  outcome = RecordInvoice(m_profile, values, LAnswers(), result);
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  EXPECT_STREQ(result.number.c_str(), "1500");
  // 10.00 and 8.25 % tax of 0.825, rounded to 0.83. Any figure other than -1 also shows that the
  // customer now exists.
  EXPECT_EQ(CustomerBalance("New Buyer"), 1083);
  values.typedNumber = "1500";
  outcome = RecordInvoice(m_profile, values, LAnswers(), result);
  // The same typed number a second time is a clash, not a request to record invoice 1500 again;
  // changing a recorded invoice goes through LoadInvoiceValues.
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_STREQ(outcome.message.c_str(),
               "The number you have entered conflicts with an existing invoice. Please enter a different number.");
}

// ---- Questions, each answered yes and no.

TEST_F(InvoiceRecordingTest, TheStockWarningAsksAndNoRecordsNothing) {
  SetOption("WarnAboutQty", "1");
  // 8 of 10 leaves 2, below the warning quantity 3.
  const LInvoiceValues values = Values({InvoiceRecordingLine("8", "WIDGET", "Widget", "10.00")});
  LInvoiceResult result;
  LAnswers answers;
  LOperationOutcome outcome = RecordInvoice(m_profile, values, answers, result);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kInvoiceStockWarning);
  EXPECT_STREQ(outcome.message.c_str(),
               "Some Items in your invoice have stock levels below warning quantity.  Do you want to continue?");
  EXPECT_STREQ(outcome.yesButton.c_str(), "Continue");
  // No to this question is an end of its own kind, kCancelled: the user chose to stop, so it is
  // neither a refusal nor a failure.
  answers.Set(LQuestion::kInvoiceStockWarning, false);
  EXPECT_EQ(RecordInvoice(m_profile, values, answers, result).kind, LOutcomeKind::kCancelled);
  EXPECT_EQ(InvoiceCount(), 0u);
  answers.Set(LQuestion::kInvoiceStockWarning, true);
  ASSERT_TRUE(RecordInvoice(m_profile, values, answers, result).IsSaved());
  EXPECT_EQ(Stock("WIDGET"), 2);

  // More than is in stock is refused outright, with what is left.
  outcome = RecordInvoice(m_profile, Values({InvoiceRecordingLine("3", "WIDGET", "Widget", "10.00")}), answers, result);
  // The answers still say yes to the stock warning, and 2 are left. The yes covers going below the
  // warning quantity, not selling more than there is.
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_STREQ(outcome.message.c_str(),
               "Managed item quantity is greater than current inventory quantity.\nWIDGET [Widget] 2.00 unit(s) left");
}

TEST_F(InvoiceRecordingTest, OpenCreditNotesAndPaymentsAreAppliedOnlyWhenAnsweredYes) {
  // A credit note of 30.00 and a payment of 100.00, neither applied.
  LDataRecord note;
  note.Bind(m_profile.m_creditNotes->Folder(), "CN1");
  note.SetString("Customer", "Acme");
  note.SetInt64("Total", 3000);
  // Empty lists of invoices and amounts make the whole 30.00 of the note open to be applied. The
  // payment below has no list at all and counts as open too.
  note.SetString("InvoiceNumbers", "");
  note.SetString("InvoiceAmounts", "");
  ASSERT_TRUE(note.Commit());
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  LDataRecord payment;
  payment.Bind(payments.c_str(), "R1");
  payment.SetString("Customer", "Acme");
  payment.SetInt64("Amount", 10000);
  ASSERT_TRUE(payment.Commit());

  // 5 x 10.00 + 8.25 % = 54.13.
  const LInvoiceValues values = Values({InvoiceRecordingLine("5", "", "Labour", "10.00")});
  LInvoiceResult result;
  LAnswers answers;
  LOperationOutcome outcome = RecordInvoice(m_profile, values, answers, result);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kInvoiceApplyCredit);
  EXPECT_STREQ(outcome.message.c_str(),
               "Customer has extra credit note(s) totaling amount $30.00. Do you want to apply the note(s) to this "
               "invoice?");
  // The credit note is asked about first. Declining it does not end the recording but leads on to
  // the question about the payment.
  answers.Set(LQuestion::kInvoiceApplyCredit, false);
  outcome = RecordInvoice(m_profile, values, answers, result);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kInvoiceApplyPayments);
  EXPECT_STREQ(outcome.yesButton.c_str(), "Apply Payment");
  EXPECT_EQ(InvoiceCount(), 0u);  // nothing is written while a question is open

  // No to both: the invoice stays unpaid.
  answers.Set(LQuestion::kInvoiceApplyPayments, false);
  ASSERT_TRUE(RecordInvoice(m_profile, values, answers, result).IsSaved());
  // The invoice is saved and both offers stay open, so the next recording can be offered the same
  // note and payment.
  EXPECT_EQ(AmountPaid(result.number.c_str()), 0);

  // Yes to both: the credit note gives 30.00, the payment the remaining 24.13.
  answers.Set(LQuestion::kInvoiceApplyCredit, true);
  answers.Set(LQuestion::kInvoiceApplyPayments, true);
  // The values still ask for the next number, so this is a second invoice of 54.13. The note is
  // used up first, and of the payment's 100.00 just 54.13 - 30.00 = 24.13 is taken.
  ASSERT_TRUE(RecordInvoice(m_profile, values, answers, result).IsSaved());
  EXPECT_EQ(result.creditApplied, 3000);
  EXPECT_EQ(result.paymentsApplied, 2413);
  EXPECT_EQ(AmountPaid(result.number.c_str()), 5413);
  // Loaded again because the object still holds what was committed before the recordings. The
  // payment must now name the second invoice alone, not the one for which it was declined.
  ASSERT_TRUE(payment.Load(payments.c_str(), "R1"));
  LLongString list;
  payment.GetLongString("InvoiceNumber", "", list);
  EXPECT_STREQ(list.c_str(), result.number.c_str());
  ExpectLedgerInvariants();
}

// ---- A recorded invoice recorded again.

TEST_F(InvoiceRecordingTest, ARecordedInvoiceRecordedAgainCountsOnceAndAsksAboutItsPayment) {
  LInvoiceResult recorded;
  ASSERT_TRUE(RecordInvoice(m_profile, Values({InvoiceRecordingLine("2", "WIDGET", "Widget", "10.00")}), LAnswers(), recorded).IsSaved());
  // Points into recorded, so later recordings write their results into another object, again, and
  // leave this one unchanged.
  const char* number = recorded.number.c_str();
  LPayNowValues pay;
  pay.amount = "10.00";
  LInvoiceResult receipt;
  ASSERT_TRUE(RecordInvoicePayment(m_profile, number, pay, receipt).IsSaved());

  // Unchanged lines: stock, Balance and ledger stay as they were.
  LInvoiceValues values;
  // Loading is what makes the next RecordInvoice change this invoice rather than add one: the
  // values keep its number.
  ASSERT_TRUE(LoadInvoiceValues(m_profile, number, values));
  LInvoiceResult again;
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), again).IsSaved());
  EXPECT_STREQ(again.number.c_str(), number);
  EXPECT_EQ(Stock("WIDGET"), 8);
  // The total of 21.65 less the 10.00 paid. Had the second recording added the total again, this
  // would be 21.65 higher.
  EXPECT_EQ(CustomerBalance("Acme"), 2165 - 1000);
  EXPECT_EQ(Posted(number), (LAccountAmounts{{"1210", 2165}, {"2410", -165}, {"4110", -2000}}));

  // A paid invoice whose Total changes asks first; no changes nothing.
  values.lines[0].quantity = "3";  // 30.00 + 2.475 = 32.48
  LAnswers answers;
  LOperationOutcome outcome = RecordInvoice(m_profile, values, answers, again);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kInvoicePaidTotalChange);
  EXPECT_STREQ(outcome.message.c_str(), "This invoice already has a payment.  This action will change the Total.");
  // The same answers object is used from here until it is reset, so the yes given further down
  // also covers the later change to 5.41.
  answers.Set(LQuestion::kInvoicePaidTotalChange, false);
  EXPECT_EQ(RecordInvoice(m_profile, values, answers, again).kind, LOutcomeKind::kCancelled);
  EXPECT_EQ(InvoiceField(number, "Total"), "2165");
  answers.Set(LQuestion::kInvoicePaidTotalChange, true);
  ASSERT_TRUE(RecordInvoice(m_profile, values, answers, again).IsSaved());
  // Only the difference moves: 2 were taken before and 3 are needed now, so one more leaves the
  // stock.
  EXPECT_EQ(Stock("WIDGET"), 7);
  EXPECT_EQ(CustomerBalance("Acme"), 3248 - 1000);
  // The sums under the invoice's reference are those of the new total alone; nothing of the former
  // 21.65 is left in them.
  EXPECT_EQ(Posted(number), (LAccountAmounts{{"1210", 3248}, {"2410", -248}, {"4110", -3000}}));

  // Lowered below what was paid: the payment is trimmed to the new Total.
  values.lines[0].quantity = "1";
  values.lines[0].unitPrice = "5.00";  // 5.00 + 0.4125 = 5.41
  ASSERT_TRUE(RecordInvoice(m_profile, values, answers, again).IsSaved());
  EXPECT_EQ(AmountPaid(number), 541);
  // The payment's full 10.00 still counts for the customer and only 5.41 of it is applied here, so
  // the Balance is 4.59 in the customer's favour.
  EXPECT_EQ(CustomerBalance("Acme"), 541 - 1000);

  // Moved to a name without a customer: asked twice (the payment, then the customer); "create"
  // moves the invoice's Total and takes it off the old customer's payment.
  values.customer = "Bolt";
  // Starts with no answers, so that nothing agreed to earlier can stand in for the questions about
  // the new customer.
  answers = LAnswers();
  outcome = RecordInvoice(m_profile, values, answers, again);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kInvoicePaidCustomerChange);
  answers.Set(LQuestion::kInvoicePaidCustomerChange, true);
  outcome = RecordInvoice(m_profile, values, answers, again);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kInvoiceCustomerName);
  EXPECT_STREQ(outcome.yesButton.c_str(), "Change the name of the customer 'Acme' to 'Bolt'");
  EXPECT_STREQ(outcome.noButton.c_str(), "Create a new customer 'Bolt', leave 'Acme' as it is");
  EXPECT_EQ(CustomerBalance("Bolt"), -1);  // not made while asking
  // No is not a way out of this question: as the button's text says, it picks the second choice, a
  // new customer, and the recording goes on to be saved.
  answers.Set(LQuestion::kInvoiceCustomerName, false);
  ASSERT_TRUE(RecordInvoice(m_profile, values, answers, again).IsSaved());
  // Acme keeps the payment of 10.00 and loses the invoice. The payment stays with Acme, so the
  // invoice, now Bolt's, is wholly unpaid.
  EXPECT_EQ(CustomerBalance("Acme"), -1000);
  EXPECT_EQ(CustomerBalance("Bolt"), 541);
  EXPECT_EQ(AmountPaid(number), 0);
  EXPECT_EQ(InvoiceCount(), 1u);
  ExpectLedgerInvariants();
}

// ---- All or nothing.

TEST_F(InvoiceRecordingTest, APostingThatFailsLeavesTheBusinessAsItWas) {
  // Every account exists when the values are checked, but the books are held by a whole-books
  // job, so the posting cannot be made after the number, Balance and stock have moved.
  LSetBooksLockTimeout(50);
  // Held by the test itself to stand for another job. With the short timeout set above, the
  // posting soon gives up waiting.
  LBooksLock other;
  ASSERT_TRUE(other.Acquire(Data(), LBooksLock::kWholeBooks, 1000));
  LInvoiceResult result;
  const LOperationOutcome outcome =
      RecordInvoice(m_profile, Values({InvoiceRecordingLine("2", "WIDGET", "Widget", "10.00")}), LAnswers(), result);
  // The lock and the usual waiting time are put back before the first ASSERT, so a failure here
  // cannot hold up the ledger checks or the tests that follow.
  other.Release();
  LSetBooksLockTimeout(10000);
  ASSERT_EQ(outcome.kind, LOutcomeKind::kFailed);
  // The message warns that the invoice number may be gone although Balance and stock are put back,
  // so a gap in the numbers is an accepted result of a failed posting.
  EXPECT_NE(std::string(outcome.message.c_str()).find("may have been used up"), std::string::npos);
  EXPECT_EQ(InvoiceCount(), 0u);
  EXPECT_EQ(CustomerBalance("Acme"), 0);
  EXPECT_EQ(Stock("WIDGET"), 10);
  ExpectLedgerInvariants();
}

// ---- Drafts, templates, placeholders.

TEST_F(InvoiceRecordingTest, ADraftIsSavedReopenedAndRecorded) {
  LInvoiceValues values = Values({InvoiceRecordingLine("2", "WIDGET", "Widget for %period%", "10.00")});
  // A fixed date, so that the text put in for %period% can be worked out from the same date at the
  // end of the test.
  values.date = "2026-12-01";
  // Three cases in one text: a whole placeholder that is replaced, %% that becomes a single
  // percent sign, and an unknown name that is removed, leaving the blanks on both sides of it.
  values.notes.AssignText("The period %period%, 100%% done, %periodic% gone");
  values.method = LInvoiceRecordMethod::kDraft;
  LInvoiceResult draft;
  ASSERT_TRUE(SaveInvoiceAsDraft(m_profile, values, draft).IsSaved());
  // Drafts are numbered in a series of their own, with a prefix, and so use up no invoice number.
  EXPECT_STREQ(draft.number.c_str(), "DFT1");
  EXPECT_EQ(Stock("WIDGET"), 10);  // a draft takes no stock
  EXPECT_EQ(CustomerBalance("Acme"), 0);

  LInvoiceValues reopened;
  ASSERT_TRUE(LoadInvoiceValues(m_profile, "DFT1", reopened));
  EXPECT_STREQ(reopened.customer.c_str(), "Acme");
  ASSERT_EQ(reopened.lines.size(), 1u);
  EXPECT_STREQ(reopened.lines[0].code.c_str(), "WIDGET");
  EXPECT_STREQ(reopened.lines[0].quantity.c_str(), "2");
  // The loaded values belong to DFT1, so the test asks for a proper invoice number and switches
  // the method from draft to recording.
  reopened.useNextNumber = true;
  reopened.method = LInvoiceRecordMethod::kRecord;
  LInvoiceResult recorded;
  ASSERT_TRUE(RecordInvoice(m_profile, reopened, LAnswers(), recorded).IsSaved());
  // Recording takes the draft away, so it cannot be recorded a second time. Stock and Balance move
  // at this point and not before.
  EXPECT_FALSE(LRecordExists(m_profile.m_draftInvoices->Folder(), "DFT1"));
  EXPECT_EQ(Stock("WIDGET"), 8);
  EXPECT_EQ(CustomerBalance("Acme"), 2165);
  EXPECT_EQ(InvoiceField(recorded.number.c_str(), "IsDraft"), "0");
  // Only whole %period% placeholders were replaced (the draft kept them, recording replaced them).
  LShortString printed;
  FormatPrintedDateForProfile(m_profile, "2026-12-01", printed);
  EXPECT_EQ(InvoiceField(recorded.number.c_str(), "Item1Description"), std::string("Widget for ") + printed.c_str());
  EXPECT_EQ(InvoiceField(recorded.number.c_str(), "Notes"),
            std::string("The period ") + printed.c_str() + ", 100% done,  gone");
}

// Recorded again with an earlier date and then paid in full, the invoice moves its customer's
// oldest due date each time.
TEST_F(InvoiceRecordingTest, RecordingAgainRecomputesTheCustomersOldestDue) {
  // Gives an empty text when the customer cannot be loaded, which equals none of the dates
  // expected below.
  const auto oldestDue = [&] {
    LDataRecord customer;
    LShortString due;
    if (customer.Load(m_profile.m_customers->Folder(), "Acme")) customer.GetString("OldestDue", "", due);
    return std::string(due.c_str());
  };
  // Steps whole days of 86400 seconds from now; a negative number goes back in time.
  const auto dateAfter = [](int days) {
    LShortString text;
    LFormatDate(time(nullptr) + days * 86400, text);
    return std::string(text.c_str());
  };
  LInvoiceValues values = Values({InvoiceRecordingLine("1", "", "Labour", "100.00")});
  LInvoiceResult recorded;
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), recorded).IsSaved());
  EXPECT_EQ(oldestDue(), dateAfter(30));
  ASSERT_TRUE(LoadInvoiceValues(m_profile, recorded.number.c_str(), values));
  // Dated 40 days back and due after 30, the invoice fell due 10 days ago. It is the customer's
  // only invoice, so its due date must also be the oldest one.
  values.date = dateAfter(-40).c_str();
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), recorded).IsSaved());
  EXPECT_EQ(oldestDue(), dateAfter(-10));
}

TEST_F(InvoiceRecordingTest, ARecurringTemplateKeepsItsPlaceholdersAndTheRecordedInvoice) {
  LInvoiceValues values = Values({InvoiceRecordingLine("1", "", "Rent for %period%", "500.00")});
  LInvoiceResult recorded;
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), recorded).IsSaved());
  LInvoiceValues again;
  ASSERT_TRUE(LoadInvoiceValues(m_profile, recorded.number.c_str(), again));
  // Recording replaced the placeholder in the invoice, so the text is typed again before the
  // template is saved. A template has to keep it, as each later invoice fills in its own period.
  again.lines[0].description.AssignText("Rent for %period%");
  LInvoiceResult templ;
  ASSERT_TRUE(SaveInvoiceAsRecurring(m_profile, again, LAnswers(), templ).IsSaved());
  EXPECT_STREQ(templ.number.c_str(), "RCR1");
  LInvoiceRecord schedule;
  ASSERT_TRUE(schedule.Load(m_profile.m_recurringInvoices->Folder(), "RCR1"));
  LLongString text;
  schedule.GetLongString("Item1Description", "", text);
  EXPECT_STREQ(text.c_str(), "Rent for %period%");
  // The default -1 tells a missing field from a written 0: the template must carry the amount
  // itself.
  EXPECT_EQ(schedule.GetInt64("AmountPaid", -1), 0);
  schedule.GetLongString("RecurLast", "", text);
  EXPECT_EQ(std::string(text.c_str()), InvoiceRecordingToday());
  schedule.GetLongString("JournalTxnRef", "", text);
  // The template holds the ledger reference of the invoice it was made from, although saving it
  // adds no invoice.
  EXPECT_EQ(std::string(text.c_str()), InvoiceField(recorded.number.c_str(), "JournalTxnRef"));
  EXPECT_EQ(InvoiceCount(), 1u);
}

// ---- Stored rates against the business's current rates.

TEST_F(InvoiceRecordingTest, ChangedTaxRatesAreSeenOnRecordedInvoicesOnly) {
  LInvoiceValues values = Values({InvoiceRecordingLine("1", "", "Labour", "10.00"), InvoiceRecordingLine("1", "", "Tins", "4.00", "Reduced")});
  LInvoiceResult plain, exempt;
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), plain).IsSaved());
  values.taxExempt = true;
  // The same lines without tax become a second invoice, as the values still ask for the next
  // number.
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), exempt).IsSaved());
  // Reads the invoice anew at each call and sets it against the rates on file at that moment; the
  // invoice itself is not touched.
  auto changed = [&](const char* number) {
    LInvoiceRecord invoice;
    EXPECT_TRUE(invoice.ReadForLookup(m_profile.m_invoices->Folder(), number));
    return HaveInvoiceTaxRatesChanged(m_profile, invoice);
  };
  // Kept in a variable of its own because the table below holds just a pointer to its text.
  const std::string inclusive = std::string(kTaxRecord) + "&TaxInclusive=1";
  const struct {
    const char* name;
    const char* taxRecord;
    bool plainChanged;
  } cases[] = {
      {"the rates it was recorded with", kTaxRecord, false},
      {"the reduced rate raised", "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
                                  "&TaxName2=Reduced&TaxRate2=6.000000%2F0.000000%2F0", true},
      {"another default rate", "TaxSystem=2&DefaultRate=2&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
                               "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0", true},
      {"prices now include the tax", inclusive.c_str(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMisc(m_business, "Tax", c.taxRecord);
    EXPECT_EQ(changed(plain.number.c_str()), c.plainChanged);
    // An exempt invoice used none of the rates, so no change of them can make it out of date.
    EXPECT_FALSE(changed(exempt.number.c_str()));
  }
  // An older invoice whose lines name rate numbers never counts as changed.
  LInvoiceRecord older;
  ASSERT_TRUE(older.Load(m_profile.m_invoices->Folder(), plain.number.c_str()));
  // The rates on file are still those of the last case, under which this invoice has just counted
  // as changed. The turn to false therefore comes from the rate number in the line alone.
  older.SetString("Item1TaxRate", "2");
  ASSERT_TRUE(older.Commit());
  EXPECT_FALSE(changed(plain.number.c_str()));
}

// ---- Invoices made from sales orders.

TEST_F(InvoiceRecordingTest, AnInvoiceFromTwoOrdersJoinsThemAndGivesTheOrdersStockBack) {
  AddCustomer("Bolt");
  LShortString orders;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(orders, "Orders"));
  // Notes gets the customer's name, so a test can tell from the notes which order the header was
  // taken from.
  auto order = [&](const char* number, const char* customer, const char* po, const char* qty) {
    LDataRecord record;
    record.Bind(orders.c_str(), number);
    record.SetString("Customer", customer);
    record.SetString("CustomerPO", po);
    record.SetString("Notes", customer);
    record.SetString("ItemCount", "1");
    record.SetString("Item1Code", "WIDGET");
    record.SetString("Item1Description", "Widget");
    record.SetString("Item1Qty", qty);
    record.SetString("Item1UnitValue", "1000");
    ASSERT_TRUE(record.Commit());
  };
  order("SO1", "Acme", "PO-A", "1");
  order("SO2", "Bolt", "PO-B", "2");
  // The orders' stock was taken when they were recorded.
  LShortString items;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord item;
  ASSERT_TRUE(item.Load(items.c_str(), "WIDGET"));
  // 10 less the 1 and 2 of the orders. The order records are written directly here and move no
  // stock, so the test does it for them.
  item.SetString("Quantity", "7");
  ASSERT_TRUE(item.Commit());

  LInvoiceValues values = Values({});
  // False when none of the numbers leads to an order; one unknown number among known ones is
  // passed over, as the next line shows.
  EXPECT_FALSE(FillInvoiceValuesFromOrders(m_profile, "NOPE", "", false, values));
  ASSERT_TRUE(FillInvoiceValuesFromOrders(m_profile, "SO1, NOPE, SO2", "", false, values));
  // With several orders and no preset customer the last one found gives customer, notes and source
  // order, while the purchase order numbers are joined. The Acme that Values filled in is
  // overwritten.
  EXPECT_STREQ(values.customer.c_str(), "Bolt");
  EXPECT_STREQ(values.customerPO.c_str(), "PO-A, PO-B");
  EXPECT_STREQ(values.notes.c_str(), "Bolt");
  EXPECT_STREQ(values.sourceOrder.c_str(), "SO2");
  ASSERT_EQ(values.lines.size(), 2u);
  EXPECT_STREQ(values.lines[1].quantity.c_str(), "2");

  // With a preset customer the header stops at that customer's order; the lines still come.
  LInvoiceValues preset = Values({});
  ASSERT_TRUE(FillInvoiceValuesFromOrders(m_profile, "SO1,SO2", "Acme", false, preset));
  EXPECT_STREQ(preset.customer.c_str(), "Acme");
  EXPECT_STREQ(preset.sourceOrder.c_str(), "SO1");
  // Bolt's line is there as well: the preset customer limits the header and not the goods.
  EXPECT_EQ(preset.lines.size(), 2u);

  LInvoiceResult result;
  ASSERT_TRUE(RecordInvoice(m_profile, values, LAnswers(), result).IsSaved());
  LOrderRecord recorded;
  ASSERT_TRUE(recorded.Load(orders.c_str(), "SO2"));
  EXPECT_EQ(recorded.GetInt("Status", 0), 1);
  // The invoice's 3 taken, the source order's (SO2) 2 given back.
  EXPECT_EQ(Stock("WIDGET"), 6);
  EXPECT_EQ(InvoiceField(result.number.c_str(), "OrderNumber"), "SO2");
}

// ---- Pay now and the output marks.

TEST_F(InvoiceRecordingTest, PayNowPostsAReceiptAndMarksOnlyWhatWasOutput) {
  LInvoiceResult recorded;
  ASSERT_TRUE(RecordInvoice(m_profile, Values({InvoiceRecordingLine("1", "", "Labour", "100.00")}), LAnswers(), recorded).IsSaved());
  LPayNowValues pay;
  pay.amount = "-1";
  LInvoiceResult receipt;
  EXPECT_TRUE(RecordInvoicePayment(m_profile, recorded.number.c_str(), pay, receipt).IsRefused());
  pay.amount = "50.00";
  pay.cheque = true;
  // The blanks around the number are there on purpose; the payment must hold it without them.
  pay.chequeNumber = " 812 ";
  ASSERT_TRUE(RecordInvoicePayment(m_profile, recorded.number.c_str(), pay, receipt).IsSaved());
  EXPECT_EQ(AmountPaid(recorded.number.c_str()), 5000);
  // 100.00 and 8.25 tax, less the 50.00 received. The refused payment of -1 has left no trace in
  // it.
  EXPECT_EQ(CustomerBalance("Acme"), 10825 - 5000);
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  LDataRecord payment;
  // For a payment the result's number is the key of the payment record, not that of the invoice.
  ASSERT_TRUE(payment.Load(payments.c_str(), receipt.number.c_str()));
  LShortString text;
  payment.GetString("PayRefNumber", "", text);
  EXPECT_STREQ(text.c_str(), "812");
  payment.GetString("Date", "", text);
  // No date was given with the payment, so it takes today's.
  EXPECT_EQ(std::string(text.c_str()), InvoiceRecordingToday());
  ExpectLedgerInvariants();

  // A print that fails writes its log line but no printed mark; one that succeeds sets it.
  static bool printed = false;
  LInvoiceOutputHooks hooks;
  // The lambda captures nothing, which is why the flag it reads is static. It lets the test choose
  // whether printing works, with no printer involved.
  hooks.print = [](LProfile&, const char*) { return printed; };
  SetInvoiceOutputHooks(hooks);
  LShortString error;
  EXPECT_FALSE(RunInvoiceOutput(m_profile, recorded.number.c_str(), LInvoiceRecordMethod::kPrint, error));
  // The log gets its line either way, but the mark must tell that the customer's copy really came
  // out, so a failed print leaves the field absent rather than 0.
  EXPECT_EQ(InvoiceField(recorded.number.c_str(), "InvoiceWasPrinted"), "<none>");
  EXPECT_NE(InvoiceField(recorded.number.c_str(), "InvLog").find("printing failed."), std::string::npos);
  printed = true;
  EXPECT_TRUE(RunInvoiceOutput(m_profile, recorded.number.c_str(), LInvoiceRecordMethod::kPrint, error));
  EXPECT_EQ(InvoiceField(recorded.number.c_str(), "InvoiceWasPrinted"), "1");
  // The hooks are not part of the fixture, so they are set back by hand; otherwise later tests
  // would print through this lambda.
  SetInvoiceOutputHooks(LInvoiceOutputHooks());
}

// ---- Two processes recording for one customer and one item.

TEST_F(InvoiceRecordingTest, TwoProcessesRecordingAtOnceShareNoNumberAndLoseNoUpdate) {
  // Invoices recorded by each process. One process sells 1 WIDGET at a time and the other 2, so a
  // lost update would show in the sums below.
  constexpr int kEach = 24;
  ASSERT_TRUE(LTestRecordInvoicesFromTwoProcesses(m_profile, m_business, kEach));
  EXPECT_EQ(InvoiceCount(), size_t(2 * kEach));  // distinct numbers: no invoice file was shared
  // The expected stock starts from 100, not from the fixture's 10, because 24 x 3 = 72 units are
  // sold. 28 must be left.
  EXPECT_EQ(Stock("WIDGET"), 100 - kEach * (1 + 2));
  // 1 x 10.00 + 0.83 tax and 2 x 10.00 + 1.65 tax.
  EXPECT_EQ(CustomerBalance("Acme"), kEach * (1083 + 2165));
  ExpectLedgerInvariants();
}

// A recording reads each item, account and setting once and serves its later look-ups from that
// reading: what another process changed before it, and what it changed itself, must still count.
TEST_F(InvoiceRecordingTest, ARecordingSeesWhatAnotherProcessChangedBeforeItAndWhatItChangedItself) {
  // Run first so that this process has already read the item and the rates once; a reading kept
  // beyond its recording would show up in the steps that follow.
  const LInvoiceResult first = RecordAnsweringYes(Values({InvoiceRecordingLine("1", "WIDGET", "Widget", "10.00")}));
  EXPECT_EQ(first.total, 1083);
  EXPECT_EQ(Stock("WIDGET"), 9);

  LShortString items, misc;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
  ASSERT_TRUE(LOpenMiscTable(m_profile, misc));
  LTestWriteFile(m_business + "/go", "");
  // The peer sets the field to 0.
  auto peerClears = [](const char* table, const char* key, const char* field) {
    // The peer has ended when this returns, so the change is on file before the next recording
    // starts.
    ASSERT_EQ(LTestRun({LTestHelperPath("record_store_peer"), "set", table, key, field, "1"}), 0);
  };
  peerClears(items.c_str(), "WIDGET", "ManageInventory");
  const LInvoiceResult unmanaged = RecordAnsweringYes(Values({InvoiceRecordingLine("1", "WIDGET", "Widget", "10.00")}));
  EXPECT_EQ(unmanaged.total, 1083);
  EXPECT_EQ(Stock("WIDGET"), 9);  // no longer counted
  peerClears(misc.c_str(), "Tax", "DefaultRate");
  const LInvoiceResult untaxed = RecordAnsweringYes(Values({InvoiceRecordingLine("1", "WIDGET", "Widget", "10.00")}));
  // With DefaultRate at 0 a line taxed "Default" carries no tax: 10.00 instead of 10.83.
  EXPECT_EQ(untaxed.total, 1000);
  EXPECT_EQ(Posted(untaxed.number.c_str()), (LAccountAmounts{{"1210", 1000}, {"4110", -1000}}));

  // The first discounted line shows the discount column, which the recording's own totals and
  // posting then read: the discount counts although its checks read the column hidden.
  const LInvoiceResult discounted = RecordAnsweringYes(Values({InvoiceRecordingLine("2", "", "Labour", "10.00", "None", "10")}));
  // 2 x 10.00 less 10 %. A total of 2000 would mean that the discount column was still taken as
  // hidden.
  EXPECT_EQ(discounted.total, 1800);
  EXPECT_EQ(Posted(discounted.number.c_str()), (LAccountAmounts{{"1210", 1800}, {"4110", -1800}}));
  ExpectLedgerInvariants();
}

// A recording killed at any rename or link of its record files leaves books that the balance
// rebuild makes right: every record whole, the invoice and its ledger reference behind their
// counters, the customer's Balance and the item's stock moved by no more than the invoices on file.
TEST_F(InvoiceRecordingTest, ARecordingKilledAtAnyRenameLeavesWhatRecoveryAccepts) {
  // Copied once before the first round. Each round puts this copy back in place of the business,
  // so no kill starts from what an earlier one left behind.
  const std::string pristine = PathOf("pristine");
  ASSERT_EQ(LTestRun({"cp", "-a", m_business, pristine}), 0);
  bool finished = false;
  // Each round lets the recorder get one rename or link further, until it ends by itself before
  // the kill. The bound of 100 just keeps the loop from running on.
  for (int killAt = 1; killAt < 100 && !finished; ++killAt) {
    SCOPED_TRACE("killed at rename or link " + std::to_string(killAt));
    LTestRemoveTree(m_business);
    ASSERT_EQ(LTestRun({"cp", "-a", pristine, m_business}), 0);
    // The folder was just replaced, so the file has to be written again in each round before the
    // helper starts.
    LTestWriteFile(m_business + "/go", "");
    const int status = LTestRun({LTestHelperPath("invoice_values_recorder"), m_business, "Acme", "WIDGET", "2", "1",
                                 std::to_string(killAt)});
    finished = status == 0;
    if (!finished) {
      // -1 is how a killed process shows here. Any other status would mean that the recorder
      // stopped by itself with an error, which must not pass as a kill.
      ASSERT_EQ(status, -1);
    }

    // Opened afresh on what the killed process left, as the next start of the program would do.
    LProfile profile;
    ASSERT_TRUE(profile.Open(m_business.c_str()));
    LExpectWholeRecords(m_business, {"Invoices", "Customers", "Misc", "Accounts", "Items"});
    int64_t owed = 0;
    size_t invoices = 0;
    LInvoiceRecord invoice;
    for (LDataRecordIterator scan(profile.m_invoices->Folder(), &invoice); invoice.IsBound(); scan.Next(&invoice)) {
      // The counter must already be past each invoice on file, or the next recording would be
      // given a number that is in use.
      EXPECT_LT(std::stoll(invoice.Key()), LTestMiscNumber(m_business, "Invoice", "Number")) << invoice.Key();
      owed += invoice.GetInt64("Total", 0);
      ++invoices;
    }
    const int64_t moved = CustomerBalance("Acme");
    EXPECT_GE(moved, 0);
    // The Balance may lag behind the invoices on file but not run ahead of them: being killed
    // between the two leaves too little moved, never a sum with no invoice to explain it.
    EXPECT_LE(moved, owed);
    // Each invoice on file accounts for 2 units at most, so with none on file the stock must still
    // be 10.
    EXPECT_GE(Stock("WIDGET"), 10 - 2.0 * double(invoices));
    EXPECT_LE(Stock("WIDGET"), 10);
    LExpectBooksRecover(m_business);
    if (finished) {
      // The round that was not killed has to meet the exact figures, while the killed ones are
      // held to bounds.
      EXPECT_EQ(invoices, 1u);
      EXPECT_EQ(moved, owed);
      EXPECT_EQ(Stock("WIDGET"), 8);
    }
  }
  // Fails if the recorder was still being killed in the last round, as the loop would then have
  // ended without testing a full recording.
  EXPECT_TRUE(finished);
}

// The lines before the empty ones at the end: for the sales documents' checks a line with neither
// code nor description is empty, blanks in the code not counting; for the credit note and cash
// sale windows only a line with nothing typed in code, description, quantity or price is.
TEST(InvoiceLineCountTest, EachCountDropsOnlyTheEmptyLinesAtTheEndByItsOwnRule) {
  struct Case {
    const char* what;
    std::vector<LInvoiceLine> lines;
    // The count by the sales documents' rule and the count by the rule of the credit note and cash
    // sale windows. They differ for a last line with blanks in the code, or with just a quantity
    // and a price: 1 against 2.
    size_t trimmed, typed;
  };
  const Case cases[] = {
      {"no lines", {}, 0, 0},
      {"blank lines after a described one",
       {InvoiceRecordingLine("1", "", "Nails", "2"), InvoiceRecordingLine("", "", "", ""), InvoiceRecordingLine("", "", "", "")}, 1, 1},
      {"a code of blanks", {InvoiceRecordingLine("1", "WIDGET", "", "2"), InvoiceRecordingLine("", "  ", "", "")}, 1, 2},
      {"a quantity and price alone", {InvoiceRecordingLine("1", "WIDGET", "", ""), InvoiceRecordingLine("2", "", "", "5")}, 1, 2},
      {"an empty line between filled ones",
       {InvoiceRecordingLine("1", "A", "", ""), InvoiceRecordingLine("", "", "", ""), InvoiceRecordingLine("", "B", "", "")}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both count from the end and stop at the first line that is not empty, so an empty line
    // between filled ones still counts and later lines keep their positions.
    EXPECT_EQ(LTrimmedLineCount(c.lines), c.trimmed);
    EXPECT_EQ(LTypedLineCount(c.lines), c.typed);
  }
}

}  // namespace
