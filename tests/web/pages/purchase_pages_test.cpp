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
#include "contacts/bill_payment_entry.h"
#include "contacts/purchase_entry.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/web/users/users_fixture.h"
#include "web/actions/page_table.h"

namespace {

class PurchasePagesTest : public UsersFixture {
 protected:
  void SetUp() override {
    UsersFixture::SetUp();
    ClearBooks({"Options", "Tax", "Invoice", "Bill"});
    LRegisterSalesWebPages(pages);
    ASSERT_TRUE(profile.Open(""));
    for (auto [number, description, type, cash] :
         {std::tuple{"1110", "Bank", 1, true}, {"1120", "Petty Cash", 1, true}, {"2110", "Accounts Payable", 2, false},
          {"3999", "Historical Balancing", 3, false}, {"6110", "Rent", 5, false}})
      LTestAddAccount(profile.DataFolder(), number, description, type, 0, cash);
    SetMisc(kMiscOptions, "DefAccount7Number", "2110");
    MakeAccount("user@example.com", kLPrivUser, {"Main Books"}, "Main Books");
    MakeAccount("viewer@example.com", kLPrivViewer, {"Main Books"}, "Main Books");
  }
  void TearDown() override {
    profile.CloseTables();
    ClearBooks({"Options", "Tax", "Invoice", "Bill"});
    UsersFixture::TearDown();
  }
  void SetMisc(const char* record, const char* field, const char* value) {
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(profile, misc));
    LDataRecord options;
    options.Get(misc.c_str(), record);
    options.SetString(field, value);
    ASSERT_TRUE(options.Commit());
  }
  // A supplier record; its key.
  std::string AddSupplier(const char* name) {
    LDataRecord supplier;
    supplier.CreateIn(profile.m_suppliers->Folder());
    supplier.SetString("Name", name);
    EXPECT_TRUE(supplier.Commit());
    return supplier.Key();
  }
  std::string Table(const char* name) {
    LShortString folder;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(folder, name));
    return folder.c_str();
  }
  std::string FieldOf(const std::string& table, const std::string& key, const char* field) {
    LDataRecord record;
    if (!record.Load(table.c_str(), key.c_str())) return "<none>";
    LLongString text;
    record.GetLongString(field, "", text);
    return text.c_str();
  }
  std::string Supplier(const std::string& key, const char* field) {
    return FieldOf(profile.m_suppliers->Folder(), key, field);
  }
  std::string Account(const char* number, const char* field) { return FieldOf(Table("Accounts"), number, field); }
  // The key of the supplier named name, empty when there is none.
  std::string SupplierKey(const char* name) {
    LDataTableScan scan(profile.m_suppliers->Folder());
    LShortString stored;
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      scan.Record().GetString("Name", "", stored);
      if (stored == name) return scan.Record().Key();
    }
    return "";
  }
  size_t Count(const std::string& folder) {
    size_t n = 0;
    LDataTableScan scan(folder.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) ++n;
    return n;
  }
  // Records an untaxed bill of one Rent line through the bill operation; its number.
  std::string RecordBill(const char* supplier, const char* amount, const char* date) {
    LBillEntryValues values;
    values.supplier = supplier;
    values.date = date;
    values.dueDate = date;
    values.payableAccount = "Accounts Payable";
    values.amount = amount;
    values.memo.AssignText("Rent");
    values.userName = "clerk";
    LBillAllocationLine line;
    line.account = "6110";
    line.amount = amount;
    line.taxName = "None";
    values.lines.push_back(line);
    const LOperationOutcome outcome = ::RecordBill(profile, values, LAnswers());
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return values.number.c_str();
  }
  // A same-site POST of a logged-on browser: the body with the session's form token.
  std::string PostAs(const std::string& cookie, const std::string& path, const std::string& body) {
    return Post(path, body + "&csrftoken=" + TokenOf(cookie), cookie);
  }
  // A form's submission with its OK button.
  std::string Submit(const std::string& cookie, const std::string& path, const std::string& fields,
                     const char* button = "Save Changes") {
    return PostAs(cookie, path, fields + "&submit=" + Encode(button));
  }
  std::string Options(const char* field) {
    LShortString misc;
    EXPECT_TRUE(LOpenMiscTable(profile, misc));
    return FieldOf(misc.c_str(), kMiscOptions, field);
  }
  static std::string Status(const std::string& reply) { return reply.substr(9, 3); }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  LProfile profile;
};

