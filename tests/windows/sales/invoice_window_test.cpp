// The invoice window driven headless: what it opens with, the totals it shows after each change,
// the shipping cost and number checks, the record button's states and menu, recording through
// InvoiceWindowOK with questions answered in message boxes and refusals at their control, the
// pay-now follow-up, the draft question on Cancel, and the login name the postings carry.
#include "windows/sales/invoice_window.h"

#include "ui/item_lines/item_lines_editor.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/invoice_list_tasks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/business_text.h"
#include "foundation/os/login_name.h"
#include "foundation/settings/settings_store.h"
#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "windows/sales/window_ok.h"

namespace {


class InvoiceWindowTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "SameAsBillingAddress");
    SetMisc("Invoice", "FirstTimeUse", "0");
    AddAccount("4210", "Freight Collected", 4);
  }

  // Opens the window as the main window's New Invoice does, runs step while it is up and leaves it
  // as step left it (step records it, or it is cancelled afterwards); the opening's answer.
  bool During(const std::function<void(LInvoiceWindow*)>& step, const char* document = "", bool fromPreview = false) {
    ScriptModal<LInvoiceWindow>(step, [this](LInvoiceWindow* w) {
      m_backend->ScriptAlertAnswer(2);  // "Discard" should the draft question come
      LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    });
    return ShowInvoiceWindow(nullptr, m_profile, document, "",
                             fromPreview ? kLInvoiceWindowFromPreview : kLInvoiceWindowPlain);
  }

  static void Customer(LInvoiceWindow* w, const char* name) {
    LComboBoxSetText(w, LInvoiceWindow::kCustomer, name);
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdCustomerChosen);
  }
  static void TypeShipping(LInvoiceWindow* w, const char* text) {
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdShippingEntered);
    LSetControlText(w, LInvoiceWindow::kShippingCost, text);
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdShippingLeft);
  }
  static std::vector<LInvoiceLine> FiveLines() {
    return {SalesLine("2", "WIDGET", "Widget", "12.50"), SalesLine("1", "GADGET", "Gadget", "40.00", "Reduced"),
            SalesLine("3", "BOLT", "Bolt", "0.99"), SalesLine("1", "FREIGHT", "Handling", "5.00", "None"),
            SalesLine("4", "WIDGET", "Widget again", "12.50")};
  }

  // The fields of a record file as text lines "name=value", without the ones that differ
  // between two recordings of the same values.
  std::string Fields(const char* table, const char* key) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    if (!record.Load(folder.c_str(), key)) return "<none>";
    std::string out;
    for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
      if (!f->IsLive()) continue;
      const std::string name = f->m_name;
      if (name == "JournalTxnRef" || name == "Number" || name == "InvoiceNumber" || name == "CreationTime" ||
          name == "ModificationTime" || name == "Modified")
        continue;
      out += name + "=" + f->m_value.c_str() + "\n";
    }
    return out;
  }

};

TEST_F(InvoiceWindowTest, ANewInvoiceOpensWithTheNextNumberAndCannotRecordWithoutAnItemLine) {
  During([](LInvoiceWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "New Invoice");
    EXPECT_EQ(LTestText(w, LInvoiceWindow::kNumber), "10000");
    char selected[260] = {};
    EXPECT_STREQ(LPullDownGetSelectedText(w, LInvoiceWindow::kCreateFrom, selected), "[New Invoice]");
    EXPECT_STREQ(LGetButtonText(w, kLCmdOK, std::array<char, 260>{}.data()), "Record");
    EXPECT_FALSE(LIsControlEnabled(w, kLCmdOK));
    w->SetLines({LTestLine("1", "Discount", "Discount", "-1.00", "None")});
    EXPECT_FALSE(LIsControlEnabled(w, kLCmdOK)) << "a discount line alone is no invoice";
    w->SetLines(FiveLines());
    EXPECT_TRUE(LIsControlEnabled(w, kLCmdOK));
    // The windows that are not built yet keep their buttons disabled; the customer list is built.
    for (int id : {int(LInvoiceWindow::kEditCustomerButton), int(LInvoiceWindow::kSettingsButton)}) EXPECT_FALSE(LIsControlEnabled(w, id)) << id;
    EXPECT_TRUE(LIsControlEnabled(w, LInvoiceWindow::kCustomerListButton));
  });
}

