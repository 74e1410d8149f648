// The supplier, bill payment and chart of accounts pages through the real server: who sees and may
// do what, the forms saving through their operations, the deletes asked first and refused with
// their reasons, and hostile input.
#include <gtest/gtest.h>


#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_reader.h"
#include "business/documents/bill_payment_entry.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/purchase_forms.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/web/users/users_fixture.h"
#include "web/actions/page_table.h"
#include "tests/web/pages/purchase_pages_fixture.h"

namespace {


// ---- Suppliers ----

TEST_F(PurchasePagesTest, TheSupplierListShowsWhatIsOwedEscapedAndOffersChangesOnlyToUsers) {
  // The name carries tags and an ampersand so that one record tests the escaping: the loop below
  // wants the escaped text in the page and the raw "<b>Brook" absent.
  const std::string key = AddSupplier("<b>Brook & Sons</b>");
  LDataRecord supplier;
  ASSERT_TRUE(supplier.Load(profile.m_suppliers->Folder(), key.c_str()));
  // Amounts are stored in cents, so 123456 must be shown as $1,234.56. Balance and due date are
  // set straight on the record with no bill behind them, which shows that the list reads these
  // stored fields and does not add up bills.
  supplier.SetInt64("Balance", 123456);
  supplier.SetString("OldestDue", "2026-03-01");
  ASSERT_TRUE(supplier.Commit());
  StartServer();
  const std::string user = BodyOf(Get("/supplierlist", LogOn("user@example.com")));
  const std::string viewer = BodyOf(Get("/supplierlist", LogOn("viewer@example.com")));
  // What both roles must see alike stands in this loop; what only the user may see is checked
  // after it.
  for (const std::string* page : {&user, &viewer}) {
    EXPECT_TRUE(Has(*page, "&lt;b&gt;Brook &amp; Sons&lt;/b&gt;")) << *page;
    EXPECT_FALSE(Has(*page, "<b>Brook")) << *page;
    EXPECT_TRUE(Has(*page, "$1,234.56")) << *page;
    EXPECT_TRUE(Has(*page, "2026-03-01"));
    EXPECT_TRUE(Has(*page, "supplierprop?id=" + key));
  }
  EXPECT_TRUE(Has(user, "Add New Supplier"));
  EXPECT_TRUE(Has(user, "supplierdelete?id=" + key));
  EXPECT_FALSE(Has(viewer, "Add New Supplier"));
  // Looked for without a key, so that a delete link to any supplier would fail the check.
  EXPECT_FALSE(Has(viewer, "supplierdelete"));
}

TEST_F(PurchasePagesTest, TheSupplierFormAddsEditsAndRefusesWhatTheOperationRefuses) {
  // This supplier exists before the refused cases run, since the duplicate case, which posts ACME
  // without an id, needs a name to clash with.
  const std::string acme = AddSupplier("Acme");
  StartServer();
  const std::string user = LogOn("user@example.com");
  struct Case {
    const char* what;
    std::string fields;
    const char* message;
  } refused[] = {
      {"no name", "2001=++&2008=", "Please enter the supplier name."},
      {"a bad address", "2001=Brook&2008=" + Encode("a@b.com, not an address"), "Email address is not valid."},
      {"a name taken in another letter case", "2001=ACME", "A supplier with the same name already exists."},
  };
  // A refusal must carry both its message and the "enable" reply; without the second the buttons
  // would stay disabled in the browser and the user could not correct the entry and send it again.
  for (const Case& c : refused) {
    const std::string reply = Submit(user, "/supplierprop", c.fields + "&onok=supplierlist");
    EXPECT_TRUE(Has(reply, c.message)) << c.what << "\n" << reply;
    EXPECT_TRUE(Has(reply, "[\"enable\"]")) << c.what;
  }
  // Only Acme is there, so none of the refused submissions left a half-made record behind.
  EXPECT_EQ(Count(profile.m_suppliers->Folder()), 1u);

  // The name is posted with a blank on either side, and the lookup below asks for it without them,
  // so the save has to trim it. The address goes as one field with CR LF between its lines.
  const std::string added =
      Submit(user, "/supplierprop",
             "2001=+Brook+&2002=Ann&2004=" + Encode("1 Main Street\r\nLondon\r\nUnited Kingdom") +
                 "&2008=" + Encode("ann@brook.example, bills@brook.example") + "&2013=1&onok=supplierlist");
  EXPECT_TRUE(Has(added, "[\"go\", \"supplierlist\"]")) << added;
  const std::string brook = SupplierKey("Brook");
  ASSERT_FALSE(brook.empty());
  EXPECT_EQ(Supplier(brook, "Contact"), "Ann");
  EXPECT_EQ(Supplier(brook, "Tax"), "1");
  // No posted field holds a country code: GB comes from the address, whose last line is United
  // Kingdom.
  EXPECT_EQ(Supplier(brook, "CountryCode"), "GB");
  // The submission sends no field with the value 30, so this is a term the save fills in by
  // itself.
  EXPECT_EQ(Supplier(brook, "PaymentTermsDays"), "30");

  // The form opened for the supplier remembers it; a rename in letter case only is saved.
  const std::string form = BodyOf(Get("/supplierprop?id=" + acme, user));
  EXPECT_TRUE(Has(form, "value='Acme'")) << form;
  EXPECT_TRUE(Has(form, "supplierinfo?id=" + acme));
  // The id in the body makes this an edit. The same name without an id was refused above as taken,
  // so the check for duplicates must leave out the record being edited.
  const std::string renamed = Submit(user, "/supplierprop", "id=" + acme + "&2001=ACME&onok=supplierlist");
  EXPECT_TRUE(Has(renamed, "[\"go\"")) << renamed;
  EXPECT_EQ(Supplier(acme, "Name"), "ACME");
  // Still Acme and Brook: the rename changed the record in place and did not add a third.
  EXPECT_EQ(Count(profile.m_suppliers->Folder()), 2u);

  // A viewer's form has Save Changes disabled by its script and its submission stores nothing.
  const std::string viewer = LogOn("viewer@example.com");
  EXPECT_TRUE(Has(BodyOf(Get("/supplierprop?id=" + acme, viewer)), "var nPrivileges = 3;"));
  // The submission is sent directly, past the page's script, so the 403 shows that the server
  // checks the privilege itself and does not rely on the disabled button.
  EXPECT_EQ(Status(Submit(viewer, "/supplierprop", "id=" + acme + "&2001=Viewer")), "403");
  EXPECT_EQ(Supplier(acme, "Name"), "ACME");
}

// The hidden field formbase goes back with each submission and lets the save compare three states:
// what the form was opened with, what was posted and what is stored now. Changes to different
// fields are merged; a field changed on both sides is refused.
TEST_F(PurchasePagesTest, TwoUsersEditingOneSupplierEachKeepTheirChange) {
  const std::string acme = AddSupplier("Acme");
  StartServer();
  const std::string first = LogOn("user@example.com"), second = LogOn("user@example.com");
  auto baseOf = [&](const std::string& cookie) {
    const std::string form = BodyOf(Get("/supplierprop?id=" + acme, cookie));
    const size_t at = form.find("name='formbase' id='formbase' value='");
    EXPECT_NE(at, std::string::npos) << form;
    // 37 is the length of the text searched for, up to and including the opening quote of the
    // value. The value then runs to the next single quote. If the page writes the field
    // differently, the search text and this number must change together.
    const size_t from = at + 37;
    return form.substr(from, form.find('\'', from) - from);
  };
  // Both forms are opened before either is saved. Taken later, the second base would already hold
  // the first user's change and nothing would be left to merge.
  const std::string a = baseOf(first), b = baseOf(second);
  EXPECT_TRUE(Has(Submit(first, "/supplierprop", "id=" + acme + "&2001=Acme&2005=555&formbase=" + Encode(a)), "[\"go\""));
  // The second form was opened when Phone was still empty, and its save must not put that old
  // state back over 555.
  EXPECT_TRUE(Has(Submit(second, "/supplierprop", "id=" + acme + "&2001=Acme&2007=777&formbase=" + Encode(b)), "[\"go\""));
  EXPECT_EQ(Supplier(acme, "Phone"), "555");
  EXPECT_EQ(Supplier(acme, "Fax"), "777");
  // The first session posts its old base again, from before Fax became 777. Its own 999 also
  // differs from that base, so both sides changed the same field: the reply must name the field
  // and the stored 777 must stay.
  const std::string clash = Submit(first, "/supplierprop", "id=" + acme + "&2001=Acme&2007=999&formbase=" + Encode(a));
  EXPECT_TRUE(Has(clash, "Fax")) << clash;
  EXPECT_EQ(Supplier(acme, "Fax"), "777");
}

TEST_F(PurchasePagesTest, TheInformationFormSetsTheOpeningBalanceAndPutsTheBalanceRightFromTheBills) {
  const std::string acme = AddSupplier("Acme");
  // The bill of 50.00 gives the supplier a balance of 5000 cents before any opening balance is
  // entered, so the two parts can be told apart later.
  RecordBill("Acme", "50.00", "2026-03-01");
  ASSERT_EQ(Supplier(acme, "Balance"), "5000");
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = BodyOf(Get("/supplierinfo?id=" + acme, user));
  EXPECT_TRUE(Has(form, "value='$50.00 '")) << form;
  // This guards the next check: with an empty date it would look for value='', which could match
  // any empty field of the page.
  ASSERT_NE(Supplier(acme, "OldestDue"), "");
  EXPECT_TRUE(Has(form, "value='" + Supplier(acme, "OldestDue") + "'"));
  EXPECT_TRUE(Has(Submit(user, "/supplierinfo", "id=" + acme + "&2001=100.00&onok=supplierlist"), "[\"go\""));
  EXPECT_EQ(Supplier(acme, "OpeningBalance"), "10000");
  // The opening balance comes on top of the bill: 10000 + 5000 = 15000.
  EXPECT_EQ(Supplier(acme, "Balance"), "15000");
  // The supplier's opening balance is carried to Accounts Payable as well, with the opposite sign
  // because a debt is a credit, which the books keep as a negative amount.
  EXPECT_EQ(Account("2110", "OpeningBalance"), "-10000");
  // The same value again changes nothing; a value that is no amount is refused.
  EXPECT_TRUE(Has(Submit(user, "/supplierinfo", "id=" + acme + "&2001=100.00"), "[\"go\""));
  // Were the typed amount added each time, instead of its difference to the stored one, this would
  // now be -20000.
  EXPECT_EQ(Account("2110", "OpeningBalance"), "-10000");
  EXPECT_TRUE(Has(Submit(user, "/supplierinfo", "id=" + acme + "&2001=abc"), "Wrong Opening Balance"));
  EXPECT_EQ(Supplier(acme, "OpeningBalance"), "10000");
}

// Two suppliers cover the two outcomes: nothing refers to Acme, so it can go, while Brook is named
// by a draft order and must stay.
TEST_F(PurchasePagesTest, ASupplierIsDeletedAfterThePostedAnswerOnlyWhenNothingNamesIt) {
  const std::string acme = AddSupplier("Acme"), brook = AddSupplier("Brook");
  {
    // A draft purchase order is enough to hold a supplier. It refers to the supplier by name, not
    // by record key, so the check before a delete has to search by name.
    const std::string drafts = Table("POrdersDrafts");
    LDataRecord draft;
    draft.CreateIn(drafts.c_str());
    draft.SetString("Supplier", "Brook");
    ASSERT_TRUE(draft.Commit());
  }
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  EXPECT_EQ(Status(Get("/supplierdelete?id=" + acme, viewer)), "403");
  // The answer yes in a link must not count: a GET carries no form token, so the delete is refused
  // before anything is asked or removed.
  EXPECT_EQ(Status(Get("/supplierdelete?id=" + acme + "&confirmed=yes", user)), "403");
  const std::string question = Get("/supplierdelete?id=" + acme, user);
  EXPECT_TRUE(Has(question, "Are you sure you want to delete the selected item?")) << question;
  // Showing the question must leave the record as it was.
  EXPECT_TRUE(LRecordExists(profile.m_suppliers->Folder(), acme.c_str()));

  const std::string kept = PostAs(user, "/supplierdelete", "id=" + brook + "&confirmed=yes");
  EXPECT_TRUE(Has(kept, "Location: suppliercantdelete")) << kept;
  // The redirect to the refusal page is not proof enough, so the record itself is looked up too.
  EXPECT_TRUE(LRecordExists(profile.m_suppliers->Folder(), brook.c_str()));
  EXPECT_TRUE(Has(Get("/suppliercantdelete", user), "You cannot delete a supplier that has transactions associated with it."));

  const std::string done = PostAs(user, "/supplierdelete", "id=" + acme + "&confirmed=yes");
  EXPECT_TRUE(Has(done, "Location: supplierlist")) << done;
  EXPECT_FALSE(LRecordExists(profile.m_suppliers->Folder(), acme.c_str()));
  // A key with path parts names no supplier and deletes nothing.
  EXPECT_TRUE(Has(PostAs(user, "/supplierdelete", "id=" + Encode("../Suppliers/" + brook) + "&confirmed=yes"),
                  "Location: supplierlist"));
  // Brook's key is what the path would lead to. The reply is the same as after a real delete, so
  // only this lookup shows that the record is still there.
  EXPECT_TRUE(LRecordExists(profile.m_suppliers->Folder(), brook.c_str()));
}

}  // namespace