// ---- Suppliers ----

TEST_F(PurchasePagesTest, TheSupplierListShowsWhatIsOwedEscapedAndOffersChangesOnlyToUsers) {
  const std::string key = AddSupplier("<b>Brook & Sons</b>");
  LDataRecord supplier;
  ASSERT_TRUE(supplier.Load(profile.m_suppliers->Folder(), key.c_str()));
  supplier.SetInt64("Balance", 123456);
  supplier.SetString("OldestDue", "2026-03-01");
  ASSERT_TRUE(supplier.Commit());
  StartServer();
  const std::string user = BodyOf(Get("/supplierlist", LogOn("user@example.com")));
  const std::string viewer = BodyOf(Get("/supplierlist", LogOn("viewer@example.com")));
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
  EXPECT_FALSE(Has(viewer, "supplierdelete"));
}

TEST_F(PurchasePagesTest, TheSupplierFormAddsEditsAndRefusesWhatTheOperationRefuses) {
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
  for (const Case& c : refused) {
    const std::string reply = Submit(user, "/supplierprop", c.fields + "&onok=supplierlist");
    EXPECT_TRUE(Has(reply, c.message)) << c.what << "\n" << reply;
    EXPECT_TRUE(Has(reply, "DisableSubmits(false)")) << c.what;
  }
  EXPECT_EQ(Count(profile.m_suppliers->Folder()), 1u);

  const std::string added =
      Submit(user, "/supplierprop",
             "2001=+Brook+&2002=Ann&2004=" + Encode("1 Main Street\r\nLondon\r\nUnited Kingdom") +
                 "&2008=" + Encode("ann@brook.example, bills@brook.example") + "&2013=1&onok=supplierlist");
  EXPECT_TRUE(Has(added, "window.location = 'supplierlist';")) << added;
  const std::string brook = SupplierKey("Brook");
  ASSERT_FALSE(brook.empty());
  EXPECT_EQ(Supplier(brook, "Contact"), "Ann");
  EXPECT_EQ(Supplier(brook, "Tax"), "1");
  EXPECT_EQ(Supplier(brook, "CountryCode"), "GB");
  EXPECT_EQ(Supplier(brook, "PaymentTermsDays"), "30");

  // The form opened for the supplier remembers it; a rename in letter case only is saved.
  const std::string form = BodyOf(Get("/supplierprop?id=" + acme, user));
  EXPECT_TRUE(Has(form, "value='Acme'")) << form;
  EXPECT_TRUE(Has(form, "supplierinfo?id=" + acme));
  const std::string renamed = Submit(user, "/supplierprop", "id=" + acme + "&2001=ACME&onok=supplierlist");
  EXPECT_TRUE(Has(renamed, "window.location")) << renamed;
  EXPECT_EQ(Supplier(acme, "Name"), "ACME");
  EXPECT_EQ(Count(profile.m_suppliers->Folder()), 2u);

  // A viewer's form has Save Changes disabled by its script and its submission stores nothing.
  const std::string viewer = LogOn("viewer@example.com");
  EXPECT_TRUE(Has(BodyOf(Get("/supplierprop?id=" + acme, viewer)), "var nPrivileges = 3;"));
  EXPECT_EQ(Status(Submit(viewer, "/supplierprop", "id=" + acme + "&2001=Viewer")), "403");
  EXPECT_EQ(Supplier(acme, "Name"), "ACME");
}

