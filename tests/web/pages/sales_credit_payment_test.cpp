// The credit note and customer payment pages on the real server: a credit note recorded once from
// its working draft, made from an invoice, applied to an invoice (never more than it owes), shown
// read-only once applied, saved as a draft beside a recorded one, listed and deleted; payments
// spread over the oldest invoices or applied to the ones named, refused for another customer's
// invoice, recorded again, listed without refunds and reversed; an overpayment applied to an
// invoice after the question; the period forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/customer_payments.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/web/pages/item_table_fixture.h"
#include "tests/web/pages/paged_lists.h"
#include "web/actions/page_table.h"
#include "web/actions/payment_actions.h"

namespace {

// A test here drives the pages over HTTP as a logged-on browser and then reads the stored records
// back, so an expectation on a table sees what the page really stored. Invoices that must exist
// beforehand are recorded directly through profile, which is opened on the same business folder as
// the records being checked. Amounts posted in forms are decimal text such as 25.00, while stored
// amounts are whole cents, 2500.
class CreditPaymentPagesTest : public ItemTableTest {
 protected:
  // The base set-up comes first because business and pages, used below, belong to it. The pages of
  // this test are registered before any request is sent, and the profile is opened last. A failed
  // ASSERT here makes gtest skip the test body, so no test runs with a profile that did not open.
  void SetUp() override {
    ItemTableTest::SetUp();
    SetRecord("Accounts", "1110", {{"Cash", "1"}});
    SetRecord("Customers", "Brook", {{"Balance", "0"}});
    LRegisterCreditNoteAndPaymentPages(pages);
    ASSERT_TRUE(profile.Open(business.c_str()));
  }
  // The reverse of SetUp: the tables opened through profile are closed before the base takes down
  // the books they belong to.
  void TearDown() override {
    profile.CloseTables();
    ItemTableTest::TearDown();
  }
  static std::string Today() {
    LShortString today;
    LFormatDate(time(nullptr), today);
    return today.c_str();
  }
  std::string Invoice(const char* customer, const char* price, const char* date) {
    return LTestRecordInvoice(profile, customer, price, date);
  }
  std::string Paid(const std::string& invoice) {
    LInvoiceRecord record;
    if (!record.ReadForLookup(profile.m_invoices->Folder(), invoice.c_str())) return "<none>";
    return std::to_string(InvoiceAmountPaid(&profile, record));
  }
  // Takes the three digits after "HTTP/1.1 ", which is nine characters long. It needs the whole
  // reply as Get and Post return it; the result of Press or Ask does not begin with the status
  // line.
  static std::string Status(const std::string& reply) { return reply.substr(9, 3); }
  // The credit note draft counter (1 before the first draft).
  std::string DraftCounter() {
    const std::string counter = Field("Misc", "CreditNote", "DraftNumber");
    return counter == "<none>" ? "1" : counter;
  }
  std::string Balance(const char* customer) { return Field("Customers", customer, "Balance"); }
  // Reads one hidden input by its exact markup: name, then id, then value, each in single quotes.
  // From name='id' id='id' value='DFT3' it returns DFT3. The value is cut at the next quote
  // without any unescaping, and an absent field gives an empty string.
  static std::string Hidden(const std::string& page, const std::string& name) {
    const std::string marker = "name='" + name + "' id='" + name + "' value='";
    const size_t at = page.find(marker);
    if (at == std::string::npos) return "";
    return page.substr(at + marker.size(), page.find('\'', at + marker.size()) - at - marker.size());
  }
  // Opening the form has an effect: the server makes a working draft and puts its key in the
  // hidden id field. That key is returned, because a later submission must name it. The query is
  // either empty or starts with its own question mark.
  std::string Open(const std::string& query, std::string* page = nullptr) {
    const std::string body = Ask("/creditnoteprop" + query);
    if (page) *page = body;
    return Hidden(body, "id");
  }
  // A credit note form for Acme dated today with one untaxed line of price.
  static std::string Form(const std::string& id, const char* price = "$40.00", const char* code = "",
                          const char* invoice = "") {
    // Choices travel as an index or flag, a dollar sign and the text; %24 is that dollar sign.
    // Without an invoice, field 110 is therefore just "$", which the page reads as no invoice
    // chosen. One line at the default $40.00 without tax gives a stored total of 4000.
    return "id=" + id + "&109=Acme&213=" + Today() + "&123=0%24Default&110=%24" + Encode(invoice) + "&" +
           RowsBody({{"1", code, "Returned goods", price, "0%", "1$None"}});
  }
  // The text of the pressed button is sent as submit, and that is how the page tells Record from
  // Save as Draft or Cancel. Only the body comes back, so a test that checks a status or a
  // Location header calls Post itself.
  std::string Press(const std::string& page, const std::string& fields, const char* button) {
    return BodyOf(Post(page, fields + "&submit=" + Encode(button) + "&csrftoken=" + token, cookie));
  }
  // Returns the first key the scan meets, or an empty string for an empty table. It does not check
  // that there is just one record, so call it while the table holds a single one, before further
  // records are added.
  std::string OnlyKey(const char* table) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, business.c_str(), table, "ID"));
    LDataRecord record;
    LDataRecordIterator scan(folder.c_str(), &record);
    return record.IsBound() ? record.Key() : "";
  }
  // An empty id records a new payment and a key edits that one. The invoices are a comma-separated
  // list of numbers; left empty, the amount is spread by the server. A test may append a field a
  // second time to override the one given here.
  std::string PayForm(const std::string& id, const char* customer, const char* amount, const std::string& invoices,
                      const char* reference = "") {
    return "id=" + id + "&1001=" + Today() + "&1005=1%24" + Encode(customer) + "&1004=" + Encode(invoices) +
           "&1002=" + Encode(amount) + "&1003=0%24Cash&1008=" + Encode(reference) + "&1007=0%24Bank";
  }

  LProfile profile;
};

