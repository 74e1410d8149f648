// The invoice item dialog: the controls at their places, the fill from an item, the stock
// labels, the "Save changes to this item" check, and the checks of OK.
#include "ui/item_lines/invoice_item_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/formats/numbers.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/views.h"
#include "ui/item_lines/item_lines_business.h"
#include "ui/window/window_services.h"

namespace {

// A refused entry: the control takes the focus and shows why in the bubble tip.
void RefuseAtInvoiceItemDialog(LWindow* window, int id, const char* text) {
  LFocusControl(window, id);
  LShowBubbleTip(window, id, text, 2, nullptr);
}

}  // namespace

namespace {

// Whether the last fill from the item code came from typing and found an item; one for the
// whole program, so the next dialog starts where the last one ended.
bool g_lastTypedFillFound = false;

// Shown by FillCodeList when the business has no items. The item it speaks of is created in OnOK,
// under m_createNewItems.
constexpr const char* kNoItemsTip =
    "To create a new item code just enter a code here.\nWhen you record the invoice the item will be created and "
    "stored automatically so you can use it next time.";

void SetLabelColor(LWindow* w, int id, bool red) {
  LCocoaControl* control = LFindControlOf(w, id);
  // The cast below is unchecked, so the kind has to be tested first. A missing control or one of
  // another kind is left as it is.
  if (!control || control->Kind() != kLControlStaticText) return;
  const double rgb[3] = {red ? 1.0 : 0.0, 0.0, 0.0};
  static_cast<LCocoaTextStaticImpl*>(control)->SetTextColor(rgb);
}

// Adds the colon itself, so title is passed without one.
void SetLabel(LWindow* w, int id, const LShortString& title) {
  LShortString text;
  LFormatShortText(text, "%s:", title.c_str());
  LSetControlText(w, id, text.c_str());
}

}  // namespace

LInvoiceItemDlg::LInvoiceItemDlg(LProfile* profile, bool discountHidden, bool costMode)
    : m_business(profile), m_discountHidden(discountHidden), m_costMode(costMode) {
  SetHelpTopic("selectinvoiceitem");
}

LInvoiceItemDlg::~LInvoiceItemDlg() { KillAllTimers(); }

// ReadTaxSystem's number for the business's tax record, or 0 without a business. OnOK takes 0 to
// mean that no tax choice has to be read.
int LInvoiceItemDlg::TaxSystem() const {
  if (!m_business) return 0;
  LDataRecord tax;
  (void)LReadMiscRecord(*m_business, kMiscTax, tax);
  return ReadTaxSystem(tax);
}

// Builds the dialog and runs it modally. The caller sets the line's values in the members
// beforehand and reads them back after a true result, since OnOK stores the entries there. Without
// an owner view the dialog is centred.
bool LInvoiceItemDlg::Run(LCocoaView* ownerView) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Add Invoice Item", 608, 338,
                       [](LWindow* w, int, int, bool withStandardButtons) {
                         const double s = w->GetBackingScaleFactor();
                         // Rounds to the nearest pixel: at a scale of 1.5 a height of 21 gives
                         // 31.5 and becomes 32.
                         auto px = [s](double v) { return int(v * s + 0.5); };
                         auto rect = [&](double x, double y, double width, double height) {
                           return LPixelRect{px(x), px(y), px(width), px(height)};
                         };
                         LCreateStaticText(w, kQuantityLabel, "Quantity:", rect(18, 16, 278, 21));
                         LCreateTextInput(w, kQuantityInput, "", rect(304, 14, 286, 22));
                         LCreateStaticText(w, kCodeLabel, "Item Code:", rect(18, 48, 286, 21));
                         LCreateComboBox(w, kCodeCombo, px(304), px(46), px(160));
                         LCreateButton(w, kItemListButton, "...", rect(472, 46, 40, 21));
                         LCreateButton(w, kItemWindowButton, "Edit", rect(520, 46, 40, 21));
                         LCreateStaticText(w, kDescriptionLabel, "Description:", rect(18, 81, 286, 21));
                         LCreateEditView(w, kDescriptionEdit, LEditFlags(), rect(304, 78, 286, 51));
                         LCreateStaticText(w, kTaxLabel, "Tax:", rect(18, 141, 285, 21));
                         LCreatePullDown(w, kTaxPullDown, rect(304, 139, 286, 21));
                         LCreateStaticText(w, kUnitValueLabel, "Unit Value:", rect(18, 171, 278, 21));
                         LCreateTextInput(w, kUnitValueInput, "", rect(304, 169, 286, 22));
                         LCreateStaticText(w, kDiscountLabel, "Discount:", rect(18, 203, 278, 21));
                         LCreateTextInput(w, kDiscountInput, "", rect(304, 201, 286, 22));
                         LCreateStaticText(w, kStockLabel, "Items In Stock: ", rect(18, 233, 572, 21));
                         LCreateStaticText(w, kWarnLabel, "Warning Quantity: ", rect(18, 259, 572, 21));
                         LCreateCheckBox(w, kSaveItemCheck, "Save changes to this item", rect(52, 301, 315, 21));
                         if (withStandardButtons) LCreateStandardButtons(w);
                       },
                       true);
  CreateFromTemplate(t);
  LWindow* owner = ownerView ? LWindowOfView(ownerView) : nullptr;
  return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
}

