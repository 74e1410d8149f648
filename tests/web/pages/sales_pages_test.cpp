// The sales pages and actions through the real server: who is admitted to a delete, the invoice
// list's period and filters, the pay page charging what was entered and only once, the item and
// customer forms saving through their operations, the filter requests, and the item-row save.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"
#include "business/ledger/period_bounds.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/web/pages/paged_lists.h"
#include "tests/web/users/users_fixture.h"
#include "web/actions/page_table.h"

namespace {

// The tests prepare the books directly through profile and the recording operations, then act on
// them through a running server and read the records back. No server is started in SetUp: each
// test calls StartServer itself, and LogOn then gives the header line that identifies the browser
// in Get and Post. Most expectations come in pairs, what the page answers and what the tables hold
// afterwards.
class SalesPagesTest : public UsersFixture {
 protected:
  // The order matters: the base first, then the emptied books, then the pages and the profile,
  // whose folder the accounts and the customer are written to. Recording an invoice also writes to
  // the ledger, and the item form posts the account names Sales and Rent. The two web accounts
  // differ only in privilege.
  void SetUp() override {
    UsersFixture::SetUp();
    ClearBooks({"Options", "Tax", "Invoice"});
    LRegisterSalesWebPages(pages);
    ASSERT_TRUE(profile.Open(""));
    for (auto [number, description, type] : {std::tuple{"1110", "Bank", 1}, {"1210", "Accounts Receivable", 1},
                                             {"2410", "Sales Tax Collected", 2}, {"4110", "Sales", 4},
                                             {"4210", "Freight Collected", 4}, {"6110", "Rent", 5}})
      LTestAddAccount(profile.DataFolder(), number, description, type);
    AddCustomer("Acme");
    MakeAccount("user@example.com", kLPrivUser, {"Main Books"}, "Main Books");
    MakeAccount("viewer@example.com", kLPrivViewer, {"Main Books"}, "Main Books");
  }
  void TearDown() override {
    profile.CloseTables();
    ClearBooks({"Options", "Tax", "Invoice"});
    UsersFixture::TearDown();
  }
  // Writes the record directly, with the balance in cents. An ASSERT that fails here leaves only
  // this helper and not the test that called it.
  void AddCustomer(const char* name, int64_t balance = 0) {
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), name);
    customer.SetInt64("Balance", balance);
    ASSERT_TRUE(customer.Commit());
  }
  // A recorded invoice of one line through the recording operation; its number.
  std::string Record(const char* customer, const char* price, const char* date, const char* code = "") {
    // One line of quantity 1 without tax makes the price the total: 100.00 is stored as 10000. The
    // number is left to the operation. No answers are passed, so an outcome that asks a question
    // counts as a failure, and its kind and question are printed.
    LInvoiceValues values;
    values.customer = customer;
    values.date = date;
    values.useNextNumber = true;
    values.skipWarnings = true;
    LInvoiceLine line;
    line.quantity = "1";
    line.code = code;
    line.description = "Consulting";
    line.unitPrice = price;
    line.taxName = "None";
    values.lines.push_back(line);
    LInvoiceResult result;
    LOperationOutcome outcome = RecordInvoice(profile, values, LAnswers(), result);
    EXPECT_TRUE(outcome.IsSaved()) << static_cast<int>(outcome.kind) << " " << outcome.message.c_str() << " " << static_cast<int>(outcome.question);
    return result.number.c_str();
  }
  // Puts a draft straight into its table without lines or any check, which is enough for the
  // lists. The total is in cents, so 500 shows as 5.00.
  void WriteDraft(const char* key, const char* customer, const char* date, int64_t total) {
    LDataRecord draft;
    draft.Bind(profile.m_draftInvoices->Folder(), key);
    draft.SetString("Customer", customer);
    draft.SetString("Date", date);
    draft.SetInt64("Total", total);
    ASSERT_TRUE(draft.Commit());
  }
  std::string Field(const char* table, const char* key, const char* field) {
    LDataRecord record;
    if (!record.Load(table, key)) return "<none>";
    LLongString text;
    record.GetLongString(field, "", text);
    return text.c_str();
  }
  // The business remembers the list of prefix filtered by customer over every period.
  void RememberListCustomer(const char* prefix, const char* customer) {
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(profile, misc));
    LDataRecord options;
    // The stored options are read first, so that the commit keeps the other settings in the same
    // record. The prefix InvoiceList, for example, yields the fields InvoiceListFilterPeriod and
    // InvoiceListFilterCustomer.
    options.Get(misc.c_str(), kMiscOptions);
    options.SetInt((std::string(prefix) + "FilterPeriod").c_str(), 0);
    options.SetString((std::string(prefix) + "FilterCustomer").c_str(), customer);
    ASSERT_TRUE(options.Commit());
  }
  std::string Options(const char* field) {
    LShortString misc;
    EXPECT_TRUE(LOpenMiscTable(profile, misc));
    return Field(misc.c_str(), kMiscOptions, field);
  }
  // A same-site POST of a logged-on browser: the body with the session's form token.
  std::string PostAs(const std::string& cookie, const std::string& path, const std::string& body) {
    // The token is looked up for the session of the given cookie on each call. Tests that need a
    // post without a token use Post directly.
    return Post(path, body + "&csrftoken=" + TokenOf(cookie), cookie);
  }
  // Depends on the exact order and quoting of the attributes, as the page writes them; the 7 skips
  // the characters of value=' itself. An input that is not on the page gives an empty string,
  // which the callers then see as a wrong key.
  static std::string ValueOf(const std::string& page, const std::string& name) {
    size_t at = page.find("name='" + name + "' id='" + name + "' value='");
    if (at == std::string::npos) return "";
    at = page.find("value='", at) + 7;
    return page.substr(at, page.find('\'', at) - at);
  }
  // The status digits follow "HTTP/1.1 ", nine characters. Pass the whole reply, not the result of
  // BodyOf.
  static std::string Status(const std::string& reply) { return reply.substr(9, 3); }
  // The scan stands on its first record from the start, so the loop tests that one before it moves
  // on; an empty table counts as 0.
  size_t Payments() {
    LShortString table;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(table, "Payments"));
    size_t n = 0;
    LDataTableScan scan(table.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) ++n;
    return n;
  }

  // Takes the folder of a table and not its name, so it also counts tables that profile has no
  // handle for.
  size_t Count(const char* folder) {
    size_t n = 0;
    LDataTableScan scan(folder);
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) ++n;
    return n;
  }
  // A recorded quote of one line through the quote operation; its number.
  std::string RecordQuoteOf(const char* customer, const char* price) {
    // The quantity is 2, so the total is twice the price given: 50.00 makes a quote of 100.00.
    // Tests that follow such a quote into an order and an invoice expect 10000 on the customer's
    // balance.
    LSalesDocumentValues values;
    values.customer = customer;
    values.date = "2026-11-02";
    LInvoiceLine line;
    line.quantity = "2";
    line.description = "Consulting";
    line.unitPrice = price;
    line.taxName = "None";
    values.lines.push_back(line);
    LSalesDocumentResult result;
    const LOperationOutcome outcome = RecordQuote(profile, values, LAnswers(), result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.number.c_str();
  }

  LProfile profile;
};

TEST_F(SalesPagesTest, ADeleteIsAskedOnAGetAndDoneOnlyByASameSitePostOfTheAnswerFromAUser) {
  const std::string number = Record("Acme", "100.00", "2026-11-02");
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  const std::string token = TokenOf(user);
  const std::string path = "/invoicedelete?id=" + number + "&type=recorded";
  const std::string answer = "id=" + number + "&type=recorded&confirmed=yes";
  // This request is put together by hand so that one case can carry the Origin of another site.
  // The variable user is already a complete header line with its line end, which is why it can be
  // placed between the others.
  const std::string post = "POST /invoicedelete HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
  // All the requests go out while the array is built and aim at the same invoice. In the last case
  // the 11 is the length of "&csrftoken=". Its token is the right one, so only the foreign origin
  // can be the reason for the refusal.
  struct Case {
    const char* what;
    std::string reply;
    const char* status;
  } cases[] = {
      {"no session", Get(path), "302"},
      {"a viewer's question", Get(path, viewer), "403"},
      {"a link that carries the answer", Get(path + "&confirmed=yes", user), "403"},
      {"an answer without the token", Post("/invoicedelete", answer, user), "403"},
      {"a viewer's answer", PostAs(viewer, "/invoicedelete", answer), "403"},
      {"an answer from another site",
       LTestExchange(port,
                     post + "Origin: http://evil.example\r\n" + user + form +
                         "Content-Length: " + std::to_string(answer.size() + 11 + token.size()) + "\r\n\r\n" + answer +
                         "&csrftoken=" + token,
                     5000),
       "403"},
  };
  for (const Case& c : cases) EXPECT_EQ(Status(c.reply), c.status) << c.what << "\n" << c.reply;
  // The single check after all six refusals: the invoice is still there.
  EXPECT_TRUE(LRecordExists(profile.m_invoices->Folder(), number.c_str()));

  const std::string question = Get(path, user);
  EXPECT_NE(question.find("Are you sure you want to delete the selected item?"), std::string::npos);
  EXPECT_NE(question.find("<form method=post action='invoicedelete'"), std::string::npos) << question;
  const std::string done = PostAs(user, "/invoicedelete", answer);
  EXPECT_EQ(Status(done), "302") << done;
  EXPECT_NE(done.find("Location: invoicelist?type=recorded"), std::string::npos);
  EXPECT_FALSE(LRecordExists(profile.m_invoices->Folder(), number.c_str()));
  // The deleted invoice also takes its 10000 back from the customer's balance.
  EXPECT_EQ(Field(profile.m_customers->Folder(), "Acme", "Balance"), "0");
}

TEST_F(SalesPagesTest, APaidInvoiceIsAskedAboutTwiceAndItsPaymentIsKept) {
  const std::string number = Record("Acme", "100.00", "2026-11-02");
  LPayNowValues pay;
  pay.amount = "30.00";
  LInvoiceResult receipt;
  // A payment of 30.00 on the 100.00 is enough for the delete to ask its second question.
  ASSERT_TRUE(RecordInvoicePayment(profile, number.c_str(), pay, receipt).IsSaved());
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string second =
      BodyOf(PostAs(user, "/invoicedelete", "id=" + number + "&type=recorded&confirmed=yes"));
  EXPECT_NE(second.find("A payment has been made against this invoice."), std::string::npos) << second;
  // The second question repeats the first answer in a hidden field. The delete needs both,
  // confirmed and confirmeddelpaid, in the same post; with the first alone the invoice stays.
  EXPECT_NE(second.find("name='confirmed' value='yes'"), std::string::npos) << second;
  EXPECT_TRUE(LRecordExists(profile.m_invoices->Folder(), number.c_str()));
  EXPECT_EQ(Status(PostAs(user, "/invoicedelete",
                          "id=" + number + "&type=recorded&confirmed=yes&confirmeddelpaid=yes")),
            "302");
  EXPECT_FALSE(LRecordExists(profile.m_invoices->Folder(), number.c_str()));
  // The payment outlives its invoice: deleting the invoice must not remove the money received.
  EXPECT_EQ(Payments(), 1u);
}

// An invoice whose ledger transaction cannot be taken out stays whole, and the answered delete
// says so on a page that leads back to the list instead of returning to it as if it were done.
TEST_F(SalesPagesTest, AnInvoiceDeleteThatCouldNotBeDoneSaysSo) {
  const std::string number = Record("Acme", "100.00", "2026-11-02");
  // The day file cannot be rewritten, as when another writer holds it past the lock's time-out.
  const std::string day = std::string(profile.DataFolder()) + "/Ledger/2026-11-02.csv";
  // The file is moved aside and a directory is put in its place. A write to that name then fails
  // whoever runs the test, and the original content can be put back later.
  ASSERT_EQ(rename(day.c_str(), (day + ".held").c_str()), 0);
  ASSERT_EQ(mkdir(day.c_str(), 0700), 0);
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string reply = PostAs(user, "/invoicedelete", "id=" + number + "&type=recorded&confirmed=yes");
  EXPECT_EQ(Status(reply), "200") << reply;
  EXPECT_NE(reply.find("The invoice " + number + " could not be deleted."), std::string::npos) << reply;
  EXPECT_NE(reply.find("invoicelist?type=recorded"), std::string::npos) << reply;
  EXPECT_TRUE(LRecordExists(profile.m_invoices->Folder(), number.c_str()));
  // The balance is still the full 10000, so the failed delete has not done half of its work.
  EXPECT_EQ(Field(profile.m_customers->Folder(), "Acme", "Balance"), "10000");
  // With the day file back in place the same request succeeds, which shows that the failed attempt
  // left nothing behind that blocks a later one.
  ASSERT_EQ(rmdir(day.c_str()), 0);
  ASSERT_EQ(rename((day + ".held").c_str(), day.c_str()), 0);
  EXPECT_EQ(Status(PostAs(user, "/invoicedelete", "id=" + number + "&type=recorded&confirmed=yes")), "302");
  EXPECT_FALSE(LRecordExists(profile.m_invoices->Folder(), number.c_str()));
}

// The document lists' view tabs: the views of each list, the shown one active, with the short
// captions on a phone where the list has them.
TEST_F(SalesPagesTest, TheDocumentListsOfferTheirViewsAsTabs) {
  StartServer();
  // The value from LogOn is a block of header lines, so a User-Agent line added to it makes the
  // same session a phone.
  const std::string user = LogOn("user@example.com"), phone = user + "User-Agent: iPhone\r\n";
  // Builds the complete markup of one tab. The active one differs in the class of its list item,
  // in the class of its link and in the aria-current mark.
  auto tab = [](const char* address, const char* caption, bool active) {
    return std::string(active ? "<li class=activetab>" : "<li class=inactivetab>") + "<a href=\"" + address +
           "\" class=" + (active ? "active aria-current=page>" : "inactive>") + caption + "</a></li>";
  };
  // Beside the captions, the cases cover how the view is chosen: no type means recorded, and DRAFT
  // in capitals is understood. The credit note list has the same captions on a phone as elsewhere.
  const struct {
    const char* page;
    std::string headers;
    std::string tabs;
  } lists[] = {
      {"/invoicelist?type=recurring", user,
       tab("invoicelist?type=recorded", "Display Recorded", false) +
           tab("invoicelist?type=draft", "Display Draft", false) +
           tab("invoicelist?type=all", "Display Recorded and Draft", false) +
           tab("invoicelist?type=recurring", "Display Recurring", true) + "</ul>"},
      {"/quotelist", phone,
       tab("quotelist?type=recorded", "Recorded", true) + tab("quotelist?type=draft", "Draft", false) +
           tab("quotelist?type=all", "All", false) + "</ul>"},
      {"/porderlist?type=DRAFT", phone,
       tab("porderlist?type=recorded", "Recorded", false) + tab("porderlist?type=draft", "Draft", true) +
           tab("porderlist?type=all", "All", false) + "</ul>"},
      {"/creditnotelist?type=all", phone,
       tab("creditnotelist?type=recorded", "Display Recorded", false) +
           tab("creditnotelist?type=draft", "Display Draft", false) +
           tab("creditnotelist?type=all", "Display All", true) + "</ul>"},
  };
  for (const auto& l : lists) {
    const std::string shown = BodyOf(Get(l.page, l.headers));
    // The expected text runs from the opening of the list to its closing tag, so an additional,
    // missing or reordered tab fails too.
    EXPECT_NE(shown.find("<ul id=navtable>" + l.tabs), std::string::npos) << l.page << "\n" << shown;
  }
}