TEST_F(CreditPaymentPagesTest, ACreditNoteIsRecordedOnceAndAppliesAtMostWhatTheInvoiceOwes) {
  const std::string invoice = Invoice("Acme", "25.00", Today().c_str());
  // The counter has to be read before the form is opened, because opening it takes a number for
  // the working draft.
  const std::string before = DraftCounter();
  std::string page;
  const std::string draft = Open("", &page);
  ASSERT_EQ(draft.rfind("DFT", 0), 0u) << page.substr(0, 400);
  EXPECT_NE(page.find("Add New Credit Note"), std::string::npos);
  EXPECT_NE(page.find("Create From Invoice (Optional):"), std::string::npos);
  EXPECT_NE(page.find("value='Record and Apply'"), std::string::npos);

  // Applying needs an invoice.
  EXPECT_NE(Press("/creditnoteprop", Form(draft), "Record and Apply").find("Invoice must be specified"),
            std::string::npos);
  // The same draft id is submitted as in the refused attempt above, so this also shows that a
  // refusal leaves the working draft in place. The credit of 40.00 is larger than the invoice of
  // 25.00 on purpose, to make the limit on the applied amount visible.
  const std::string reply = Press("/creditnoteprop", Form(draft, "$40.00", "", invoice.c_str()), "Record and Apply");
  EXPECT_NE(reply.find("creditnotelist?type=recorded"), std::string::npos) << reply;
  const std::string number = OnlyKey("CreditNotes");
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(Count("CreditNotesDrafts"), 0);
  EXPECT_EQ(DraftCounter(), before) << "the working draft's number is released";
  EXPECT_EQ(Field("CreditNotes", number.c_str(), "Total"), "4000");
  // The balance falls by the whole credit note and not by the part applied: 2500 - 4000 = -1500.
  // The 1500 beyond the invoice stays as credit of the customer.
  EXPECT_EQ(Balance("Acme"), std::to_string(2500 - 4000));
  EXPECT_EQ(Paid(invoice), "2500") << "only what the invoice owed";
  EXPECT_EQ(Field("CreditNotes", number.c_str(), "InvoiceAmounts"), "2500");
  // The same submission again records nothing.
  EXPECT_NE(Press("/creditnoteprop", Form(draft, "$40.00", "", invoice.c_str()), "Record").find("out of date"),
            std::string::npos);
  // Recording used up the working draft, so the id sent the second time names nothing that could
  // be recorded.
  EXPECT_EQ(Count("CreditNotes"), 1);

  // Applied, it opens read-only with the invoices it is applied to.
  const std::string copy = Open("?id=" + number, &page);
  // Even for viewing, the form works on a copy with a key of its own and not on the recorded note.
  EXPECT_NE(copy, number);
  EXPECT_NE(page.find("Invoice Number:"), std::string::npos);
  EXPECT_NE(page.find("value=\"$" + invoice + "\""), std::string::npos);
  EXPECT_NE(page.find("var bAllowEditing = false;"), std::string::npos);
  EXPECT_EQ(page.find("value='Add Item'"), std::string::npos);
}

TEST_F(CreditPaymentPagesTest, ACreditNoteMadeFromAnInvoiceTakesItsCustomerAndLinesAndUnknownCodesAreOffered) {
  const std::string invoice = Invoice("Acme", "60.00", Today().c_str());
  const std::string first = Open("");
  std::string page;
  // The page is opened again with an invoice chosen while the first working draft still exists.
  // The server fills a new draft from the invoice and drops the first, so choosing invoices one
  // after another does not pile up drafts.
  const std::string draft = Open("?id=" + first + "&invoiceid=" + invoice, &page);
  EXPECT_NE(draft, first);
  EXPECT_EQ(Field("CreditNotesDrafts", first.c_str(), "Date"), "<none>") << "the earlier working draft goes";
  EXPECT_EQ(Field("CreditNotesDrafts", draft.c_str(), "Customer"), "Acme");
  EXPECT_EQ(Field("CreditNotesDrafts", draft.c_str(), "Item1Description"), "Consulting");
  EXPECT_NE(page.find("value=\"Consulting\""), std::string::npos);
  // The invoice travels in a hidden field of its own, and the submission below sends it back that
  // way; field 110 of the form stays empty here.
  EXPECT_EQ(Hidden(page, "invoiceid"), invoice);

  // A code the Items list lacks: recorded, then the items question comes first.
  const std::string reply = Press("/creditnoteprop", Form(draft, "$60.00", "NEWCODE") + "&invoiceid=" + invoice,
                                  "Record");
  // The note is already stored when the question about its item appears. Whether the user answers
  // yes or no therefore decides only about the Items list and not about the credit note.
  const std::string number = OnlyKey("CreditNotes");
  ASSERT_FALSE(number.empty()) << reply;
  EXPECT_NE(reply.find("creditnoteitemssave?type=recorded&onok=creditnotelist&oncancel=creditnotelist&id=" + number),
            std::string::npos)
      << reply;
  const std::string asked = Ask("/creditnoteitemssave?type=recorded&onok=creditnotelist&id=" + number);
  EXPECT_NE(asked.find("Some Items in this credit note are not in your Items list.  Do you want to create and save "
                       "these items?"),
            std::string::npos);
  // Showing the question changes nothing. The item appears only after the post below, which
  // carries confirmed=yes and the form token.
  EXPECT_EQ(Field("Items", "NEWCODE", "Description"), "<none>");
  const std::string saved =
      Post("/creditnoteitemssave", "id=" + number + "&type=recorded&onok=creditnotelist&confirmed=yes&csrftoken=" + token,
           cookie);
  EXPECT_NE(saved.find("Location: creditnotelist"), std::string::npos) << saved;
  EXPECT_EQ(Field("Items", "NEWCODE", "Description"), "Returned goods");
}

