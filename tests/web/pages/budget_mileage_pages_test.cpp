// The vehicle, trip and budget forms through the real server: their checks with the pages' texts
// as tables (a refused form writes nothing), the pages' top bar, the base a vehicle form saves
// with, the record lists for a user and a viewer, a trip's total taken from its readings whatever
// the form sent, and a budget created with its accounts so that showing it writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/web/users/users_fixture.h"
#include "web/actions/page_table.h"

namespace {

class BudgetMileagePagesTest : public UsersFixture {
 protected:
  void SetUp() override {
    UsersFixture::SetUp();
    ClearBooks({"Options", "Budget"});
    LRegisterSalesWebPages(pages);
    ASSERT_TRUE(profile.Open(""));
    for (auto [number, description, type] : {std::tuple{"1110", "Bank", 1}, {"4110", "Sales", 4}, {"6110", "Rent", 5}})
      LTestAddAccount(profile.DataFolder(), number, description, type);
    MakeAccount("user@example.com", kLPrivUser, {"Main Books"}, "Main Books");
    StartServer();
    m_user = LogOn("user@example.com");
  }
  void TearDown() override {
    profile.CloseTables();
    ClearBooks({"Options", "Budget"});
    UsersFixture::TearDown();
  }
  // A form's submission with its OK button and the session's form token.
  std::string Submit(const std::string& path, const std::string& fields, const char* button) {
    return Post(path, fields + "&submit=" + Encode(button) + "&csrftoken=" + TokenOf(m_user), m_user);
  }
  std::string Table(const char* name) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, profile.DataFolder(), name, "ID"));
    return folder.c_str();
  }
  size_t Records(const char* name) {
    size_t n = 0;
    const std::string folder = Table(name);
    LDataTableScan scan(folder.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) ++n;
    return n;
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // The value of a form's hidden field.
  static std::string ValueOf(const std::string& page, const std::string& name) {
    size_t at = page.find("name='" + name + "' id='" + name + "' value='");
    if (at == std::string::npos) return "";
    at = page.find("value='", at) + 7;
    return page.substr(at, page.find('\'', at) - at);
  }

  LProfile profile;
  std::string m_user;
};

TEST_F(BudgetMileagePagesTest, TheVehicleFormChecksNameAndDescriptionWithThePagesTexts) {
  ASSERT_TRUE(Has(Submit("/vehicleprop", "101=Van&102=Blue&onok=vehiclelist", "Save Changes"), "[\"go\""));
  const std::string hundred(100, 'v');
  struct Case {
    std::string fields;
    const char* message;  // null: saved
  } cases[] = {
      {"101=++&102=x", "Enter a vehicle name."},
      {"101=" + hundred + "x&102=x", "Enter a shorter vehicle name."},
      {"101=Car&102=++", "Enter a description text."},
      {"101=Van&102=Again", "A vehicle with the same name already exists."},
      {"id=Van&101=Van&102=" + Encode("Blue van, long wheelbase"), nullptr},
      {"101=" + hundred + "&102=x", nullptr},
  };
  size_t vehicles = 1;
  for (const Case& c : cases) {
    const std::string reply = Submit("/vehicleprop", c.fields + "&onok=vehiclelist", "Save Changes");
    if (c.message) {
      EXPECT_TRUE(Has(reply, c.message)) << c.fields << "\n" << reply;
    } else {
      EXPECT_TRUE(Has(reply, "[\"go\", \"vehiclelist\"]")) << c.fields << "\n" << reply;
      if (c.fields.rfind("id=", 0) != 0) ++vehicles;
    }
    EXPECT_EQ(Records("Vehicles"), vehicles) << c.fields;
  }
  ASSERT_TRUE(Has(Submit("/vehicleprop", "101=" + Encode("R&D van") + "&102=x&onok=vehiclelist", "Save Changes"),
                  "[\"go\""));
  const std::string list = BodyOf(Get("/vehiclelist", m_user));
  for (const char* link : {"href=\"vehicleprop?id=R%26D%20van\"", "vehicledelete?id=R%26D%20van"})
    EXPECT_TRUE(Has(list, link)) << link << "\n" << list;
}

