// The sales pages served by the real `quillmere -service`, played by headless Chromium (through
// playwright-core): a clerk adds a customer and an item, finds an invoice recorded by the set-up
// with what is due, pays part of it and filters the list; another site's page fails to delete the
// invoice; a viewer sees the list without its controls and is refused a change. A quote becomes an
// order and the order an invoice through the lists' buttons, a new order's unknown item code is added
// to the Items list after the question, and two sessions running one due
// recurring invoice at once make it once. Afterwards the books keep the ledger invariants, the
// independent journal tool agrees with the accounts and every customer's Balance is what its
// invoices leave unpaid. A clerk enters an invoice with item rows for a new customer, records it
// and pays part of it, and the desktop's payment window and the service pay one invoice at once.
// Screenshots of each page are kept.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <thread>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"
#include "business/documents/payment_links.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/setup/new_business.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/web/users/account_data.h"
#include "ui/controls/choice_controls.h"
#include "web/users/web_accounts.h"
#include "windows/sales/customer_payment_window.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class SalesBrowserTest : public LServiceBrowserTest {
 protected:
  // The web users, and the business as the program sets it up with its accounts and the customer
  // Acme.
  void SetUpBusiness() {
    AddWebUser("user@example.com", kLPrivUser);
    AddWebUser("viewer@example.com", kLPrivViewer);
    LInstallBusinessSetUp();
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type] : {std::tuple{"1110", "Bank", 1}, {"1210", "Accounts Receivable", 1},
                                              {"4110", "Sales", 4}, {"6110", "Rent", 5}})
      LTestAddAccount(shared.c_str(), account, description, type);
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), "Acme");
    customer.SetInt64("Balance", 0);
    ASSERT_TRUE(customer.Commit());
  }
  // The books agree, and every customer's Balance is what its invoices leave unpaid.
  void ExpectBooksAndCustomersAgree(LProfile& profile) {
    ExpectBooksAgree(profile);
    std::map<std::string, int64_t> owed;
    LDataTableScan invoices(profile.m_invoices->Folder());
    for (bool more = invoices.Record().IsBound(); more; more = invoices.Next()) {
      LInvoiceRecord invoice;
      ASSERT_TRUE(invoice.ReadForLookup(profile.m_invoices->Folder(), invoices.Record().Key()));
      LShortString customer;
      invoice.GetString("Customer", "", customer);
      owed[customer.c_str()] += invoice.GetInt64("Total", 0) - InvoiceAmountPaid(&profile, invoice);
    }
    LDataTableScan customers(profile.m_customers->Folder());
    for (bool more = customers.Record().IsBound(); more; more = customers.Next())
      EXPECT_EQ(customers.Record().GetInt64("Balance", 0), owed[customers.Record().Key()]) << customers.Record().Key();
  }
};

