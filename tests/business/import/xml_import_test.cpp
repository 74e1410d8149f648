#include "business/documents/invoice_recording.h"
#include "business/import/xml_import.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import_reader.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_reader.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/xml.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/unicode.h"
#include "foundation/threads/wait_handler.h"
#include "tests/business/documents/crash_checks.h"
#include "tests/business/ledger/ledger_fixture.h"

namespace {

// Keeps what the import showed.
class LRecordingImportUi : public LImportUi {
 public:
  void ShowImportMessage(const char* message, const char* informative) override {
    messages.push_back(std::string(message) + "|" + informative);
  }
  void ShowDocument(LDocumentKind kind, LProfile&, const char* number) override {
    shown.push_back(std::string(kind == LDocumentKind::kInvoice ? "invoice " : "order ") + number);
    if (onShown) onShown();
  }
  std::vector<std::string> messages;
  std::vector<std::string> shown;
  std::function<void()> onShown;  // run as each recorded document is shown
};

// Every folder and file below root with the files' bytes, so that a rejected import can be shown
// to leave the business exactly as it was (no new folder, file, counter or draft).
void SnapshotTree(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
  DIR* dir = opendir((root + relative).c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = relative + "/" + name;
    struct stat st;
    if (lstat((root + path).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      out[path + "/"] = "";
      SnapshotTree(root, path, out);
    } else {
      out[path] = LTestReadFile(root + path);
    }
  }
  closedir(dir);
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  SnapshotTree(root, "", files);
  return files;
}

std::string XmlImportToday() {
  LShortString today;
  LFormatDate(time(nullptr), today);
  return today.c_str();
}

// A complete invoice element; every test changes what it is about.
const char* const kFullInvoice = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- written by hand -->
<invoice id="ignored">
  <customer>Acme</customer>
  <date>2024-02-29</date>
  <paymentterms>1</paymentterms>
  <paymenttermsdays>14</paymenttermsdays>
  <taxrate>0</taxrate>
  <salesperson> Sam </salesperson>
  <address>
    <address1>City Road</address1>
    <address2> Springfield </address2>
  </address>
  <shippingaddress>Dock 4<addressline>Harbour</addressline></shippingaddress>
  <shipby> Courier </shipby>
  <trackingref>TR-1</trackingref>
  <customerpo>PO 77</customerpo>
  <notes>
    Thank you
  </notes>
  <items>
    <item>
      <itemcode>WIDGET</itemcode>
      <itemdescription>A widget</itemdescription>
      <itemqty>3</itemqty>
      <itemtaxrate>3</itemtaxrate>
      <itemunitvalue>19.999</itemunitvalue>
    </item>
    <item>
      <itemcode>STOCKED</itemcode>
      <itemqty>2.5</itemqty>
      <itemunitvalue>-5</itemunitvalue>
    </item>
  </items>
</invoice>
)";

class XmlImportTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    AddAccount("1210", "Accounts Receivable", 1);
    AddAccount("2301", "Sales Tax Collected", 2);  // the explicit 3% of the full invoice's first line
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    AddCustomer("Acme", {{"PaymentTerms", "5"},
                         {"PaymentTermsDays", "21"},
                         {"Tax", "1"},
                         {"SalesPerson", "Pat"},
                         {"Address", "1 High St"},
                         {"City", "Leeds"},
                         {"ZIPCode", "LS1"},
                         {"Country", "UK"},
                         {"ShippingAddress", "Yard 2"},
                         {"Balance", "100"}});
    // An item that manages its stock.
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), "STOCKED");
    item.SetString("Description", "Kept in stock");
    item.SetString("Value", "700");
    item.SetString("ManageInventory", "1");
    item.SetString("Quantity", "10");
    ASSERT_TRUE(item.Commit());
  }

  void AddCustomer(const char* name, const std::vector<std::pair<const char*, const char*>>& fields) {
    LDataRecord customer;
    customer.Bind(m_profile.m_customers->Folder(), name);
    for (const auto& [field, value] : fields) customer.SetString(field, value);
    ASSERT_TRUE(customer.Commit());
  }

  std::string Field(const char* table, const char* key, const char* field) {
    LDataRecord record;
    LShortString folder;
    EXPECT_TRUE(m_profile.m_dataStore->OpenTable(folder, table));
    EXPECT_TRUE(record.Load(folder.c_str(), key)) << table << "/" << key;
    LLongString value;
    record.GetLongString(field, "<none>", value);
    return value.c_str();
  }

  std::string WriteXml(const std::string& text, const char* name = "in.xml") {
    std::string path = PathOf(name);
    LTestWriteFile(path, text);
    return path;
  }

  LXmlImportResult ImportInvoices(const std::string& path) { return ImportDocumentsFromXml(LDocumentKind::kInvoice, path.c_str(), m_profile, m_ui); }
  LXmlImportResult ImportOrders(const std::string& path) { return ImportDocumentsFromXml(LDocumentKind::kOrder, path.c_str(), m_profile, m_ui); }

  static std::string Answer(const LXmlImportResult& result, bool invoices = true) {
    LLongString answer;
    LFormatXmlImportAnswer(result, invoices, answer);
    return answer.c_str();
  }

  LProfile m_profile;
  LRecordingImportUi m_ui;
};

TEST_F(XmlImportTest, AFullInvoiceIsRecordedWithEveryFieldAndItsItems) {
  LXmlImportResult result = ImportInvoices(WriteXml(kFullInvoice));
  ASSERT_EQ(result.status, LXmlImportStatus::kImported) << result.reason.c_str();
  EXPECT_EQ(Answer(result), "OK");
  ASSERT_EQ(result.numbers.Count(), 1u);
  const std::string number = result.numbers[0];
  EXPECT_EQ(number, "10000");
  EXPECT_EQ(m_ui.shown, std::vector<std::string>{"invoice 10000"});
  EXPECT_TRUE(m_ui.messages.empty());

  const char* n = number.c_str();
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"Customer", "Acme"},
      {"Date", "2024-02-29"},
      {"PaymentTerms", "1"},
      {"PaymentTermsDays", "14"},
      {"TaxRate", "0"},
      {"SalesPerson", " Sam "},
      {"Address", "City Road\r\nSpringfield"},
      {"ShippingAddress", "Dock 4\r\nHarbour"},
      {"ShipBy", "Courier"},
      {"TrackingRef", "TR-1"},
      {"CustomerPO", "PO 77"},
      {"Notes", "Thank you"},
      {"ItemCount", "2"},
      {"Item1Code", "WIDGET"},
      {"Item1Description", "A widget"},
      {"Item1Qty", "3.000000"},
      {"Item1TaxRate", "3.000000/0.000000/0"},  // explicit rates, not the business's rate 3
      {"Item1UnitValue", "1999"},               // 19.999 with two currency digits
      {"Item2Code", "STOCKED"},
      {"Item2Description", "<none>"},
      {"Item2UnitValue", "-500"},
  };
  for (const auto& [field, value] : expected) EXPECT_EQ(Field("Invoices", n, field), value) << field;

  // The draft is gone and its counter stepped back; the customer owes the invoice.
  EXPECT_FALSE(LRecordExists(m_profile.m_draftInvoices->Folder(), "DFT1"));
  EXPECT_EQ(Field("Customers", "Acme", "Balance"), std::to_string(100 + std::stoll(Field("Invoices", n, "Total"))));
  EXPECT_EQ(Field("Customers", "Acme", "LastInvoice"), number);

  // A new item for the unknown code, stock taken out of the managed one; both used today.
  EXPECT_EQ(Field("Items", "WIDGET", "Description"), "A widget");
  EXPECT_EQ(Field("Items", "WIDGET", "Value"), "0");
  EXPECT_EQ(Field("Items", "WIDGET", "ManageInventory"), "<none>");
  EXPECT_EQ(Field("Items", "WIDGET", "LastUsed"), XmlImportToday());
  EXPECT_EQ(Field("Items", "STOCKED", "Description"), "Kept in stock");
  EXPECT_EQ(Field("Items", "STOCKED", "Value"), "700");
  EXPECT_EQ(Field("Items", "STOCKED", "Quantity"), "7.500000");
  EXPECT_EQ(Field("Items", "STOCKED", "LastUsed"), XmlImportToday());

  // Posted: the receivable holds the Total, and the books balance.
  const std::string reference = Field("Invoices", n, "JournalTxnRef");
  EXPECT_EQ(reference, "SLS10000");
  EXPECT_EQ(this->LLedgerTest::Field("1210", "TotalBalance"), std::stoll(Field("Invoices", n, "Total")));
  // The tax the re-total put on the invoice is credited to the tax account.
  EXPECT_EQ(Field("Invoices", n, "TaxAmountCount"), "1");
  EXPECT_NE(Field("Invoices", n, "TaxAmount1"), "0");
  EXPECT_EQ(this->LLedgerTest::Field("2301", "TotalBalance"), -std::stoll(Field("Invoices", n, "TaxAmount1")));
  EXPECT_EQ(ExpectLedgerInvariants(), 4u);  // the receivable, two income lines and the tax
}

