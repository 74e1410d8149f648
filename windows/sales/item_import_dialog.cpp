// The dialog that copies items from another business: the two lists, the tax questions and the
// copy in the progress window.
#include "windows/sales/item_import_dialog.h"

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "imports/business_items.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

namespace ItemImportIds = LItemImportIds;

// The entry with the null title ends the table, so new columns go before it.
const LVColDynamicGlobal kItemImportDialogBusinessColumns[] = {{"Name", 30, 0, true}, {nullptr, 0, 0, false}};
// The order must match kColCode to kColQuantity and the texts FillItems passes for a row, because
// OnOK reads the code back by its column index.
const LVColDynamicGlobal kItemColumns[] = {
    {"Item", 10, 0, false}, {"Description", 20, 0, true}, {"Value", 10, 1, false}, {"Qty", 6, 1, false},
    {nullptr, 0, 0, false}};

// Coordinates are written at scale 1 and multiplied by the window's backing scale in rect. Adding
// 0.5 before the cast rounds to the nearest pixel: 30 at a scale of 1.25 gives 37.5, which becomes
// 38.
void LayOut(LWindow* w, int x0, int y0, bool) {
  const double s = w->GetBackingScaleFactor();
  auto rect = [s](int x, int y, int width, int height) -> LPixelRect {
    auto px = [s](int v) { return static_cast<int>(v * s + 0.5); };
    return {px(x), px(y), px(width), px(height)};
  };
  LCreateGroupBox(w, ItemImportIds::kBusinessesGroup, "Businesses", rect(x0 + 18, y0 + 14, 524, 150));
  LCreateListView(w, ItemImportIds::kBusinesses, LListFlags{}, rect(x0 + 30, y0 + 40, 500, 112));
  LCreateGroupBox(w, ItemImportIds::kItemsGroup, "Items", rect(x0 + 18, y0 + 176, 524, 250));
  LCreateListView(w, ItemImportIds::kItems, LListFlags{}, rect(x0 + 30, y0 + 202, 500, 212));
  LCreateCancelButton(w, x0 + 328, y0 + 440, 100);
  LCreateOKButton(w, x0 + 442, y0 + 440, 100);
}

// Choosing a business refills the item list, and Import copies the ticked codes from that
// business. A row number in the business list doubles as an index into m_others, so both must keep
// the same order.
class LItemImportDialog : public LDialogBase {
 public:
  explicit LItemImportDialog(LProfile& profile) : m_business(profile) {}

  static LDialogTemplate Template() {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Import Items from Other Business", 560, 477, &LayOut, false);
    return t;
  }

  void OnCreate() override {
    LSetControlText(this, kLCmdOK, "Import");
    LListViewSetColumns(this, ItemImportIds::kBusinesses, kItemImportDialogBusinessColumns, nullptr);
    LListViewSetColumns(this, ItemImportIds::kItems, kItemColumns, nullptr);
    LListViewAddCheckboxColumn(this, ItemImportIds::kItems);
    LListViewSetSelectionCommand(this, ItemImportIds::kBusinesses, ItemImportIds::kCmdBusinessChosen);
    m_others = ListOtherBusinesses(m_business);
    // A business without a name is listed by its folder, so its row is never blank.
    for (const LOtherBusiness& other : m_others)
      LListViewAddRow(this, ItemImportIds::kBusinesses, other.name.empty() ? other.folder.c_str() : other.name.c_str(),
                            nullptr);
    if (!m_others.empty()) LListViewSetRowSelected(this, ItemImportIds::kBusinesses, 0, true);
    // Called directly so that the first fill does not depend on a selection command; with no other
    // business it leaves the list empty.
    FillItems();
  }

  void UpdateCommandStates() override {
    // Counts rows, not ticks, so Import can be pressed with nothing ticked; OnOK handles that
    // case.
    LEnableControl(this, kLCmdOK, LListViewGetRowCount(this, ItemImportIds::kItems) > 0);
  }

