// The journal view through the real server: the lines of a period narrowed by journal, account and
// reference with their links, the CSV export of the same selection, and the delete of one ledger
// transaction, asked first and done through the document that posted it.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "business/ledger/journal_entries.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/store/record_file.h"
#include "tests/web/pages/purchase_pages_fixture.h"
#include "web/pages/journal_view.h"

namespace {

class JournalViewTest : public PurchasePagesTest {
 protected:
  // Records a balanced entry of amount (minor units) from 6110 to 1110; its reference.
  std::string Record(const char* date, const char* journal, const char* reference, const char* memo,
                     int64_t amount) {
    LJournalEntryValues values;
    values.date = date;
    values.journal = journal;
    values.reference = reference;
    values.memo.AssignText(memo);
    values.userName = "clerk";
    values.lines = {{"6110", amount}, {"1110", -amount}};
    LJournalEntryResult result;
    const LOperationOutcome outcome = RecordJournalEntry(profile, values, LAnswers(), result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.reference.c_str();
  }
  bool Posted(const char* date, const std::string& reference) {
    LLedgerTransaction transaction;
    return ReadLedgerTransaction(profile, transaction, date, reference.c_str());
  }
};

TEST_F(JournalViewTest, TheViewShowsThePeriodsLinesNarrowedByJournalAccountAndReference) {
  Record("2026-07-01", "General", "GJ1", "Accrual <b>\"q\"</b>", 10000);
  Record("2026-07-15", "Payments", "PAY1", "Rent paid", 2500);
  Record("2026-08-01", "General", "GJ2", "Next month", 700);
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  const std::string range = "period=0&start=2026-07-01&end=2026-07-31";

  const std::string all = BodyOf(Get("/viewjournal?" + range, user));
  EXPECT_TRUE(Has(all, ">GJ1<") && Has(all, ">PAY1<")) << all;
  EXPECT_FALSE(Has(all, ">GJ2<")) << "outside the period";
  EXPECT_TRUE(Has(all, "Accrual &lt;b&gt;&quot;q&quot;&lt;/b&gt;")) << all;
  EXPECT_FALSE(Has(all, "<b>\"q\""));
  EXPECT_TRUE(Has(all, ">$100.00<") && Has(all, ">Rent<") && Has(all, ">clerk<")) << all;
  EXPECT_TRUE(Has(all, "journalentry?type=all&amp;txndate=2026-07-01&amp;journal=General&amp;txnref=GJ1")) << all;
  EXPECT_TRUE(Has(all, "journaldelete?type=all&amp;date=2026-07-01&amp;journal=General&amp;ref=GJ1"));
  EXPECT_TRUE(Has(all, "jvexprt?type=all&amp;start=2026-07-01&amp;end=2026-07-31")) << all;

  // The journal in any letter case, with its tab active; one account; one reference, exactly.
  const std::string payments = BodyOf(Get("/viewjournal?type=PAYMENTS&" + range, user));
  EXPECT_TRUE(Has(payments, ">PAY1<"));
  EXPECT_FALSE(Has(payments, ">GJ1<"));
  EXPECT_TRUE(Has(payments, "class=activetab><a href=\"viewjournal?type=payments\"")) << payments;
  // The drop-down lists the accounts in table order: its index of 1110 is read from the page.
  const size_t option = all.rfind("<option value=\"", all.find("\">1110 - Bank</option>"));
  ASSERT_NE(option, std::string::npos) << all;
  const std::string index = all.substr(option + 15, all.find('"', option + 15) - option - 15);
  const std::string bank = BodyOf(Get("/viewjournal?filteraccsl=" + index + "&" + range, user));
  EXPECT_TRUE(Has(bank, "<option value=\"" + index + "\" selected>1110 - Bank</option>")) << bank;
  EXPECT_FALSE(Has(bank, ">6110<"));
  EXPECT_TRUE(Has(bank, ">1110<"));
  EXPECT_FALSE(Has(BodyOf(Get("/viewjournal?filterref=gj1&" + range, user)), ">GJ1<"));
  EXPECT_TRUE(Has(BodyOf(Get("/viewjournal?filterref=GJ1&" + range, user)), ">GJ1<"));
  // A typed reference goes back into its box as it was typed: a line break as a character, not <br>.
  const std::string typed = BodyOf(Get("/viewjournal?filterref=G%0D%0AJ%3C1%27&" + range, user));
  EXPECT_TRUE(Has(typed, "name=filterref type=text size=14 value=\"G&#13;&#10;J&lt;1&#39;\" ")) << typed;
  EXPECT_FALSE(Has(typed, "G<br>J"));

  // A viewer sees the lines without links; a date that is not one shows no lines.
  const std::string seen = BodyOf(Get("/viewjournal?" + range, viewer));
  EXPECT_TRUE(Has(seen, ">GJ1<"));
  EXPECT_FALSE(Has(seen, "journaldelete") || Has(seen, "journalentry?"));
  const std::string bad = BodyOf(Get("/viewjournal?period=0&start=..%2F..&end=2026-07-31", user));
  EXPECT_TRUE(Has(bad, "Please enter valid dates")) << bad;
  EXPECT_FALSE(Has(bad, ">GJ1<"));
}

TEST_F(JournalViewTest, ThePeriodFormRemembersTheChoiceOnlyFromItsPostedAnswer) {
  Record("2026-07-15", "Payments", "PAY1", "Rent paid", 2500);
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = BodyOf(Get("/journalperiod", user));
  EXPECT_TRUE(Has(form, "View Journal") && Has(form, "Select Journal:")) << form;
  const std::string fields = "1004=2%24Payments&1001=0%24Custom%20period&1002=2026-07-01&1003=2026-07-31";
  EXPECT_EQ(Status(Post("/journalperiod", fields + "&submit=View+Journal", user)), "403") << "no form token";
  EXPECT_FALSE(Has(BodyOf(Get("/viewjournal", user)), ">PAY1<")) << "this month is shown before any choice";

  const std::string reversed = Submit(user, "/journalperiod",
                                      "1004=0%24All&1001=0%24Custom%20period&1002=2026-07-31&1003=2026-07-01",
                                      "View Journal");
  EXPECT_TRUE(Has(reversed, "End date needs to be after start date.")) << reversed;
  EXPECT_TRUE(Has(Submit(user, "/journalperiod", "1004=0%24All&1001=0%24Custom%20period&1002=2026-02-30&1003=",
                         "View Journal"),
                  "Invalid dates for the selected period."));
  const std::string opened = Submit(user, "/journalperiod", fields, "View Journal");
  EXPECT_TRUE(Has(opened, "viewjournal?type=Payments&period=0&start=2026-07-01&end=2026-07-31")) << opened;
  // The view opened without a choice shows the remembered period.
  const std::string view = BodyOf(Get("/viewjournal", user));
  EXPECT_TRUE(Has(view, ">PAY1<")) << view;
  EXPECT_TRUE(Has(view, "value=\"2026-07-01\""));
  EXPECT_TRUE(Has(BodyOf(Get("/journalperiod", user)), "<option value='2$Payments' selected>"));
}

TEST_F(JournalViewTest, TheExportHoldsTheSelectedLinesAsQuotedCsv) {
  Record("2026-07-01", "General", "GJ1", "Say \"hi\"\tnow", 10000);
  Record("2026-07-02", "Payments", "PAY1", "=HYPERLINK(\"x\")", 2500);
  SetMisc(kMiscOptions, "CSVBOMIncluded", "1");
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string reply = PostAs(user, "/jvexprt?type=All&start=2026-07-01&end=2026-07-31", "");
  EXPECT_TRUE(Has(reply, "Content-Type: application/csv")) << reply;
  EXPECT_TRUE(Has(reply, "journal.csv"));
  const std::string csv = BodyOf(reply);
  EXPECT_EQ(csv.substr(0, 9), "\xEF\xBB\xBF\"Date\"");
  EXPECT_TRUE(Has(csv,
                  "\"Date\",\"Journal\",\"Ref\",\"Description\",\"Account\",\"Account Description\",\"Debit "
                  "Amount\",\"Credit Amount\",\"User\"\r\n"));
  EXPECT_TRUE(Has(csv, "\"2026-07-01\",\"General\",\"GJ1\",\"Say \"\"hi\"\" now\",\"6110\",\"Rent\",\"$100.00\",\"\","
                       "\"clerk\"\r\n"))
      << csv;
  EXPECT_TRUE(Has(csv, "\"1110\",\"Bank\",\"\",\"$100.00\",\"clerk\"\r\n"));
  EXPECT_TRUE(Has(csv, "\"'=HYPERLINK(\"\"x\"\")\"")) << "a formula stays text in a spreadsheet";

  const std::string bank = BodyOf(PostAs(user, "/jvexprt?type=payments&start=2026-07-01&end=2026-07-31&facc=1110", ""));
  EXPECT_TRUE(Has(bank, "\"PAY1\""));
  EXPECT_FALSE(Has(bank, "\"GJ1\"") || Has(bank, "\"6110\""));
  EXPECT_TRUE(Has(BodyOf(PostAs(user, "/jvexprt?start=2026-13-45", "")), "Please enter valid dates"));
}

TEST_F(JournalViewTest, TheDeleteAsksFirstAndTakesOutTheTransactionOrTheDocumentThatPostedIt) {
  const std::string entry = Record("2026-07-01", "General", "GJ1", "Accrual", 10000);
  AddSupplier("Acme");
  const std::string bill = RecordBill("Acme", "80.00", "2026-07-03");
  const std::string billRef = FieldOf(Table("Bills"), bill, "JournalTxnRef");
  ASSERT_TRUE(Posted("2026-07-03", billRef));
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");

  const std::string query = "type=general&date=2026-07-01&journal=General&ref=GJ1";
  const std::string question = BodyOf(Get("/journaldelete?" + query, user));
  EXPECT_TRUE(Has(question, "Are you sure you want to delete the selected item?")) << question;
  EXPECT_EQ(Status(Get("/journaldelete?" + query, viewer)), "403");
  EXPECT_EQ(Status(Get("/journaldelete?" + query + "&confirmed=yes", user)), "403");
  EXPECT_EQ(Status(PostAs(viewer, "/journaldelete", query + "&confirmed=yes")), "403");
  EXPECT_TRUE(Posted("2026-07-01", entry));
  const std::string done = PostAs(user, "/journaldelete", query + "&confirmed=yes");
  EXPECT_EQ(Status(done), "302") << done;
  EXPECT_TRUE(Has(done, "Location: viewjournal?type=general")) << done;
  EXPECT_FALSE(Posted("2026-07-01", entry));

  // A date that names no day is refused before any file is named.
  const std::string refused = PostAs(user, "/journaldelete", "date=..%2F..%2Fx&ref=GJ1&confirmed=yes");
  EXPECT_TRUE(Has(refused, "not named correctly")) << refused;

  // The bill's transaction goes with the bill itself.
  EXPECT_EQ(Status(PostAs(user, "/journaldelete",
                          "date=2026-07-03&journal=Purchases&ref=" + Encode(billRef) + "&confirmed=yes")),
            "302");
  EXPECT_FALSE(LRecordExists(Table("Bills").c_str(), bill.c_str()));
  EXPECT_FALSE(Posted("2026-07-03", billRef));
  EXPECT_EQ(Supplier(SupplierKey("Acme"), "Balance"), "0");
}

// The filter bar's requests store the filter only when posted with the token, into the desktop's
// Options and the user's remembered filter, as 64-bit times at noon; a text that is no date
// stores nothing.
TEST_F(JournalViewTest, TheFilterRequestsStoreThePeriodAndDatesOnlyWhenPosted) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  EXPECT_EQ(Status(Get("/cbvjselchange?rps=0&start=2026-07-01&end=2026-07-31", user)), "403");
  EXPECT_EQ(Status(Post("/cbvjselchange", "rps=0&start=2026-07-01&end=2026-07-31", user)), "403") << "no token";
  EXPECT_EQ(Options("LastJournalPeriod"), "");