TEST_F(CreditPaymentPagesTest, SaveAsDraftOnARecordedCreditNoteKeepsItAndCancelReleasesANewDraft) {
  std::string draft = Open("");
  ASSERT_NE(Press("/creditnoteprop", Form(draft), "Record").find("creditnotelist"), std::string::npos);
  const std::string number = OnlyKey("CreditNotes");
  // Opening a recorded note gives a working copy under a draft key. Saved as a draft with $99.00,
  // that copy keeps its key and its 9900 while the recorded note stays at 4000.
  draft = Open("?id=" + number);
  ASSERT_NE(Press("/creditnoteprop", Form(draft, "$99.00"), "Save as Draft").find("creditnotelist"), std::string::npos);
  EXPECT_EQ(Field("CreditNotes", number.c_str(), "Total"), "4000") << "the recorded credit note is unchanged";
  EXPECT_EQ(Field("CreditNotesDrafts", draft.c_str(), "Total"), "9900");
  EXPECT_EQ(Field("CreditNotesDrafts", draft.c_str(), "IsDraft"), "1");

  // Read again here because the draft saved above is still stored and has moved the counter. The
  // comparison after Cancel is against this value, so it covers only the number taken by the fresh
  // form.
  const std::string before = DraftCounter();
  const std::string fresh = Open("");
  Press("/creditnoteprop", "id=" + fresh, "Cancel");
  EXPECT_EQ(Field("CreditNotesDrafts", fresh.c_str(), "Date"), "<none>");
  EXPECT_EQ(DraftCounter(), before);
}

TEST_F(CreditPaymentPagesTest, TheCreditNoteListShowsWhatIsLeftFiltersAndDeletesAfterTheQuestion) {
  SetRecord("Customers", "<b>Bold</b> & Co", {{"Balance", "0"}});
  // An invoice of 10.00 takes only part of the 40.00 credit, so the list has to show both figures:
  // 40.00 in total and 30.00 left.
  const std::string invoice = Invoice("Acme", "10.00", Today().c_str());
  ASSERT_NE(Press("/creditnoteprop", Form(Open(""), "$40.00", "", invoice.c_str()), "Record and Apply")
                .find("creditnotelist"),
            std::string::npos);
  const std::string number = OnlyKey("CreditNotes");
  // These two keys tell number order from text order: as text DFT12 comes before DFT9, by number 9
  // comes before 12. Their customer name contains markup, which the list must show escaped.
  SetRecord("CreditNotesDrafts", "DFT9", {{"Customer", "<b>Bold</b> & Co"}, {"Date", Today()}, {"Total", "100"}});
  SetRecord("CreditNotesDrafts", "DFT12", {{"Customer", "<b>Bold</b> & Co"}, {"Date", Today()}, {"Total", "200"}});

  const std::string all = Ask("/creditnotelist?type=all&filterperiod=0");
  EXPECT_NE(all.find("$40.00 "), std::string::npos);
  EXPECT_NE(all.find("$30.00 "), std::string::npos) << "the unapplied amount";
  EXPECT_NE(all.find("&lt;b&gt;Bold&lt;/b&gt; &amp; Co"), std::string::npos);
  EXPECT_EQ(all.find("<b>Bold</b>"), std::string::npos);
  EXPECT_NE(all.find("creditnotedelete?type=all&amp;id=" + number), std::string::npos);
  EXPECT_LT(all.find(">DFT9<"), all.find(">DFT12<")) << "drafts sort by the number after DFT";
  const std::string bold = Ask("/creditnotelist?type=draft&filterperiod=0&filtercustomer=%3Cb%3EBold%3C%2Fb%3E+%26+Co");
  EXPECT_NE(bold.find(">DFT12<"), std::string::npos);
  // The opposite check of the filter: the recorded note belongs to Acme, so it must not appear
  // under the other customer.
  EXPECT_EQ(Ask("/creditnotelist?type=recorded&filtercustomer=%3Cb%3EBold%3C%2Fb%3E+%26+Co").find(">" + number + "<"),
            std::string::npos);

  MakeAccount("vic@example.com", 3, {"Test Books"}, "Test Books");
  const std::string viewer = BodyOf(Get("/creditnotelist?type=all", LogOn("vic@example.com")));
  EXPECT_EQ(viewer.find("creditnotedelete"), std::string::npos);
  EXPECT_EQ(viewer.find("Add New Credit Note"), std::string::npos);

  EXPECT_NE(Ask("/creditnotedelete?type=all&id=" + number).find("Are you sure you want to delete the selected item?"),
            std::string::npos);
  const std::string done =
      Post("/creditnotedelete", "id=" + number + "&type=all&confirmed=yes&csrftoken=" + token, cookie);
  EXPECT_NE(done.find("Location: creditnotelist?type=all"), std::string::npos) << done;
  EXPECT_EQ(Count("CreditNotes"), 0);
  // The invoice and the credit had left 1000 - 4000 = -3000. Deleting the note adds the 4000 back,
  // which gives the 1000 of the invoice alone, and the invoice counts as unpaid again.
  EXPECT_EQ(Balance("Acme"), "1000") << "the credit goes back";
  EXPECT_EQ(Paid(invoice), "0");
}