TEST_F(XmlImportTest, MissingFieldsTakeTheCustomersAndTheBusinesssDefaults) {
  WriteMisc(m_business, "Invoice", "NotesText=Paid%20with%20thanks");
  LXmlImportResult result = ImportInvoices(WriteXml(
      "<invoice><customer>\n   Acme \t</customer><items><item><itemcode>A</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>2</itemunitvalue></item></items></invoice>"));
  ASSERT_EQ(result.status, LXmlImportStatus::kImported) << result.reason.c_str();
  const char* n = result.numbers[0];
  const std::vector<std::pair<const char*, std::string>> expected = {
      {"Customer", "Acme"},
      {"Date", XmlImportToday()},
      {"PaymentTerms", "2"},  // the customer's 5 is out of range
      {"PaymentTermsDays", "21"},
      {"TaxRate", "1"},  // the customer is tax exempt
      {"SalesPerson", "Pat"},
      {"Address", "1 High St\r\nLeeds, LS1\r\nUK"},
      {"ShippingAddress", "Yard 2"},
      {"ShipBy", "<none>"},
      {"CustomerPO", "<none>"},
      {"Notes", "Paid with thanks"},
  };
  for (const auto& [field, value] : expected) EXPECT_EQ(Field("Invoices", n, field), value) << field;
  // The blocks the invoice took are kept in the customer's full-address fields.
  EXPECT_EQ(Field("Customers", "Acme", "FullAddress"), "1 High St\r\nLeeds, LS1\r\nUK");
  EXPECT_EQ(Field("Customers", "Acme", "FullShipAddress"), "Yard 2");
}

TEST_F(XmlImportTest, SeveralDocumentsAreRecordedAndShownInFileOrder) {
  const std::string one =
      "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>1</itemunitvalue></item></items></invoice>";
  const std::string none = "<invoice><customer>Acme</customer><items/></invoice>";
  LXmlImportResult result = ImportInvoices(WriteXml(one + "\n" + none));
  ASSERT_EQ(result.status, LXmlImportStatus::kImported) << result.reason.c_str();
  ASSERT_EQ(result.numbers.Count(), 2u);
  EXPECT_EQ(m_ui.shown, (std::vector<std::string>{"invoice 10000", "invoice 10001"}));
  // An items element without item children records a document without lines.
  EXPECT_EQ(Field("Invoices", "10001", "ItemCount"), "0");
  EXPECT_EQ(Field("Invoices", "10001", "Total"), "<none>");
  EXPECT_EQ(ExpectLedgerInvariants(), 2u);  // the empty invoice posts nothing
}

TEST_F(XmlImportTest, OrdersAreRecordedWithTheirTypeAndStockButNotPosted) {
  WriteMisc(m_business, "Order", "NotesText=Order%20notes");
  std::string xml;
  for (const char* type : {"0", "1", "7", "x"}) {
    xml += std::string("<order><customer>Acme</customer><type>") + type +
           "</type><customerpo>ignored</customerpo><items><item><itemcode>STOCKED</itemcode><itemqty>2</itemqty>"
           "<itemunitvalue>7</itemunitvalue></item><item><itemcode>FRESH</itemcode><itemdescription>New"
           "</itemdescription><itemqty>1</itemqty><itemunitvalue>1</itemunitvalue></item></items></order>\n";
  }
  LXmlImportResult result = ImportOrders(WriteXml(xml));
  ASSERT_EQ(result.status, LXmlImportStatus::kImported) << result.reason.c_str();
  EXPECT_EQ(Answer(result, false), "OK");
  EXPECT_EQ(m_ui.shown, (std::vector<std::string>{"order 10000", "order 10001", "order 10002", "order 10003"}));
  const char* types[] = {"0", "1", "2", "0"};
  for (int i = 0; i < 4; ++i) {
    const char* n = result.numbers[i];
    EXPECT_EQ(Field("Orders", n, "OrderType"), types[i]) << n;
    EXPECT_EQ(Field("Orders", n, "CustomerPO"), "<none>") << n;
    EXPECT_EQ(Field("Orders", n, "Notes"), "Order notes") << n;
    EXPECT_EQ(Field("Orders", n, "Total"), "1500") << n;
  }
  // A new item from an order manages its stock; a returned order (type 1) puts stock back.
  EXPECT_EQ(Field("Items", "FRESH", "ManageInventory"), "1");
  EXPECT_EQ(Field("Items", "FRESH", "Value"), "0");
  EXPECT_EQ(Field("Items", "STOCKED", "Quantity"), "6.000000");  // 10 - 2 + 2 - 2 - 2
  // No posting and no balance move.
  EXPECT_EQ(ExpectLedgerInvariants(), 0u);
  EXPECT_EQ(Field("Customers", "Acme", "Balance"), "100");
  EXPECT_FALSE(LRecordExists(m_profile.m_draftOrders->Folder(), "DFT1"));

  // The type is required, and an invoice element is no order: the answer says what was expected.
  const auto before = Snapshot(m_business);
  const std::string expected = "the file should hold <order> elements, but its top element is <invoice>";
  for (const auto& [bad, reason] : std::vector<std::pair<std::string, std::string>>{
           {"<order><customer>Acme</customer><items/></order>", ""},
           {"<?xml version=\"1.0\"?>\n<!-- an invoice -->\n<invoice><customer>Acme</customer><items/></invoice>",
            expected}}) {
    m_ui.messages.clear();
    LXmlImportResult rejected = ImportOrders(WriteXml(bad));
    EXPECT_EQ(rejected.status, LXmlImportStatus::kRejected);
    EXPECT_EQ(Answer(rejected, false), "ERROR: Order Import Error" + (reason.empty() ? "" : ": " + reason));
    EXPECT_EQ(m_ui.messages, std::vector<std::string>{
                                 "Order Import Error|You tried to import order, but there are errors in the file:\n\r" +
                                 reason});
  }
  EXPECT_TRUE(Snapshot(m_business) == before);
}