void LInvoiceItemDlg::OnCreate() {
  // While this is false OnCommand ignores kCmdCodeChosen, so a choice reported during the building
  // of the list cannot replace the line's own values with those of the stored item.
  m_itemListFilled = false;
  if (m_platformWindow) m_platformWindow->SetTitle(m_add ? "Add Item" : "Edit Item");
  LSetControlToolTipWithShortcut(this, kItemListButton, "Open item list", nullptr, 0);
  LSetControlToolTipWithShortcut(this, kItemWindowButton, "Edit item", nullptr, 0);
  // The item list and the item window open from here once the program has them.
  LEnableControl(this, kItemListButton, false);
  LEnableControl(this, kItemWindowButton, false);

  LShortString text;
  LSetControlPrompt(this, kDescriptionEdit, "[Enter item description]");
  if (m_business) {
    // The business formats the sample amount, so the prompt shows money the way this business
    // writes it.
    m_business->FormatMoney(2090, text);
    LShortString prompt;
    LFormatShortText(prompt, "eg. %s", text.c_str());
    LSetControlPrompt(this, kUnitValueInput, prompt.c_str());
  }
  LSetControlPrompt(this, kDiscountInput, "15%");
  LSetTextChangeCommand(this, kQuantityInput, kCmdQuantityChanged);
  LComboBoxSetChangeCommand(this, kCodeCombo, kCmdCodeChosen);
  // Opening the list posts the same command as choosing from it, so it too refills the line from
  // the code in the box.
  LComboBoxSetDropDownCommand(this, kCodeCombo, kCmdCodeChosen);
  LSetTextChangeCommand(this, kCodeCombo, kCmdCodeTyped);
  // Description, tax and unit value share one command because a change of any of them needs the
  // same thing, a new comparison with the stored item.
  LSetTextChangeCommand(this, kDescriptionEdit, kCmdDescriptionChanged);
  LPullDownSetChangeCommand(this, kTaxPullDown, kCmdDescriptionChanged);
  LSetTextChangeCommand(this, kUnitValueInput, kCmdDescriptionChanged);
  LSetFocusLostCommand(this, kUnitValueInput, kCmdUnitValueLeft);
  LSetFocusCommand(this, kUnitValueInput, kCmdUnitValueEntered);
  LSetFocusLostCommand(this, kDiscountInput, kCmdDiscountLeft);

  // The tax list: "None" alone (and fixed) without tax rates; else Default, None and the rates by
  // name, each with its tax choice index.
  LDataRecord tax;
  if (m_business) (void)LReadMiscRecord(*m_business, kMiscTax, tax);
  const int rates = ReadTaxSystem(tax);
  if (rates < 1) {
    LPullDownSetItemData(this, kTaxPullDown, LPullDownAddItem(this, kTaxPullDown, "None"), 0);
    LPullDownSelect(this, kTaxPullDown, 0);
    LEnableControl(this, kTaxPullDown, false);
  } else {
    // The item data are the numbers an item keeps in TaxRate: 0 for Default, 1 for None, and from
    // 2 on a named rate. OnOK writes the data back unchanged, so they must keep matching what
    // FillFromItem reads.
    LPullDownSetItemData(this, kTaxPullDown, LPullDownAddItem(this, kTaxPullDown, "Default"), 0);
    LPullDownSetItemData(this, kTaxPullDown, LPullDownAddItem(this, kTaxPullDown, "None"), 1);
    for (const std::string& n : SortedTaxNames(tax)) {
      const int index = LPullDownAddItem(this, kTaxPullDown, n.c_str());
      LPullDownSetItemData(this, kTaxPullDown, index, uint64_t(GetTaxChoiceIndex(tax, n.c_str())));
    }
    // A negative m_taxChoice is looked up as 0, Default. A choice whose rate is no longer in the
    // list is not found and falls back to the first row, which is Default too.
    const int selected = LPullDownFindData(this, kTaxPullDown, uint64_t(std::max(0, m_taxChoice)));
    LPullDownSelect(this, kTaxPullDown, selected >= 0 ? selected : 0);
  }

  if (m_business) {
    FormatDecimalNumber(*m_business, text, m_quantity);
    LSetControlText(this, kQuantityInput, text.c_str());
    m_business->FormatMoney(m_unitValue, text);
    LSetControlText(this, kUnitValueInput, text.c_str());
  }
  LComboBoxSetText(this, kCodeCombo, m_itemCode.c_str());
  LSetControlTextLong(this, kDescriptionEdit, m_description);

  LItemColumnTitles titles;
  if (m_business)
    LReadItemColumnTitles(*m_business, titles);
  else
    LReadItemColumnTitles(LDataRecord(), titles);
  SetLabel(this, kQuantityLabel, titles.quantity);
  SetLabel(this, kCodeLabel, titles.itemCode);
  SetLabel(this, kDescriptionLabel, titles.description);
  SetLabel(this, kTaxLabel, titles.taxName);
  SetLabel(this, kUnitValueLabel, titles.unitPrice);

  if (m_taxHidden) {
    LShowControl(this, kTaxLabel, false);
    LShowControl(this, kTaxPullDown, false);
    const double ch = m_charHeightPixels;
    // Moves the rows below up into the place of the hidden tax row. The two parts are rounded
    // separately: with a character height of 16 they are 20 and 9, so the controls rise by 29
    // pixels.
    const int up = int(std::lround(1.23 * ch)) + int(std::lround(0.59 * ch));
    for (int id : {kUnitValueLabel, kUnitValueInput, kDiscountLabel, kDiscountInput}) {
      int x = 0, y = 0, w = 0, h = 0;
      if (GetControlRect(id, &x, &y, &w, &h)) LSetControlRect(this, id, {x, y - up, w, h});
    }
  }
  if (m_discountHidden) {
    // The input is hidden but keeps a text. OnOK takes the discount as 0 in this case and does not
    // parse it.
    LSetControlText(this, kDiscountInput, "%0.00");
    LShowControl(this, kDiscountInput, false);
    LShowControl(this, kDiscountLabel, false);
  } else {
    // A discount of 12.5 is shown as "12.50%", the same form the box gets when the focus leaves
    // it.
    LFormatShortText(text, "%.2f%%", m_discount);
    LSetControlText(this, kDiscountInput, text.c_str());
    SetLabel(this, kDiscountLabel, titles.discount);
  }
  // The code list is filled from OnTimer and not here, so opening the dialog does not wait for a
  // walk over the items. Until then the box shows just the code set above.
  SetTimer(kFillCodesTimer, 0);
  LDataRecord item;
  // Stock figures exist for stored items only, so a code without an item, or no business at all,
  // hides both labels.
  if (m_business && LoadItem(*m_business, m_itemCode.c_str(), item)) {
    RefreshStockLabels(item);
  } else {
    LShowControl(this, kStockLabel, false);
    LShowControl(this, kWarnLabel, false);
  }
  // Nothing differs from the stored item yet. RefreshSaveCheck enables the box once something
  // does.
  LEnableControl(this, kSaveItemCheck, false);
  LSetButtonText(this, kLCmdOK, "Save");
  LSetButtonText(this, kLCmdCancel, "Back");
  LFocusControl(this, kQuantityInput);
  PlaceOverOwner();
}

