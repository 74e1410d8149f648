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
    supplier.SetInt64("Balance", 0);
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