TEST_F(PurchasePagesTest, TwoUsersEditingOneSupplierEachKeepTheirChange) {
  const std::string acme = AddSupplier("Acme");
  StartServer();
  const std::string first = LogOn("user@example.com"), second = LogOn("user@example.com");
  auto baseOf = [&](const std::string& cookie) {
    const std::string form = BodyOf(Get("/supplierprop?id=" + acme, cookie));
    const size_t at = form.find("name='formbase' id='formbase' value='");
    EXPECT_NE(at, std::string::npos) << form;
    const size_t from = at + 37;
    return form.substr(from, form.find('\'', from) - from);
  };
  const std::string a = baseOf(first), b = baseOf(second);
  EXPECT_TRUE(Has(Submit(first, "/supplierprop", "id=" + acme + "&2001=Acme&2005=555&formbase=" + Encode(a)), "window.location"));
  EXPECT_TRUE(Has(Submit(second, "/supplierprop", "id=" + acme + "&2001=Acme&2007=777&formbase=" + Encode(b)), "window.location"));
  EXPECT_EQ(Supplier(acme, "Phone"), "555");
  EXPECT_EQ(Supplier(acme, "Fax"), "777");
  const std::string clash = Submit(first, "/supplierprop", "id=" + acme + "&2001=Acme&2007=999&formbase=" + Encode(a));
  EXPECT_TRUE(Has(clash, "Fax")) << clash;
  EXPECT_EQ(Supplier(acme, "Fax"), "777");
}

TEST_F(PurchasePagesTest, TheInformationFormSetsTheOpeningBalanceAndPutsTheBalanceRightFromTheBills) {
  const std::string acme = AddSupplier("Acme");
  RecordBill("Acme", "50.00", "2026-03-01");
  ASSERT_EQ(Supplier(acme, "Balance"), "5000");
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string form = BodyOf(Get("/supplierinfo?id=" + acme, user));
  EXPECT_TRUE(Has(form, "value='$50.00 '")) << form;
  ASSERT_NE(Supplier(acme, "OldestDue"), "");
  EXPECT_TRUE(Has(form, "value='" + Supplier(acme, "OldestDue") + "'"));
  EXPECT_TRUE(Has(Submit(user, "/supplierinfo", "id=" + acme + "&2001=100.00&onok=supplierlist"), "window.location"));
  EXPECT_EQ(Supplier(acme, "OpeningBalance"), "10000");
  EXPECT_EQ(Supplier(acme, "Balance"), "15000");
  EXPECT_EQ(Account("2110", "OpeningBalance"), "-10000");
  // The same value again changes nothing; a value that is no amount is refused.
  EXPECT_TRUE(Has(Submit(user, "/supplierinfo", "id=" + acme + "&2001=100.00"), "window.location"));
  EXPECT_EQ(Account("2110", "OpeningBalance"), "-10000");
  EXPECT_TRUE(Has(Submit(user, "/supplierinfo", "id=" + acme + "&2001=abc"), "Wrong Opening Balance"));
  EXPECT_EQ(Supplier(acme, "OpeningBalance"), "10000");
}

