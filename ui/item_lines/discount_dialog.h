#pragma once
// LApplyDiscountDlg: the "Add Discount..." dialog of the item-lines editor. It asks how a
// discount is given to the document: a flat amount off the whole document, a fixed percentage
// off it, or discounts typed per line; the editor applies the choice. The business's Misc
// Invoice DiscountType remembers the last mode for every document kind.
//
// Main thread only.

#include <cstdint>

#include "ui/window/window.h"

class LProfile;
class LCocoaView;

class LApplyDiscountDlg : public LDialogBase {
 public:
  enum {
    kFlatRadio = 101,
    kAmountInput = 103,
    kAmountLabel = 104,
    kPercentRadio = 105,
    kPercentInput = 107,
    kPercentField = 108,
    kPercentLabel = 109,
    kLineByLineRadio = 110,
  };
  enum { kModeFlat = 0, kModePercent = 1, kModeLineByLine = 2 };

  // business is not owned; documentKind names the document in the radio texts.
  LApplyDiscountDlg(LProfile* profile, const char* documentKind);
  ~LApplyDiscountDlg() = default;

  // Runs the dialog modally over the owner view's window (480 by 209 points); true after "Apply".
  bool Run(LCocoaView* ownerView);

  void OnCreate() override;
  bool OnOK() override;
  bool CanClose() override { return true; }
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;

  LProfile* m_business;
  int64_t m_amount = 0;     // the flat discount in minor units, negative
  double m_percent = 0;     // a whole number from 0 to 100
  int m_mode = kModeFlat;
  const char* m_documentKind;
};

// The help topic of the dialog for a document kind.
const char* ApplyDiscountHelpTopic(const char* documentKind);
