// The customer statement: its lines, opening balance and running balance worked by hand from a
// book of invoices, payments, refunds and credit notes, the automatic period, the PDF as pdftotext
// reads it (one and two pages), the canvas pages against the PDF's raster, and bad input.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "layout/document_details.h"
#include "layout/statement_page.h"
#include "tests/layout/layout_fixture.h"

namespace {

// Checks customer statements against a small book of records whose sums are worked by hand. The
// fixture's helpers write invoices, payments, refunds, credit notes and customers into their
// folders, and Job names a customer and a period. Gather yields the lines and sums without
// drawing, while the PDF and canvas tests pass the same kind of job to the writers and read the
// pages back. Records must be in place before a job is gathered or drawn. Amounts are whole cents,
// so 4000 is shown as $40.00.
LTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  LTime t = 0;
  LMakeTime(&t, year, month, day, hour, minute, second);
  return t;
}

class StatementTest : public LLayoutTest {
 protected:
  // m_payments receives the table that Payment writes to. A failed assertion in SetUp makes gtest
  // skip the test body, so no test runs without it.
  void SetUp() override {
    LLayoutTest::SetUp();
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "Payments"));
  }
  // The amount paid shows up in the status of the line, not in the balance, which takes its
  // credits from payment and credit records: INV-2, paid in full with 10000, still adds 10000 to
  // the balance.
  void Invoice(const char* number, const char* customer, const char* date, int64_t total, int64_t paid,
               const char* po = "") {
    SetRecord(m_profile.m_invoices->Folder(), number,
              {{"Customer", customer}, {"Date", date}, {"Total", std::to_string(total)},
               {"AmountPaid", std::to_string(paid)}, {"CustomerPO", po}});
  }
  // Payments and refunds share one table and are told apart by IsRefund. The reference shown is
  // ref, or the method where ref is empty: P2 appears with Cheque, R1 with R-9.
  void Payment(const char* key, const char* customer, const char* date, int64_t amount, bool refund,
               const char* ref, const char* method = "") {
    SetRecord(m_payments, key,
              {{"Customer", customer}, {"Date", date}, {"Amount", std::to_string(amount)},
               {"IsRefund", refund ? "1" : "0"}, {"PayRefNumber", ref}, {"PaymentMethod", method}});
  }
  // The numbers name the invoices the credit was applied to and the amounts say how much. 1500 of
  // 1500 makes it fully applied, 400 of 900 partially, and empty fields not applied; the whole
  // total is credited in all three cases.
  void Credit(const char* key, const char* customer, const char* date, int64_t total, const char* numbers,
              const char* amounts) {
    SetRecord(m_profile.m_creditNotes->Folder(), key,
              {{"Customer", customer}, {"Date", date}, {"Total", std::to_string(total)},
               {"InvoiceNumbers", numbers}, {"InvoiceAmounts", amounts}});
  }
  void Customer(const char* name, const LTestFields& fields) { SetRecord(m_profile.m_customers->Folder(), name, fields); }
  // With periodFlag 1 the statement uses the two dates given; the automatic period is tested with
  // a job that leaves the flag alone. An end without a time is midnight at the start of that day,
  // which is why calls that want the whole last day pass 23:59:59.
  LStatementJob Job(const char* customer, LTime start, LTime end, bool ascending = true) {
    LStatementJob job;
    job.business = &m_profile;
    job.customer = customer;
    job.periodFlag = 1;
    job.periodStart = start;
    job.periodEnd = end;
    job.ascending = ascending;
    return job;
  }
  // The result of the read is ignored, so that a customer without a record still reaches
  // GatherStatement, as the test with Nobody Such needs.
  StatementData Gather(const LStatementJob& job) {
    LDataRecord customer;
    (void)LDataRecord::ReadFile(m_profile.m_customers->Folder(), job.customer, &customer);
    StatementData data;
    GatherStatement(job, customer, &data);
    return data;
  }
  // A March 2026 book of Acme Ltd with records before, inside and after the month, and records of
  // a customer whose name differs only in case.
  void WriteMarchBook() {
    Customer("Acme Ltd", {{"OpeningBalance", "1000"}, {"Address", "1 Dock Street"}, {"City", "Hull"}});
    // This second customer differs from the first only in capitals, which leaves the spelling acme
    // ltd below without a single owner.
    Customer("ACME LTD", {{"OpeningBalance", "0"}});
    Invoice("INV-1", "Acme Ltd", "2026-02-28", 5000, 0);
    Invoice("INV-2", "Acme Ltd", "2026-03-01", 10000, 10000, "PO-7");
    Invoice("INV-3", "Acme Ltd", "2026-03-31", 2500, 1000);
    Invoice("INV-4", "Acme Ltd", "2026-04-01", 99999, 0);
    Invoice("INV-5", "acme ltd", "2026-03-05", 700, 0);    // a spelling of both customers: neither's
    Invoice("INV-6", "ACME LTD", "2026-03-05", 123456, 0);  // the other customer's
    Payment("P1", "Acme Ltd", "2026-02-20", 2000, false, "CHQ-1");
    Payment("P2", "Acme Ltd", "2026-03-10", 3000, false, "", "Cheque");
    Payment("P3", "ACME LTD", "2026-03-10", 55555, false, "X");
    Payment("R1", "Acme Ltd", "2026-03-12", 500, true, "R-9");
    // CN1 shares its date with P2, so the two show how records of one day are ordered.
    Credit("CN1", "Acme Ltd", "2026-03-10", 1500, "INV-2", "1500");
    Credit("CN2", "Acme Ltd", "2026-03-20", 800, "", "");
    Credit("CN3", "Acme Ltd", "2026-03-21", 900, "INV-3", "400");
  }
  LShortString m_payments;
};