// The record lists give a user each record's name as a link, its edit and delete links and the
// add button; a viewer gets the names alone, a phone the name and the delete link.
TEST_F(BudgetMileagePagesTest, TheRecordListsLinkTheirRecordsForUsersAndNotForViewers) {
  ASSERT_TRUE(Has(Submit("/vehicleprop", "101=Van&102=Blue&onok=vehiclelist", "Save Changes"), "[\"go\""));
  ASSERT_TRUE(Has(Submit("/budgetnew", "101=2024-07-01&rbg1=102&onok=budgetlist", "Create"), "budgetprop?id="));
  const std::string budgets = Table("Budgets");
  LDataTableScan scan(budgets.c_str());
  ASSERT_TRUE(scan.Record().IsBound());
  const std::string budget = scan.Record().Key();
  MakeAccount("viewer@example.com", kLPrivViewer, {"Main Books"}, "Main Books");
  const std::string viewer = LogOn("viewer@example.com");
  const struct {
    const char* list;
    std::string name, open, erase;
    const char* add;
  } lists[] = {
      {"/vehiclelist", "Van", "vehicleprop?id=Van", "vehicledelete?id=Van", "Add New Vehicle"},
      {"/budgetlist", budget, "budgetprop?id=" + budget, "budgetdelete?id=" + budget, "Add New Budget"},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.list);
    const std::string shown = BodyOf(Get(l.list, m_user));
    EXPECT_TRUE(Has(shown, "<a href=\"" + l.open + "\">" + l.name + "</a>")) << shown;
    for (const std::string& part : {l.erase, std::string("i-edit"), std::string(l.add)})
      EXPECT_TRUE(Has(shown, part)) << part << "\n" << shown;
    const std::string seen = BodyOf(Get(l.list, viewer));
    EXPECT_TRUE(Has(seen, l.name + "&nbsp;&nbsp;")) << seen;
    for (const std::string& part : {l.open, l.erase, std::string("i-edit"), std::string(l.add)})
      EXPECT_FALSE(Has(seen, part)) << part << "\n" << seen;
    // On a phone: the name and the delete link; the edit link's cell is hidden, the name opens it.
    const std::string phone = BodyOf(Get(l.list, m_user + "User-Agent: iPhone\r\n"));
    EXPECT_TRUE(Has(phone, l.erase)) << phone;
    EXPECT_TRUE(Has(phone, "<td hidden><a href=\"" + l.open + "\" class=\"i i-edit\"")) << phone;
    EXPECT_FALSE(Has(phone, ">Edit</th>")) << phone;
  }
}

// The top bar of the pages leads to the main page, then to the page's list when it has one.
TEST_F(BudgetMileagePagesTest, TheTopBarLeadsToMainAndToThePagesList) {
  const std::string main = "<a href='main' class=toptext>Main</a>";
  const struct {
    const char* page;
    std::string links;
  } pages[] = {
      {"/vehicleprop", main + "<a href='vehiclelist' class=toptext>Vehicles List</a>"},
      {"/vehiclemileageprop", main + "<a href='vehiclemileagelist' class=toptext>Vehicles Mileage List</a>"},
      {"/vehiclelist", main + "</"},
      {"/budgetnew", main + "</"},
  };
  for (const auto& p : pages) {
    const std::string shown = BodyOf(Get(p.page, m_user));
    EXPECT_TRUE(Has(shown, p.links)) << p.page << "\n" << shown;
  }
}

// A vehicle form posted with a base that does not read back for the vehicle (damaged, or made for
// another vehicle's form) is refused with the form's text and changes nothing; its own base saves.
TEST_F(BudgetMileagePagesTest, AVehicleFormSavesOnlyWithItsOwnBase) {
  for (const char* fields : {"101=Van&102=Blue", "101=Car&102=Red"})
    ASSERT_TRUE(Has(Submit("/vehicleprop", std::string(fields) + "&onok=vehiclelist", "Save Changes"), "[\"go\""));
  const std::string vanBase = ValueOf(BodyOf(Get("/vehicleprop?id=Van", m_user)), "formbase");
  const std::string carBase = ValueOf(BodyOf(Get("/vehicleprop?id=Car", m_user)), "formbase");
  ASSERT_FALSE(vanBase.empty());
  ASSERT_FALSE(carBase.empty());
  for (const std::string& base : {std::string("damaged"), carBase}) {
    const std::string reply =
        Submit("/vehicleprop", "id=Van&101=Van&102=Green&formbase=" + Encode(base) + "&onok=vehiclelist", "Save Changes");
    EXPECT_TRUE(Has(reply, "This vehicle form cannot be read back. Nothing was saved")) << reply;
    EXPECT_FALSE(Has(BodyOf(Get("/vehiclelist", m_user)), "Green"));
  }
  const std::string saved =
      Submit("/vehicleprop", "id=Van&101=Van&102=Green&formbase=" + Encode(vanBase) + "&onok=vehiclelist", "Save Changes");
  EXPECT_TRUE(Has(saved, "[\"go\"")) << saved;
  EXPECT_TRUE(Has(BodyOf(Get("/vehiclelist", m_user)), "Green"));
}

