// The two dialogs of the item-lines editor in the headless backend: the apply-discount dialog
// (the kind in its texts, the remembered mode, the amount check, the help topic) and the invoice
// item dialog (its tax list, the checks of Save, filling from a typed code, the stock label and
// the "Save changes to this item" box).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/views/controls.h"
#include "platform/views/popup_button.h"
#include "tests/windows/sales/item_lines_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/up_down.h"
#include "ui/item_lines/discount_dialog.h"
#include "ui/item_lines/invoice_item_dialog.h"
#include "ui/item_lines/item_lines_business.h"

namespace {

// A failed read comes back as "(none)", so a missing control shows up in the failed expectation
// instead of passing for an empty text.
std::string Text(LWindow* w, int id) {
  char buffer[260];
  return LGetControlText(w, id, buffer, sizeof buffer) ? buffer : "(none)";
}

// Return presses the default button ("Apply", "Save") as the user does.
void PressReturn(LWindow* d) {
  // The key goes to the platform window, so it takes the same way as real keyboard input. Settling
  // afterwards lets the dialog finish reacting before the caller reads its tip.
  LHeadlessDriver::PressKey(d->m_platformWindow, 0xff0d);
  LHeadlessDriver::Settle();
}

using DiscountDialogTest = ItemLinesTest;

TEST_F(DiscountDialogTest, TheDialogNamesTheKindOpensWithTheLastModeAndChecksTheAmount) {
  // Stored before the dialog is built: "1" is the remembered mode that makes it open with the
  // percentage radio on.
  SetMisc("Invoice", "DiscountType", "1");
  LApplyDiscountDlg dialog(&m_profile, "credit note");
  // The step is registered first and works the dialog while Run below is showing it, so these
  // expectations come before the ones on the result.
  WhileShown([](LWindow* d) {
    EXPECT_EQ(Text(d, LApplyDiscountDlg::kFlatRadio), "Fixed flat discount to the whole credit note");
    EXPECT_EQ(Text(d, LApplyDiscountDlg::kPercentRadio), "Fixed percentage discount to the whole credit note");
    EXPECT_EQ(Text(d, kLCmdOK), "Apply");
    EXPECT_EQ(Text(d, kLCmdCancel), "Back");
    EXPECT_TRUE(LRadioButtonGetState(d, LApplyDiscountDlg::kPercentRadio));
    // Brings the enabled states up to date with the chosen radio; in percentage mode the flat
    // amount cannot be typed.
    d->UpdateCommandStates();
    EXPECT_FALSE(LIsControlEnabled(d, LApplyDiscountDlg::kAmountInput));
    // A flat amount that is no amount keeps the dialog open with its tip.
    LRadioButtonSetState(d, LApplyDiscountDlg::kFlatRadio, true);
    // Both radios are set by hand, so exactly one of the pair is on before the amount is checked.
    LRadioButtonSetState(d, LApplyDiscountDlg::kPercentRadio, false);
    LSetControlText(d, LApplyDiscountDlg::kAmountInput, "five");
    PressReturn(d);
    EXPECT_EQ(d->BubbleTipText(), "Please enter a valid amount.");
    LSetControlText(d, LApplyDiscountDlg::kAmountInput, "5");
    // The first try went through Return and this one through a click, so both ways to the Apply
    // button are covered.
    LHeadlessDriver::ClickControl(d, kLCmdOK);
  });
  ASSERT_TRUE(dialog.Run(window.m_view));
  EXPECT_EQ(dialog.m_mode, LApplyDiscountDlg::kModeFlat);
  // The amount is kept in hundredths and with its sign turned, because a discount lowers the
  // total: "5" becomes 5 * 100 = 500, then -500.
  EXPECT_EQ(dialog.m_amount, -500);

  struct Topic {
    const char* kind;
    const char* topic;
  } topics[] = {{"credit note", "applydiscountcreditnote"}, {"order", "applydiscountorder"},
                {"purchase order", "applydiscountorder"},     {"quote", "applydiscountquote"},
                {"cash sale", "applydiscountcashsale"},       {"invoice", "applydiscount"}};
  // A purchase order shares the topic of an order, and an invoice gets the topic without a suffix.
  for (const Topic& t : topics) EXPECT_STREQ(ApplyDiscountHelpTopic(t.kind), t.topic);
}

TEST_F(DiscountDialogTest, AddDiscountAppliesTheChosenPercentage) {
  LItemLinesEditor& editor = Editor();
  editor.AddLine("WIDGET", "Widget", "Default", "123.45", 1, 0);
  WhileShown([](LWindow* d) {
    LRadioButtonSetState(d, LApplyDiscountDlg::kFlatRadio, false);
    LRadioButtonSetState(d, LApplyDiscountDlg::kPercentRadio, true);
    LUpDownSetValue(d, LApplyDiscountDlg::kPercentInput, 10);
    LHeadlessDriver::ClickControl(d, kLCmdOK);
  });
  // The command returns after the dialog has closed, so the discount line can be checked straight
  // away.
  editor.OnCommand(kItemLinesDiscountCommand, 0);
  ASSERT_EQ(editor.GetLineCount(), 2);
  // 10 % of 123.45 is 12.345; the half cent is dropped, not rounded up to 12.35.
  EXPECT_EQ(Cell(1, kLinePrice), "-$12.34 ");
  // Row 0 is the widget, so the discount is the row behind it, and the editor knows it as its
  // percentage discount.
  EXPECT_EQ(editor.GetFixedPercentageDiscountLine(), 1);
  // Back changes nothing.
  WhileShown([](LWindow* d) { LHeadlessDriver::ClickControl(d, kLCmdCancel); });
  editor.OnCommand(kItemLinesDiscountCommand, 0);
  EXPECT_EQ(editor.GetLineCount(), 2);
}

using ItemDialogTest = ItemLinesTest;

TEST_F(ItemDialogTest, SaveRefusesEachFaultAtItsControl) {
  // One byte over the longest code that passes. The table below holds just the pointer from
  // c_str(), so the string has to outlive the cases.
  static const std::string longCode(101, 'c');
  // Each row has a single fault and is otherwise acceptable, so the control that gets the tip can
  // be told for certain. A null tip means that the target is checked but not the wording.
  struct Case {
    const char* quantity;
    const char* code;
    const char* description;
    const char* discount;
    int control;
    const char* tip;
  } cases[] = {
      {"-1", "W", "d", "0", LInvoiceItemDlg::kQuantityInput, "Must be positive number."},
      {"2x", "W", "d", "0", LInvoiceItemDlg::kQuantityInput, "Must be positive number."},
      {"1,2,3", "W", "d", "0", LInvoiceItemDlg::kQuantityInput, "Must be positive number."},
      {"1", "", "d", "0", LInvoiceItemDlg::kCodeCombo, nullptr},
      {"1", longCode.c_str(), "d", "0", LInvoiceItemDlg::kCodeCombo, "Enter a shorter item code."},
      {"1", "NEW", "", "0", LInvoiceItemDlg::kDescriptionEdit, "Please enter a line description for the item."},
      {"1", "W", "d", "100.01", LInvoiceItemDlg::kDiscountInput, "The discount must be positive and less than 100%."},
      {"1", "W", "d", "-1", LInvoiceItemDlg::kDiscountInput, "The discount must be positive and less than 100%."},
  };
  for (const Case& c : cases) {
    // A new dialog for each case keeps texts and tips of the previous one out of it.
    LInvoiceItemDlg dialog(&m_profile, false, false);
    dialog.m_createNewItems = false;
    WhileShown([&](LWindow* d) {
      LSetControlText(d, LInvoiceItemDlg::kQuantityInput, c.quantity);
      LComboBoxSetText(d, LInvoiceItemDlg::kCodeCombo, c.code);
      LLongString description;
      description.AssignText(c.description);
      LSetControlTextLong(d, LInvoiceItemDlg::kDescriptionEdit, description);
      LSetControlText(d, LInvoiceItemDlg::kDiscountInput, c.discount);
      PressReturn(d);
      EXPECT_EQ(d->BubbleTipTarget(), c.control) << c.quantity << " " << c.code;
      if (c.tip) {
        EXPECT_EQ(d->BubbleTipText(), c.tip);
      }
      // A refused Save leaves the dialog open, so it has to be cancelled for Run to return, and to
      // return false.
      LHeadlessDriver::ClickControl(d, kLCmdCancel);
    });
    EXPECT_FALSE(dialog.Run(window.m_view));
  }

  // A 100-byte code, "1,5" where the decimal symbol is ",", and a 100 % discount pass; no item
  // is made for the new code.
  WriteMisc("Options", "DecimalSymbol=%2C&ThousandsSymbol=.");
  // The profile must read its regional settings again after the write; with "," as the decimal
  // symbol "1,5" is 1.5, not a grouped number.
  m_profile.LoadRegionalSettings();
  const std::string code(100, 'c');
  LInvoiceItemDlg dialog(&m_profile, false, false);
  dialog.m_createNewItems = false;
  WhileShown([&](LWindow* d) {
    LSetControlText(d, LInvoiceItemDlg::kQuantityInput, "1,5");
    LComboBoxSetText(d, LInvoiceItemDlg::kCodeCombo, code.c_str());
    LLongString description;
    description.AssignText("Long code");
    LSetControlTextLong(d, LInvoiceItemDlg::kDescriptionEdit, description);
    LSetControlText(d, LInvoiceItemDlg::kDiscountInput, "100");
    LHeadlessDriver::ClickControl(d, kLCmdOK);
  });
  ASSERT_TRUE(dialog.Run(window.m_view));
  EXPECT_EQ(dialog.m_quantity, 1.5);
  EXPECT_EQ(dialog.m_discount, 100);
  LDataRecord item;
  EXPECT_FALSE(LoadItem(m_profile, code.c_str(), item));
}

TEST_F(ItemDialogTest, WithoutTaxRatesTheTaxIsNoneAndHiddenDiscountsAreZero) {
  WriteMisc("Tax", "TaxSystem=0");
  // The first flag is true here, unlike in the other tests, and takes the discount out of the
  // dialog.
  LInvoiceItemDlg dialog(&m_profile, true, false);
  // Save demands a code and a description, so both are filled in beforehand.
  dialog.m_itemCode = "WIDGET";
  dialog.m_description.AssignText("Widget");
  WhileShown([](LWindow* d) {
    EXPECT_EQ(LPullDownGetCount(d, LInvoiceItemDlg::kTaxPullDown), 1);
    EXPECT_FALSE(LIsControlEnabled(d, LInvoiceItemDlg::kTaxPullDown));
    LSetControlText(d, LInvoiceItemDlg::kDiscountInput, "50");  // hidden: not read
    LHeadlessDriver::ClickControl(d, kLCmdOK);
  });
  ASSERT_TRUE(dialog.Run(window.m_view));
  // The choice for no tax is 1, not 0, even when it is the list's sole entry.
  EXPECT_EQ(dialog.m_taxChoice, 1);
  EXPECT_EQ(dialog.m_discount, 0);
}

TEST_F(ItemDialogTest, ATypedCodeFillsFromItsItemAndTheSaveBoxFollowsTheChanges) {
  // The values come back below: price 150 as $1.50, tax rate 3 as "Reduced", and 10 in stock with
  // a warning at 5.
  AddItem("BOLT", "Bolt", "150", {{"ManageInventory", "1"}, {"Quantity", "10"}, {"WarnQuantity", "5"}, {"TaxRate", "3"}});
  LInvoiceItemDlg dialog(&m_profile, false, false);
  dialog.m_add = true;
  WhileShown([&](LWindow* d) {
    // Sets the text and then sends the command for a typed code, which makes the dialog look the
    // item up.
    auto type = [d](const char* code) {
      LComboBoxSetText(d, LInvoiceItemDlg::kCodeCombo, code);
      d->OnCommand(LInvoiceItemDlg::kCmdCodeTyped, 0);
    };
    auto description = [d] {
      LLongString text;
      (void)LGetControlTextLong(d, LInvoiceItemDlg::kDescriptionEdit, &text);
      return std::string(text.c_str());
    };
    char selected[260];
    type("BOLT");
    EXPECT_EQ(description(), "Bolt");
    EXPECT_STREQ(LPullDownGetSelectedText(d, LInvoiceItemDlg::kTaxPullDown, selected), "Reduced");
    EXPECT_EQ(Text(d, LInvoiceItemDlg::kUnitValueInput), "$1.50 ");
    EXPECT_EQ(Text(d, LInvoiceItemDlg::kStockLabel), "Items In Stock: 10");
    // Typing on until no item matches empties the fields once; further typing leaves them.
    type("BOLTX");
    EXPECT_EQ(description(), "");
    LLongString typed;
    typed.AssignText("Own text");
    LSetControlTextLong(d, LInvoiceItemDlg::kDescriptionEdit, typed);
    // The code before this one had no item either, so there is nothing of an item left to clear
    // and the user's own text stays.
    type("BOLTXY");
    EXPECT_EQ(description(), "Own text");

    // The stock label turns red once the line would leave fewer than the warning quantity.
    type("BOLT");
    auto red = [d] {
      auto* label = static_cast<LCocoaTextStaticImpl*>(LFindControlOf(d, LInvoiceItemDlg::kStockLabel));
      return label->HasTextColor() && label->TextColor()[0] == 1.0;
    };
    // 10 in stock less 5 leaves 5, which is not below the warning quantity of 5.
    LSetControlText(d, LInvoiceItemDlg::kQuantityInput, "5");
    d->OnCommand(LInvoiceItemDlg::kCmdQuantityChanged, 0);
    EXPECT_FALSE(red());
    // 10 less 6 leaves 4, below 5, so the label has to change.
    LSetControlText(d, LInvoiceItemDlg::kQuantityInput, "6");
    d->OnCommand(LInvoiceItemDlg::kCmdQuantityChanged, 0);
    EXPECT_TRUE(red());

    // A changed description enables "Save changes to this item" 100 ms later; back, it goes off.
    typed.AssignText("Bolt, zinc");
    LSetControlTextLong(d, LInvoiceItemDlg::kDescriptionEdit, typed);
    d->OnCommand(LInvoiceItemDlg::kCmdDescriptionChanged, 0);
    // The test moves the backend's clock itself: 99 ms is just short of the delay, and 2 more make
    // 101, just past it.
    Backend()->AdvanceMs(99);
    EXPECT_FALSE(LIsControlEnabled(d, LInvoiceItemDlg::kSaveItemCheck));
    Backend()->AdvanceMs(2);
    EXPECT_TRUE(LIsControlEnabled(d, LInvoiceItemDlg::kSaveItemCheck));
    // Ticked after the box has become enabled, since it is this tick that lets OK write the new
    // description into the item.
    LCheckBoxSetState(d, LInvoiceItemDlg::kSaveItemCheck, true);
    LHeadlessDriver::ClickControl(d, kLCmdOK);
  });
  ASSERT_TRUE(dialog.Run(window.m_view));
  // Saved into the item, as the box asked.
  LDataRecord item;
  // Loaded anew from the store, so the check sees what was written and not what the dialog holds.
  ASSERT_TRUE(LoadItem(m_profile, "BOLT", item));
  LShortString text;
  item.GetString("Description", "", text);
  EXPECT_EQ(std::string(text.c_str()), "Bolt, zinc");
  // The unit value is held in hundredths, 150 for the "$1.50 " on show, and the tax choice is the
  // item's own rate number.
  EXPECT_EQ(dialog.m_unitValue, 150);
  EXPECT_EQ(dialog.m_taxChoice, 3);
}

}  // namespace