// ---- The chart of accounts ----

namespace {

// Recording an order puts its item codes into the items table. The test removes them again, so
// that the separate request for saving an order's rows as items has something to add.
TEST_F(PurchasePagesTest, TheOrderItemRowSaveAddsUnknownCodesAtCostOnlyOnAPostedChange) {
  AddSupplier("Acme");
  LPurchaseOrderValues values;
  values.supplier = "Acme";
  values.date = "2026-03-01";
  // BOLT stands on two lines, so the save meets a code that it has itself just added.
  for (const char* code : {"BOLT", "NUT", "BOLT"}) {
    LInvoiceLine line;
    line.quantity = "2";
    line.code = code;
    line.unitPrice = "2.50";
    line.description.AssignText(code);
    line.taxName = "None";
    values.lines.push_back(line);
  }
  ASSERT_TRUE(RecordPurchaseOrder(profile, values, LAnswers()).IsSaved());
  // The number is read after the recording because the operation fills it in. The requests below
  // name the order by it.
  const std::string number = values.number.c_str(), items = Table("Items");
  // The items the order was recorded with are gone; NUT is back with a description of its own.
  ASSERT_TRUE(LDeleteRecord(items.c_str(), "BOLT"));
  ASSERT_TRUE(LDeleteRecord(items.c_str(), "NUT"));
  LDataRecord nut;
  // The key differs from the order's NUT only in letter case. The records are looked up by exact
  // key further down, so "nut" being found and "NUT" being absent proves that no second item was
  // made.
  nut.Bind(items.c_str(), "nut");
  nut.SetString("Description", "Kept");
  ASSERT_TRUE(nut.Commit());
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  // Only a posted change of a user acts: a link, a viewer and another site add nothing.
  EXPECT_EQ(Status(Get("/porderitemssave?type=recorded&id=" + number, user)), "403");
  EXPECT_EQ(Status(PostAs(viewer, "/porderitemssave", "type=recorded&id=" + number)), "403");
  EXPECT_EQ(Status(Post("/porderitemssave", "type=recorded&id=" + number, user)), "403");
  // One check after all three refusals: the link, the viewer and the post without a form token.
  EXPECT_FALSE(LRecordExists(items.c_str(), "BOLT"));
  const std::string done = PostAs(user, "/porderitemssave", "type=recorded&id=" + number);
  EXPECT_TRUE(Has(done, "Location: porderlist?type=recorded")) << done;
  // The cost is the unit price in cents, 2.50 as 250, and not the line's amount of 2 x 2.50 = 500.
  EXPECT_EQ(FieldOf(items, "BOLT", "Cost"), "250");
  EXPECT_EQ(FieldOf(items, "BOLT", "Description"), "BOLT");
  EXPECT_EQ(FieldOf(items, "nut", "Description"), "Kept") << "an item named in another case is left alone";
  EXPECT_FALSE(LRecordExists(items.c_str(), "NUT"));
  // An order that is not found adds nothing and still goes on; onok must stay on this site.
  const std::string none = PostAs(user, "/porderitemssave", "id=PO404&onok=http%3A%2F%2Fevil.example%2F");
  // The onok address of another site is dropped and the reply leads to the page's own default
  // list.
  EXPECT_TRUE(Has(none, "Location: porderlist?type=recorded")) << none;
}

// Adds to the purchase fixture a view of the ledger by account, so that a test can tell whether
// postings moved along with an account.
class AccountPagesTest : public PurchasePagesTest {
 protected:
  // The accounts of every ledger line.
  std::map<std::string, int> LedgerAccounts() {
    std::map<std::string, int> lines;
    LLedgerReader reader;
    // Open already stands on the first line, so the line is counted before Next is called, and an
    // empty ledger gives an empty map.
    for (bool more = reader.Open(profile.DataFolder(), "", ""); more; more = reader.Next())
      ++lines[reader.Line().account.c_str()];
    return lines;
  }
};

TEST_F(AccountPagesTest, TheListHidesDeletedAccountsAndOffersChangesOnlyToUsers) {
  // One account has tags in its name and will be marked deleted, the other has characters that
  // need escaping and stays visible. Neither name is used elsewhere in the chart, so "Gone" can be
  // searched for in the whole page.
  LTestAddAccount(profile.DataFolder(), "7110", "<i>Gone</i>", 5);
  LTestAddAccount(profile.DataFolder(), "7120", "Fees & <Charges>", 5);
  {
    const std::string accounts = Table("Accounts");
    LDataRecord gone;
    ASSERT_TRUE(gone.Load(accounts.c_str(), "7110"));
    // The mark leaves the record in the table, so the list itself has to skip it.
    gone.SetString("Deleted", "1");
    ASSERT_TRUE(gone.Commit());
  }
  StartServer();
  const std::string user = BodyOf(Get("/acclist", LogOn("user@example.com")));
  const std::string viewer = BodyOf(Get("/acclist", LogOn("viewer@example.com")));
  for (const std::string* page : {&user, &viewer}) {
    EXPECT_TRUE(Has(*page, "Fees &amp; &lt;Charges&gt;")) << *page;
    EXPECT_FALSE(Has(*page, "Gone"));
    EXPECT_TRUE(Has(*page, "accedit?id=1110"));
  }
  EXPECT_TRUE(Has(user, "Add New Account"));
  EXPECT_TRUE(Has(user, "accdelete?id=7120"));
  EXPECT_FALSE(Has(viewer, "Add New Account"));
  EXPECT_FALSE(Has(viewer, "accdelete"));
}

TEST_F(AccountPagesTest, ANewAccountIsCheckedInTheDialogsOrderThenCreatedWithItsOpeningBalanceAndRole) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  // The fields shared by the cases of an income account, without a number, so that each case adds
  // its own 1012. The select 1008 goes as "place$text", the way a browser sends it.
  const std::string income = "1001=Interest&rbg10=1007&1008=" + Encode("2$Non-Operating Income") + "&1018=0";
  struct Case {
    const char* what;
    std::string fields;
    const char* message;
    const char* field;  // where the page shows it
  } refused[] = {
      {"no name", "1001=+&rbg10=1006&1012=3100&1018=0", "Please enter a name for this new account.", "1001"},
      {"no type", "1001=Odd&1012=3100&1018=0", "Please select the type account.", "1002"},
      {"an asset without its kind", "1001=Van&rbg10=1002&1003=0&1012=1500&1018=0",
       "Please select the type of asset account.", "1003"},
      {"an expense without its kind", "1001=Fees&rbg10=1009&1008=2&1012=6500&1018=0",
       "Please select the type of expense account.", "1010"},
      {"a short number", income + "&1012=410", "exactly 4 digits", "1012"},
      {"a long number", income + "&1012=41000", "exactly 4 digits", "1012"},
      {"a number with path parts", income + "&1012=" + Encode("../x"), "exactly 4 digits", "1012"},
      {"no opening balance", "1001=Interest&rbg10=1007&1008=2&1012=4200", "Please enter a valid opening balance.",
       "1018"},
      {"a number taken", income + "&1012=6110", "An account with this number already exists.", "1012"},
  };
  // The message alone would not show that it stands beside the right entry, so the field named in
  // the reply is checked as well.
  for (const Case& c : refused) {
    const std::string reply = Submit(user, "/newacc", c.fields, "  OK  ");
    EXPECT_TRUE(Has(reply, c.message)) << c.what << "\n" << reply;
    EXPECT_TRUE(Has(reply, std::string("[\"fielderror\", \"") + c.field + "\"")) << c.what << "\n" << reply;
  }
  // One refused case used 4200. It must still be free, because the next step creates that account.
  EXPECT_EQ(Account("4200", "Description"), "<none>");