TEST_F(CreditPaymentPagesTest, APagedCreditNoteListFromTheFiguresEqualsTheListOfEveryNote) {
  // 430 notes over 14 months, several a day: customers differing in letter case only or with
  // markup, an odd and a missing date, keys of unequal length, invoice lists with markup, notes
  // partly applied or not at all, equal amounts, and notes whose tax rates have changed since
  // (their rows link to the question first): every column in both directions, pages and filters.
  SetRecord("Customers", "acme", {{"Balance", "0"}});
  SetRecord("Customers", "<b>B</b> & Co", {{"Balance", "0"}});
  for (int i = 0; i < 430; ++i) {
    char date[16];
    // As 5 and 14 share no factor, i * 5 % 14 passes through all fourteen months. For i = 3 it is
    // 1, which gives 2025-02-04; for i = 8 it is 12, which wraps into the next year as 2026-01-01.
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + (i * 5 % 14) / 12, (i * 5 % 14) % 12 + 1, i % 4 + 1);
    std::map<std::string, std::string> fields = {
        {"Date", i == 11 ? "" : i == 12 ? "2025-3-2" : date},
        {"Customer", i % 3 == 0 ? "Acme" : i % 3 == 1 ? "acme" : "<b>B</b> & Co"},
        {"Total", std::to_string(500 + i % 9)},
        {"SalesPerson", std::string(i % 5 == 0 ? "S&" : "s") + std::to_string(i % 5)},
        {"InvoiceNumbers", i % 6 == 0 || i % 6 == 2 ? "" : i % 6 == 1 ? "\"<1>\"" : std::to_string(100 + i % 13)},
        {"InvoiceAmounts", i % 4 == 0 ? "" : std::to_string(i % 7 * 50)}};
    if (i % 10 == 0) fields.insert({{"ItemCount", "1"}, {"Item1TaxName", "GST"}, {"Item1TaxRate", "0.5/0/0"}});
    // The keys come in three shapes, so that text order and number order differ: i = 3 gives
    // C90003, i = 4 gives 20004 and i = 5 gives 105.
    const int number = i % 7 == 4 ? 20000 + i : 100 + i;
    SetRecord("CreditNotes", (i % 7 == 3 ? "C" + std::to_string(90000 + i) : std::to_string(number)).c_str(), fields);
  }
  // The first two entries are used by position further down, so new queries belong after them.
  // Page 9 lies past the end, since 430 rows at 200 a page fill only three pages; both ways of
  // reading must treat it alike.
  const std::vector<std::string> queries = {
      "filterperiod=0&filtercustomer=All",
      "filterperiod=0&filtercustomer=All&page=2",
      "filterperiod=0&filtercustomer=All&bAsc=0&page=3",
      "filterperiod=0&filtercustomer=All&page=9",
      "filterperiod=0&filtercustomer=All&iCol=1&bAsc=1&page=2",
      "filterperiod=0&filtercustomer=All&iCol=1&bAsc=0",
      "filterperiod=0&filtercustomer=All&iCol=2&bAsc=1&page=2",
      "filterperiod=0&filtercustomer=All&iCol=2&bAsc=0",
      "filterperiod=0&filtercustomer=All&iCol=3&bAsc=1&page=2",
      "filterperiod=0&filtercustomer=All&iCol=3&bAsc=0",
      "filterperiod=0&filtercustomer=All&iCol=4&bAsc=1&page=3",
      "filterperiod=0&filtercustomer=All&iCol=4&bAsc=0&page=2",
      "filterperiod=0&filtercustomer=All&iCol=5&bAsc=1&page=2",
      "filterperiod=0&filtercustomer=All&iCol=5&bAsc=0",
      "filterperiod=0&filtercustomer=All&iCol=6&bAsc=1",
      "filterperiod=0&filtercustomer=All&iCol=6&bAsc=0&page=2",
      "filterperiod=0&filtercustomer=All&iCol=7&bAsc=1&page=2",
      "filterperiod=0&filtercustomer=acme&bAsc=0",
      "filterperiod=0&filtercustomer=%3Cb%3EB%3C%2Fb%3E+%26+Co&iCol=6",
      "filterperiod=1&filterdatestart=2025-03-01&filterdateend=2025-09-03&filtercustomer=All&page=2",
  };
  const auto lists = [&] {
    std::vector<std::string> out;
    for (const std::string& query : queries) out.push_back(LTestListRows(Ask("/creditnotelist?type=recorded&" + query)));
    return out;
  };
  const std::vector<std::string> fromFigures = lists();
  EXPECT_NE(fromFigures[1].find("| Rows 201 to 400 of 430"), std::string::npos) << fromFigures[1];
  EXPECT_NE(fromFigures[0].find("ratechanged?class=creditnoteprop"), std::string::npos);
  EXPECT_NE(fromFigures[0].find("creditnoteprop?type=recorded&amp;id="), std::string::npos);
  // The same requests are answered once more with every credit note file read. That slower answer
  // is the yardstick: sorting, cutting into pages and filtering from the kept figures must give
  // exactly the same rows.
  const std::vector<std::string> fromEveryNote = LTestReadingEveryFile({"CreditNotes"}, lists);
  for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(fromFigures[i], fromEveryNote[i]) << queries[i];

  // A note a form just saved is listed whatever the filter, after the filter's own: here after
  // the notes of another customer without invoices, which sort equal to it, numbered before some
  // of them.
  const std::string other = "filterperiod=0&filtercustomer=%3Cb%3EB%3C%2Fb%3E+%26+Co&iCol=2&bAsc=1";
  // Each call records a further note, and it runs once for each way of reading. The two lists
  // therefore hold different numbers and cannot be compared as text, which is why only the
  // position of the new row is compared.
  const auto saved = [&] {
    EXPECT_NE(Press("/creditnoteprop", Form(Open("")), "Record").find("creditnotelist"), std::string::npos);
    return LTestListRows(Ask("/creditnotelist?type=recorded&" + other));
  };
  // Its row among the others (its number differs between the two).
  const auto savedRow = [](const std::string& rows) {
    // The notes made in the loop total between $5.00 and $5.08, so $40.00 marks the row of the
    // saved note. Counting the row starts up to it gives its position.
    const std::string before = rows.substr(0, rows.find("$40.00"));
    size_t row = 0;
    for (size_t at = before.find("<tr"); at != std::string::npos; at = before.find("<tr", at + 1)) ++row;
    return row;
  };
  const size_t fromFiguresRow = savedRow(saved());
  // Without this check two equal but trivial positions, such as the first row, would also pass.
  EXPECT_GT(fromFiguresRow, 10u);
  EXPECT_EQ(fromFiguresRow, savedRow(LTestReadingEveryFile({"CreditNotes"}, saved)));
}