void LInvoiceItemDlg::OnDestroy() {
  // Both timers' handlers work on the dialog's controls, so neither may run once the window is
  // going away.
  KillTimer(kFillCodesTimer);
  KillTimer(kSaveCheckTimer);
}

void LInvoiceItemDlg::UpdateCommandStates() {
  char code[260];
  LComboBoxGetText(this, kCodeCombo, code);
}

void LInvoiceItemDlg::OnTimer(int timerId) {
  if (timerId == kFillCodesTimer) FillCodeList();
  if (timerId == kSaveCheckTimer) RefreshSaveCheck();
}

void LInvoiceItemDlg::FillCodeList() {
  LComboBoxDeleteAll(this, kCodeCombo);
  // listed tells whether the code the dialog was opened with is among the items, and any whether
  // there are items at all.
  bool any = false, listed = false;
  if (m_business)
    ForEachItem(*m_business, [&](const char* code, const LDataRecord&) {
      LComboBoxAddItem(this, kCodeCombo, code);
      any = true;
      listed = listed || m_itemCode == code;
      return true;
    });
  // Emptying the list may cost the box its text, so the opening code is put back. A code that has
  // no item yet cannot be selected and is set as plain text.
  if (!m_itemCode.IsEmpty()) {
    if (listed)
      LComboBoxSelectText(this, kCodeCombo, m_itemCode.c_str());
    else
      LComboBoxSetText(this, kCodeCombo, m_itemCode.c_str());
  }
  if (!any) LShowBubbleTip(this, kCodeCombo, kNoItemsTip, 0, nullptr);
  m_itemListFilled = true;
}