TEST_F(SalesBrowserTest, ChromiumAddsACustomerAndAnItemPaysAnInvoiceAndAViewerIsRefused) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  std::string number;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    number = RecordAcmeInvoice(profile, "2", "Consulting", "75.00");
    ASSERT_FALSE(number.empty());
  }

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("sales.mjs", base, {number});
  for (const std::string& expected : {
           std::string("\"afterLogon\":\"/main\""),
           std::string("\"customerForm\":\"Quillmere - Add New Customer\""),
           std::string("\"customerListed\":1"),
           std::string("\"itemRow\":\"BOLT Steel bolt, 10 mm"),
           std::string("$2.50 $1.00 40"),
           std::string("\"rowBefore\":\"") + Today() + " " + number,
           std::string("$150.00 $150.00 Not Paid"),
           std::string("\"Apply payment to the invoice paymentprop?oncancel=invoicelist&onok=invoicelist&invid=") +
               number + "&type=recorded\",\"Edit Invoice invoiceprop?type=recorded&id=" + number +
               "&oldrate=false\",\"Delete Invoice invoicedelete?type=recorded&id=" + number + "\"]",
           std::string("\"rowActionsAt1280\":{\"fits\":true,\"menuInView\":true,\"items\":[\"Email\",\"Save as PDF\","
                       "\"Print\",\"Save Packing Slip\",\"Save Ship Label\",\"Log\",\"Apply payment to the invoice\","
                       "\"Edit Invoice\",\"Delete Invoice\"],\"itemsInView\":true,\"edit\":\"/invoiceprop\"}"),
           std::string("\"offered\":\"150.00\""),
           std::string("\"chequeNumberDisabled\":true"),
           std::string("\"afterPay\":\"/invoicelist?type=all\""),
           std::string("$150.00 $110.00 Partially Paid"),
           std::string("\"monthRow\":\"") + Today() + " " + number,
           std::string("\"crossSiteStatus\":403"),
           std::string("\"viewerAfterLogon\":\"/main\""),
           std::string("\"viewerDeleteLinks\":0"),
           std::string("\"viewerAddButtons\":0"),
           std::string("\"viewerSaveDisabled\":true"),
           std::string("\"viewerPost\":403"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;

  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  LInvoiceRecord invoice;
  ASSERT_TRUE(invoice.ReadForLookup(profile.m_invoices->Folder(), number.c_str()));
  EXPECT_EQ(InvoiceAmountPaid(&profile, invoice), 4000);
  LDataRecord record;
  ASSERT_TRUE(record.Load(profile.m_customers->Folder(), "Acme"));
  EXPECT_EQ(record.GetInt64("Balance", 0), 11000);
  ASSERT_TRUE(record.Load(profile.m_customers->Folder(), "Brook & Sons"));
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  ASSERT_TRUE(record.Load(items.c_str(), "BOLT"));
  LLongString description;
  record.GetLongString("Description", "", description);
  EXPECT_STREQ(description.c_str(), "Steel bolt, 10 mm");
  record.Reset();

  ExpectBooksAndCustomersAgree(profile);
}

TEST_F(SalesBrowserTest, ChromiumConvertsAQuoteToAnOrderAndAnInvoiceAndTwoSessionsRunARecurringInvoiceOnce) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  std::string quote, schedule;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    LInvoiceLine line;
    line.quantity = "3";
    line.description = "Garden design";
    line.unitPrice = "40.00";
    line.taxName = "None";
    LSalesDocumentValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    values.lines.push_back(line);
    LSalesDocumentResult made;
    LOperationOutcome outcome = RecordQuote(profile, values, LAnswers(), made);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    quote = made.number.c_str();
    // A monthly recurring invoice whose first run is today.
    LInvoiceValues invoice;
    invoice.customer = "Acme";
    invoice.date = Today().c_str();
    invoice.useNextNumber = true;
    invoice.skipWarnings = true;
    line.quantity = "1";
    line.description = "Maintenance";
    line.unitPrice = "25.00";
    invoice.lines.push_back(line);
    LInvoiceResult result;
    outcome = SaveInvoiceAsRecurring(profile, invoice, LAnswers(), result);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    schedule = result.number.c_str();
    LInvoiceRecord recurring;
    ASSERT_TRUE(recurring.Load(profile.m_recurringInvoices->Folder(), schedule.c_str()));
    recurring.SetString(kRecurStart, Today().c_str());
    recurring.SetString(kRecurLast, "");
    recurring.SetInt(kRecurInterval, kRecurMonthly);
    ASSERT_TRUE(recurring.Commit());
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("orders.mjs", base, {quote, schedule});
  for (const std::string& expected : {
           std::string("\"quoteRow\":\"") + Today() + " " + quote + " Acme",
           std::string("\"afterCreateOrder\":\"/orderlist\""),
           std::string("\"afterCreateInvoice\":\"/invoicelist\""),
           std::string("\"orderCreateInvoiceButtons\":0"),
           std::string("\"quoteButtonsAfter\":0"),
           std::string("\"orderCustomer\":\"Acme\""),
           std::string("\"orderFirstRow\":\"Garden design\""),
           std::string("\"itemsQuestion\":\"Some Items in this order are not in your Items list. Do you want to create "
                       "and save these items?\""),
           std::string("\"afterItemsYes\":\"/orderlist\""),
           std::string("\"itemRow\":\"PLANTER Terracotta planter"),
           std::string("\"scheduleTitle\":\"Quillmere - Recurring Invoice Schedule\""),
           std::string("\"afterSchedule\":\"?type=recorded\""),  // the list the invoice form came from
           std::string("\"recurringRefs\":[\"RCR1\",\"RCR2\"]"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  // One of the two runs made the invoice; the other found nothing due.
  EXPECT_NE(seen.find("Generated 1 recurring invoice(s) successfully."), std::string::npos) << seen;
  EXPECT_NE(seen.find("No recurring invoices are due to be recorded."), std::string::npos) << seen;

  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  size_t invoices = 0, orders = 0;
  LDataTableScan scan(profile.m_invoices->Folder());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) ++invoices;
  LDataTableScan orderScan(profile.m_orders->Folder());
  for (bool more = orderScan.Record().IsBound(); more; more = orderScan.Next()) ++orders;
  EXPECT_EQ(invoices, 2u);  // from the order, and the recurring run
  EXPECT_EQ(orders, 2u);  // from the quote, and the one with the new item
  LDataRecord record;
  ASSERT_TRUE(record.Load(profile.m_quotes->Folder(), quote.c_str()));
  EXPECT_EQ(record.GetInt("Status", 0), 2);
  ASSERT_TRUE(record.Load(profile.m_customers->Folder(), "Acme"));
  EXPECT_EQ(record.GetInt64("Balance", 0), 12000 + 2500);
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  ASSERT_TRUE(record.Load(items.c_str(), "PLANTER"));
  EXPECT_EQ(record.GetInt64("Value", 0), 1250);
  // The schedule saved from the invoice page starts next week and has made no invoice yet.
  ASSERT_TRUE(record.Load(profile.m_recurringInvoices->Folder(), "RCR2"));
  EXPECT_EQ(record.GetInt(kRecurInterval, -1), kRecurQuarterly);
  EXPECT_EQ(record.GetInt64("Total", 0), 1500);
  LShortString last;
  record.GetString(kRecurLast, "", last);
  EXPECT_TRUE(last.IsEmpty()) << last.c_str();
  record.Reset();
  record.Reset();
  ExpectBooksAndCustomersAgree(profile);
}


// A clerk enters an invoice on the edit page for a customer the books do not have yet: two item
// rows typed by code, the totals from the server, "Record and Pay"; part of it is paid on the pay
// page, and the list shows the invoice with what is still due. The invoice, its new customer and
// the books afterwards hold the same.
TEST_F(SalesBrowserTest, ChromiumEntersAnInvoiceForANewCustomerRecordsAndPaysPartOfIt) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    LShortString items;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    for (auto [code, description, value, stock] :
         {std::tuple{"BOLT", "Steel bolt", "250", "40"}, {"LABOUR", "An hour of fitting", "4500", "0"}}) {
      LDataRecord item;
      item.Bind(items.c_str(), code);
      item.SetString("Description", description);
      item.SetString("Value", value);
      item.SetString("TaxRate", "1");  // "None"
      item.SetString("ManageInventory", strcmp(stock, "0") ? "1" : "0");
      item.SetString("Quantity", stock);
      ASSERT_TRUE(item.Commit());
    }
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("invoice_entry.mjs", base, {});
  for (const std::string& expected : {
           std::string("\"afterLogon\":\"/main\""),
           std::string("\"rows\":\"BOLT|Steel bolt|$2.50|$10.00;LABOUR|An hour of fitting|$45.00|$45.00\""),
           std::string("\"total\":\"Total:$55.00\""),
           std::string("\"payPage\":\"/invoicepay\""),
           std::string("\"offered\":\"55.00\""),
           std::string("\"listRow\":\"") + Today(),
           std::string("Cedar Lane Cafe $55.00 $35.00 Partially Paid"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  LDataRecord customer;
  ASSERT_TRUE(customer.Load(profile.m_customers->Folder(), "Cedar Lane Cafe"));
  EXPECT_EQ(customer.GetInt64("Balance", 0), 3500);
  LInvoiceRecord invoice;
  {
    LDataTableScan scan(profile.m_invoices->Folder());
    ASSERT_TRUE(scan.Record().IsBound());
    ASSERT_TRUE(invoice.ReadForLookup(profile.m_invoices->Folder(), scan.Record().Key()));
    EXPECT_FALSE(scan.Next()) << "one invoice";
  }
  EXPECT_EQ(invoice.GetInt64("Total", 0), 5500);
  EXPECT_EQ(InvoiceAmountPaid(&profile, invoice), 2000);
  LShortString text;
  invoice.GetString("Item1Code", "", text);
  EXPECT_STREQ(text.c_str(), "BOLT");
  invoice.GetString("Item2Code", "", text);
  EXPECT_STREQ(text.c_str(), "LABOUR");
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord bolt;
  ASSERT_TRUE(bolt.Load(items.c_str(), "BOLT"));
  EXPECT_EQ(bolt.GetDoubleOr("Quantity", 0), 36);
  bolt.Reset();
  invoice.Reset();
  customer.Reset();
  ExpectBooksAndCustomersAgree(profile);
}

// A new user's first item and invoice: the item page offers the business's default income and
// expense accounts and saving the item leaves the business's linked accounts as they were (the
// Freight Collected link among them); a new invoice's deposit account is the checking account,
// not the credit card that the chart also lists as cash; a second payment on a paid invoice says
// why nothing was taken.
TEST_F(SalesBrowserTest, ChromiumSavesANewItemAndStartsAnInvoiceWithTheBusinessDefaultAccounts) {
  AddWebUser("user@example.com", kLPrivUser);
  LInstallBusinessSetUp();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  // Accounts in an order where the first of each kind is not the default.
  for (auto [account, description, type, cash] :
       {std::tuple{"1050", "Petty Cash", 1, true}, {"1110", "Checking Account", 1, true},
        {"1210", "Accounts Receivable", 1, false}, {"2110", "Credit Card", 2, true}, {"4010", "Consulting", 4, false}, {"4110", "Sales", 4, false},
        {"4210", "Freight Collected", 4, false}, {"6010", "Bank Charges", 5, false}, {"6110", "Purchases", 5, false}})
    LTestAddAccount(shared.c_str(), account, description, type, 0, cash);
  LDataRecord options;
  LShortString misc;
  ASSERT_TRUE(LOpenMiscTable(profile, misc));
  options.Get(misc.c_str(), "Options");
  options.SetString("DefAccount1Number", "1110");
  options.SetString("DefAccount4Number", "4210");
  ASSERT_TRUE(options.Commit());
  LDataRecord customer;
  customer.Bind(profile.m_customers->Folder(), "Acme");
  customer.SetInt64("Balance", 0);
  ASSERT_TRUE(customer.Commit());
  LInvoiceValues values;
  values.customer = "Acme";
  values.date = Today().c_str();
  values.useNextNumber = true;
  values.skipWarnings = true;
  LInvoiceLine line;
  line.quantity = "1";
  line.description = "Compost";
  line.unitPrice = "10.00";
  line.taxName = "None";
  values.lines.push_back(line);
  LInvoiceResult result;
  const LOperationOutcome recorded = RecordInvoice(profile, values, LAnswers(), result);
  ASSERT_TRUE(recorded.IsSaved()) << recorded.message.c_str();
  LPayNowValues payNow;
  payNow.amount = "10.00";
  LInvoiceResult paid;
  ASSERT_TRUE(RecordInvoicePayment(profile, result.number.c_str(), payNow, paid).IsSaved());
  const auto linked = [&] {
    LDataRecord stored;
    (void)LReadMiscRecord(profile, "Options", stored);
    std::string text;
    for (int kind = 1; kind <= 9; ++kind) {
      LShortString number;
      GetDefaultAccount(stored, profile, kind, number);
      text += std::to_string(kind) + "=" + number.c_str() + " ";
    }
    return text;
  };
  const std::string before = linked();

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("defaults.mjs", base, {result.number.c_str()});
  for (const std::string& expected : {std::string("\"incomeShown\":\"Sales\""), std::string("\"expenseShown\":\"Purchases\""),
                                      std::string("\"depositShown\":\"Checking Account\""),
                                      std::string("\"secondPayment\":true")})
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  StopService();
  EXPECT_EQ(linked(), before);
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord item;
  ASSERT_TRUE(item.Load(items.c_str(), "BAG"));
  LShortString account;
  item.GetString("PLAccount", "", account);
  EXPECT_STREQ(account.c_str(), "Sales");
  LInvoiceRecord invoice;
  ASSERT_TRUE(invoice.ReadForLookup(profile.m_invoices->Folder(), result.number.c_str()));
  EXPECT_EQ(InvoiceAmountPaid(&profile, invoice), 1000);
}

}  // namespace

// Two processes pay one invoice of 150.00 at once: the desktop's payment window 100.00 of it and
// the service, through the payment page in Chromium, 100.00 as well. Both payments are kept, the
// invoice is paid no more than its Total, what it could not take stays unapplied, and the books
// and the customer's Balance agree afterwards.
TEST_F(SalesBrowserTest, TheDesktopWindowAndTheServicePayOneInvoiceAtOnceWithoutPayingItTwice) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  std::string number;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    number = RecordAcmeInvoice(profile, "2", "Consulting", "75.00");
    ASSERT_FALSE(number.empty());
    ASSERT_TRUE(LChangeMiscRecord(profile, "Payment", [](LDataRecord& r) { r.SetString("FirstTimeUse", "0"); }));
    LTestAddAccount(shared.c_str(), "1120", "Checking Account", 1, 0, true);
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  std::string seen;
  std::thread web([&] { seen = RunBrowser("pay_invoice.mjs", base, {number, "100.00"}); });

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  auto* backend = new LHeadlessBackend;
  LInstallBackend(backend);
  backend->ScriptModalStep([] {
    auto* w = dynamic_cast<LCustomerPaymentDlg*>(LTestModal());
    ASSERT_TRUE(w);
    LHeadlessDriver::Settle();
    LSetControlText(w, LCustomerPaymentIds::kAmount, "100.00");
    w->SendCommandNow(LCustomerPaymentIds::kCmdAmountEdited, 0);
    w->SendCommandNow(kLCmdOK, 0);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
    if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
  });
  LShortString key;
  EXPECT_TRUE(RunCustomerPaymentDlg(nullptr, profile, key, "Acme", number.c_str(), false));
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);
  delete backend;
  web.join();
  EXPECT_NE(seen.find("\"saved\":\"saved\""), std::string::npos) << seen;
  StopService();

  LInvoiceRecord invoice;
  ASSERT_TRUE(invoice.ReadForLookup(profile.m_invoices->Folder(), number.c_str()));
  EXPECT_EQ(InvoiceAmountPaid(&profile, invoice), 15000);
  LShortString payments;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(payments, "Payments"));
  int64_t received = 0, unapplied = 0, count = 0;
  for (LDataTableScan scan(payments.c_str()); scan.Record().IsBound(); scan.Next()) {
    ++count;
    received += scan.Record().GetInt64("Amount", 0);
    LDataRecord payment;
    ASSERT_TRUE(payment.Load(payments.c_str(), scan.Record().Key()));
    unapplied += GetPaymentUnappliedAmount(payment, profile);
  }
  EXPECT_EQ(count, 2);
  EXPECT_EQ(received, 20000);
  EXPECT_EQ(unapplied, 5000);
  LDataRecord customer;
  ASSERT_TRUE(customer.Load(profile.m_customers->Folder(), "Acme"));
  EXPECT_EQ(customer.GetInt64("Balance", 0), -5000);
  ExpectBooksAgree(profile);
}