// A document form returns to its list on the view it was opened from; Cancel goes back to the page
// that opened it ("cncl") on that view, and a target the request names itself stands for OK.
TEST_F(SalesPagesTest, TheDocumentFormsReturnToTheListViewTheyCameFrom) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  // An absent or empty type counts as recorded. The view is added to the page named by cncl, so
  // customerlist becomes customerlist?type=draft, and cncl wins over an oncancel in the same
  // request. An onok target is used exactly as given.
  const struct {
    const char* page;
    const char* onOk;
    const char* onCancel;
  } forms[] = {
      {"/orderprop?type=draft&cncl=customerlist", "orderlist?type=draft", "customerlist?type=draft"},
      {"/orderprop", "orderlist?type=recorded", "orderlist?type=recorded"},
      {"/quoteprop?type=&onok=main", "main", "quotelist?type=recorded"},
      {"/creditnoteprop?type=all&cncl=customerlist&oncancel=main", "creditnotelist?type=all",
       "customerlist?type=all"},
      {"/porderprop?type=draft&cncl=supplierlist", "porderlist?type=draft", "supplierlist?type=draft"},
  };
  for (const auto& f : forms) {
    const std::string shown = BodyOf(Get(f.page, user));
    EXPECT_NE(shown.find(std::string("<input type=hidden name=onok value='") + f.onOk + "'><input type=hidden "
                         "name=oncancel value='" + f.onCancel + "'>"),
              std::string::npos)
        << f.page << "\n" << shown;
  }
}

TEST_F(SalesPagesTest, TheInvoiceListShowsOnePeriodTheRememberedFilterAndEscapedStoredText) {
  AddCustomer("<b>Bold</b> & Co");
  // October 31 and December 1 are the days directly outside the period asked for below, so a limit
  // that is off by one day would let one of them in.
  const std::string october = Record("Acme", "10.00", "2026-10-31");
  const std::string november = Record("<b>Bold</b> & Co", "20.00", "2026-11-15");
  const std::string december = Record("Acme", "30.00", "2026-12-01");
  WriteDraft("DFT7", "Acme", "2026-11-20", 500);
  LPayNowValues pay;
  pay.amount = "5.00";
  LInvoiceResult receipt;
  // With 5.00 of the 20.00 paid, the row must show 15.00 as due and the state Partially Paid.
  ASSERT_TRUE(RecordInvoicePayment(profile, november.c_str(), pay, receipt).IsSaved());
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");

  const std::string november_only =
      BodyOf(Get("/invoicelist?type=all&filterperiod=1&filterdatestart=2026-11-01&filterdateend=2026-11-30", user));
  EXPECT_EQ(november_only.find(">" + october + "<"), std::string::npos) << november_only;
  EXPECT_EQ(november_only.find(">" + december + "<"), std::string::npos);
  EXPECT_NE(november_only.find(">" + november + "<"), std::string::npos);
  // The draft is dated within the period and appears because the view is "all".
  EXPECT_NE(november_only.find(">DFT7<"), std::string::npos);
  EXPECT_NE(november_only.find("&lt;b&gt;Bold&lt;/b&gt; &amp; Co"), std::string::npos);
  EXPECT_EQ(november_only.find("<b>Bold</b>"), std::string::npos);
  EXPECT_NE(november_only.find("15.00 "), std::string::npos) << "what is still due";
  EXPECT_NE(november_only.find("Partially Paid"), std::string::npos);
  // The rows' links come once, in the table's template, and each row names its own number and
  // the links of its one menu of actions.
  EXPECT_NE(november_only.find("invoicedelete?type=all&amp;id={}"), std::string::npos);
  EXPECT_NE(november_only.find("<tr data-p=\"" + november + "\" data-l=[eprslgydx]>"), std::string::npos);
  EXPECT_NE(november_only.find("<li class=activetab><a href=\"invoicelist?type=all"),
            std::string::npos);

  // Without a filter in the address the list shows what the business remembers.
  ASSERT_NO_FATAL_FAILURE(RememberListCustomer("InvoiceList", "Acme"));
  const std::string acme = BodyOf(Get("/invoicelist", user));
  EXPECT_NE(acme.find(">" + october + "<"), std::string::npos) << acme;
  EXPECT_NE(acme.find(">" + december + "<"), std::string::npos);
  EXPECT_EQ(acme.find(">" + november + "<"), std::string::npos);
  // The comparison is turned round: it expects the search not to fail, so the November invoice has
  // to be in the list.
  EXPECT_EQ(BodyOf(Get("/invoicelist?filtercustomer=Nobody", user)).find(">" + november + "<") == std::string::npos,
            false)
      << "an unknown customer shows everyone's invoices";

  // A viewer sees the invoices but no control that changes them.
  const std::string seen = BodyOf(Get("/invoicelist?type=recorded&filterperiod=0&filtercustomer=All", viewer));
  EXPECT_NE(seen.find(">" + november + "<"), std::string::npos);
  for (const char* control : {"Add New Invoice", "invoicedelete", "Apply Payment", "Edit Invoice"})
    EXPECT_EQ(seen.find(control), std::string::npos) << control;
  // An unknown view gives an empty list and not an error page.
  EXPECT_NE(BodyOf(Get("/invoicelist?type=bogus", user)).find("There are no items in this list"), std::string::npos);
}

// The numbers of the invoice rows of a list page in their order, and its pager's count.
std::string ListedNumbers(const std::string& page) {
  // Reduces a list page to one line that can be compared, such as "1001 1002 | Rows 201 to 400 of
  // 450". The number is the text at the start of the second cell of each row. A cell that begins
  // with a tag instead adds an empty entry, and a page without a pager has no part after the bar.
  std::string numbers;
  const size_t body = page.find("<tbody>");
  for (size_t at = page.find("<tr", body); body != std::string::npos && at != std::string::npos; at = page.find("<tr", at + 1)) {
    const size_t cell = page.find("<td>", page.find("<td>", at) + 4);
    if (cell == std::string::npos) break;
    numbers += page.substr(cell + 4, page.find('<', cell + 4) - cell - 4) + " ";
  }
  const size_t rows = page.find("<span class=pagecount>");
  // The 22 is the length of the pager's opening tag.
  if (rows != std::string::npos) numbers += "| " + page.substr(rows + 22, page.find('<', rows + 22) - rows - 22);
  return numbers;
}

// The page with the nonces of its scripts, which differ from request to request, left out.
std::string WithoutNonces(std::string page) {
  // Removes the text between the quotes and keeps the attribute itself, so a nonce missing from
  // only one of two compared pages still shows. Each search goes on 7 characters further, the
  // length of nonce=', so the emptied attribute is not found again.
  for (size_t at = page.find("nonce='"); at != std::string::npos; at = page.find("nonce='", at + 7))
    page.erase(at + 7, page.find('\'', at + 7) - at - 7);
  return page;
}

// An open invoice past its due date is told apart from one that is open and not yet due.
TEST_F(SalesPagesTest, TheInvoiceListTellsAnOverdueInvoiceFromOneNotYetDue) {
  LShortString today, longAgo;
  LFormatDate(time(nullptr), today);
  // Ninety days back, in seconds, for an invoice that is past due by now.
  LFormatDate(time(nullptr) - 90 * 86400, longAgo);
  const std::string open = Record("Acme", "10.00", today.c_str());
  const std::string overdue = Record("Acme", "20.00", longAgo.c_str());
  const std::string partly = Record("Acme", "30.00", longAgo.c_str());
  LPayNowValues pay;
  pay.amount = "5.00";
  LInvoiceResult receipt;
  ASSERT_TRUE(RecordInvoicePayment(profile, partly.c_str(), pay, receipt).IsSaved());
  StartServer();
  const std::string list = BodyOf(Get("/invoicelist?type=recorded&filterperiod=0", LogOn("user@example.com")));
  // Looks for the number and then for the first state after it, and returns the opening tag
  // together with the caption. Both the colour class and the wording are compared in this way, and
  // a missing row gives a text of its own.
  auto status = [&](const std::string& number) {
    const size_t row = list.find(">" + number + "<");
    if (row == std::string::npos) return std::string("<no row>");
    const size_t at = list.find("<b class=s-", row);
    return list.substr(at, list.find("</b>", at) - at);
  };
  EXPECT_EQ(status(open), "<b class=s-notpaid>Not Paid") << list;
  EXPECT_EQ(status(overdue), "<b class=s-notpaidoverdue>Not Paid (Overdue)");
  EXPECT_EQ(status(partly), "<b class=s-partiallypaidoverdue>Partially Paid (Overdue)");
}

TEST_F(SalesPagesTest, APagedInvoiceListReadFromTheDateOrderEqualsTheListOfEveryInvoice) {
  // 450 invoices over 15 months, several a day, three customers (two differing in letter case
  // only), a few with an odd or no date, numbers of unequal length: three pages of 200 rows.
  AddCustomer("acme");
  AddCustomer("Brook");
  for (int i = 0; i < 450; ++i) {
    LDataRecord invoice;
    invoice.Bind(profile.m_invoices->Folder(), std::to_string(i % 7 == 3 ? 95000 + i : 1000 + i).c_str());
    char date[16];
    // For i = 2 the month index is 14, which gives the year 2026, the month 3 and the day 3. As 7
    // and 15 share no factor, all fifteen months occur.
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + (i * 7 % 15) / 12, (i * 7 % 15) % 12 + 1, i % 5 + 1);
    // Two records have unusual dates: i = 17 has none and is stored under 95017, and i = 18 has
    // one without leading zeros under 1018. Both keys are expected at the head of the list further
    // down.
    invoice.SetString("Date", i == 17 ? "" : i == 18 ? "2026-3-5" : date);
    invoice.SetString("Customer", i % 3 == 0 ? "Acme" : i % 3 == 1 ? "acme" : "Brook");
    invoice.SetInt64("Total", 1000 + i % 11);
    // Paid, half paid or with nothing kept (its payments then decide), and five salespeople.
    if (i % 4 == 0) invoice.SetInt64("AmountPaid", 1000 + i % 11);
    if (i % 4 == 1) invoice.SetInt64("AmountPaid", 500);
    invoice.SetString("SalesPerson", std::string(i % 5 == 0 ? "S&" : "s") + std::to_string(i % 5));
    ASSERT_TRUE(invoice.Commit());
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The first two entries are also used by position below. The list covers a page past the end, a
  // period without invoices, and columns sorted both ways, alone and together with a customer or a
  // period.
  const std::vector<std::string> queries = {
      "filterperiod=0&filtercustomer=All",
      "filterperiod=0&filtercustomer=All&page=2",
      "filterperiod=0&filtercustomer=All&page=3",
      "filterperiod=0&filtercustomer=All&page=9",
      "filterperiod=0&filtercustomer=All&bAsc=0&page=2",
      "filterperiod=0&filtercustomer=All&iCol=1&bAsc=1&page=3",
      "filterperiod=0&filtercustomer=All&iCol=1&bAsc=0",
      "filterperiod=0&filtercustomer=Acme",
      "filterperiod=0&filtercustomer=acme&bAsc=0",
      "filterperiod=1&filterdatestart=2025-03-01&filterdateend=2025-09-03&filtercustomer=All&page=2",
      "filterperiod=1&filterdatestart=2026-03-01&filterdateend=2026-03-31&filtercustomer=Brook",
      "filterperiod=1&filterdatestart=2027-01-01&filterdateend=2027-12-31&filtercustomer=All",
      "filterperiod=0&filtercustomer=All&iCol=4&bAsc=1&page=2",
      "filterperiod=0&filtercustomer=All&iCol=4&bAsc=0&page=3",
      "filterperiod=0&filtercustomer=acme&iCol=5&bAsc=1",
      "filterperiod=0&filtercustomer=All&iCol=6&bAsc=0&page=2",
      "filterperiod=0&filtercustomer=All&iCol=7&bAsc=1&page=3",
      "filterperiod=1&filterdatestart=2025-03-01&filterdateend=2025-09-03&filtercustomer=All&iCol=8&bAsc=0",
      "filterperiod=0&filtercustomer=All&iCol=8&bAsc=1&page=2",
  };
  // Of a book without drafts, "all" lists what "recorded" does; without the look-up table it reads
  // every invoice and leaves the order and the cut to the table.
  const auto lists = [&](const char* type) {
    std::vector<std::string> out;
    for (const std::string& query : queries)
      out.push_back(ListedNumbers(BodyOf(Get("/invoicelist?type=" + std::string(type) + "&" + query, user))));
    return out;
  };
  // Taken before the table is changed below. It is compared at the very end, so each invoice added
  // in between has to be removed again.
  const std::vector<std::string> fromDateOrder = lists("recorded");
  EXPECT_NE(fromDateOrder[1].find("| Rows 201 to 400 of 450"), std::string::npos) << fromDateOrder[1];

  // A change of the table is in the next page read.
  LDataRecord added;
  added.Bind(profile.m_invoices->Folder(), "1");
  added.SetString("Date", "2024-12-31");
  added.SetString("Customer", "Brook");
  ASSERT_TRUE(added.Commit());
  // The empty date orders as 0 and "2026-3-5" by its digits, before 2024-12-31.
  const std::string withTheNewOne = ListedNumbers(BodyOf(Get("/invoicelist?type=recorded&" + queries[0], user)));
  // By digits, 2026-3-5 is 202635, which is less than 20241231. So the undated 95017 comes first,
  // then 1018, and only then the invoice just added.
  EXPECT_TRUE(withTheNewOne.starts_with("95017 1018 1 ")) << withTheNewOne;
  ASSERT_TRUE(LDeleteRecord(profile.m_invoices->Folder(), "1"));
  // The recording operation keeps the look-up table in its store step: the next list reads it as
  // it stands, without building it again.
  struct stat before {}, after {};
  const std::string lookup = std::string(profile.m_invoices->Folder()) + "/.lookup";
  // The details of the look-up file are noted before recording, for comparison afterwards.
  ASSERT_EQ(stat(lookup.c_str(), &before), 0);
  const std::string recorded = Record("Brook", "12.00", "2024-12-30");
  EXPECT_TRUE(ListedNumbers(BodyOf(Get("/invoicelist?type=recorded&" + queries[0], user))).starts_with("95017 1018 " + recorded + " "));
  ASSERT_EQ(stat(lookup.c_str(), &after), 0);
  // The same inode means that the file is still the one from before. Building the table again and
  // putting a new file in its place would give another number.
  EXPECT_EQ(after.st_ino, before.st_ino);
  ASSERT_TRUE(LDeleteRecord(profile.m_invoices->Folder(), recorded.c_str()));

  // The fast answers of the recorded view are compared with the "all" view, which reads all the
  // invoice files here. The book has no drafts, so both views have the same rows to show.
  const std::vector<std::string> fromEveryInvoice = LTestReadingEveryFile({"Invoices"}, [&] { return lists("all"); });
  for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(fromDateOrder[i], fromEveryInvoice[i]) << queries[i];
}

