// The Checks page of the options sheet (titled "Cheques" where the locale writes it so): the
// sixteen offsets of the cheque's texts in steppers, the texts shown, the voucher layout, and the
// sample cheque's preview. Its fields are the "checks" row of the settings table
// (options/cheque_settings.h), which checks and saves them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/business_text.h"
#include "options/cheque_settings.h"
#include "ui/controls/button_row.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/up_down.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/window_services.h"
#include "windows/options/options_windows.h"
#include "windows/options/sample_previews.h"

namespace {

// Arranges the page by hand: Layout creates the controls and places them in two group boxes and a
// button row. OnCreate then ties a stepper to both offsets of each placement row, fills the
// steppers and adapts the wording to the country and the currency. The steppers in m_offsets are
// the shared state, and their index doubles as the index into the page's table fields, both in
// ShowOffsets and when BeforeSave writes them back. UpdateCommandStates keeps the voucher choices
// consistent with one another.
enum : int {
  kChequePlacementBox = 10001,
  kChequeFirstRowLabel = 10003,  // each row adds 9 to every ID of the row
  kChequeRowStep = 9,
  kChequeDisplayBox = 10074,
  kChequeSpellCents = 10082,
  kChequePrintVoucher = 10086,
  kChequeOneVoucher = 10089,
  kChequeTwoVouchers = 10090,
  kChequeOnTop = 10093,
  kChequeInMiddle = 10094,
  kChequeOnBottom = 10095,
  kChequePreview = 10096,
};
// The table row has to begin with two fields per placement row, top then left, in the order of the
// labels below: with 8 rows, fields 0 to 15 are offsets.
constexpr int kChequeRows = 8;

const char* const kChequeRowLabels[kChequeRows] = {
    "Date:", "Supplier name:", "Supplier address:", "Amount:", "Spelled amount:", "Notes:", "Company Logo:",
    "Company Name and Address:"};

// The IDs of a placement row: label, "Top:", top stepper, spacer, "Left:", left stepper.
struct ChequeRowIds {
  // ChequeRow fills these by position, so the order of the members has to match the order of its
  // values.
  int label, topLabel, top, spacer, leftLabel, left;
};
// Row 0 has the label 10003 and the steppers 10004 and 10008. Row 7 adds 63, and its highest ID is
// 10073, just below kChequeDisplayBox; a ninth row would run into the IDs of the next group.
ChequeRowIds ChequeRow(int row) {
  const int d = row * kChequeRowStep;
  return {kChequeFirstRowLabel + d, 10006 + d, 10004 + d, 10007 + d, 10010 + d, 10008 + d};
}

// The length test guards the substring search: an empty code would be found in any string, and G
// alone would match inside GB. Two letters cannot match across two entries, since a comma stands
// between them. The search is case-sensitive.
bool ChequeWording(const char* country) {
  return strlen(country) == 2 && strstr("GB,AU,IE,NZ,IN,ZA", country) != nullptr;
}

class LCheckOptionsPage : public LTablePage {
 public:
  // The row found is dereferenced at once, so the settings table must have a page named "checks".
  explicit LCheckOptionsPage(LProfile& profile) : LTablePage(profile, *LFindSettingsPage("checks"), "checkoptions") {}

  LDialogTemplate Template() override { return LFieldPageTemplate("", 420, 300, &LCheckOptionsPage::Layout); }

  void OnCreate() override {
    for (int row = 0; row < kChequeRows; ++row) {
      for (int k = 0; k < 2; ++k) {
        // Top takes the even index and left the odd one: row 3, the amount, uses 6 and 7.
        LUpDownNumber& stepper = m_offsets[row * 2 + k];
        stepper.Attach(this, k == 0 ? ChequeRow(row).top : ChequeRow(row).left);
        stepper.SetDecimals(2);
      }
    }
    LTablePage::OnCreate();
    // Comes after the base class's OnCreate, so that the values written here are the ones the
    // steppers keep.
    ShowOffsets();
    LShortString country;
    LGetLocaleCountryCode(country);
    if (ChequeWording(country.c_str())) {
      LSetControlText(this, kChequeDisplayBox, "Display Cheque Fields");
      LSetControlText(this, kChequeOneVoucher, "Cheque with one voucher");
      LSetControlText(this, kChequeTwoVouchers, "Cheque with two vouchers");
      LSetControlText(this, kChequeOnTop, "Cheque on top");
      LSetControlText(this, kChequeInMiddle, "Cheque in middle");
      LSetControlText(this, kChequeOnBottom, "Cheque on bottom");
      LSetControlText(this, kChequePreview, "Preview Cheque");
    }
    // The result of the read is ignored because the page can do with the defaults below, "Cent"
    // and "$", when the entries are missing.
    LDataRecord options;
    (void)LReadMiscRecord(m_business, kMiscOptions, options);
    LShortString subunit, symbol;
    options.GetString("CurrencySubunit", "Cent", subunit);
    options.GetString("CurrencySymbol", "$", symbol);
    // A subunit "Penny" gives "Spell Penny in words"; snprintf cuts a name too long for the
    // buffer. Without a subunit there is nothing to spell, so the box is disabled, except with the
    // symbol "$", where it keeps the table's caption.
    if (!subunit.IsEmpty()) {
      char text[300];
      snprintf(text, sizeof text, "Spell %s in words", subunit.c_str());
      LSetControlText(this, kChequeSpellCents, text);
    } else if (strcmp(symbol.c_str(), "$") != 0) {
      LEnableControl(this, kChequeSpellCents, false);
    }
  }