  void OnCommand(int command, int extraDetail) override {
    if (command != ItemImportIds::kCmdBusinessChosen) {
      LDialogBase::OnCommand(command, extraDetail);
      return;
    }
    FillItems();
    UpdateCommandStates();
  }

  // True does not promise that anything was copied: it is also returned when no item is ticked and
  // after a failed import has shown its message.
  bool OnOK() override {
    const int chosen = LListViewGetSelectedRow(this, ItemImportIds::kBusinesses);
    if (chosen < 0 || chosen >= static_cast<int>(m_others.size())) return false;
    const std::string folder = m_others[chosen].folder;
    std::vector<std::string> codes;
    const int rows = LListViewGetRowCount(this, ItemImportIds::kItems);
    for (int row = 0; row < rows; ++row) {
      if (!LListViewIsRowChecked(this, ItemImportIds::kItems, row)) continue;
      codes.emplace_back(LListViewItemText(this, ItemImportIds::kItems, row, ItemImportIds::kColCode));
    }
    if (codes.empty()) return true;
    const bool taxes = AskWithTwoButtons(m_view, "Do you wish to import tax data associated with these items?",
                                         "Import Tax Data", "Import Taxes", "Ignore Taxes");
    bool defaultRate = false;
    std::string company;
    // SameDefaultTax is asked only when taxes are wanted, and company, which it is handed, names
    // the source in the question. Otherwise defaultRate stays false.
    if (taxes && !SameDefaultTax(m_business, folder.c_str(), company)) {
      const std::string text =
          "A default tax has been set up previously for this business. Would you like to import the default tax "
          "rate from " + company + "?";
      defaultRate = AskWithTwoButtons(m_view, text.c_str(), "Default Tax", "Import Tax Rate", "Ignore Tax Rate");
    }
    // Declared outside the callback, which fills it by reference, so the message can be read after
    // the task ends.
    LOperationOutcome outcome;
    LCallbackProgressTask task("Importing Items", [&](LWaitHandler* waiter) {
      outcome = ImportItemsFromBusiness(waiter, m_business, folder.c_str(), codes, taxes, defaultRate);
      return outcome.IsSaved() ? 0 : 2;
    });
    // The same value the callback returns for an unsaved outcome.
    task.result = 2;
    // When Run returns false, the import is made here with the same arguments, and its result
    // replaces the outcome.
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler waiter;
      outcome = ImportItemsFromBusiness(&waiter, m_business, folder.c_str(), codes, taxes, defaultRate);
    }
    if (!outcome.IsSaved()) LShowErrorMessage(this, outcome.message.c_str());
    return true;
  }

 private:
  void FillItems() {
    // Clearing comes before the range check, so without a valid selection no items of an earlier
    // business remain to be imported.
    LListViewDeleteAllRows(this, ItemImportIds::kItems);
    const int chosen = LListViewGetSelectedRow(this, ItemImportIds::kBusinesses);
    if (chosen < 0 || chosen >= static_cast<int>(m_others.size())) return;
    for (const LOtherBusinessItem& item : ReadOtherBusinessItems(m_business, m_others[chosen].folder.c_str())) {
      const int row = LListViewAddRow(this, ItemImportIds::kItems, item.code.c_str(), item.description.c_str(),
                                      item.value.c_str(), item.quantity.c_str(), nullptr);
      // Items start ticked; a negative row means there is none to tick.
      if (row >= 0) LListViewSetRowChecked(this, ItemImportIds::kItems, row, true);
    }
  }

  // Held by reference, so the profile must outlive the dialog.
  LProfile& m_business;
  std::vector<LOtherBusiness> m_others;
};

}  // namespace

bool RunImportItemsFromBusiness(LWindow* owner, LProfile& profile) {
  LItemImportDialog dialog(profile);
  // A null owner is allowed and gives the dialog no parent view.
  return dialog.DoModal(owner ? owner->m_view : nullptr, LItemImportDialog::Template()) != 0;
}