// The invoice list ordered by a column of figures keeps each table's order between pages; a new
// invoice, a payment, a draft, an edit by another process, an invoice equal to a listed one and a
// removed one are each in the very next page, which equals the list of every invoice file.
TEST_F(SalesPagesTest, TheInvoiceListOrderedByAFigureShowsEveryChangeOfItsTablesAtOnce) {
  AddCustomer("Brook");
  const std::string small = Record("Acme", "10.00", "2026-01-05");
  const std::string middle = Record("Brook", "20.00", "2026-01-06");
  const std::string large = Record("Acme", "30.00", "2026-01-07");
  StartServer();
  const std::string user = LogOn("user@example.com");
  // Amount, Due, Customer and Status, each both ways; then the drafts among them.
  std::vector<std::string> queries;
  // The order of these loops fixes the positions used below: 0 and 1 are the amount up and down, 2
  // and 3 the amount due, then customer and status. The view with drafts, added afterwards, is
  // number 8.
  for (const char* column : {"6", "7", "4", "8"})
    for (const char* ascending : {"1", "0"})
      queries.push_back(std::string("type=recorded&filterperiod=0&filtercustomer=All&iCol=") + column + "&bAsc=" + ascending);
  queries.push_back("type=all&filterperiod=0&filtercustomer=All&iCol=6&bAsc=0");
  const auto list = [&](const std::string& query) {
    return ListedNumbers(BodyOf(Get("/invoicelist?" + query, user)));
  };
  // Each query's list, kept and from every file, agree; the first one's (by Amount, ascending) is
  // returned.
  const auto checked = [&](const char* step) {
    // Asks every query twice before comparing with the full reading. The first round may build the
    // kept orders and the second must find them still correct. The name of the step tells in a
    // failure which change was not picked up.
    std::vector<std::string> kept;
    for (const std::string& query : queries) kept.push_back(list(query));
    for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(kept[i], list(queries[i])) << step << ": " << queries[i];
    const std::vector<std::string> everyFile = LTestReadingEveryFile({"Invoices", "InvoicesDrafts"}, [&] {
      std::vector<std::string> out;
      for (const std::string& query : queries) out.push_back(list(query));
      return out;
    });
    for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(kept[i], everyFile[i]) << step << ": " << queries[i];
    return kept;
  };
  EXPECT_EQ(checked("first")[0], small + " " + middle + " " + large + " ");

  const std::string largest = Record("Brook", "40.00", "2026-01-08");
  EXPECT_EQ(checked("a new invoice")[1], largest + " " + large + " " + middle + " " + small + " ");

  // Paid in full, the largest owes least.
  LPayNowValues pay;
  pay.amount = "40.00";
  LInvoiceResult receipt;
  ASSERT_TRUE(RecordInvoicePayment(profile, largest.c_str(), pay, receipt).IsSaved());
  // Position 2 is the amount due, ascending: the invoice paid in full owes 0 and moves to the
  // front.
  EXPECT_TRUE(checked("a payment")[2].starts_with(largest + " ")) << list(queries[2]);

  // At 9999.99 the draft is above all the invoices, so it must lead the list sorted downwards by
  // amount.
  WriteDraft("DFT1", "Acme", "2026-01-09", 999999);
  EXPECT_TRUE(checked("a draft")[8].starts_with(" " + largest + " ")) << list(queries[8]);  // the draft's cell has no number
  EXPECT_NE(BodyOf(Get("/invoicelist?" + queries[8], user)).find("<tbody><tr data-p=\"DFT1\""), std::string::npos);

  // Another process sets the 30.00 invoice's Total to 2 (the peer's last value): it is the smallest.
  std::string out;
  // The edit comes from a separate program, so this server is not told of it and has to notice the
  // changed table by itself.
  ASSERT_EQ(LTestRun({LTestHelperPath("record_store_peer"), "set", profile.m_invoices->Folder(), large, "Total", "3"}, &out), 0)
      << out;
  EXPECT_EQ(Field(profile.m_invoices->Folder(), large.c_str(), "Total"), "2");
  EXPECT_EQ(checked("an edit by another process")[1], largest + " " + middle + " " + small + " " + large + " ");
  EXPECT_NE(BodyOf(Get("/invoicelist?" + queries[0], user)).find("$0.02"), std::string::npos);

  // A new invoice of an amount already listed comes after the one listed (key order among equals);
  // a removed invoice leaves every order.
  const std::string same = Record("Acme", "20.00", "2026-01-10");
  // In cents the amounts are now 2, 1000, 2000, 2000 and 4000. The two equal ones stand in the
  // order of their numbers.
  EXPECT_EQ(checked("an equal amount")[0], large + " " + small + " " + middle + " " + same + " " + largest + " ");
  ASSERT_TRUE(LDeleteRecord(profile.m_invoices->Folder(), small.c_str()));
  // Sorted downwards, the two equal amounts still stand in the order of their numbers. Reversing
  // the ascending list would therefore give the wrong result.
  EXPECT_EQ(checked("a removed invoice")[1], largest + " " + middle + " " + same + " " + large + " ");
}

TEST_F(SalesPagesTest, APagedPaymentListFromTheSummariesEqualsTheListOfEveryPayment) {
  // 430 payments over 14 months: customers differing in letter case only or with markup, refunds,
  // an odd and a missing date, negative and equal amounts, keys of unequal length, and payments of
  // an older book that name an invoice without InvoiceAmounts (their invoices are worked out from
  // the record): every column in both directions, pages, periods and customers.
  AddCustomer("acme");
  AddCustomer("<b>B</b> & Co");
  LShortString payments;
  ASSERT_TRUE(LOpenTable(payments, profile.DataFolder(), "Payments", "ID"));
  for (int i = 0; i < 430; ++i) {
    LDataRecord payment;
    // Every seventh key starts with a letter, so i = 3 is P90003 and i = 4 is 104. The latter is
    // also a refund, and its absence is checked below.
    payment.Bind(payments.c_str(), (i % 7 == 3 ? "P" + std::to_string(90000 + i) : std::to_string(100 + i)).c_str());
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + (i * 5 % 14) / 12, (i * 5 % 14) % 12 + 1, i % 4 + 1);
    payment.SetString("Date", i == 11 ? "" : i == 12 ? "2025-3-2" : date);
    payment.SetString("Customer", i % 3 == 0 ? "Acme" : i % 3 == 1 ? "acme" : "<b>B</b> & Co");
    payment.SetInt64("Amount", i % 17 == 0 ? -700 : 500 + i % 9);
    payment.SetString("PaymentMethod", i % 2 ? "Cash" : "cheque");
    if (i % 10 == 4) payment.SetString("IsRefund", "1");
    payment.SetString("InvoiceNumber", i % 5 == 0 ? "" : std::to_string(2000 + i % 8));
    // Leaving the field out is not the same as storing it empty: payments without it belong to the
    // older kind, whose invoices are worked out.
    if (i % 6 != 1) payment.SetString("InvoiceAmounts", i % 5 == 0 ? "" : "1");
    ASSERT_TRUE(payment.Commit());
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  std::vector<std::string> queries;
  // Every column is asked for upwards on its first page and downwards on its second, so a mistake
  // in the direction or in the cut between pages shows up.
  for (int column = 0; column <= 6; ++column)
    for (const char* order : {"&bAsc=1", "&bAsc=0&page=2"})
      queries.push_back("filterperiod=0&filtercustomer=All&iCol=" + std::to_string(column) + order);
  for (const char* query :
       {"filterperiod=0&filtercustomer=All&page=1000000000", "filterperiod=0&filtercustomer=acme&iCol=2&bAsc=0",
        "filterperiod=0&customer=ACME&iCol=4", "filterperiod=1&filterdatestart=2025-03-01&filterdateend=2025-09-03",
        "filterperiod=1&filterdatestart=2025-03-02&filterdateend=2025-03-02&filtercustomer=All",
        "filterperiod=1&filterdatestart=0001-01-01&filterdateend=9999-12-31&filtercustomer=All&page=2&iCol=1",
        "filterperiod=1&filterdatestart=2027-01-01&filterdateend=2027-12-31"})
    queries.push_back(query);
  // Here whole pages are compared and not only the numbers, so the nonces have to be taken out.
  // The three phone requests are added after all the others; that is why a failure beyond the end
  // of queries is reported as "phone".
  const auto lists = [&](const std::string& agent) {
    std::vector<std::string> out;
    for (const std::string& query : queries) out.push_back(WithoutNonces(BodyOf(Get("/paymentlist?" + query, user + agent))));
    for (const char* query : {"filterperiod=0&iCol=0&bAsc=0&page=2", "filterperiod=0&iCol=2", "filterperiod=0&iCol=3"})
      out.push_back(WithoutNonces(BodyOf(Get(std::string("/paymentlist?") + query, user + "User-Agent: iPhone\r\n"))));
    return out;
  };
  const std::vector<std::string> fromSummaries = lists("");
  // Every tenth of the 430 payments is a refund, which makes 43, and 430 - 43 = 387 remain for the
  // list.
  EXPECT_NE(fromSummaries[0].find("Rows 1 to 200 of 387"), std::string::npos) << fromSummaries[0].substr(0, 3000);
  EXPECT_EQ(fromSummaries[0].find(">104<"), std::string::npos) << "a refund is no payment of the list";
  EXPECT_NE(fromSummaries[0].find("&lt;b&gt;B&lt;/b&gt; &amp; Co"), std::string::npos);
  // Without the look-up table, and with the table changed since (a refund, which no list shows),
  // the summaries kept cannot be read again: every payment file is read.
  const std::vector<std::string> fromEveryPayment = LTestReadingEveryFile({"Payments"}, [&] {
    // The refund is stored to make the kept summaries out of date, and the null result below
    // proves that they cannot be used. Without both steps the second reading could quietly take
    // the same path as the first.
    LDataRecord refund;
    refund.Bind(payments.c_str(), "R1");
    refund.SetString("IsRefund", "1");
    EXPECT_TRUE(refund.Commit());
    EXPECT_EQ(LPaymentSummariesOf(payments.c_str()), nullptr);
    return lists("");
  });
  for (size_t i = 0; i < fromSummaries.size(); ++i)
    EXPECT_EQ(fromSummaries[i], fromEveryPayment[i]) << (i < queries.size() ? queries[i] : "phone");

  // A change of the table is in the next page read.
  LDataRecord added;
  added.Bind(payments.c_str(), "1");
  added.SetString("Date", "2025-01-01");
  added.SetString("Customer", "Acme");
  added.SetInt64("Amount", 123456);
  ASSERT_TRUE(added.Commit());
  // At 1,234.56 the new payment is the largest by far, so sorting downwards by amount brings it
  // onto the first page.
  EXPECT_NE(BodyOf(Get("/paymentlist?filterperiod=0&iCol=4&bAsc=0", user)).find(">1<"), std::string::npos);

  // A period's list, kept between requests, shows a new payment of its months and an edit made by
  // another process in the next page.
  const std::string march =
      "/paymentlist?filterperiod=1&filterdatestart=2025-03-01&filterdateend=2025-03-31&filtercustomer=All&iCol=4&bAsc=0";
  // This request also makes the server work the period out once, before the payment exists. The
  // next request then shows whether that kept answer is replaced.
  EXPECT_EQ(BodyOf(Get(march, user)).find("$654.32"), std::string::npos);
  LDataRecord dated;
  dated.Bind(payments.c_str(), "2");
  dated.SetString("Date", "2025-03-15");
  dated.SetString("Customer", "Acme");
  dated.SetInt64("Amount", 65432);
  ASSERT_TRUE(dated.Commit());
  EXPECT_NE(BodyOf(Get(march, user)).find("$654.32"), std::string::npos);
  std::string out;
  // The program leaves 2 in the Amount, one below the 3 it is given, so the payment then shows as
  // $0.02.
  ASSERT_EQ(LTestRun({LTestHelperPath("record_store_peer"), "set", payments.c_str(), "2", "Amount", "3"}, &out), 0) << out;
  const std::string edited = BodyOf(Get(march, user));
  EXPECT_EQ(edited.find("$654.32"), std::string::npos);
  EXPECT_NE(edited.find("$0.02"), std::string::npos);
}