TEST_F(PurchasePagesTest, ASupplierIsDeletedAfterThePostedAnswerOnlyWhenNothingNamesIt) {
  const std::string acme = AddSupplier("Acme"), brook = AddSupplier("Brook");
  {
    const std::string drafts = Table("POrdersDrafts");
    LDataRecord draft;
    draft.CreateIn(drafts.c_str());
    draft.SetString("Supplier", "Brook");
    ASSERT_TRUE(draft.Commit());
  }
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");
  EXPECT_EQ(Status(Get("/supplierdelete?id=" + acme, viewer)), "403");
  EXPECT_EQ(Status(Get("/supplierdelete?id=" + acme + "&confirmed=yes", user)), "403");
  const std::string question = Get("/supplierdelete?id=" + acme, user);
  EXPECT_TRUE(Has(question, "Are you sure you want to delete the selected item?")) << question;
  EXPECT_TRUE(LRecordExists(profile.m_suppliers->Folder(), acme.c_str()));

  const std::string kept = PostAs(user, "/supplierdelete", "id=" + brook + "&confirmed=yes");
  EXPECT_TRUE(Has(kept, "Location: suppliercantdelete")) << kept;
  EXPECT_TRUE(LRecordExists(profile.m_suppliers->Folder(), brook.c_str()));
  EXPECT_TRUE(Has(Get("/suppliercantdelete", user), "You cannot delete a supplier that has transactions associated with it."));

  const std::string done = PostAs(user, "/supplierdelete", "id=" + acme + "&confirmed=yes");
  EXPECT_TRUE(Has(done, "Location: supplierlist")) << done;
  EXPECT_FALSE(LRecordExists(profile.m_suppliers->Folder(), acme.c_str()));
  // A key with path parts names no supplier and deletes nothing.
  EXPECT_TRUE(Has(PostAs(user, "/supplierdelete", "id=" + Encode("../Suppliers/" + brook) + "&confirmed=yes"),
                  "Location: supplierlist"));
  EXPECT_TRUE(LRecordExists(profile.m_suppliers->Folder(), brook.c_str()));
}

}  // namespace

// ---- The chart of accounts ----