// Every broken or hostile file is answered with its reason and leaves the business byte for byte
// as it was: no item, draft, counter, customer, ledger line or folder appears.
TEST_F(XmlImportTest, ARejectedFileChangesNothing) {
  auto invoice = [](const std::string& fields, const std::string& item) {
    return "<invoice>" + fields + "<items><item>" + item + "</item></items></invoice>";
  };
  const std::string customer = "<customer>Acme</customer>";
  const std::string item = "<itemcode>NEWITEM</itemcode><itemqty>1</itemqty><itemunitvalue>1</itemunitvalue>";
  auto withItem = [&](const std::string& lineFields) { return invoice(customer, lineFields); };
  struct Case {
    const char* name;
    std::string xml;
    std::string reason;
  };
  const std::string billionLaughs =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol1 \"&lol;&lol;&lol;&lol;\">"
      "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;\">]><invoice><customer>&lol2;</customer></invoice>";
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  const std::vector<Case> cases = {
      {"truncated", std::string(kFullInvoice).substr(0, 400), "Ln 14, Col 28: Tag <a> does not have a closing '>'"},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE invoice [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
           invoice("<customer>&x;</customer>", item),
       "Ln 1, Col 82: Entity declarations in <!DOCTYPE> are refused"},
      {"billion laughs", billionLaughs, "Ln 1, Col 137: Entity declarations in <!DOCTYPE> are refused"},
      {"undeclared entity", invoice("<customer>&passwd;Acme</customer>", item),
       "Ln 1, Col 28: The entity \"&passwd;\" is not known"},
      {"nested too deep", invoice(customer, item + deep), "Ln 1, Col 890: Elements are nested more than 256 levels deep."},
      {"wrong root", "<invoices>" + invoice(customer, item) + "</invoices>",
       "the file should hold <invoice> elements, but its top element is <invoices>"},
      {"empty file", "", "the file should hold <invoice> elements, but it holds none"},
      {"unknown customer", invoice("<customer>Nobody</customer>", item), "unknown customer 'Nobody'"},
      {"empty customer", invoice("<customer> </customer>", item), "unknown customer ''"},
      {"customer missing", invoice("", item), ""},
      {"items missing", "<invoice>" + customer + "</invoice>", ""},
      {"leap day of a common year", invoice(customer + "<date>2023-02-29</date>", item), "wrong 'date' value"},
      {"short date", invoice(customer + "<date>2024-2-9</date>", item), "wrong 'date' value"},
      {"date the ledger cannot keep", invoice(customer + "<date>1969-12-31</date>", item), "wrong 'date' value"},
      {"payment terms 3", invoice(customer + "<paymentterms>3</paymentterms>", item),
       "'paymentterms' should be 0, 1 or 2"},
      {"payment terms -1", invoice(customer + "<paymentterms>-1</paymentterms>", item),
       "'paymentterms' should be numeric"},
      {"payment terms days", invoice(customer + "<paymenttermsdays>30 days</paymenttermsdays>", item),
       "'paymenttermsdays' should be numeric"},
      {"payment terms days beyond 32 bits", invoice(customer + "<paymenttermsdays>4294967296</paymenttermsdays>", item),
       "'paymenttermsdays' should be numeric"},
      {"tax rate 2", invoice(customer + "<taxrate>2</taxrate>", item), "'taxrate' should be 0 or 1"},
      {"empty tax rate", invoice(customer + "<taxrate></taxrate>", item), "'taxrate' should be numeric"},
      {"quantity", withItem("<itemcode>A</itemcode><itemqty>two</itemqty><itemunitvalue>1</itemunitvalue>"),
       "'itemqty' should be numeric"},
      {"quantity in hexadecimal", withItem("<itemcode>A</itemcode><itemqty>0x10</itemqty><itemunitvalue>1</itemunitvalue>"),
       "'itemqty' should be numeric"},
      {"line tax rate 5",
       withItem("<itemcode>A</itemcode><itemqty>1</itemqty><itemtaxrate>5</itemtaxrate><itemunitvalue>1</itemunitvalue>"),
       "'itemtaxrate' should have value between 0 and 4"},
      {"line tax rate text",
       withItem("<itemcode>A</itemcode><itemqty>1</itemqty><itemtaxrate>low</itemtaxrate><itemunitvalue>1</itemunitvalue>"),
       "'itemtaxrate' should be numeric"},
      {"unit value text", withItem("<itemcode>A</itemcode><itemqty>1</itemqty><itemunitvalue>free</itemunitvalue>"),
       "'itemunitvalue' should be numeric"},
      {"unit value with a tail", withItem("<itemcode>A</itemcode><itemqty>1</itemqty><itemunitvalue>12abc</itemunitvalue>"),
       "'itemunitvalue' should be numeric"},
      {"unit value too large",
       withItem("<itemcode>A</itemcode><itemqty>1</itemqty><itemunitvalue>100000000000.01</itemunitvalue>"),
       "'itemunitvalue' is out of range"},
      {"total too large",
       withItem("<itemcode>A</itemcode><itemqty>1000000000</itemqty><itemunitvalue>99999999999</itemunitvalue>"),
       "the amounts of the document are out of range"},
      {"item code missing", withItem("<itemqty>1</itemqty><itemunitvalue>1</itemunitvalue>"), ""},
      {"quantity missing", withItem("<itemcode>A</itemcode><itemunitvalue>1</itemunitvalue>"), ""},
      {"item code too long", withItem("<itemcode>" + std::string(300, 'C') + "</itemcode><itemqty>1</itemqty>"
                                      "<itemunitvalue>1</itemunitvalue>"),
       "'itemcode' is too long"},
      // The first document is in error: the second, which is sound, is not recorded either, and
      // its new item is not made.
      {"second of two", withItem("<itemcode>A</itemcode><itemqty>x</itemqty><itemunitvalue>1</itemunitvalue>") +
                            invoice(customer, item),
       "'itemqty' should be numeric"},
  };
  const auto before = Snapshot(m_business);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_ui.messages.clear();
    LXmlImportResult result = ImportInvoices(WriteXml(c.xml));
    EXPECT_EQ(result.status, LXmlImportStatus::kRejected);
    EXPECT_EQ(result.numbers.Count(), 0u);
    EXPECT_EQ(std::string(result.reason.c_str()).substr(0, c.reason.size()), c.reason);
    if (c.reason.empty()) {
      EXPECT_STREQ(result.reason.c_str(), "");
    }
    const bool loadError = c.reason.rfind("Ln ", 0) == 0;
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0],
              "Invoice Import Error|" +
                  (loadError ? std::string(result.reason.c_str())
                             : "You tried to import invoice, but there are errors in the file:\n\r" + c.reason));
    EXPECT_EQ(Answer(result), "ERROR: Invoice Import Error" + (c.reason.empty() ? "" : ": " + std::string(result.reason.c_str())));
    EXPECT_TRUE(m_ui.shown.empty());
    EXPECT_TRUE(Snapshot(m_business) == before);
  }
  LXmlImportResult missing = ImportInvoices(PathOf("no such file.xml"));
  EXPECT_EQ(missing.status, LXmlImportStatus::kRejected);
  EXPECT_EQ(std::string(missing.reason.c_str()), "File does not exist: " + PathOf("no such file.xml"));
  EXPECT_TRUE(Snapshot(m_business) == before);
}

// The message text is cut to 258 bytes, never inside a character.
TEST_F(XmlImportTest, TheMessageIsCutTo258Bytes) {
  std::string name;
  for (int i = 0; i < 150; ++i) name += "\xc3\xa9";  // 300 bytes of é
  (void)ImportInvoices(WriteXml("<invoice><customer>" + name + "</customer><items/></invoice>"));
  ASSERT_EQ(m_ui.messages.size(), 1u);
  const std::string informative = m_ui.messages[0].substr(strlen("Invoice Import Error|"));
  EXPECT_LE(informative.size(), 258u);
  EXPECT_GE(informative.size(), 257u);
  EXPECT_EQ(informative.rfind("You tried to import invoice", 0), 0u);
  EXPECT_TRUE(LIsValidUtf8(informative.c_str(), informative.size()));
}