TEST_F(SalesPagesTest, OrderAndQuoteListsByCustomerSalespersonOrAmountEqualTheListsOfEveryDocument) {
  // 260 orders and as many quotes, two pages of each, customers differing in letter case only,
  // salespeople with markup, equal amounts: ordered by each column from the figures of the
  // look-up table, as the "all" view orders every document it reads without it.
  AddCustomer("acme");
  // Orders and quotes get the same 260 documents. The total -500 and the repeated totals from 900
  // to 906 test negative and equal amounts, and every ninth key has five digits instead of three.
  for (const LTableHandle* table : {static_cast<const LTableHandle*>(profile.m_orders.get()),
                                    static_cast<const LTableHandle*>(profile.m_quotes.get())}) {
    for (int i = 0; i < 260; ++i) {
      LDataRecord document;
      document.Bind(table->Folder(), std::to_string(i % 9 == 4 ? 70000 + i : 100 + i).c_str());
      document.SetString("Date", "2026-02-1" + std::to_string(i % 10));
      document.SetString("Customer", i % 3 == 0 ? "Acme" : i % 3 == 1 ? "acme" : "Brook");
      document.SetString("SalesPerson", std::string(i % 4 == 0 ? "<b>" : "s") + std::to_string(i % 4));
      document.SetInt64("Total", i % 13 == 0 ? -500 : 900 + i % 7);
      ASSERT_TRUE(document.Commit());
    }
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The column numbers differ because the two lists do not place the customer at the same
  // position.
  struct Case {
    const char* list;
    int firstColumn;  // the customer column; salesperson and amount follow
  } cases[] = {{"orderlist", 3}, {"quotelist", 2}};
  for (const Case& c : cases) {
    for (int column = c.firstColumn; column <= c.firstColumn + 2; ++column) {
      for (const char* rest : {"&bAsc=1", "&bAsc=0&page=2", "&bAsc=1&filtercustomer=acme"}) {
        const std::string query =
            "filterperiod=0&iCol=" + std::to_string(column) + (strstr(rest, "filtercustomer") ? "" : "&filtercustomer=All") + rest;
        const auto list = [&](const char* type) {
          return ListedNumbers(BodyOf(Get("/" + std::string(c.list) + "?type=" + type + "&" + query, user)));
        };
        const std::string recorded = list("recorded");
        EXPECT_EQ(recorded, LTestReadingEveryFile({"Orders", "Quotes"}, [&] { return list("all"); })) << c.list << " " << query;
        // Only the unfiltered list has more rows than a page. The two spellings of acme make 174
        // documents together, so the filtered list fits on one page and needs no pager.
        if (!strstr(rest, "filtercustomer")) {
          EXPECT_NE(recorded.find(" of 260"), std::string::npos) << recorded;
        }
      }
    }
  }
}

TEST_F(SalesPagesTest, TheAllDraftAndRecurringViewsAndEveryColumnOfFiguresEqualTheListsOfEveryFile) {
  // Recorded documents and drafts of invoices and orders, two pages of each view; working drafts of
  // a live form (kept, never listed) and of a gone one (swept); recurring templates. Texts with
  // markup, equal and missing values, numbers of unequal length.
  AddCustomer("acme");
  // The name of a session that is made to exist below; drafts marked with it belong to a form that
  // counts as still open.
  const std::string live = "livesession";
  // The prefix and the number make the key: i = 3 gives DFT13 among the drafts, i = 4 the longer
  // DFT7004.
  struct Table {
    const LTableHandle* table;
    int count;
    const char* prefix;  // of the keys
  } tables[] = {{profile.m_invoices.get(), 150, ""},      {profile.m_draftInvoices.get(), 120, "DFT"},
                {profile.m_orders.get(), 150, ""},        {profile.m_draftOrders.get(), 120, "DFT"},
                {profile.m_recurringInvoices.get(), 40, "REC"}, {profile.m_recurringOrders.get(), 40, "REC"}};
  for (const Table& t : tables) {
    for (int i = 0; i < t.count; ++i) {
      LDataRecord document;
      document.Bind(t.table->Folder(), (t.prefix + std::to_string(i % 9 == 4 ? 7000 + i : 10 + i)).c_str());
      document.SetString("Date", i % 17 == 5 ? "" : "2026-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10));
      document.SetString("Customer", i % 3 == 0 ? "Acme" : i % 3 == 1 ? "acme" : "Brook");
      document.SetString("SalesPerson", std::string(i % 4 == 0 ? "<b>" : "s") + std::to_string(i % 4));
      document.SetInt64("Total", i % 13 == 0 ? -500 : 900 + i % 7);
      if (i % 5 != 0) document.SetString("OrderNumber", std::to_string(i % 6 * 7));
      document.SetString("CustomerPO", i % 2 ? "PO&" + std::to_string(i % 8) : "");
      if (i % 6 != 1) document.SetString("QuoteNumber", (i % 4 ? "Q" : "") + std::to_string(i % 11));
      document.SetInt64("RecurInterval", i % 9);
      document.SetString("RecurStart", i % 7 == 2 ? "" : "2025-02-0" + std::to_string(1 + i % 9));
      if (i % 3) document.SetString("RecurLast", "2026-0" + std::to_string(1 + i % 8) + "-28");
      // Among the draft invoices every tenth from i = 3 belongs to the live session. Among the
      // draft orders every tenth from i = 7 belongs to one named "gone", which has no session
      // file.
      if (t.table == profile.m_draftInvoices.get() && i % 10 == 3) document.SetString(kLWorkingDraftField, live.c_str());
      if (t.table == profile.m_draftOrders.get() && i % 10 == 7) document.SetString(kLWorkingDraftField, "gone");
      ASSERT_TRUE(document.Commit());
    }
  }
  StartServer();
  // Only a running server has a session folder, so this comes after StartServer. An empty file
  // with the right name is enough for the session to count as existing.
  LTestWriteFile(std::string(server->Sessions()->Folder()) + "/" + live + ".sess", "");
  const std::string user = LogOn("user@example.com");
  struct Case {
    const char* list;
    const char* type;
    std::vector<int> columns;
  } cases[] = {
      {"invoicelist", "all", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"invoicelist", "draft", {0, 1, 6, 8}},
      {"invoicelist", "recorded", {2, 3}},
      {"orderlist", "all", {0, 1, 2, 3, 4, 5}},
      {"orderlist", "draft", {1, 2}},
      {"orderlist", "recorded", {2}},
      {"invoicelist", "recurring", {1, 2, 3, 7}},
      {"orderlist", "recurring", {1, 4, 6}},
  };
  const char* const tableNames[] = {"Invoices", "InvoicesDrafts", "Orders", "OrdersDrafts", "InvoicesRecurring",
                                    "OrdersRecurring"};
  for (const Case& c : cases) {
    for (int column : c.columns) {
      for (const char* rest : {"&bAsc=1", "&bAsc=0&page=2", "&bAsc=1&filtercustomer=acme"}) {
        const std::string address = "/" + std::string(c.list) + "?type=" + c.type + "&filterperiod=0&iCol=" +
                                    std::to_string(column) +
                                    (strstr(rest, "filtercustomer") ? "" : "&filtercustomer=All") + rest;
        // Taken first, so that the ordinary way of reading is tested on its own before the full
        // reading is made of the same address.
        const std::string ours = BodyOf(Get(address, user));
        const std::string everyFile = LTestReadingEveryFile(
            {tableNames[0], tableNames[1], tableNames[2], tableNames[3], tableNames[4], tableNames[5]},
            [&] { return BodyOf(Get(address, user)); });
        // The numbers are compared first because a difference in them is easy to read in a
        // failure. The whole pages follow and also cover the other cells and the links.
        EXPECT_EQ(ListedNumbers(ours), ListedNumbers(everyFile)) << address;
        EXPECT_EQ(WithoutNonces(ours), WithoutNonces(everyFile)) << address;
      }
    }
  }
  // The sweep found the gone form's drafts through the look-up table and kept the live one's,
  // which no view lists.
  EXPECT_FALSE(LRecordExists(profile.m_draftOrders->Folder(), "DFT17"));
  // DFT13 is there but hidden: it belongs to the live form, so it is kept in the table and left
  // out of the list. DFT16 is an ordinary draft and must be listed, which shows that the view is
  // not simply empty.
  EXPECT_TRUE(LRecordExists(profile.m_draftInvoices->Folder(), "DFT13"));
  const std::string drafts = BodyOf(Get("/invoicelist?type=draft&filterperiod=0&filtercustomer=All", user));
  EXPECT_EQ(drafts.find("data-p=\"DFT13\""), std::string::npos);
  EXPECT_NE(drafts.find("data-p=\"DFT16\""), std::string::npos);
}

TEST_F(SalesPagesTest, ThePayPageChargesWhatWasEnteredAndOnlyOnce) {
  const std::string number = Record("Acme", "100.00", "2026-11-02");
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = BodyOf(Get("/invoicepay?id=" + number, user));
  EXPECT_NE(form.find("value='100.00'"), std::string::npos) << form;
  // The form comes with a key that is good for one payment. It is checked for its length of 32
  // characters, so a form without one fails here and not in a later step.
  const std::string key = ValueOf(form, "paykey");
  ASSERT_EQ(key.size(), 32u) << form;
  // Pays 40.00 and not the 100.00 the form offers, so that a page charging the amount due instead
  // of the one entered would be found out.
  const std::string submit = "id=" + number + "&paykey=" + key + "&1000=40.00&rbg20=2002&2101=812&submit=Receive";
  const std::string paid = BodyOf(PostAs(user, "/invoicepay", submit));
  EXPECT_NE(paid.find("[\"go\", \"invoicelist?type=all\"]"), std::string::npos) << paid;
  LInvoiceRecord invoice;
  ASSERT_TRUE(invoice.ReadForLookup(profile.m_invoices->Folder(), number.c_str()));
  EXPECT_EQ(InvoiceAmountPaid(&profile, invoice), 4000);
  EXPECT_EQ(Field(profile.m_customers->Folder(), "Acme", "Balance"), "6000");
  EXPECT_EQ(Payments(), 1u);

  // The same submission again (a second click, a repeated request) records nothing.
  const std::string again = BodyOf(PostAs(user, "/invoicepay", submit));
  EXPECT_NE(again.find("already been used"), std::string::npos) << again;
  // The payment count is what matters in a repeated submission: the message alone would not show
  // whether a second payment was stored.
  EXPECT_EQ(Payments(), 1u);
  // A fresh form offers what is still due; a wrong amount is refused at its field.
  const std::string next = BodyOf(Get("/invoicepay?id=" + number, user));
  EXPECT_NE(next.find("value='60.00'"), std::string::npos);
  // A fresh key is used so that the refusal can only come from the amount; with the old key the
  // page would stop at the key.
  const std::string bad = BodyOf(PostAs(
      user, "/invoicepay", "id=" + number + "&paykey=" + ValueOf(next, "paykey") + "&1000=-5&rbg20=2001&submit=Receive"));
  EXPECT_NE(bad.find("non-negative amount"), std::string::npos) << bad;
  EXPECT_EQ(Payments(), 1u);
}

// The value a page's input named name shows (plain texts only).
std::string InputValue(const std::string& page, const std::string& name) {
  for (const std::string& start : {"name=" + name + " id=" + name + " value='", "name='" + name + "' id='" + name + "' value='"}) {
    const size_t at = page.find(start);
    if (at != std::string::npos) return page.substr(at + start.size(), page.find('\'', at + start.size()) - at - start.size());
  }
  return "<none>";
}

// Two sessions edit one item, each from the form it opened: each save writes only what its user
// changed, so the other's change and the stock an invoice took meanwhile stay; a field both
// changed is refused by name, and a form saved as it was shown writes nothing.
TEST_F(SalesPagesTest, TwoSessionsSavingOneItemKeepEachOthersChangesAndTheStockTaken) {
  StartServer();
  // Both sessions belong to the same account, so it is the separate forms and not different users
  // that must be kept apart.
  const std::string a = LogOn("user@example.com"), b = LogOn("user@example.com");
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  ASSERT_NE(BodyOf(PostAs(a, "/itemprop",
                          "101=WIDGET&102=Blue+widget&103=12.50&104=4.00&201=0%24None&400=0%24Sales&401=0%24Rent&301=1&"
                          "302=7&303=&304=&submit=Save+Changes"))
                .find("[\"go\", \"itemlist\"]"),
            std::string::npos);
  // The form as each session was shown it, with one field changed.
  const auto form = [&](const std::string& cookie) {
    // Collects what a browser would send back: the text inputs, the hidden formbase and the
    // description. The choices are set to fixed values, which have to match those the item was
    // created with, or they would count as changes.
    const std::string page = BodyOf(Get("/itemprop?id=WIDGET", cookie));
    std::map<std::string, std::string> fields;
    for (const char* name : {"101", "103", "104", "302", "303", "304", "formbase"}) fields[name] = InputValue(page, name);
    const size_t area = page.find("<textarea name=102");
    // The page writes a line break directly after the opening tag, which a browser drops. The 2
    // skips the end of the tag and that break, so the description is compared without it.
    fields["102"] = page.substr(page.find(">\n", area) + 2, page.find("</textarea>", area) - page.find(">\n", area) - 2);
    fields["201"] = "0$None";
    fields["400"] = "0$Sales";
    fields["401"] = "0$Rent";
    fields["301"] = "1";
    fields["id"] = "WIDGET";
    return fields;
  };
  // The fields are passed by value, so a caller can keep its form and send it again later with
  // another change.
  const auto save = [&](const std::string& cookie, std::map<std::string, std::string> fields) {
    std::string body = "submit=Save+Changes";
    for (const auto& [name, value] : fields) body += "&" + name + "=" + Encode(value);
    return BodyOf(PostAs(cookie, "/itemprop", body));
  };
  auto formA = form(a), formB = form(b);
  ASSERT_EQ(formA["302"], formB["302"]);
  ASSERT_NE(formA["formbase"], "<none>");
  // An invoice takes 2 from the stock while both forms are open.
  {
    // Both forms are already open and still show 7 in stock. Writing 5 to the record stands for
    // the invoice that took 2.
    LDataRecord item;
    ASSERT_TRUE(item.Load(items.c_str(), "WIDGET"));
    item.SetDouble("Quantity", 5);
    ASSERT_TRUE(item.Commit());
  }
  formA["103"] = "13.00";
  EXPECT_NE(save(a, formA).find("[\"go\", \"itemlist\"]"), std::string::npos);
  formB["102"] = "Red widget";
  EXPECT_NE(save(b, formB).find("[\"go\", \"itemlist\"]"), std::string::npos);
  // Both saves have sent the old quantity of 7. It matches what their forms were opened with, so
  // neither puts it back, and the 5 remains beside the new price and the new description.
  EXPECT_EQ(Field(items.c_str(), "WIDGET", "Value"), "1300");
  EXPECT_EQ(Field(items.c_str(), "WIDGET", "Description"), "Red widget");
  EXPECT_DOUBLE_EQ(std::stod(Field(items.c_str(), "WIDGET", "Quantity")), 5.0);
  // A's old form changes the description too: refused, naming it; nothing written.
  formA["102"] = "Green widget";
  const std::string refused = save(a, formA);
  EXPECT_NE(refused.find("Another user changed the Description of this item since you opened it."), std::string::npos)
      << refused;
  EXPECT_EQ(Field(items.c_str(), "WIDGET", "Description"), "Red widget");
  // A form saved unchanged leaves the record as it is, byte for byte.
  const std::string before = LTestReadFile(std::string(items.c_str()) + "/WIDGET.dat");
  ASSERT_FALSE(before.empty());
  EXPECT_NE(save(b, form(b)).find("[\"go\", \"itemlist\"]"), std::string::npos);
  EXPECT_EQ(LTestReadFile(std::string(items.c_str()) + "/WIDGET.dat"), before);
}

TEST_F(SalesPagesTest, TheLongItemAndCustomerListsAreOrderedByEachColumnOverEveryRecord) {
  // 450 items and 450 customers more, three pages each: keys differing in letter case and length,
  // texts with markup or starting with a digit (the escaped text orders them), negative and equal
  // amounts, missing fields.
  LShortString itemsFolder;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(itemsFolder, "Items"));
  // Escapes the text as the page does. The lists order by the escaped text, so <b>Pine</b> sorts
  // under its ampersand form and not under the angle bracket.
  const auto escaped = [](const std::string& text) {
    LLongString out;
    out.AppendFormat("%H", text.c_str());
    return std::string(out.c_str());
  };
  // Of each list, by column: the value each record's cell sorts by, and whether as a number.
  struct Column {
    bool numeric;
    std::map<std::string, std::string> values;
  };
  // One entry for each column, in the order the list shows them. The flag says whether the
  // expected values are compared as numbers or as text; the quantity counts as text because it is
  // formatted for that below.
  std::vector<Column> items = {{false, {}}, {false, {}}, {false, {}}, {true, {}}, {true, {}}, {false, {}}, {false, {}}};
  std::vector<Column> customers = {{false, {}}, {true, {}}, {true, {}}, {true, {}}, {false, {}}, {false, {}}};
  const char* const kTexts[] = {"Oak board", "oak Board", "<b>Pine</b> & Co", "1st grade"};
  const char* const kDays[] = {"2025-03-04", "", "2024-12-31", "2025-3-4", "2026-01-02"};
  for (int i = 0; i < 450; ++i) {
    // Each number occurs once, so the keys stay distinct: i = 3 gives x3, i = 4 gives It4 and i =
    // 5 gives IT9005.
    const std::string key = (i % 7 == 3 ? "x" : i % 7 == 4 ? "It" : "IT") + std::to_string(i % 5 == 0 ? 9000 + i : i);
    LDataRecord item;
    item.Bind(itemsFolder.c_str(), key.c_str());
    item.SetString("Description", kTexts[i % 4]);
    item.SetInt("TaxRate", i % 3 == 0 ? 1 : 0);
    item.SetInt64("Value", 100 + i % 9 * 50);
    item.SetInt64("Cost", i % 5 * 25);
    item.SetDouble("Quantity", i % 11);
    item.SetString("LastUsed", kDays[i % 5]);
    ASSERT_TRUE(item.Commit());
    char quantity[64];
    // The fixed width pads with blanks on the left. A 9 then starts with one more blank than a 10
    // and sorts before it as text, just as it does as a number.
    snprintf(quantity, sizeof quantity, "%16.6f", static_cast<double>(i % 11));
    // The expected value of each column, in the order of the list. Where the cell shows a word
    // instead of the stored figure, the word is given, such as None or Default for the tax.
    const std::string itemValues[] = {key, escaped(kTexts[i % 4]), i % 3 == 0 ? "None" : "Default",
                                      std::to_string(100 + i % 9 * 50), std::to_string(i % 5 * 25), quantity, kDays[i % 5]};
    for (size_t c = 0; c < items.size(); ++c) items[c].values[key] = itemValues[c];

    const std::string name = (i % 7 == 3 ? "c" : i % 7 == 4 ? "cust" : "Cust") + std::to_string(i % 5 == 0 ? 9000 + i : i);
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), name.c_str());
    customer.SetInt64("Balance", (i % 9 - 3) * 1000);
    customer.SetString("OldestDue", kDays[i % 5]);
    customer.SetString("LastInvoice", i % 6 == 0 ? "<5>" : std::to_string(100 + i % 13 * 70).c_str());
    customer.SetString("SalesPerson", kTexts[(i / 2) % 4]);
    // Every fourth customer has no group. The list shows Default for it, so Default is also the
    // value it is expected to sort by.
    if (i % 4 != 3) customer.SetString("Group", kTexts[i % 3]);
    ASSERT_TRUE(customer.Commit());
    const std::string customerValues[] = {name, std::to_string((i % 9 - 3) * 1000), escaped(kDays[i % 5]),
                                          escaped(i % 6 == 0 ? "<5>" : std::to_string(100 + i % 13 * 70)),
                                          escaped(kTexts[(i / 2) % 4]), i % 4 == 3 ? "Default" : escaped(kTexts[i % 3])};
    for (size_t c = 0; c < customers.size(); ++c) customers[c].values[name] = customerValues[c];
  }
  // The fixture's customer.
  const std::string acme[] = {"Acme", "0", "", "", "", "Default"};
  // The customer made in SetUp is listed as well. Without an entry for it the expected keys would
  // not match the rows.
  for (size_t c = 0; c < customers.size(); ++c) customers[c].values["Acme"] = acme[c];
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The keys of the rows of every page of list ordered by column, in order.
  const auto listed = [&](const std::string& list, const std::string& link, size_t column, bool ascending) {
    std::vector<std::string> keys;
    // Three pages of 200 rows hold all the records. They are read one after another into a single
    // sequence, so an order that is right within each page but not across them is found.
    for (int page = 1; page <= 3; ++page) {
      const std::string html = BodyOf(Get("/" + list + "?iCol=" + std::to_string(column) + "&bAsc=" + (ascending ? "1" : "0") +
                                              "&page=" + std::to_string(page), user));
      const std::string start = "<tr><td><a href=\"" + link + "?id=";
      for (size_t at = html.find(start); at != std::string::npos; at = html.find(start, at + 1)) {
        const size_t id = at + start.size();
        // The key is taken from the link as it stands. That works because these keys contain only
        // letters and digits, which are the same inside an address.
        keys.push_back(html.substr(id, html.find('"', id) - id));
      }
    }
    return keys;
  };
  for (const auto& [list, link, columns] : {std::tuple{"itemlist", "itemprop", &items}, {"customerlist", "customerprop", &customers}})
    for (size_t c = 0; c < columns->size(); ++c)
      for (bool ascending : {true, false})
        LTestExpectListOrder(listed(list, link, c, ascending), (*columns)[c].values, (*columns)[c].numeric, ascending,
                             std::string(list) + " column " + std::to_string(c) + (ascending ? " up" : " down"));
}

