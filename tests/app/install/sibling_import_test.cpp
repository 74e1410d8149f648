// The import from the sibling invoicing product beside a further business: the tables replaced
// from a checked copy with the old ones kept, everything else untouched, the web user accounts,
// the adaptations, and opening balances that hledger finds balanced.
#include "app/install/sibling_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <map>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/support/temp_folder.h"
#include "web/users/web_accounts.h"

namespace {

// Every file below folder with its bytes, for "nothing changed" checks.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  // The program log is written meanwhile; everything else must stay as it was.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename().string().find("Quillmere Log") == std::string::npos)
      files[entry.path().string().substr(folder.size())] = LTestReadFile(entry.path());
  return files;
}

class SiblingImportTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    // The default business is the Shared data folder of the test's HOME.
    LShortString shared, program;
    ASSERT_TRUE(LGetSharedFolder(shared));
    ASSERT_TRUE(LGetAppSupportFolder(program));
    m_shared = shared.c_str();
    m_program = program.c_str();
    m_sibling = PathOf("Tessivane/Shared");
    std::filesystem::create_directories(m_sibling);
    std::filesystem::create_directories(m_shared + "/Logs");
    std::filesystem::create_directories(m_sibling + "/Web");
    // This system's default business, a further business, web users and logs.
    Put(m_shared, "Customers", "Old Customer", {{"Balance", "0"}});
    Put(m_shared, "Accounts", "1010", {{"Description", "Old Checking"}, {"Type", "1"}});
    Put(m_shared, "Ledger", "2020-01-01", {{"Note", "old"}});
    Put(m_shared + "/MultiBus/1", "Customers", "Other", {{"Balance", "150"}});
    Put(m_shared + "/MultiBus/1", "Misc", "Company", {{"Name", "Other Books"}});
    ASSERT_TRUE(LHashWebPassword("correct horse battery", &m_hashed));
    Put(m_shared, "WebAccounts", "ann@example.com", {{"Password", m_hashed.c_str()}, {"Enabled", "1"}});
    LTestWriteFile(m_shared + "/Logs/quillmere.log", "a log line\n");
    LTestWriteFile(m_shared + "/settings.txt", "kept\n");

    // The sibling's data.
    Put(m_sibling, "Misc", "Company", {{"Name", "Sibling Ltd"}});
    Put(m_sibling, "Misc", "Tax", {{"TaxSystem", "1"}, {"TaxRate1", "10.000000/0.000000/0"}, {"TaxInclusive", "0"}});
    Put(m_sibling, "Customers", "Acme",
        {{"Address", "1 Main St"}, {"City", "Springfield"}, {"State", "IL"}, {"ZIPCode", "62701"}, {"FullAddress", "stale"}});
    Put(m_sibling, "Items", "A", {{"PLAccount", "Consulting"}});
    Put(m_sibling, "SalesPerson", "7", {{"Name", "Pat Smith"}, {"Rate", "5"}});
    Put(m_sibling, "SalesPerson", "8", {{"Rate", "6"}});
    // Invoice 1: A 2 x 10.00 less 10 %, an unknown item of 5.00, tax 1.80: total 24.80.
    Put(m_sibling, "Invoices", "10000",
        {{"ItemCount", "2"}, {"Item1Code", "A"}, {"Item1Qty", "2"}, {"Item1UnitValue", "1000"}, {"Item1Discount", "10"},
         {"Item2Code", "Ghost"}, {"Item2Qty", "1"}, {"Item2UnitValue", "500"}, {"TaxAmount1", "180"}, {"Total", "2480"}});
    // Invoice 2: only an unknown item: the receivable alone, balanced by the balancing account.
    Put(m_sibling, "Invoices", "10001", {{"ItemCount", "1"}, {"Item1Code", "Ghost"}, {"Item1Qty", "1"},
                                          {"Item1UnitValue", "300"}, {"Total", "300"}});
    Put(m_sibling, "CreditNotes", "1", {{"ItemCount", "1"}, {"Item1Code", "A"}, {"Item1Qty", "1"},
                                         {"Item1UnitValue", "1000"}, {"Total", "1000"}});
    Put(m_sibling, "Payments", "1", {{"Amount", "2000"}, {"DepositAccount", "Checking Account"}});
    // Its web users: one hashed, one plain, one whose address has an account here already.
    Put(m_sibling, "Accounts", "bob@example.com", {{"Password", m_hashed.c_str()}, {"Enabled", "1"}});
    Put(m_sibling, "Accounts", "eve@example.com", {{"Password", "5f4dcc3b5aa765d61d8327deb882cf99"}, {"Enabled", "1"}});
    Put(m_sibling, "Accounts", "ann@example.com", {{"Password", "theirs"}, {"Enabled", "1"}});
    LTestWriteFile(m_sibling + "/Web/s.css", "their style");
    LTestWriteFile(m_sibling + "/settings.txt", "theirs\n");
    LTestWriteFile(PathOf("outside.txt"), "private");
    ASSERT_EQ(symlink(PathOf("outside.txt").c_str(), (m_sibling + "/Customers/Link.dat").c_str()), 0);
  }
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Put(const std::string& folder, const char* table, const char* key,
                  const std::vector<std::pair<const char*, const char*>>& fields) {
    std::filesystem::create_directories(folder);
    LShortString path;
    ASSERT_TRUE(LOpenTable(path, folder.c_str(), table, "ID"));
    LDataRecord record;
    record.Bind(path.c_str(), key);
    for (const auto& [name, value] : fields) record.SetString(name, value);
    ASSERT_TRUE(record.Commit()) << folder << "/" << table << "/" << key;
  }
  static std::string Field(const std::string& folder, const char* table, const char* key, const char* field) {
    LShortString path, value;
    if (!LOpenTable(path, folder.c_str(), table, "ID")) return "?";
    LDataRecord record;
    if (!LRecordExists(path.c_str(), key)) return "(none)";
    record.Get(path.c_str(), key);
    record.GetString(field, "", value);
    return value.c_str();
  }
  std::string m_shared, m_program, m_sibling;
  LShortString m_hashed;
};