TEST_F(CreditPaymentPagesTest, APaymentSpreadsOverTheOldestInvoicesOrPaysTheOnesNamed) {
  const std::string march = Invoice("Acme", "100.00", "2026-03-01");
  const std::string february = Invoice("Acme", "80.00", "2026-02-01");
  const std::string other = Invoice("Brook", "10.00", "2026-02-01");
  // Refused, nothing stored: another customer's invoice, no amount, no customer.
  struct Case {
    std::string fields;
    std::string message;
  } refusals[] = {
      {PayForm("", "Acme", "150.00", march + "," + other),
       "Invoice " + other + " has been issued to a different customer.  Please only select invoices issued to Acme"},
      {PayForm("", "Acme", "0", ""), "Please enter the amount being paid."},
      {PayForm("", "", "5.00", ""), "Please enter the customer who made the payment."},
      {PayForm("", "Acme", "5.00", "NOSUCH"), "Cannot find the invoice(s)."},
  };
  // Each refusal must name its own reason. The first mixes a valid invoice with one of another
  // customer, and the count after the loop shows that not even the valid part was stored.
  for (const Case& c : refusals)
    EXPECT_NE(Press("/paymentprop", c.fields, "Record").find(c.message), std::string::npos) << c.message;
  EXPECT_EQ(Count("Payments"), 0);

  // Field 1003 is sent twice, and the last option read back as 3 shows that the later one wins.
  // The 150.00 goes to the oldest invoice first: February takes its full 80.00 and March the
  // remaining 70.00, leaving 18000 - 15000 = 3000 owed.
  const std::string spread =
      Press("/paymentprop", PayForm("", "Acme", "150.00", "") + "&1003=3%24Bank+Deposit", "Record");
  EXPECT_NE(spread.find("paymentlist"), std::string::npos) << spread;
  EXPECT_EQ(Paid(february), "8000");
  EXPECT_EQ(Paid(march), "7000");
  EXPECT_EQ(Balance("Acme"), "3000");
  EXPECT_EQ(LGetSettingInt("Payments", "LastOption", -1), 3);
  EXPECT_NE(Ask("/paymentprop").find("<option value=\"3$Bank Deposit\" selected>"), std::string::npos)
      << "a new payment starts with the method chosen last";
  const std::string first = OnlyKey("Payments");

  // Named: the invoice takes what it owes, the rest stays unapplied.
  const std::string brook = Invoice("Brook", "100.00", "2026-04-01");
  ASSERT_NE(Press("/paymentprop", PayForm("", "Brook", "150.00", brook), "Record").find("paymentlist"),
            std::string::npos);
  EXPECT_EQ(Paid(brook), "10000");
  // Brook's older invoice of 10.00 stays unpaid although 50.00 is left over: naming an invoice
  // keeps the payment away from the others. The balance still falls by the whole amount, 11000 -
  // 15000 = -4000.
  EXPECT_EQ(Paid(other), "0");
  EXPECT_EQ(Balance("Brook"), std::to_string(11000 - 15000));

  // Only the reference changes: the allocation and the balance stay.
  std::string page = Ask("/paymentprop?id=" + first);
  EXPECT_NE(page.find("value='$150.00'"), std::string::npos) << page.substr(0, 300);
  Press("/paymentprop", PayForm(first, "Acme", "150.00", "", "CHQ 7"), "Record");
  EXPECT_EQ(Field("Payments", first.c_str(), "PayRefNumber"), "CHQ 7");
  EXPECT_EQ(Balance("Acme"), "3000");
  EXPECT_EQ(Paid(february), "8000");
  // A new amount is spread afresh and moves the balance by the difference.
  Press("/paymentprop", PayForm(first, "Acme", "60.00", ""), "Record");
  // Only the sum is checked, not how the 60.00 is divided. The balance follows from the two
  // invoices: 18000 - 6000 = 12000.
  EXPECT_EQ(std::stoll(Paid(february)) + std::stoll(Paid(march)), 6000);
  EXPECT_EQ(Balance("Acme"), "12000");
}