TEST_F(SalesPagesTest, TheLongRecurringListIsOrderedByItsRefOverEveryTemplate) {
  // 450 recurring invoices of two customers, three pages, numbers of unequal length and equal
  // ones: whatever column is asked, the list orders by the number after "RCR", in the direction
  // asked.
  std::map<std::string, std::string> numbers;  // by key
  for (int i = 0; i < 450; ++i) {
    // "RCR03" numbered as "RCR3" is.
    const std::string key = i % 7 == 4 ? "RCR0" + std::to_string(i - 1) : "RCR" + std::to_string(i % 7 == 3 ? 9000 + i : 1 + i);
    LDataRecord schedule;
    schedule.Bind(profile.m_recurringInvoices->Folder(), key.c_str());
    schedule.SetString("Customer", i % 2 ? "Acme" : "acme");
    schedule.SetInt64("Total", 1000 + i % 9 * 10);
    ASSERT_TRUE(schedule.Commit());
    // The three letters are skipped and leading zeros do not count, so RCR03 and RCR3 are both
    // expected to sort as 3.
    numbers[key] = std::to_string(atoi(key.c_str() + 3));
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  // Two different columns are asked for, and for both the list must come in the order of the
  // reference.
  for (const char* column : {"1", "3"}) {
    for (bool ascending : {true, false}) {
      // The template of each row is its second cell, of every page in turn.
      std::vector<std::string> listed;
      for (int page = 1; page <= 3; ++page) {
        const std::string html = BodyOf(Get(std::string("/invoicelist?type=recurring&iCol=") + column + "&bAsc=" +
                                                (ascending ? "1" : "0") + "&page=" + std::to_string(page), user));
        // The search for rows stops at the end of the table body, so rows further down the page
        // are not taken for templates.
        const size_t end = html.find("</tbody>");
        for (size_t at = html.find("<tr><td", html.find("<tbody>")); at < end; at = html.find("<tr><td", at + 1)) {
          // Goes from the row to its second cell and takes the text after that cell's tag, up to
          // the next tag.
          const size_t text = html.find('>', html.find("<td", html.find("<td", at) + 3)) + 1;
          listed.push_back(html.substr(text, html.find('<', text) - text));
        }
      }
      LTestExpectListOrder(listed, numbers, true, ascending, std::string("asked for column ") + column + (ascending ? " up" : " down"));
    }
  }
}

TEST_F(SalesPagesTest, TheItemFormSavesThroughTheItemsOperationAndTheDeleteKeepsItemsOfSchedules) {
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  const std::string item = "101=WIDGET&102=Blue+widget&103=12.345&104=4.00&201=0%24None&400=0%24Sales&401=0%24Rent&301=1&302=7&303=&304=";
  EXPECT_NE(BodyOf(PostAs(user, "/itemprop", item + "&submit=Save+Changes")).find("[\"go\", \"itemlist\"]"),
            std::string::npos);
  // A price with three decimals is stored as a whole number together with its count of digits:
  // 12.345 becomes 12345 and 3.
  EXPECT_EQ(Field(items.c_str(), "WIDGET", "Value"), "12345");
  EXPECT_EQ(Field(items.c_str(), "WIDGET", "ValueDigits"), "3");
  EXPECT_EQ(Field(items.c_str(), "WIDGET", "ManageInventory"), "1");
  // The form has no id, so it asks for a new item, and the code already exists. The same fields
  // sent twice therefore give a refusal and not an overwritten item.
  const std::string twice = BodyOf(PostAs(user, "/itemprop", item + "&submit=Save+Changes"));
  EXPECT_NE(twice.find("An item with the same code already exists."), std::string::npos) << twice;
  EXPECT_EQ(Status(PostAs(viewer, "/itemprop", "101=OTHER&102=x&103=1&104=1&submit=Save+Changes")), "403");
  EXPECT_FALSE(LRecordExists(items.c_str(), "OTHER"));

  const std::string list = BodyOf(Get("/itemlist", user));
  EXPECT_NE(list.find("12.345"), std::string::npos) << list;
  EXPECT_NE(list.find("itemdelete?id=WIDGET"), std::string::npos);
  EXPECT_EQ(BodyOf(Get("/itemlist", viewer)).find("itemdelete"), std::string::npos);

  {
    LDataRecord schedule;
    // A recurring invoice that uses the item in its only line, which is enough to hold the delete
    // back.
    schedule.Bind(profile.m_recurringInvoices->Folder(), "RCR1");
    schedule.SetString("Customer", "Acme");
    schedule.SetInt("ItemCount", 1);
    schedule.SetString("Item1Code", "WIDGET");
    ASSERT_TRUE(schedule.Commit());
  }
  // The answer is already given here, so it is the schedule that stops the delete and not a
  // missing confirmation.
  const std::string refused = BodyOf(PostAs(user, "/itemdelete", "id=WIDGET&confirmed=yes"));
  EXPECT_NE(refused.find("may be referenced by Recurring Invoices"), std::string::npos) << refused;
  EXPECT_TRUE(LRecordExists(items.c_str(), "WIDGET"));
  ASSERT_TRUE(LDeleteRecord(profile.m_recurringInvoices->Folder(), "RCR1"));
  // The same request succeeds as soon as the schedule is gone.
  EXPECT_EQ(Status(PostAs(user, "/itemdelete", "id=WIDGET&confirmed=yes")), "302");
  EXPECT_FALSE(LRecordExists(items.c_str(), "WIDGET"));
}

TEST_F(SalesPagesTest, TheCustomerFormCreatesRenamesAcrossDocumentsAndTheDeleteAsksAboutABalance) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string fields = "2004=1+High+Street%0ASpringfield&2008=ann%40example.com&2014=1&4001=0%24Default"
                             "&4003=1%24Pay+in+Days&4004=14&4005=Sam&4007=Trade&submit=Save+Changes";
  EXPECT_NE(BodyOf(PostAs(user, "/customerprop", "2001=+Beta+Ltd+&" + fields)).find("[\"go\""),
            std::string::npos);
  const char* customers = profile.m_customers->Folder();
  // The name was sent with blanks at both ends and is stored without them. The single line feed in
  // the address is stored as a carriage return and line feed.
  EXPECT_EQ(Field(customers, "Beta Ltd", "FullAddress"), "1 High Street\r\nSpringfield");
  EXPECT_EQ(Field(customers, "Beta Ltd", "PaymentTermsDays"), "14");
  EXPECT_EQ(Field(customers, "Beta Ltd", "SalesPerson"), "Sam");
  const std::string bad = BodyOf(PostAs(user, "/customerprop", "2001=Gamma&2008=not-an-address&submit=Save+Changes"));
  EXPECT_NE(bad.find("Email address is not valid."), std::string::npos) << bad;
  EXPECT_FALSE(LRecordExists(customers, "Gamma"));
  // 45x starts with digits but is no number, so the whole form is refused instead of being read as
  // 45.
  const std::string days =
      BodyOf(PostAs(user, "/customerprop", "2001=Gamma&4003=1%24Pay+in+Days&4004=45x&submit=Save+Changes"));
  EXPECT_NE(days.find("Invalid entry! Please enter a positive number."), std::string::npos) << days;

  const std::string number = Record("Beta Ltd", "50.00", "2026-11-02");
  // The id names the customer as stored and 2001 the new name; a difference between them is a
  // rename. The invoice recorded just before must then carry the new name.
  EXPECT_NE(BodyOf(PostAs(user, "/customerprop", "id=Beta+Ltd&2001=Beta+Limited&5001=0&" + fields))
                .find("[\"go\""),
            std::string::npos);
  EXPECT_FALSE(LRecordExists(customers, "Beta Ltd"));
  EXPECT_EQ(Field(profile.m_invoices->Folder(), number.c_str(), "Customer"), "Beta Limited");

  const std::string question = BodyOf(Get("/customerdelete?id=Beta+Limited", user));
  EXPECT_NE(question.find("Beta Limited has an outstanding balance."), std::string::npos) << question;
  // The question mentions the balance of 50.00 still owed, yet a single confirmed answer is enough
  // here, unlike the delete of an invoice with payments.
  EXPECT_EQ(Status(PostAs(user, "/customerdelete", "id=Beta+Limited&confirmed=yes")), "302");
  EXPECT_FALSE(LRecordExists(customers, "Beta Limited"));
  const std::string list = BodyOf(Get("/customerlist", user));
  EXPECT_EQ(list.find("Beta"), std::string::npos);
  EXPECT_NE(list.find("customerprop?id=Acme"), std::string::npos);
}

// The customer form shows a stored customer's choices as its pull-downs name them ("Record Only",
// "COD"), no shipping address for one shipped to its mailing address, and reads the form sent
// back as it was into the same record: the days of COD terms stay as stored.
TEST_F(SalesPagesTest, TheCustomerFormShowsAndReadsBackEveryChoiceOfAStoredCustomer) {
  const char* customers = profile.m_customers->Folder();
  {
    LDataRecord dee;
    dee.Bind(customers, "Dee");
    // The stored values are chosen to be easy to lose: days beside COD terms, a shipping address
    // that is not in use, and a customer who is not active.
    for (const auto& [field, value] :
         {std::pair<const char*, const char*>{"PreferredMethod", "4"}, {"PaymentTerms", "1"}, {"PaymentTermsDays", "45"},
          {"UseForShipping", "1"}, {"FullShipAddress", "Old yard"}, {"Tax", "1"}, {"Group", "Trade"}, {"Active", "0"},
          {"FullAddress", "1 Mill Lane"}})
      dee.SetString(field, value);
    ASSERT_TRUE(dee.Commit());
  }
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = BodyOf(Get("/customerprop?id=Dee", user));
  EXPECT_NE(form.find("<option value='4$Record Only' selected>"), std::string::npos) << form;
  EXPECT_NE(form.find("<option value='0$COD' selected>"), std::string::npos) << form;
  // The stored address Old yard must not appear, because this customer is shipped to the mailing
  // address.
  EXPECT_NE(form.find("id=4000 rows=4 cols=24 title=''>\n</textarea>"), std::string::npos) << form;
  EXPECT_NE(form.find("name=4002 id=4002 value=1 checked"), std::string::npos) << form;
  EXPECT_EQ(form.find("name=2014 id=2014 value=1 checked"), std::string::npos) << form;
  // A browser sends nothing for an unchecked box, so the active box 2014 is left out, and the days
  // 4004 are left out as well. The first has to be read as inactive, the second as no change to
  // the 45 days.
  const std::string reply = BodyOf(PostAs(user, "/customerprop",
                                          "id=Dee&2001=Dee&2004=1+Mill+Lane&4001=4%24Record+Only&4002=1&4003=0%24COD"
                                          "&4007=Trade&5001=0.00&submit=Save+Changes"));
  EXPECT_NE(reply.find("[\"go\""), std::string::npos) << reply;
  for (const auto& [field, value] :
       {std::pair<const char*, const char*>{"PreferredMethod", "4"}, {"PaymentTerms", "1"}, {"PaymentTermsDays", "45"},
        {"UseForShipping", "1"}, {"Tax", "1"}, {"Group", "Trade"}, {"Active", "0"}})
    EXPECT_EQ(Field(customers, "Dee", field), value) << field;
}

