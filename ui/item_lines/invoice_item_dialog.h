#pragma once
// LInvoiceItemDlg: the form that edits one line of a document's item grid: quantity, item code
// (with the list of the business's item codes), description, tax, unit value and discount, the
// stock figures of a managed item, and the choice to write the line's values back into its item.
// The item-lines editor opens it for "Add Item" and "Edit Item" and copies the result into the
// line.
//
// Main thread only.

#include <cstdint>

#include "foundation/text/string.h"
#include "ui/window/timer_owner.h"
#include "ui/window/window.h"

class LProfile;
class LCocoaView;

class LInvoiceItemDlg : public LDialogBase, public LTimerOwner {
 public:
  enum {
    kQuantityInput = 101,
    kQuantityLabel = 102,
    kCodeCombo = 103,
    kCodeLabel = 104,
    kItemListButton = 105,
    kItemWindowButton = 106,
    kDescriptionEdit = 107,
    kDescriptionLabel = 108,
    kTaxPullDown = 109,
    kTaxLabel = 110,
    kUnitValueInput = 111,
    kUnitValueLabel = 112,
    kDiscountInput = 113,
    kDiscountLabel = 114,
    kStockLabel = 115,
    kWarnLabel = 116,
    kSaveItemCheck = 118,
  };
  // Commands of the dialog's controls.
  enum {
    kCmdCodeChosen = 103,
    kCmdDescriptionChanged = 1001,
    kCmdQuantityChanged = 1002,
    kCmdUnitValueLeft = 2001,
    kCmdDiscountLeft = 2004,
    kCmdUnitValueEntered = 2006,
    kCmdCodeTyped = 2101,
  };
  enum { kFillCodesTimer = 3, kSaveCheckTimer = 4 };

  // business is not owned. discountHidden: the grid shows no discounts (the discount is 0);
  // costMode: a purchase, whose items' Cost serves instead of their Value.
  LInvoiceItemDlg(LProfile* profile, bool discountHidden, bool costMode);
  ~LInvoiceItemDlg();

  // Runs the dialog ("Add Invoice Item", 608 by 338 points) modally over the owner view's window;
  // true after "Save", the fields then holding the line.
  bool Run(LCocoaView* ownerView);

  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  bool CanClose() override { return true; }
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnTimer(int timerId) override;

  // The fields, set by the caller and, on OK, by the dialog.
  bool m_add = false;
  bool m_unitValueFocus = false;
  LShortString m_unitValueAtFocus;
  double m_quantity = 1.0;
  LShortString m_itemCode;
  LLongString m_description;
  int m_taxChoice = 0;
  int64_t m_unitValue = 0;
  LShortString m_unitValueText;
  double m_discount = 0;
  bool m_createNewItems = true;
  LProfile* m_business;
  bool m_discountHidden;
  bool m_taxHidden = false;
  bool m_costMode;
  bool m_itemListFilled = false;

 private:
  void FillCodeList();
  void RefreshSaveCheck();
  void RefreshStockLabels(const class LDataRecord& item);
  void FillFromItem(bool typed);
  void UnitValueLeft();
  int TaxSystem() const;
};