// A write that fails part way is answered as a failure naming what was recorded before it.
TEST_F(XmlImportTest, AFailedWriteIsAnsweredWithWhatWasRecorded) {
  // An item record file that cannot be read: the second document's item cannot be saved.
  LShortString items;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
  ASSERT_EQ(mkdir((std::string(items.c_str()) + "/BROKEN.dat").c_str(), 0700), 0);
  const std::string good =
      "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>1</itemunitvalue></item></items></invoice>";
  const std::string bad =
      "<invoice><customer>Acme</customer><items><item><itemcode>BROKEN</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>1</itemunitvalue></item></items></invoice>";
  LXmlImportResult result = ImportInvoices(WriteXml(good + bad + good));
  EXPECT_EQ(result.status, LXmlImportStatus::kFailed);
  ASSERT_EQ(result.numbers.Count(), 1u);
  EXPECT_EQ(Answer(result),
            "ERROR: Invoice Import Error: the document's items could not be saved; recorded: 10000");
  EXPECT_EQ(m_ui.shown, std::vector<std::string>{"invoice 10000"});
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_FALSE(LRecordExists(m_profile.m_invoices->Folder(), "10001"));
  EXPECT_FALSE(LRecordExists(m_profile.m_draftInvoices->Folder(), "DFT1"));

  // A long file's answer lists the first numbers and counts the rest, up to the last.
  LXmlImportResult longResult;
  longResult.status = LXmlImportStatus::kFailed;
  longResult.reason.Assign("the documents could not be saved");
  for (int n = 0; n < 1000; ++n) longResult.numbers.Add(std::to_string(10000 + n).c_str());
  longResult.recorded = 48000;
  longResult.lastNumber.Assign("57999");
  LLongString answer;
  LFormatXmlImportAnswer(longResult, true, answer);
  const std::string text = answer.c_str();
  EXPECT_EQ(text.rfind("ERROR: Invoice Import Error: the documents could not be saved; recorded: 10000 10001 ", 0), 0u);
  const std::string end = " 10999 and 47000 more, the last 57999";
  ASSERT_GT(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// A business that is not set up for posting refuses the invoice file before anything is written:
// no item, draft, number, customer field or ledger line appears, and the reason names what is
// missing. Orders are not posted, so the same business takes them.
TEST_F(XmlImportTest, ABusinessThatCannotPostRefusesTheFileUnchanged) {
  const std::string file = WriteXml(
      "<invoice><customer>Acme</customer><items><item><itemcode>NEWITEM</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>1</itemunitvalue></item></items></invoice>"
      "<invoice><customer>Acme</customer><items><item><itemcode>STOCKED</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>1</itemunitvalue></item></items></invoice>");
  struct Case {
    const char* name;
    std::vector<std::string> removed;  // account record files, or the whole table
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"no receivable account", {"/Accounts/1210.dat"}, "The business has no Accounts Receivable account. Set it up first."},
      {"no income account", {"/Accounts/4110.dat", "/Accounts/4910.dat"}, "The business has no Income account. Set it up first."},
      {"no accounts at all", {"/Accounts"}, "The business has no Income account. Set it up first."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string saved = PathOf("saved-accounts");
    ASSERT_EQ(LTestRun({"cp", "-a", m_business + "/Accounts", saved}), 0);
    for (const std::string& path : c.removed) LTestRemoveTree(m_business + path);
    const auto before = Snapshot(m_business);
    m_ui.messages.clear();
    LXmlImportResult result = ImportInvoices(file);
    EXPECT_EQ(result.status, LXmlImportStatus::kRejected);
    EXPECT_EQ(Answer(result), "ERROR: Invoice Import Error: " + c.reason);
    EXPECT_EQ(m_ui.messages.size(), 1u);
    EXPECT_TRUE(m_ui.shown.empty());
    EXPECT_TRUE(Snapshot(m_business) == before);
    LTestRemoveTree(m_business + "/Accounts");
    ASSERT_EQ(rename(saved.c_str(), (m_business + "/Accounts").c_str()), 0);
  }
  ASSERT_EQ(unlink((m_business + "/Accounts/1210.dat").c_str()), 0);
  EXPECT_EQ(ImportOrders(WriteXml("<order><customer>Acme</customer><type>0</type><items/></order>")).status,
            LXmlImportStatus::kImported);
}

// The invoices of a step are posted together at its end. An income account removed once the first
// step is on file (after the whole file was checked) refuses the second step's postings: none of
// its invoices, numbers' documents, lines or balance moves stay, and the first step stays whole.
TEST_F(XmlImportTest, AStepWhosePostingsAreRefusedLeavesNothingOfItself) {
  const int count = 130;  // a first step of 128 and a second of 2
  std::string xml;
  for (int i = 0; i < count; ++i)
    xml += "<invoice><customer>Acme</customer><date>2024-03-0" + std::to_string(1 + i % 9) +
           "</date><items><item><itemcode>A</itemcode><itemqty>1</itemqty><itemunitvalue>" +
           std::to_string(1 + i) + "</itemunitvalue></item></items></invoice>\n";
  const char* const income[] = {"4110.dat", "4910.dat"};
  m_ui.onShown = [&] {
    if (m_ui.shown.size() != 1) return;
    for (const char* account : income)
      ASSERT_EQ(rename((m_business + "/Accounts/" + account).c_str(), PathOf(account).c_str()), 0);
  };
  const LXmlImportResult result = ImportInvoices(WriteXml(xml));
  EXPECT_EQ(result.status, LXmlImportStatus::kFailed);
  EXPECT_EQ(result.reason.c_str(), std::string("Invoice 10128 was not posted: the business has no Income account. "
                                               "Set it up first."));
  EXPECT_EQ(result.recorded, 128u);
  EXPECT_EQ(m_ui.shown.size(), 128u);
  EXPECT_TRUE(LRecordExists(m_profile.m_invoices->Folder(), "10127"));
  EXPECT_FALSE(LRecordExists(m_profile.m_invoices->Folder(), "10128"));
  EXPECT_FALSE(LRecordExists(m_profile.m_invoices->Folder(), "10129"));

  for (const char* account : income)
    ASSERT_EQ(rename(PathOf(account).c_str(), (m_business + "/Accounts/" + account).c_str()), 0);
  // Each invoice on file has its transaction, and no other transaction is in the ledger.
  std::set<std::string> references, named;
  LLedgerReader reader;
  for (bool more = reader.Open(m_business.c_str(), "", ""); more; more = reader.Next())
    references.insert(reader.Line().reference.c_str());
  int64_t owed = 100;
  for (int n = 10000; n < 10128; ++n) {
    const std::string number = std::to_string(n);
    named.insert(Field("Invoices", number.c_str(), "JournalTxnRef"));
    owed += atoll(Field("Invoices", number.c_str(), "Total").c_str());
  }
  EXPECT_EQ(references, named);
  EXPECT_EQ(references.size(), 128u);
  EXPECT_EQ(Field("Customers", "Acme", "Balance"), std::to_string(owed));
  (void)LExpectLedgerInvariants(m_business.c_str());
}

// The second reading checks each step's documents again, a few threads at once: what changed
// since the first reading refuses the step at the document a reading in file order meets first,
// with nothing of that step recorded.
TEST_F(XmlImportTest, ASecondReadingRefusesAtTheFirstDocumentInFileOrder) {
  AddCustomer("Early", {{"Address", "1 Early Lane"}});
  AddCustomer("Late", {{"Address", "2 Late Lane"}});
  std::string xml;
  for (int i = 0; i < 300; ++i) {
    const char* customer = i == 140 ? "Early" : i == 200 ? "Late" : "Acme";
    xml += std::string("<invoice><customer>") + customer +
           "</customer><items><item><itemcode>A</itemcode><itemqty>1</itemqty><itemunitvalue>2</itemunitvalue>"
           "</item></items></invoice>\n";
  }
  m_ui.onShown = [&] {
    if (m_ui.shown.size() != 1) return;
    for (const char* customer : {"Late", "Early"}) ASSERT_TRUE(LDeleteRecord(m_profile.m_customers->Folder(), customer));
  };
  const LXmlImportResult result = ImportInvoices(WriteXml(xml));
  EXPECT_EQ(result.status, LXmlImportStatus::kFailed);
  EXPECT_EQ(Answer(result).rfind("ERROR: Invoice Import Error: unknown customer 'Early'", 0), 0u) << Answer(result);
  EXPECT_EQ(result.recorded, 128u);
  EXPECT_TRUE(LRecordExists(m_profile.m_invoices->Folder(), "10127"));
  EXPECT_FALSE(LRecordExists(m_profile.m_invoices->Folder(), "10128"));
  std::set<std::string> references;
  LLedgerReader reader;
  for (bool more = reader.Open(m_business.c_str(), "", ""); more; more = reader.Next())
    references.insert(reader.Line().reference.c_str());
  EXPECT_EQ(references.size(), 128u);
  (void)LExpectLedgerInvariants(m_business.c_str());
}

// UTF-16 files with a byte-order mark, as other XML tools write them, read like UTF-8 ones.
// A writer killed at any rename or link of a three-invoice import leaves books that the ledger's
// balance rebuild makes right: every record whole, every invoice and ledger reference behind its
// counter, every transaction balanced, and the customer owing no invoice that is not on file.
TEST_F(XmlImportTest, AnImportKilledAtAnyRenameLeavesWhatRecoveryAccepts) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  for (int i = 0; i < 3; ++i)
    xml += "<invoice><customer>Acme</customer><date>2024-03-0" + std::to_string(4 + i) +
           "</date><items><item><itemcode>STOCKED</itemcode><itemqty>1</itemqty><itemunitvalue>10</itemunitvalue>"
           "</item></items></invoice>\n";
  const std::string path = WriteXml(xml);
  const std::string pristine = PathOf("pristine");
  ASSERT_EQ(LTestRun({"cp", "-a", m_business, pristine}), 0);
  const std::string helper = LTestHelperPath("import_killer");
  auto records = [this](const char* table) {
    std::vector<std::string> keys;
    const std::string folder = m_business + "/" + table;  // the scan keeps the folder text
    LDataTableScan scan(folder.c_str());
    for (; scan.Record().IsBound(); scan.Next()) keys.push_back(scan.Record().Key());
    return keys;
  };
  auto counter = [this](const char* key, const char* name) { return LTestMiscNumber(m_business, key, name); };

  bool finished = false;
  for (int killAt = 1; killAt < 200 && !finished; ++killAt) {
    SCOPED_TRACE("killed at rename or link " + std::to_string(killAt));
    LTestRemoveTree(m_business);
    ASSERT_EQ(LTestRun({"cp", "-a", pristine, m_business}), 0);
    std::string out;
    const int status = LTestRun({helper, m_business, path, std::to_string(killAt)}, &out);
    finished = status == 0;
    if (finished) {
      EXPECT_EQ(out, "OK\n");
    } else {
      ASSERT_EQ(status, -1) << out;
    }

    LExpectWholeRecords(m_business, {"Invoices", "Customers", "Misc", "Accounts", "Items"});
    int64_t owed = 0;
    const int64_t nextNumber = counter("Invoice", "Number");
    for (const std::string& number : records("Invoices")) {
      EXPECT_LT(std::stoll(number), nextNumber) << "invoice " << number << " without its counter step";
      owed += std::stoll(Field("Invoices", number.c_str(), "Total"));
    }
    const int64_t moved = std::stoll(Field("Customers", "Acme", "Balance")) - 100;
    EXPECT_GE(moved, 0);
    EXPECT_LE(moved, owed);
    LExpectBooksRecover(m_business);
    if (finished) {
      EXPECT_EQ(records("Invoices").size(), 3u);
      EXPECT_EQ(moved, owed);
    }
  }
  EXPECT_TRUE(finished);
}

// A file of several steps killed part way keeps whole steps, and the same file run again records
// only the documents that are not on file yet: every document once, the balance of all of them, and
// no progress left behind. A file changed since is a new file and is recorded whole.
TEST_F(XmlImportTest, AKilledImportRunAgainRecordsEachDocumentOnce) {
  constexpr int kDocuments = 400;  // three steps: 128, 256 and 16
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  for (int i = 0; i < kDocuments; ++i)
    xml += "<invoice><customer>Acme</customer><date>2024-03-04</date><customerpo>" + std::to_string(i) +
           "</customerpo><items><item><itemcode>A</itemcode><itemqty>1</itemqty><itemunitvalue>10</itemunitvalue>"
           "</item></items></invoice>\n";
  const std::string path = WriteXml(xml);
  int64_t owed = 0;
  auto documentsOnFile = [this, &owed] {
    std::multiset<std::string> orders;
    owed = 0;
    const std::string folder = m_business + "/Invoices";
    for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
      LShortString po;
      scan.Record().GetString("CustomerPO", "", po);
      orders.insert(po.c_str());
      owed += scan.Record().GetInt64("Total", 0);
    }
    return orders;
  };
  // Killed after its first step and before its last (the number of renames of a step depends on
  // how the look-up files keep up, so a few places are tried): whole steps are on file.
  const std::string pristine = PathOf("pristine");
  ASSERT_EQ(LTestRun({"cp", "-a", m_business, pristine}), 0);
  size_t kept = 0;
  for (int killAt = 200; killAt < 2000 && (kept == 0 || kept == kDocuments); killAt += 100) {
    LTestRemoveTree(m_business);
    ASSERT_EQ(LTestRun({"cp", "-a", pristine, m_business}), 0);
    std::string out;
    ASSERT_EQ(LTestRun({LTestHelperPath("import_killer"), m_business, path, std::to_string(killAt)}, &out), -1)
        << "killed at rename " << killAt << ": " << out;
    LExpectBooksRecover(m_business);
    kept = documentsOnFile().size();
  }
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, static_cast<size_t>(kDocuments));
  EXPECT_EQ(kept % 128, 0u);

  LXmlImportResult result = ImportInvoices(path);
  ASSERT_EQ(result.status, LXmlImportStatus::kImported) << Answer(result);
  EXPECT_EQ(result.numbers.Count(), kDocuments - kept);
  std::multiset<std::string> expected;
  for (int i = 0; i < kDocuments; ++i) expected.insert(std::to_string(i));
  EXPECT_EQ(documentsOnFile(), expected);
  EXPECT_GT(owed, 0);
  EXPECT_EQ(std::stoll(Field("Customers", "Acme", "Balance")), 100 + owed);
  EXPECT_FALSE(LRecordExists((m_business + "/Misc").c_str(), "XmlImportProgress"));
  LExpectBooksRecover(m_business);

  // Done: the same file again is another import of it, recorded whole.
  EXPECT_EQ(ImportInvoices(path).numbers.Count(), static_cast<uint64_t>(kDocuments));
  EXPECT_EQ(documentsOnFile().size(), 2u * kDocuments);
}

