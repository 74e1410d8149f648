// The customer imports against real files: an address book exported as Evolution and GNOME Contacts
// write it (vCard 3.0, folded lines, a photo, TYPE lists, a 2.1 card in Latin-1, a card cut off),
// a sheet saved as CSV by LibreOffice with a customer on file, and another business's customers.
// Each shows a customer on file with its changes and leaves it as it was unless the change is
// applied.
#include "imports/customer_imports.h"

#include <string>
#include <tuple>
#include <vector>

#include "business/context/profile.h"
#include "contacts/contacts_reader.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "imports/contact_csv.h"
#include "imports/csv_import_wizard.h"
#include "tests/imports/csv_import_fixture.h"

namespace {

// The address book as Evolution's "Save as vCard" and GNOME Contacts' export write it: CRLF line
// ends, lines folded at 75 bytes with one blank, X-EVOLUTION fields, a base64 photo, TYPE lists.
// The fourth card is a 2.1 card in Latin-1 as older phones write it; the file ends in the middle of
// a fifth card.
std::string EvolutionExport() {
  // The string is 78 bytes and is cut at byte 75 below, so three bytes land on a continuation
  // line. Keep it at least 75 bytes long: substr(75) throws on a shorter string.
  std::string photo = "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgMCAgMDAwMEAwM";
  // The Latin-1 bytes are written as hex escapes, and the literal is closed after \xED because the
  // next letter, a, is itself a hex digit and would be read as part of the escape. Adjacent
  // literals join again, so the card holds the byte followed by the letter.
  std::string text =
      "BEGIN:VCARD\r\nVERSION:3.0\r\n"
      "UID:pas-id-5E1D2C3B00000001\r\n"
      "X-EVOLUTION-FILE-AS:Smith\\, Ann\r\n"
      "FN:Ann Smith\r\nN:Smith;Ann;;;\r\n"
      "ORG:Acme Ltd;Sales\r\n"
      "TEL;TYPE=WORK,VOICE:+44 113 496 0001\r\n"
      "TEL;TYPE=CELL:+44 7700 900001\r\n"
      "EMAIL;TYPE=WORK:ann@acme.example\r\n"
      "EMAIL;TYPE=HOME:ann.smith@home.example\r\n" +
      photo.substr(0, 75) + "\r\n " + photo.substr(75) + "\r\n"
      " AAQEBAUEBAQEBQcFBQUFBQcJBwcHBwcHCQkJCQkJCQkLCwsLCwsLDQ0NDQ0NDQ0NDQ0NDQ0ND\r\n"
      "REV:2026-11-02T10:15:00Z\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\n"
      "FN:Jöns Müller-Lüdenscheidt\r\nN:Müller-Lüdenscheidt;Jöns;;;\r\n"
      "TEL;TYPE=HOME:+49 30 1234567\r\n"
      "EMAIL;TYPE=INTERNET,WORK:jons@example.de\r\n"
      "NOTE:A note that is long enough to be folded by the exporter at seventy-five \r\n"
      " bytes\\, with an escaped comma\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nN:;;;;\r\nTEL;TYPE=WORK:555\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:2.1\r\n"
      "N;CHARSET=ISO-8859-1:Garc\xED" "a;Mar\xED" "a\r\n"
      "ORG;CHARSET=ISO-8859-1:Caf\xE9" " Garc\xED" "a\r\n"
      "TEL;WORK;VOICE:+34 91 000 0000\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cut;Off;;;\r\nORG:Cut Off Ltd\r\nTEL;TYPE=WO";
  return text;
}

class CustomerImportsTest : public LCsvImportTest {
 protected:
  // Loads the customer if on file and otherwise binds a new record, so fields not named in the
  // list keep their values. A failed ASSERT here ends only this helper; the calling test goes on
  // with the failure recorded.
  void SetCustomer(const char* name, const std::vector<std::pair<const char*, const char*>>& fields) {
    LDataRecord record;
    if (!record.Load(m_profile.m_customers->Folder(), name)) record.Bind(m_profile.m_customers->Folder(), name);
    for (const auto& [field, value] : fields) record.SetString(field, value);
    ASSERT_TRUE(record.Commit());
  }
  // Gives null when the plan has no such customer. The pointer leads into the vector passed in, so
  // it must not be used after that plan is assigned anew.
  static const LCustomerImportChange* ChangeOf(const std::vector<LCustomerImportChange>& plan, const char* name) {
    for (const LCustomerImportChange& change : plan)
      if (change.customer == name) return &change;
    return nullptr;
  }
};

TEST_F(CustomerImportsTest, AnEvolutionAddressBookImportsNewPeopleAndChangesACustomerOnFileOnlyWhenApplied) {
  // Phone and Email differ from the card's, Contact is missing and Notes has no counterpart in the
  // import: one customer covers a changed, a filled and an untouched field.
  SetCustomer("Acme Ltd", {{"Phone", "0113 000"}, {"Email", "old@acme.example"}, {"Notes", "keep"}});
  const std::string path = PathOf("contacts.vcf");
  LTestWriteFile(path, EvolutionExport());
  LContactsReader reader;
  reader.Open(path.c_str());
  const std::vector<LContactCustomerRow> rows = ReadContactCustomerRows(reader);
  // One row for each card, nameless or cut off. This is an ASSERT because the rows are indexed
  // below.
  ASSERT_EQ(rows.size(), 5u) << "the card cut off by the end of the file is kept";
  EXPECT_EQ(rows[0].customer, "Acme Ltd");
  EXPECT_EQ(rows[0].contact, "Ann Smith");
  EXPECT_EQ(rows[0].phone, "+44 113 496 0001") << "the work telephone, not the mobile";
  EXPECT_EQ(rows[0].email, "ann.smith@home.example") << "the home e-mail before the work one";
  EXPECT_EQ(rows[1].customer, "Jöns") << "no organisation: the first name";
  // The card's only telephone is TYPE=HOME, and that is not taken as the customer's phone.
  EXPECT_EQ(rows[1].phone, "");
  EXPECT_EQ(rows[1].email, "jons@example.de");
  // The card has a work telephone but empty names. The reader still returns its row; it is the
  // plan that drops it, which is why five rows make four changes.
  EXPECT_EQ(rows[2].customer, "") << "neither organisation nor first name";
  EXPECT_EQ(rows[3].customer, "Café García") << "Latin-1 read as such";
  EXPECT_EQ(rows[3].phone, "+34 91 000 0000");

  std::vector<LCustomerImportChange> plan = PlanContactCustomerImport(m_profile, rows);
  ASSERT_EQ(plan.size(), 4u) << "the row without a name is left out";
  const LCustomerImportChange* acme = ChangeOf(plan, "Acme Ltd");
  ASSERT_TRUE(acme);
  EXPECT_TRUE(acme->exists);
  // Only fields that would change are listed, so Notes is not mentioned. A field without a value
  // on file shows as (empty).
  EXPECT_EQ(acme->Summary(),
            "Contact: (empty) -> Ann Smith; Contact First Name: (empty) -> Ann; Phone: 0113 000 -> +44 113 496 0001; "
            "Email: old@acme.example -> ann.smith@home.example");
  EXPECT_EQ(ChangeOf(plan, "Jöns")->Summary(), "New customer");

  // The customer on file left unticked: the new ones arrive, Acme stays as it was.
  for (LCustomerImportChange& change : plan) change.apply = !change.exists;
  // Four changes less the unticked Acme leave three customers to write: Jöns, Café García and Cut
  // Off Ltd.
  int written = 0;
  ASSERT_TRUE(ImportContactCustomers(m_profile, rows, plan, &written).IsSaved());
  EXPECT_EQ(written, 3);
  EXPECT_EQ(Field("Customers", "Acme Ltd", "Email"), "old@acme.example");
  EXPECT_EQ(Field("Customers", "Jöns", "Contact"), "Jöns Müller-Lüdenscheidt");
  EXPECT_EQ(Field("Customers", "Café García", "Phone"), "+34 91 000 0000");
  // The cut-off card has no FN, so the contact is put together from N:Cut;Off, given name before
  // family name.
  EXPECT_EQ(Field("Customers", "Cut Off Ltd", "Contact"), "Off Cut");
  // Confirmed: only the fields shown change; its other fields stay.
  plan = PlanContactCustomerImport(m_profile, rows);
  // The plan is made again after the first import, so it compares the rows with what that import
  // wrote. Jöns now matches his card.
  EXPECT_EQ(ChangeOf(plan, "Jöns")->Summary(), "No change");
  // The new plan's apply flags are used as they come, and Acme is written, so a contact plan
  // starts with a changed customer ticked. The count is 1 although written held 3: it is set anew
  // for each import, and unchanged customers are not counted.
  ASSERT_TRUE(ImportContactCustomers(m_profile, rows, plan, &written).IsSaved());
  EXPECT_EQ(written, 1);
  EXPECT_EQ(Field("Customers", "Acme Ltd", "Email"), "ann.smith@home.example");
  EXPECT_EQ(Field("Customers", "Acme Ltd", "Notes"), "keep");
}

// A sheet saved by LibreOffice names Acme (on file) and a new customer; the confirmation sees Acme's
// changes before anything is written, and an unticked Acme is left as it was.
TEST_F(CustomerImportsTest, ACsvRowForACustomerOnFileIsShownFirstAndSkippedUnlessConfirmed) {
  SetCustomer("Acme", {{"Phone", "0113 000"}, {"Notes", "keep"}});
  const std::string source = PathOf("people.fods");
  // The sheet is a flat XML spreadsheet. The cell =1+1 is declared as a string, so LibreOffice
  // exports those characters instead of calculating 2.
  LTestWriteFile(
      source,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
      "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
      "<table:table table:name=\"Customers\">"
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Name</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>Phone</text:p></table:table-cell></table:table-row>"
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Acme</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>0113 999</text:p></table:table-cell></table:table-row>"
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Newco</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>=1+1</text:p></table:table-cell></table:table-row>"
      "</table:table></office:spreadsheet></office:body></office:document>\n");
  std::string status;
  // LibreOffice gets a user profile inside the test's folder, which keeps the run apart from the
  // settings and any running instance of the person testing. In the filter options, 44 and 34 are
  // the character codes of the comma and the double quote.
  ASSERT_EQ(LTestRun({"soffice", "-env:UserInstallation=file://" + PathOf("lo-profile"), "--headless",
                      "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", PathOf("out"), source},
                     &status),
            0)
      << status;
  const std::string csv = PathOf("out") + "/people.csv";
  ASSERT_TRUE(LTestExists(csv)) << status;

  // The same file is imported twice into the same business, and the order matters: the refused
  // pass creates Newco and leaves Acme, so the confirmed pass finds Newco unchanged and only Acme
  // to update.
  for (bool confirmed : {false, true}) {
    LCustomerCsvImportTarget target(m_profile);
    std::vector<LCustomerImportChange> seen;
    // The import calls this with its plan before writing and obeys the apply flags set here. The
    // plan is passed by reference; taking it by value would lose the answer.
    target.confirm = [&](std::vector<LCustomerImportChange>& plan) {
      // Nothing is written before the answer.
      EXPECT_EQ(Field("Customers", "Newco", "Phone"), confirmed ? "=1+1" : "<none>");
      seen = plan;
      for (LCustomerImportChange& change : plan) change.apply = !change.exists || confirmed;
    };
    LCsvImportWizardModel wizard(target);
    ASSERT_TRUE(wizard.SetFile(csv.c_str()).ok);
    wizard.EnterMatchPage();
    // Starting from no assignments makes the two below the whole matching, whatever was matched on
    // entering the page.
    wizard.ClearAssignedHeaders();
    ASSERT_TRUE(wizard.Assign(0, "Name").ok);
    // The number picks the target's field and the text the file's header: the file has just two
    // columns, so 5 cannot be one of them.
    ASSERT_TRUE(wizard.Assign(5, "Phone").ok);
    LImportWaiter waiter;
    ASSERT_TRUE(wizard.Import(waiter).ok);
    // Also shows that the confirmation was asked for, since seen is filled nowhere else.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].exists);
    EXPECT_EQ(seen[0].Summary(), "Phone: 0113 000 -> 0113 999");
    EXPECT_EQ(seen[1].Summary(), confirmed ? "No change" : "New customer");
    // A customer left unticked counts as a failed row and is logged. Acme is row 2 because the
    // header is row 1.
    if (!confirmed) {
      EXPECT_EQ(target.FailedRows(), 1);
      EXPECT_EQ(Log(target), std::vector<std::string>{std::string("Row #0002: ") + kCustomerCsvLeftAsItWas});
      EXPECT_EQ(Field("Customers", "Acme", "Phone"), "0113 000");
    }
  }
  EXPECT_EQ(Field("Customers", "Acme", "Phone"), "0113 999");
  EXPECT_EQ(Field("Customers", "Acme", "Notes"), "keep");
  EXPECT_EQ(Field("Customers", "Newco", "Phone"), "=1+1") << "a formula cell is kept as its text";
}

TEST_F(CustomerImportsTest, AnotherBusinessesCustomersArriveWithoutFiguresAndNeverOverACustomerOnFile) {
  const std::string other = m_business + "_other";
  // The folder lies beside the test's business. It is removed here as well as at the end because a
  // failed ASSERT returns before the last line and leaves it behind.
  LTestRemoveTree(other);
  WriteMisc(other, "Company", "Name=Harbour%20Cafe");
  {
    // The inner block closes the other business before the import opens it by its path.
    LProfile business;
    ASSERT_TRUE(business.Open(other.c_str()));
    // The first entry must spell out std::tuple: the list's element type is deduced from it, and
    // the bare braces after it have no type of their own.
    for (const auto& [name, group, rep] : {std::tuple{"Acme", "Trade", "Sam"}, {"Quay Hotel", "Trade", "Sam"},
                                           {"Pier Shop", "Default", ""}}) {
      LDataRecord customer;
      customer.Bind(business.m_customers->Folder(), name);
      customer.SetString("Group", group);
      customer.SetString("SalesPerson", rep);
      // The figures are all non-empty so that the checks below can tell a figure that was reset
      // from one that was never there.
      customer.SetString("Balance", "12345");
      customer.SetString("OpeningBalance", "500");
      customer.SetString("LastInvoice", "77");
      customer.SetString("OldestDue", "2026-01-01");
      customer.SetString("Address", "1 Quay\r\nHarbour");
      customer.SetString("Phone", "555");
      ASSERT_TRUE(customer.Commit());
    }
    business.CloseTables();
  }
  SetCustomer("Acme", {{"Phone", "ours"}});
  const std::vector<LOtherBusinessCustomer> listed = ReadOtherBusinessCustomers(other.c_str());
  ASSERT_EQ(listed.size(), 3u);
  std::vector<std::string> names;
  for (const LOtherBusinessCustomer& c : listed) names.push_back(c.name);
  const std::vector<LCustomerImportChange> plan = PlanBusinessCustomerImport(m_profile, names);
  // Here a customer on file starts unticked, unlike in the contact plan: Acme is false, the other
  // two true.
  for (const LCustomerImportChange& change : plan) EXPECT_EQ(change.apply, change.customer != "Acme") << change.customer;
  int copied = 0;
  // The names are passed, not the plan, so Acme is asked for too and the import itself must skip
  // it. Three names therefore give two copies.
  ASSERT_TRUE(ImportCustomersFromBusiness(nullptr, m_profile, other.c_str(), names, &copied).IsSaved());
  EXPECT_EQ(copied, 2);
  EXPECT_EQ(Field("Customers", "Acme", "Phone"), "ours");
  // Amounts arrive as 0 and the last invoice as an empty text, while plain details such as Phone
  // are copied.
  EXPECT_EQ(Field("Customers", "Quay Hotel", "Balance"), "0");
  EXPECT_EQ(Field("Customers", "Quay Hotel", "OpeningBalance"), "0");
  EXPECT_EQ(Field("Customers", "Quay Hotel", "LastInvoice"), "");
  EXPECT_EQ(Field("Customers", "Quay Hotel", "Phone"), "555");
  EXPECT_NE(Field("CustomerGroups", "Trade", "Type"), "<none>");
  EXPECT_EQ(Field("CustomerGroups", "Default", "Type"), "<none>");
  EXPECT_NE(Field("SalesPerson", "Sam", "Name"), "<none>");
  LTestRemoveTree(other);
}

}  // namespace