TEST_F(CreditPaymentPagesTest, AnEditedPaymentKeepsAnotherSavesChangeAndRefusesToOverwriteIt) {
  const std::string invoice = Invoice("Acme", "500.00", Today().c_str());
  ASSERT_NE(Press("/paymentprop", PayForm("", "Acme", "150.00", ""), "Record").find("paymentlist"), std::string::npos);
  const std::string key = OnlyKey("Payments");
  // The hidden formbase field records what the page was showing when it was opened. Sent back with
  // the form, it lets the save tell a change made on this page from one made elsewhere in the
  // meantime.
  const std::string base = Hidden(Ask("/paymentprop?id=" + key), "formbase");
  ASSERT_FALSE(base.empty());
  // Another process records the payment again with another amount while the page is open.
  LCustomerPaymentValues other;
  ASSERT_TRUE(LoadPaymentValues(profile, key.c_str(), false, other));
  other.amount = "160.00";
  ASSERT_TRUE(RecordPayment(profile, other, LAnswers()).IsSaved());
  const std::string balance = Balance("Acme");

  // Three amounts meet here: 150.00 when the page was opened, 160.00 stored since and 170.00
  // typed. Both sides changed the same field, so the save is refused by the field's name and
  // nothing of it is written.
  const std::string clash =
      Press("/paymentprop", PayForm(key, "Acme", "170.00", invoice) + "&formbase=" + Encode(base), "Record");
  EXPECT_NE(clash.find("Another user changed the Amount of this payment"), std::string::npos) << clash;
  EXPECT_EQ(Field("Payments", key.c_str(), "Amount"), "16000");
  EXPECT_EQ(Balance("Acme"), balance);
  EXPECT_EQ(Paid(invoice), "16000");

  // The amount as the page showed it: the other change stays beside the page's own.
  Press("/paymentprop", PayForm(key, "Acme", "$150.00", invoice, "CHQ 9") + "&formbase=" + Encode(base), "Record");
  // $150.00 is the amount the page was opened with, so it counts as unchanged and does not undo
  // the stored 16000. Only the reference was changed on this page, and only that is written.
  EXPECT_EQ(Field("Payments", key.c_str(), "PayRefNumber"), "CHQ 9");
  EXPECT_EQ(Field("Payments", key.c_str(), "Amount"), "16000");
  EXPECT_EQ(Paid(invoice), "16000");
  EXPECT_EQ(Balance("Acme"), balance);
}

TEST_F(CreditPaymentPagesTest, ThePaymentListLeavesOutRefundsFiltersByMonthAndADeleteReversesThePayment) {
  const std::string invoice = Invoice("Acme", "100.00", Today().c_str());
  ASSERT_NE(Press("/paymentprop", PayForm("", "Acme", "40.00", invoice), "Record").find("paymentlist"),
            std::string::npos);
  const std::string number = OnlyKey("Payments");
  SetRecord("Payments", "R-1", {{"Customer", "Acme"}, {"Amount", "700"}, {"IsRefund", "1"}, {"Date", Today()}});
  const std::string list = Ask("/paymentlist?filterperiod=0");
  EXPECT_NE(list.find(">" + number + "<"), std::string::npos);
  EXPECT_EQ(list.find(">R-1<"), std::string::npos);
  EXPECT_NE(list.find("paymentdelete?&amp;id=" + number), std::string::npos);
  EXPECT_NE(list.find("$40.00 "), std::string::npos);
  // The customer in the address is matched without regard to letter case: ACME finds the payment
  // of Acme.
  EXPECT_NE(Ask("/paymentlist?customer=ACME&filterperiod=0").find(">" + number + "<"), std::string::npos);
  // A period lists its months' payments only.
  SetRecord("Payments", "P-OLD", {{"Customer", "Bolt"}, {"Amount", "500"}, {"Date", "2020-01-15"}});
  const std::string today = Ask("/paymentlist?filterperiod=1&filterdatestart=" + Today() + "&filterdateend=" + Today());
  EXPECT_NE(today.find(">" + number + "<"), std::string::npos);
  EXPECT_EQ(today.find(">P-OLD<"), std::string::npos);
  const std::string january =
      Ask("/paymentlist?filterperiod=1&filterdatestart=2020-01-01&filterdateend=2020-01-31");
  EXPECT_NE(january.find(">P-OLD<"), std::string::npos);
  EXPECT_EQ(january.find(">" + number + "<"), std::string::npos);
  // The payment was just listed under January. With its date moved to February it must be gone
  // from January's list on the very next request.
  SetRecord("Payments", "P-OLD", {{"Date", "2020-02-01"}});
  EXPECT_EQ(Ask("/paymentlist?filterperiod=1&filterdatestart=2020-01-01&filterdateend=2020-01-31").find(">P-OLD<"),
            std::string::npos);

  const std::string done = Post("/paymentdelete", "id=" + number + "&confirmed=yes&csrftoken=" + token, cookie);
  EXPECT_NE(done.find("Location: paymentlist"), std::string::npos) << done;
  EXPECT_EQ(Field("Payments", number.c_str(), "Amount"), "<none>");
  EXPECT_EQ(Paid(invoice), "0");
  EXPECT_EQ(Balance("Acme"), "10000");
}