TEST_F(XmlImportTest, Utf16FilesFromOtherToolsAreRead) {
  AddCustomer("Zo\xc3\xab Caf\xc3\xa9", {{"Tax", "0"}});
  const std::string utf8 = WriteXml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<invoice><customer>Zo\xc3\xab Caf\xc3\xa9</customer>"
      "<notes>\xe2\x82\xac 5 \xf0\x9f\x98\x80</notes><items><item><itemcode>A</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>1.5</itemunitvalue></item></items></invoice>\n",
      "utf8.xml");
  // xmllint writes little-endian UTF-16 with a byte-order mark.
  std::string xmllintOut;
  ASSERT_EQ(LTestRun({"xmllint", "--encode", "UTF-16", utf8}, &xmllintOut), 0);
  ASSERT_EQ(xmllintOut.substr(0, 2), "\xff\xfe");
  const std::string fromXmllint = WriteXml(xmllintOut, "xmllint.xml");
  // Python's ElementTree writes the same document big-endian, mark first.
  const std::string fromPython = PathOf("python.xml");
  ASSERT_EQ(LTestRun({"python3", "-c",
                      "import sys, xml.etree.ElementTree as ET\n"
                      "t = ET.parse(sys.argv[1])\n"
                      "data = ET.tostring(t.getroot(), encoding='unicode')\n"
                      "open(sys.argv[2], 'wb').write(b'\\xfe\\xff' + data.encode('utf-16-be'))\n",
                      utf8, fromPython}),
            0);
  for (const std::string& path : {fromXmllint, fromPython}) {
    SCOPED_TRACE(path);
    LXmlImportResult result = ImportInvoices(path);
    ASSERT_EQ(result.status, LXmlImportStatus::kImported) << result.reason.c_str();
    EXPECT_EQ(Field("Invoices", result.numbers[0], "Customer"), "Zo\xc3\xab Caf\xc3\xa9");
    EXPECT_EQ(Field("Invoices", result.numbers[0], "Notes"), "\xe2\x82\xac 5 \xf0\x9f\x98\x80");
    EXPECT_EQ(Field("Invoices", result.numbers[0], "Item1UnitValue"), "150");
  }
  // Without the mark a UTF-16 file is not one the import reads: it is refused and changes nothing.
  std::string bare;
  ASSERT_EQ(LTestRun({"xmllint", "--encode", "UTF-16LE", utf8}, &bare), 0);
  const auto before = Snapshot(m_business);
  EXPECT_EQ(ImportInvoices(WriteXml(bare, "bare.xml")).status, LXmlImportStatus::kRejected);
  EXPECT_TRUE(Snapshot(m_business) == before);
}