  // Place 3 of the select 1017 gives the account a role: its number is then stored in the option
  // DefAccount3Number, checked below.
  EXPECT_TRUE(Has(Submit(user, "/newacc", income + "&1012=4200&1017=3$Income+Account", "  OK  "), "[\"go\""));
  EXPECT_EQ(Account("4200", "Description"), "Interest");
  EXPECT_EQ(Account("4200", "Type"), "4");
  // The posted place 2 of the kind is stored as 1, so the two numberings differ by one.
  EXPECT_EQ(Account("4200", "SubClass"), "1");
  EXPECT_EQ(Options("DefAccount3Number"), "4200");
  // A bank account with an opening balance: cash postable, balanced by Historical Balancing.
  EXPECT_TRUE(Has(Submit(user, "/newacc", "1001=Savings&rbg10=1002&1003=1&1012=1130&1018=250.00", "  OK  "),
                  "[\"go\""));
  EXPECT_EQ(Account("1130", "Cash"), "1");
  EXPECT_EQ(Account("1130", "OpeningBalance"), "25000");
  // The opening balance of 250.00 is met by the same amount with the opposite sign, 25000 - 25000
  // = 0, so that the books stay balanced.
  EXPECT_EQ(Account("3999", "OpeningBalance"), "-25000");

  const std::string viewer = LogOn("viewer@example.com");
  EXPECT_EQ(Status(Submit(viewer, "/newacc", income + "&1012=4300", "  OK  ")), "403");
  EXPECT_EQ(Account("4300", "Description"), "<none>");
}

