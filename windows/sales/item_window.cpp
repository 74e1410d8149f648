// The item window's two pages: building and filling each from the item form's field table, the
// prices shown back with the decimals they were typed with, the quantity rows enabled with the
// stock check box, and the OK that gathers both pages and calls SaveItemSheet.
#include "windows/sales/item_window.h"

#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "contacts/items.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/form_fields.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"
#include "ui/window/property_sheet.h"
#include "ui/window/window_services.h"

namespace {

namespace ItemWindowIds = LItemWindowIds;

// What the two pages share for one run of the sheet.
struct LItemSheetState {
  LProfile& profile;
  LShortString& code;      // in/out: the item's key
  bool exists = false;     // the sheet edits a stored item
  LItemSheetValues stored; // as read when the sheet opened (or the defaults of a new one)
};

// A typed price written back in the business's money format with as many decimals as were typed
// (at least the currency's), so that 12.34567 stays 12.34567; a text that is no amount stays as
// typed for OK to refuse.
void ShowPriceAsTyped(LWindow* page, const LProfile& profile, int id) {
  if (!LHasControlText(page, id)) return;
  const std::string text = LControlText(page, id);
  int64_t amount = 0;
  int decimals = 0;
  if (!ParseMoneyTextChecked(profile.m_regional, text.c_str(), &amount, &decimals)) return;
  LShortString shown;
  FormatMoneyText(profile, amount, shown, " ", decimals, kLMoneyTextSymbol | kLMoneyTextGroups);
  LSetControlText(page, id, shown.c_str());
}

// ---- Item page ----

class LItemPage : public LPropertyPage {
 public:
  explicit LItemPage(LItemSheetState& state) : m_state(state) {}

  static void Layout(LWindow* w, int, int, bool) {
    LFieldTextRow(w, ItemWindowIds::kCodeLabel, "Item code:", ItemWindowIds::kCode);
    LFieldLabel(w, ItemWindowIds::kDescriptionLabel, "Item description:");
    LCreateLayoutMultilineEdit(w, ItemWindowIds::kDescription);
    LFieldTextRow(w, ItemWindowIds::kPriceLabel, "Unit selling price (or rate):", ItemWindowIds::kPrice);
    LFieldTextRow(w, ItemWindowIds::kCostLabel, "Unit purchase price (or cost):", ItemWindowIds::kCost);
    LFieldLabel(w, ItemWindowIds::kTaxLabel, "Tax:");
    LCreateLayoutPullDown(w, ItemWindowIds::kTax);
    LFieldLabel(w, ItemWindowIds::kIncomeLabel, "Income account:");
    LCreateLayoutPullDown(w, ItemWindowIds::kIncome);
    LFieldLabel(w, ItemWindowIds::kExpenseLabel, "Expense account:");
    LCreateLayoutPullDown(w, ItemWindowIds::kExpense);
    LLayOutFieldRows(w, {{ItemWindowIds::kCodeLabel, ItemWindowIds::kCode},
                         {ItemWindowIds::kDescriptionLabel, ItemWindowIds::kDescription, 4.0f, 100},
                         {ItemWindowIds::kPriceLabel, ItemWindowIds::kPrice},
                         {ItemWindowIds::kCostLabel, ItemWindowIds::kCost},
                         {ItemWindowIds::kTaxLabel, ItemWindowIds::kTax},
                         {ItemWindowIds::kIncomeLabel, ItemWindowIds::kIncome},
                         {ItemWindowIds::kExpenseLabel, ItemWindowIds::kExpense}});
  }