// Files that independent checks made to break the reader: each is refused with its reason and
// nothing recorded, at once (a FIFO without a writer would otherwise hold the import for ever).
TEST_F(XmlImportTest, HostileFilesAreRefusedWithTheirReason) {
  const std::string one =
      "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>1</itemunitvalue></item></items></invoice>";
  const std::string nulSplit = WriteXml(one + "\n\n  " + std::string(1, '\0') + one, "nul.xml");
  // The same with U+0000 in a UTF-16 file with its mark, written by Python.
  const std::string nul16 = PathOf("nul16.xml");
  ASSERT_EQ(LTestRun({"python3", "-c",
                      "import sys\n"
                      "data = open(sys.argv[1], 'rb').read().decode('utf-8')\n"
                      "open(sys.argv[2], 'wb').write(b'\\xff\\xfe' + data.encode('utf-16-le'))\n",
                      nulSplit, nul16}),
            0);
  const std::string fifo = PathOf("fifo.xml");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string shiftJis =
      WriteXml("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + one, "sjis.xml");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {nulSplit, "Ln 3, Col 3: The file holds a NUL character, which XML does not allow"},
      {nul16, "Ln 3, Col 3: The file holds a NUL character, which XML does not allow"},
      {fifo, "Not a regular file: " + fifo},
      {"/dev/zero", "Not a regular file: /dev/zero"},
      {shiftJis, "The encoding \"Shift_JIS\" of " + shiftJis +
                     " cannot be read: use UTF-8, UTF-16, ISO-8859-1 or Windows-1252"},
  };
  const auto before = Snapshot(m_business);
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    m_ui.messages.clear();
    LXmlImportResult result = ImportInvoices(path);
    EXPECT_EQ(result.status, LXmlImportStatus::kRejected);
    EXPECT_EQ(std::string(result.reason.c_str()), reason);
    EXPECT_EQ(m_ui.messages, std::vector<std::string>{"Invoice Import Error|" + reason});
  }
  EXPECT_TRUE(Snapshot(m_business) == before);
  EXPECT_TRUE(m_ui.shown.empty());
}

// A file is read a document at a time; its faults are found and worded as when it is read whole,
// in the same order (a NUL anywhere, then the first syntax error, then the first document that
// fails its checks), with their lines and columns in the file.
TEST_F(XmlImportTest, AFileReadADocumentAtATimeIsRefusedAsWhenReadWhole) {
  const std::string one =
      "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>1</itemunitvalue></item></items></invoice>";
  const std::string badQuantity =
      "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>x</itemqty>"
      "<itemunitvalue>1</itemunitvalue></item></items></invoice>";
  // Line ends of every kind, comments, a processing instruction and CDATA between and inside.
  const std::string between = "\r\n<!-- a <comment> -->\n\r<?tool mark?>\r\r\n";
  const std::string inside =
      "<invoice><!-- <x> --><customer>Acme</customer><notes><![CDATA[a <b> note]]></notes><?pi <y>?><items><item><itemcode>A</itemcode>"
      "<itemqty>2</itemqty><itemunitvalue>1</itemunitvalue></item></items></invoice>";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut in the middle of the third", one + between + inside + between + one.substr(0, 70)},
      {"a syntax error after a document that fails its checks", badQuantity + between + one + "\n<invoice><customer>A</cust>"},
      {"a NUL after a syntax error", one + "\n<invoice><customer></invoice>\n\n" + one + std::string(1, '\0') + one},
      {"a stray end tag", one + between + "</invoice>" + one},
      {"an unknown entity in the last", one + between + one + between + "<invoice><customer>&x;</customer></invoice>"},
  };
  const auto before = Snapshot(m_business);
  for (const auto& [name, xml] : cases) {
    SCOPED_TRACE(name);
    m_ui.messages.clear();
    const std::string path = WriteXml(xml);
    LXmlElement whole;
    LBlockingWaitHandler wait;
    LShortString wholeError;
    (void)LLoadXmlFile(whole, wait, path.c_str(), wholeError);
    ASSERT_FALSE(wholeError.IsEmpty());
    LXmlImportResult result = ImportInvoices(path);
    EXPECT_EQ(result.status, LXmlImportStatus::kRejected);
    EXPECT_STREQ(result.reason.c_str(), wholeError.c_str());
    EXPECT_EQ(m_ui.messages, std::vector<std::string>{"Invoice Import Error|" + std::string(wholeError.c_str())});
  }
  // Without a syntax error the first document that fails its checks is named.
  m_ui.messages.clear();
  EXPECT_STREQ(ImportInvoices(WriteXml(one + between + badQuantity + between + one)).reason.c_str(),
               "'itemqty' should be numeric");
  // Several threads check a long file's documents: what is named is still what comes first in the
  // file, whichever thread finds it first.
  const std::string badDate =
      "<invoice><customer>Acme</customer><date>2024-02-30</date><items><item><itemcode>A</itemcode>"
      "<itemqty>1</itemqty><itemunitvalue>1</itemunitvalue></item></items></invoice>";
  const auto longFile = [&](std::vector<std::pair<int, std::string>> faults) {
    std::string xml;
    for (int i = 0; i < 2000; ++i) {
      std::string node = one;
      for (const auto& [at, fault] : faults)
        if (at == i) node = fault;
      xml += node + "\n";
    }
    return WriteXml(xml);
  };
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string>> faults;
    const char* reason;
  } longCases[] = {
      {"a bad quantity before a bad date", {{1500, badQuantity}, {1990, badDate}}, "'itemqty' should be numeric"},
      {"a bad date before a bad quantity", {{1500, badDate}, {1990, badQuantity}}, "wrong 'date' value"},
      // nullptr: as the whole file's loading words its syntax error
      {"a document failing early, a syntax error late", {{3, badDate}, {1999, "<invoice><customer>A</cust>"}}, nullptr},
  };
  for (const auto& c : longCases) {
    SCOPED_TRACE(c.name);
    const std::string path = longFile(c.faults);
    LShortString expected(c.reason ? c.reason : "");
    if (!c.reason) {
      LXmlElement whole;
      LBlockingWaitHandler wait;
      (void)LLoadXmlFile(whole, wait, path.c_str(), expected);
      ASSERT_FALSE(expected.IsEmpty());
    }
    const LXmlImportResult result = ImportInvoices(path);
    EXPECT_EQ(result.status, LXmlImportStatus::kRejected);
    EXPECT_STREQ(result.reason.c_str(), expected.c_str());
  }
  EXPECT_TRUE(Snapshot(m_business) == before);
  EXPECT_TRUE(m_ui.shown.empty());

  // The same pieces, sound, are recorded in file order, a step of documents at a time.
  std::string many;
  for (int i = 0; i < 70; ++i) many += (i % 3 == 1 ? inside : one) + between;
  LXmlImportResult result = ImportInvoices(WriteXml(many));
  ASSERT_EQ(result.status, LXmlImportStatus::kImported) << result.reason.c_str();
  ASSERT_EQ(result.numbers.Count(), 70u);
  EXPECT_EQ(m_ui.shown.front(), "invoice 10000");
  EXPECT_EQ(m_ui.shown.back(), "invoice 10069");
  EXPECT_EQ(Field("Invoices", "10001", "Customer"), "Acme");
  EXPECT_EQ(ExpectLedgerInvariants(), 140u);  // two lines each
}

// Files far larger than their documents need are refused in the memory of one document, reading
// no further than the fault: a node beyond 32 MB, a 10 GB file of nothing (sparse) after a start.
TEST_F(XmlImportTest, HugeFilesAreRefusedWithoutReadingThemWhole) {
  const std::string one =
      "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>1</itemqty>"
      "<itemunitvalue>1</itemunitvalue></item></items></invoice>\n";
  const std::string longNode = WriteXml(one + "<invoice><customer>" + std::string(33u << 20, 'A'), "long.xml");
  const std::string sparse = WriteXml(one + one, "sparse.xml");
  ASSERT_EQ(truncate(sparse.c_str(), 10ll << 30), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {longNode, "Ln 2, Col 1: A node of the file is longer than 32 MB"},
      {sparse, "Ln 3, Col 1: The file holds a NUL character, which XML does not allow"},
  };
  const auto before = Snapshot(m_business);
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    LXmlImportResult result = ImportInvoices(path);
    EXPECT_EQ(result.status, LXmlImportStatus::kRejected);
    EXPECT_STREQ(result.reason.c_str(), reason.c_str());
  }
  EXPECT_TRUE(m_ui.shown.empty());
  unlink(longNode.c_str());
  unlink(sparse.c_str());
  EXPECT_TRUE(Snapshot(m_business) == before);
}

