// The invoice edit page on the real server: the working draft of each opening, recording through
// the business layer exactly once, out-of-date forms refused, questions answered on the page,
// Cancel, log-off and an expired session dropping the working draft, viewers storing nothing, and the tax-rate prompt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>

#include <memory>
#include <string>

#include "foundation/files/directory_scanner.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_io.h"
#include "tests/helpers/store_faults.h"
#include "tests/web/pages/item_table_fixture.h"
#include "web/pages/sales_order_edit.h"

namespace {

class InvoiceEditTest : public ItemTableTest {
 protected:
  // Opens the page; the working draft's number from its hidden "id".
  std::string Open(const std::string& query = "", std::string* page = nullptr) {
    const std::string body = Ask("/invoiceprop" + query);
    if (page) *page = body;
    const size_t at = body.find("name='id' id='id' value='");
    if (at == std::string::npos) return "";
    return body.substr(at + 25, body.find('\'', at + 25) - at - 25);
  }
  static std::string Today() {
    LShortString today;
    LFormatDate(time(nullptr), today);
    return today.c_str();
  }
  std::string Header(const std::string& id) {
    return "id=" + id + "&109=Acme&213=" + Today() + "&115=1%24Pay+in+Days&117=30&138=0&123=0%24Default";
  }
  std::string Press(const std::string& fields, const char* button = "Record") {
    return BodyOf(Post("/invoiceprop", fields + "&submit=" + Encode(button) + "&csrftoken=" + token, cookie));
  }
  std::string WidgetRows(const char* quantity = "2") {
    return RowsBody({{quantity, "WIDGET", "Widget", "$10.00", "0%", "0$Default"}});
  }
  // The key of the first record of table.
  std::string FirstKey(const char* table) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, business.c_str(), table, "ID"));
    LDataRecord record;
    LDataRecordIterator scan(folder.c_str(), &record);
    return record.IsBound() ? record.Key() : "";
  }
};

