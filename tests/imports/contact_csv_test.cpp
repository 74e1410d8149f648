#include "imports/contact_csv.h"

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "imports/csv_import_wizard.h"
#include "tests/imports/csv_import_fixture.h"

namespace {

class ContactCsvTest : public LCsvImportTest {
 protected:
  void SetRecord(const char* table, const char* key, const std::vector<std::pair<const char*, const char*>>& fields) {
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    if (!record.Load(folder.c_str(), key)) record.Bind(folder.c_str(), key);
    for (const auto& [name, value] : fields) record.SetString(name, value);
    ASSERT_TRUE(record.Commit());
  }
  // Runs target over the file with the columns assigned to the fields by header name.
  void Run(LCsvImportTarget& target, const std::string& path, const std::vector<std::pair<int, const char*>>& match) {
    LCsvImportWizardModel wizard(target);
    ASSERT_TRUE(wizard.SetFile(path.c_str()).ok);
    wizard.EnterMatchPage();
    wizard.ClearAssignedHeaders();
    for (const auto& [field, header] : match) ASSERT_TRUE(wizard.Assign(field, header).ok) << header;
    LImportWaiter waiter;
    ASSERT_TRUE(wizard.Import(waiter).ok);
  }
  std::string SupplierKey(const char* name) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), "Suppliers", "ID"));
    for (LDataTableScan scan(folder); scan.Record().IsBound(); scan.Next()) {
      LShortString value;
      scan.Record().GetString("Name", "", value);
      if (value == name) return scan.Record().Key();
    }
    return "";
  }
};

TEST_F(ContactCsvTest, CustomerRowsUpdateOnlyTheMatchedFieldsThroughTheSheet) {
  SetRecord("Customers", "Acme", {{"Email", "keep@acme.test"}, {"Phone", "old"}, {"Notes", "keep these notes"},
                                  {"Contact", "Old Contact"}});
  const std::string path = WriteWithPython(
      "customers.csv", {{"Name", "Phone", "Who", "Street", "Town", "Rep", "Mail"},
                        {"Acme", "0113 496 0000", "Ann Smith", "", "", "", ""},
                        {"  New Co  ", "1", "", "1 Long Road", "Leeds", "Sam", "new@co.test"},
                        {"", "2", "", "", "", "", ""},
                        {"Bad Mail", "", "", "", "", "", "not an address"},
                        {"New Co", "9", "", "", "", "Sam", ""}});
  LCustomerCsvImportTarget target(m_profile);
  Run(target, path, {{0, "Name"}, {5, "Phone"}, {1, "Who"}, {3, "Street"}, {10, "Rep"}, {8, "Mail"}});
  EXPECT_EQ(target.SuccessfulRows(), 3);
  EXPECT_EQ(target.FailedRows(), 2);
  const std::vector<std::string> log = Log(target);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Row #0004: The row has no customer name.");
  EXPECT_EQ(log[1].rfind("Row #0005: ", 0), 0u) << log[1];

  // Acme: Phone and Contact from the file; its e-mail column was empty, so it stays; Notes had no
  // column and stays.
  EXPECT_EQ(Field("Customers", "Acme", "Phone"), "0113 496 0000");
  EXPECT_EQ(Field("Customers", "Acme", "Contact"), "Ann Smith");
  EXPECT_EQ(Field("Customers", "Acme", "Notes"), "keep these notes");
  // The matched but empty Mail cell of Acme's row is a matched field: it is cleared.
  EXPECT_EQ(Field("Customers", "Acme", "Email"), "");
  // The new customer is stored trimmed, with its salesperson created.
  // Its second row, saved in the same store step, updated it rather than making another.
  EXPECT_EQ(Field("Customers", "New Co", "Phone"), "9");
  EXPECT_EQ(Field("Customers", "New Co", "Email"), "");
  EXPECT_EQ(Field("Customers", "New Co", "SalesPerson"), "Sam");
  EXPECT_NE(Field("SalesPerson", "Sam", "Name"), "<none>");
  EXPECT_EQ(Field("Customers", "Bad Mail", "Phone"), "<none>");
  EXPECT_EQ(Field("Customers", "", "Phone"), "<none>");
}

