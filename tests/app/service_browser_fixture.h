#pragma once
// The fixture of the browser tests that play a user against the real `quillmere -service`: the
// Shared data folder named "Main Books" without web accounts, web users whose last business it is,
// the service started on a free port and stopped at the end, the browser script run with its
// screenshots kept (QM_SCREENSHOT_DIR, else the test's folder), and the check that the books keep
// the ledger invariants and agree with the independent journal tool.

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/app/program_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/web/users/account_data.h"
#include "web/users/web_accounts.h"

class LServiceBrowserTest : public LProgramTest {
 protected:
  void SetUp() override {
    LProgramTest::SetUp();
    LShortString folder;
    ASSERT_TRUE(LGetSharedFolder(folder));
    shared = folder.c_str();
    LTestRemoveTree(shared + "/WebAccounts");
    LTestSetBusinessName(shared, "Main Books");
  }
  void TearDown() override {
    StopService();
    LProgramTest::TearDown();
  }
  static std::string Today() {
    LShortString today;
    LFormatDate(time(nullptr), today);
    return today.c_str();
  }
  // Records today's invoice of one untaxed line to Acme through the display-free operation; its
  // number, or empty (with a test failure) when it was not saved.
  static std::string RecordAcmeInvoice(LProfile& profile, const char* quantity, const char* description,
                                       const char* unitPrice, const char* address = nullptr) {
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    if (address) values.address = address;
    values.useNextNumber = true;
    values.skipWarnings = true;
    LInvoiceLine line;
    line.quantity = quantity;
    line.description = description;
    line.unitPrice = unitPrice;
    line.taxName = "None";
    values.lines.push_back(line);
    LInvoiceResult result;
    const LOperationOutcome outcome = RecordInvoice(profile, values, LAnswers(), result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return outcome.IsSaved() ? result.number.c_str() : "";
  }
  // A web user of the privilege whose last business is "Main Books" (password "secret1-long").
  void AddWebUser(const char* email, int privilege) {
    LTestMakeAccount(email, privilege, {"Main Books"});
    LShortString accounts;
    ASSERT_TRUE(LOpenWebAccountsTable(accounts));
    LDataRecord account;
    ASSERT_TRUE(account.Load(accounts.c_str(), email));
    account.SetString("LastUsedProfiles", "Main Books");
    ASSERT_TRUE(account.Commit());
  }
  // Starts the service with web access on a free port; its base address, empty when it did not
  // come up (which fails the test).
  std::string StartService() {
    const uint16_t port = LTestFreePort();
    Set("WebServer", "Enabled", "1");
    Set("WebServer", "Port", std::to_string(port));
    Set("Service", "Delay", "0");
    Start(m_service, {"-service"});
    const bool up = m_service.ReadUntil("Web access answers") && m_service.ReadUntil("\n");
    EXPECT_TRUE(up) << m_service.text;
    return up ? "http://127.0.0.1:" + std::to_string(port) : "";
  }
  void StopService() {
    if (m_service.pid <= 0) return;
    m_service.Signal(SIGTERM);
    m_service.Wait();
    m_service.pid = 0;
  }
  // Runs tests/browser/script with the base address, the screenshot folder and the extra
  // arguments; what it printed. A non-zero exit fails the test.
  std::string RunBrowser(const char* script, const std::string& base, const std::vector<std::string>& extra) {
    const char* keep = getenv("QM_SCREENSHOT_DIR");
    std::vector<std::string> argv = {"node", std::string(QM_SOURCE_DIR) + "/tests/browser/" + script, base,
                                     keep && *keep ? keep : Folder()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string seen;
    EXPECT_EQ(LTestRun(argv, &seen), 0) << seen;
    EXPECT_EQ(seen.find("\"error\""), std::string::npos) << seen;
    return seen;
  }
  // The ledger invariants, and every account's movement against the independent journal tool.
  void ExpectBooksAgree(LProfile& profile) {
    EXPECT_GT(LExpectLedgerInvariants(shared.c_str()), 0u);
    std::map<std::string, int64_t> oracle, books;
    ASSERT_TRUE(LTestJournalBalances(shared, Folder() + "/books.journal", oracle));
    LShortString chart;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(chart, "Accounts"));
    LDataTableScan scan(chart.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      const int64_t moved = scan.Record().GetInt64("TotalBalance", 0) - scan.Record().GetInt64("OpeningBalance", 0);
      if (moved != 0) books[scan.Record().Key()] = moved;
    }
    EXPECT_EQ(oracle, books);
    EXPECT_FALSE(books.empty());
  }

  LTestChild m_service;
  std::string shared;
};