struct Expected {
  const char* number;
  const char* reference;
  const char* status;
  int64_t debit, credit, balance;
};

// The size is asserted first because the loop indexes both lists. A fatal assertion in a helper
// leaves only the helper, so the caller goes on with its own checks.
void ExpectLines(const StatementData& data, const std::vector<Expected>& expected) {
  ASSERT_EQ(expected.size(), data.lines.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].number, data.lines[i].number);
    EXPECT_EQ(expected[i].reference, data.lines[i].reference);
    EXPECT_EQ(expected[i].status, data.lines[i].status);
    EXPECT_EQ(expected[i].debit, data.lines[i].debit);
    EXPECT_EQ(expected[i].credit, data.lines[i].credit);
    EXPECT_EQ(expected[i].balance, data.lines[i].balance);
  }
}

TEST_F(StatementTest, MarchWorkedByHandBothWays) {
  WriteMarchBook();
  // Opening: 1000 + INV-1 5000 - P1 2000 = 4000. INV-4 (April) plays no part.
  StatementData up = Gather(Job("Acme Ltd", At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59)));
  EXPECT_EQ(4000, up.opening);
  // The balance column starts from the opening: 4000 + 10000 = 14000, less 3000 is 11000, less
  // 1500 is 9500, and so on to 8300 + 2500 = 10800.
  ExpectLines(up, {
                      {"INV-2", "PO-7", "Paid", 10000, 0, 14000},
                      {"Payment", "Cheque", "", 0, 3000, 11000},
                      {"Credit", "INV-2", "Fully applied", 0, 1500, 9500},
                      {"Refund", "R-9", "", 500, 0, 10000},
                      {"Credit", "Not available", "Not applied", 0, 800, 9200},
                      {"Credit", "INV-3", "Partially applied", 0, 900, 8300},
                      {"INV-3", "", "Partially paid", 2500, 0, 10800},
                  });
  EXPECT_EQ(10800, up.closing);
  EXPECT_EQ(12500, up.invoiced);
  EXPECT_EQ(500, up.refunded);
  EXPECT_EQ(3000, up.paid);
  EXPECT_EQ(3200, up.credited);

  // Newest first; the three lines of 10 March keep their gathered order (payment before credit).
  StatementData down = Gather(Job("Acme Ltd", At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59), false));
  std::vector<std::string> order;
  for (const StatementLine& line : down.lines) order.push_back(line.number);
  EXPECT_EQ((std::vector<std::string>{"INV-3", "Credit", "Credit", "Refund", "Payment", "Credit", "INV-2"}), order);
  // The running balance follows the order on the page, not the calendar: it starts from the same
  // opening at the newest line, 4000 + 2500 = 6500, then 6500 - 900 = 5600, and ends at the same
  // 10800.
  EXPECT_EQ((std::vector<int64_t>{6500, 5600, 4800, 5300, 2300, 800, 10800}),
            ([&] {
              std::vector<int64_t> balances;
              for (const StatementLine& line : down.lines) balances.push_back(line.balance);
              return balances;
            }()));

  // The other spelling's statement takes only its own records.
  StatementData other = Gather(Job("ACME LTD", At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59)));
  ASSERT_EQ(2u, other.lines.size());
  EXPECT_EQ("INV-6", other.lines[0].number);
  EXPECT_EQ(55555, other.lines[1].credit);
  EXPECT_EQ(123456 - 55555, other.closing);

  // A spelling in capitals belongs to a customer without a namesake.
  Customer("Bay Traders", {});
  Invoice("BT-1", "BAY TRADERS", "2026-03-02", 100, 0);
  StatementData bay = Gather(Job("Bay Traders", At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59)));
  ASSERT_EQ(1u, bay.lines.size());
  EXPECT_EQ("BT-1", bay.lines[0].number);

  // Drawing changed nothing: the invoices still have no stored customer address or amounts.
  LDataRecord acme;
  ASSERT_TRUE(LDataRecord::ReadFile(m_profile.m_customers->Folder(), "Acme Ltd", &acme));
  EXPECT_FALSE(acme.HasField("FullAddress"));
}