// "..." beside Customer opens the customer list in select mode; the customer chosen there is taken.
TEST_F(InvoiceWindowTest, TheEllipsisBesideCustomerTakesTheCustomerChosenInTheList) {
  During([&](LInvoiceWindow* w) {
    ScriptModal<LCustomerListWindow>([](LCustomerListWindow* list) {
      char text[260];
      for (int row = 0; row < LListViewGetRowCount(list, LCustomerListIds::kList); ++row)
        LListViewSetRowSelected(list, LCustomerListIds::kList, row,
                                std::string(LListViewGetItemText(list, LCustomerListIds::kList, row, 0, text)) == "Bolt");
      LHeadlessDriver::ChooseCommand(list, LCustomerListIds::kCmdSelect);
      EXPECT_FALSE(list->IsOpen());
    });
    LHeadlessDriver::ClickControl(w, LInvoiceWindow::kCustomerListButton);
    LHeadlessDriver::Settle();
    char text[260] = {};
    EXPECT_STREQ(LComboBoxGetText(w, LInvoiceWindow::kCustomer, text), "Bolt");
  });
}

TEST_F(InvoiceWindowTest, RecordingFromTheWindowStoresWhatInvoiceWindowOkStoresForTheSameValues) {
  LInvoiceValues gathered;
  ASSERT_TRUE(During([&](LInvoiceWindow* w) {
    Customer(w, "Acme");
    w->SetLines(FiveLines());
    TypeShipping(w, "7.5");
    LPullDownSelectText(w, LInvoiceWindow::kShippingTax, "Sales Tax");
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdShippingTax);
    w->GatherValues(gathered);
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  EXPECT_EQ(Count("Invoices"), 1u);
  // The same values recorded directly.
  LInvoiceValues direct = gathered;
  direct.typedNumber.Clear();
  direct.useNextNumber = true;
  LInvoiceResult result;
  ASSERT_TRUE(InvoiceWindowOK(m_profile, direct, LAnswers(), result).IsSaved());
  EXPECT_EQ(Fields("Invoices", "10000"), Fields("Invoices", result.number.c_str()));
  EXPECT_NE(Field("Invoices", "10000", "Total"), "0");
  // Both took their stock: 10 - 6 - 6.
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), -2);
}

// Choosing a stored customer puts its one-text address into Bill To: FullAddress as it is, or the
// block built from the older separate fields, which is then stored; an unknown name leaves it.
TEST_F(InvoiceWindowTest, ChoosingAStoredCustomerFillsBillToFromItsAddress) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> fields;
    const char* billTo;
  };
  const Case cases[] = {
      {"Quay Lamps", {{"FullAddress", "12 Quay Street\r\nDublin 2"}, {"Address", "old street"}},
       "12 Quay Street\r\nDublin 2"},
      {"Parts Only", {{"Address", "3 Mill Lane"}, {"City", "Cork"}, {"ZIPCode", "T12"}, {"Country", "Ireland"}},
       "3 Mill Lane\r\nCork, T12\r\nIreland"},
      {"Nobody Stored", {}, "typed by hand"},
  };
  for (const Case& c : cases) {
    if (!c.fields.empty()) {
      LDataRecord customer;
      customer.Bind(m_profile.m_customers->Folder(), c.name);
      for (const auto& [field, value] : c.fields) customer.SetString(field, value);
      ASSERT_TRUE(customer.Commit());
    }
    std::string shown;
    During([&](LInvoiceWindow* w) {
      LSetControlText(w, LInvoiceWindow::kBillTo, "typed by hand");
      Customer(w, c.name);
      LLongString text;
      (void)LGetControlTextLong(w, LInvoiceWindow::kBillTo, &text);
      shown = text.c_str();
    });
    std::string expected = c.billTo;
    // The edit view keeps lines as it shows them.
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.replace(at, 2, "\n");
    for (size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\n");
    EXPECT_EQ(shown, expected) << c.name;
  }
  EXPECT_EQ(Field("Customers", "Parts Only", "FullAddress"), "3 Mill Lane\r\nCork, T12\r\nIreland");
}