  void OnCreate() override {
    SetHelpTopic("item");
    LProfile& profile = m_state.profile;
    LSetFocusLostCommand(this, ItemWindowIds::kPrice, ItemWindowIds::kCmdPriceLeft);
    LSetFocusLostCommand(this, ItemWindowIds::kCost, ItemWindowIds::kCmdCostLeft);
    // The labels name the business's own column titles.
    LItemColumnTitles titles;
    LReadItemColumnTitles(profile, titles);
    const struct {
      int id;
      const LShortString& title;
    } labels[] = {{ItemWindowIds::kCodeLabel, titles.itemCode},
                  {ItemWindowIds::kDescriptionLabel, titles.description},
                  {ItemWindowIds::kPriceLabel, titles.unitPrice},
                  {ItemWindowIds::kTaxLabel, titles.taxName}};
    for (const auto& label : labels) LSetControlText(this, label.id, (std::string(label.title.c_str()) + ":").c_str());
    LSetControlPrompt(this, ItemWindowIds::kCode, "eg. WID2");
    LSetControlPrompt(this, ItemWindowIds::kDescription, "[Enter full description here]");
    LShortString example;
    FormatMoneyText(profile, 2090, example, " ", profile.CurrencyDigits(), kLMoneyTextSymbol | kLMoneyTextGroups);
    const std::string prompt = std::string("eg. ") + example.c_str();
    LSetControlPrompt(this, ItemWindowIds::kPrice, prompt.c_str());
    LSetControlPrompt(this, ItemWindowIds::kCost, prompt.c_str());
    FillTaxes();
    FillAccounts(ItemWindowIds::kIncome, 4);
    FillAccounts(ItemWindowIds::kExpense, 5);
    LPullDownSetChangeCommand(this, ItemWindowIds::kIncome, ItemWindowIds::kCmdIncomeChanged);
    LPullDownSetChangeCommand(this, ItemWindowIds::kExpense, ItemWindowIds::kCmdExpenseChanged);
    LFillFormFields(this, profile, ItemFormFields(), m_state.stored);
    // The table shows money in the currency's digits: the prices keep their own.
    LSetControlText(this, ItemWindowIds::kPrice, m_state.stored.item.price.c_str());
    LSetControlText(this, ItemWindowIds::kCost, m_state.stored.item.cost.c_str());
    ShowPriceAsTyped(this, profile, ItemWindowIds::kPrice);
    ShowPriceAsTyped(this, profile, ItemWindowIds::kCost);
  }

  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case ItemWindowIds::kCmdPriceLeft: ShowPriceAsTyped(this, m_state.profile, ItemWindowIds::kPrice); return;
      case ItemWindowIds::kCmdCostLeft: ShowPriceAsTyped(this, m_state.profile, ItemWindowIds::kCost); return;
      // "-- Create a new account --" stays chosen: OK asks for an account until one is chosen.
      case ItemWindowIds::kCmdIncomeChanged:
      case ItemWindowIds::kCmdExpenseChanged: return;
      default: LPropertyPage::OnCommand(command, extraDetail);
    }
  }


 private:
  // "None" alone, disabled with its label, for a business without tax rates; else "Default",
  // "None" and the rates' names: the item at place k is tax choice k.
  void FillTaxes() {
    LTaxSettings taxes;
    LReadTaxSettings(m_state.profile, taxes);
    for (const std::string& text : LTaxChoiceTexts(taxes)) LPullDownAddItem(this, ItemWindowIds::kTax, text.c_str());
    LPullDownSelect(this, ItemWindowIds::kTax, 0);
    LEnableControl(this, ItemWindowIds::kTax, !taxes.rates.empty());
    LEnableControl(this, ItemWindowIds::kTaxLabel, !taxes.rates.empty());
  }

  // "-- Create a new account --", then the accounts of the type; the first account is chosen
  // until the item's own is found.
  void FillAccounts(int id, int type) {
    LPullDownAddItem(this, id, kCreateAccountItem);
    for (const std::string& name : LAccountDescriptionsOfType(m_state.profile, type))
      LPullDownAddItem(this, id, name.c_str());
    LPullDownSelect(this, id, LPullDownGetCount(this, id) > 1 ? 1 : 0);
  }

  LItemSheetState& m_state;
};

// ---- Inventory page ----

class LItemInventoryPage : public LPropertyPage {
 public:
  explicit LItemInventoryPage(LItemSheetState& state) : m_state(state) {}

  static void Layout(LWindow* w, int, int, bool) {
    LCreateLayoutCheckBox(w, ItemWindowIds::kManage, "Manage the inventory stock levels");
    LFieldTextRow(w, ItemWindowIds::kQuantityLabel, "Current quantity:", ItemWindowIds::kQuantity);
    LFieldTextRow(w, ItemWindowIds::kIdealLabel, "Ideal quantity:", ItemWindowIds::kIdeal);
    LFieldTextRow(w, ItemWindowIds::kWarningLabel, "Warning quantity:", ItemWindowIds::kWarning);
    LLayOutFieldRows(w, {{-1, ItemWindowIds::kManage},
                         {ItemWindowIds::kQuantityLabel, ItemWindowIds::kQuantity},
                         {ItemWindowIds::kIdealLabel, ItemWindowIds::kIdeal},
                         {ItemWindowIds::kWarningLabel, ItemWindowIds::kWarning}});
  }