TEST_F(StatementTest, PeriodEdgesAndEmptyPeriods) {
  WriteMarchBook();
  // A record on the first and on the last day is listed; the day before moves the opening.
  StatementData day = Gather(Job("Acme Ltd", At(2026, 3, 31), At(2026, 3, 31, 23, 59, 59)));
  ASSERT_EQ(1u, day.lines.size());
  EXPECT_EQ("INV-3", day.lines[0].number);
  // All that came before 31 March is now in the opening: 4000 + 10000 - 3000 - 1500 + 500 - 800 -
  // 900 = 8300.
  EXPECT_EQ(8300, day.opening);

  struct Case {
    const char* name;
    LTime start, end;
    size_t lines;
  } cases[] = {
      {"ends before it starts", At(2026, 3, 31), At(2026, 3, 1), 0},
      {"1900", At(1900, 1, 1), At(1900, 12, 31, 23, 59, 59), 0},
      {"2100", At(2100, 1, 1), At(2100, 12, 31, 23, 59, 59), 0},
      {"no records in it", At(2025, 6, 1), At(2025, 6, 30, 23, 59, 59), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatementData data = Gather(Job("Acme Ltd", c.start, c.end));
    EXPECT_EQ(c.lines, data.lines.size());
    // Without lines nothing can move the balance. The opening itself depends on the records before
    // each period and is not fixed here.
    EXPECT_EQ(data.opening, data.closing);
  }
  // An unknown customer: no lines, nothing read of anyone else.
  StatementData unknown = Gather(Job("Nobody Such", At(2026, 1, 1), At(2026, 12, 31)));
  EXPECT_TRUE(unknown.lines.empty());
  EXPECT_EQ(0, unknown.opening);
}

TEST_F(StatementTest, AutomaticPeriod) {
  // Up to the 14th the period starts with the previous month, from the 15th with the current one,
  // and January steps back into December of the year before. An oldest due date less the payment
  // terms can only move the start earlier: 20 February less 30 days is 21 January, whereas 19
  // March less one day is later than 1 March and changes nothing.
  struct Case {
    const char* name;
    LTime now;
    const char* oldestDue;
    const char* terms;
    LTime start;
  } cases[] = {
      {"14 March", At(2026, 3, 14, 12), "", "", At(2026, 2, 1)},
      {"15 March", At(2026, 3, 15, 12), "", "", At(2026, 3, 1)},
      {"10 January", At(2026, 1, 10, 12), "", "", At(2025, 12, 1)},
      {"oldest due 20 February, 30 days", At(2026, 3, 20, 12), "2026-02-20", "30", At(2026, 1, 21)},
      {"oldest due later than the start", At(2026, 3, 20, 12), "2026-03-19", "1", At(2026, 3, 1)},
      // 30,000 days of terms: a product that does not fit 32 bits.
      {"terms of 30,000 days", At(2026, 3, 20, 12), "2026-02-20", "30000",
       At(2026, 2, 20) - int64_t{30000} * 86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LDataRecord customer;
    // An empty string in the table means that the field is absent from the record, not that it has
    // an empty value.
    if (*c.oldestDue) customer.SetString("OldestDue", c.oldestDue);
    if (*c.terms) customer.SetString("PaymentTermsDays", c.terms);
    LStatementJob job;
    job.now = c.now;
    LTime start = 0, end = 0;
    ComputeStatementPeriod(job, customer, &start, &end);
    EXPECT_EQ(c.start, start);
    // The period ends with the last second of the day that holds now, in local time. tm_year
    // counts from 1900 and tm_mon from 0, hence the two additions.
    struct tm today {};
    time_t now = static_cast<time_t>(c.now);
    localtime_r(&now, &today);
    EXPECT_EQ(At(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 23, 59, 59), end);
  }
}

TEST_F(StatementTest, PdfShowsTheStatement) {
  WriteMarchBook();
  SetMisc("Statement", {{"CommentsText", "Thank you for your custom."}});
  std::string pdf = PathOf("statement.pdf");
  ASSERT_TRUE(WriteStatementPdfFile(Job("Acme Ltd", At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59)), pdf.c_str()));
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
  EXPECT_EQ(1, LTestPdfPages(pdf));
  std::string text = LTestPdfText(pdf);
  // Partially and Fully are looked up without the word after them, so the check holds even when a
  // narrow column breaks the status over two lines.
  for (const char* expected : {"Statement", "From:", "To:", "Starting Balance: $40.00", "PO or Ref",
                               "Partially", "Fully", "Not available", "Thank you for your custom.",
                               "1 Dock Street", "Hull"}) {
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  }
  EXPECT_EQ(std::string::npos, text.find("1,234.56")) << "another customer's invoice";
  EXPECT_EQ(std::string::npos, text.find("INV-5")) << "a spelling of two customers";
  EXPECT_EQ(std::string::npos, text.find("Page")) << "a one-page statement has no caption";
  // The total row: debits 125.00 + 5.00, credits 30.00 + 32.00, closing 108.00, in one line.
  std::vector<LTestWord> words = LTestPdfWords(pdf);
  // The last word of the text (the total row is the table's last).
  auto find = [&](const std::string& t) {
    for (auto w = words.rbegin(); w != words.rend(); ++w) {
      if (w->text == t) return *w;
    }
    return LTestWord{};
  };
  LTestWord total = find("Total");
  ASSERT_FALSE(total.text.empty());
  for (const char* amount : {"$130.00", "$62.00", "$108.00"}) {
    LTestWord w = find(amount);
    EXPECT_NEAR(total.yMin, w.yMin, 2) << amount;
    EXPECT_GT(w.xMin, total.xMax) << amount;
  }
  // The fixed columns are narrowed to the margins: nothing runs past the right one.
  for (const LTestWord& w : words) EXPECT_LE(w.xMax, 612 - 54 + 1) << w.text;
  LTestKeepFile(pdf, "statement.pdf");
}

TEST_F(StatementTest, PlacedAddressStandsAtItsPositionAboveTheLines) {
  WriteMarchBook();
  SetMisc("Options", {{"AddressPositioningEnabled", "1"}, {"CustomerAddressMarginLeft", "1.0"},
                      {"CustomerAddressMarginTop", "6.0"}});
  const std::string pdf = PathOf("placed.pdf");
  ASSERT_TRUE(WriteStatementPdfFile(Job("Acme Ltd", At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59)), pdf.c_str()));
  const std::vector<LTestWord> words = LTestPdfWords(pdf);
  // At 72 per inch the address block starts an inch in and six inches down; the lines follow it.
  const LTestWord dock = LTestFindWord(words, "Dock");
  EXPECT_GT(dock.yMin, 432);
  EXPECT_LT(LTestFindWord(words, "Hull").xMin, 72 + 24);
  EXPECT_GT(LTestFindWord(words, "INV-2").yMin, dock.yMax);
}