void LInvoiceItemDlg::RefreshStockLabels(const LDataRecord& item) {
  LShortString number, text;
  // Items that do not manage inventory take the other branch, which hides both labels.
  if (m_business && item.GetInt("ManageInventory", 0) != 0) {
    const double quantity = item.GetDoubleOr("Quantity", 0), warn = item.GetDoubleOr("WarnQuantity", 0);
    FormatDecimalNumber(*m_business, number, quantity);
    LFormatShortText(text, "Items In Stock: %s", number.c_str());
    LSetControlText(this, kStockLabel, text.c_str());
    FormatDecimalNumber(*m_business, number, warn);
    LFormatShortText(text, "Warning Quantity: %s", number.c_str());
    LSetControlText(this, kWarnLabel, text.c_str());
    char typed[260];
    LGetControlText(this, kQuantityInput, typed, sizeof typed);
    // The label turns red when the stock left after this line falls below the warning quantity.
    // With 10 in stock and a warning at 3, a quantity of 8 leaves 2 and shows red, while 7 leaves
    // exactly 3 and stays black.
    SetLabelColor(this, kStockLabel, warn > quantity - ParseDecimalNumber(*m_business, typed));
    LShowControl(this, kStockLabel, true);
    LShowControl(this, kWarnLabel, true);
  } else {
    // Text and colour are reset as well as hidden, so nothing of the previous item shows when the
    // labels appear again.
    LSetControlText(this, kStockLabel, "Items In Stock: ");
    LSetControlText(this, kWarnLabel, "Warning Quantity: ");
    SetLabelColor(this, kStockLabel, false);
    LShowControl(this, kStockLabel, false);
    LShowControl(this, kWarnLabel, false);
  }
}