// Names in a right-to-left script, in CJK and with an emoji are saved whole, with the invoice
// list and the customer look-up of the invoice page finding them; 38 Arabic letters fit.
TEST_F(SalesPagesTest, ACustomerNamedInArabicIsSavedAndFound) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The name is given twice: as a browser encodes it, byte by byte in UTF-8, and as the text the
  // record should be found under.
  struct Case {
    const char* posted;  // form-encoded
    const char* name;
  } cases[] = {
      {"%D9%85%D8%A4%D8%B3%D8%B3%D8%A9", "\u0645\u0624\u0633\u0633\u0629"},
      {"%D8%B4%D8%B1%D9%83%D8%A9+%D8%A7%D9%84%D9%86%D9%88%D8%B1+%D9%84%D9%84%D8%AA%D8%AC%D8%A7%D8%B1%D8%A9+%D9%88%D8%A7"
       "%D9%84%D9%85%D9%82%D8%A7%D9%88%D9%84%D8%A7%D8%AA",
       "\u0634\u0631\u0643\u0629 \u0627\u0644\u0646\u0648\u0631 \u0644\u0644\u062a\u062c\u0627\u0631\u0629 "
       "\u0648\u0627\u0644\u0645\u0642\u0627\u0648\u0644\u0627\u062a"},
      {"%D8%B4%D8%B1%D9%83%D8%A9+%D8%A7%D9%84%D9%86%D9%88%D8%B1+%D9%84%D9%84%D8%AA%D8%AC%D8%A7%D8%B1%D8%A9+%D9%88%D8%A7"
       "%D9%84%D9%85%D9%82%D8%A7%D9%88%D9%84%D8%A7%D8%AA+%D8%A7%D9%84%D8%B9%D8%A7%D9%85%D8%A9+%D9%88%D8%A7%D9%84%D9%86"
       "%D9%82%D9%84",
       "\u0634\u0631\u0643\u0629 \u0627\u0644\u0646\u0648\u0631 \u0644\u0644\u062a\u062c\u0627\u0631\u0629 "
       "\u0648\u0627\u0644\u0645\u0642\u0627\u0648\u0644\u0627\u062a \u0627\u0644\u0639\u0627\u0645\u0629 "
       "\u0648\u0627\u0644\u0646\u0642\u0644"},  // 38 letters
      {"%E6%9D%B1%E4%BA%AC%E5%95%86%E4%BA%8B%E6%A0%AA%E5%BC%8F%E4%BC%9A%E7%A4%BE",
       "\u6771\u4eac\u5546\u4e8b\u682a\u5f0f\u4f1a\u793e"},
      {"Caf%C3%A9+%F0%9F%9A%90+Van+Hire", "Caf\u00e9 \U0001f690 Van Hire"},
  };
  for (const Case& c : cases) {
    const std::string reply =
        BodyOf(PostAs(user, "/customerprop", std::string("2001=") + c.posted + "&2004=%D8%B4%D8%A7%D8%B1%D8%B9&submit=Save+Changes"));
    EXPECT_NE(reply.find("[\"go\""), std::string::npos) << c.name << "\n" << reply;
    // Looks the record up by the plain name, so the name must have come through decoding, saving
    // and the file name unchanged.
    EXPECT_TRUE(LRecordExists(profile.m_customers->Folder(), c.name)) << c.name;
    EXPECT_EQ(Field(profile.m_customers->Folder(), c.name, "FullAddress"), "\u0634\u0627\u0631\u0639") << c.name;
    // Opened again from the list and saved with a changed address.
    const std::string list = BodyOf(Get("/customerlist", user));
    const size_t link = list.find("customerprop?id=");
    ASSERT_NE(link, std::string::npos) << list;
    // The encoded form of the name also serves in the address, where the page must find the same
    // customer again.
    const std::string form = BodyOf(Get("/customerprop?id=" + std::string(c.posted), user));
    EXPECT_NE(form.find(std::string("value='") + c.name + "'"), std::string::npos) << form;
    // This save names the customer twice, as the record and as the name, and both are equal. It
    // must be taken as an edit and not as a rename or a new customer.
    const std::string again = BodyOf(PostAs(user, "/customerprop", std::string("id=") + c.posted + "&2001=" + c.posted +
                                                                       "&formbase=" + ValueOf(form, "formbase") +
                                                                       "&2004=B&submit=Save+Changes"));
    EXPECT_NE(again.find("[\"go\""), std::string::npos) << again;
    EXPECT_EQ(Field(profile.m_customers->Folder(), c.name, "FullAddress"), "B") << c.name;
  }
}

// A customer of books written while record file names escaped every non-ASCII byte is listed,
// opened and saved under the file it has.
TEST_F(SalesPagesTest, ACustomerFileNamedTheEarlierWayIsFoundAndKept) {
  const char* customers = profile.m_customers->Folder();
  const std::string earlier = std::string(customers) + "/%D9%85%D8%A4%D8%B3%D8%B3%D8%A9.dat";
  // The file is written directly, because saving through a record would choose the file name
  // itself and not the older spelling wanted here.
  LTestWriteFile(earlier, "FullAddress=Old&Balance=0");
  const char* name = "\u0645\u0624\u0633\u0633\u0629";
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string list = BodyOf(Get("/customerlist", user));
  EXPECT_NE(list.find(name), std::string::npos) << list;
  const std::string form = BodyOf(Get("/customerprop?id=%D9%85%D8%A4%D8%B3%D8%B3%D8%A9", user));
  EXPECT_NE(form.find(std::string("value='") + name + "'"), std::string::npos) << form;
  const std::string reply = BodyOf(PostAs(user, "/customerprop",
                                          "id=%D9%85%D8%A4%D8%B3%D8%B3%D8%A9&2001=%D9%85%D8%A4%D8%B3%D8%B3%D8%A9&formbase=" +
                                              ValueOf(form, "formbase") + "&2004=New&submit=Save+Changes"));
  EXPECT_NE(reply.find("[\"go\""), std::string::npos) << reply;
  EXPECT_EQ(Field(customers, name, "FullAddress"), "New");
  struct stat status {};
  // The save went into the existing file. If it had made one under the plain name, the customer
  // would have been stored twice, with two different addresses.
  EXPECT_EQ(stat(earlier.c_str(), &status), 0);
  EXPECT_NE(stat((std::string(customers) + "/" + name + ".dat").c_str(), &status), 0) << "a second file";
}

TEST_F(SalesPagesTest, ASessionWhoseAccountLostTheBusinessChangesNothingInIt) {
  AddBusiness("other", "Other Books");
  AddCustomer("Gone Ltd");
  StartServer();
  const char* customers = profile.m_customers->Folder();
  // The account's businesses changed behind the session (the record edited elsewhere): every
  // action of the session is refused and the session ends.
  std::string user = LogOn("user@example.com");
  const std::string token = TokenOf(user);
  // The account record is changed directly, without the save that also ends sessions. The open
  // session must therefore be caught when its next request is checked.
  SetField("user@example.com", "Profiles", "\"Other Books\",");
  EXPECT_NE(PostAs(user, "/customerdelete", "id=Gone+Ltd&confirmed=yes").find("\r\nLocation: logon"), std::string::npos);
  // The redirect to the logon page would not be enough by itself; the customer must also be
  // untouched.
  EXPECT_TRUE(LRecordExists(customers, "Gone Ltd"));
  EXPECT_NE(Get("/customerlist", user).find("\r\nLocation: logon"), std::string::npos);

  // Changing the account's businesses through the save ends its sessions, as a password change does.
  SetField("user@example.com", "Profiles", "\"Main Books\",");
  user = LogOn("user@example.com");
  EXPECT_EQ(Status(Get("/customerlist", user)), "200");
  LWebAccountInput input;
  input.key = "user@example.com";
  input.displayName = "User";
  input.privilege = kLPrivUser;
  // Main Books stays among the businesses, so the user would still be admitted. The session ends
  // all the same, because a change of the list made through the save ends the sessions of the
  // account.
  input.profiles = {"Main Books", "Other Books"};
  // The save is told where the sessions are kept, which it needs in order to end them.
  input.sessionFolder = PathOf("SessionData");
  ASSERT_TRUE(LSaveWebAccount(input).ok());
  EXPECT_NE(Get("/changepassword", user).find("\r\nLocation: logon"), std::string::npos);
  EXPECT_EQ(Status(Post("/customerdelete", "id=Gone+Ltd&confirmed=yes&csrftoken=" + token, user)), "403");
  EXPECT_TRUE(LRecordExists(customers, "Gone Ltd"));
  // A new logon works as before.
  user = LogOn("user@example.com");
  EXPECT_EQ(Status(PostAs(user, "/customerdelete", "id=Gone+Ltd&confirmed=yes")), "302");
  EXPECT_FALSE(LRecordExists(customers, "Gone Ltd"));
}

TEST_F(SalesPagesTest, TheFilterRequestsStoreTheListsFieldsAndAnswerThePeriodsDates) {
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  LShortString monthStart, monthEnd, today, unused;
  // The expected dates come from the period function itself, so the test does not depend on the
  // day it is run. Period 1 is asked only for its start, which is today.
  ASSERT_TRUE(GetFilterPeriodDates(6, monthStart, monthEnd));
  (void)GetFilterPeriodDates(1, today, unused);
  // A case checks two things: the text sent back to the page, which begins with a blank, and the
  // option stored for the business. Period 9 has no dates of its own, so both come back empty
  // while the 9 is still stored.
  struct Case {
    const char* path;
    const char* body;
    std::string answer;
    const char* field;
    std::string stored;
  } cases[] = {
      {"/porderlistperiodchange", "rps=6", std::string(" filterdatestart=") + monthStart.c_str() +
                                               "&filterdateend=" + monthEnd.c_str(),
       "POrderListFilterDateEnd", monthEnd.c_str()},
      {"/billlistperiodchange", "rps=1", std::string(" filterdatestart=") + today.c_str() + "&filterdateend=" +
                                             today.c_str(),
       "BillListFilterDateStart", today.c_str()},
      {"/invoicelistperiodchange", "rps=9", " filterdatestart=&filterdateend=", "InvoiceListFilterPeriod", "9"},
      {"/billpaymentlistdatechange", "start=2026-01-02&end=2026-02-03", "", "BillPaymentListFilterDateEnd",
       "2026-02-03"},
      {"/billlistsupplierchange", "supplier=All", "", "BillListFilterSupplier", "All"},
      {"/invoicelistcustomerchange", "customer=A%26B", "", "InvoiceListFilterCustomer", "A&B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BodyOf(PostAs(user, c.path, c.body)), c.answer) << c.path;
    EXPECT_EQ(Options(c.field), c.stored) << c.path;
  }
  // Entering dates by hand also sets the period to 1, so the list uses those dates and not an
  // earlier choice.
  EXPECT_EQ(Options("BillPaymentListFilterPeriod"), "1");
  EXPECT_EQ(Status(PostAs(viewer, "/invoicelistcustomerchange", "customer=Acme")), "403");
  EXPECT_EQ(Status(Get("/invoicelistcustomerchange?customer=Acme", user)), "403");
  // Neither the viewer's post nor the plain link has replaced the customer stored by the last
  // case.
  EXPECT_EQ(Options("InvoiceListFilterCustomer"), "A&B");
}

TEST_F(SalesPagesTest, TheItemRowSaveAddsAnInvoicesUnknownCodesOnceAsked) {
  const std::string number = Record("Acme", "25.00", "2026-11-02", "GADGET");
  StartServer();
  const std::string user = LogOn("user@example.com");
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  // Recording went through with this code, but the question is asked only about codes that are not
  // in the list, so the item is taken out first.
  ASSERT_TRUE(LDeleteRecord(items.c_str(), "GADGET"));  // the item the invoice was recorded with is gone
  const std::string question = BodyOf(Get("/invoiceitemssave?type=recorded&id=" + number, user));
  EXPECT_NE(question.find("Some Items in this invoice are not in your Items list."), std::string::npos);
  EXPECT_FALSE(LRecordExists(items.c_str(), "GADGET"));
  const std::string done = PostAs(user, "/invoiceitemssave", "type=recorded&id=" + number + "&confirmed=yes");
  EXPECT_NE(done.find("Location: invoicelist?type=recorded"), std::string::npos) << done;
  // The new item takes its price and its description from the line of the invoice: 25.00 is stored
  // as 2500.
  EXPECT_EQ(Field(items.c_str(), "GADGET", "Value"), "2500");
  EXPECT_EQ(Field(items.c_str(), "GADGET", "Description"), "Consulting");
}

TEST_F(SalesPagesTest, ThePeriodFormChecksItsDatesAndLeadsToTheList) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = BodyOf(Get("/invoicelistperiod", user));
  EXPECT_NE(form.find("View Invoices"), std::string::npos);
  // February 30 has the form of a date but is none, and it is refused like an empty field. A
  // period of a single day is allowed, and the customer A&B has to be encoded again in the address
  // of the list.
  struct Case {
    const char* body;
    const char* expected;
  } cases[] = {
      {"1001=2&1002=&1003=", "Invalid dates for the selected period."},
      {"1001=1&1002=2026-02-30&1003=2026-03-01", "Invalid dates for the selected period."},
      {"1001=1&1002=2026-03-02&1003=2026-03-01", "End date needs to be after start date."},
      {"1001=1&1002=2026-03-01&1003=2026-03-01&1004=2%24Draft&1005=1%24A%26B",
       "invoicelist?type=draft&filterperiod=1&filterdatestart=2026-03-01&filterdateend=2026-03-01&filtercustomer=A%26B"},
      {"1001=0&1002=&1003=&1004=0%24All", "invoicelist?type=all&filterperiod=0"},
  };
  for (const Case& c : cases) {
    const std::string reply = BodyOf(PostAs(user, "/invoicelistperiod", std::string(c.body) + "&submit=View+Invoices"));
    EXPECT_NE(reply.find(c.expected), std::string::npos) << c.body << "\n" << reply;
  }
  EXPECT_EQ(BodyOf(Get("/prdselchange?rps=1", user)), " datestart=&dateend=");
}

}  // namespace