// The payments of an invoice are removed together, only by a posted answer of a user who may
// change data, and only when every key names a customer payment; the invoice is then unpaid and the
// customer owes it all again.
TEST_F(CreditPaymentPagesTest, ThePaymentsOfAnInvoiceAreRemovedTogetherOnlyByAPostedAnswer) {
  const std::string invoice = Invoice("Acme", "100.00", Today().c_str());
  std::vector<std::string> keys;
  for (const char* amount : {"30.00", "20.00"}) {
    ASSERT_NE(Press("/paymentprop", PayForm("", "Acme", amount, invoice), "Record").find("paymentlist"),
              std::string::npos);
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, business.c_str(), "Payments", "ID"));
    LDataRecord record;
    // The scan runs after each payment and adds only keys not yet held, so keys is in the order of
    // recording: first the payment of 30.00, then the one of 20.00.
    for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record))
      if (std::find(keys.begin(), keys.end(), record.Key()) == keys.end()) keys.emplace_back(record.Key());
  }
  ASSERT_EQ(keys.size(), 2u);
  SetRecord("Payments", "R-1", {{"Customer", "Acme"}, {"Amount", "700"}, {"IsRefund", "1"}, {"Date", Today()}});
  EXPECT_EQ(Paid(invoice), "5000");
  EXPECT_EQ(Balance("Acme"), "5000");
  const std::string ids = keys[0] + "," + keys[1];

  const std::string asked = Ask("/paymentdeletefi?type=recorded&id=" + Encode(ids));
  EXPECT_NE(asked.find("There are payments associated with this invoice. Would you like to remove them also ?"),
            std::string::npos)
      << asked;
  EXPECT_NE(asked.find("<form method=post action='paymentdeletefi'"), std::string::npos);
  EXPECT_NE(asked.find("value='Yes, delete it'"), std::string::npos);
  EXPECT_NE(asked.find("<a href=\"invoicelist?type=recorded\">No, do not delete it</a>"), std::string::npos);
  MakeAccount("vic@example.com", 3, {"Test Books"}, "Test Books");
  const std::string viewer = LogOn("vic@example.com");
  const std::string answer = "type=recorded&confirmed=yes&id=" + Encode(ids);
  // The requests are sent while this array is being built, so all four have run before the first
  // status is checked. The shared answer leaves out the token, which lets each case decide whether
  // it sends one.
  struct Refused {
    const char* what;
    std::string reply;
  } refusals[] = {
      {"a link", Get("/paymentdeletefi?" + answer, cookie)},
      {"a post without the form token", Post("/paymentdeletefi", answer, cookie)},
      {"a viewer's answer", Post("/paymentdeletefi", answer + "&csrftoken=" + TokenOf(viewer), viewer)},
      {"a viewer's question", Get("/paymentdeletefi?type=recorded&id=" + Encode(ids), viewer)},
  };
  for (const Refused& r : refusals) EXPECT_EQ(Status(r.reply), "403") << r.what;
  // A key that names no customer payment stops the whole answer.
  for (const std::string& unknown : {keys[0] + ",NOPE", keys[1] + ",R-1"}) {
    const std::string reply =
        BodyOf(Post("/paymentdeletefi", "type=recorded&confirmed=yes&csrftoken=" + token + "&id=" + Encode(unknown), cookie));
    EXPECT_NE(reply.find("does not exist. No payment was deleted."), std::string::npos) << unknown << reply;
  }
  EXPECT_EQ(Count("Payments"), 3);
  EXPECT_EQ(Paid(invoice), "5000");

  const std::string done = Post("/paymentdeletefi", answer + "&csrftoken=" + token, cookie);
  EXPECT_NE(done.find("Location: invoicelist?type=recorded"), std::string::npos) << done;
  EXPECT_EQ(Count("Payments"), 1) << "the refund stays";
  EXPECT_EQ(Paid(invoice), "0");
  EXPECT_EQ(Balance("Acme"), "10000");
  LRegisterSalesWebPages(pages);  // the invoice list
  const std::string list = Ask("/invoicelist?type=recorded&filterperiod=0");
  const size_t row = list.find(">" + invoice + "<");
  ASSERT_NE(row, std::string::npos);
  EXPECT_NE(list.substr(row, list.find("</tr>", row) - row).find("Not Paid"), std::string::npos);
  // The answer posted again deletes nothing more.
  EXPECT_NE(BodyOf(Post("/paymentdeletefi", answer + "&csrftoken=" + token, cookie)).find("does not exist"),
            std::string::npos);
  EXPECT_EQ(Balance("Acme"), "10000");
}