TEST_F(AccountPagesTest, ANumberChangeMovesTheLedgerLinesWithTheAccountAndATakenNumberIsRefused) {
  AddSupplier("Acme");
  RecordBill("Acme", "80.00", "2026-03-01");
  // The bill has posted one line on Rent, so there is a ledger line to move. Indexing gives 0 for
  // an account that is missing, which fails this check without an exception.
  ASSERT_EQ(LedgerAccounts()["6110"], 1);
  // The account also holds a role among the options. These refer to it by number, so a change of
  // number has to be carried there too.
  SetMisc(kMiscOptions, "DefAccount9Number", "6110");
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = BodyOf(Get("/accedit?id=6110", user));
  EXPECT_TRUE(Has(form, "value='Rent'")) << form;
  EXPECT_TRUE(Has(form, "value='Expense'"));
  EXPECT_TRUE(Has(form, "<option value='9$Expense Account' selected>"));
  const size_t at = form.find("name='formbase' id='formbase' value='");
  ASSERT_NE(at, std::string::npos);
  const std::string base = form.substr(at + 37, form.find('\'', at + 37) - at - 37);
  // Everything but the number 1001, which each submission adds. The opening balance and the role
  // are sent as the form showed them, so that the number is the only change.
  const std::string fields = "id=6110&1004=Rent&1003=1&1011=9&1007=0.00&formbase=" + Encode(base);

  EXPECT_TRUE(Has(Submit(user, "/accedit", fields + "&1001=1110", "  OK  "), "An account with this number already exists"));
  // The values are already URL encoded. The first is too short, while "../1" and "61", line feed,
  // "1" have four characters each, so counting characters would let them through: each must be a
  // digit.
  for (const char* number : {"61", "..%2F1", "61%0A1"})
    EXPECT_TRUE(Has(Submit(user, "/accedit", fields + "&1001=" + number, "  OK  "), "Number of digits should be equal to 4"))
        << number;
  EXPECT_EQ(Account("6110", "Description"), "Rent");

  const std::string done = Submit(user, "/accedit", fields + "&1001=6120", "  OK  ");
  EXPECT_TRUE(Has(done, "[\"go\", \"acclist\"]")) << done;
  EXPECT_EQ(Account("6110", "Description"), "<none>");
  EXPECT_EQ(Account("6120", "Description"), "Rent");
  // The 80.00 of the bill went along with the account.
  EXPECT_EQ(Account("6120", "TotalBalance"), "8000");
  EXPECT_EQ(Options("DefAccount9Number"), "6120");
  const std::map<std::string, int> lines = LedgerAccounts();
  EXPECT_EQ(lines.count("6110"), 0u);
  // One line on the new number and none on the old: the line was moved and not posted a second
  // time.
  EXPECT_EQ(lines.at("6120"), 1);
  EXPECT_GT(LExpectLedgerInvariants(profile.DataFolder()), 0u);

  // The balancing account's opening balance is shown but not offered.
  EXPECT_TRUE(Has(BodyOf(Get("/accedit?id=3999", user)), "name=1007 id=1007 value='$0.00' size=24 readonly"));
}