// Copies the stored item's description, tax and price into the controls, replacing what they hold.
// typed is true for each change of the text in the code box and false for a choice from the list
// or the call from OnOK. An empty code changes nothing.
void LInvoiceItemDlg::FillFromItem(bool typed) {
  char code[260];
  LComboBoxGetText(this, kCodeCombo, code);
  if (!*code || !m_business) return;
  LEnableControl(this, kItemWindowButton, false);
  // A choice clears the mark of an earlier typed match, so a chosen code without an item returns
  // below and leaves the fields alone.
  if (!typed) g_lastTypedFillFound = false;
  LDataRecord item;
  const bool found = LoadItem(*m_business, code, item);
  if (!found) {
    LShowControl(this, kStockLabel, false);
    LShowControl(this, kWarnLabel, false);
    // Decides whether an unknown code empties the fields. With an item "PEN", typing "PEN" fills
    // them; adding "S" finds no item, and the fields taken from "PEN" are emptied once. The mark
    // is then false, so further typing keeps what the user enters for the new item.
    if (!g_lastTypedFillFound) return;
    g_lastTypedFillFound = false;
  } else {
    g_lastTypedFillFound = typed;
  }
  LLongString description;
  if (found) item.GetLongString("Description", "", description);
  LSetControlTextLong(this, kDescriptionEdit, description);
  LDataRecord tax;
  (void)LReadMiscRecord(*m_business, kMiscTax, tax);
  // Stays "Default" for an unknown code and for a TaxRate of 0.
  LShortString taxName("Default");
  if (found) {
    const int choice = item.GetInt("TaxRate", 0);
    if (choice == 1)
      taxName = "None";
    else if (choice >= 2)
      GetTaxChoiceName(tax, choice, taxName);
  }
  LPullDownSelectText(this, kTaxPullDown, taxName.c_str());
  LShortString price;
  // Cost mode works with the item's Cost, otherwise with its Value. RefreshSaveCheck and OnOK make
  // the same choice, and the three have to agree or a price would be compared with, or saved to,
  // the wrong field.
  const int64_t value = found ? (m_costMode ? item.GetInt64("Cost", 0) : item.GetInt64("Value", 0)) : 0;
  // A price of 0 leaves the box empty instead of showing a formatted zero.
  if (value != 0) {
    int digits = m_costMode ? item.GetInt("CostDigits", -1) : item.GetInt("ValueDigits", -1);
    // An item without a digit count of its own reads as -1 and takes the currency's digits.
    if (digits < 0) digits = m_business->CurrencyDigits();
    FormatMoneyText(*m_business, value, price, " ", digits, kLMoneyTextSymbol | kLMoneyTextGroups);
  }
  LSetControlText(this, kUnitValueInput, price.c_str());
  // A tick belongs to the item shown before. Left standing, it would make OnOK overwrite the newly
  // filled item.
  LCheckBoxSetState(this, kSaveItemCheck, false);
  LEnableControl(this, kSaveItemCheck, false);
  if (found) RefreshStockLabels(item);
}

// Enables "Save changes to this item" while the entries differ from the stored item. It runs from
// kSaveCheckTimer after changes to the description, tax or price. A code without an item has
// nothing to change, so the box is disabled; OnOK creates such items without asking for the tick.
void LInvoiceItemDlg::RefreshSaveCheck() {
  char code[260];
  LComboBoxGetText(this, kCodeCombo, code);
  if (!*code || !m_business) return;
  LDataRecord item;
  if (!LoadItem(*m_business, code, item)) {
    LEnableControl(this, kSaveItemCheck, false);
    return;
  }
  LLongString typed, stored;
  (void)LGetControlTextLong(this, kDescriptionEdit, &typed);
  item.GetLongString("Description", "", stored);
  char price[260];
  LGetControlText(this, kUnitValueInput, price, sizeof price);
  const int64_t value = m_costMode ? item.GetInt64("Cost", 0) : item.GetInt64("Value", 0);
  const int selected = LPullDownGetSelection(this, kTaxPullDown);
  // No selection counts as 0, Default, just as OnOK treats it.
  const int choice = selected >= 0 ? int(LPullDownGetItemData(this, kTaxPullDown, selected)) : 0;
  // Prices are compared as parsed amounts, so the same amount written differently is no change.
  // Descriptions are compared character by character, so a changed space or capital counts.
  const bool differs = strcmp(typed.c_str(), stored.c_str()) != 0 || m_business->ParseMoney(price) != value ||
                       item.GetInt("TaxRate", 0) != choice;
  LEnableControl(this, kSaveItemCheck, differs);
}