TEST_F(SiblingImportTest, TheTablesAreReplacedBesideTheOtherBusinessAndTheBalancesSumToZero) {
  const auto otherBusiness = Snapshot(m_shared + "/MultiBus");
  const std::string log = m_shared + "/Logs/quillmere.log";
  LSiblingImportResult result = CopyFolderExceptWeb(nullptr, m_sibling.c_str(), m_shared.c_str());
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.entriesPassedOver, 1) << "the link";
  EXPECT_EQ(Snapshot(m_shared + "/MultiBus"), otherBusiness);
  EXPECT_EQ(LTestReadFile(log), "a log line\n");
  EXPECT_EQ(LTestReadFile(m_shared + "/settings.txt"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(m_shared + "/Web/s.css"));
  EXPECT_FALSE(std::filesystem::exists(m_shared + "/Customers/Link.dat"));
  EXPECT_FALSE(std::filesystem::exists(m_shared + "/Ledger")) << "a table the sibling lacks goes too";
  // The old tables are kept whole in the dated folder beside Shared.
  ASSERT_EQ(result.backupFolder.rfind(m_program + "/Tessivane Import Backup ", 0), 0u) << result.backupFolder;
  EXPECT_EQ(Field(result.backupFolder, "Customers", "Old Customer", "Balance"), "0");
  EXPECT_EQ(Field(result.backupFolder, "Ledger", "2020-01-01", "Note"), "old");
  EXPECT_EQ(Field(m_shared, "Customers", "Old Customer", "Balance"), "(none)");
  // Web users: the address here keeps its account, the plain password's account is disabled.
  EXPECT_EQ(result.webAccountsAdded, 2);
  EXPECT_EQ(result.webAccountsDisabled, 1);
  EXPECT_EQ(result.webAccountsKept, 1);
  EXPECT_EQ(Field(m_shared, kLWebAccountsTable, "ann@example.com", "Password"), m_hashed.c_str());
  EXPECT_EQ(Field(m_shared, kLWebAccountsTable, "bob@example.com", "Enabled"), "1");
  EXPECT_EQ(Field(m_shared, kLWebAccountsTable, "eve@example.com", "Enabled"), "0");
  EXPECT_EQ(Field(m_shared, "Accounts", "bob@example.com", "Password"), "(none)") << "web users are no chart";

  LProfile profile;
  ASSERT_TRUE(profile.Open(m_shared.c_str()));
  EXPECT_TRUE(LAdaptSiblingRecords(profile));
  EXPECT_EQ(Field(m_shared, "Items", "A", "PLAccount"), "General Sales");
  EXPECT_EQ(Field(m_shared, "SalesPerson", "Pat Smith", "Rate"), "5");
  EXPECT_EQ(Field(m_shared, "SalesPerson", "Pat Smith", "Name"), "");
  EXPECT_EQ(Field(m_shared, "SalesPerson", "7", "Rate"), "(none)");
  EXPECT_EQ(Field(m_shared, "SalesPerson", "8", "Rate"), "6");
  EXPECT_EQ(Field(m_shared, "Customers", "Acme", "FullAddress"), "1 Main St\r\nSpringfield, IL, 62701");

  EXPECT_TRUE(LSiblingHasInvoicesOrPayments(profile));
  int unknown = -1;
  ASSERT_TRUE(LCreateSiblingChart(profile, true, &unknown));
  // The opening balances as an hledger journal: hledger refuses a transaction that does not
  // balance, and reports each account's balance.
  std::string journal = "2024-01-01 Opening balances\n";
  std::map<std::string, int64_t> balances;
  LShortString accounts;
  ASSERT_TRUE(LOpenTable(accounts, m_shared.c_str(), "Accounts", "ID"));
  for (LDataTableScan scan(accounts.c_str()); scan.Record().IsBound(); scan.Next()) {
    const int64_t opening = scan.Record().GetInt64("OpeningBalance", 0);
    EXPECT_EQ(scan.Record().GetInt64("TotalBalance", 0), opening) << scan.Record().Key();
    if (opening == 0) continue;
    LShortString description;
    scan.Record().GetString("Description", "", description);
    balances[description.c_str()] = opening;
    char amount[64];
    snprintf(amount, sizeof amount, "%s%lld.%02lld", opening < 0 ? "-" : "", static_cast<long long>(std::llabs(opening) / 100),
             static_cast<long long>(std::llabs(opening) % 100));
    journal += "    " + std::string(description.c_str()) + "  " + amount + "\n";
  }
  LTestWriteFile(PathOf("opening.journal"), journal);
  std::string out;
  ASSERT_EQ(LTestRun({"hledger", "-f", PathOf("opening.journal"), "balance", "--flat", "--no-elide", "-O", "csv"}, &out), 0)
      << out << journal;
  EXPECT_NE(out.find("\"Accounts Receivable\",\"-2.20\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"General Sales\",\"-13.00\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"Checking Account\",\"20.00\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"total\",\"0\""), std::string::npos) << out;
  EXPECT_EQ(balances["Accounts Receivable"], -220);
}

