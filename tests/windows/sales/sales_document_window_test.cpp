// The sales order and quote window driven headless: what each kind opens with, recording through
// the window stores what the operation stores for the same values, the draft question on Cancel,
// an order built from quotes, save as recurring with its schedule dialog, the preferred method,
// and Convert to Invoice, which makes one invoice however often it is asked.
#include "windows/sales/sales_document_window.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "business/documents/document_conversion.h"
#include "contacts/customer_rename.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/item_lines_editor.h"
#include "windows/preview/document_preview.h"
#include "windows/preview/recurring_schedule_dialog.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/sales_document_list_window.h"
#include "windows/sales/window_ok.h"

namespace {


class SalesDocumentWindowTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "SameAsBillingAddress");
    SetMisc("Order", "FirstTimeUse", "0");
    SetMisc("Quote", "FirstTimeUse", "0");
    SetMisc("Invoice", "FirstTimeUse", "0");
  }

  // Opens the kind's window (no preview afterwards), runs step while it is up; Cancel then, with
  // "Discard" should the draft question come. The opening's answer.
  bool During(LDocumentKind kind, const std::function<void(LSalesDocumentWindow*)>& step, const char* number = "",
              bool fromQuotes = false) {
    ScriptModal<LSalesDocumentWindow>(step, [this](LSalesDocumentWindow* w) {
      m_backend->ScriptAlertAnswer(2);
      LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    });
    return kind == LDocumentKind::kOrder ? OpenSalesOrderWindow(nullptr, m_profile, number, "", fromQuotes, true)
                                              : OpenQuoteWindow(nullptr, m_profile, number, "", false, true);
  }

  static void Customer(LSalesDocumentWindow* w, const char* name) {
    LComboBoxSetText(w, LSalesDocumentWindow::kCustomer, name);
    LHeadlessDriver::ChooseCommand(w, w->Traits().cmdCustomerChosen);
  }
  static std::vector<LInvoiceLine> Lines() {
    return {SalesLine("2", "WIDGET", "Widget", "12.50"), SalesLine("1", "GADGET", "Gadget", "40.00", "Reduced")};
  }
  static std::string Caption(LSalesDocumentWindow* w) { return LGetButtonText(w, kLCmdOK, std::array<char, 260>{}.data()); }
};

TEST_F(SalesDocumentWindowTest, EachKindOpensWithItsTitleControlsAndRecordButton) {
  struct Case {
    LDocumentKind kind;
    const char* title;
    bool orderFields;
    int convertButton;
  };
  for (const Case& c : {Case{LDocumentKind::kOrder, "New Sales Order", true, 160},
                        Case{LDocumentKind::kQuote, "New Quote", false, 161}}) {
    During(c.kind, [&](LSalesDocumentWindow* w) {
      EXPECT_EQ(w->m_platformWindow->Title(), c.title);
      EXPECT_EQ(Caption(w), "Record");
      for (int id : std::initializer_list<int>{LSalesDocumentWindow::kQuotePullDown, LSalesDocumentWindow::kTerms, LSalesDocumentWindow::kCustomerPO, LSalesDocumentWindow::kShipBy, LSalesDocumentWindow::kTracking})
        EXPECT_EQ(LFindControl(w->m_view, id) != nullptr, c.orderFields) << c.title << " " << id;
      EXPECT_FALSE(LIsControlEnabled(w, kLCmdOK));
      EXPECT_FALSE(LIsControlEnabled(w, c.convertButton));
      w->SetLines({SalesLine("1", "Discount", "Discount", "-1.00", "None")});
      // An order records a discount line alone but does not preview it; a quote the other way round.
      EXPECT_EQ(LIsControlEnabled(w, kLCmdOK), c.orderFields) << c.title;
      EXPECT_EQ(LIsControlEnabled(w, LSalesDocumentWindow::kSaveAndPreview), !c.orderFields) << c.title;
      w->SetLines(Lines());
      EXPECT_TRUE(LIsControlEnabled(w, kLCmdOK));
      EXPECT_TRUE(LIsControlEnabled(w, c.convertButton));
    });
  }
  EXPECT_EQ(Count("OrdersDrafts") + Count("QuotesDrafts"), 0u) << "a discarded new document leaves nothing";
}