// Three accounts for three outcomes: 6110 is used by the bill, 7130 has an opening balance and
// 7120 has neither, so only the last can be deleted.
TEST_F(AccountPagesTest, AnAccountDeleteIsRefusedWithItsReasonOrAskedAndDoneInTwoSteps) {
  LTestAddAccount(profile.DataFolder(), "7120", "Fees", 5);
  LTestAddAccount(profile.DataFolder(), "7130", "Owed", 5, 500);
  AddSupplier("Acme");
  RecordBill("Acme", "80.00", "2026-03-01");
  StartServer();
  const std::string user = LogOn("user@example.com");
  EXPECT_TRUE(Has(Get("/accdelete?id=6110", user),
                  "Can&#39;t delete the account &#39;6110&#39;. This account has been used in a transaction."))
      << Get("/accdelete?id=6110", user);
  EXPECT_TRUE(Has(Get("/accdelete?id=7130", user), "This account still has an outstanding balance."));
  EXPECT_TRUE(Has(Get("/accdelete?id=7120", user), "Are you sure you want to delete the selected item?"));
  EXPECT_EQ(Status(Get("/accdelete?id=7120", LogOn("viewer@example.com"))), "403");
  EXPECT_EQ(Account("7120", "Deleted"), "");

  EXPECT_TRUE(Has(PostAs(user, "/accdelete", "id=7120&confirmed=yes"), "Location: acclist"));
  // The first confirmed delete only marks the account and keeps its record. The same post for an
  // account already marked then removes the record, as the next two checks show.
  EXPECT_EQ(Account("7120", "Deleted"), "1");
  EXPECT_TRUE(Has(PostAs(user, "/accdelete", "id=7120&confirmed=yes"), "Location: acclist"));
  EXPECT_EQ(Account("7120", "Description"), "<none>");
  // The reasons are checked again when the answer is posted, so skipping the question page does
  // not get a used account deleted.
  EXPECT_TRUE(Has(PostAs(user, "/accdelete", "id=6110&confirmed=yes"), "used in a transaction"));
  EXPECT_EQ(Account("6110", "Deleted"), "");
}

}  // namespace

// ---- Bill payments ----

namespace {

// Starts each test with 300.00 owed to Acme on two bills and 40.00 to Brook on one, so that a
// payment can be tried against an older bill, a newer one and one of another supplier.
class BillPaymentPageTest : public PurchasePagesTest {
 protected:
  void SetUp() override {
    // This must come first: it opens the business and adds the accounts that the suppliers and
    // bills below need.
    PurchasePagesTest::SetUp();
    m_acme = AddSupplier("Acme");
    AddSupplier("Brook");
    m_early = RecordBill("Acme", "100.00", "2026-02-01");
    m_late = RecordBill("Acme", "200.00", "2026-03-01");
    m_brook = RecordBill("Brook", "40.00", "2026-02-15");
  }
  std::string Bill(const std::string& number, const char* field) { return FieldOf(Table("Bills"), number, field); }
  // The fields of a payment of amount by Acme from the bank.
  static std::string Fields(const char* amount, const std::string& bills = "") {
    // Selects are posted as "place$text", with %24 for the dollar sign. The supplier is found by
    // the text, as the case with Nobody at place 0 shows. With bills left empty the payment names
    // none and is spread over what is owed.
    return "1001=2026-04-01&1005=0%24Acme&1004=" + LTestUrlEncode(bills) + "&1002=" + amount +
           "&1003=0%24Cash&1008=T42&1007=0%24Bank&onok=billpaymentlist";
  }
  // The user names the payment's postings carry.
  std::vector<std::string> PaymentUsers() {
    // A posting without the name gives an empty entry through "?:" and is not left out, so a
    // comparison of the whole list notices it.
    std::vector<std::string> users;
    LLedgerReader reader;
    for (bool more = reader.Open(profile.DataFolder(), "", ""); more; more = reader.Next())
      if (reader.Line().journal == "Payments") users.emplace_back(reader.Line().extras.FindValue("UserName") ?: "");
    return users;
  }

  // The first is a supplier key. The other three are bill numbers, so m_brook is the bill issued
  // to Brook and not that supplier's key.
  std::string m_acme, m_early, m_late, m_brook;
};

TEST_F(BillPaymentPageTest, NamedBillsMustBeTheSuppliersAndAPaymentOfThemNoMoreThanTheyOwe) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  // Each case breaks one rule. The limit for a named bill is tried one cent above it: the early
  // bill owes 100.00 and 100.01 is refused.
  struct Case {
    const char* what;
    std::string fields;
    std::string message;
  } refused[] = {
      {"no date", "1001=&1005=0%24Acme&1002=10", "Please enter a valid date."},
      {"no amount", Fields("0"), "Please enter the amount being paid."},
      {"an unknown supplier", "1001=2026-04-01&1005=0%24Nobody&1002=10", "Cannot find this customer."},
      {"a bill of another supplier", Fields("10", m_early + ", " + m_brook),
       "Bill " + m_brook + " has been issued to a different supplier.  Please only select bills issued to Acme"},
      {"an unknown bill", Fields("10", "PRC99999"), "Cannot find the invoice(s)."},
      {"more than the bill owes", Fields("100.01", m_early), "The amount is more than the bills named still owe."},
      {"an amount beyond the ledger", Fields("100000000000.00"), "The amount is too large for the ledger."},
      // Beyond any amount money can hold, the field reads as no amount at all.
      {"an amount that overflows", Fields("99999999999999999999"), "Please enter the amount being paid."},
  };
  for (const Case& c : refused) {
    const std::string reply = Submit(user, "/billpaymentprop", c.fields, "Record");
    EXPECT_TRUE(Has(reply, c.message)) << c.what << "\n" << reply;
  }
  EXPECT_EQ(Count(Table("BillPayments")), 0u);
  // 10000 + 20000, as the two bills left it: no refused payment took anything off.
  EXPECT_EQ(Supplier(m_acme, "Balance"), "30000");
  const std::string viewer = LogOn("viewer@example.com");
  EXPECT_EQ(Status(Submit(viewer, "/billpaymentprop", Fields("10"), "Record")), "403");
  EXPECT_TRUE(Has(BodyOf(Get("/billpaymentprop", viewer)), "var nPrivileges = 3;"));
  EXPECT_EQ(Count(Table("BillPayments")), 0u);

  // The later bill named alone takes the whole payment.
  const std::string named = Submit(user, "/billpaymentprop", Fields("200.00", m_late), "Record");
  // A recorded payment does not answer with a plain "go": the browser is told to post a follow-up
  // request.
  EXPECT_TRUE(Has(named, "[\"post\", \"applybillpayment\", \"cust\", ")) << named;
  EXPECT_EQ(Bill(m_late, "AmountPaid"), "20000");
  // Empty and not "0": nothing has been written to the older bill at all.
  EXPECT_EQ(Bill(m_early, "AmountPaid"), "");
  EXPECT_EQ(Supplier(m_acme, "Balance"), "10000");
}