  void UpdateCommandStates() override {
    const bool vouchers = LCheckBoxGetState(this, kChequePrintVoucher);
    // The IDs 10091 and 10092 lie between the two radio groups and belong to neither, so the loop
    // passes over them.
    for (int id = kChequeOneVoucher; id <= kChequeOnBottom; ++id)
      if (id <= kChequeTwoVouchers || id >= kChequeOnTop) LEnableControl(this, id, vouchers);
    // Without vouchers the buttons are disabled but keep their choice, which is there again when
    // the box is checked.
    if (!vouchers) return;
    const bool one = LRadioButtonGetState(this, kChequeOneVoucher);
    LEnableControl(this, kChequeInMiddle, !one);
    // One voucher leaves no middle position, so that choice moves to the top. The new button is
    // set and the old one cleared explicitly, so that a disabled button does not remain the chosen
    // one.
    if (one && LRadioButtonGetState(this, kChequeInMiddle)) {
      LRadioButtonSetState(this, kChequeOnTop, true);
      LRadioButtonSetState(this, kChequeInMiddle, false);
    }
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == kChequePreview) {
      LAskForSamplePreview(*this, LSampleKind::kCheck, true);
      return;
    }
    LTablePage::OnCommand(command, extraDetail);
  }

  // When the base class refuses, the steppers stay as the user left them; after a successful save
  // they are loaded again from the page's values.
  bool OnOK() override {
    if (!LTablePage::OnOK()) return false;
    ShowOffsets();
    return true;
  }

 protected:
  bool BeforeSave(LSettingValues& values) override {
    // The steppers hold the offsets, within their range.
    for (int i = 0; i < 2 * kChequeRows; ++i) {
      char text[64];
      // Two decimals, as set for the steppers in OnCreate: 1.5 is stored as "1.50".
      snprintf(text, sizeof text, "%.2f", m_offsets[i].GetValue());
      values.Set(Row().fields[i].name, text);
    }
    return true;
  }

 private:
  void ShowOffsets() {
    // atof gives 0 for an empty text, so an offset without a value appears as 0.
    for (int i = 0; i < 2 * kChequeRows; ++i) m_offsets[i].SetValue(this, atof(Shown().Get(Row().fields[i].name).c_str()));
  }