// What the window records is what the operation records for the values it gathers: the window
// adds nothing of its own. Orders take their stock, quotes none.
TEST_F(SalesDocumentWindowTest, RecordingFromTheWindowStoresWhatTheOperationStores) {
  for (LDocumentKind kind : {LDocumentKind::kOrder, LDocumentKind::kQuote}) {
    const bool order = kind == LDocumentKind::kOrder;
    const char* table = order ? "Orders" : "Quotes";
    LSalesDocumentValues gathered;
    ASSERT_TRUE(During(kind, [&](LSalesDocumentWindow* w) {
      Customer(w, "Acme");
      w->SetLines(Lines());
      LSetControlText(w, LSalesDocumentWindow::kNotes, "Deliver before noon");
      w->GatherValues(gathered);
      LHeadlessDriver::ChooseCommand(w, kLCmdOK);
      EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
    }));
    ASSERT_EQ(Count(table), 1u);
    EXPECT_EQ(Field(table, "10000", "Notes"), "Deliver before noon");
    EXPECT_EQ(Field(table, "10000", "ItemCount"), "2");
    LSalesDocumentResult direct;
    ASSERT_TRUE((SalesDocumentWindowOK(m_profile, order ? LDocumentKind::kOrder : LDocumentKind::kQuote, gathered,
                                             LAnswers(), direct))
                    .IsSaved());
    for (const char* field : {"Customer", "Total", "TaxAmount1", "TaxAmount2", "Item1Qty", "Item2UnitValue", "Notes"})
      EXPECT_EQ(Field(table, "10000", field), Field(table, direct.number.c_str(), field)) << table << " " << field;
    EXPECT_NE(Field(table, "10000", "Total"), "0");
  }
  // Two orders of two widgets each; the quotes took nothing.
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 6);
  EXPECT_EQ(Count("OrdersDrafts") + Count("QuotesDrafts"), 0u);
}

// Cancel on a new document with lines asks whether to keep it as a draft: Save keeps it (a draft
// takes no stock), Discard leaves nothing.
TEST_F(SalesDocumentWindowTest, CancelWithLinesSavesADraftOrDiscardsIt) {
  for (LDocumentKind kind : {LDocumentKind::kOrder, LDocumentKind::kQuote}) {
    const char* drafts = kind == LDocumentKind::kOrder ? "OrdersDrafts" : "QuotesDrafts";
    for (int answer : {2, 0}) {
      ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* w) {
        Customer(w, "Bolt");
        w->SetLines(Lines());
        m_backend->ScriptAlertAnswer(answer);
        LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
        EXPECT_FALSE(w->IsOpen());
      });
      if (kind == LDocumentKind::kOrder)
        (void)OpenSalesOrderWindow(nullptr, m_profile, "", "", false, true);
      else
        (void)OpenQuoteWindow(nullptr, m_profile, "", "", false, true);
      EXPECT_EQ(Count(drafts), answer == 0 ? 1u : 0u) << drafts << " answer " << answer;
    }
    EXPECT_EQ(Field(drafts, "DFT1", "Customer"), "Bolt");
    EXPECT_EQ(Field(drafts, "DFT1", "IsDraft"), "1");
  }
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 10);
}

// Discard deletes the draft Save and Preview saved in this window, never a draft the window was
// opened on.
TEST_F(SalesDocumentWindowTest, DiscardDeletesOnlyTheDraftThisWindowSaved) {
  for (LDocumentKind kind : {LDocumentKind::kOrder, LDocumentKind::kQuote}) {
    const bool order = kind == LDocumentKind::kOrder;
    const char* drafts = order ? "OrdersDrafts" : "QuotesDrafts";
    auto open = [&](const char* number) {
      (void)(order ? OpenSalesOrderWindow(nullptr, m_profile, number, "", false, true)
                   : OpenQuoteWindow(nullptr, m_profile, number, "", false, true));
    };
    auto previewThenDiscard = [&](LSalesDocumentWindow* w) {
      ScriptModal<LDocumentPreviewWindow>([](LDocumentPreviewWindow* p) { p->SendCommandNow(kLCmdCancel, 0); });
      LHeadlessDriver::ChooseCommand(w, LSalesDocumentWindow::kSaveAndPreview);
      EXPECT_EQ(Count(drafts), 1u) << drafts;
      m_backend->ScriptAlertAnswer(2);
      LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
      EXPECT_FALSE(w->IsOpen());
    };
    // A new document: its draft goes again.
    ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* w) {
      Customer(w, "Acme");
      w->SetLines(Lines());
      previewThenDiscard(w);
    });
    open("");
    EXPECT_EQ(Count(drafts), 0u) << drafts;
    // A draft kept by Cancel's Save, opened again: Discard leaves it.
    ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* w) {
      Customer(w, "Bolt");
      w->SetLines(Lines());
      m_backend->ScriptAlertAnswer(0);
      LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    });
    open("");
    ASSERT_EQ(Count(drafts), 1u) << drafts;
    const std::string kept = Field(drafts, "DFT1", "Customer") != "<none>" ? "DFT1" : "DFT2";
    ScriptModal<LSalesDocumentWindow>(previewThenDiscard);
    open(kept.c_str());
    EXPECT_EQ(Field(drafts, kept.c_str(), "Customer"), "Bolt") << drafts;
  }
}