void LInvoiceItemDlg::UnitValueLeft() {
  char text[260];
  LGetControlText(this, kUnitValueInput, text, sizeof text);
  // Only a price edited since the focus arrived is rewritten. One that FillFromItem showed with
  // the item's own number of digits therefore keeps them when the user merely passes through the
  // box.
  if (m_unitValueFocus && !(m_unitValueAtFocus == text) && m_business) {
    LShortString formatted;
    m_business->FormatMoney(m_business->ParseMoney(text), formatted);
    LSetControlText(this, kUnitValueInput, formatted.c_str());
    m_unitValueFocus = false;
  } else {
    m_unitValueFocus = true;
  }
  SetTimer(kSaveCheckTimer, 100);
}

void LInvoiceItemDlg::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdCodeChosen:
      if (m_itemListFilled) FillFromItem(false);
      break;
    case kCmdCodeTyped:
      FillFromItem(true);
      break;
    case kCmdDescriptionChanged:
      // The comparison loads the item from the store, so it is left to the timer instead of being
      // done within each change.
      SetTimer(kSaveCheckTimer, 100);
      break;
    case kCmdQuantityChanged: {
      char code[260];
      LComboBoxGetText(this, kCodeCombo, code);
      LDataRecord item;
      // The typed quantity decides the colour of the stock label, so the labels are worked out
      // again. A code without an item leaves them as they are.
      if (m_business && LoadItem(*m_business, code, item)) RefreshStockLabels(item);
      break;
    }
    case kCmdUnitValueLeft:
      UnitValueLeft();
      break;
    case kCmdUnitValueEntered: {
      char text[260];
      LGetControlText(this, kUnitValueInput, text, sizeof text);
      // Kept for UnitValueLeft, which compares it with the text found when the focus leaves.
      m_unitValueAtFocus = text;
      m_unitValueFocus = true;
      break;
    }
    case kCmdDiscountLeft: {
      char text[260];
      LGetControlText(this, kDiscountInput, text, sizeof text);
      LShortString formatted;
      // The entry is rewritten in one form, so a percentage read as 15 shows as "15.00%". Without
      // a business it becomes "0.00%".
      LFormatShortText(formatted, "%.2f%%", m_business ? ParsePercentageText(*m_business, text) : 0.0);
      LSetControlText(this, kDiscountInput, formatted.c_str());
      break;
    }
    default:
      LDialogBase::OnCommand(command, extraDetail);
      return;
  }
}