// A damaged record, or a source that is no folder, changes nothing at all.
TEST_F(SiblingImportTest, ADamagedRecordOrAMissingFolderChangesNothing) {
  const auto before = Snapshot(m_program);
  const auto programFolders = Names(m_program), sharedFolders = Names(m_shared);
  LTestWriteFile(m_sibling + "/Invoices/10002.dat", std::string("Total=1\n\0broken", 15));
  LSiblingImportResult result = CopyFolderExceptWeb(nullptr, m_sibling.c_str(), m_shared.c_str());
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.error.find("10002.dat is damaged; nothing was imported."), std::string::npos) << result.error;
  EXPECT_EQ(Snapshot(m_program), before);
  EXPECT_EQ(Names(m_program), programFolders) << "no dated folder";
  EXPECT_EQ(Names(m_shared), sharedFolders) << "no staging folder";

  result = CopyFolderExceptWeb(nullptr, PathOf("nowhere").c_str(), m_shared.c_str());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.error, "The folder " + PathOf("nowhere") + " is not a data folder of Tessivane.");
  for (const std::string& own : {m_program, m_shared, m_shared + "/Customers"}) {
    result = CopyFolderExceptWeb(nullptr, own.c_str(), m_shared.c_str());
    EXPECT_EQ(result.status, 2) << own;
    EXPECT_NE(result.error.find("holds this program's own data"), std::string::npos) << result.error;
  }
  EXPECT_EQ(Snapshot(m_program), before);
}

}  // namespace