// A new invoice shows the business's invoice texts as its note and foot comments, whole however
// long, and records them as shown.
TEST_F(InvoiceWindowTest, TheNoteAndFootCommentsAreTheBusinessTextsWhole) {
  const std::string notes = "Please call us.\n" + std::string(400, 'n');
  SetMisc("Invoice", "NotesText", notes.c_str());
  SetMisc("Invoice", "FooterText", "Thank you.");
  ASSERT_TRUE(During([&](LInvoiceWindow* w) {
    Customer(w, "Acme");
    w->SetLines(FiveLines());
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  EXPECT_EQ(Field("Invoices", "10000", "CommonNotes"), notes);
  EXPECT_EQ(Field("Invoices", "10000", "CommonFootNotes"), "Thank you.");
}

// The number the window offered is the business's next: when another process records meanwhile,
// the window's invoice takes the next free number. A number the user typed is kept or refused.
TEST_F(InvoiceWindowTest, TheOfferedNumberGoesToTheNextFreeOneAndATypedTakenNumberIsRefused) {
  ASSERT_TRUE(During([&](LInvoiceWindow* w) {
    Customer(w, "Acme");
    w->SetLines(FiveLines());
    EXPECT_EQ(LTestText(w, LInvoiceWindow::kNumber), "10000");
    LInvoiceValues meanwhile;
    w->GatherValues(meanwhile);
    LInvoiceResult result;
    ASSERT_TRUE(InvoiceWindowOK(m_profile, meanwhile, LAnswers(), result).IsSaved());
    EXPECT_STREQ(result.number.c_str(), "10000");
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  EXPECT_EQ(Count("Invoices"), 2u);
  EXPECT_NE(Field("Invoices", "10001", "Total"), "0");
  EXPECT_FALSE(During([&](LInvoiceWindow* w) {
    Customer(w, "Acme");
    w->SetLines(FiveLines());
    LSetControlText(w, LInvoiceWindow::kNumber, "10000");
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->BubbleTipText(), "The number you have entered conflicts with an existing invoice. Please enter a "
                                  "different number.");
  }));
  EXPECT_EQ(Count("Invoices"), 2u);
}

TEST_F(InvoiceWindowTest, TheTotalsPanelShowsTheRecordedFiguresAfterEveryChange) {
  During([this](LInvoiceWindow* w) {
    Customer(w, "Acme");
    // 2 x 12.50 at 8.25 % and 1 x 40.00 at 5 %: taxes 2.06 and 2.00.
    w->SetLines({SalesLine("2", "WIDGET", "Widget", "12.50"), SalesLine("1", "GADGET", "Gadget", "40.00", "Reduced")});
    LDocumentSummaryPanel& p = w->Totals();
    EXPECT_STREQ(p.m_rowCaptions[0].c_str(), "Reduced:");
    EXPECT_STREQ(p.m_rowCaptions[1].c_str(), "Sales Tax:");
    EXPECT_EQ(w->LastTotals().total, 6906);
    EXPECT_EQ(w->LastTotals().subtotal, 6500);
    EXPECT_TRUE(p.m_shippingCaption.IsEmpty());
    // A new invoice's shipping is untaxed until a tax is chosen for it.
    TypeShipping(w, "10");
    EXPECT_STREQ(p.m_shippingCaption.c_str(), "Shipping:");
    EXPECT_EQ(w->LastTotals().total, 7906);
    // Exempt: no tax rows, the total is lines plus shipping, the lines say "None".
    LPullDownSelect(w, LInvoiceWindow::kTax, 1);
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdTaxChoice);
    EXPECT_TRUE(p.m_rowCaptions[0].IsEmpty());
    EXPECT_EQ(w->LastTotals().total, 7500);
    std::vector<LInvoiceLine> lines;
    w->ReadLines(lines);
    for (const LInvoiceLine& line : lines) EXPECT_STREQ(line.taxName.c_str(), "None");
    // Back to Default: each item's own tax again.
    SetItemField("GADGET", "TaxRate", "3");
    LPullDownSelect(w, LInvoiceWindow::kTax, 0);
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdTaxChoice);
    w->ReadLines(lines);
    EXPECT_STREQ(lines[0].taxName.c_str(), "Sales Tax");
    EXPECT_STREQ(lines[1].taxName.c_str(), "Reduced");
    // The default choice also taxes shipping with the default tax: 10.00 and 0.83.
    char shippingTax[260] = {};
    EXPECT_STREQ(LPullDownGetSelectedText(w, LInvoiceWindow::kShippingTax, shippingTax), "Sales Tax");
    EXPECT_EQ(w->LastTotals().total, 7989);
  });
}

// A fixed percentage is cut from each taxed line and from the untaxed lines' sum, each cut
// truncated. The discount line's unit price and total show what the cuts take off, as the web page
// shows it, so that the line totals add up to the subtotal; the figure is there as soon as a line
// changes, before the window's totals pass.
TEST_F(InvoiceWindowTest, TheDiscountLineShowsWhatThePercentageTakesOffSoTheLinesAddUpToTheSubtotal) {
  auto expectDiscountCells = [](LInvoiceWindow* w, const char* amount) {
    LItemLinesEditor& lines = *w->Editor();
    const int fixed = lines.GetFixedPercentageDiscountLine();
    ASSERT_GE(fixed, 0);
    EXPECT_EQ(lines.CellText(fixed, kLinePrice), amount);
    EXPECT_EQ(lines.CellText(fixed, kLineTotal), amount);
  };
  auto expectDiscountLine = [this, expectDiscountCells](LInvoiceWindow* w, const char* amount) {
    expectDiscountCells(w, amount);
    LItemLinesEditor& lines = *w->Editor();
    int64_t sum = 0;
    int digits = 0;
    for (int row = 0; row < lines.GetLineCount(); ++row)
      sum += ParseMoneyText(m_profile, lines.CellText(row, kLineTotal).c_str(), &digits);
    EXPECT_EQ(sum, w->LastTotals().subtotal);
  };
  // 25.00 + 21.75 + 14.99 (1.5 x 9.99) at Sales Tax, 45.00 untaxed, 5.00 at Reduced, less 10 %:
  // 10 % of 111.74 is 11.17, but the cuts 2.50 + 2.17 + 1.49, 4.50 and 0.50 take off 11.16.
  auto enter = [](LInvoiceWindow* w) {
    Customer(w, "Acme");
    w->SetLines({SalesLine("2", "OAK", "Oak board", "12.50", "Sales Tax"),
                 SalesLine("3", "PINE", "Pine board", "7.25", "Sales Tax"),
                 SalesLine("1", "LABOUR", "Labour", "45.00", "None"), SalesLine("4", "BOLT", "Bolt", "1.25", "Reduced"),
                 SalesLine("1.5", "SAND", "Sandpaper", "9.99", "Sales Tax")});
    ASSERT_TRUE(w->Editor()->ApplyDiscountChoice(1, 0, 10));
    LHeadlessDriver::Settle();
  };
  int64_t total = 0;
  ASSERT_TRUE(During([&](LInvoiceWindow* w) {
    enter(w);
    TypeShipping(w, "12.00");
    LPullDownSelectText(w, LInvoiceWindow::kShippingTax, "Sales Tax");
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdShippingTax);
    EXPECT_EQ(w->LastTotals().subtotal, 10058);
    EXPECT_EQ(w->LastTotals().total, 11839);
    expectDiscountLine(w, "-$11.16 ");
    // A changed line moves it at once: 10 % of 124.24 is 12.42, the cuts take off 12.41.
    w->Editor()->SaveLineCells(0);
    (void)w->Editor()->OnCellEditEnded(kItemLinesList, 0, kLineQuantity, "3");
    expectDiscountCells(w, "-$12.41 ");
    LHeadlessDriver::Settle();
    expectDiscountLine(w, "-$12.41 ");
    total = w->LastTotals().total;
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  // The invoice stores the unit price and the totals the window showed.
  EXPECT_EQ(Field("Invoices", "10000", "Item6UnitValue"), "-1241");
  EXPECT_EQ(Field("Invoices", "10000", "Total"), std::to_string(total));
  // Exempt, every line is untaxed: one cut of their sum, as the unit price.
  During([&](LInvoiceWindow* w) {
    enter(w);
    LPullDownSelect(w, LInvoiceWindow::kTax, 1);
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdTaxChoice);
    LHeadlessDriver::Settle();
    expectDiscountLine(w, "-$11.17 ");
  });
}

TEST_F(InvoiceWindowTest, TheShippingCostAndNumberChecksShowTheirTipsAtTheirControl) {
  struct Case {
    int control;
    const char* typed;
    const char* tip;     // "" for none
    const char* after;   // the text the field keeps
  };
  LShortString zero;
  m_profile.FormatMoney(0, zero, " ");
  const std::string zeroText = zero.c_str();
  const Case cases[] = {
      {LInvoiceWindow::kShippingCost, "abc", "Please enter a valid shipping cost.", "abc"},
      {LInvoiceWindow::kShippingCost, "-5", "Shipping Costs can't be negative.", "-5"},
      {LInvoiceWindow::kShippingCost, "", "", zeroText.c_str()},
      {LInvoiceWindow::kShippingCost, "1e20", "Please enter a valid shipping cost.", "1e20"},
      {LInvoiceWindow::kNumber, "12a", "This field accepts only numeric input.", "12"},
      {LInvoiceWindow::kNumber, "", "Please enter a valid invoice number.", ""},
      {LInvoiceWindow::kNumber, "10042", "", "10042"},
  };
  During([&](LInvoiceWindow* w) {
    for (const Case& c : cases) {
      LHideBubbleTip(w);
      if (c.control == LInvoiceWindow::kShippingCost) {
        TypeShipping(w, "1");  // something other than the case's text to leave from
        TypeShipping(w, c.typed);
      } else {
        LSetControlText(w, LInvoiceWindow::kNumber, c.typed);
        LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdNumberTyped);
      }
      if (*c.tip) {
        EXPECT_EQ(w->BubbleTipTarget(), c.control) << c.typed;
        EXPECT_EQ(w->BubbleTipText(), c.tip) << c.typed;
      } else {
        EXPECT_EQ(w->BubbleTipTarget(), -1) << c.typed;
      }
      EXPECT_EQ(LTestText(w, c.control), c.after) << c.typed;
    }
  });
}

TEST_F(InvoiceWindowTest, ARefusalShowsAtItsControlAndNothingIsWritten) {
  During([this](LInvoiceWindow* w) {
    w->SetLines({SalesLine("-1", "WIDGET", "Widget", "12.50")});
    Customer(w, "Acme");
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->Editor()->BubbleTipTarget(), LInvoiceWindow::kLines);
    EXPECT_EQ(w->Editor()->BubbleTipText(), "Item quantity cannot be negative.");
    // Bad input: control bytes, a long text and broken UTF-8 in a code are refused at the lines.
    std::string noise(10000, 'x');
    noise += "\x01\x02\xff\xfe";
    LSetControlText(w, LInvoiceWindow::kCustomerPO, noise.c_str());
    w->SetLines({SalesLine("1", noise.c_str(), "Widget", "12.50")});
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_EQ(w->Editor()->BubbleTipText(), "Please enter a shorter item code.");
    EXPECT_EQ(Count("Invoices"), 0u);
  });
  EXPECT_EQ(Count("Invoices"), 0u);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 10);
}

TEST_F(InvoiceWindowTest, QuestionsComeOneAtATimeAndAnsweringNoRecordsNothing) {
  During([this](LInvoiceWindow* w) {
    Customer(w, "Acme");
    w->SetLines({SalesLine("1", "WIDGET", "Widget", "12.50")});
    LDatePickerSetTime(w, LInvoiceWindow::kDate, 86400 * 365 * 30);  // 1999: more than a year ago
    m_backend->ScriptAlertAnswer(1);                     // "Cancel"
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    ASSERT_EQ(m_backend->ShownAlerts().size(), 1u);
    EXPECT_EQ(Count("Invoices"), 0u);
    EXPECT_TRUE(w->IsOpen());
    m_backend->ScriptAlertAnswer(0);  // "Record"
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_EQ(m_backend->ShownAlerts().size(), 2u);
  });
  EXPECT_EQ(Count("Invoices"), 1u);
}

TEST_F(InvoiceWindowTest, TheRecordMenuChoosesTheMethodAndRecordWithPaymentTakesThePayment) {
  ASSERT_TRUE(During([this](LInvoiceWindow* w) {
    Customer(w, "Acme");
    w->SetLines({SalesLine("1", "WIDGET", "Widget", "12.50")});
    // The pay-now dialog comes after the window has closed.
    ScriptModal<LWindow>([](LWindow* pay) { LHeadlessDriver::ChooseCommand(pay, kLCmdOK); });
    LHeadlessDriver::ChooseCommand(w, 2004);
  }));
  EXPECT_EQ(Field("Invoices", "10000", "AmountPaid"), Field("Invoices", "10000", "Total"));
  EXPECT_EQ(Count("Payments"), 1u);
}

TEST_F(InvoiceWindowTest, CancelAsksWhetherToKeepTheInvoiceAsADraft) {
  // "Save" keeps it as a draft.
  During([this](LInvoiceWindow* w) {
    Customer(w, "Acme");
    w->SetLines({SalesLine("1", "WIDGET", "Widget", "12.50")});
    m_backend->ScriptAlertAnswer(0);  // "Save"
    LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    EXPECT_FALSE(w->IsOpen());
  });
  EXPECT_EQ(Count("InvoicesDrafts"), 1u);
  EXPECT_EQ(Count("Invoices"), 0u);
  // "Cancel" keeps the window open; "Discard" closes it with nothing saved.
  During([this](LInvoiceWindow* w) {
    w->SetLines({SalesLine("1", "WIDGET", "Widget", "12.50")});
    m_backend->ScriptAlertAnswer(1);  // "Cancel"
    LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    EXPECT_TRUE(w->IsOpen());
  });
  EXPECT_EQ(Count("InvoicesDrafts"), 1u);
}

TEST_F(InvoiceWindowTest, AnOpenedInvoiceIsEditedUnderItsNumberAndCannotBeSavedAsADraft) {
  LInvoiceValues values;
  values.customer = "Acme";
  values.date = Today().c_str();
  values.useNextNumber = true;
  values.lines = {SalesLine("1", "WIDGET", "Widget", "12.50")};
  LInvoiceResult result;
  ASSERT_TRUE(InvoiceWindowOK(m_profile, values, LAnswers(), result).IsSaved());
  During(
      [](LInvoiceWindow* w) {
        EXPECT_EQ(w->m_platformWindow->Title(), "Edit Invoice [10000]");
        EXPECT_FALSE(LIsControlEnabled(w, LInvoiceWindow::kNumber));
        EXPECT_FALSE(LIsControlEnabled(w, LInvoiceWindow::kCreateFrom));
        std::vector<LInvoiceLine> lines;
        w->ReadLines(lines);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_STREQ(lines[0].code.c_str(), "WIDGET");
        EXPECT_FALSE(w->IsNewDocument());
      },
      result.number.c_str());
}

TEST_F(InvoiceWindowTest, PostingsNameTheAccountDatabaseUserNotTheEnvironment) {
  const std::string saved = getenv("LOGNAME") ? getenv("LOGNAME") : "";
  setenv("LOGNAME", "impostor", 1);
  During([](LInvoiceWindow* w) {
    Customer(w, "Acme");
    w->SetLines({SalesLine("1", "WIDGET", "Widget", "12.50")});
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
  });
  setenv("LOGNAME", saved.c_str(), 1);
  std::string books;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_business)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    books += text.str();
  }
  ASSERT_NE(*LOsAccountLoginName(), 0);
  EXPECT_EQ(books.find("impostor"), std::string::npos);
  EXPECT_NE(books.find(LOsAccountLoginName()), std::string::npos);
}

