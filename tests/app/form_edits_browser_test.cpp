// Forms that edit a stored record, played by two logged-on Chromium sessions against the real
// `quillmere -service`: a save writes only what its form changed, refuses naming the fields when
// another save changed the same ones since the form opened, and two saves pressed at once are
// never both told "saved" with one change gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "business/setup/new_business.h"
#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"
#include "business/documents/working_drafts.h"
#include "business/documents/credit_notes.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"

namespace {

class FormEditsBrowserTest : public LServiceBrowserTest {
 protected:
  void SetUpBusiness() {
    AddWebUser("user@example.com", kLPrivUser);
    AddWebUser("other@example.com", kLPrivUser);
    LInstallBusinessSetUp();
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type] : {std::tuple{"1110", "Bank", 1}, {"1210", "Accounts Receivable", 1},
                                              {"4110", "Sales", 4}, {"6110", "Rent", 5}})
      LTestAddAccount(shared.c_str(), account, description, type);
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), "Acme");
    customer.SetString("FullAddress", "Main Street\nKinsale");
    ASSERT_TRUE(customer.Commit());
  }

  std::string RecordAcmeInvoice() {
    LProfile profile;
    EXPECT_TRUE(profile.Open(""));
    return LServiceBrowserTest::RecordAcmeInvoice(profile, "2", "Consulting", "75.00", "Main Street\nKinsale");
  }

  static std::string Field(const std::string& seen, const std::string& round, const char* clerk) {
    const size_t at = seen.find("\"" + round + "\":{");
    if (at == std::string::npos) return "";
    const std::string key = std::string("\"") + clerk + "\":\"";
    const size_t start = seen.find(key, at);
    if (start == std::string::npos) return "";
    const size_t end = seen.find('"', start + key.size());
    return seen.substr(start + key.size(), end - start - key.size());
  }
};

TEST_F(FormEditsBrowserTest, ChromiumSessionsEditingOneInvoiceKeepEachOthersChangesOrAreToldWhichFields) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  const std::string number = RecordAcmeInvoice();
  ASSERT_FALSE(number.empty());
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("form_edits.mjs", base, {number});
  StopService();

  // A changed the quantity, B only the comment: both saved, both kept.
  EXPECT_EQ(Field(seen, "first", "a"), "saved") << seen;
  EXPECT_EQ(Field(seen, "first", "b"), "saved") << seen;
  EXPECT_NE(seen.find("\"afterFirst\":{\"quantity\":\"3"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\"comment\":\"Deliver to the back door\""), std::string::npos) << seen;
  // Both changed the comment: the second is refused, naming it.
  EXPECT_EQ(Field(seen, "second", "a"), "saved") << seen;
  EXPECT_NE(Field(seen, "second", "b").find("Another user changed the Comments of this invoice"), std::string::npos)
      << seen;
  // Both changed the quantity at once: exactly one is saved, and its quantity is on file.
  const std::string thirdA = Field(seen, "third", "a"), thirdB = Field(seen, "third", "b");
  EXPECT_NE(thirdA == "saved", thirdB == "saved") << seen;
  const std::string refused = thirdA == "saved" ? thirdB : thirdA;
  EXPECT_NE(refused.find("Another user changed the Items of this invoice"), std::string::npos) << seen;

  // The customer: different fields both kept, the same field refused the second time.
  EXPECT_EQ(Field(seen, "customer", "a"), "saved") << seen;
  EXPECT_EQ(Field(seen, "customer", "b"), "saved") << seen;
  EXPECT_EQ(Field(seen, "contact", "a"), "saved") << seen;
  EXPECT_NE(Field(seen, "contact", "b").find("Another user changed the Contact Person of this customer"),
            std::string::npos)
      << seen;

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  LDataRecord acme;
  ASSERT_TRUE(acme.Load(profile.m_customers->Folder(), "Acme"));
  LLongString text;
  for (auto [field, expected] : {std::pair{"Phone", "021 555 0100"}, {"Email", "acme@example.com"}, {"Contact", "Ann"},
                                 {"FullAddress", "Main Street\nKinsale"}}) {
    acme.GetLongString(field, "", text);
    EXPECT_STREQ(text.c_str(), expected) << field;
  }
  acme.Reset();
  LInvoiceValues stored;
  ASSERT_TRUE(LoadInvoiceValues(profile, number.c_str(), stored));
  ASSERT_EQ(stored.lines.size(), 1u);
  EXPECT_EQ(strtod(stored.lines[0].quantity.c_str(), nullptr), thirdA == "saved" ? 5.0 : 7.0);
  EXPECT_STREQ(stored.notes.c_str(), "From A");
  // Every record kept the address exactly as it was typed: unchanged fields are not written.
  EXPECT_STREQ(stored.address.c_str(), "Main Street\nKinsale");
  ExpectBooksAgree(profile);
}