TEST_F(ContactCsvTest, SupplierRowsMatchNamesIgnoringCase) {
  const std::string path = WriteWithPython("suppliers.csv", {{"Supplier", "Phone", "Address 1", "Address 2"},
                                                             {"Paper Mill", "1", "Mill Lane", ""},
                                                             {"PAPER mill", "2", "", ""},
                                                             {"Ink Ltd", "3", "4 Dock Road ", "Hull"}});
  LSupplierCsvImportTarget target(m_profile);
  // Two columns feed the address: they are run together.
  Run(target, path, {{0, "Supplier"}, {4, "Phone"}, {3, "Address 1"}});
  EXPECT_EQ(target.SuccessfulRows(), 3);
  const std::string paper = SupplierKey("PAPER mill");
  ASSERT_FALSE(paper.empty());
  EXPECT_EQ(SupplierKey("Paper Mill"), "");  // renamed by the second row, not doubled
  EXPECT_EQ(Field("Suppliers", paper.c_str(), "Phone"), "2");
  // The second row's address cell was empty, its column matched: the address is cleared.
  EXPECT_EQ(Field("Suppliers", paper.c_str(), "FullAddress"), "");
  EXPECT_EQ(Field("Suppliers", SupplierKey("Ink Ltd").c_str(), "FullAddress"), "4 Dock Road");
}

TEST_F(ContactCsvTest, ItemRowsKeepStockTaxAndAccountsTheyDoNotName) {
  SetItemField("WIDGET", "IdealQuantity", "8");
  SetItemField("WIDGET", "WarnQuantity", "2");
  const std::string longCode(120, 'L');
  const std::string path = WriteWithPython("items.csv", {{"Code", "Text", "Price", "Tax", "Qty"},
                                                         {"WIDGET", "Blue widget", "12.34", "1", ""},
                                                         {"NEW1", "New thing", "2.5", "7", "6"},
                                                         {longCode, "Long", "1", "-1", "0"},
                                                         {"NOTEXT", "", "1", "", ""},
                                                         {"BADPRICE", "Bad", "abc", "", ""}});
  LItemCsvImportTarget target(m_profile);
  Run(target, path, {{0, "Code"}, {1, "Text"}, {2, "Price"}, {7, "Tax"}, {4, "Qty"}});
  EXPECT_EQ(target.SuccessfulRows(), 3) << testing::PrintToString(Log(target));
  // WIDGET: new description and price; its stock (10, managed; the quantity cell is empty) and
  // warning level stay.
  EXPECT_EQ(Field("Items", "WIDGET", "Description"), "Blue widget");
  EXPECT_EQ(Field("Items", "WIDGET", "Value"), "1234");
  EXPECT_EQ(Stock("WIDGET"), 10);
  EXPECT_EQ(std::stod(Field("Items", "WIDGET", "WarnQuantity")), 2);
  EXPECT_EQ(Field("Items", "WIDGET", "ManageInventory"), "1");
  EXPECT_EQ(Field("Items", "WIDGET", "TaxRate"), "1");
  // NEW1: a quantity makes it managed; tax 7 is beyond the two rates + 2 choices: 0.
  EXPECT_EQ(Field("Items", "NEW1", "ManageInventory"), "1");
  EXPECT_EQ(Stock("NEW1"), 6);
  EXPECT_EQ(Field("Items", "NEW1", "TaxRate"), "0");
  EXPECT_NE(Field("Items", "NEW1", "PLAccount"), "<absent>");
  // The 120-byte code is kept as its first 99 bytes; quantity 0 leaves the stock unmanaged.
  EXPECT_EQ(Field("Items", longCode.substr(0, 99).c_str(), "ManageInventory"), "0");
  // A new item without a description and a price that is no number are refused by the sheet.
  const std::vector<std::string> log = Log(target);
  ASSERT_EQ(log.size(), 2u) << testing::PrintToString(log);
  EXPECT_EQ(log[0], "Row #0005: Enter a description text.");
  EXPECT_EQ(log[1].rfind("Row #0006: ", 0), 0u);
  EXPECT_EQ(Field("Items", "BADPRICE", "Value"), "<none>");
}

