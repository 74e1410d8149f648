// The purchase lists, accounts payable, cash transaction, cheque list and journal entry pages
// served by the real `quillmere -service`, played by headless Chromium (through playwright-core),
// while a second process records journal entries, cheque payments and bills into the same books
// through the same operations. Afterwards nothing of either is lost: every reference is one whole
// transaction, the bill carries the tax of its rows and keeps them when opened and recorded again,
// every supplier owes what its bills come to, the cheque is void and balanced out, the edited
// journal entry holds its new lines, and the independent journal tool agrees with the accounts.
// Screenshots are kept.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_entry.h"
#include "business/ledger/ledger_reader.h"
#include "business/setup/new_business.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/contacts/rent_bill.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class LedgerBrowserTest : public LServiceBrowserTest {
 protected:
  static void SetMisc(LProfile& profile, const char* record, std::initializer_list<std::pair<const char*, const char*>> fields) {
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(profile, misc));
    LDataRecord stored;
    stored.Get(misc.c_str(), record);
    for (const auto& [name, value] : fields) stored.SetString(name, value);
    ASSERT_TRUE(stored.Commit());
  }
  static std::string Table(LProfile& profile, const char* name) {
    LShortString folder;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(folder, name));
    return folder.c_str();
  }
};

TEST_F(LedgerBrowserTest, ChromiumRecordsBillsChequesReceiptsAndJournalEntriesWhileAnotherProcessRecordsToo) {
  AddWebUser("user@example.com", kLPrivUser);
  AddWebUser("viewer@example.com", kLPrivViewer);
  LInstallBusinessSetUp();
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type, cash] :
         {std::tuple{"1110", "Bank", 1, true}, {"2110", "Accounts Payable", 2, false}, {"2150", "GST Paid", 2, false},
          {"4110", "Sales", 4, false}, {"6110", "Rent", 5, false}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, cash);
    SetMisc(profile, kMiscOptions,
            {{"DefAccount7Number", "2110"}, {"DefAccount6Number", "2150"}, {"TrackTaxPaid", "1"},
             {"LastAccountPayment", "Bank"}, {"LastAccountReceipt", "Bank"}});
    SetMisc(profile, kMiscTax, {{"TaxSystem", "1"}, {"TaxName1", "GST"}, {"TaxRate1", "10"}, {"DefaultRate", "1"}});
    for (const char* name : {"Acme", "Cole", "Dale"}) {
      LDataRecord supplier;
      supplier.CreateIn(profile.m_suppliers->Folder());
      supplier.SetString("Name", name);
      ASSERT_TRUE(supplier.Commit());
    }
    LTestRecordRentBill(profile, "Acme", "80.00", "2026-02-01", "set-up");
    LTestRecordRentBill(profile, "Cole", "50.00", "2026-02-03", "set-up");
  }

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  // The second process records ten journal entries, ten cheques and ten bills of Dale while the
  // browser works.
  LTestChild writer;
  const std::string program = m_program;
  m_program = LTestHelperPath("ledger_entry_writer");
  Start(writer, {"record", shared, "10", "Dale"});
  m_program = program;
  LTestWriteFile(shared + "/go", "");
  const std::string today = Today();
  LShortString longAgo;
  LFormatDate(time(nullptr) - 2 * 366 * 86400, longAgo);
  const std::string seen = RunBrowser("ledger.mjs", base, {today, longAgo.c_str()});
  EXPECT_EQ(writer.Wait(120000), 0) << writer.text;
  for (const std::string& expected : {
           std::string("\"scriptErrors\":[]"),
           std::string("\"orderList\":{\"url\":\"?type=all&filterperiod=0"),
           std::string("\"billList\":2"),
           std::string("\"coleBills\":[\"2026-02-03"),
           std::string("\"billUnapplied\":\"Amount not yet applied to an account (out of balance): $220.00\""),
           std::string("\"firstRow\":\"$200.00\""),
           std::string("\"secondRow\":\"$100.00\""),
           std::string("\"billBalanced\":\"\""),
           std::string("\"billTax\":\"GST: $20.00\""),
           std::string("\"bill\":\"recorded\""),
           std::string("\"billOpened\":{\"amount\":\"$220.00\",\"rows\":[\"6110 - Expense - Rent|$100.00|GST|DR\","
                       "\"6110 - Expense - Rent|$100.00|GST|DR\"],\"tax\":\"GST: $20.00\",\"balance\":\"\"}"),
           std::string("\"billEdit\":\"recorded\""),
           std::string("\"chequeRow\":\"$50.00\""),
           std::string("\"chequeBalanced\":\"\""),
           std::string("\"cheque\":\"recorded\""),
           std::string("\"receiptRow\":[\"$30.00\",\"CR\"]"),
           std::string("\"receipt\":\"recorded\""),
           std::string("\"voidQuestion\":\"Are you sure you want to void the selected check ?\""),
           std::string("\"journalBalanced\":\"\""),
           std::string("\"journal\":\"recorded\""),
           std::string("\"journalOpened\":[\"$40.00\",\"$40.00\"]"),
           std::string("\"journalUnbalanced\":\"Amount not yet applied to an account (out of balance): $5.00\""),
           std::string("\"journalRefused\":\"You can only record a balanced transaction."),
           std::string("\"oldDateButtons\":[\"Record\",\"Cancel\"]"),
           std::string("\"oldDateCancelled\":{\"left\":0,\"page\":\"/journalentry\"}"),
           std::string("\"journalEdited\":\"recorded\""),
           std::string("\"viewerJournal\":{\"add\":0,\"recordDisabled\":true}"),
           std::string("\"viewerVoids\":0"),
           std::string("\"viewerBillDeletes\":0"),
           std::string("\"viewerPost\":403"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  EXPECT_NE(seen.find(" Acme Void\""), std::string::npos) << "the web cheque is void\n" << seen;

  // Forgeries with curl in the clerk's session: a link to the recording action, a submission from
  // another site, one without the form token, and an unbalanced one with it; none records.
  const auto valueAfter = [&](const std::string& key) {
    const size_t at = seen.find("\"" + key + "\":\"");
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size() + 4;
    return seen.substr(from, seen.find('"', from) - from);
  };
  const std::string cookie = "Cookie: " + valueAfter("cookie"), token = valueAfter("token");
  ASSERT_FALSE(token.empty()) << seen;
  const std::string entry = "date=" + today + "&newtxnref=FORGED&journal=General&descr=x&count=2&acc0=6110&am0=9.00"
                            "&crdr0=1&acc1=1110&am1=8.00&crdr1=-1";
  const auto curl = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", cookie};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string out;
    LTestRun(argv, &out);
    return out;
  };
  EXPECT_EQ(curl({base + "/rectranj?" + entry + "&csrftoken=" + token}), "403") << "a GET";
  EXPECT_EQ(curl({"-H", "Origin: http://evil.example", "--data", entry + "&csrftoken=" + token, base + "/rectranj"}), "403");
  EXPECT_EQ(curl({"-H", "Origin: " + base, "--data", entry, base + "/rectranj"}), "403") << "no token";
  std::string unbalanced;
  LTestRun({"curl", "-s", "-H", cookie, "-H", "Origin: " + base, "--data", entry + "&csrftoken=" + token,
            base + "/rectranj"},
           &unbalanced);
  EXPECT_NE(unbalanced.find("You can only record a balanced transaction."), std::string::npos) << unbalanced;
  std::string forgedBill;
  LTestRun({"curl", "-s", "-H", cookie, "-H", "Origin: " + base, "--data",
            "1001=" + today + "&1016=" + today + "&1012=0%24Acme&1002=0%24Accounts+Payable&1005=x&1003=50.00"
            "&1009=&donotpocess=0&rowscount=1&2001=0%246110&2002=10.00&2003=1%24None&2004=1%24DR&submit=Record"
            "&csrftoken=" + token,
            base + "/accpayable"},
           &forgedBill);
  EXPECT_NE(forgedBill.find("You can only record a balanced transaction."), std::string::npos) << forgedBill;

  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  // Every reference is one whole transaction; the browser's and the writer's are all there.
  std::map<std::string, int> lines;
  std::map<std::string, int64_t> sums;
  std::map<std::string, int64_t> web;  // the web user's lines per reference, as "account" sums
  LLedgerReader reader;
  for (bool more = reader.Open(profile.DataFolder(), "", ""); more; more = reader.Next()) {
    const std::string reference = reader.Line().reference.c_str();
    ++lines[reference];
    sums[reference] += reader.Line().amount;
    const char* user = reader.Line().extras.FindValue("UserName");
    if (user && std::string(user) == "user@example.com") web[reference + " " + reader.Line().account.c_str()] += reader.Line().amount;
  }
  for (const auto& [reference, sum] : sums) EXPECT_EQ(sum, 0) << reference;
  EXPECT_EQ(lines.count("FORGED"), 0u);
  EXPECT_EQ(lines["WEB-1"], 2);
  EXPECT_EQ(web["WEB-1 6110"], 4500);
  EXPECT_EQ(web["WEB-1 1110"], -4500);
  size_t writerEntries = 0;
  for (const auto& [reference, count] : lines)
    if (reference.rfind("GJ", 0) == 0 && count == 2) ++writerEntries;
  EXPECT_GE(writerEntries, 10u) << "the second process's entries and the void";
  // The browser's bill, recorded and then recorded again as it opened, keeps its two rows and their
  // tax, posted once; Dale's ten bills of the second process are all there; every supplier owes
  // what its bills come to.
  std::string webBill;
  size_t daleBills = 0, billCount = 0;
  std::map<std::string, int64_t> owed;
  const std::string billsFolder = Table(profile, "Bills"), checksFolder = Table(profile, "Checks");
  LDataTableScan bills(billsFolder.c_str());
  for (bool more = bills.Record().IsBound(); more; more = bills.Next(), ++billCount) {
    const LDataRecord& bill = bills.Record();
    LShortString supplier;
    bill.GetString("Supplier", "", supplier);
    owed[supplier.c_str()] += bill.GetInt64("Total", 0);
    if (supplier == "Dale") {
      ++daleBills;
      EXPECT_EQ(bill.GetInt64("Total", 0), 1620) << bill.Key();
      EXPECT_EQ(bill.GetInt64("TaxAmount1", 0), 120) << bill.Key();
    }
    if (bill.GetInt64("Total", 0) != 22000) continue;
    EXPECT_TRUE(webBill.empty()) << "one bill of 220.00: " << webBill << " and " << bill.Key();
    webBill = bill.Key();
    EXPECT_EQ(bill.GetInt64("TaxAmount1", 0), 2000);
    EXPECT_EQ(bill.GetInt("ItemCount", 0), 2);
    for (const char* field : {"Item1UnitValue", "Item2UnitValue"}) EXPECT_EQ(bill.GetInt64(field, 0), 10000) << field;
  }
  EXPECT_EQ(daleBills, 10u);
  EXPECT_EQ(billCount, 13u) << "the two of the set-up, the browser's and Dale's ten; the forged one is refused";
  ASSERT_FALSE(webBill.empty());
  EXPECT_EQ(lines[webBill], 4) << "the edit replaced the bill's transaction";
  EXPECT_EQ(web[webBill + " 2110"], -22000);
  EXPECT_EQ(web[webBill + " 6110"], 20000);
  EXPECT_EQ(web[webBill + " 2150"], 2000);
  LDataTableScan suppliers(profile.m_suppliers->Folder());
  for (bool more = suppliers.Record().IsBound(); more; more = suppliers.Next()) {
    LShortString name;
    suppliers.Record().GetString("Name", "", name);
    EXPECT_EQ(suppliers.Record().GetInt64("Balance", 0), owed[name.c_str()]) << name.c_str();
  }
  EXPECT_EQ(owed["Acme"], 30000);
  // The web cheque is void.
  size_t cheques = 0, voided = 0;
  LDataTableScan checks(checksFolder.c_str());
  for (bool more = checks.Record().IsBound(); more; more = checks.Next(), ++cheques)
    if (checks.Record().GetInt("Status", 0) == 2) ++voided;
  EXPECT_EQ(cheques, 11u) << "ten of the second process and the browser's";
  EXPECT_EQ(voided, 1u);
  ExpectBooksAgree(profile);
}

}  // namespace
