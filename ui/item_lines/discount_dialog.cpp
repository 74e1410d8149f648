// The apply-discount dialog: its controls, their states, and the check of the flat amount.
#include "ui/item_lines/discount_dialog.h"

#include <cstdio>
#include <cstring>

#include "business/context/profile.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/text/format.h"
#include "ui/controls/controls.h"
#include "ui/controls/up_down.h"
#include "ui/item_lines/item_lines_business.h"
#include "ui/window/window_services.h"

namespace {

// A refused entry: the control takes the focus and shows why in the bubble tip.
void RefuseAtDiscountDialog(LWindow* window, int id, const char* text) {
  LFocusControl(window, id);
  LShowBubbleTip(window, id, text, 2, nullptr);
}

}  // namespace

// A null kind becomes "invoice", so the texts and the help lookup have a string to work with. Only
// the pointer is kept, so the caller's string must outlive the dialog. The business may be null:
// OnCreate and OnOK both check for it.
LApplyDiscountDlg::LApplyDiscountDlg(LProfile* profile, const char* documentKind)
    : m_business(profile), m_documentKind(documentKind ? documentKind : "invoice") {}

const char* ApplyDiscountHelpTopic(const char* documentKind) {
  if (!documentKind) return "applydiscount";
  // The match is exact and case-sensitive; a kind not listed gets the same general topic as null.
  if (strcmp(documentKind, "credit note") == 0) return "applydiscountcreditnote";
  if (strcmp(documentKind, "order") == 0 || strcmp(documentKind, "purchase order") == 0) return "applydiscountorder";
  if (strcmp(documentKind, "quote") == 0) return "applydiscountquote";
  if (strcmp(documentKind, "cash sale") == 0) return "applydiscountcashsale";
  return "applydiscount";
}

bool LApplyDiscountDlg::Run(LCocoaView* ownerView) {
  LDialogTemplate t;
  // The builder captures nothing, so it takes the scale from the window it is given. Its radio
  // texts say "invoice" until OnCreate puts in the real document kind.
  LDialogTemplate::Set(&t, "Apply Discount", 480, 209,
                       [](LWindow* w, int, int, bool withStandardButtons) {
                         const double s = w->GetBackingScaleFactor();
                         // Points become pixels rounded to the nearest: at scale 1.5, 21 points
                         // give 31.5 and so 32 pixels. Adding 0.5 rounds properly for values that
                         // are not negative, as all those here are.
                         auto px = [s](double v) { return int(v * s + 0.5); };
                         auto rect = [&](double x, double y, double width, double height) {
                           return LPixelRect{px(x), px(y), px(width), px(height)};
                         };
                         LStartRadioGroup(w);
                         LCreateRadioButton(w, kFlatRadio, "Fixed flat discount to the whole invoice", rect(18, 14, 444, 21));
                         LCreateStaticText(w, kAmountLabel, "Discount Amount:", rect(52, 42, 160, 21));
                         LCreateTextInput(w, kAmountInput, "", rect(220, 40, 160, 22));
                         LCreateRadioButton(w, kPercentRadio, "Fixed percentage discount to the whole invoice",
                                            rect(18, 72, 444, 21));
                         LCreateStaticText(w, kPercentLabel, "Discount Percent:", rect(52, 100, 160, 21));
                         // The input's inner field takes the next ID, 108 (kPercentField), so no
                         // other control may use it. Only a width is passed, since the height
                         // follows from the character height.
                         LCreateUpDownInput(w, kPercentInput, LEditFlags(), px(220), px(98), px(100));
                         LCreateRadioButton(w, kLineByLineRadio, "Apply line-by-line discounts to specific items",
                                            rect(18, 130, 444, 21));
                         if (withStandardButtons) LCreateStandardButtons(w);
                       },
                       false);
  CreateFromTemplate(t);
  LWindow* owner = ownerView ? LWindowOfView(ownerView) : nullptr;
  // A view without a window counts as no owner, and the dialog is then centred.
  return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
}

void LApplyDiscountDlg::OnCreate() {
  // The stored type uses the numbers of the mode enum: 1 selects percent, 2 line-by-line. Another
  // value, or no business, selects the flat discount.
  const int type = m_business ? ReadDiscountType(*m_business) : 0;
  LRadioButtonSetState(this, type == 1 ? kPercentRadio : type == 2 ? kLineByLineRadio : kFlatRadio, true);
  // This range is what keeps the percentage read in OnOK between 0 and 100.
  LUpDownSetRange(this, kPercentInput, 0, 100, 1);
  LShortString text;
  LFormatShortText(text, "Fixed flat discount to the whole %s", m_documentKind);
  LSetControlText(this, kFlatRadio, text.c_str());
  LFormatShortText(text, "Fixed percentage discount to the whole %s", m_documentKind);
  LSetControlText(this, kPercentRadio, text.c_str());
  LSetButtonText(this, kLCmdOK, "Apply");
  LSetButtonText(this, kLCmdCancel, "Back");
  PlaceOverOwner();
}

void LApplyDiscountDlg::UpdateCommandStates() {
  // Only the input of the chosen mode can be used; with line-by-line chosen, both inputs and their
  // labels are disabled.
  const bool flat = LRadioButtonGetState(this, kFlatRadio);
  const bool percent = LRadioButtonGetState(this, kPercentRadio);
  LEnableControl(this, kAmountInput, flat);
  LEnableControl(this, kAmountLabel, flat);
  LUpDownEnable(this, kPercentInput, percent);
  LEnableControl(this, kPercentLabel, percent);
}

void LApplyDiscountDlg::OnCommand(int command, int extraDetail) {
  LDialogBase::OnCommand(command, extraDetail);
  // The states are worked out again after every command, so choosing another radio button switches
  // the inputs at once.
  UpdateCommandStates();
}

void LApplyDiscountDlg::OnHelp() { LOpenHelpTopic(ApplyDiscountHelpTopic(m_documentKind)); }

bool LApplyDiscountDlg::OnOK() {
  if (LRadioButtonGetState(this, kFlatRadio)) {
    char text[260];
    LGetControlText(this, kAmountInput, text, sizeof text);
    // Without a business the text cannot be checked, so it is refused like a wrong amount.
    // Returning false before the members are written leaves the amount and mode as they were.
    if (!m_business || !IsValidAmountText(*m_business, text)) {
      RefuseAtDiscountDialog(this, kAmountInput, "Please enter a valid amount.");
      return false;
    }
    // The sign is turned so that the discount lowers the document: 25.00 typed in a currency with
    // two decimals is kept as -2500.
    m_amount = -m_business->ParseMoney(text);
    m_mode = kModeFlat;
  } else if (LRadioButtonGetState(this, kPercentRadio)) {
    // The input clamps its value to the range, so this branch has nothing to refuse.
    m_percent = LUpDownGetValue(this, kPercentInput);
    m_mode = kModePercent;
  } else {
    // Nothing is typed for this mode, and m_amount and m_percent keep their earlier values; read
    // them only together with m_mode.
    m_mode = kModeLineByLine;
  }
  return true;
}