// Checks the entries one after another and stops at the first refusal, then saves the item where
// that is wanted, and only then stores the line in the members. A false return therefore leaves
// the members as they were, although controls may have been refilled on the way.
bool LInvoiceItemDlg::OnOK() {
  if (!m_business) return false;
  char buffer[260];
  LShortString quantity(LGetControlText(this, kQuantityInput, buffer, sizeof buffer));
  // The grouping of thousands is tested on the text as typed, so this test has to come before
  // NormalizeAmountText works on quantity. The number is parsed afterwards from the normalized
  // text.
  if (!HasThousandsInGroups(*m_business, quantity.c_str()) || !NormalizeAmountText(m_business, quantity) ||
      quantity.IsEmpty()) {
    RefuseAtInvoiceItemDialog(this, kQuantityInput, "Must be positive number.");
    return false;
  }
  const double parsedQuantity = LParseLocaleNumber(m_business->DecimalSymbol(), quantity.c_str());
  LShortString code(LComboBoxGetText(this, kCodeCombo, buffer));
  if (code.IsEmpty()) {
    RefuseAtInvoiceItemDialog(this, kCodeCombo,
             "Please enter an item code.\nFor a new item, just make up the item code as something useful and "
             "memorable.\nIt will automatically be saved. You can enter say \"MISC\" for a generic item.");
    return false;
  }
  // Up to 100 bytes are accepted. The length is taken from buffer, the text as the combo box gave
  // it.
  if (strlen(buffer) >= 101) {
    RefuseAtInvoiceItemDialog(this, kCodeCombo, "Enter a shorter item code.");
    return false;
  }
  LLongString description;
  (void)LGetControlTextLong(this, kDescriptionEdit, &description);
  if (description.IsEmpty()) {
    // An empty description is fetched from the stored item. This refills the tax and price
    // controls as well, so both must be read after this point. For a code without an item the call
    // changes nothing, and the refusal below follows.
    FillFromItem(false);
    (void)LGetControlTextLong(this, kDescriptionEdit, &description);
  }
  if (description.IsEmpty()) {
    RefuseAtInvoiceItemDialog(this, kDescriptionEdit, "Please enter a line description for the item.");
    return false;
  }
  LGetControlText(this, kDiscountInput, buffer, sizeof buffer);
  const double discount = m_discountHidden ? 0 : ParsePercentageText(*m_business, buffer);
  // Both ends of the range, 0 and 100, are accepted.
  if (discount > 100 || discount < 0) {
    RefuseAtInvoiceItemDialog(this, kDiscountInput, "The discount must be positive and less than 100%.");
    return false;
  }
  const int rates = TaxSystem();
  int selected = LPullDownGetSelection(this, kTaxPullDown);
  // 1 is the choice None, used without looking at the pull-down when the business has no tax
  // system.
  int choice = 1;
  if (rates != 0) {
    if (selected < 0) {
      selected = 0;
      LPullDownSelect(this, kTaxPullDown, 0);
    }
    choice = int(LPullDownGetItemData(this, kTaxPullDown, selected));
  }
  LGetControlText(this, kUnitValueInput, buffer, sizeof buffer);
  const int64_t unitValue = m_business->ParseMoney(buffer);

  LDataRecord item;
  LShortString items;
  // Finding out whether the item exists decides between the two ways of saving below: an existing
  // item is changed only when the box is ticked, a new one is created only when m_createNewItems
  // is set.
  const bool exists = m_business->m_dataStore && m_business->m_dataStore->TablePath(items, "Items") &&
                      LRecordExists(items.c_str(), code.c_str());
  bool write = false;
  if (exists && LCheckBoxGetState(this, kSaveItemCheck)) {
    // Loading the record first keeps its other fields, such as Quantity and WarnQuantity, when the
    // three below are set.
    write = item.Load(items.c_str(), code.c_str());
  } else if (!exists && m_createNewItems && m_business->m_dataStore->OpenTable(items, "Items")) {
    item.Bind(items.c_str(), code.c_str());
    write = true;
  }
  if (write) {
    item.SetString("Description", description.c_str());
    item.SetInt("TaxRate", choice);
    // Only the price of the current mode is written, so saving a cost leaves the item's selling
    // value untouched.
    item.SetInt64(m_costMode ? "Cost" : "Value", unitValue);
    // Committed before the members change, so a failed save keeps the line as it was when the
    // dialog opened.
    if (!item.Commit()) {
      RefuseAtInvoiceItemDialog(this, kSaveItemCheck, "The item could not be saved.");
      return false;
    }
  }
  m_quantity = parsedQuantity;
  m_itemCode = code;
  m_description.AssignText(description.c_str());
  m_discount = discount;
  m_taxChoice = choice;
  // buffer still holds the unit value as typed, because that input was the last one read into it.
  // Another read into buffer after that would store the wrong text here.
  m_unitValueText = buffer;
  m_unitValue = unitValue;
  return true;
}