// An order made from two quotes takes the lines of both; recording it marks them ordered, and an
// edited order shows its quote even when that is no longer open.
TEST_F(SalesDocumentWindowTest, AnOrderFromQuotesTakesTheirLinesAndMarksThemOrdered) {
  const std::string first = RecordedQuote("Acme", "2");
  const std::string second = RecordedQuote("Acme", "3", "GADGET");
  const std::string list = first + "," + second;
  ASSERT_TRUE(During(LDocumentKind::kOrder, [&](LSalesDocumentWindow* w) {
    EXPECT_EQ(w->Editor()->GetLineCount(), 2);
    char quote[260] = {};
    EXPECT_STREQ(LPullDownGetSelectedText(w, LSalesDocumentWindow::kQuotePullDown, quote), second.c_str());
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }, list.c_str(), true));
  EXPECT_EQ(Status("Quotes", first.c_str()), 1);
  EXPECT_EQ(Status("Quotes", second.c_str()), 1);
  During(LDocumentKind::kOrder, [&](LSalesDocumentWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Edit Order [10000]");
    char quote[260] = {};
    EXPECT_STREQ(LPullDownGetSelectedText(w, LSalesDocumentWindow::kQuotePullDown, quote), second.c_str());
  }, "10000");
}

// Save as Recurring asks for the schedule first; a new order's schedule makes its first order at
// once. A cancelled schedule saves nothing.
TEST_F(SalesDocumentWindowTest, SaveAsRecurringAsksTheScheduleAndRunsANewOrdersFirstOccurrence) {
  for (bool save : {false, true}) {
    ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* w) {
      EXPECT_EQ(Caption(w), "Save as Recurring");
      Customer(w, "Acme");
      w->SetLines(Lines());
      ScriptModal<LRecurringScheduleDialog>([save](LRecurringScheduleDialog* d) {
        LHeadlessDriver::ChooseCommand(d, save ? kLCmdOK : kLCmdCancel);
      });
      LHeadlessDriver::ChooseCommand(w, kLCmdOK);
      EXPECT_EQ(w->IsOpen(), !save);
    }, [this](LSalesDocumentWindow* w) {
      m_backend->ScriptAlertAnswer(2);
      LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    });
    (void)NewRecurringOrderWindow(nullptr, m_profile);
    EXPECT_EQ(Count("OrdersRecurring"), save ? 1u : 0u);
    EXPECT_EQ(Count("Orders"), save ? 1u : 0u);
  }
  EXPECT_EQ(Field("OrdersRecurring", "RCR1", "Customer"), "Acme");
  EXPECT_EQ(Count("OrdersDrafts"), 0u);
}

// The customer's preferred method sets the exit action through the kind's mapping; fax leaves it.
TEST_F(SalesDocumentWindowTest, TheCustomersPreferredMethodSetsTheExitAction) {
  struct Case {
    LDocumentKind kind;
    const char* method;
    const char* caption;
  };
  const Case cases[] = {{LDocumentKind::kOrder, "2", "Record and Email"},
                        {LDocumentKind::kOrder, "3", "Record"},
                        {LDocumentKind::kOrder, "6", "Save as Draft"},
                        {LDocumentKind::kQuote, "6", "Record"},
                        {LDocumentKind::kQuote, "10", "Record and Save PDF"}};
  for (const Case& c : cases) {
    LDataRecord customer;
    ASSERT_TRUE(customer.Load(m_profile.m_customers->Folder(), "Bolt"));
    customer.SetString("PreferredMethod", c.method);
    ASSERT_TRUE(customer.Commit());
    During(c.kind, [&](LSalesDocumentWindow* w) {
      Customer(w, "Bolt");
      EXPECT_EQ(Caption(w), c.caption) << c.method;
    });
  }
}

