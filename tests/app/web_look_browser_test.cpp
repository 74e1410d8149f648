// Every page the service registers, seen in headless Chromium (through playwright-core) as an
// administrator of a book of realistic data: long and non-ASCII names, right-to-left addresses and descriptions, 230
// invoices (more than one page of the list), an invoice of 500 item rows, and an order, a quote, a
// credit note, a purchase order, a bill and a cheque of each long name. At 1280x800 and as a phone
// at 390x844 each page is screenshotted (kept with the test output), must not scroll sideways, must
// get every image and style sheet it names, and must pass axe-core without a serious or critical
// violation; on the phone every list shows its key columns within the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/credit_notes.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"
#include "business/documents/purchase_entry.h"
#include "business/setup/new_business.h"
#include "foundation/store/data_record.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/contacts/rent_bill.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/web/users/account_data.h"
#include "web/actions/page_table.h"
#include "web/pages/invoice_edit.h"
#include "web/server/page_registry.h"
#include "web/users/logon_pages.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class WebLookBrowserTest : public LServiceBrowserTest {};

constexpr const char kBusiness[] = "Ærøskøbing Hørvævning & Søn — Ölçü Atelier ApS (Kinsale branch, Ireland)";

const char* const kCustomers[] = {
    "Acme",
    "Bartholomew-Fitzgerald Consolidated Agricultural Machinery Importers and Distributors Limited",
    "Żółć Gęślą Jaźń Spółka z ograniczoną odpowiedzialnością",
    "株式会社サンプル商事",
    "Ωmega Ελληνική Εταιρεία Εμπορίου",
    "O'Brien & Daughters <Wholesale>",
    "Straße-und-Wegebau-Gesellschaft mit beschränkter Haftung Nordrhein-Westfalen",
    "Zoë Café",
};

const char kLongDescription[] =
    "Hand-woven linen table runner, natural flax, 40 x 180 cm, with hemstitched edges and a herringbone border "
    "(colour: undyed; care: wash at 40 °C, do not tumble dry)";

}  // namespace