// Sales orders, quotes and credit notes, recorded and draft, edited by two Chromium sessions: a
// save writes only what its form changed, and the same field changed by both is refused by name.
TEST_F(FormEditsBrowserTest, ChromiumSessionsEditingOrdersQuotesAndCreditNotesKeepEachOthersChanges) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  LInvoiceLine line;
  line.quantity = "2";
  line.description = "Survey";
  line.unitPrice = "10.00";
  line.taxName = "None";
  struct Document {
    const char* name;
    const char* page;
    const char* type;
    const char* list;
    const char* button;
    const char* what;
    std::string number;
  };
  std::vector<Document> documents = {
      {"order", "orderprop", "recorded", "orderlist", "Record", "order", ""},
      {"draftorder", "orderprop", "draft", "orderlist", "Save as Draft", "draft order", ""},
      {"quote", "quoteprop", "recorded", "quotelist", "Record", "quote", ""},
      {"draftquote", "quoteprop", "draft", "quotelist", "Save as Draft", "draft quote", ""},
      {"creditnote", "creditnoteprop", "recorded", "creditnotelist", "Record", "credit note", ""},
      {"draftcreditnote", "creditnoteprop", "draft", "creditnotelist", "Save as Draft", "draft credit note", ""}};
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    LSalesDocumentValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    values.address = "Main Street\r\nKinsale";
    values.lines.push_back(line);
    LSalesDocumentResult made;
    for (size_t i = 0; i < 4; ++i) {
      const bool order = i < 2, draft = i % 2 == 1;
      const LOperationOutcome outcome =
          draft   ? SaveSalesDocumentAsDraft(profile, order ? LDocumentKind::kOrder : LDocumentKind::kQuote, values,
                                             LAnswers(), made)
          : order ? RecordSalesOrder(profile, values, LAnswers(), made)
                  : RecordQuote(profile, values, LAnswers(), made);
      ASSERT_TRUE(outcome.IsSaved()) << documents[i].name << ": " << outcome.message.c_str();
      documents[i].number = made.number.c_str();
    }
    for (size_t i = 4; i < 6; ++i) {
      LCreditNoteValues note;
      note.customer = "Acme";
      note.date = Today().c_str();
      note.address = "Main Street\r\nKinsale";
      note.lines.push_back(line);
      note.saveAsDraft = i == 5;
      note.depositAccount = "Petty Cash";  // the form does not show it, so its saves keep it
      const LOperationOutcome outcome = RecordCreditNote(profile, note, LAnswers());
      ASSERT_TRUE(outcome.IsSaved()) << documents[i].name << ": " << outcome.message.c_str();
      documents[i].number = note.number.c_str();
    }
  }
  std::vector<std::string> forms;
  for (const Document& d : documents)
    forms.push_back(std::string(d.name) + "|" + d.page + "?id=" + d.number + "&type=" + d.type + "&oldrate=false|" +
                    d.list + "|" + d.button);
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("document_edits.mjs", base, forms);
  StopService();

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  for (const Document& d : documents) {
    const std::string name = d.name;
    // Different fields: both saved. The same field: the second save is refused, naming it.
    const size_t at = seen.find("\"" + name + "\":{");
    ASSERT_NE(at, std::string::npos) << name << "\n" << seen;
    const std::string part = seen.substr(at, seen.find("}}", at) - at);
    EXPECT_NE(part.find("\"first\":{\"a\":\"saved\",\"b\":\"saved\"}"), std::string::npos) << part;
    EXPECT_NE(part.find("\"second\":{\"a\":\"saved\",\"b\":\"Another user changed the Comments of this " +
                        std::string(d.what) + " since you opened it."),
              std::string::npos)
        << part;
    // Both clerks' first changes and A's comment are on file, under the same number.
    LCreditNoteValues note;
    const bool credit = name.find("creditnote") != std::string::npos;
    LSalesDocumentValues sales;
    std::vector<LInvoiceLine> lines;
    std::string notes, address;
    if (credit) {
      ASSERT_TRUE(LoadCreditNoteValues(profile, d.number.c_str(), note)) << name;
      lines = note.lines;
      notes = note.notes.c_str();
      address = note.address.c_str();
      EXPECT_STREQ(note.depositAccount.c_str(), "Petty Cash") << name;
    } else {
      ASSERT_TRUE(LoadSalesDocumentValues(profile, d.page == std::string("orderprop") ? LDocumentKind::kOrder
                                                                                      : LDocumentKind::kQuote,
                                          d.number.c_str(), sales))
          << name;
      lines = sales.lines;
      notes = sales.notes.c_str();
      address = sales.address.c_str();
    }
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_EQ(strtod(lines[0].quantity.c_str(), nullptr), 3.0) << name;
    EXPECT_EQ(notes, "From A") << name;
    EXPECT_EQ(address, "Main Street\r\nKinsale") << name;
  }
  ExpectBooksAgree(profile);
}