// Convert to Invoice records the order, then converts it: one invoice, the order invoiced, the
// invoice window shown on it. A second conversion of the same order (another process was first)
// is refused and makes nothing.
TEST_F(SalesDocumentWindowTest, ConvertToInvoiceRecordsTheOrderAndMakesOneInvoice) {
  bool invoiceShown = false;
  ASSERT_TRUE(During(LDocumentKind::kOrder, [&](LSalesDocumentWindow* w) {
    Customer(w, "Acme");
    w->SetLines(Lines());
    ScriptModal<LInvoiceWindow>([&](LInvoiceWindow* invoice) {
      invoiceShown = true;
      EXPECT_EQ(invoice->m_platformWindow->Title(), "Edit Invoice [10000]");
    });
    LHeadlessDriver::ChooseCommand(w, 160);
    EXPECT_FALSE(w->IsOpen());
  }));
  EXPECT_TRUE(invoiceShown);
  EXPECT_EQ(Count("Orders"), 1u);
  EXPECT_EQ(Count("Invoices"), 1u);
  EXPECT_EQ(Status("Orders", "10000"), 1);
  EXPECT_EQ(Field("Invoices", "10000", "OrderNumber"), "10000");
  LInvoiceResult again;
  EXPECT_TRUE(ConvertOrderToInvoice(m_profile, "10000", Today().c_str(), LAnswers(), again).IsRefused());
  EXPECT_EQ(Count("Invoices"), 1u);
  // The order's stock went to the invoice once: 10 - 2.
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 8);
}

}  // namespace

namespace {

// An order edited in the window while another save changes it: the window writes only what its
// user changed; a field both changed is refused, named, and nothing is written.
TEST_F(SalesDocumentWindowTest, AnEditWritesOnlyItsOwnChangesAndRefusesAFieldAnotherSaveChanged) {
  LSalesDocumentResult first;
  ASSERT_TRUE(RecordSalesOrder(m_profile, Values({SalesLine("2", "WIDGET", "Widget", "12.50")}), LAnswers(), first)
                  .IsSaved());
  const std::string number = first.number.c_str();
  auto otherSave = [&](const char* notes) {
    LSalesDocumentValues other;
    ASSERT_TRUE(LoadSalesDocumentValues(m_profile, LDocumentKind::kOrder, number.c_str(), other));
    other.notes.AssignText(notes);
    other.formBase = LFormBase();
    LSalesDocumentResult saved;
    ASSERT_TRUE(RecordSalesOrder(m_profile, other, LAnswers(), saved).IsSaved());
  };
  ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* w) {
    otherSave("Changed elsewhere");
    LSetControlText(w, LSalesDocumentWindow::kCustomerPO, "PO-77");
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  });
  (void)OpenSalesOrderWindow(nullptr, m_profile, number.c_str(), "", false, true);
  EXPECT_EQ(Field("Orders", number.c_str(), "CustomerPO"), "PO-77");
  EXPECT_EQ(Field("Orders", number.c_str(), "Notes"), "Changed elsewhere");

  ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* w) {
    otherSave("Changed elsewhere again");
    LSetControlText(w, LSalesDocumentWindow::kNotes, "Mine");
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText,
              "Another user changed the Comments of this order since you opened it. Nothing was saved: open the "
              "order again to see their changes.");
  });
  (void)OpenSalesOrderWindow(nullptr, m_profile, number.c_str(), "", false, true);
  EXPECT_EQ(Field("Orders", number.c_str(), "Notes"), "Changed elsewhere again");
  EXPECT_EQ(Count("Orders"), 1u);
}

}  // namespace