namespace {

class AccountPagesTest : public PurchasePagesTest {
 protected:
  // The accounts of every ledger line.
  std::map<std::string, int> LedgerAccounts() {
    std::map<std::string, int> lines;
    LLedgerReader reader;
    for (bool more = reader.Open(profile.DataFolder(), "", ""); more; more = reader.Next())
      ++lines[reader.Line().account.c_str()];
    return lines;
  }
};

TEST_F(AccountPagesTest, TheListHidesDeletedAccountsAndOffersChangesOnlyToUsers) {
  LTestAddAccount(profile.DataFolder(), "7110", "<i>Gone</i>", 5);
  LTestAddAccount(profile.DataFolder(), "7120", "Fees & <Charges>", 5);
  {
    const std::string accounts = Table("Accounts");
    LDataRecord gone;
    ASSERT_TRUE(gone.Load(accounts.c_str(), "7110"));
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
  const std::string income = "1001=Interest&rbg10=1007&1008=" + Encode("2$Non-Operating Income") + "&1018=0";
  struct Case {
    const char* what;
    std::string fields;
    const char* message;
  } refused[] = {
      {"no name", "1001=+&rbg10=1006&1012=3100&1018=0", "Please enter a name for this new account."},
      {"no type", "1001=Odd&1012=3100&1018=0", "Please select the type account."},
      {"an asset without its kind", "1001=Van&rbg10=1002&1003=0&1012=1500&1018=0",
       "Please select the type of asset account."},
      {"a short number", income + "&1012=410", "exactly 4 digits"},
      {"a long number", income + "&1012=41000", "exactly 4 digits"},
      {"a number with path parts", income + "&1012=" + Encode("../x"), "exactly 4 digits"},
      {"no opening balance", "1001=Interest&rbg10=1007&1008=2&1012=4200", "Please enter a valid opening balance."},
      {"a number taken", income + "&1012=6110", "An account with this number already exists."},
  };
  for (const Case& c : refused) {
    const std::string reply = Submit(user, "/newacc", c.fields, "  OK  ");
    EXPECT_TRUE(Has(reply, c.message)) << c.what << "\n" << reply;
  }
  EXPECT_EQ(Account("4200", "Description"), "<none>");

  EXPECT_TRUE(Has(Submit(user, "/newacc", income + "&1012=4200&1017=3$Income+Account", "  OK  "), "window.location"));
  EXPECT_EQ(Account("4200", "Description"), "Interest");
  EXPECT_EQ(Account("4200", "Type"), "4");
  EXPECT_EQ(Account("4200", "SubClass"), "1");
  EXPECT_EQ(Options("DefAccount3Number"), "4200");
  // A bank account with an opening balance: cash postable, balanced by Historical Balancing.
  EXPECT_TRUE(Has(Submit(user, "/newacc", "1001=Savings&rbg10=1002&1003=1&1012=1130&1018=250.00", "  OK  "),
                  "window.location"));
  EXPECT_EQ(Account("1130", "Cash"), "1");
  EXPECT_EQ(Account("1130", "OpeningBalance"), "25000");
  EXPECT_EQ(Account("3999", "OpeningBalance"), "-25000");

  const std::string viewer = LogOn("viewer@example.com");
  EXPECT_EQ(Status(Submit(viewer, "/newacc", income + "&1012=4300", "  OK  ")), "403");
  EXPECT_EQ(Account("4300", "Description"), "<none>");
}

TEST_F(AccountPagesTest, ANumberChangeMovesTheLedgerLinesWithTheAccountAndATakenNumberIsRefused) {
  AddSupplier("Acme");
  RecordBill("Acme", "80.00", "2026-03-01");
  ASSERT_EQ(LedgerAccounts()["6110"], 1);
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
  const std::string fields = "id=6110&1004=Rent&1003=1&1011=9&1007=0.00&formbase=" + Encode(base);

  EXPECT_TRUE(Has(Submit(user, "/accedit", fields + "&1001=1110", "  OK  "), "An account with this number already exists"));
  for (const char* number : {"61", "..%2F1", "61%0A1"})
    EXPECT_TRUE(Has(Submit(user, "/accedit", fields + "&1001=" + number, "  OK  "), "Number of digits should be equal to 4"))
        << number;
  EXPECT_EQ(Account("6110", "Description"), "Rent");

  const std::string done = Submit(user, "/accedit", fields + "&1001=6120", "  OK  ");
  EXPECT_TRUE(Has(done, "window.location = 'acclist';")) << done;
  EXPECT_EQ(Account("6110", "Description"), "<none>");
  EXPECT_EQ(Account("6120", "Description"), "Rent");
  EXPECT_EQ(Account("6120", "TotalBalance"), "8000");
  EXPECT_EQ(Options("DefAccount9Number"), "6120");
  const std::map<std::string, int> lines = LedgerAccounts();
  EXPECT_EQ(lines.count("6110"), 0u);
  EXPECT_EQ(lines.at("6120"), 1);
  EXPECT_GT(LExpectLedgerInvariants(profile.DataFolder()), 0u);

  // The balancing account's opening balance is shown but not offered.
  EXPECT_TRUE(Has(BodyOf(Get("/accedit?id=3999", user)), "name=1007 id=1007 value='$0.00' size=24 readonly"));
}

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
  EXPECT_EQ(Account("7120", "Deleted"), "1");
  EXPECT_TRUE(Has(PostAs(user, "/accdelete", "id=7120&confirmed=yes"), "Location: acclist"));
  EXPECT_EQ(Account("7120", "Description"), "<none>");
  EXPECT_TRUE(Has(PostAs(user, "/accdelete", "id=6110&confirmed=yes"), "used in a transaction"));
  EXPECT_EQ(Account("6110", "Deleted"), "");
}

}  // namespace

// ---- Bill payments ----

namespace {

class BillPaymentPageTest : public PurchasePagesTest {
 protected:
  void SetUp() override {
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
    return "1001=2026-04-01&1005=0%24Acme&1004=" + LTestUrlEncode(bills) + "&1002=" + amount +
           "&1003=0%24Cash&1008=T42&1007=0%24Bank&onok=billpaymentlist";
  }
  // The user names the payment's postings carry.
  std::vector<std::string> PaymentUsers() {
    std::vector<std::string> users;
    LLedgerReader reader;
    for (bool more = reader.Open(profile.DataFolder(), "", ""); more; more = reader.Next())
      if (reader.Line().journal == "Payments") users.emplace_back(reader.Line().extras.FindValue("UserName") ?: "");
    return users;
  }