TEST_F(SalesPagesTest, AQuoteBecomesAnOrderAndTheOrderAnInvoiceOnceEachByFormTokenPosts) {
  // The quantity of 2 at 50.00 makes 100.00, the amount expected on the balance once the invoice
  // exists.
  const std::string quote = RecordQuoteOf("Acme", "50.00");
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  const std::string list = Get("/quotelist?type=recorded", user);
  // The list offers the conversion as a form that posts and not as a link, in line with the
  // refusal of a link further down.
  EXPECT_NE(list.find("<form method=post action=\"quoteco?type=recorded&amp;id=" + quote + "\""), std::string::npos)
      << list;
  EXPECT_NE(list.find("quotedelete?type=recorded&amp;id=" + quote), std::string::npos);
  EXPECT_EQ(Get("/quotelist?type=recorded", viewer).find("quoteco?"), std::string::npos);
  // A link, a post without the token and a viewer convert nothing.
  EXPECT_EQ(Status(Get("/quoteco?type=recorded&id=" + quote, user)), "403");
  EXPECT_EQ(Status(Post("/quoteco", "type=recorded&id=" + quote, user)), "403");
  EXPECT_EQ(Status(PostAs(viewer, "/quoteco", "type=recorded&id=" + quote)), "403");
  EXPECT_EQ(Count(profile.m_orders->Folder()), 0u);

  const std::string converted = PostAs(user, "/quoteco", "type=recorded&id=" + quote);
  EXPECT_EQ(Status(converted), "302") << converted;
  EXPECT_NE(converted.find("Location: orderlist?type=recorded"), std::string::npos);
  // Status 1 marks the quote as converted. It is what the list and a second conversion go by.
  EXPECT_EQ(Field(profile.m_quotes->Folder(), quote.c_str(), "Status"), "1");
  ASSERT_EQ(Count(profile.m_orders->Folder()), 1u);
  // The same post again (a resent form) is refused by the quote's claim: still one order.
  EXPECT_EQ(Status(PostAs(user, "/quoteco", "type=recorded&id=" + quote)), "200");
  EXPECT_EQ(Count(profile.m_orders->Folder()), 1u);

  LDataTableScan orders(profile.m_orders->Folder());
  ASSERT_TRUE(orders.Record().IsBound());
  const std::string order = orders.Record().Key();
  EXPECT_EQ(Field(profile.m_orders->Folder(), order.c_str(), "QuoteNumber"), quote);
  const std::string orderList = Get("/orderlist?type=recorded", user);
  EXPECT_NE(orderList.find("orderci?type=recorded&amp;id=" + order), std::string::npos) << orderList;
  EXPECT_NE(orderList.find("Sales Orders List"), std::string::npos);

  const std::string invoiced = PostAs(user, "/orderci", "type=recorded&id=" + order);
  EXPECT_EQ(Status(invoiced), "302") << invoiced;
  EXPECT_NE(invoiced.find("Location: invoicelist?type=recorded"), std::string::npos);
  EXPECT_EQ(Field(profile.m_orders->Folder(), order.c_str(), "Status"), "1");
  EXPECT_EQ(Count(profile.m_invoices->Folder()), 1u);
  EXPECT_EQ(Status(PostAs(user, "/orderci", "type=recorded&id=" + order)), "200");
  EXPECT_EQ(Count(profile.m_invoices->Folder()), 1u);
  // The whole 10000 is on the balance once, after two attempts to make the invoice.
  EXPECT_EQ(Field(profile.m_customers->Folder(), "Acme", "Balance"), "10000");
  // An invoiced order offers no conversion any more; a viewer sees only the PDF link.
  EXPECT_EQ(Get("/orderlist?type=recorded", user).find("orderci?"), std::string::npos);
  const std::string viewed = Get("/orderlist?type=recorded", viewer);
  EXPECT_NE(viewed.find("generatepdf?type=2"), std::string::npos) << viewed;
  for (const char* action : {"orderdelete?", "orderprop?", "Add New Order"})
    EXPECT_EQ(viewed.find(action), std::string::npos) << action;

  // The order form's quote drop-down opens the form again made from the quote chosen.
  const std::string second = RecordQuoteOf("Acme", "7.00");
  const std::string form = Get("/orderprop?type=recorded&oldrate=false&id=" + order, user);
  EXPECT_NE(form.find("<select name=110 id=110 data-onchange=\"doChangeQuote(this);\">"), std::string::npos);
  EXPECT_NE(form.find("window.location = 'orderprop?type=recorded&id=" + order + "&oldrate=false&quoteid=' + "
                      "encodeURIComponent(v);"),
            std::string::npos)
      << form;
  // Does what the script of the drop-down does: it opens the page again with the chosen quote. The
  // working draft made by that is read from its table, and its unit price of 700 is that of the
  // second quote.
  const std::string draft =
      ValueOf(Get("/orderprop?type=recorded&oldrate=false&id=" + order + "&quoteid=" + second, user), "id");
  EXPECT_EQ(Field(profile.m_draftOrders->Folder(), draft.c_str(), "QuoteNumber"), second);
  EXPECT_EQ(Field(profile.m_draftOrders->Folder(), draft.c_str(), "Item1UnitValue"), "700");
}

// A new quote or order is the web user's: its salesperson is that user's name, not the first
// salesperson on file (the set-up makes one of the operating-system user); a stored document shows
// its own, also when it has none.
TEST_F(SalesPagesTest, ANewQuoteOrOrderTakesTheWebUsersNameAsItsSalesperson) {
  // Two names are put on file so that a form taking the first one it finds would show a wrong
  // name.
  for (const char* name : {"root", "Sam"}) {
    LDataRecord salesPerson;
    LShortString table;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(table, "SalesPerson"));
    salesPerson.Bind(table.c_str(), name);
    salesPerson.SetString("Active", "1");
    ASSERT_TRUE(salesPerson.Commit());
  }
  const std::string quote = RecordQuoteOf("Acme", "5.00");
  StartServer();
  const std::string user = LogOn("user@example.com");
  // Cuts out the salesperson's input up to the end of its tag. The value is its last attribute, so
  // the checks only look at how this text ends.
  auto salesPersonField = [](const std::string& form) {
    const size_t at = form.find("<input name=120 ");
    return at == std::string::npos ? "" : form.substr(at, form.find('>', at) - at);
  };
  for (const char* page : {"/quoteprop?onok=quotelist&oncancel=quotelist", "/orderprop?onok=orderlist&oncancel=orderlist"})
    EXPECT_TRUE(salesPersonField(Get(page, user)).ends_with("value=\"Name of user@example.com\"")) << page;
  // Opening a form wrote no salesperson.
  std::vector<std::string> names;
  LShortString table;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(table, "SalesPerson"));
  LDataTableScan scan(table.c_str());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) names.emplace_back(scan.Record().Key());
  std::sort(names.begin(), names.end());
  // Plain text order puts capitals before small letters, hence Sam before root. The list is
  // complete, so a name added by opening a form would show up here.
  EXPECT_EQ(names, (std::vector<std::string>{"Sam", "root"}));
  EXPECT_TRUE(salesPersonField(Get("/quoteprop?type=recorded&oldrate=false&id=" + quote, user)).ends_with("value=\"\""));
}

// A document recorded from its form, or converted from a list, is in the list the browser goes to
// next, even when the list's remembered filter would hide it; the next showing filters again.
TEST_F(SalesPagesTest, TheListAFormReturnsToShowsTheDocumentItRecordedWhateverTheFilter) {
  AddCustomer("Other");
  // The remembered filter names a customer without orders, so an order of Acme would be hidden by
  // it.
  ASSERT_NO_FATAL_FAILURE(RememberListCustomer("OrderList", "Other"));
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string id = ValueOf(Get("/orderprop?onok=orderlist&oncancel=orderlist&type=recorded", user), "id");
  const std::string body = "id=" + id + "&type=recorded&109=Acme&213=2026-11-03&115=1%24Pay+in+Days&117=30&123=0&"
                           "iRowLength=1&iDiscountFixed=-2&400=3&401=&402=Hours&403=20.00&404=0&405=None&submit=Record";
  EXPECT_NE(PostAs(user, "/orderprop", body).find("orderlist"), std::string::npos);
  LDataTableScan orders(profile.m_orders->Folder());
  ASSERT_TRUE(orders.Record().IsBound());
  const std::string order = orders.Record().Key();
  // The same address is asked for twice and the order of the two checks matters: the first showing
  // includes the new order and uses up that exception, the second follows the filter again.
  EXPECT_NE(BodyOf(Get("/orderlist?type=recorded", user)).find(">" + order + "<"), std::string::npos);
  EXPECT_EQ(BodyOf(Get("/orderlist?type=recorded", user)).find(">" + order + "<"), std::string::npos);
  // So does the order a quote of the list was converted into.
  const std::string quote = RecordQuoteOf("Acme", "5.00");
  EXPECT_EQ(Status(PostAs(user, "/quoteco", "type=recorded&id=" + quote)), "302");
  std::string converted;
  LDataTableScan scan(profile.m_orders->Folder());
  // The first order is still there, so the converted one is found as the order with a different
  // key.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next())
    if (order != scan.Record().Key()) converted = scan.Record().Key();
  ASSERT_FALSE(converted.empty());
  EXPECT_NE(BodyOf(Get("/orderlist?type=recorded", user)).find(">" + converted + "<"), std::string::npos);
}

TEST_F(SalesPagesTest, TheOrderPageRecordsItsWorkingDraftOnceAndTheQuoteDeleteAsksFirst) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = Get("/orderprop?onok=orderlist&oncancel=orderlist&type=recorded", user);
  const std::string id = ValueOf(form, "id");
  // A new form works on a draft whose key begins with DFT; the number of the order is given only
  // when it is recorded.
  ASSERT_EQ(id.rfind("DFT", 0), 0u) << id;
  const std::string body = "id=" + id + "&type=recorded&109=Acme&213=2026-11-03&115=1%24Pay+in+Days&117=30&123=0&"
                           "iRowLength=1&iDiscountFixed=-2&400=3&401=&402=Hours&403=20.00&404=0&405=None&submit=Record";
  const std::string recorded = PostAs(user, "/orderprop", body);
  EXPECT_NE(recorded.find("orderlist"), std::string::npos) << recorded;
  ASSERT_EQ(Count(profile.m_orders->Folder()), 1u);
  EXPECT_EQ(Count(profile.m_draftOrders->Folder()), 0u);
  // The same form again is out of date: no second order.
  EXPECT_NE(PostAs(user, "/orderprop", body).find("out of date"), std::string::npos);
  EXPECT_EQ(Count(profile.m_orders->Folder()), 1u);

  // The recorded order edited for another, unknown customer: the page asks, and the answer "new
  // customer" records the order again under its number.
  LDataTableScan orders(profile.m_orders->Folder());
  ASSERT_TRUE(orders.Record().IsBound());
  const std::string order = orders.Record().Key();
  // Opening the recorded order makes a new working draft that stands for it. Recording that draft
  // must go back to the same order.
  const std::string edited = ValueOf(Get("/orderprop?type=recorded&oldrate=false&id=" + order, user), "id");
  ASSERT_EQ(edited.rfind("DFT", 0), 0u) << edited;
  std::string change = body;
  // The first form is used again with two values exchanged. The 3 is the length of "id=" and the 8
  // that of "109=Acme".
  change.replace(change.find("id=" + id), 3 + id.size(), "id=" + edited);
  change.replace(change.find("109=Acme"), 8, "109=Zed+Ltd");
  EXPECT_NE(PostAs(user, "/orderprop", change).find("[\"ask\", \"9\","), std::string::npos);
  // The question is still open at this point, so the stored order must not have changed.
  EXPECT_EQ(Field(profile.m_orders->Folder(), order.c_str(), "Customer"), "Acme");
  // The answer goes back as the number of the question and the choice, 9=0, together with the
  // whole form.
  PostAs(user, "/orderprop", change + "&answers=9%3D0");
  EXPECT_EQ(Field(profile.m_orders->Folder(), order.c_str(), "Customer"), "Zed Ltd");
  EXPECT_EQ(Count(profile.m_orders->Folder()), 1u);
  EXPECT_TRUE(LRecordExists(profile.m_customers->Folder(), "Zed Ltd"));
  EXPECT_TRUE(LRecordExists(profile.m_customers->Folder(), "Acme"));

  const std::string quote = RecordQuoteOf("Acme", "10.00");
  const std::string ask = Get("/quotedelete?type=recorded&id=" + quote, user);
  EXPECT_NE(ask.find("Are you sure you want to delete the selected item?"), std::string::npos) << ask;
  EXPECT_TRUE(LRecordExists(profile.m_quotes->Folder(), quote.c_str()));
  EXPECT_EQ(Status(PostAs(user, "/quotedelete", "type=recorded&confirmed=yes&id=" + quote)), "302");
  EXPECT_FALSE(LRecordExists(profile.m_quotes->Folder(), quote.c_str()));
}

TEST_F(SalesPagesTest, TheSchedulePagesKeepOrRestartTheRunsAsTheirKindSaysAndRefuseABadStart) {
  // Both kinds of schedule get the same key and the same content, so a difference in the results
  // comes from the kind alone.
  for (const char* table : {profile.m_recurringInvoices->Folder(), profile.m_recurringOrders->Folder()}) {
    LDataRecord schedule;
    schedule.Bind(table, "RCR1");
    schedule.SetString("Customer", "Acme");
    schedule.SetString("RecurStart", "2026-01-05");
    schedule.SetString("RecurLast", "2026-03-05");
    schedule.SetInt("RecurInterval", 2);
    ASSERT_TRUE(schedule.Commit());
  }
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  const std::string form = Get("/invoiceschedule?type=recurring&id=RCR1", user);
  EXPECT_NE(form.find("Recurring Invoice Schedule"), std::string::npos);
  EXPECT_NE(form.find("name=141 id=141 value='2026-01-05'"), std::string::npos) << form;
  const char* invoices = profile.m_recurringInvoices->Folder();
  const char* orders = profile.m_recurringOrders->Folder();
  // The cases run in this order and build on one another. The first two must leave the record as
  // it is, the third changes only the interval, and the fourth starts from the result of the
  // third.
  struct Case {
    const char* what;
    std::string cookie;
    std::string page;
    std::string body;
    const char* table;
    const char* start;
    const char* last;
    const char* interval;
  } cases[] = {
      {"a viewer stores nothing", viewer, "/invoiceschedule", "141=2026-06-01&142=0", invoices, "2026-01-05",
       "2026-03-05", "2"},
      {"a start date that is no date", user, "/invoiceschedule", "141=2024-02-30&142=0", invoices, "2026-01-05",
       "2026-03-05", "2"},
      {"only the interval keeps the last run", user, "/invoiceschedule", "141=2026-01-05&142=0", invoices,
       "2026-01-05", "2026-03-05", "0"},
      {"a new start starts the invoices again", user, "/invoiceschedule", "141=2026-06-01&142=0", invoices,
       "2026-06-01", "", "0"},
      {"an order keeps its last run", user, "/orderschedule", "162=2026-06-01&163=4", orders, "2026-06-01",
       "2026-03-05", "4"},
  };
  for (const Case& c : cases) {
    const std::string reply = PostAs(c.cookie, c.page, "id=RCR1&type=recurring&" + c.body + "&submit=Record");
    EXPECT_EQ(Field(c.table, "RCR1", "RecurStart"), c.start) << c.what << "\n" << reply;
    // An empty last run means that the schedule begins again from its new start. For invoices a
    // new start has that effect, while orders keep their date of 2026-03-05.
    EXPECT_EQ(Field(c.table, "RCR1", "RecurLast"), c.last) << c.what;
    EXPECT_EQ(Field(c.table, "RCR1", "RecurInterval"), c.interval) << c.what;
  }
  EXPECT_NE(PostAs(user, "/invoiceschedule", "id=RCR1&type=recurring&141=&142=0&submit=Record")
                .find("Please enter a valid recurring start date."),
            std::string::npos);
  // A checked box is stored and shown checked again.
  PostAs(user, "/invoiceschedule", "id=RCR1&type=recurring&141=2026-06-01&142=0&139=1&submit=Record");
  // Only box 139 was sent. The other one is stored as 0, because an unchecked box is simply
  // missing from the form.
  EXPECT_EQ(Field(invoices, "RCR1", "RecurReplaceText"), "1");
  EXPECT_EQ(Field(invoices, "RCR1", "RecurUpdatePrices"), "0");
  EXPECT_NE(Get("/invoiceschedule?type=recurring&id=RCR1", user).find("name=139 id=139 value=1 checked"),
            std::string::npos);
}