TEST_F(ContactCsvTest, ExportsAreGuardedAndReadBackByPythonAsWritten) {
  WriteMisc(m_business, "Options", "CSVBOMIncluded=1");
  SetRecord("Customers", "=HYPERLINK(\"http://x\")",
            {{"Contact", "+44 20 7946"}, {"Address", "1 Long Road"}, {"City", "Leeds"}, {"ZIPCode", "LS1"},
             {"Notes", "two\r\nlines, \"quoted\""}, {"Email", "@home"}});
  SetRecord("Customers", "Acme", {{"Contact", "Jo"}, {"ContactFirst", ""}, {"Phone", "-12.50"}});
  const std::string path = PathOf("customers-out.csv");
  LShortString error;
  ASSERT_TRUE(ExportCustomersToCsv(m_profile, {"=HYPERLINK(\"http://x\")", "Acme", "Gone"}, path.c_str(), error));
  const std::string bytes = LTestReadFile(path);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);
  const auto rows = ReadWithPython(path);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::vector<std::string>({"Customer", "Contact", "FirstName", "Address", "Shipping Address",
                                               "Phone", "Phone2", "Fax", "EMail", "Notes", "Salesperson",
                                               "Additional Info"}));
  EXPECT_EQ(rows[1][0], "'=HYPERLINK(\"http://x\")");
  EXPECT_EQ(rows[1][1], "'+44 20 7946");
  EXPECT_EQ(rows[1][2], "'+44 20 7946");  // FirstName falls back to Contact
  EXPECT_EQ(rows[1][3], "1 Long Road  Leeds, LS1");  // the block's CR LF as two blanks
  EXPECT_EQ(rows[1][8], "'@home");
  EXPECT_EQ(rows[1][9], "two  lines, \"quoted\"");
  EXPECT_EQ(rows[2][0], "Acme");
  EXPECT_EQ(rows[2][5], "-12.50");  // a plain negative number is no formula
  // The export changes no record.
  EXPECT_EQ(Field("Customers", "Acme", "FullAddress"), "<absent>");

  // Suppliers: FirstName falls back to Contact, a two-line address is one field.
  SetRecord("Suppliers", "1", {{"Name", "Paper Mill"}, {"Contact", "Ann"}, {"FullAddress", "Mill Lane\r\nHull"}});
  const std::string suppliers = PathOf("suppliers-out.csv");
  ASSERT_TRUE(ExportSuppliersToCsv(m_profile, {"1"}, suppliers.c_str(), error));
  const auto back = ReadWithPython(suppliers);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1], std::vector<std::string>({"Paper Mill", "Ann", "Ann", "Mill Lane  Hull", "", "", "", ""}));

  // A folder that cannot be written: the error, and nothing left behind.
  EXPECT_FALSE(ExportCustomersToCsv(m_profile, {"Acme"}, (PathOf("no-such-folder") + "/x.csv").c_str(), error));
  EXPECT_STREQ(error.c_str(), kCsvExportOpenError);
}

// Our customer export, opened by LibreOffice, saved as a spreadsheet and that saved again as CSV,
// imports back into the same customers; the guarded formula cell stays text all the way.
TEST_F(ContactCsvTest, ExportThroughLibreOfficeImportsBackToTheSameCustomers) {
  SetRecord("Customers", "=1+1 Ltd", {{"Contact", "Zoë Ünal"}, {"Phone", "+44 1"}, {"Email", "z@x.test"},
                                      {"AdditionalInfo", "Smith, \"Jo\""}});
  SetRecord("Customers", "Acme", {{"Contact", "Jo"}, {"Phone", "0113"}, {"Fax", "-2+3"}});
  const std::string out = PathOf("export.csv");
  LShortString error;
  ASSERT_TRUE(ExportCustomersToCsv(m_profile, {"=1+1 Ltd", "Acme"}, out.c_str(), error));

  const std::string profile = "-env:UserInstallation=file://" + PathOf("lo-profile");
  std::string status;
  ASSERT_EQ(LTestRun({"soffice", profile, "--headless", "--infilter=Text - txt - csv (StarCalc):44,34,76,1",
                      "--convert-to", "xlsx", "--outdir", PathOf("xlsx"), out},
                     &status),
            0)
      << status;
  ASSERT_EQ(LTestRun({"soffice", profile, "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
                      "--outdir", PathOf("back"), PathOf("xlsx") + "/export.xlsx"},
                     &status),
            0)
      << status;
  const std::string again = PathOf("back") + "/export.csv";
  ASSERT_TRUE(LTestExists(again)) << status;

  // Into the business with the two customers gone.
  const std::string before = Field("Customers", "=1+1 Ltd", "Phone");
  LShortString customers(m_profile.m_customers->Folder());
  ASSERT_TRUE(LDeleteRecord(customers.c_str(), "=1+1 Ltd"));
  ASSERT_TRUE(LDeleteRecord(customers.c_str(), "Acme"));
  LCustomerCsvImportTarget target(m_profile);
  Run(target, again, {{0, "Customer"}, {1, "Contact"}, {5, "Phone"}, {7, "Fax"}, {8, "EMail"}, {11, "Additional Info"}});
  EXPECT_EQ(target.SuccessfulRows(), 2) << testing::PrintToString(Log(target));
  EXPECT_EQ(Field("Customers", "=1+1 Ltd", "Contact"), "Zoë Ünal");
  EXPECT_EQ(Field("Customers", "=1+1 Ltd", "Phone"), before);
  EXPECT_EQ(Field("Customers", "=1+1 Ltd", "AdditionalInfo"), "Smith, \"Jo\"");
  EXPECT_EQ(Field("Customers", "Acme", "Fax"), "-2+3");
}