  void OnCreate() override {
    SetHelpTopic("inventory");
    if (m_state.exists) LFillFormFields(this, m_state.profile, ItemFormFields(), m_state.stored);
    UpdateCommandStates();
  }

  void UpdateCommandStates() override {
    const bool managed = LCheckBoxGetState(this, ItemWindowIds::kManage);
    for (int id = ItemWindowIds::kQuantity; id <= ItemWindowIds::kWarningLabel; ++id) LEnableControl(this, id, managed);
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == ItemWindowIds::kManage) {
      UpdateCommandStates();
      return;
    }
    LPropertyPage::OnCommand(command, extraDetail);
  }


 private:
  LItemSheetState& m_state;
};

// ---- The sheet ----

class LItemSheet : public LPropertySheet {
 public:
  LItemSheet(LItemSheetState& state, LItemPage& item, LItemInventoryPage& inventory)
      : m_state(state), m_item(item), m_inventory(inventory) {}

  // Both pages as the user left them: the Inventory page counts only once it was entered.
  void Gather(LItemSheetValues& values) {
    values = m_state.stored;
    LGatherPageFields(&m_item, m_state.profile, ItemFormFields(), values);
    values.inventory.opened = m_inventory.WasEntered();
    if (values.inventory.opened) LGatherPageFields(&m_inventory, m_state.profile, ItemFormFields(), values);
  }

  // The values as the pages show them right after they were filled, for the form base of an
  // existing item.
  void RememberShown() {
    if (!m_state.exists) return;
    LItemSheetValues shown = m_state.stored;
    LGatherPageFields(&m_item, m_state.profile, ItemFormFields(), shown);
    LGatherPageFields(&m_inventory, m_state.profile, ItemFormFields(), shown);
    LRememberForm(ItemFormFields(), m_state.code.c_str(), m_state.stored, shown, m_state.stored.formBase);
  }

  bool OnOK() override {
    LItemSheetValues values;
    Gather(values);
    LShortString code(m_state.code.c_str());
    const LOperationOutcome outcome = SaveItemSheet(m_state.profile, values, code);
    switch (outcome.kind) {
      case LOutcomeKind::kSaved: m_state.code = code; return true;
      case LOutcomeKind::kRefused:
        if (!ShowTipAtPageControl(outcome.control, outcome.message.c_str()))
          LShowErrorMessage(this, outcome.message.c_str());
        return false;
      case LOutcomeKind::kQuestion:
      case LOutcomeKind::kCancelled: return false;
      case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
    }
    return false;
  }

 private:
  LItemSheetState& m_state;
  LItemPage& m_item;
  LItemInventoryPage& m_inventory;
};

}  // namespace

bool ShowItemDialog(LWindow* owner, LProfile& profile, LShortString& code) {
  LItemSheetState state{profile, code, false, {}};
  state.exists = !code.IsEmpty() && ReadItemSheetValues(profile, code.c_str(), state.stored);
  if (!state.exists) {
    // A new item (or one whose record is gone): empty, its code kept, the usual accounts.
    state.stored = LItemSheetValues();
    state.stored.item.code = code;
    NewItemAccounts(profile, state.stored.item.incomeAccount, state.stored.item.expenseAccount);
  }
  LItemPage item(state);
  LItemInventoryPage inventory(state);
  LItemSheet sheet(state, item, inventory);
  sheet.AddPage(&item, LFieldPageTemplate("Item", 326, 160, &LItemPage::Layout), "Item");
  sheet.AddPage(&inventory, LFieldPageTemplate("Inventory", 326, 78, &LItemInventoryPage::Layout), "Inventory");
  sheet.RememberShown();
  return sheet.DoModal(owner ? owner->m_view : nullptr, "Item", 0);
}

void ShowNewItemWindow(LWindow* owner, LProfile& profile) {
  LShortString code;
  (void)ShowItemDialog(owner, profile, code);
}