// A business on a full disk or in a folder that cannot be written: the invoice form says so when
// it opens (its working copy could not be saved) and again at Record, instead of calling itself
// out of date; an item's save says it too. Nothing is stored, and once the disk has room the form
// works again.
TEST_F(InvoiceEditTest, AFullDiskOrAFolderThatCannotBeWrittenIsNamedOnThePage) {
  const struct {
    int error;
    const char* said;
  } cases[] = {{ENOSPC, "The disk holding the business is full."}, {EROFS, "The business folder cannot be written."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    // A full disk fails every write; a folder that cannot be written every file made or opened
    // for writing.
    auto fault = std::make_unique<LStoreFaultScope>(
        c.error == ENOSPC ? LStoreFault::kNoSpace : LStoreFault::kReadOnly, 1,
        store_faults::Target{"", c.error == ENOSPC ? store_faults::IsWrite : store_faults::IsCreation});
    // The page is one well-formed reply that carries the message.
    const std::string reply = Get("/invoiceprop", cookie);
    EXPECT_EQ(reply.substr(0, 17), "HTTP/1.1 200 OK\r\n") << reply.substr(0, 400);
    std::string page;
    EXPECT_EQ(Open("", &page), "");
    EXPECT_NE(page.find(c.said), std::string::npos) << page.substr(0, 2000);
    const std::string recorded = Press(Header("") + "&" + WidgetRows());
    EXPECT_NE(recorded.find(c.said), std::string::npos) << recorded.substr(0, 2000);
    EXPECT_EQ(recorded.find("out of date"), std::string::npos);
    const std::string item = BodyOf(Post("/itemprop",
                                         "101=BOLT&102=Bolt&103=1.00&104=0.50&201=0%24None&400=0%24Sales&401=0%24Rent&"
                                         "submit=Save+Changes&csrftoken=" + token,
                                         cookie));
    EXPECT_NE(item.find(c.said), std::string::npos) << item.substr(0, 2000);
    fault.reset();
    EXPECT_EQ(Count("Invoices"), 0);
    EXPECT_EQ(Count("InvoicesDrafts"), 0);
  }
  EXPECT_NE(Open(), "");
}

// The business folder on a real tmpfs that is full: the form's reply, read from a raw socket, is
// one response that starts with its status line and says the disk is full, and so is Record's,
// also once a little room is free again.
TEST_F(InvoiceEditTest, OnAFullTmpfsThePageIsOneWellFormedReplyThatSaysSo) {
  const std::string kept = business + ".kept";
  ASSERT_EQ(rename(business.c_str(), kept.c_str()), 0);
  ASSERT_EQ(mkdir(business.c_str(), 0700), 0);
  if (mount("tmpfs", business.c_str(), "tmpfs", 0, "size=2m,mode=0700") != 0) {
    const int error = errno;
    rmdir(business.c_str());
    ASSERT_EQ(rename(kept.c_str(), business.c_str()), 0);
    GTEST_SKIP() << "a tmpfs cannot be mounted here: " << strerror(error);
  }
  ASSERT_EQ(LTestRun({"cp", "-a", kept + "/.", business}), 0);
  {
    // Fill what is left of it.
    const int fd = open((business + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  }
  const std::string reply = LTestExchange(port, "GET /invoiceprop HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie +
                                                    "Connection: close\r\n\r\n");
  const std::string recorded = Press(Header("") + "&" + WidgetRows());
  // Room for a small write again: the form that opened without its working copy still says why.
  struct stat filler;
  ASSERT_EQ(stat((business + "/filler").c_str(), &filler), 0);
  ASSERT_EQ(truncate((business + "/filler").c_str(), filler.st_size > 16384 ? filler.st_size - 16384 : 0), 0);
  const std::string later = Press(Header("") + "&" + WidgetRows());
  umount2(business.c_str(), MNT_DETACH);
  rmdir(business.c_str());
  ASSERT_EQ(rename(kept.c_str(), business.c_str()), 0);
  EXPECT_EQ(reply.substr(0, 17), "HTTP/1.1 200 OK\r\n") << reply.substr(0, 400);
  EXPECT_EQ(reply.find("[\"fielderror\""), std::string::npos) << reply.substr(0, 400);
  EXPECT_NE(BodyOf(reply).find("The disk holding the business is full."), std::string::npos) << BodyOf(reply).substr(0, 2000);
  EXPECT_NE(recorded.find("The disk holding the business is full."), std::string::npos) << recorded.substr(0, 2000);
  EXPECT_EQ(recorded.find("out of date"), std::string::npos) << recorded;
  EXPECT_NE(later.find("Nothing was saved. The disk holding the business is full."), std::string::npos) << later;
  EXPECT_EQ(later.find("out of date"), std::string::npos) << later;
  EXPECT_EQ(Count("Invoices"), 0);
}

TEST_F(InvoiceEditTest, AFormOpenedFromAnotherSiteAsksFirstAndKeepsTheWorkingDraft) {
  const std::string draft = Open();
  ASSERT_FALSE(draft.empty());
  const int drafts = Count("InvoicesDrafts");
  for (const char* site : {"cross-site", "same-site"}) {
    const std::string reply = Get("/invoiceprop?id=" + draft, cookie + "Sec-Fetch-Site: " + site + "\r\n");
    EXPECT_NE(BodyOf(reply).find("Another site asked to open this page."), std::string::npos) << site << reply;
    EXPECT_NE(BodyOf(reply).find("<a href='invoiceprop?id=" + draft + "'>Open the page</a>"), std::string::npos);
    EXPECT_TRUE(HasHeader(reply, "Cache-Control: no-store"));
  }
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Date"), Today());
  EXPECT_EQ(Count("InvoicesDrafts"), drafts);
  // The user's own request (typed, a bookmark, a link of this site) opens it.
  EXPECT_NE(BodyOf(Get("/invoiceprop", cookie + "Sec-Fetch-Site: none\r\n")).find("Add New Invoice"), std::string::npos);
}

TEST_F(InvoiceEditTest, OpeningMakesAWorkingDraftThatRecordingUsesOnce) {
  std::string page;
  const std::string draft = Open("", &page);
  ASSERT_EQ(draft.rfind("DFT", 0), 0u) << page.substr(0, 500);
  EXPECT_NE(page.find("Add New Invoice"), std::string::npos);
  EXPECT_NE(page.find("name='origid' id='origid' value=''"), std::string::npos);
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Date"), Today());
  const std::string submission = Header(draft) + "&" + WidgetRows() + "&openedas=first-opening";
  const std::string reply = Press(submission);
  EXPECT_NE(reply.find("[\"go\", \"invoicelist?type=recorded\"]"), std::string::npos) << reply;
  EXPECT_EQ(Count("Invoices"), 1);
  EXPECT_EQ(Count("InvoicesDrafts"), 0);
  EXPECT_EQ(Field("Items", "WIDGET", "Quantity").substr(0, 1), "8");
  // The same submission again (a reload, a second click, Back) records nothing more, and says
  // which invoice the form became.
  const std::string again = Press(submission);
  const std::string number = FirstKey("Invoices");
  EXPECT_NE(again.find("This form was already recorded as invoice " + number + ". Nothing was recorded again."),
            std::string::npos)
      << again;
  EXPECT_NE(again.find("\"invoiceprop?type=recorded&id=" + number + "\", \"Open invoice " + number + "\"]"),
            std::string::npos)
      << again;
  EXPECT_EQ(Count("Invoices"), 1);
  // A form opened afresh is not that form: a blank one of it is refused as blank, with no word of
  // the invoice recorded before.
  const std::string fresh = Open();
  const std::string blank = Press(Header(fresh));
  EXPECT_NE(blank.find("A blank document cannot be saved."), std::string::npos) << blank;
  EXPECT_EQ(blank.find("already recorded"), std::string::npos) << blank;
  // Back to the recorded form opens it afresh, and the browser restores the mark of its first
  // opening: that is the recorded form. Another mark is another form.
  EXPECT_NE(Press(Header(fresh) + "&openedas=first-opening").find("already recorded as invoice " + number),
            std::string::npos);
  EXPECT_EQ(Press(Header(fresh) + "&openedas=another").find("already recorded"), std::string::npos);
  EXPECT_NE(Press(Header(fresh) + "&" + WidgetRows()).find("[\"go\", \"invoicelist"), std::string::npos);
  EXPECT_EQ(Count("Invoices"), 2);
}

// The button's question is data that the page's script asks before the form goes: no handler.
TEST_F(InvoiceEditTest, TheRecordAndEmailButtonCarriesItsQuestion) {
  std::string page;
  Open("", &page);
  const size_t at = page.find("value='Record and Email'");
  ASSERT_NE(at, std::string::npos) << page;
  const std::string button = page.substr(page.rfind("<input", at), page.find('>', at) - page.rfind("<input", at));
  EXPECT_EQ(button.find("onclick"), std::string::npos) << button;
  EXPECT_NE(button.find("data-confirm='"), std::string::npos) << button;
}

TEST_F(InvoiceEditTest, AFormOfAnEarlierOpeningIsOutOfDate) {
  const std::string first = Open();
  const std::string second = Open("?id=" + first);  // the first form's draft opened again
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(Count("InvoicesDrafts"), 1) << "the earlier working draft is replaced";
  EXPECT_NE(Press(Header(first) + "&" + WidgetRows()).find("out of date"), std::string::npos);
  EXPECT_EQ(Count("Invoices"), 0);
  EXPECT_EQ(Field("Items", "WIDGET", "Quantity"), "10");
}

TEST_F(InvoiceEditTest, EditingARecordedInvoiceKeepsItsNumber) {
  ASSERT_NE(Press(Header(Open()) + "&" + WidgetRows("2")).find("invoicelist"), std::string::npos);
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, business.c_str(), "Invoices", "ID"));
  LDataRecord invoice;
  std::string number;
  {
    LDataRecordIterator scan(folder.c_str(), &invoice);
    ASSERT_TRUE(invoice.IsBound());
    number = invoice.Key();
  }
  std::string page;
  const std::string draft = Open("?id=" + number, &page);
  EXPECT_NE(page.find("Edit Invoice"), std::string::npos);
  EXPECT_NE(page.find("name='origid' id='origid' value='" + number + "'"), std::string::npos);
  EXPECT_NE(page.find("value=\"WIDGET\""), std::string::npos) << "the lines are in the rows";
  EXPECT_NE(draft, number);
  ASSERT_NE(Press(Header(draft) + "&" + WidgetRows("5")).find("invoicelist"), std::string::npos);
  EXPECT_EQ(Count("Invoices"), 1);
  EXPECT_EQ(Field("Invoices", number.c_str(), "Item1Qty").substr(0, 1), "5");
  EXPECT_EQ(Field("Items", "WIDGET", "Quantity").substr(0, 1), "5") << "stock given back, then taken again";
  EXPECT_EQ(Count("InvoicesDrafts"), 0);
}

// The page shows no note and foot comments: an invoice it records takes the business's invoice
// texts, whole, and one it edits keeps its own.
TEST_F(InvoiceEditTest, TheNoteAndFootCommentsAreTheBusinessTextsUnlessTheInvoiceHasItsOwn) {
  const std::string notes = "Please call us.\r\n" + std::string(400, 'n');
  WriteMisc("Invoice", {{"NotesText", notes}, {"FooterText", "Thank you."}});
  ASSERT_NE(Press(Header(Open()) + "&" + WidgetRows()).find("invoicelist"), std::string::npos);
  const std::string number = FirstKey("Invoices");
  EXPECT_EQ(Field("Invoices", number.c_str(), "CommonNotes"), notes);
  EXPECT_EQ(Field("Invoices", number.c_str(), "CommonFootNotes"), "Thank you.");
  SetRecord("Invoices", number.c_str(), {{"CommonNotes", "Delivered to the back door."}});
  ASSERT_NE(Press(Header(Open("?id=" + number)) + "&" + WidgetRows("5")).find("invoicelist"), std::string::npos);
  EXPECT_EQ(Field("Invoices", number.c_str(), "Item1Qty").substr(0, 1), "5");
  EXPECT_EQ(Field("Invoices", number.c_str(), "CommonNotes"), "Delivered to the back door.");
  EXPECT_EQ(Field("Invoices", number.c_str(), "CommonFootNotes"), "Thank you.");
}

TEST_F(InvoiceEditTest, QuestionsAreAnsweredOnThePage) {
  const std::string draft = Open();
  std::string fields = Header(draft) + "&" + WidgetRows();
  fields.replace(fields.find("&213=") + 5, 10, "2020-01-15");  // more than a year ago
  const std::string asked = Press(fields);
  ASSERT_NE(asked.find("[\"ask\", \"" + std::to_string(int(LQuestion::kRecordOldDate)) + "\""), std::string::npos)
      << asked;
  EXPECT_EQ(Count("Invoices"), 0);
  const std::string answered = Press(fields + "&answers=" + std::to_string(int(LQuestion::kRecordOldDate)) + "%3D1");
  EXPECT_NE(answered.find("invoicelist"), std::string::npos) << answered;
  EXPECT_EQ(Count("Invoices"), 1);
}

TEST_F(InvoiceEditTest, StockBeyondTheInventoryIsRefusedWhenTheBusinessWarns) {
  WriteMisc("Options", {{"WarnAboutQty", "1"}});
  const std::string reply = Press(Header(Open()) + "&" + WidgetRows("12"));
  EXPECT_NE(reply.find("Managed item quantity is greater than current inventory quantity. WIDGET [Widget] 10.00 unit(s) left"),
            std::string::npos)
      << reply;
  EXPECT_EQ(Count("Invoices"), 0);
}

TEST_F(InvoiceEditTest, RefusalsKeepTheFormOpen) {
  struct Case {
    std::string fields;
    const char* message;
    std::string rows;
  } cases[] = {
      {"&109=&213=" + Today() + "&117=30&138=0", "Please enter the customer name.", WidgetRows()},
      {"&109=Acme&213=2026-13-45&117=30&138=0", "Please enter a valid invoice date.", WidgetRows()},
      {"&109=Acme&213=2026-02-30&117=30&138=0", "Please enter a valid invoice date.", WidgetRows()},
      {"&109=Acme&213=" + Today() + "&117=-1&138=0", "The Days must be a positive number.", WidgetRows()},
      {"&109=Acme&213=" + Today() + "&117=30&138=", "Enter a proper currency value.", WidgetRows()},
      // A price or quantity that is no number in the business's symbols is never read as another.
      {"&109=Acme&213=" + Today() + "&117=30&138=0", "If you want to change the default currency",
       RowsBody({{"1", "WIDGET", "Widget", "12,5x", "0%", "0$Default"}})},
      {"&109=Acme&213=" + Today() + "&117=30&138=0", "If you want to change the default currency",
       RowsBody({{"1", "WIDGET", "Widget", "12,5", "0%", "0$Default"}})},
      {"&109=Acme&213=" + Today() + "&117=30&138=0", "Please enter a valid item quantity.",
       RowsBody({{"abc", "WIDGET", "Widget", "$10.00", "0%", "0$Default"}})},
  };
  for (const Case& c : cases) {
    const std::string draft = Open();
    const std::string reply = Press("id=" + draft + c.fields + "&" + c.rows);
    EXPECT_NE(reply.find(c.message), std::string::npos) << c.message << ": " << reply.substr(0, 400);
  }
  EXPECT_EQ(Count("Invoices"), 0);
}

TEST_F(InvoiceEditTest, SaveAsDraftCancelAndLogOffEndTheWorkingDraft) {
  // Saved as a draft: the working draft is the saved draft; an empty customer is accepted.
  std::string draft = Open();
  EXPECT_NE(Press("id=" + draft + "&109=&213=" + Today() + "&" + WidgetRows(), "Save as Draft").find("invoicelist"),
            std::string::npos);
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Item1Code"), "WIDGET");
  EXPECT_EQ(Count("Invoices"), 0);
  // Cancel deletes the new working draft and steps the counter back.
  const std::string before = Field("Misc", "Invoice", "DraftNumber");
  draft = Open();
  Press("id=" + draft, "Cancel");
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Date"), "<none>");
  EXPECT_EQ(Field("Misc", "Invoice", "DraftNumber"), before);
  // Log-off drops the working draft of a form left open.
  draft = Open();
  EXPECT_NE(Field("InvoicesDrafts", draft.c_str(), "Date"), "<none>");
  Post("/logoff", "csrftoken=" + token, cookie);
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Date"), "<none>");
  EXPECT_EQ(Count("InvoicesDrafts"), 1);  // the saved draft stays
  // So does a session that expires: its file last written eight days ago.
  cookie = LogOn("ann@example.com");
  draft = Open();
  ASSERT_EQ(Count("InvoicesDrafts"), 2);
  LDirectoryScanner scan;
  ASSERT_TRUE(scan.FindFirstIn(PathOf("SessionData").c_str(), "*.sess"));
  const time_t aged = time(nullptr) - 8 * 86400;
  do {
    const struct timeval times[2] = {{aged, 0}, {aged, 0}};
    ASSERT_EQ(utimes((PathOf("SessionData") + "/" + scan.GetName()).c_str(), times), 0);
  } while (scan.FindNext());
  server->Sessions()->CleanUp();
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Date"), "<none>");
  EXPECT_EQ(Count("InvoicesDrafts"), 1);
}

TEST_F(InvoiceEditTest, AViewerStoresNothing) {
  MakeAccount("vic@example.com", 3, {"Test Books"}, "Test Books");
  cookie = LogOn("vic@example.com");
  token = TokenOf(cookie);
  std::string page;
  const std::string draft = Open("", &page);
  EXPECT_EQ(page.find("Add Item"), std::string::npos);
  EXPECT_EQ(page.find("value='Record and Pay'"), std::string::npos);
  Press(Header(draft) + "&" + WidgetRows());
  EXPECT_EQ(Count("Invoices"), 0);
  EXPECT_EQ(Field("Items", "WIDGET", "Quantity"), "10");
}

TEST_F(InvoiceEditTest, TaxRatePromptLinksTheEntryPageWithAndWithoutOldRates) {
  const std::string page = Ask("/ratechanged?class=invoiceprop&id=A%26B%20C");
  EXPECT_NE(page.find("Tax rates have changed. Do you want to use old tax rates?"), std::string::npos);
  EXPECT_NE(page.find("href=\"invoiceprop?type=recorded&amp;id=A%26B%20C&amp;oldrate=true\""), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"invoiceprop?type=recorded&amp;id=A%26B%20C&amp;oldrate=false\""), std::string::npos);
  EXPECT_NE(Ask("/ratechanged?class=javascript:alert(1)&id=1").find("href=\"main?type"), std::string::npos);
  std::string old;
  const std::string draft = Open("?oldrate=true", &old);
  EXPECT_NE(old.find("var bAllowEditing = false;"), std::string::npos);
  EXPECT_NE(Press(Header(draft) + "&oldrate=true&" + WidgetRows()).find("old tax rates cannot be recorded"),
            std::string::npos);
  EXPECT_EQ(Count("Invoices"), 0);
}