TEST_F(BillPaymentPageTest, AnUnnamedPaymentSpreadsOverTheOldestBillsFirstAndItsFollowUpChangesNothingMore) {
  // The bills recorded give the supplier the due date of the oldest (dated 2026-02-01, 30 days).
  EXPECT_EQ(Supplier(m_acme, "OldestDue"), "2026-03-03");
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string reply = Submit(user, "/billpaymentprop", Fields("150.00"), "Record");
  ASSERT_TRUE(Has(reply, "[\"post\", \"applybillpayment\", \"cust\", \"1\", \"csrftoken\", \"" + TokenOf(user) + "\"]"))
      << reply;
  // The 150.00 pays the bill of February in full with 100.00 and leaves 50.00 for the one of
  // March. Acme then owes 300.00 - 150.00 = 150.00.
  EXPECT_EQ(Bill(m_early, "AmountPaid"), "10000");
  EXPECT_EQ(Bill(m_late, "AmountPaid"), "5000");
  EXPECT_EQ(Supplier(m_acme, "Balance"), "15000");
  // Kept to compare with after the follow-up, which must not change the date.
  const std::string due = Supplier(m_acme, "OldestDue");
  EXPECT_FALSE(due.empty());
  // The payment has two postings, and each must carry the name of the user who recorded it.
  EXPECT_EQ(PaymentUsers(), (std::vector<std::string>{"user@example.com", "user@example.com"}));

  // The follow-up is a posted data change; repeating it moves nothing.
  EXPECT_EQ(Status(Get("/applybillpayment?cust=1", user)), "403");
  // Run twice, because recording has already applied the payment: both the first follow-up and its
  // repetition must find nothing left to do.
  for (int i = 0; i < 2; ++i) {
    const std::string done = PostAs(user, "/applybillpayment", "cust=1");
    EXPECT_TRUE(Has(done, "Location: billpaymentlist")) << done;
  }
  EXPECT_EQ(Supplier(m_acme, "Balance"), "15000");
  EXPECT_EQ(Supplier(m_acme, "OldestDue"), due);
  // A recorded payment is shown, never changed from here.
  const std::string form = BodyOf(Get("/billpaymentprop?id=1", user));
  EXPECT_TRUE(Has(form, "value='$150.00'")) << form;
  // The post names the recorded payment with another amount, 1.00. It is answered as if done, so
  // the count and the balance below are what show that nothing was stored.
  EXPECT_TRUE(Has(Submit(user, "/billpaymentprop", "id=1&" + Fields("1.00"), "Record"), "[\"go\""));
  EXPECT_EQ(Count(Table("BillPayments")), 1u);
  EXPECT_EQ(Supplier(m_acme, "Balance"), "15000");
  EXPECT_GT(LExpectLedgerInvariants(profile.DataFolder()), 0u);
}

}  // namespace

// ---- Purchase orders and bills ----

namespace {

// Works with the forms of orders and bills, which keep their state in a draft record on the
// server. A test opens the form, takes the draft's id from the page with ValueOf and posts rows
// under that id with Fields.
class PurchaseDocumentPageTest : public PurchasePagesTest {
 protected:
  void SetUp() override {
    PurchasePagesTest::SetUp();
    m_acme = AddSupplier("Acme");
    // A stocked item bought into Rent, and the default expense account for everything else.
    LDataRecord item;
    const std::string items = Table("Items");
    item.Get(items.c_str(), "BOLT");
    item.SetString("Description", "Bolt");
    item.SetInt64("Cost", 250);
    item.SetInt("ManageInventory", 1);
    // Every expected stock in the tests below is counted from these 5.
    item.SetDouble("Quantity", 5);
    item.SetString("ExpenseAccount", "Rent");
    ASSERT_TRUE(item.Commit());
    LTestAddAccount(profile.DataFolder(), "6200", "Supplies", 5, 0, false);
    // Rows whose code has no item, or that have no code, fall to this account, while BOLT goes to
    // Rent (6110). The two numbers tell the rows apart in the ledger.
    SetMisc(kMiscOptions, "DefAccount9Number", "6200");
  }
  static std::string ValueOf(const std::string& page, const std::string& name) {
    size_t at = page.find("name='" + name + "' id='" + name + "' value='");
    if (at == std::string::npos) return "";
    // The second search starts at the field found, so it meets this field's own value. 7 is the
    // length of "value='". A page without the field gives an empty text, which the callers' checks
    // for "DFT" then catch.
    at = page.find("value='", at) + 7;
    return page.substr(at, page.find('\'', at) - at);
  }
  // The posted form of a document: its working draft id, Acme, and the rows given as
  // "quantity|code|description|price" each.
  static std::string Fields(const std::string& id, const std::vector<std::string>& rows, const char* date = "2026-05-04") {
    std::string body = "id=" + id + "&type=recorded&108=Acme&213=" + date + "&123=0&iDiscountFixed=-2&iRowLength=" +
                       std::to_string(rows.size());
    // Row r has its fields from 400 + 10 * r on, so the second row's quantity, code, description
    // and price are 410 to 413. Each row text needs all four parts, even when empty, because they
    // are read by position.
    for (size_t r = 0; r < rows.size(); ++r) {
      const std::vector<std::string> parts = SplitBars(rows[r]);
      const int base = 400 + 10 * int(r);
      for (int k = 0; k < 4; ++k) body += "&" + std::to_string(base + k) + "=" + LTestUrlEncode(parts[size_t(k)].c_str());
      body += "&" + std::to_string(base + 4) + "=0&" + std::to_string(base + 5) + "=None";
    }
    return body;
  }
  static std::string Without(std::string text, const std::string& part) {
    // Takes out the first occurrence only. If the part is not there, erase throws, so a case
    // cannot go on unnoticed with an unchanged body.
    return text.erase(text.find(part), part.size());
  }
  double Stock() {
    LDataRecord item;
    EXPECT_TRUE(item.Load(Table("Items").c_str(), "BOLT"));
    return item.GetDouble("Quantity");
  }
  std::string Only(const std::string& folder) {
    // Gives the first record's key, or an empty text for an empty table. It does not check that
    // there is just one, so the tests count the records where that matters.
    LDataTableScan scan(folder.c_str());
    return scan.Record().IsBound() ? scan.Record().Key() : "";
  }
  // The ledger lines of the transaction ref as "account amount" each, in ledger order.
  std::vector<std::string> Postings(const std::string& ref) {
    std::vector<std::string> lines;
    LLedgerReader reader;
    for (bool more = reader.Open(profile.DataFolder(), "", ""); more; more = reader.Next())
      if (reader.Line().reference == ref.c_str())
        lines.push_back(std::string(reader.Line().account.c_str()) + " " + std::to_string(reader.Line().amount));
    return lines;
  }