  EXPECT_EQ(BodyOf(PostAs(user, "/cbvjselchange", "rps=0&start=2026-07-01&end=2026-07-31")),
            " start=2026-07-01&end=2026-07-31");
  EXPECT_EQ(Options("LastJournalPeriod"), "0");
  const std::string noon = Options("LastJournalStartDate");
  EXPECT_EQ(Field("user@example.com", "LastJournalStartDate"), noon);
  // The far future does not wrap around 32 bits.
  EXPECT_EQ(BodyOf(PostAs(user, "/vjdatechange", "date=2150-01-31&id=104")), " ");
  EXPECT_GT(std::stoll(Options("LastJournalEndDate")), 4294967296LL);
  EXPECT_EQ(BodyOf(PostAs(user, "/vjdatechange", "date=..%2F..%2Fx&id=102")), " ");
  EXPECT_EQ(Options("LastJournalStartDate"), noon);
  // A code that names no period, and the period form's request, which keeps the user's filter only.
  EXPECT_EQ(BodyOf(PostAs(user, "/cbvjselchange", "rps=99")), " start=&end=");
  EXPECT_EQ(BodyOf(PostAs(user, "/cbjvpselchange", "rps=1")).substr(0, 7), " start=");
  EXPECT_EQ(Field("user@example.com", "LastJournalPeriod"), "1");
  EXPECT_EQ(Options("LastJournalPeriod"), "0");
  const std::string view = BodyOf(Get("/viewjournal", user));
  EXPECT_TRUE(Has(view, "data-onchange=\"doOnChangePeriod();\"")) << view;
}

// A year of 210 entries, one a day, is three pages of lines: each page shows its own lines in the
// order asked, ordered over the whole year.
TEST_F(JournalViewTest, EachPageShowsItsLinesOfTheWholeOrder) {
  struct Entry {
    std::string reference, memo;
    int64_t amount;
  };
  std::vector<Entry> entries;
  for (int k = 0; k < 210; ++k) {
    char date[16], reference[16], memo[32];
    struct tm day = {};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 0;
    day.tm_mday = 1 + k;
    day.tm_hour = 12;
    mktime(&day);
    strftime(date, sizeof date, "%Y-%m-%d", &day);
    snprintf(reference, sizeof reference, "R%03d", k);
    snprintf(memo, sizeof memo, "%s & %03d", k % 2 ? "beta" : "Alpha", 209 - k);
    entries.push_back({reference, memo, (k * 7 % 211 + 1) * 100});
    Record(date, "General", reference, memo, entries.back().amount);
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The references of a page's rows, in order.
  auto shown = [&](const std::string& query) {
    const std::string page = BodyOf(Get("/viewjournal?period=0&start=2026-01-01&end=2026-12-31&" + query, user));
    std::vector<std::string> references;
    for (size_t at = page.find(">R"); at != std::string::npos; at = page.find(">R", at + 1))
      if (page.size() > at + 5 && isdigit(page[at + 2]) && isdigit(page[at + 4]) && page[at + 5] == '<')
        references.push_back(page.substr(at + 1, 4));
    return references;
  };
  // Each entry is a debit line then a credit line.
  auto lines = [&](const std::vector<int>& order) {
    std::vector<std::string> references;
    for (int k : order) references.insert(references.end(), 2, entries[static_cast<size_t>(k)].reference);
    return references;
  };
  auto range = [](int from, int to) {
    std::vector<int> order;
    for (int k = from; k < to; ++k) order.push_back(k);
    return order;
  };
  EXPECT_EQ(shown(""), lines(range(0, 100)));
  EXPECT_EQ(shown("page=2"), lines(range(100, 200)));
  EXPECT_EQ(shown("page=3"), lines(range(200, 210)));
  EXPECT_EQ(shown("page=99"), lines(range(200, 210))) << "a page past the end shows the last";

  // Credit amount, largest first: the credit lines by amount, then the debit lines (no credit),
  // among themselves in the order the ledger is read in.
  std::vector<int> byCredit = range(0, 210);
  std::stable_sort(byCredit.begin(), byCredit.end(),
                   [&](int a, int b) { return entries[size_t(a)].amount > entries[size_t(b)].amount; });
  std::vector<std::string> credits;
  for (int k : byCredit) credits.push_back(entries[size_t(k)].reference);
  EXPECT_EQ(shown("iCol=7&bAsc=0"), std::vector<std::string>(credits.begin(), credits.begin() + 200));
  std::vector<std::string> rest = shown("iCol=7&bAsc=0&page=2"), last = shown("iCol=7&bAsc=0&page=3");
  ASSERT_EQ(rest.size(), 200u);
  EXPECT_EQ(std::vector<std::string>(rest.begin(), rest.begin() + 10), std::vector<std::string>(credits.begin() + 200, credits.end()));
  rest.erase(rest.begin(), rest.begin() + 10);
  rest.insert(rest.end(), last.begin(), last.end());
  std::sort(rest.begin(), rest.end());
  std::sort(credits.begin(), credits.end());
  EXPECT_EQ(rest, credits) << "each debit line once on the last two pages";
  // Description without letter case: the Alpha lines by their number, then the beta lines.
  std::vector<int> byMemo = range(0, 210);
  std::stable_sort(byMemo.begin(), byMemo.end(), [&](int a, int b) {
    return strcasecmp(entries[size_t(a)].memo.c_str(), entries[size_t(b)].memo.c_str()) < 0;
  });
  const std::vector<std::string> memos = lines(byMemo);
  EXPECT_EQ(shown("iCol=3&bAsc=1&page=3"), std::vector<std::string>(memos.begin() + 400, memos.end()));
  EXPECT_EQ(shown("iCol=3&bAsc=1&page=2"), std::vector<std::string>(memos.begin() + 200, memos.begin() + 400));
}

// Day files of half a year, read in parts at once: the export lists every line once in the order
// one ledger reader meets them, with an account and without, and the pages ordered by a column
// that every line shares keep that order from page to page.
TEST_F(JournalViewTest, TheLinesOfManyDayFilesComeInTheOrderOneReaderMeetsThem) {
  for (int k = 0; k < 150; ++k) {
    char date[16], reference[16];
    struct tm day = {};
    day.tm_year = 2026 - 1900;
    day.tm_mday = 1 + k;
    day.tm_hour = 12;
    mktime(&day);
    strftime(date, sizeof date, "%Y-%m-%d", &day);
    snprintf(reference, sizeof reference, "R%03d", k);
    Record(date, "General", reference, "entry", (k + 1) * 100);
  }
  // Each line as "date ref account", in the order of one reader over the whole range.
  std::vector<std::string> everyLine, bankLines;
  LLedgerReader reader;
  for (bool more = reader.Open(profile, "2026-01-01", "2026-12-31"); more; more = reader.Next()) {
    const LLedgerLine& line = reader.Line();
    everyLine.push_back(std::string(line.date.c_str()) + " " + line.reference.c_str() + " " + line.account.c_str());
    if (line.account == "1110") bankLines.push_back(everyLine.back());
  }
  ASSERT_EQ(everyLine.size(), 300u);
  StartServer();
  const std::string user = LogOn("user@example.com");
  auto exported = [&](const std::string& query) {
    const std::string csv = BodyOf(PostAs(user, "/jvexprt?type=All&start=2026-01-01&end=2026-12-31" + query, ""));
    std::vector<std::string> lines;
    for (size_t at = csv.find("\r\n"); at != std::string::npos && at + 2 < csv.size();) {
      const size_t end = csv.find("\r\n", at + 2);
      std::vector<std::string> fields;
      const std::string row = csv.substr(at + 3, end - at - 4);  // without its outer quotes
      for (size_t from = 0;;) {
        const size_t next = row.find("\",\"", from);
        fields.push_back(row.substr(from, next == std::string::npos ? std::string::npos : next - from));
        if (next == std::string::npos) break;
        from = next + 3;
      }
      if (fields.size() > 4) lines.push_back(fields[0] + " " + fields[2] + " " + fields[4]);
      at = end;
    }
    return lines;
  };
  EXPECT_EQ(exported(""), everyLine);
  EXPECT_EQ(exported("&facc=1110"), bankLines);

  std::vector<std::string> shown;
  for (const char* page : {"1", "2"}) {
    const std::string body =
        BodyOf(Get(std::string("/viewjournal?period=0&start=2026-01-01&end=2026-12-31&iCol=1&bAsc=1&page=") + page, user));
    for (size_t at = body.find(">R"); at != std::string::npos; at = body.find(">R", at + 1))
      if (body.size() > at + 5 && isdigit(body[at + 2]) && isdigit(body[at + 4]) && body[at + 5] == '<')
        shown.push_back(body.substr(at + 1, 4));
  }
  std::vector<std::string> references;
  for (const std::string& line : everyLine) references.push_back(line.substr(11, 4));
  EXPECT_EQ(shown, references);
}

}  // namespace