// Files in the 8-bit encodings they declare, as iconv writes them, are stored as UTF-8.
TEST_F(XmlImportTest, DeclaredLatin1AndWindows1252FilesAreConverted) {
  AddCustomer("Zo\xc3\xab Caf\xc3\xa9", {{"Tax", "0"}});
  struct Case {
    const char* declared;
    const char* iconvName;
    std::string notes;
  };
  const std::vector<Case> cases = {
      {"ISO-8859-1", "ISO-8859-1", "\xc2\xbd price \xc3\xbf"},
      {"windows-1252", "WINDOWS-1252", "\xe2\x82\xac 5 \xe2\x80\x9cthanks\xe2\x80\x9d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    const std::string utf8 = WriteXml(std::string("<?xml version=\"1.0\" encoding=\"") + c.declared +
                                          "\"?>\n<invoice><customer>Zo\xc3\xab Caf\xc3\xa9</customer><notes>" + c.notes +
                                          "</notes><items><item><itemcode>Caf\xc3\xa9</itemcode><itemqty>1</itemqty>"
                                          "<itemunitvalue>2</itemunitvalue></item></items></invoice>\n",
                                      "utf8.xml");
    std::string converted;
    ASSERT_EQ(LTestRun({"iconv", "-f", "UTF-8", "-t", c.iconvName, utf8}, &converted), 0);
    ASSERT_EQ(converted.find("\xc3"), std::string::npos);  // no UTF-8 left
    LXmlImportResult result = ImportInvoices(WriteXml(converted, "latin.xml"));
    ASSERT_EQ(result.status, LXmlImportStatus::kImported) << result.reason.c_str();
    EXPECT_EQ(Field("Invoices", result.numbers[0], "Customer"), "Zo\xc3\xab Caf\xc3\xa9");
    EXPECT_EQ(Field("Invoices", result.numbers[0], "Notes"), c.notes);
    EXPECT_EQ(Field("Items", "Caf\xc3\xa9", "Value"), "0");
  }
}

TEST(XmlImportValuesTest, DatesFollowTheCalendar) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"2024-02-29", true},  {"2023-02-29", false}, {"2000-02-29", true},  {"1900-02-29", false},
      {"2024-2-9", false},   {"2024-04-31", false}, {"2024-12-31", true},  {"2024-13-01", false},
      {"2024-00-10", false}, {"2024-01-00", false}, {"0001-01-01", true},  {"2024/01/01", false},
      {" 2024-01-01", false}, {"2024-01-011", false}, {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidImportDate(text), valid) << text;
  EXPECT_FALSE(IsValidImportDate(nullptr));
}

TEST(XmlImportValuesTest, UnitValuesAreConvertedExactly) {
  constexpr LImportAmount kOk = LImportAmount::kOk, kNaN = LImportAmount::kNotANumber,
                          kRange = LImportAmount::kOutOfRange;
  struct Case {
    const char* text;
    int digits;
    LImportAmount result;
    int64_t amount;
  };
  const Case cases[] = {
      {"19.99", 2, kOk, 1999},  {"19.999", 2, kOk, 1999},  {"-5", 2, kOk, -500},  {" +0.5\n", 2, kOk, 50},
      {".25", 2, kOk, 25},      {"7.", 2, kOk, 700},       {"19.99", 0, kOk, 19}, {"1.2345", 3, kOk, 1234},
      {"0.1", 2, kOk, 10},      {"100000000000", 2, kOk, 10000000000000},        {"-100000000000", 2, kOk, -10000000000000},
      {"0000000000000000000000001", 2, kOk, 100},        {"100000000000.01", 2, kRange, 0},
      {"99999999999999999999999", 2, kRange, 0},         {"1e3", 2, kNaN, 0},   {"1,000", 2, kNaN, 0},
      {"..5", 2, kNaN, 0},      {"--5", 2, kNaN, 0},       {"", 2, kNaN, 0},      {"-", 2, kNaN, 0},
      {".", 2, kNaN, 0},        {"1 2", 2, kNaN, 0},       {"12abc", 2, kNaN, 0},
  };
  for (const Case& c : cases) {
    int64_t amount = 0;
    EXPECT_EQ(LParseImportAmount(c.text, c.digits, &amount), c.result) << c.text;
    if (c.result == kOk) {
      EXPECT_EQ(amount, c.amount) << c.text;
    }
  }
}

}  // namespace

namespace {

// The command line: the real program imports into the default business and answers the outcome.
// The default business (the Shared folder of the test's private HOME) with a customer and the
// accounts a posting needs; the ledger checks run over it.
class XmlImportCommandTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    ASSERT_TRUE(m_profile.IsOpen());
    m_ownBusiness = m_business;
    m_business = m_profile.DataFolder();  // the ledger checks take this folder
    AddAccount("1210", "Accounts Receivable", 1);
    AddAccount("4110", "Sales", 4);
    LDataRecord customer;
    customer.Bind(m_profile.m_customers->Folder(), "Acme");
    customer.SetString("Balance", "0");
    ASSERT_TRUE(customer.Commit());
    m_program = LTestHelperPath("../app/quillmere");
    ASSERT_TRUE(LTestExists(m_program)) << "the quillmere program is built with the tests";
  }
  // Empties the default business again (its further businesses and the log stay), so the tests
  // that follow in this process find it as it was.
  void TearDown() override {
    if (DIR* dir = opendir(m_business.c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "MultiBus" && name != "Logs") LTestRemoveTree(m_business + "/" + name);
      }
      closedir(dir);
    }
    m_business = m_ownBusiness;
    LLedgerTest::TearDown();
  }
  LProfile m_profile;  // the default business
  std::string m_program;
  std::string m_ownBusiness;
};

TEST_F(XmlImportCommandTest, TheProgramAnswersTheOutcomeAndExitsNonZeroOnFailure) {
  const std::string& program = m_program;
  LProfile& profile = m_profile;
  const std::string good = PathOf("good.xml");
  LTestWriteFile(good,
                 "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>2</itemqty>"
                 "<itemunitvalue>3</itemunitvalue></item></items></invoice>");
  const std::string bad = PathOf("bad.xml");
  LTestWriteFile(bad, "<invoice><customer>Acme\nCorp</customer><items/></invoice>");

  std::string out;
  EXPECT_EQ(LTestRun({program, "--createinvoice", good}, &out), 0);
  EXPECT_EQ(out, "OK\n");
  LDataRecord invoice;
  ASSERT_TRUE(invoice.Load(profile.m_invoices->Folder(), "10000"));
  EXPECT_EQ(invoice.GetInt64("Total", 0), 600);

  const auto before = Snapshot(profile.DataFolder());
  EXPECT_EQ(LTestRun({program, "--createinvoice", bad}, &out), 1);
  EXPECT_EQ(out, "ERROR: Invoice Import Error: unknown customer 'Acme Corp'\n");
  EXPECT_EQ(LTestRun({program, "--createorder", good}, &out), 1);
  EXPECT_EQ(out, "ERROR: Order Import Error: the file should hold <order> elements, but its top element is "
                 "<invoice>\n");
  EXPECT_EQ(LTestRun({program, "--createinvoice"}, &out), 2);
  EXPECT_EQ(out, "ERROR: usage: --createinvoice PATH\n");
  // The log may grow; the business may not.
  auto withoutLogs = [](std::map<std::string, std::string> files) {
    std::erase_if(files, [](const auto& entry) { return entry.first.rfind("/Logs", 0) == 0; });
    return files;
  };
  EXPECT_TRUE(withoutLogs(Snapshot(profile.DataFolder())) == withoutLogs(before));
}