  // Static, since it is handed to the template as a plain function: it works on the window it is
  // given and has to find the table row by name.
  static void Layout(LWindow* w, int, int, bool) {
    const int cw = LLayoutCharWidths(w, 1), field = LLayoutCharHeights(w, 1.23f);
    const int margin = LLayoutCharWidths(w, 1.5f), gap = LLayoutCharWidths(w, 0.75f);
    const int rowGap = LLayoutCharHeights(w, 0.35f);
    LCreateLayoutGroupBox(w, kChequePlacementBox, "Text Placement (in.)");
    std::vector<int> labels;
    for (int row = 0; row < kChequeRows; ++row) {
      const ChequeRowIds ids = ChequeRow(row);
      LFieldLabel(w, ids.label, kChequeRowLabels[row]);
      LFieldLabel(w, ids.topLabel, "Top:");
      LCreateLayoutUpDownInput(w, ids.top, LEditFlags());
      LFieldLabel(w, ids.spacer, "");
      LFieldLabel(w, ids.leftLabel, "Left:");
      LCreateLayoutUpDownInput(w, ids.left, LEditFlags());
      labels.push_back(ids.label);
    }
    LCreateLayoutGroupBox(w, kChequeDisplayBox, "Display Check Fields");
    const LSettingsPageRow& row = *LFindSettingsPage("checks");
    auto label = [&](const char* name) {
      const LSettingsField* f = LFindSettingsField(row, name);
      return f ? f->label : "";
    };
    // A name the table lacks gets no box. The boxes take their IDs from the table, while the pairs
    // further down place them by number, so the two have to agree.
    for (const char* name : {"address", "symbol", "notes", "currencyname", "spellcents", "logo", "company", "voucher"}) {
      const LSettingsField* f = LFindSettingsField(row, name);
      if (f) LCreateLayoutCheckBox(w, f->control, label(name));
    }
    // A group of its own for each set keeps the number of vouchers and the position of the cheque
    // independent choices.
    LStartRadioGroup(w);
    LCreateLayoutRadioButton(w, kChequeOneVoucher, "Check with one voucher");
    LCreateLayoutRadioButton(w, kChequeTwoVouchers, "Check with two vouchers");
    LStartRadioGroup(w);
    LCreateLayoutRadioButton(w, kChequeOnTop, "Check on top");
    LCreateLayoutRadioButton(w, kChequeInMiddle, "Check in middle");
    LCreateLayoutRadioButton(w, kChequeOnBottom, "Check on bottom");
    LCreateLayoutButton(w, kChequePreview, "Preview Check");

    const int labelWidth = LLabelColumnWidth(w, labels.data(), static_cast<int>(labels.size()));
    const int smallLabels[] = {ChequeRow(0).topLabel, ChequeRow(0).leftLabel};
    const int small = LLabelColumnWidth(w, smallLabels, 2);
    auto& root = static_cast<LDialogBase*>(w)->m_layout;
    root.BeginForWindow(w);
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, rowGap * 2));
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    // An element with the ID -1 holds no control and only takes up space. The inner table is
    // finished before it is added to the root.
    auto* placement = new LGUILayoutGroupBoxTable(kChequePlacementBox);
    placement->BeginForWindow(w);
    for (int r = 0; r < kChequeRows; ++r) {
      const ChequeRowIds ids = ChequeRow(r);
      placement->BeginRow();
      placement->Add(new LGUILayoutControlElement(ids.label, labelWidth, field));
      placement->Add(new LGUILayoutControlElement(-1, gap, field));
      placement->Add(new LGUILayoutControlElement(ids.topLabel, small, field));
      placement->Add(new LGUILayoutControlElement(ids.top, 10 * cw, field));
      placement->Add(new LGUILayoutControlElement(ids.spacer, 3 * cw, field));
      placement->Add(new LGUILayoutControlElement(ids.leftLabel, small, field));
      placement->Add(new LGUILayoutControlElement(ids.left, 10 * cw, field));
      placement->Add(new LGUILayoutControlElement(-1, 0, field, 100, 0));
      placement->EndRow();
    }
    placement->Finish(w);
    root.Add(placement);
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, rowGap * 2));

    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    auto* display = new LGUILayoutGroupBoxTable(kChequeDisplayBox);
    display->BeginForWindow(w);
    const int column = 30 * cw, indent = 3 * cw;
    // With -1 for right, the second cell has no control and a base width of 0, so the left control
    // stands alone in its row.
    auto pair = [&](int left, int right, int leftIndent) {
      display->BeginRow();
      display->Add(new LGUILayoutControlElement(-1, leftIndent, field));
      display->Add(new LGUILayoutControlElement(left, column, field));
      display->Add(new LGUILayoutControlElement(right, right > 0 ? column : 0, field, 100, 0));
      display->EndRow();
    };
    pair(10076, 10077, 0);
    pair(10079, 10080, 0);
    pair(kChequeSpellCents, 10083, 0);
    pair(10085, -1, 0);
    pair(kChequePrintVoucher, -1, 0);
    pair(kChequeOneVoucher, kChequeTwoVouchers, 0);
    pair(kChequeOnTop, -1, indent);
    pair(kChequeInMiddle, -1, indent);
    pair(kChequeOnBottom, -1, indent);
    display->Finish(w);
    root.Add(display);
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, rowGap * 2));

    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    auto* buttons = new LGUILayoutRowTable(w);
    buttons->Add(new LGUILayoutControlElement(kChequePreview, LGetButtonControlWidth(w, kChequePreview), field));
    buttons->Add(new LGUILayoutControlElement(-1, 0, field, 100, 0));
    root.Add(buttons);
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, rowGap));
    root.Finish(w);
  }

  LUpDownNumber m_offsets[2 * kChequeRows];
};

}  // namespace

std::unique_ptr<LOptionsPage> LMakeChequeOptionsPage(LProfile& profile) {
  return std::make_unique<LCheckOptionsPage>(profile);
}