// Custom fields: two at the top (a drop-down of names and one input), one at the bottom (a
// labelled input); their values travel in hidden inputs by side, name and place, and are stored
// with the invoice and shown again when it is opened.
TEST_F(InvoiceEditTest, CustomFieldsAreShownPostedAndStored) {
  WriteMisc("Invoice", {{"CustomFieldsTop", "Site,PO Ref"}, {"CustomFieldsNotes", "\"Thanks, again\""}});
  std::string page;
  const std::string draft = Open("", &page);
  EXPECT_NE(page.find("<select name=510 id=510"), std::string::npos);
  EXPECT_NE(page.find("<option value=\"0\" selected>PO Ref:</option><option value=\"1\">Site:</option>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>Thanks, again:</td><td><input name=513"), std::string::npos);
  for (const char* hidden : {"name='TPO Ref:0'", "name='TSite:1'", "name='BThanks, again:0'"})
    EXPECT_NE(page.find(hidden), std::string::npos) << hidden;
  const std::string reply = Press(Header(draft) + "&" + WidgetRows() + "&" + Encode("TPO Ref:0") + "=PO-77&" +
                                  Encode("TSite:1") + "=" + Encode("Dock <4>") + "&" + Encode("BThanks, again:0") + "=Cheers");
  ASSERT_NE(reply.find("invoicelist"), std::string::npos) << reply;
  const std::string number = FirstKey("Invoices");
  EXPECT_EQ(Field("Invoices", number.c_str(), "CustomFieldsTopCount"), "2");
  EXPECT_EQ(Field("Invoices", number.c_str(), "CustomFieldsTopName1"), "PO Ref:");
  EXPECT_EQ(Field("Invoices", number.c_str(), "CustomFieldsTopValue1"), "PO-77");
  EXPECT_EQ(Field("Invoices", number.c_str(), "CustomFieldsTopValue2"), "Dock <4>");
  EXPECT_EQ(Field("Invoices", number.c_str(), "CustomFieldsBottomValue1"), "Cheers");
  Open("?id=" + number, &page);
  EXPECT_NE(page.find("<input name=511 id=511 size=24 value=\"PO-77\""), std::string::npos);
  EXPECT_NE(page.find("name='TSite:1' id='TSite:1' type=hidden value='Dock &lt;4&gt;'"), std::string::npos);
}