// Two programs importing into one business at once: every invoice gets its own number and its
// own posting, and the books balance.
TEST_F(XmlImportCommandTest, TwoProgramsImportingAtOnceRecordAndPostEveryInvoiceOnce) {
  std::string xml;
  for (int i = 1; i <= 5; ++i) {
    xml += "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>" + std::to_string(i) +
           "</itemqty><itemunitvalue>1</itemunitvalue></item></items></invoice>\n";
  }
  const std::string path = PathOf("five.xml");
  LTestWriteFile(path, xml);
  std::string out[2];
  int status[2] = {-1, -1};
  {
    std::thread first([&] { status[0] = LTestRun({m_program, "--createinvoice", path}, &out[0]); });
    std::thread second([&] { status[1] = LTestRun({m_program, "--createinvoice", path}, &out[1]); });
    first.join();
    second.join();
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(status[i], 0);
    EXPECT_EQ(out[i], "OK\n");
  }
  std::set<std::string> references;
  int64_t totals = 0;
  for (int n = 10000; n < 10010; ++n) {
    LDataRecord invoice;
    ASSERT_TRUE(invoice.Load(m_profile.m_invoices->Folder(), std::to_string(n).c_str())) << n;
    LShortString reference;
    invoice.GetString("JournalTxnRef", "", reference);
    references.insert(reference.c_str());
    totals += invoice.GetInt64("Total", 0);
  }
  EXPECT_FALSE(LRecordExists(m_profile.m_invoices->Folder(), "10010"));
  EXPECT_EQ(references.size(), 10u);
  EXPECT_EQ(totals, 2 * (100 + 200 + 300 + 400 + 500));
  LDataRecord customer;
  ASSERT_TRUE(customer.Load(m_profile.m_customers->Folder(), "Acme"));
  EXPECT_EQ(customer.GetInt64("Balance", 0), totals);
  EXPECT_EQ(this->LLedgerTest::Field("1210", "TotalBalance"), totals);
  EXPECT_EQ(ExpectLedgerInvariants(), 20u);
}

}  // namespace

// The import and the invoice window's road record one invoice alike: every field the import
// writes holds the same value on an invoice recorded from the same data as plain values (the
// window writes more fields, which the import leaves to their defaults).
TEST_F(XmlImportTest, AnImportedInvoiceEqualsOneRecordedFromPlainValues) {
  LXmlImportResult result = ImportInvoices(WriteXml(
      "<invoice><customer>Acme</customer><date>2026-12-01</date><taxrate>0</taxrate><customerpo>PO 9</customerpo>"
      "<items><item><itemcode>STOCKED</itemcode><itemdescription>Kept</itemdescription><itemqty>2</itemqty>"
      "<itemunitvalue>7.00</itemunitvalue></item><item><itemcode></itemcode><itemdescription>Fee</itemdescription>"
      "<itemqty>1</itemqty><itemunitvalue>-1.50</itemunitvalue></item></items></invoice>"));
  ASSERT_EQ(result.status, LXmlImportStatus::kImported);
  LInvoiceValues values;
  ASSERT_TRUE(LoadInvoiceValues(m_profile, result.numbers[0], values));
  values.newDocument = true;
  values.number.Clear();
  values.useNextNumber = true;
  LInvoiceResult again;
  const LOperationOutcome outcome = RecordInvoice(m_profile, values, LAnswers(), again);
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  LInvoiceRecord imported, recorded;
  ASSERT_TRUE(imported.Load(m_profile.m_invoices->Folder(), result.numbers[0]));
  ASSERT_TRUE(recorded.Load(m_profile.m_invoices->Folder(), again.number.c_str()));
  int compared = 0;
  for (const LDataField* field = imported.FirstField(); field; field = field->m_next) {
    if (!field->IsLive() || strcmp(field->m_name, "JournalTxnRef") == 0) continue;  // each has its own
    LLongString value;
    recorded.GetLongString(field->m_name, "<missing>", value);
    EXPECT_STREQ(value.c_str(), field->m_value.c_str()) << field->m_name;
    ++compared;
  }
  EXPECT_GE(compared, 20);
  // Each line keeps the rate it was charged and its tax, as the window's invoices do, so that the
  // window has them to show and nothing to ask about.
  for (const char* field : {"Item1TaxRate", "Item1TaxName", "Item1VATAmount", "Item2TaxRate", "Item2TaxName",
                            "Item2VATPercentage", "DefaultTaxRate"})
    EXPECT_NE(Field("Invoices", result.numbers[0], field), "<none>") << field;
  // Both transactions have the same lines.
  auto posted = [&](const LInvoiceRecord& invoice) {
    LShortString reference;
    invoice.GetString("JournalTxnRef", "", reference);
    std::map<std::string, int64_t> sums;
    LLedgerReader reader;
    for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next()) {
      if (reader.Line().reference == reference) sums[reader.Line().account.c_str()] += reader.Line().amount;
    }
    return sums;
  };
  EXPECT_EQ(posted(imported), posted(recorded));
  EXPECT_FALSE(posted(imported).empty());
}

// Each imported line keeps its own rate: 0 is no tax (not the business's default), lines of
// different rates make separate taxes, and a rate the business has goes to that rate's account.
// The journal tool reads the posted books back to the same sums.
TEST_F(XmlImportTest, EachLineIsTaxedAtItsOwnRate) {
  AddAccount("2302", "Reduced Tax Collected", 2);
  WriteMisc(m_business, "Tax",
            "TaxSystem=2&DefaultRate=1&TaxName1=VAT&TaxRate1=23.000000%2F0.000000%2F0"
            "&TaxName2=Reduced&TaxRate2=4.000000%2F0.000000%2F0&TaxAccountPayable2=Reduced%20Tax%20Collected");
  auto item = [](const char* rate) {
    std::string text = "<item><itemcode></itemcode><itemqty>1</itemqty>";
    if (rate) text += std::string("<itemtaxrate>") + rate + "</itemtaxrate>";
    return text + "<itemunitvalue>100.00</itemunitvalue></item>";
  };
  auto invoice = [](const std::string& items) {
    return "<invoice><customer>Acme</customer><taxrate>0</taxrate><items>" + items + "</items></invoice>";
  };
  const LXmlImportResult result = ImportInvoices(
      WriteXml(invoice(item("0")) + invoice(item("1") + item("4")) + invoice(item(nullptr)) +
               invoice(item("0") + item(nullptr))));
  ASSERT_EQ(result.status, LXmlImportStatus::kImported) << result.reason.c_str();
  ASSERT_EQ(result.numbers.Count(), 4u);
  const struct {
    const char* total;
    std::vector<std::pair<std::string, std::string>> taxes;  // name, amount
  } expected[] = {
      {"10000", {}},
      {"20500", {{"1%", "100"}, {"Reduced", "400"}}},
      {"12300", {{"VAT", "2300"}}},
      {"22300", {{"VAT", "2300"}}},
  };
  for (size_t i = 0; i < 4; ++i) {
    const char* n = result.numbers[i];
    SCOPED_TRACE(n);
    EXPECT_EQ(Field("Invoices", n, "Total"), expected[i].total);
    std::vector<std::pair<std::string, std::string>> taxes;
    const int count = std::stoi(Field("Invoices", n, "TaxAmountCount"));
    for (int d = 1; d <= count; ++d) {
      const std::string amount = Field("Invoices", n, ("TaxAmount" + std::to_string(d)).c_str());
      if (amount != "0") taxes.emplace_back(Field("Invoices", n, ("TaxAmountName" + std::to_string(d)).c_str()), amount);
    }
    EXPECT_EQ(taxes, expected[i].taxes);
  }
  EXPECT_EQ(this->LLedgerTest::Field("2301", "TotalBalance"), -(100 + 2300 + 2300));
  EXPECT_EQ(this->LLedgerTest::Field("2302", "TotalBalance"), -400);

  if (access("/usr/bin/hledger", X_OK) != 0) GTEST_SKIP() << "hledger is not installed";
  std::map<std::string, int64_t> oracle;
  ASSERT_TRUE(OracleBalances(oracle));
  EXPECT_EQ(oracle["1210"], 10000 + 20500 + 12300 + 22300);
  EXPECT_EQ(oracle["2301"], -4700);
  EXPECT_EQ(oracle["2302"], -400);
}