TEST_F(BudgetMileagePagesTest, TheTripFormChecksItsFieldsAndTakesTheTotalFromTheReadings) {
  const std::string good = "101=Van&102=" + Encode("Walk-in Joe") + "&103=J1&104=2026-03-02&105=2026-03-03";
  struct Case {
    std::string fields;
    const char* message;
  } refused[] = {
      {"101=++&104=2026-03-02&105=2026-03-03&106=1&107=2", "Enter a vehicle name."},
      {"101=Van&104=&105=2026-03-03&106=1&107=2", "Please enter a valid start date."},
      {"101=Van&104=2026-03-04&105=2026-03-03&106=1&107=2", "Please enter a valid end date."},
      {"101=Van&104=2026-02-30&105=2026-03-03&106=1&107=2", "Please enter a valid start date."},
      {good + "&106=&107=2", "Blank Odometer Start reading!"},
      {good + "&106=-5&107=2", "Odometer start cannot be negative."},
      {good + "&106=5&107=-2", "Odometer end must be greater than zero."},
      {good + "&106=300&107=200", "Invalid odometer readings."},
      {good + "&106=100&107=100&108=5", "Total mileage must be greater than zero."},
      {"id=404&" + good + "&106=1&107=2", "Invalid record."},
  };
  for (const Case& c : refused) {
    const std::string reply = Submit("/vehiclemileageprop", c.fields, "Record");
    EXPECT_TRUE(Has(reply, c.message)) << c.fields << "\n" << reply;
  }
  // Nothing was written by a refused form: no trip, and neither the vehicle nor the customer.
  EXPECT_EQ(Records("Mileage"), 0u);
  EXPECT_EQ(Records("Vehicles"), 0u);
  EXPECT_FALSE(LRecordExists(profile.m_customers->Folder(), "Walk-in Joe"));

  const std::string saved = Submit("/vehiclemileageprop",
                                   good + "&106=100&107=250&108=99999&109=" + Encode("Line one\n<two> & 'three'") +
                                       "&onok=vehiclemileagelist",
                                   "Record");
  ASSERT_TRUE(Has(saved, "[\"go\", \"vehiclemileagelist\"]")) << saved;
  const std::string mileage = Table("Mileage");
  LDataTableScan trips(mileage.c_str());
  ASSERT_TRUE(trips.Record().IsBound());
  EXPECT_EQ(trips.Record().GetInt64("OdometerTotal", 0), 150);
  // The trip list shows the readings and the total as the trip's reader gives them.
  const std::string list = BodyOf(Get("/vehiclemileagelist", m_user));
  for (const char* reading : {">100<", ">250<", ">150<"}) EXPECT_TRUE(Has(list, reading)) << reading << "\n" << list;
  EXPECT_TRUE(LRecordExists(Table("Vehicles").c_str(), "Van"));
  EXPECT_TRUE(LRecordExists(profile.m_customers->Folder(), "Walk-in Joe"));
  // The notes' text box shows them as saved, line break and markup characters as characters.
  LShortString notes;
  trips.Record().GetString("Notes", "", notes);
  EXPECT_STREQ(notes.c_str(), "Line one\r\n<two> & 'three'");
  const std::string form = BodyOf(Get("/vehiclemileageprop?id=" + std::string(trips.Record().Key()), m_user));
  EXPECT_TRUE(Has(form, "entry'>Line one&#10;&lt;two&gt; &amp; &#39;three&#39;</textarea>")) << form;
}

TEST_F(BudgetMileagePagesTest, ABudgetIsCreatedWithItsAccountsAndShowingItWritesNothing) {
  const std::string bad = Submit("/budgetnew", "101=2024-02-30&rbg1=103&onok=budgetlist", "Create");
  EXPECT_TRUE(Has(bad, "Please enter a valid date.")) << bad;
  EXPECT_EQ(Records("Budgets"), 0u);

  const std::string created = Submit("/budgetnew", "101=2024-07-01&rbg1=102&onok=budgetlist", "Create");
  ASSERT_TRUE(Has(created, "budgetprop?id=")) << created;
  const std::string budgets = Table("Budgets");
  LDataTableScan scan(budgets.c_str());
  ASSERT_TRUE(scan.Record().IsBound());
  const std::string key = scan.Record().Key();
  EXPECT_EQ(scan.Record().GetInt("BudgetType", 1), 0);
  EXPECT_EQ(scan.Record().GetInt("FiscalMonth", 0), 7);
  EXPECT_EQ(scan.Record().GetInt("Count", 0), 1);  // the balance sheet's one asset account
  LShortString path;
  ASSERT_TRUE(LGetRecordFilePath(path, budgets.c_str(), key.c_str()));
  const std::string before = LTestReadFile(path.c_str());
  const std::string form = BodyOf(Get("/budgetprop?id=" + key, m_user));
  EXPECT_TRUE(Has(form, "1110 Bank")) << form;
  EXPECT_TRUE(Has(form, "Jun 2025"));
  EXPECT_EQ(LTestReadFile(path.c_str()), before);

  // Reported through the report form: a budget of no amounts over books of no activity has
  // nothing to report, and says so (the browser run downloads one that has).
  const std::string asked = Submit("/budgetreports", "100=0%24" + key + "&102=1", "Generate");
  EXPECT_TRUE(Has(asked, "reportredirect?download=generatereportperiod")) << asked;
  EXPECT_TRUE(Has(BodyOf(Get("/generatereportperiod", m_user)), "There are currently no information available"));
}

}  // namespace