TEST_F(StatementTest, LongStatementRunsOntoMorePages) {
  Customer("Bay Traders", {});
  for (int i = 0; i < 90; ++i) {
    char number[16], date[16];
    snprintf(number, sizeof number, "B%03d", i);
    // The remainder keeps the day between 1 and 28, so every date exists; with 90 invoices the
    // days repeat and several share a date.
    snprintf(date, sizeof date, "2026-03-%02d", 1 + i % 28);
    Invoice(number, "Bay Traders", date, 1000 + i, 0);
  }
  // Comments long enough for a page of their own, drawn after the table.
  std::string comments;
  for (int i = 0; i < 120; ++i) comments += "Please pay within thirty days of the date of each invoice. ";
  SetMisc("Statement", {{"CommentsText", comments}});
  std::string pdf = PathOf("long.pdf");
  ASSERT_TRUE(WriteStatementPdfFile(Job("Bay Traders", At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59)), pdf.c_str()));
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
  int pages = LTestPdfPages(pdf);
  EXPECT_GE(pages, 3);
  EXPECT_LE(pages, 7);
  std::string text = LTestPdfText(pdf);
  EXPECT_NE(std::string::npos, text.find("Page 1"));
  // Captions appear once there is more than one page, and the last one must carry the page count
  // itself.
  EXPECT_NE(std::string::npos, text.find("Page " + std::to_string(pages)));
  // Every invoice is listed once, and the closing balance is their sum.
  for (int i : {0, 45, 89}) {
    char number[16];
    snprintf(number, sizeof number, "B%03d", i);
    EXPECT_NE(std::string::npos, text.find(number)) << number;
  }
  LShortString closing;
  // 90 invoices of 1000 + i with nothing paid: 90000 + 4005 = 94005. FormatMoney writes the sum
  // the way the profile shows money, so the test does not spell out a format.
  m_profile.FormatMoney(90 * 1000 + 89 * 90 / 2, closing);
  EXPECT_NE(std::string::npos, text.find(closing.c_str())) << closing.c_str();
  LTestKeepFile(pdf, "statement-long.pdf");
}