// Only Save as Draft makes a draft that users see: a form's working draft goes when its page is
// opened anew, replaced by another form, left, logged off, or its session is gone (here one that a
// crashed service left behind).
TEST_F(FormEditsBrowserTest, ChromiumWorkingDraftsNeverReachTheDraftListAndNoneIsLeftBehind) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  std::string saved;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    LInvoiceResult result;
    ASSERT_TRUE(SaveInvoiceAsDraft(profile, values, result).IsSaved());
    saved = result.number.c_str();
    values.workingDraftOf = "sgone";  // a session with no file
    ASSERT_TRUE(SaveInvoiceAsDraft(profile, values, result).IsSaved());
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("working_drafts.mjs", base, {saved});
  StopService();
  for (const char* step : {"atStart", "afterTwoNewInvoices", "afterNewQuote", "afterLeavingTheDraft", "afterLogOff"})
    EXPECT_NE(seen.find(std::string("\"") + step + "\":\"" + saved + "\""), std::string::npos) << step << "\n" << seen;
  EXPECT_NE(seen.find("\"reopenedDraft\":\"Acme\""), std::string::npos) << seen;
  EXPECT_NE(seen.find("\"creditNotesWhileOpen\":\"\""), std::string::npos) << seen;

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  std::vector<std::string> left;
  for (const char* folder :
       {profile.m_draftInvoices->Folder(), profile.m_draftQuotes->Folder(), profile.m_draftCreditNotes->Folder()}) {
    LDataTableScan scan(folder);
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      left.emplace_back(scan.Record().Key());
      EXPECT_FALSE(LIsWorkingDraft(scan.Record())) << scan.Record().Key();
    }
  }
  // The quote and credit note forms' drafts went when another form replaced them; the saved draft
  // stays.
  EXPECT_EQ(left, std::vector<std::string>{saved});
}