  std::string m_acme;
};

TEST_F(PurchaseDocumentPageTest, APurchaseOrderIsRecordedOnceFromItsWorkingDraftAndAnEditMovesStockByTheChange) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = Get("/porderprop?onok=porderlist&oncancel=porderlist", user);
  const std::string id = ValueOf(form, "id");
  // Opening the form has already stored a draft, and its key starts with DFT. The form needs this
  // id for every later post.
  ASSERT_EQ(id.rfind("DFT", 0), 0u) << form;
  EXPECT_TRUE(Has(form, "[\"BOLT\",\"Bolt\",\"$2.50\"")) << "purchase prices";
  EXPECT_EQ(FieldOf(profile.m_draftPOrders->Folder(), id, "WorkingDraftOf").empty(), false);
  const std::string body = Fields(id, {"4|BOLT|Bolt|2.50", "1||Delivery|10.00"}) + "&submit=Record";
  // The home page's onok names the purchase order list.
  EXPECT_TRUE(Has(PostAs(user, "/porderprop", body + "&onok=porderlist"), "[\"go\", \"porderlist\"]"));
  const std::string order = Only(profile.m_pOrders->Folder());
  ASSERT_FALSE(order.empty());
  // 4 x 2.50 + 1 x 10.00 = 20.00, stored as 2000 cents.
  EXPECT_EQ(FieldOf(profile.m_pOrders->Folder(), order, "Total"), "2000");
  EXPECT_EQ(FieldOf(profile.m_pOrders->Folder(), order, "WorkingDraftOf"), "");
  EXPECT_EQ(Supplier(m_acme, "LastOrder"), order);
  // The recorded order adds its bolts to the stock at once: 5 + 4 = 9.
  EXPECT_EQ(Stock(), 9.0);
  EXPECT_EQ(Count(profile.m_draftPOrders->Folder()), 0u);
  // The same form again is out of date.
  EXPECT_TRUE(Has(PostAs(user, "/porderprop", body), "out of date"));
  // Recording used up the working draft, so the repeated form finds none. Without that, a double
  // click would raise the stock to 13.
  EXPECT_EQ(Stock(), 9.0);

  // Opened again: the form works on a copy; one more bolt moves the stock by one, the number stays.
  const std::string edit = Get("/porderprop?type=recorded&oldrate=false&id=" + order, user);
  const std::string copy = ValueOf(edit, "id");
  ASSERT_EQ(copy.rfind("DFT", 0), 0u);
  EXPECT_TRUE(Has(edit, "value=\"BOLT\"")) << edit;
  EXPECT_TRUE(Has(PostAs(user, "/porderprop", Fields(copy, {"5|BOLT|Bolt|2.50"}) + "&submit=Record"), "porderlist?type=recorded"));
  // The edit went from 4 to 5 bolts, so the stock rises by 1 to 10 and not by 5 to 14, and the
  // order keeps its key.
  EXPECT_EQ(Only(profile.m_pOrders->Folder()), order);
  EXPECT_EQ(Count(profile.m_pOrders->Folder()), 1u);
  EXPECT_EQ(Stock(), 10.0);
  EXPECT_EQ(Count(profile.m_draftPOrders->Folder()), 0u);

  // Cancel drops the working copy and leaves the order.
  const std::string cancelled = ValueOf(Get("/porderprop?id=" + order, user), "id");
  // Nine bolts are posted with Cancel, so the stock would show it if the rows were read and stored
  // all the same.
  PostAs(user, "/porderprop", Fields(cancelled, {"9|BOLT|Bolt|2.50"}) + "&submit=Cancel");
  EXPECT_EQ(Count(profile.m_draftPOrders->Folder()), 0u);
  EXPECT_EQ(Stock(), 10.0);

  // A viewer sees the order and stores nothing.
  const std::string viewer = LogOn("viewer@example.com");
  const std::string shown = Get("/porderprop?id=" + order, viewer);
  EXPECT_TRUE(Has(shown, "var nPrivileges = 3;"));
  EXPECT_FALSE(Has(shown, "Add Item"));
  EXPECT_EQ(Status(PostAs(viewer, "/porderprop", Fields(ValueOf(shown, "id"), {"50|BOLT|Bolt|2.50"}) + "&submit=Record")),
            "403");
  EXPECT_EQ(Stock(), 10.0);
}

TEST_F(PurchaseDocumentPageTest, ADraftOrderIsSavedVisibleAndRecordedLaterWithoutStockBefore) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string id = ValueOf(Get("/porderprop", user), "id");
  EXPECT_TRUE(Has(PostAs(user, "/porderprop", Fields(id, {"2|BOLT|Bolt|2.50"}) + "&submit=Save+as+Draft"),
                  "porderlist?type=recorded"));
  // Saving keeps the same record: clearing WorkingDraftOf turns the form's hidden working copy
  // into a draft that users see, under the same id.
  EXPECT_EQ(FieldOf(profile.m_draftPOrders->Folder(), id, "WorkingDraftOf"), "");
  EXPECT_EQ(FieldOf(profile.m_draftPOrders->Folder(), id, "IsDraft"), "1");
  EXPECT_EQ(Stock(), 5.0);
  const std::string copy = ValueOf(Get("/porderprop?id=" + id, user), "id");
  // Opening a saved draft works on another copy, so that Cancel could still leave the draft as it
  // was.
  ASSERT_NE(copy, id);
  EXPECT_TRUE(Has(PostAs(user, "/porderprop", Fields(copy, {"3|BOLT|Bolt|2.50"}) + "&submit=Record"), "porderlist?type=recorded"));
  // Recording the copy removes both it and the draft it was made from.
  EXPECT_EQ(Count(profile.m_draftPOrders->Folder()), 0u);
  EXPECT_EQ(Count(profile.m_pOrders->Folder()), 1u);
  // 5 + 3: the quantity of the last form counts, and the 2 saved in the draft never reached the
  // stock.
  EXPECT_EQ(Stock(), 8.0);
}

