#pragma once
// A dialog declared by a template, as the program declares its dialogs: labels and inputs for a
// payer, an amount of money, a date and a number of days, a check box, two radio buttons in a
// group box, a progress bar and the standard buttons. Its OnOK checks the typed values and
// refuses with the checks' messages. The headless and the GTK tests run the same dialog.

#include "foundation/formats/money.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/controls/field_checks.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/window.h"

class PaymentDialog : public LDialogBase {
 public:
  enum {
    kNameLabel = 101, kName, kAmountLabel, kAmount, kDateLabel, kDate, kDaysLabel, kDays,
    kEmail, kGroup, kCash, kCheque, kProgress
  };

  static LDialogTemplate Template() {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Receive Payment", 420, 260, &PaymentDialog::Layout, false);
    return t;
  }

  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    int cw = static_cast<int>(w->m_charWidthPixels + 0.5);
    int ch = static_cast<int>(w->m_charHeightPixels + 0.5);
    int rowHeight = ch * 3 / 2;
    int margin = 2 * cw;
    auto& root = static_cast<PaymentDialog*>(w)->m_layout;
    root.BeginForWindow(w);
    LCreateLayoutStaticText(w, kNameLabel, "Received from:");
    LCreateLayoutStaticText(w, kAmountLabel, "Amount:");
    LCreateLayoutStaticText(w, kDateLabel, "Date:");
    LCreateLayoutStaticText(w, kDaysLabel, "Days to clear:");
    // The label column is as wide as its widest text measures in the window's font.
    const int labels[] = {kNameLabel, kAmountLabel, kDateLabel, kDaysLabel};
    int labelWidth = LLabelColumnWidth(w, labels, 4);
    auto field = [&](int labelId, int inputId, bool numbers) {
      LEditFlags flags;
      flags.flags[kLEditNumbersOnly] = numbers;
      LCreateLayoutTextInput(w, inputId, flags);
      root.BeginRow();
      root.Add(new LGUILayoutControlElement(-1, margin, ch));
      root.Add(new LGUILayoutControlElement(labelId, labelWidth, rowHeight));
      root.Add(new LGUILayoutControlElement(inputId, 30 * cw, rowHeight, 100, 0));
      root.Add(new LGUILayoutControlElement(-1, margin, ch));
    };
    field(kNameLabel, kName, false);
    field(kAmountLabel, kAmount, false);
    field(kDateLabel, kDate, false);
    field(kDaysLabel, kDays, true);
    LCreateLayoutCheckBox(w, kEmail, "Email a receipt");
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, ch));
    root.Add(new LGUILayoutControlElement(-1, labelWidth, rowHeight));
    root.Add(new LGUILayoutControlElement(kEmail, 30 * cw, rowHeight, 100, 0));
    root.Add(new LGUILayoutControlElement(-1, margin, ch));
    root.Finish(w);
    // The group box and the bar are placed by hand under the table.
    LCreateLayoutGroupBox(w, kGroup, "Paid by");
    LCreateLayoutRadioButton(w, kCash, "Cash");
    LCreateLayoutRadioButton(w, kCheque, "Cheque");
    LCreateLayoutProgressBar(w, kProgress);
    if (withStandardButtons) LCreateStandardButtons(w);
    LRadioButtonSetState(w, kCash, true);
    LSetControlPrompt(w, kName, "Customer name");
  }

  void OnSize(int x, int y, int width, int height) override {
    LDialogBase::OnSize(x, y, width, height);
    int cw = static_cast<int>(m_charWidthPixels + 0.5);
    int ch = static_cast<int>(m_charHeightPixels + 0.5);
    int top = 5 * (ch * 3 / 2) + ch / 2;
    LSetControlRect(this, kGroup, {2 * cw, top, width - 4 * cw, 3 * ch});
    LSetControlRect(this, kCash, {3 * cw, top + ch + 2, 14 * cw, ch * 3 / 2});
    LSetControlRect(this, kCheque, {18 * cw, top + ch + 2, 14 * cw, ch * 3 / 2});
    LSetControlRect(this, kProgress, {2 * cw, top + 3 * ch + ch / 2, width - 4 * cw, ch});
  }

  bool OnOK() override {
    ++okCalls;
    return LCheckMoneyField(this, kAmount, settings, 1, 99999999, &amount) &&
           LCheckDateField(this, kDate, order, &date) &&
           LCheckWholeNumberField(this, kDays, 1, 365, &days);
  }

  LRegionalSettings settings;
  int order = kDateOrderDayMonthYear;
  int64_t amount = 0;
  LTime date = 0;
  int days = 0;
  int okCalls = 0;
};
