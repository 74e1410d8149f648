// A cash payment by cheque and a receipt entered twice on one business: in headless Chromium on
// the cash transaction page of the real `quillmere -service`, and in the desktop's cash
// transaction dialog (headless backend) in this process. The two cheques are equal field for field
// but for their numbers and references; each transaction posts the same amounts to the same
// accounts, GST included; the independent journal tool agrees with the accounts after each side.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "business/context/settings_records.h"
#include "business/documents/cash_transactions.h"
#include "business/ledger/ledger_entries.h"
#include "business/setup/new_business.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "tests/app/service_browser_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/progress_window.h"
#include "windows/ledger/cash_entry_dialog.h"

namespace {

namespace C = LCashEntryIds;

class CashWindowsParityBrowserTest : public LServiceBrowserTest {
 protected:
  static LWindow* Modal() {
    LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
    return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
  }
  static std::map<std::string, std::map<std::string, std::string>> Records(LProfile& profile, const char* table) {
    std::map<std::string, std::map<std::string, std::string>> out;
    LShortString folder;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(folder, table));
    LDataTableScan scan(folder.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      auto& fields = out[scan.Record().Key()];
      for (const LDataField* field = scan.Record().FirstField(); field; field = field->m_next)
        if (!field->m_deleted && !field->m_binary) fields[field->m_name] = field->m_value.c_str();
    }
    return out;
  }
  // Account -> amount of the transaction posted today under reference.
  std::map<std::string, int64_t> Posting(const char* reference) {
    LShortString today;
    LFormatDate(time(nullptr), today);
    LLedgerTransaction txn;
    std::map<std::string, int64_t> out;
    EXPECT_TRUE(ReadLedgerTransaction(shared.c_str(), txn, today.c_str(), reference)) << reference;
    for (const LLedgerLine* line = txn.m_lines.First(); line; line = line->next) out[line->account.c_str()] += line->amount;
    return out;
  }
  // The dialog of opening filled as the browser filled the page, then recorded and closed.
  void EnterInDialog(LHeadlessBackend& backend, LProfile& profile, bool payment, const char* amount, const char* memo) {
    backend.ScriptModalStep([&backend, payment, amount, memo] {
      LWindow* w = Modal();
      ASSERT_TRUE(w);
      LHeadlessDriver::Settle();
      if (payment) {
        LComboBoxSetText(w, C::kPayee, "Acme");
        w->SendCommandNow(C::kCmdPayeeChanged, 0);
        LPullDownSelectText(w, C::kMethod, "Check");
        w->SendCommandNow(C::kCmdSelection, 0);
      }
      LSetControlTextLong(w, C::kMemo, LLongString(memo));
      w->SendCommandNow(C::kCmdAmountEntered, 0);
      LSetControlText(w, C::kAmount, amount);
      w->SendCommandNow(C::kCmdAmountLeft, 0);
      w->SendCommandNow(C::kAdd, 0);
      backend.ScriptAlertAnswer(0);
      w->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
      EXPECT_EQ(w->BubbleTipText(), "");
      w->SendCommandNow(kLCmdCancel, 0);
    });
    LCashEntryOpening opening;
    opening.payment = payment;
    std::vector<std::string> recorded;
    (void)OpenCashTransactionDialog(nullptr, profile, opening, &recorded);
    EXPECT_EQ(recorded.size(), 1u);
  }
};

TEST_F(CashWindowsParityBrowserTest, AChequePaymentAndAReceiptEnteredInTheDialogAndInChromiumAreEqual) {
  AddWebUser("user@example.com", kLPrivUser);
  LInstallBusinessSetUp();
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type, cash] :
         {std::tuple{"1110", "Checking Account", 1, true}, {"1320", "GST Paid", 1, false}, {"4110", "Sales", 4, false},
          {"6110", "Repairs", 5, false}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, cash);
    ASSERT_TRUE(LChangeMiscRecord(profile, kMiscOptions, [](LDataRecord& options) {
      options.SetString("TrackTaxPaid", "1");
      options.SetString("LastAccountPaymentApplied", "6110");
      options.SetString("LastAccountReceiptApplied", "4110");
    }));
    ASSERT_TRUE(LChangeMiscRecord(profile, kMiscTax, [](LDataRecord& tax) {
      tax.SetString("TaxSystem", "1");
      tax.SetString("DefaultRate", "1");
      tax.SetString("TaxName1", "GST");
      tax.SetString("TaxRate1", "10.000000/0.000000/0");
      tax.SetString("TaxAccountPaid1", "GST Paid");
    }));
    LDataRecord supplier;
    supplier.CreateIn(profile.m_suppliers->Folder());
    supplier.SetString("Name", "Acme");
    ASSERT_TRUE(supplier.Commit());
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("cash_parity.mjs", base, {});
  EXPECT_NE(seen.find("\"payment\":\"recorded\""), std::string::npos) << seen;
  EXPECT_NE(seen.find("\"receipt\":\"recorded\""), std::string::npos) << seen;
  StopService();

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  const auto webCheques = Records(profile, "Checks");
  ASSERT_EQ(webCheques.size(), 1u);
  ExpectBooksAgree(profile);

  LHeadlessBackend backend;
  LInstallBackend(&backend);
  LInstallProgressWindow();
  EnterInDialog(backend, profile, true, "110.00", "Shelving");
  EnterInDialog(backend, profile, false, "30.00", "Cash sale");
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);

  auto cheques = Records(profile, "Checks");
  ASSERT_EQ(cheques.size(), 2u);
  for (const auto& [number, fields] : webCheques) cheques.erase(number);
  ASSERT_EQ(cheques.size(), 1u);
  EXPECT_EQ(webCheques.begin()->second.at("CheckNumber"), "PMT10000");
  EXPECT_EQ(cheques.begin()->second.at("CheckNumber"), "PMT10001");
  std::map<std::string, std::string> web = webCheques.begin()->second, desk = cheques.begin()->second;
  // The row's tax choice: the dialog keeps "Default", as new rows of its grid start; the page keeps
  // the name of the rate it chose for the supplier. Both name the same rate.
  LDataRecord tax;
  ASSERT_TRUE(LReadMiscRecord(profile, kMiscTax, tax));
  EXPECT_EQ(desk.at("AccountAlloc1Tax"), "Default");
  EXPECT_EQ(LCashRowTaxRate(tax, web.at("AccountAlloc1Tax").c_str()), 1);
  EXPECT_EQ(LCashRowTaxRate(tax, desk.at("AccountAlloc1Tax").c_str()), 1);
  for (const char* field : {"CheckNumber", "JournalTxnRef", "AccountAlloc1Tax"}) {
    web.erase(field);
    desk.erase(field);
  }
  EXPECT_EQ(web, desk);
  EXPECT_EQ(Posting("PMT10000"), (std::map<std::string, int64_t>{{"1110", -11000}, {"6110", 10000}, {"1320", 1000}}));
  EXPECT_EQ(Posting("PMT10001"), Posting("PMT10000"));
  EXPECT_EQ(Posting("REC10000"), (std::map<std::string, int64_t>{{"1110", 3000}, {"4110", -3000}}));
  EXPECT_EQ(Posting("REC10001"), Posting("REC10000"));
  ExpectBooksAgree(profile);
}

}  // namespace