// Save as Recurring keeps the form in its working draft and leads to the schedule page (through the
// question about items the list lacks); the schedule page makes the template, records its first
// invoice when that is due, and does all of it once. A recorded invoice dated on the start date is
// the first run, and a template saved again keeps the runs it made.
TEST_F(InvoiceEditTest, SaveAsRecurringLeadsToTheSchedulePageWhichMakesTheTemplateOnce) {
  LRegisterSalesOrderEditPages(pages);
  std::string page;
  const std::string draft = Open("", &page);
  EXPECT_NE(page.find("value='Save as Recurring'"), std::string::npos);
  const std::string fields = Header(draft) + "&" +
                             RowsBody({{"2", "WIDGET", "Widget %period%", "$10.00", "0%", "0$Default"},
                                       {"1", "GADGET", "A new gadget", "$4.00", "0%", "0$Default"}});
  const std::string reply = Press(fields, "Save as Recurring");
  const std::string schedule = "invoiceschedulesave?type=recurring&id=" + draft;
  EXPECT_NE(reply.find("invoiceitemssave?type=recurring&onok=" + Encode(schedule) + "&oncancel=" +
                       Encode(schedule) + "&id=" + draft),
            std::string::npos)
      << reply;
  EXPECT_EQ(Count("InvoicesRecurring"), 0);
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Item1Description"), "Widget %period%");
  EXPECT_EQ(Field("InvoicesDrafts", draft.c_str(), "Item2Code"), "GADGET");

  const std::string form = Ask("/" + schedule);
  EXPECT_NE(form.find("Recurring Invoice Schedule"), std::string::npos);
  EXPECT_NE(form.find("name=141 id=141 value='" + Today() + "'"), std::string::npos) << form;
  auto save = [&](const std::string& id, const std::string& start) {
    return BodyOf(Post("/invoiceschedulesave", "id=" + id + "&type=recurring&142=2&139=on&141=" + start +
                                                   "&submit=Record&csrftoken=" + token,
                       cookie));
  };
  EXPECT_NE(save(draft, "2026-02-30").find("Please enter a valid recurring start date."), std::string::npos);
  EXPECT_EQ(Count("InvoicesRecurring"), 0);
  EXPECT_NE(save(draft, Today()).find("invoicelist?type=recurring"), std::string::npos);
  const std::string number = FirstKey("InvoicesRecurring");
  ASSERT_EQ(number.rfind("RCR", 0), 0u) << number;
  EXPECT_EQ(Field("InvoicesRecurring", number.c_str(), "Item1Description"), "Widget %period%");
  EXPECT_EQ(Field("InvoicesRecurring", number.c_str(), "RecurReplaceText"), "1");
  EXPECT_EQ(Field("InvoicesRecurring", number.c_str(), "RecurLast"), Today()) << "the first run was due today";
  EXPECT_EQ(Count("Invoices"), 1);
  EXPECT_EQ(Field("Items", "WIDGET", "Quantity").substr(0, 1), "8") << "the run takes stock, the template none";
  EXPECT_EQ(Count("InvoicesDrafts"), 0);
  // The same form again is out of date: no second template, no second invoice.
  EXPECT_NE(save(draft, Today()).find("out of date"), std::string::npos);
  EXPECT_EQ(Count("InvoicesRecurring"), 1);
  EXPECT_EQ(Count("Invoices"), 1);

  // The document source opened and saved as recurring: the working draft that goes to the
  // schedule page.
  auto recurringFrom = [&](const std::string& source, const char* quantity, std::string* opened) {
    const std::string copy = Open("?id=" + source, opened);
    EXPECT_NE(Press(Header(copy) + "&" + WidgetRows(quantity), "Save as Recurring").find("invoiceschedulesave"),
              std::string::npos)
        << source;
    return copy;
  };

  // The template opened and saved again with its start date keeps its last run: nothing is due.
  const std::string again = recurringFrom(number, "3", &page);
  EXPECT_NE(page.find("value=\"Widget %period%\""), std::string::npos) << "the template's texts are kept";
  EXPECT_NE(Ask("/invoiceschedulesave?type=recurring&id=" + again).find("value='" + Today() + "'"), std::string::npos);
  EXPECT_NE(save(again, Today()).find("invoicelist?type=recurring"), std::string::npos);
  EXPECT_EQ(Count("InvoicesRecurring"), 1);
  EXPECT_EQ(Field("InvoicesRecurring", number.c_str(), "Item1Qty").substr(0, 1), "3");
  EXPECT_EQ(Field("InvoicesRecurring", number.c_str(), "RecurLast"), Today());
  EXPECT_EQ(Count("Invoices"), 1);

  // A recorded invoice dated today made recurring from today is that day's run.
  EXPECT_NE(save(recurringFrom(FirstKey("Invoices"), "1", nullptr), Today()).find("invoicelist?type=recurring"),
            std::string::npos);
  EXPECT_EQ(Count("InvoicesRecurring"), 2);
  EXPECT_EQ(Count("Invoices"), 1);

  // A saved draft opened and saved as recurring becomes the template: no draft is left.
  ASSERT_NE(Press(Header(Open()) + "&" + WidgetRows("1"), "Save as Draft").find("invoicelist"), std::string::npos);
  EXPECT_NE(save(recurringFrom(FirstKey("InvoicesDrafts"), "1", nullptr), Today()).find("invoicelist?type=recurring"),
            std::string::npos);
  EXPECT_EQ(Count("InvoicesRecurring"), 3);
  EXPECT_EQ(Count("InvoicesDrafts"), 0);
}

// An invoice recorded before its tax rate changed shows, opened with its old rates, the totals it
// was recorded with; opened with the current rates, the new ones.
TEST_F(InvoiceEditTest, OldRatesShowTheRecordedTotals) {
  ASSERT_NE(Press(Header(Open()) + "&" + WidgetRows("2")).find("invoicelist"), std::string::npos);
  const std::string number = FirstKey("Invoices");
  WriteMisc("Tax", {{"TaxRate1", "10.000000/0.000000/0"}});
  std::string page;
  Open("?id=" + number + "&oldrate=true", &page);
  EXPECT_NE(page.find("<b>Sales Tax:$1.65</b>"), std::string::npos) << page.substr(page.find("textst"), 600);
  EXPECT_NE(page.find("<b>Total:$21.65</b>"), std::string::npos);
  Open("?id=" + number + "&oldrate=false", &page);
  EXPECT_NE(page.find("<b>Total:$22.00</b>"), std::string::npos);
}

}  // namespace