namespace {

// Bad input from outside the window: an item its lines name deleted by another save while the
// window is open is made again from the line, as a line with a new code would be, and the order
// is recorded whole; a quote whose customer was renamed since converts with the name the quote
// now holds.
TEST_F(SalesDocumentWindowTest, AnItemDeletedMeanwhileIsMadeAgainAndARenamedCustomersQuoteConverts) {
  ASSERT_TRUE(During(LDocumentKind::kOrder, [&](LSalesDocumentWindow* w) {
    Customer(w, "Acme");
    w->SetLines(Lines());
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    ASSERT_TRUE(LDeleteRecord(items.c_str(), "GADGET"));
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  EXPECT_EQ(Count("Orders"), 1u);
  EXPECT_EQ(Field("Orders", "10000", "Item2Code"), "GADGET");
  EXPECT_EQ(Field("Items", "GADGET", "Description"), "Gadget");
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 8);
  EXPECT_EQ(Count("OrdersDrafts"), 0u);

  const std::string quote = RecordedQuote("Bolt", "1");
  ASSERT_TRUE(RenameCustomer(nullptr, m_profile, "Bolt", "Bolt & Sons").IsSaved());
  ASSERT_TRUE(During(LDocumentKind::kOrder, [&](LSalesDocumentWindow* w) {
    LSalesDocumentValues shown;
    w->GatherValues(shown);
    EXPECT_STREQ(shown.customer.c_str(), "Bolt & Sons");
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }, quote.c_str(), true));
  EXPECT_EQ(Field("Orders", "10001", "Customer"), "Bolt & Sons");
  EXPECT_EQ(Field("Customers", "Bolt", "Balance"), "<none>") << "the old name is not made again";
  EXPECT_EQ(Status("Quotes", quote.c_str()), 1);
}

}  // namespace

namespace {

// The quote list button picks an open quote in the quote list, which fills the new order.
TEST_F(SalesDocumentWindowTest, TheQuoteListButtonFillsTheOrderFromThePickedQuote) {
  const std::string quote = RecordedQuote("Bolt", "2", "GADGET");
  ASSERT_TRUE(During(LDocumentKind::kOrder, [&](LSalesDocumentWindow* w) {
    ScriptModal<LSalesDocumentListWindow>([&](LSalesDocumentListWindow* list) {
      EXPECT_EQ(list->m_platformWindow->Title(), "Quotes");
      LListViewSelectRow(list, LSalesListIds::kList, 0);
      list->SendCommandNow(LSalesListIds::kCmdDoubleClick, 0);
      EXPECT_FALSE(list->IsOpen());
    });
    EXPECT_TRUE(LHeadlessDriver::ChooseCommand(w, LSalesDocumentWindow::kQuoteListButton));
    EXPECT_EQ(w->Editor()->GetLineCount(), 1);
    LSalesDocumentValues shown;
    w->GatherValues(shown);
    EXPECT_STREQ(shown.customer.c_str(), "Bolt");
    EXPECT_STREQ(shown.quoteLink.c_str(), quote.c_str());
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  EXPECT_EQ(Status("Quotes", quote.c_str()), 1);
  EXPECT_EQ(Field("Orders", "10000", "QuoteNumber"), quote);
}

}  // namespace

namespace {

// "..." beside the customer opens the customer list in select mode; the customer chosen there
// fills the quote with its details.
TEST_F(SalesDocumentWindowTest, TheEllipsisBesideCustomerTakesTheCustomerChosenInTheList) {
  LDataRecord bolt;
  ASSERT_TRUE(bolt.Load(m_profile.m_customers->Folder(), "Bolt"));
  bolt.SetString("FullAddress", "9 Dock Road");
  bolt.SetString("Tax", "1");
  ASSERT_TRUE(bolt.Commit());
  During(LDocumentKind::kQuote, [&](LSalesDocumentWindow* w) {
    ScriptModal<LCustomerListWindow>([](LCustomerListWindow* list) {
      char text[260];
      for (int row = 0; row < LListViewGetRowCount(list, LCustomerListIds::kList); ++row)
        LListViewSetRowSelected(list, LCustomerListIds::kList, row,
                                std::string(LListViewGetItemText(list, LCustomerListIds::kList, row, 0, text)) == "Bolt");
      LHeadlessDriver::ChooseCommand(list, LCustomerListIds::kCmdSelect);
      EXPECT_FALSE(list->IsOpen());
    });
    LHeadlessDriver::ClickControl(w, LSalesDocumentWindow::kCustomerListButton);
    LHeadlessDriver::Settle();
    LSalesDocumentValues shown;
    w->GatherValues(shown);
    EXPECT_STREQ(shown.customer.c_str(), "Bolt");
    EXPECT_TRUE(shown.taxExempt);
    EXPECT_EQ(std::string(shown.address.c_str()), "9 Dock Road");
  });
}

}  // namespace

namespace {

// Save and Preview: an order is checked first (no customer: refused, nothing saved); a quote is
// saved as it is and previewed, and the window stays open.
TEST_F(SalesDocumentWindowTest, SaveAndPreviewChecksAnOrderFirstAndSavesAQuoteAsItIs) {
  During(LDocumentKind::kOrder, [&](LSalesDocumentWindow* w) {
    w->SetLines(Lines());
    LHeadlessDriver::ChooseCommand(w, LSalesDocumentWindow::kSaveAndPreview);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->BubbleTipText(), "Please enter the customer name.");
  });
  EXPECT_EQ(Count("OrdersDrafts") + Count("Orders"), 0u);
  During(LDocumentKind::kQuote, [&](LSalesDocumentWindow* w) {
    w->SetLines(Lines());
    ScriptModal<LDocumentPreviewWindow>([](LDocumentPreviewWindow* p) { p->SendCommandNow(kLCmdCancel, 0); });
    LHeadlessDriver::ChooseCommand(w, LSalesDocumentWindow::kSaveAndPreview);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Count("QuotesDrafts"), 1u);
  });
}

// A recorded document whose rates changed since asks which rates to use. "Use Old" keeps it
// read-only and shows the totals it stores; "Use New" shows today's computation.
TEST_F(SalesDocumentWindowTest, OldTaxRatesShowTheStoredTotals) {
  std::string numbers[2];
  for (int k = 0; k < 2; ++k) {
    LSalesDocumentResult recorded;
    ASSERT_TRUE((SalesDocumentWindowOK(m_profile, k == 0 ? LDocumentKind::kOrder : LDocumentKind::kQuote,
                                              Values(Lines()), LAnswers(), recorded))
                    .IsSaved());
    numbers[k] = recorded.number.c_str();
  }
  // The default rate rises from 8.25 % to 9.25 %.
  WriteMisc(m_business, "Tax",
            "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=9.250000%2F0.000000%2F0"
            "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0");
  for (int k = 0; k < 2; ++k) {
    const char* table = k == 0 ? "Orders" : "Quotes";
    const std::string stored = Field(table, numbers[k].c_str(), "Total");
    LShortString shown;
    m_profile.FormatMoney(std::stoll(stored), shown, " ");
    for (int answer : {0, 1}) {
      SCOPED_TRACE(std::string(table) + (answer == 0 ? " Use Old" : " Use New"));
      m_backend->ScriptAlertAnswer(answer);
      ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* w) {
        EXPECT_EQ(answer == 0, w->Totals().m_totalValue == shown) << w->Totals().m_totalValue.c_str();
        EXPECT_EQ(LIsControlEnabled(w, kLCmdOK), answer != 0);
      });
      (void)(k == 0 ? OpenSalesOrderWindow(nullptr, m_profile, numbers[k].c_str(), "", false, true)
                    : OpenQuoteWindow(nullptr, m_profile, numbers[k].c_str(), "", false, true));
    }
    EXPECT_EQ(Field(table, numbers[k].c_str(), "Total"), stored);
  }
}

}  // namespace

namespace {

// A name typed that matches a customer fills its details; typing on past it clears them once to
// an empty customer's; typing further changes nothing more.
TEST_F(SalesDocumentWindowTest, TypingPastACustomersNameClearsItsDetailsOnce) {
  LDataRecord acme;
  ASSERT_TRUE(acme.Load(m_profile.m_customers->Folder(), "Acme"));
  acme.SetString("FullAddress", "1 Long Road");
  acme.SetString("Tax", "1");
  ASSERT_TRUE(acme.Commit());
  During(LDocumentKind::kOrder, [&](LSalesDocumentWindow* w) {
    auto type = [&](const char* text) {
      LComboBoxSetText(w, LSalesDocumentWindow::kCustomer, text);
      LHeadlessDriver::ChooseCommand(w, w->Traits().cmdCustomerTyped);
      LSalesDocumentValues shown;
      w->GatherValues(shown);
      return std::make_pair(std::string(shown.address.c_str()), shown.taxExempt);
    };
    EXPECT_EQ(type("Acm"), std::make_pair(std::string(""), false));
    EXPECT_EQ(type("Acme"), std::make_pair(std::string("1 Long Road"), true));
    EXPECT_EQ(type("Acmex"), std::make_pair(std::string(""), false));
    LSetControlText(w, LSalesDocumentWindow::kBillTo, "typed by hand");
    EXPECT_EQ(type("Acmexy"), std::make_pair(std::string("typed by hand"), false));
  });
}

}  // namespace