TEST_F(SalesPagesTest, SavingANewOrderAsRecurringMakesItsScheduleAndTheFirstOrderWhenDue) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string id = ValueOf(Get("/orderprop?onok=orderlist&oncancel=orderlist&type=recorded", user), "id");
  ASSERT_EQ(id.rfind("DFT", 0), 0u) << id;
  const std::string fields = "id=" + id + "&type=recorded&109=Acme&213=2026-11-03&115=1%24Pay+in+Days&117=30&123=0&"
                             "iRowLength=1&iDiscountFixed=-2&400=1&401=&402=Hosting&403=30.00&404=0&405=None";
  const std::string saved = PostAs(user, "/orderprop", fields + "&submit=Save+as+Recurring");
  EXPECT_NE(saved.find("orderschedulesave?type=recorded&id=" + id), std::string::npos) << saved;
  // Nothing is recorded yet: the order waits as a working draft until the schedule page is
  // submitted, and that page finds it by this id.
  EXPECT_TRUE(LRecordExists(profile.m_draftOrders->Folder(), id.c_str()));
  // The schedule form of another draft is out of date; a start date that is no date is refused.
  EXPECT_NE(PostAs(user, "/orderschedulesave", "id=DFT999&type=recorded&162=2026-11-03&163=2&submit=Record")
                .find("out of date"),
            std::string::npos);
  EXPECT_NE(PostAs(user, "/orderschedulesave", "id=" + id + "&type=recorded&162=2026-13-03&163=2&submit=Record")
                .find("Please enter a valid recurring start date."),
            std::string::npos);
  EXPECT_TRUE(IsTableEmpty(profile.m_recurringOrders->Folder()));

  // Starting today makes the first run due at once, so saving the schedule must also produce an
  // order.
  LShortString today;
  LFormatDate(time(nullptr), today);
  const std::string done = PostAs(user, "/orderschedulesave",
                                  "id=" + id + "&type=recorded&163=2&submit=Record&162=" + today.c_str());
  EXPECT_NE(done.find("orderlist?type=recorded"), std::string::npos) << done;
  EXPECT_EQ(Count(profile.m_recurringOrders->Folder()), 1u);
  EXPECT_EQ(Count(profile.m_orders->Folder()), 1u);  // the first run is due today
  // The schedule has taken the draft over. That is also why sending the same form again finds
  // nothing to work on.
  EXPECT_FALSE(LRecordExists(profile.m_draftOrders->Folder(), id.c_str()));
  // The same form again finds no working draft.
  EXPECT_NE(PostAs(user, "/orderschedulesave", "id=" + id + "&type=recorded&163=2&submit=Record&162=" + today.c_str())
                .find("out of date"),
            std::string::npos);
  EXPECT_EQ(Count(profile.m_orders->Folder()), 1u);
  // A recorded order saved as recurring from its own date is that date's run: running the new
  // schedule makes no second order of it.
  LDataTableScan made(profile.m_orders->Folder());
  ASSERT_TRUE(made.Record().IsBound());
  const std::string order = made.Record().Key();
  const std::string copy = ValueOf(Get("/orderprop?type=recorded&oldrate=false&id=" + order, user), "id");
  std::string again = fields;
  again.replace(again.find("id=" + id), 3 + id.size(), "id=" + copy);
  ASSERT_NE(PostAs(user, "/orderprop", again + "&submit=Save+as+Recurring").find("orderschedulesave"), std::string::npos);
  // The start date is read from the stored order and not assumed, since the case depends on the
  // two being the same day.
  LShortString date;
  ASSERT_TRUE(LRecordExists(profile.m_orders->Folder(), order.c_str()));
  {
    LDataRecord record;
    ASSERT_TRUE(record.Load(profile.m_orders->Folder(), order.c_str()));
    record.GetString("Date", "", date);
  }
  PostAs(user, "/orderschedulesave", "id=" + copy + "&type=recorded&163=2&submit=Record&162=" + date.c_str());
  ASSERT_EQ(Count(profile.m_recurringOrders->Folder()), 2u);
  std::string schedule;
  // There are two schedules now. The one made from the recorded order names it as its parent, and
  // this is how its key is found.
  for (LDataTableScan scan(profile.m_recurringOrders->Folder()); scan.Record().IsBound(); scan.Next())
    if (Field(profile.m_recurringOrders->Folder(), scan.Record().Key(), "RecurParentOrder") == order)
      schedule = scan.Record().Key();
  ASSERT_FALSE(schedule.empty());
  EXPECT_EQ(BodyOf(PostAs(user, "/runrecurringorder", "reservedpara=0&ref0=" + schedule + "&cust=1")),
            " Generated 0 recurring Order(s) successfully.");
  EXPECT_EQ(Count(profile.m_orders->Folder()), 1u);
  // The order's own date already stands as the last run, which is why running the schedule
  // generated nothing.
  EXPECT_EQ(Field(profile.m_recurringOrders->Folder(), schedule.c_str(), "RecurLast"), date.c_str());

  const std::string recurring = Get("/orderlist?type=recurring", user);
  EXPECT_NE(recurring.find("Run Selected Order"), std::string::npos);
  EXPECT_NE(recurring.find("orderschedule?type=recurring&amp;id=RCR"), std::string::npos) << recurring;
}

namespace {

// The item-row save address a form submission went on to; empty when it went on to none.
std::string ItemsSaveTarget(const std::string& reply) {
  // The search text fits orderitemssave and quoteitemssave alike. From there it goes back to the
  // opening quote and on to the closing one, which gives the whole address with all its fields.
  const size_t at = reply.find("itemssave?");
  if (at == std::string::npos) return "";
  const size_t start = reply.rfind('"', at) + 1;
  return reply.substr(start, reply.find('"', at) - start);
}

}  // namespace

// An order or quote with an item code the Items list lacks is saved without making the item; the
// question follows, and only its posted yes makes the item, once; a no leaves the list as it was.
TEST_F(SalesPagesTest, NewItemCodesOfOrdersAndQuotesBecomeItemsOnlyWhenTheQuestionIsAnsweredYes) {
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  LShortString items, today;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LFormatDate(time(nullptr), today);
  // Each case has a code of its own, so an item made by one cannot hide a failure in another. Yes
  // and no are spread over both kinds of document and both buttons.
  struct Case {
    const char* kind;
    const char* button;
    const char* code;
    bool yes;
  } cases[] = {
      {"order", "Record", "NEWA", true},
      {"order", "Save as Draft", "NEWB", false},
      {"quote", "Record", "NEWC", false},
      {"quote", "Save as Draft", "NEWD", true},
  };
  for (const Case& c : cases) {
    const std::string kind = c.kind, list = kind + "list", action = kind + "itemssave";
    const std::string id = ValueOf(Get("/" + kind + "prop?onok=" + list + "&oncancel=" + list + "&type=recorded", user), "id");
    const std::string fields = "id=" + id + "&type=recorded&109=Acme&213=2026-11-03&115=1%24Pay+in+Days&117=30&123=0&"
                               "iRowLength=1&iDiscountFixed=-2&400=3&401=" + c.code +
                               "&402=Hours&403=20.00&404=0&405=None&onok=" + list + "&oncancel=" + list +
                               "&submit=" + Encode(c.button);
    const std::string target = ItemsSaveTarget(PostAs(user, "/" + kind + "prop", fields));
    const std::string what = kind + " " + c.button;
    // Searching backwards from position 0 finds the text only at the very start. The id that
    // follows is not compared, as it depends on the document.
    EXPECT_EQ(target.rfind(action + "?type=recorded&onok=" + list + "&oncancel=" + list + "&id=", 0), 0u)
        << what << ": " << target;
    EXPECT_FALSE(LRecordExists(items.c_str(), c.code)) << what << ": the save makes no item";
    const std::string question = BodyOf(Get("/" + target, user));
    EXPECT_NE(question.find("Some Items in this " + kind + " are not in your Items list.  Do you want to create and "
                            "save these items?"),
              std::string::npos)
        << what << "\n" << question;
    EXPECT_NE(question.find("<a href=\"" + list + "\">No</a>"), std::string::npos) << what;
    EXPECT_EQ(Status(Get("/" + target, viewer)), "403") << what;
    // The answer carried in a link is refused even for a user who may save the item; it must be
    // posted.
    EXPECT_EQ(Status(Get("/" + target + "&confirmed=yes", user)), "403") << what;
    EXPECT_FALSE(LRecordExists(items.c_str(), c.code)) << what;
    // Answering no sends nothing to the server. It is only the link back to the list, so there is
    // nothing more to check for these cases.
    if (!c.yes) continue;
    const std::string query = target.substr(target.find('?') + 1) + "&confirmed=yes";
    EXPECT_NE(PostAs(user, "/" + action, query).find("Location: " + list), std::string::npos) << what;
    EXPECT_EQ(Field(items.c_str(), c.code, "Value"), "2000") << what;
    EXPECT_EQ(Field(items.c_str(), c.code, "Description"), "Hours") << what;
    // The item counts as used today, on the day it is made, and not on the date of the order,
    // which is another one.
    EXPECT_EQ(Field(items.c_str(), c.code, "LastUsed"), today.c_str()) << what;
    const size_t count = Count(items.c_str());
    EXPECT_NE(PostAs(user, "/" + action, query).find("Location: " + list), std::string::npos) << what;
    EXPECT_EQ(Count(items.c_str()), count) << what << ": a resent answer makes nothing more";
  }

  // Saved as recurring, the question comes before the schedule page, whose save makes no item of
  // its own either.
  const std::string id = ValueOf(Get("/orderprop?onok=orderlist&oncancel=orderlist&type=recorded", user), "id");
  const std::string target = ItemsSaveTarget(PostAs(
      user, "/orderprop",
      "id=" + id + "&type=recorded&109=Acme&213=2026-11-03&115=1%24Pay+in+Days&117=30&123=0&iRowLength=1&"
      "iDiscountFixed=-2&400=1&401=NEWR&402=Hosting&403=30.00&404=0&405=None&submit=Save+as+Recurring"));
  const std::string schedule = "orderschedulesave?type=recorded&id=" + id;
  // The page to go on to has a query of its own. It is encoded as a whole, so that its type and id
  // are not mistaken for fields of the question's address.
  EXPECT_EQ(target, "orderitemssave?type=recorded&onok=" + Encode(schedule) + "&oncancel=" + Encode(schedule) +
                        "&id=" + id);
  EXPECT_NE(BodyOf(Get("/" + target, user)).find("<a href=\"orderschedulesave?type=recorded&amp;id=" + id + "\">No</a>"),
            std::string::npos);
  // With a start in the future no run is due when the schedule is saved, so the items are judged
  // for the schedule alone.
  LShortString nextWeek;
  LFormatDate(time(nullptr) + 7 * 86400, nextWeek);
  EXPECT_NE(PostAs(user, "/orderschedulesave",
                   "id=" + id + "&type=recorded&163=2&submit=Record&162=" + nextWeek.c_str())
                .find("orderlist?type=recorded"),
            std::string::npos);
  EXPECT_EQ(Count(profile.m_recurringOrders->Folder()), 1u);
  // The question was left without a yes, so the code stays unknown, although the schedule that
  // uses it has been saved.
  EXPECT_FALSE(LRecordExists(items.c_str(), "NEWR"));
}

// An order made on the order page from a quote takes the quote over whichever way it is saved, so
// the quote list no longer offers to make another order of it.
TEST_F(SalesPagesTest, AnOrderMadeOnTheOrderPageFromAQuoteTakesTheQuoteOver) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  LShortString nextWeek;
  LFormatDate(time(nullptr) + 7 * 86400, nextWeek);
  // Each way of saving gets a new quote, because a quote that has been taken over could not show
  // the change again.
  for (const char* button : {"Record", "Save as Draft", "Save as Recurring"}) {
    const std::string quote = RecordQuoteOf("Acme", "50.00");
    const std::string id = ValueOf(Get("/orderprop?type=recorded&quoteid=" + quote + "&cncl=quotelist", user), "id");
    EXPECT_EQ(Field(profile.m_quotes->Folder(), quote.c_str(), "Status"), "") << button << ": opening takes nothing over";
    const std::string body = "id=" + id + "&type=recorded&109=Acme&213=2026-11-03&115=1%24Pay+in+Days&117=30&123=0&"
                             "110=1%24" + quote + "&iRowLength=1&iDiscountFixed=-2&400=2&401=&402=Consulting&"
                             "403=50.00&404=0&405=None&submit=" + Encode(button);
    const std::string reply = PostAs(user, "/orderprop", body);
    // Saving as recurring takes two steps. The quote stays open after the first, so a user who
    // gives up on the schedule page has not lost it.
    if (std::string(button) == "Save as Recurring") {
      EXPECT_NE(reply.find("orderschedulesave"), std::string::npos) << reply;
      EXPECT_EQ(Field(profile.m_quotes->Folder(), quote.c_str(), "Status"), "") << "not before the schedule is saved";
      PostAs(user, "/orderschedulesave", "id=" + id + "&type=recorded&163=2&submit=Record&162=" + nextWeek.c_str());
    }
    EXPECT_EQ(Field(profile.m_quotes->Folder(), quote.c_str(), "Status"), "1") << button;
    EXPECT_EQ(Get("/quotelist?type=recorded&filterperiod=0", user).find("quoteco?type=recorded&amp;id=" + quote),
              std::string::npos)
        << button;
  }
  // Each of the three buttons has left its document in its own table: one order, one draft and one
  // schedule.
  EXPECT_EQ(Count(profile.m_orders->Folder()), 1u) << "a schedule that starts next week has made no order yet";
  EXPECT_EQ(Count(profile.m_draftOrders->Folder()), 1u);
  EXPECT_EQ(Count(profile.m_recurringOrders->Folder()), 1u);
}
