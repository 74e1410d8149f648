// A whole invoice typed with keys only in the real quillmere program on the Xvfb display with
// openbox, in an Irish locale: Ctrl+N, the customer, Tab from field to field, the date typed
// digit by digit, Space on Add Item, the item dialog filled with Tab between its fields (a known
// item, then a new one with its tax picked by the arrow), Return to save each line and Alt with its letter to
// record. The stored invoice is read back field by field. Screenshots are kept in
// QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "business/setup/new_business.h"
#include "foundation/files/data_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/platform/gtk/invoice_business.h"
#include "tests/app/program_fixture.h"  // the program's own: a process of its own (tests/CMakeLists.txt)
#include "tests/platform/gtk/keys_program.h"

namespace {

constexpr int kInvoiceKeysPatienceMs = kLKeysPatienceMs;

class GtkInvoiceKeysTest : public LKeysProgramTest {
 protected:
  void SetUp() override {
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    LKeysProgramTest::SetUp();
    ForgetPlacements({"InvoiceWindow"});
    ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  }

  // A business with a bank, receivable, income and tax accounts, two VAT rates (23 %, the
  // default, and 13.5 %), the customer Harbour Cafe with its address and the item LAMP (45.00
  // at 23 %).
  void SetUpBusiness() {
    LInstallBusinessSetUp();
    LShortString shared;
    ASSERT_TRUE(LResolveBusinessFolder("", shared));
    for (auto [account, description, type] :
         {std::tuple{"1110", "Cheque Account", 1}, {"1210", "Accounts Receivable", 1}, {"4110", "Sales", 4},
          {"2410", "VAT Collected", 2}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, std::string(account) == "1110");
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(profile, misc));
    LDataRecord company;
    company.Get(misc.c_str(), kMiscCompany);
    company.SetString("Name", "Liffey Lamps Ltd");
    ASSERT_TRUE(company.Commit());
    ASSERT_NO_FATAL_FAILURE(
        LTestSetUpInvoicing(profile, "VAT(23%)", "23.000000/0.000000/0", "VAT(13.5%)", "13.500000/0.000000/0"));
    ASSERT_NO_FATAL_FAILURE(LTestAddHarbourCafeAndLamp(profile, "1 Quay Street\r\nDublin 2", 2, nullptr));
  }
};

TEST_F(GtkInvoiceKeysTest, AnInvoiceTypedWithKeysOnlyIsStoredFieldByField) {
  // The user's regional format is Irish: the date is typed day, month, year.
  const std::string main = StartDesktop("en_IE.UTF-8");
  ASSERT_FALSE(main.empty());
  Keys(main, {"ctrl+n"});
  const std::string invoice = LTestWaitForWindow("New Invoice", kInvoiceKeysPatienceMs);
  ASSERT_FALSE(invoice.empty()) << m_desktop.text;

  // The window opens with the focus in Customer. The customer's name, then Tab past the customer
  // list's button, Edit (the customer exists) and Bill To (filled from the customer) to the order
  // number; Tab past the tax choice to the date.
  Type(invoice, "Harbour Cafe");
  Keys(invoice, {"Tab", "Tab", "Tab", "Tab"});
  Type(invoice, "PO-7");
  Keys(invoice, {"Tab", "Tab"});
  Type(invoice, "15/11/2026");
  // On past the terms, their days, the salesperson, the number and the deposit account and
  // the lines to Add Item.
  Keys(invoice, {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});
  Screenshot(invoice, "gtk-invoice-keys-header");
  ASSERT_NO_FATAL_FAILURE(AddLine(invoice, "2", "LAMP", nullptr, 0, nullptr, "gtk-invoice-keys-known-item"));
  // A new item: its tax one step down the list (Default, None, the rates), None.
  ASSERT_NO_FATAL_FAILURE(
      AddLine(invoice, "1.5", "FITTING", "Ceiling fitting", 1, "12.40", "gtk-invoice-keys-new-item"));
  Screenshot(invoice, "gtk-invoice-keys-lines");
  // Alt with Record's underlined letter records: the focus is on Add Item, which Return would
  // press.
  Keys(invoice, {"alt+r"});
  ASSERT_TRUE(LTestWaitForNoWindow("New Invoice", kInvoiceKeysPatienceMs)) << "the invoice was not recorded";
  Keys(main, {"ctrl+q"});
  EXPECT_EQ(m_desktop.Wait(kInvoiceKeysPatienceMs), 0) << m_desktop.text;

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  std::vector<std::string> numbers;
  LDataTableScan scan(profile.m_invoices->Folder());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) numbers.emplace_back(scan.Record().Key());
  ASSERT_EQ(numbers.size(), 1u);
  LInvoiceRecord stored;
  ASSERT_TRUE(stored.Load(profile.m_invoices->Folder(), numbers[0].c_str()));
  auto field = [&](const char* name) {
    LShortString value;
    stored.GetString(name, "", value);
    return std::string(value.c_str());
  };
  // 2 x 45.00 at 23 % and 1.5 x 12.40 without tax: 90.00 + 20.70 + 18.60.
  const std::pair<const char*, const char*> expected[] = {
      {"Customer", "Harbour Cafe"},
      {"CustomerPO", "PO-7"},
      {"Date", "2026-11-15"},
      {"Item1Qty", "2.000000"},
      {"Item1Code", "LAMP"},
      {"Item1Description", "Brass desk lamp"},
      {"Item1UnitValue", "4500"},
      {"Item1TaxName", "VAT(23%)"},
      {"Item2Qty", "1.500000"},
      {"Item2Code", "FITTING"},
      {"Item2Description", "Ceiling fitting"},
      {"Item2UnitValue", "1240"},
      {"Item2TaxName", "None"},
      {"Total", "12930"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(field(name), value) << name;
  const std::string address = field("Address");
  EXPECT_EQ(address.rfind("1 Quay Street", 0), 0u) << address;
  EXPECT_NE(address.find("Dublin 2"), std::string::npos) << address;
}

}  // namespace