TEST_F(PurchaseDocumentPageTest, ABillFromItemRowsIsTheBillTheOperationRecordsFromTheSameLines) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string id = ValueOf(Get("/billprop", user), "id");
  ASSERT_EQ(id.rfind("DFT", 0), 0u);
  const std::string reply =
      PostAs(user, "/billprop", Fields(id, {"4|BOLT|Bolt|2.50", "1||Delivery|10.00", "1|Discount|Discount|-1.00"}) +
                                    "&155=May+order&submit=Record");
  EXPECT_TRUE(Has(reply, "billlist?type=recorded")) << reply;
  const std::string bill = Only(Table("Bills"));
  ASSERT_EQ(bill, "PRC10000");
  EXPECT_EQ(Count(Table("BillsDrafts")), 0u);
  // 4 x 2.50 + 10.00 - 1.00 = 19.00. In the ledger the bolts give 1000 on Rent, the delivery 1000
  // and the discount -100 on the default account, and -1900 on Accounts Payable brings the sum to
  // zero.
  EXPECT_EQ(Supplier(m_acme, "Balance"), "1900");
  // Each row is one allocation line of its amount on its item's expense account.
  EXPECT_EQ(Postings(bill), (std::vector<std::string>{"2110 -1900", "6110 1000", "6200 1000", "6200 -100"}));
  const std::string bills = Table("Bills");
  EXPECT_EQ(FieldOf(bills, bill, "Item1Code"), "BOLT");
  EXPECT_EQ(FieldOf(bills, bill, "Item2Description"), "Delivery");
  EXPECT_EQ(FieldOf(bills, bill, "Notes"), "May order");

  // The same lines through the operation give the same bill, field for field.
  LPurchaseFormValues form;
  // The stored bill is read back into form values and turned into the values of the bill
  // operation, so both bills start from the same lines.
  ASSERT_TRUE(LoadPurchaseForm(profile, LDocumentKind::kBill, bill.c_str(), form));
  LBillEntryValues values;
  ASSERT_TRUE(BillEntryValuesOfForm(profile, form, "", "user@example.com", values).IsSaved());
  // The leading "::" is needed: the fixture has a RecordBill of its own that would hide the
  // operation. The operation records a second bill, whose number is known only after this call.
  ASSERT_TRUE(::RecordBill(profile, values, LAnswers()).IsSaved());
  LDataRecord web, desk;
  ASSERT_TRUE(web.Load(bills.c_str(), bill.c_str()));
  ASSERT_TRUE(desk.Load(bills.c_str(), values.number.c_str()));
  // The bill number is left out of the list, since the two bills must differ in it.
  for (const char* field : {"Supplier", "Date", "DueDate", "Total", "ItemCount", "DepositAccount", "Notes", "Item1Account",
                            "Item1UnitValue", "Item2UnitValue", "Item3UnitValue", "Item3Account", "Item1Code"}) {
    LLongString a, b;
    web.GetLongString(field, "", a);
    desk.GetLongString(field, "", b);
    EXPECT_EQ(std::string(a.c_str()), std::string(b.c_str())) << field;
  }
  EXPECT_GT(LExpectLedgerInvariants(profile.DataFolder()), 0u);
}

TEST_F(PurchaseDocumentPageTest, ABillMadeFromAPurchaseOrderReceivesItOnceAndAnEditMovesTheBalanceByTheChange) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string id = ValueOf(Get("/porderprop", user), "id");
  PostAs(user, "/porderprop", Fields(id, {"4|BOLT|Bolt|2.50"}) + "&submit=Record");
  const std::string order = Only(profile.m_pOrders->Folder());
  ASSERT_FALSE(order.empty());
  const std::string form = Get("/billprop?orderid=" + order, user);
  EXPECT_TRUE(Has(form, "value=\"" + order + "\"")) << form;
  const std::string first = ValueOf(form, "id");
  // The posted order number decides nothing: the working draft names the order.
  EXPECT_TRUE(Has(PostAs(user, "/billprop", Fields(first, {"4|BOLT|Bolt|2.50"}) + "&109=PO999&submit=Record"),
                  "billlist?type=recorded"));
  // Recording the bill changes the order's status, which is what refuses a second bill for it
  // further down.
  EXPECT_EQ(FieldOf(profile.m_pOrders->Folder(), order, "Status"), "1");
  EXPECT_EQ(Supplier(m_acme, "Balance"), "1000");
  // The form can still be opened for the order a second time; the refusal comes when it is
  // recorded, so two forms open at once cannot both receive the order.
  const std::string again = ValueOf(Get("/billprop?orderid=" + order, user), "id");
  EXPECT_TRUE(Has(PostAs(user, "/billprop", Fields(again, {"4|BOLT|Bolt|2.50"}) + "&submit=Record"), "already done"));
  EXPECT_EQ(Count(Table("Bills")), 1u);

  // The recorded bill opened and changed keeps its number; the balance moves by the difference.
  const std::string bill = Only(Table("Bills"));
  const std::string edit = ValueOf(Get("/billprop?id=" + bill, user), "id");
  EXPECT_TRUE(Has(PostAs(user, "/billprop", Fields(edit, {"1|BOLT|Bolt|25.00"}, "2026-05-06") + "&submit=Record"),
                  "billlist?type=recorded"));
  EXPECT_EQ(Count(Table("Bills")), 1u);
  // The bill goes from 10.00 to 25.00, so the balance rises by 1500 to 2500. Adding the whole new
  // amount would give 3500.
  EXPECT_EQ(Supplier(m_acme, "Balance"), "2500");
  // Only the postings of the new amount stand under the bill's number; the old ones of 1000 are
  // gone.
  EXPECT_EQ(Postings(bill), (std::vector<std::string>{"2110 -2500", "6110 2500"}));
  EXPECT_EQ(Count(Table("BillsDrafts")), 0u);
}

TEST_F(PurchaseDocumentPageTest, HostileBillInputIsRefusedAndNothingIsWritten) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string id = ValueOf(Get("/billprop", user), "id");
  // Each case spoils one part of a form that is otherwise complete, all but one of them under the
  // same draft id. Without takes the supplier's name out of the body, or the row count, so that a
  // far larger one can be put in its place.
  struct Case {
    const char* what;
    std::string body;
    const char* message;
  } refused[] = {
      {"no date", Fields(id, {"1||Thing|1.00"}, ""), "Please enter a valid bill date."},
      {"no supplier", Without(Fields(id, {"1||Thing|1.00"}), "Acme"), "Please enter the supplier name."},
      {"no lines", Fields(id, {}), "A blank document cannot be saved."},
      {"an amount beyond money", Fields(id, {"99999999|X|Thing|99999999999999.00"}), "too large"},
      {"rows beyond the cap", Without(Fields(id, {"1||Thing|1.00"}), "iRowLength=1") + "&iRowLength=100000", "at most 500 lines"},
      {"another session's draft", Fields("DFT999", {"1||Thing|1.00"}), "out of date"},
  };
  for (const Case& c : refused) {
    const std::string reply = PostAs(user, "/billprop", c.body + "&submit=Record");
    EXPECT_TRUE(Has(reply, c.message)) << c.what << "\n" << reply.substr(reply.find("Connection: close"));
  }
  EXPECT_EQ(Count(Table("Bills")), 0u);
  // Empty and not "0", because no bill ever wrote a balance. The refusals have not used up the
  // working draft either: the next step saves under the same id.
  EXPECT_EQ(Supplier(m_acme, "Balance"), "");
  // Save as Draft keeps the lines as typed, and the draft opens with them.
  EXPECT_TRUE(Has(PostAs(user, "/billprop", Fields(id, {"3|BOLT|Bolt|2.50"}) + "&submit=Save+as+Draft"), "billlist?type=recorded"));
  // The quantity typed as 3 is stored with six decimals, and the form must show it as 3 again.
  EXPECT_EQ(FieldOf(Table("BillsDrafts"), id, "Item1Qty"), "3.000000");
  EXPECT_EQ(FieldOf(Table("BillsDrafts"), id, "WorkingDraftOf"), "");
  EXPECT_TRUE(Has(Get("/billprop?id=" + id, user), "name=400 type=text value=\"3\""));
}

}  // namespace