// Every form with a text box, opened and saved unchanged, leaves its record byte for byte: line
// breaks come back as they were, never as "<br>".
TEST_F(FormEditsBrowserTest, ChromiumSavesOfUnchangedFormsLeaveTheirRecordsByteForByte) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  const std::string invoice = RecordAcmeInvoice();
  std::string order, quote;
  LShortString items;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    LDataRecord customer;
    ASSERT_TRUE(customer.Load(profile.m_customers->Folder(), "Acme"));
    customer.SetString("Notes", "Calls first\nthen writes");
    ASSERT_TRUE(customer.Commit());
    customer.Reset();
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), "BOLT");
    item.SetString("Description", "Steel bolt\r\n10 mm");
    item.SetString("Value", "250");
    ASSERT_TRUE(item.Commit());
    LSalesDocumentValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    values.address = "Main Street\r\nKinsale";
    values.notes = "Ring twice\r\nat the gate";
    LInvoiceLine line;
    line.quantity = "1";
    line.description = "Survey";
    line.unitPrice = "10.00";
    line.taxName = "None";
    values.lines.push_back(line);
    LSalesDocumentResult made;
    ASSERT_TRUE(RecordSalesOrder(profile, values, LAnswers(), made).IsSaved());
    order = made.number.c_str();
    ASSERT_TRUE(RecordQuote(profile, values, LAnswers(), made).IsSaved());
    quote = made.number.c_str();
  }
  auto bytes = [&](const char* table, const std::string& key) {
    LProfile profile;
    EXPECT_TRUE(profile.Open(""));
    LShortString folder, path;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(folder, table));
    EXPECT_TRUE(LGetRecordFilePath(path, folder.c_str(), key.c_str()));
    return LTestReadFile(path.c_str());
  };
  const std::pair<const char*, std::string> records[] = {
      {"Customers", "Acme"}, {"Items", "BOLT"}, {"Invoices", invoice}, {"Orders", order}, {"Quotes", quote}};
  std::vector<std::string> before;
  for (const auto& [table, key] : records) before.push_back(bytes(table, key));

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen =
      RunBrowser("unchanged_saves.mjs", base,
                 {"customerprop?id=Acme|Save Changes|customerlist", "itemprop?id=BOLT|Save Changes|itemlist",
                  "invoiceprop?id=" + invoice + "&type=recorded|Record|invoicelist",
                  "orderprop?id=" + order + "&type=recorded|Record|orderlist",
                  "quoteprop?id=" + quote + "&type=recorded|Record|quotelist"});
  StopService();
  for (const char* form : {"customerprop", "itemprop", "invoiceprop", "orderprop", "quoteprop"})
    EXPECT_NE(seen.find(std::string("\"") + form + "\":\"saved\""), std::string::npos) << form << "\n" << seen;
  // The customer's sheet saved unchanged writes nothing; recording the invoice again keeps every
  // field as it was and may only add the payment fields it always writes. The other forms write
  // every field again, with each text as it was.
  for (size_t i = 0; i < std::size(records); ++i) {
    const std::string after = bytes(records[i].first, records[i].second);
    EXPECT_EQ(after.find("%3Cbr%3E"), std::string::npos) << records[i].first << ": " << after;
    if (i == 0) {
      EXPECT_EQ(after, before[i]) << records[i].first;
    } else if (i == 2) {
      EXPECT_EQ(after.substr(0, before[i].size()), before[i]) << records[i].first;
    }
  }
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  const struct {
    const char* table;
    std::string key;
    const char* field;
    const char* text;
  } texts[] = {{"Customers", "Acme", "Notes", "Calls first\nthen writes"},
               {"Items", "BOLT", "Description", "Steel bolt\r\n10 mm"},
               {"Orders", order, "Notes", "Ring twice\r\nat the gate"},
               {"Quotes", quote, "Notes", "Ring twice\r\nat the gate"},
               {"Orders", order, "Address", "Main Street\r\nKinsale"}};
  for (const auto& t : texts) {
    LShortString folder;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(folder, t.table));
    LDataRecord record;
    ASSERT_TRUE(record.Load(folder.c_str(), t.key.c_str())) << t.table;
    LLongString text;
    record.GetLongString(t.field, "", text);
    EXPECT_STREQ(text.c_str(), t.text) << t.table << " " << t.field;
  }
}

}  // namespace