TEST_F(CreditPaymentPagesTest, AnOverpaymentIsAppliedOnlyAfterThePostedAnswer) {
  const std::string invoice = Invoice("Acme", "100.00", Today().c_str());
  // These records are written directly and move no balance. Against the invoice of 10000, P-1
  // gives all its 3000 and P-2 only 7000 of its 9000, while the refund R-1 must not be used at
  // all.
  SetRecord("Payments", "P-1", {{"Customer", "Acme"}, {"Amount", "3000"}, {"Date", Today()}});
  SetRecord("Payments", "P-2", {{"Customer", "Acme"}, {"Amount", "9000"}, {"Date", Today()}});
  SetRecord("Payments", "R-1", {{"Customer", "Acme"}, {"Amount", "5000"}, {"IsRefund", "1"}, {"Date", Today()}});
  const std::string asked = Ask("/invoiceapplypayment?id=" + invoice);
  EXPECT_NE(asked.find("Customer has an overpayment on their balance. Do you want to apply it to this invoice?"),
            std::string::npos);
  EXPECT_EQ(Status(Get("/invoiceapplypayment?id=" + invoice + "&confirmed=yes", cookie)), "403")
      << "a link never applies";
  EXPECT_EQ(Paid(invoice), "0");
  const std::string answer = "id=" + invoice + "&confirmed=yes&csrftoken=" + token;
  EXPECT_NE(Post("/invoiceapplypayment", answer, cookie).find("Location: invoicelist?type=recorded"), std::string::npos);
  EXPECT_EQ(Paid(invoice), "10000");
  EXPECT_EQ(Field("Payments", "P-1", "InvoiceAmounts"), "3000");
  EXPECT_EQ(Field("Payments", "P-2", "InvoiceAmounts"), "7000");
  EXPECT_EQ(Field("Payments", "R-1", "InvoiceAmounts"), "<none>");
  // The answer posted again finds nothing left to apply.
  Post("/invoiceapplypayment", answer, cookie);
  // P-2 still has 2000 unapplied, but the invoice owes nothing any more, so a repeated answer has
  // nowhere to put it.
  EXPECT_EQ(Paid(invoice), "10000");
  EXPECT_EQ(Field("Payments", "P-2", "InvoiceAmounts"), "7000");
}

TEST_F(CreditPaymentPagesTest, AViewerRecordsNothingAndTheBalanceFollowUpIsAPostedChange) {
  const std::string invoice = Invoice("Acme", "100.00", Today().c_str());
  MakeAccount("vic@example.com", 3, {"Test Books"}, "Test Books");
  // Open and Press use the cookie and token members, so replacing both makes all following
  // requests the viewer's. They are replaced again further down, before the part that needs a user
  // who may change data.
  cookie = LogOn("vic@example.com");
  token = TokenOf(cookie);
  std::string page;
  const std::string draft = Open("", &page);
  EXPECT_EQ(page.find("value='Record and Apply'"), std::string::npos);
  EXPECT_EQ(page.find("value='Add Item'"), std::string::npos);
  Press("/creditnoteprop", Form(draft), "Record");
  Press("/creditnoteprop", Form(draft), "Save as Draft");
  Press("/paymentprop", PayForm("", "Acme", "10.00", invoice), "Record");
  EXPECT_EQ(Count("CreditNotes"), 0);
  EXPECT_EQ(Count("Payments"), 0);
  EXPECT_EQ(Balance("Acme"), "10000");

  cookie = LogOn("ann@example.com");
  token = TokenOf(cookie);
  Ask("/paymentprop?invid=" + invoice);  // the form opened for an invoice returns to the invoice list
  SetRecord("Payments", "P-9", {{"Customer", "Acme"}, {"Amount", "100"}, {"Date", Today()}});
  EXPECT_EQ(Status(Get("/applypayment?cust=P-9", cookie)), "403");
  const std::string done = Post("/applypayment", "cust=P-9&csrftoken=" + token, cookie);
  EXPECT_NE(done.find("Location: invoicelist"), std::string::npos) << done;
  EXPECT_EQ(Balance("Acme"), "10000") << "the balance moved when the payment was recorded, not here";
  // This is the visible effect of the follow-up: the customer's oldest due date is worked out
  // again, and it is that of the one open invoice, dated today.
  EXPECT_EQ(Field("Customers", "Acme", "OldestDue"), Today());
}

TEST_F(CreditPaymentPagesTest, ThePeriodFormsOpenTheirListsAndCheckTheirDates) {
  struct Case {
    const char* page;
    std::string fields;
    const char* expected;
  } cases[] = {
      {"/paymentlistperiod", "1001=0%24All&1002=2026-12-01&1003=2026-12-31",
       "paymentlist?&filterperiod=0&filterdatestart=2026-12-01&filterdateend=2026-12-31&filtercustomer=All"},
      {"/paymentlistperiod", "1001=2%24Today&1002=2026-12-01&1003=", "Invalid dates for the selected period."},
      {"/paymentlistperiod", "1001=1%24Custom+period&1002=2026-12-31&1003=2026-12-01",
       "End date needs to be after start date."},
      {"/creditnotelistperiod", "1004=2%24Draft&1001=1%24Custom+period&1002=2026-12-31&1003=",
       "creditnotelist?type=draft&filterperiod=1&filterdatestart=2026-12-31&filterdateend=&filtercustomer=All"},
  };
  // The button text is chosen by whether the path contains "payment", so a further form needs its
  // own text here. Among the cases, choosing all periods passes the dates on, and the credit note
  // form goes on with an empty end date.
  for (const Case& c : cases) {
    const char* button = strstr(c.page, "payment") ? "View Payments" : "View Credit Notes";
    const std::string reply = Press(c.page, c.fields, button);
    EXPECT_NE(reply.find(c.expected), std::string::npos) << c.page << " " << c.fields << "\n" << reply;
  }
}

}  // namespace