TEST_F(WebLookBrowserTest, ChromiumSeesEveryPageWholeAtBothWidthsWithItsImagesAndNoSeriousAccessibilityFault) {
  LTestSetBusinessName(shared, kBusiness);
  LTestMakeAccount("admin@example.com", kLPrivAdministrator, {kBusiness});
  {
    LShortString accounts;
    ASSERT_TRUE(LOpenWebAccountsTable(accounts));
    LDataRecord account;
    ASSERT_TRUE(account.Load(accounts.c_str(), "admin@example.com"));
    account.SetString("LastUsedProfiles", kBusiness);
    ASSERT_TRUE(account.Commit());
  }
  LInstallBusinessSetUp();
  std::string firstInvoice, longInvoice;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type, cash] : {std::tuple{"1110", "Bank", 1, true},
                                                     {"1210", "Accounts Receivable", 1, false}, {"2110", "Accounts Payable", 2, false},
                                                     {"4110", "Sales", 4, false}, {"6110", "Rent", 5, false}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, cash);
    for (const char* name : kCustomers) {
      LDataRecord customer;
      customer.Bind(profile.m_customers->Folder(), name);
      customer.SetInt64("Balance", 0);
      customer.SetString("FullAddress", std::string(name) +
                                            "\nشركة الخليج للتجارة والمقاولات العامة\nUnit 14, Ballinacurra Industrial "
                                            "Estate Road\nKinsale, Co. Cork P17 XY12\nIreland");
      customer.SetString("Email", "accounts@example.com");
      ASSERT_TRUE(customer.Commit()) << name;
    }
    LShortString items;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    for (int i = 0; i < 12; ++i) {
      LDataRecord item;
      item.Bind(items.c_str(), ("LINEN-RUNNER-" + std::to_string(100 + i)).c_str());
      item.SetString("Description", i % 2 ? kLongDescription : "Tischläufer aus Leinen, naturfarben");
      item.SetString("Value", std::to_string(1250 + i * 375).c_str());
      item.SetString("TaxRate", "1");
      ASSERT_TRUE(item.Commit());
    }
    const std::string today = Today();
    for (int i = 0; i < 230; ++i) {
      const size_t customer = static_cast<size_t>(i) % (sizeof kCustomers / sizeof kCustomers[0]);
      const std::string price = std::to_string(100 + i * 37) + "." + std::to_string(10 + i % 90);
      const std::string number = LTestRecordInvoice(profile, kCustomers[customer], price.c_str(), today.c_str());
      if (i == 0) firstInvoice = number;
    }
    LInvoiceValues values;
    values.customer = kCustomers[1];
    values.date = today.c_str();
    values.useNextNumber = true;
    values.skipWarnings = true;
    for (int line = 0; line < 500; ++line)
      values.lines.push_back(LTestLine("2", "", line % 3 ? kLongDescription : "Zoë's لوحة linen", "12.50", "None"));
    LInvoiceResult result;
    const LOperationOutcome outcome = RecordInvoice(profile, values, LAnswers(), result);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    longInvoice = result.number.c_str();
    // Every other list gets a document of each of the long names, so its phone columns are
    // measured against them.
    for (const char* name : kCustomers) {
      const std::string price = std::to_string(1000 + strlen(name) * 731) + ".45";
      LSalesDocumentValues document;
      document.customer = name;
      document.date = today.c_str();
      document.lines.push_back(LTestLine("3", "", kLongDescription, price.c_str(), "None"));
      LSalesDocumentResult made;
      ASSERT_TRUE(RecordSalesOrder(profile, document, LAnswers(), made).IsSaved()) << name;
      document.number.Clear();
      ASSERT_TRUE(RecordQuote(profile, document, LAnswers(), made).IsSaved()) << name;
      LCreditNoteValues note;
      note.customer = name;
      note.date = today.c_str();
      note.lines.push_back(LTestLine("1", "", kLongDescription, price.c_str(), "None"));
      note.depositAccount = "Bank";
      ASSERT_TRUE(RecordCreditNote(profile, note, LAnswers()).IsSaved()) << name;
      LPurchaseOrderValues order;
      order.supplier = name;
      order.date = today.c_str();
      order.lines.push_back(LTestLine("4", "", kLongDescription, price.c_str(), "None"));
      ASSERT_TRUE(RecordPurchaseOrder(profile, order, LAnswers()).IsSaved()) << name;
      ASSERT_FALSE(LTestRecordRentBill(profile, name, price.c_str(), today.c_str()).empty()) << name;
      LCashTransactionValues cheque;
      cheque.date = today.c_str();
      cheque.account = "Bank";
      cheque.method = "Check";
      cheque.amount = price.c_str();
      cheque.reference = "PMT[AUTO]";
      cheque.chequeNumber = std::to_string(5000 + strlen(name)).c_str();
      cheque.payee = name;
      cheque.memo.AssignText("Rent, hand-woven linen shop");
      cheque.userName = "admin@example.com";
      LCashRow row;
      row.account = "6110";
      row.amount = profile.ParseMoney(price.c_str());
      row.tax = "None";
      cheque.rows.push_back(row);
      LCashTransactionResult paid;
      const LOperationOutcome outcome = RecordCashTransaction(profile, cheque, LAnswers(), paid);
      ASSERT_TRUE(outcome.IsSaved()) << name << ": " << outcome.message.c_str();
    }
  }

  // Every page of the program's registry that shows something on a GET: what changes data is left
  // to the pages that post to it.
  LWebPageRegistry registry;
  LRegisterWebUserPages(registry);
  LRegisterSalesWebPages(registry);
  LRegisterInvoiceEditPages(registry);
  const std::string list = Folder() + "/pages.txt";
  {
    std::ofstream out(list);
    registry.ForEach([&](const LWebPageEntry& entry, bool postMap) {
      if (postMap || (entry.flags & kLPageChangesData) != 0) return;
      out << entry.name << '\t' << ((entry.flags & kLPageBeforeSession) != 0 ? "before" : "session") << '\n';
    });
  }

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("look.mjs", base, {list, firstInvoice, longInvoice});
  EXPECT_EQ(seen.find("FAIL"), std::string::npos) << seen;
  EXPECT_NE(seen.find("PASS main at 1280x800"), std::string::npos) << seen;
  EXPECT_NE(seen.find("PASS invoicelist at 390x844"), std::string::npos) << seen;
}