// A sheet built here and saved as CSV by LibreOffice: cells with a line break, quotes, commas and
// letters beyond ASCII import as the cells show them.
TEST_F(ContactCsvTest, SheetSavedByLibreOfficeImportsAsItsCellsShow) {
  auto cell = [](const std::string& text) {
    std::string xml = "<table:table-cell office:value-type=\"string\">";
    size_t start = 0;
    for (;;) {
      const size_t end = text.find('\n', start);
      xml += "<text:p>" + text.substr(start, end == std::string::npos ? std::string::npos : end - start) + "</text:p>";
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return xml + "</table:table-cell>";
  };
  const std::vector<std::vector<std::string>> cells = {
      {"Name", "Notes", "Contact"},
      {"Ünal &amp; Söhne", "first line\nsecond line", "Smith, &quot;Jo&quot;"},
      {"Plain", "one", "=not a formula"}};
  std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
      "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
      "<table:table table:name=\"Customers\">";
  for (const auto& row : cells) {
    sheet += "<table:table-row>";
    for (const std::string& text : row) sheet += cell(text);
    sheet += "</table:table-row>";
  }
  sheet += "</table:table></office:spreadsheet></office:body></office:document>\n";
  const std::string source = PathOf("people.fods");
  LTestWriteFile(source, sheet);
  std::string status;
  ASSERT_EQ(LTestRun({"soffice", "-env:UserInstallation=file://" + PathOf("lo-profile"), "--headless",
                      "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", PathOf("out"), source},
                     &status),
            0)
      << status;
  const std::string csv = PathOf("out") + "/people.csv";
  ASSERT_TRUE(LTestExists(csv)) << status;
  LCustomerCsvImportTarget target(m_profile);
  Run(target, csv, {{0, "Name"}, {9, "Notes"}, {1, "Contact"}});
  EXPECT_EQ(target.SuccessfulRows(), 2) << testing::PrintToString(Log(target));
  EXPECT_EQ(Field("Customers", "Ünal & Söhne", "Notes"), "first line\nsecond line");
  EXPECT_EQ(Field("Customers", "Ünal & Söhne", "Contact"), "Smith, \"Jo\"");
  EXPECT_EQ(Field("Customers", "Plain", "Contact"), "=not a formula");
}

}  // namespace

// An item import cut off by the death of its process keeps whole store steps of whole items: each
// item on file is as its row says, and none of a step that did not finish is there.
TEST_F(ContactCsvTest, AnItemImportCutOffKeepsWholeStepsOfWholeItems) {
  std::vector<std::vector<std::string>> rows = {{"Code", "Description", "Price", "Cost", "Qty"}};
  for (int i = 0; i < 600; ++i)
    rows.push_back({"CUT-" + std::to_string(1000 + i), "Cut item " + std::to_string(i), std::to_string(i) + ".25", "1",
                    "2"});
  const std::string file = WriteWithPython("cut.csv", rows);
  const std::string go = PathOf("go");
  LTestWriteFile(go, "");
  // Killed in the second step's commit, well after the first step's 256 items were made visible.
  EXPECT_NE(LTestRun({LTestHelperPath("csv_importer"), "item", Data(), file, go, "400"}), 0);
  LProfile reopened;
  ASSERT_TRUE(reopened.Open(Data()));
  LShortString items;
  ASSERT_TRUE(reopened.m_dataStore->OpenTable(items, "Items"));
  int imported = 0;
  for (LDataTableScan scan(items.c_str()); scan.Record().IsBound(); scan.Next()) {
    const std::string code = scan.Record().Key();
    if (code.rfind("CUT-", 0) != 0) continue;
    ++imported;
    const int i = std::stoi(code.substr(4)) - 1000;
    LShortString description;
    scan.Record().GetString("Description", "", description);
    EXPECT_EQ(std::string(description.c_str()), "Cut item " + std::to_string(i)) << code;
    EXPECT_EQ(scan.Record().GetInt64("Value", 0), i * 100 + 25) << code;
    EXPECT_EQ(scan.Record().GetDouble("Quantity"), 2) << code;
  }
  EXPECT_GE(imported, kContactRowsPerStep);
  EXPECT_LT(imported, 600);
  EXPECT_EQ(imported % kContactRowsPerStep, 0) << imported << " items: a step was kept in part";
}