  std::string m_acme, m_early, m_late, m_brook;
};

TEST_F(BillPaymentPageTest, NamedBillsMustBeTheSuppliersAndAPaymentOfThemNoMoreThanTheyOwe) {
  StartServer();
  const std::string user = LogOn("user@example.com");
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
  EXPECT_EQ(Supplier(m_acme, "Balance"), "30000");
  const std::string viewer = LogOn("viewer@example.com");
  EXPECT_EQ(Status(Submit(viewer, "/billpaymentprop", Fields("10"), "Record")), "403");
  EXPECT_TRUE(Has(BodyOf(Get("/billpaymentprop", viewer)), "var nPrivileges = 3;"));
  EXPECT_EQ(Count(Table("BillPayments")), 0u);

  // The later bill named alone takes the whole payment.
  const std::string named = Submit(user, "/billpaymentprop", Fields("200.00", m_late), "Record");
  EXPECT_TRUE(Has(named, "f.action = 'applybillpayment'")) << named;
  EXPECT_EQ(Bill(m_late, "AmountPaid"), "20000");
  EXPECT_EQ(Bill(m_early, "AmountPaid"), "");
  EXPECT_EQ(Supplier(m_acme, "Balance"), "10000");
}

TEST_F(BillPaymentPageTest, AnUnnamedPaymentSpreadsOverTheOldestBillsFirstAndItsFollowUpChangesNothingMore) {
  // The bills recorded give the supplier the due date of the oldest (dated 2026-02-01, 30 days).
  EXPECT_EQ(Supplier(m_acme, "OldestDue"), "2026-03-03");
  StartServer();
  const std::string user = LogOn("user@example.com");
  const std::string reply = Submit(user, "/billpaymentprop", Fields("150.00"), "Record");
  ASSERT_TRUE(Has(reply, "['cust', '1']")) << reply;
  EXPECT_TRUE(Has(reply, "['csrftoken', '" + TokenOf(user) + "']"));
  EXPECT_EQ(Bill(m_early, "AmountPaid"), "10000");
  EXPECT_EQ(Bill(m_late, "AmountPaid"), "5000");
  EXPECT_EQ(Supplier(m_acme, "Balance"), "15000");
  const std::string due = Supplier(m_acme, "OldestDue");
  EXPECT_FALSE(due.empty());
  EXPECT_EQ(PaymentUsers(), (std::vector<std::string>{"user@example.com", "user@example.com"}));

  // The follow-up is a posted data change; repeating it moves nothing.
  EXPECT_EQ(Status(Get("/applybillpayment?cust=1", user)), "403");
  for (int i = 0; i < 2; ++i) {
    const std::string done = PostAs(user, "/applybillpayment", "cust=1");
    EXPECT_TRUE(Has(done, "Location: supplierlist")) << done;
  }
  EXPECT_EQ(Supplier(m_acme, "Balance"), "15000");
  EXPECT_EQ(Supplier(m_acme, "OldestDue"), due);
  // A recorded payment is shown, never changed from here.
  const std::string form = BodyOf(Get("/billpaymentprop?id=1", user));
  EXPECT_TRUE(Has(form, "value='$150.00'")) << form;
  EXPECT_TRUE(Has(Submit(user, "/billpaymentprop", "id=1&" + Fields("1.00"), "Record"), "window.location"));
  EXPECT_EQ(Count(Table("BillPayments")), 1u);
  EXPECT_EQ(Supplier(m_acme, "Balance"), "15000");
  EXPECT_GT(LExpectLedgerInvariants(profile.DataFolder()), 0u);
}

}  // namespace