TEST_F(InvoiceWindowTest, TheInvoiceListsDeleteTaskDeletesTheSelectedInvoicesAndPutsBackTheirStock) {
  LStringList numbers;
  for (int i = 0; i < 2; ++i) {
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    values.useNextNumber = true;
    values.lines = {SalesLine("2", "WIDGET", "Widget", "12.50")};
    LInvoiceResult result;
    ASSERT_TRUE(InvoiceWindowOK(m_profile, values, LAnswers(), result).IsSaved());
    numbers.Add(result.number.c_str());
  }
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 6);
  LDeleteInvoicesTask::Parameters parameters;
  parameters.business = &m_profile;
  parameters.numbers = &numbers;
  LDeleteInvoicesTask task("Deleting Invoices", parameters);
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(task.result, 0) << "nothing was queued for a stock server";
  EXPECT_EQ(Count("Invoices"), 0u);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 10);
}

TEST(InvoiceRecordMethodTest, StoredMethodsBecomeTheWindowsMethod) {
  struct Case {
    int32_t stored;
    bool newDocument;
    int32_t method;
  } const cases[] = {{1, true, 1}, {2, true, 2}, {3, true, 3},  {4, true, 5},  {5, true, 4}, {5, false, 5},
                     {6, true, 6}, {7, true, 7}, {8, true, 5},  {9, true, 5},  {0, true, 5}, {10, true, 10},
                     {11, true, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int32_t>(LInvoiceMethodFromStored(c.stored, c.newDocument)), c.method) << c.stored;
  EXPECT_STREQ(LInvoiceRecordCaption(static_cast<LInvoiceRecordMethod>(3)), "Record");
  EXPECT_STREQ(LInvoiceRecordCaption(LInvoiceRecordMethod::kWithPayment), "Record with Payment");
  EXPECT_STREQ(LInvoiceRecordCaption(static_cast<LInvoiceRecordMethod>(99)), "Record");
}

}  // namespace