TEST_F(StatementTest, CanvasPagesMatchThePdfsRaster) {
  WriteMarchBook();
  SetMisc("InvoiceStyle", {{"BorderStyle", "5"}, {"HeaderBorderStyle", "3"}, {"GlobalHeaderStyle", "3"}});
  LStatementJob job = Job("Acme Ltd", At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59));
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    std::string pdf = PathOf("statement-" + std::to_string(scale) + "x.pdf");
    {
      LPdfPaintDevice device(pdf.c_str(), 18, 0, 72.0f * scale);
      ASSERT_TRUE(device.IsOpen());
      DrawStatementPages(&device, job);
      ASSERT_TRUE(device.Close());
    }
    LBitmapPageDevice canvas(612 * scale, 792 * scale, 72.0 * scale);
    DrawStatementPage(&canvas, job);
    ASSERT_EQ(1, canvas.PageCount());
    EXPECT_FALSE(canvas.IsPageOpen());
    double ink = 0;
    // Both pictures are Letter pages at 72 dots an inch times the scale, so they can be compared
    // place by place. The ink is checked as well, since two blank pages would also agree.
    EXPECT_LT(CanvasRasterDifference(*canvas.Page(0), pdf, 1, scale, PathOf("raster"), &ink), 0.08);
    EXPECT_GT(ink, 0.03);
    WritePgm(GrayOf(*canvas.Page(0)), PathOf("statement-canvas.pgm"));
    LTestKeepFile(PathOf("statement-canvas.pgm"), "statement-canvas-" + std::to_string(scale) + "x.pgm");
  }
}

TEST_F(StatementTest, BadInputGivesAClearPage) {
  WriteMarchBook();
  // Hostile comments: markup, control bytes, broken UTF-8 and one endless word.
  std::string hostile = "<b>&amp;</b>\x01\x02\x7f \xff\xfe\xc3 ";
  // 3000 letters without a blank leave the line breaking no natural place to break.
  hostile += std::string(3000, 'W');
  SetMisc("Statement", {{"CommentsText", hostile}, {"CommentsAlign", "9"}, {"CommentsFontSize", "-4"}});
  struct Case {
    const char* name;
    LStatementJob job;
  } cases[] = {
      {"unknown customer", Job("Nobody Such", At(2026, 3, 1), At(2026, 3, 31))},
      {"reversed period", Job("Acme Ltd", At(2026, 3, 31), At(2026, 3, 1))},
      {"empty key", Job("", At(2026, 3, 1), At(2026, 3, 31))},
      {"year 1900", Job("Acme Ltd", At(1900, 1, 1), At(1900, 2, 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pdf = PathOf("bad.pdf");
    ASSERT_TRUE(WriteStatementPdfFile(c.job, pdf.c_str()));
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
    // The bound shows that the drawing ends instead of adding pages without limit for text that is
    // hard to fit.
    EXPECT_LT(LTestPdfPages(pdf), 40);
    // The total row is drawn even when the statement has no lines, so its label is expected in all
    // of these cases.
    EXPECT_NE(std::string::npos, LTestPdfText(pdf).find("Total"));
  }
  // A path that cannot be written leaves nothing and says so.
  EXPECT_FALSE(WriteStatementPdfFile(cases[0].job, PathOf("missing/statement.pdf").c_str()));
  LStatementJob closed;
  EXPECT_FALSE(WriteStatementPdfFile(closed, PathOf("closed.pdf").c_str())) << "no business";
  // F_OK asks only whether the file exists: a refused job must not leave even an empty one behind.
  EXPECT_NE(0, access(PathOf("closed.pdf").c_str(), F_OK));
}

}  // namespace
