// The options sheet: the page registry, the table page (controls made from a row of the settings
// table, filled, gathered and saved), then the sheet and its run.
#include "windows/options/options_sheet.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/business_text.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "foundation/threads/progress_task.h"
#include "maker/programs.h"
#include "ui/controls/button_row.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/up_down.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/options/options_windows.h"
#include "windows/options/sample_previews.h"

namespace {

// Builds the options dialog and moves setting values between the store and the controls. The sheet
// asks a factory for each page index, falls back on the standard page, and owns what it gets. A
// table page makes its controls from a settings row, orders them by an optional outline and lays
// them out. Fill then reads the stored values into m_shown, which serves as the baseline when
// Gather collects the controls and SaveValues writes them. The file-level pointers are shared by
// later sheets, so they have to be set before a sheet needs them.
LOptionsPageFactory g_factories[kOptionsPageCount] = {};
LBusinessWindowCommand g_chartOfAccounts = nullptr;
LBusinessWindowCommand g_linkedAccounts = nullptr;
LMultipleBusinessesRunner g_multipleBusinesses = nullptr;

// Bases for the IDs a page makes up itself. Field i gets 11000 + 10 * i, so field 3 has 11030 to
// 11039 for its radio buttons; a longer group would run into the next field's IDs. Labels count
// from 12000, and the outline's boxes and texts from 13500, so the ranges stay apart while a page
// has fewer than 100 fields.
constexpr int kFirstOwnId = 11000, kFirstLabelId = 12000, kFirstOutlineId = 13500;

// The page's rows as the field dialogs lay them out, with more kinds: a control across the whole
// row (kLOptionsFullRow: check boxes, lists), a row of buttons at their own widths
// (kLOptionsButtonRow) and group boxes around rows (kLOptionsGroupRow to kLOptionsGroupEnd). Every
// row is laid out from the measured label column; a trailing pull-down is as wide as a choice.
void LayOutPageRows(LWindow* w, const std::vector<LFieldRow>& rows) {
  // Row kinds and the -1 of an empty label cell are not control IDs, so they stay out of the
  // measuring that sets the label column's width.
  std::vector<int> labels;
  for (const LFieldRow& row : rows)
    if (row.label > 0) labels.push_back(row.label);
  const LFieldRowMeasures m = LBeginFieldRows(w, labels);
  // The cast is unchecked: w has to be an LDialogBase.
  auto& root = static_cast<LDialogBase*>(w)->m_layout;
  // The open group boxes, innermost last; a row goes into the innermost, or the page's margins.
  std::vector<LGUILayoutGroupBoxTable*> groups;
  // Looked up afresh at each use, because the innermost table changes as boxes open and close.
  auto table = [&]() -> LGUILayoutTable& {
    return groups.empty() ? static_cast<LGUILayoutTable&>(root) : *groups.back();
  };
  // The margin cell at either end of a row. Rows in a box get none, so a box's table has two
  // columns fewer than the page's.
  auto edge = [&]() {
    if (groups.empty()) root.Add(new LGUILayoutControlElement(-1, m.margin, m.field));
  };
  // The control column's least width, narrower inside a box by more than the box's insets, so
  // that a page whose boxes hold the long labels of its layout still fits the sheet.
  const int inset = LLayoutCharWidths(w, 1.75f);
  // With a character width of 8 and an inset of 14, the page gives 192, one box 160 - 28 = 132 and
  // two boxes 104; at four boxes the 48 left is raised to the floor of 64.
  auto controlWidth = [&](size_t depth) {
    return depth == 0 ? 24 * m.charWidth : std::max(8 * m.charWidth, 20 * m.charWidth - static_cast<int>(depth) * 2 * inset);
  };
  // Needs an open box. The box is finished while it is still the innermost; after the pop, table()
  // means its parent, which gets the gap row below the box.
  auto endGroup = [&]() {
    groups.back()->Finish(w);
    groups.pop_back();
    table().BeginRow();
    table().Add(new LGUILayoutControlElement(-1, groups.empty() ? m.margin : 0, m.rowGap));
  };
  for (const LFieldRow& row : rows) {
    // An end row with no open box is passed over, and an end row takes no space of its own.
    if (row.label == kLOptionsGroupEnd) {
      if (!groups.empty()) endGroup();
      continue;
    }
    // Pull-downs and combo boxes are found by ID, so the controls must exist before their rows are
    // laid out. Such a row is raised to the least height of a choice, and a taller one is kept.
    const bool choice = LFindPullDown(w, row.control) || LFindComboBox(w, row.control);
    const float lines = choice && row.lines < kLChoiceRowLines ? kLChoiceRowLines : row.lines;
    const int height = LLayoutCharHeights(w, lines);
    LGUILayoutTable& into = table();
    into.BeginRow();
    edge();
    if (row.label == kLOptionsGroupRow) {
      auto* group = new LGUILayoutGroupBoxTable(row.control);
      group->BeginForWindow(w);
      // The five columns between the page's edges: label, gap, control, gap, trailing. Each kind
      // of row has to fill all five, by cells or by span, or the columns after it would shift.
      group->m_geometry.colSpan = 5;
      group->m_geometry.hStretch = 100;
      // A row of no height gives the box the page's columns, its control column stretching, so
      // that every box is as wide as the page whatever its rows hold.
      group->BeginRow();
      group->Add(new LGUILayoutControlElement(-1, m.labelWidth, 0));
      group->Add(new LGUILayoutControlElement(-1, m.gap, 0));
      // The box is not on the stack yet, so its own depth is one more than the number of open
      // boxes.
      group->Add(new LGUILayoutControlElement(-1, controlWidth(groups.size() + 1), 0, 100, 0));
      group->Add(new LGUILayoutControlElement(-1, 0, 0));
      group->Add(new LGUILayoutControlElement(-1, 0, 0));
      into.Add(group);
      // Closes the parent's row. It has to come before the push, since edge() adds nothing once a
      // box is open and the page's right margin would be lost.
      edge();
      groups.push_back(group);
      continue;
    }
    if (row.label == kLOptionsButtonRow) {
      // Here trailing and trailing2 are further buttons, not the row's end, and a zero ID leaves
      // its place out. The buttons share one nested table, so their widths do not disturb the
      // page's columns.
      auto* buttons = new LGUILayoutRowTable(w);
      for (int id : {row.control, row.trailing, row.trailing2}) {
        if (!id) continue;
        // A pull-down in a row of them (a grid of choices) is as wide as its longer items.
        const bool pullDown = LFindPullDown(w, id) != nullptr;
        buttons->Add(new LGUILayoutControlElement(
            id, std::max(LLayoutCharWidths(w, pullDown ? 18 : 14), LGetButtonControlWidth(w, id)),
            pullDown ? height : m.field));
        buttons->Add(new LGUILayoutControlElement(-1, m.gap, m.field));
      }
      // This empty cell takes the spare width, which keeps the buttons at their own size on the
      // left.
      buttons->Add(new LGUILayoutControlElement(-1, 0, m.field, 100, 0));
      buttons->m_geometry.colSpan = 3;
      buttons->m_geometry.hStretch = 100;
      into.Add(buttons);
    } else if (row.label == kLOptionsFullRow) {
      // The least width is the sum of the three columns it spans, so a full row asks for as much
      // as a labelled one.
      auto* whole = new LGUILayoutControlElement(row.control, m.labelWidth + m.gap + controlWidth(groups.size()), height,
                                                 100, row.vStretch);
      whole->m_geometry.colSpan = 3;
      into.Add(whole);
    } else {
      into.Add(new LGUILayoutControlElement(row.label, m.labelWidth, m.field));
      into.Add(new LGUILayoutControlElement(-1, m.gap, m.field));
      into.Add(new LGUILayoutControlElement(row.control, controlWidth(groups.size()), height, 100, row.vStretch));
    }
    // A button row has already placed its trailing control, so it takes the empty cells below, as
    // does a row without one; either way the last two columns are filled.
    if (row.trailing && row.label != kLOptionsButtonRow) {
      const bool pullDown = LFindPullDown(w, row.trailing) != nullptr;
      into.Add(new LGUILayoutControlElement(-1, m.gap, m.field));
      into.Add(new LGUILayoutControlElement(row.trailing, LLayoutCharWidths(w, pullDown ? 18 : 4), height));
    } else {
      into.Add(new LGUILayoutControlElement(-1, 0, m.field));
      into.Add(new LGUILayoutControlElement(-1, 0, m.field));
    }
    edge();
    into.BeginRow();
    into.Add(new LGUILayoutControlElement(-1, groups.empty() ? m.margin : 0, m.rowGap));
  }
  while (!groups.empty()) endGroup();
  // The page is finished last, after the loop above has closed any box whose end row was left out.
  root.Finish(w);
}

}  // namespace

void LLayOutOptionsPageRows(LWindow* w, const std::vector<LFieldRow>& rows) { LayOutPageRows(w, rows); }

// An index out of range is ignored, and a later factory replaces an earlier one. The sheet's
// constructor reads the table, so a page registered afterwards first appears in the next sheet.
void LRegisterOptionsPage(unsigned index, LOptionsPageFactory factory) {
  if (index < kOptionsPageCount) g_factories[index] = factory;
}

// Both commands are replaced together. Until this is called the two getters return null, which
// their callers have to expect.
void LSetOptionsLedgerCommands(LBusinessWindowCommand chartOfAccounts, LBusinessWindowCommand linkedAccounts) {
  g_chartOfAccounts = chartOfAccounts;
  g_linkedAccounts = linkedAccounts;
}

// With no runner set, the sheet's command to configure businesses does nothing.
void LSetOptionsMultipleBusinessesRunner(LMultipleBusinessesRunner runner) { g_multipleBusinesses = runner; }
LMultipleBusinessesRunner LOptionsMultipleBusinessesRunner() { return g_multipleBusinesses; }

LBusinessWindowCommand LOptionsChartOfAccountsCommand() { return g_chartOfAccounts; }
LBusinessWindowCommand LOptionsLinkedAccountsCommand() { return g_linkedAccounts; }

// ---- The table page -----------------------------------------------------------------------------

LTablePage::LTablePage(LProfile& profile, const LSettingsPageRow& row, const char* helpTopic)
    : LOptionsPage(profile), m_row(row), m_helpTopic(helpTopic), m_outline(LOptionsPageOutline(row.name)) {
  // How many consecutive IDs a field takes: one for each choice of a radio group, otherwise one,
  // also for a group with no choices.
  auto choices = [](const LSettingsField& field) {
    int n = 0;
    while (field.radios && field.choices && field.choices[n]) ++n;
    return n > 0 ? n : 1;
  };
  for (int i = 0; i < row.fieldCount; ++i) {
    const LSettingsField& field = row.fields[i];
    // A field keeps its own ID (a radio group its IDs from it) when no other field uses them.
    const int span = choices(field);
    // Compares half-open ID ranges. A group of three at 200 takes 200 to 202: a field at 203
    // leaves it alone, but one at 202 overlaps, and then both fields get IDs of the page's own.
    bool unique = field.control > 0;
    for (int j = 0; j < row.fieldCount && unique; ++j) {
      if (j == i) continue;
      const int other = row.fields[j].control, otherSpan = choices(row.fields[j]);
      unique = other + otherSpan <= field.control || field.control + span <= other;
    }
    // m_ids and m_labels run parallel to the row's fields, so one index serves all three. Code
    // that needs a control has to go through them or ControlOf, as the field's own number may have
    // been replaced.
    m_ids.push_back(unique ? field.control : kFirstOwnId + i * 10);
    m_labels.push_back(field.kind == LSettingKind::kFlag ? 0 : kFirstLabelId + i);
  }
}

LDialogTemplate LTablePage::Template() { return LFieldPageTemplate("", 420, 300, &LTablePage::Layout); }

// Null when there is no outline or it does not name the field; Layout then uses the table's own
// label and choices.
const LOptionsOutlineEntry* LTablePage::OutlineOf(const char* field) const {
  if (!m_outline) return nullptr;
  for (const LOptionsOutlineEntry& entry : *m_outline)
    if (entry.kind == LOptionsOutlineEntry::kField && strcmp(entry.field, field) == 0) return &entry;
  return nullptr;
}

// Makes the controls in table order and gathers one row description for each; nothing is placed
// until the rows are complete.
void LTablePage::Layout(LWindow* w, int, int, bool) {
  auto* page = static_cast<LTablePage*>(w);
  std::vector<LFieldRow> rows;
  for (int i = 0; i < page->m_row.fieldCount; ++i) {
    const LSettingsField& field = page->m_row.fields[i];
    const int id = page->m_ids[i];
    const LOptionsOutlineEntry* entry = page->OutlineOf(field.name);
    // Three cases: no outline text gives the table's label with a colon, as "Rate" becomes
    // "Rate:"; an outline text is used as it stands; an empty one means no label, and the control
    // takes the whole row.
    const bool captioned = entry && entry->text;
    const bool unlabelled = captioned && !*entry->text;
    const std::string label = captioned ? std::string(entry->text) : std::string(field.label) + ":";
    const int labelId = unlabelled ? -1 : page->m_labels[i];
    switch (field.kind) {
      case LSettingKind::kFlag:
        LCreateLayoutCheckBox(w, id, captioned ? entry->text : field.label);
        rows.push_back({kLOptionsFullRow, id});
        // Goes on to the next field, past the label and row code after the switch, since a check
        // box carries its own caption.
        continue;
      case LSettingKind::kChoice:
        if (field.radios) {
          if (!unlabelled) LFieldLabel(w, labelId, label.c_str());
          LStartRadioGroup(w);
          int count = 0;
          // A button's ID is the group's first ID plus the choice's number, and that number is the
          // stored value. The captions may come from the outline, but the count comes from the
          // field, so the outline's list must be at least as long.
          for (int c = 0; field.choices[c]; ++c, ++count)
            LCreateLayoutRadioButton(w, id + c, entry && entry->choices ? entry->choices[c] : field.choices[c]);
          // The order changes the rows, not the IDs. With a first ID of 300 and the order 2, 0, 1,
          // -1 the rows show 302, 300, 301 and the label stands beside 302. A negative entry ends
          // the list.
          std::vector<int> order;
          for (int k = 0; entry && entry->order && entry->order[k] >= 0; ++k) order.push_back(entry->order[k]);
          if (order.empty())
            for (int c = 0; c < count; ++c) order.push_back(c);
          for (size_t k = 0; k < order.size(); ++k) rows.push_back({k == 0 ? labelId : -1, id + order[k]});
          continue;
        }
        LCreateLayoutPullDown(w, id);
        // Items go in by the order of the choices, so the selected position is the number stored.
        if (field.choices) LPullDownAddItems(w, id, field.choices);
        break;
      case LSettingKind::kLines:
        LCreateLayoutMultilineEdit(w, id);
        break;
      case LSettingKind::kSuggested:
        LCreateLayoutComboBox(w, id);
        for (int c = 0; field.choices && field.choices[c]; ++c) LComboBoxAddItem(w, id, field.choices[c]);
        break;
      case LSettingKind::kSecret: {
        LCreateLayoutTextInput(w, id, LEditFlagsOf({kLEditPassword}));
        break;
      }
      case LSettingKind::kReal: LCreateLayoutUpDownInput(w, id, LEditFlags()); break;
      default: LCreateLayoutTextInput(w, id, LEditFlags()); break;
    }
    // A control beside the one before takes that row's end.
    if (entry && entry->beside && !rows.empty()) {
      // The control joins the row of the field before it in the table and gets no label. When the
      // outline moves that row, this control goes with it.
      rows.back().trailing = id;
      continue;
    }
    if (!unlabelled) LFieldLabel(w, labelId, label.c_str());
    LFieldRow row{unlabelled ? kLOptionsFullRow : labelId, id};
    if (field.kind == LSettingKind::kLines) row.lines = 3.6f;
    rows.push_back(row);
  }
  // The order matters: added rows must be in the list before the outline is applied, so that its
  // control entries can find them, and the layout needs the final order.
  page->AddControls(rows);
  if (page->m_outline) page->ArrangeByOutline(rows);
  LayOutPageRows(w, rows);
}

// Finds a box's ID by counting as ArrangeByOutline does: boxes and texts draw on one counter, so
// after one text and one box the next box is 13502. The two counts must be kept in step. The first
// box with the title wins, and 0 means none.
int LTablePage::GroupBoxOf(const char* title) const {
  if (!m_outline) return 0;
  int made = 0;
  for (const LOptionsOutlineEntry& entry : *m_outline) {
    if (entry.kind == LOptionsOutlineEntry::kGroup && strcmp(entry.text, title) == 0) return kFirstOutlineId + made;
    if (entry.kind == LOptionsOutlineEntry::kGroup || entry.kind == LOptionsOutlineEntry::kText) ++made;
  }
  return 0;
}

// The rows in the outline's order, within its group boxes and among its texts; the rows it does
// not name keep their order after it.
void LTablePage::ArrangeByOutline(std::vector<LFieldRow>& rows) {
  std::vector<LFieldRow> arranged;
  std::vector<bool> taken(rows.size(), false);
  // Moves the untaken rows whose control lies in the ID range, in the order they already have, so
  // the order Layout gave a radio group survives. A row is taken once, even if the outline names
  // it twice.
  auto take = [&](int first, int count) {
    for (size_t k = 0; k < rows.size(); ++k) {
      // Box rows added by AddControls are not matched by ID; they stay in sequence among the rows
      // left over.
      if (taken[k] || rows[k].label == kLOptionsGroupRow || rows[k].label == kLOptionsGroupEnd) continue;
      if (rows[k].control >= first && rows[k].control < first + count) {
        taken[k] = true;
        arranged.push_back(rows[k]);
      }
    }
  };
  int made = 0;
  for (const LOptionsOutlineEntry& entry : *m_outline) {
    switch (entry.kind) {
      case LOptionsOutlineEntry::kField: {
        const LSettingsField* field = LFindSettingsField(m_row, entry.field);
        int count = 0;
        while (field && field->radios && field->choices && field->choices[count]) ++count;
        // A name the row does not know is skipped. A field set beside another has no row under its
        // own ID, so taking it finds nothing.
        if (field) take(ControlOf(entry.field), count > 0 ? count : 1);
        break;
      }
      case LOptionsOutlineEntry::kControl: take(entry.control, 1); break;
      case LOptionsOutlineEntry::kGroup:
        LCreateLayoutGroupBox(this, kFirstOutlineId + made, entry.text);
        arranged.push_back({kLOptionsGroupRow, kFirstOutlineId + made++});
        break;
      case LOptionsOutlineEntry::kEnd: arranged.push_back({kLOptionsGroupEnd, 0}); break;
      case LOptionsOutlineEntry::kText:
        LCreateLayoutStaticText(this, kFirstOutlineId + made, entry.text);
        arranged.push_back({kLOptionsFullRow, kFirstOutlineId + made++});
        break;
    }
  }
  for (size_t k = 0; k < rows.size(); ++k)
    if (!taken[k]) arranged.push_back(rows[k]);
  rows = arranged;
}

void LTablePage::OnCreate() { Fill(); }

void LTablePage::Fill() {
  // Starts from an empty set and reads the store again, so m_shown holds what is stored now and
  // nothing from an earlier fill. Edits not yet saved are overwritten.
  m_shown = LSettingValues();
  LReadSettingsPage(m_business, m_row, m_shown);
  for (int i = 0; i < m_row.fieldCount; ++i) {
    const LSettingsField& field = m_row.fields[i];
    const std::string& value = m_shown.Get(field.name);
    switch (field.kind) {
      case LSettingKind::kFlag: LCheckBoxSetState(this, m_ids[i], value == "1"); break;
      case LSettingKind::kChoice:
        if (field.radios) {
          // The stored text is the number of the choice; an empty text reads as 0 and so shows the
          // first one.
          for (int c = 0; field.choices[c]; ++c) LRadioButtonSetState(this, m_ids[i] + c, c == atoi(value.c_str()));
        } else {
          LPullDownSelect(this, m_ids[i], atoi(value.c_str()));
        }
        break;
      case LSettingKind::kSecret:
        // A password is never shown: the field starts empty and stays as stored unless typed.
        LSetControlText(this, m_ids[i], "");
        if (!value.empty()) LSetControlPrompt(this, m_ids[i], "(unchanged)");
        break;
      case LSettingKind::kSuggested:
        // A stored text that is not among the suggestions is offered first.
        if (!value.empty() && LComboBoxFindItem(this, m_ids[i], value.c_str()) < 0)
          LComboBoxInsertItem(this, m_ids[i], 0, value.c_str());
        LComboBoxSetText(this, m_ids[i], value.c_str());
        break;
      case LSettingKind::kReal: ShowReal(i, value); break;
      default: LSetControlText(this, m_ids[i], value.c_str()); break;
    }
  }
}

// A real number's stepper takes the field's range and two decimals.
void LTablePage::ShowReal(int i, const std::string& value) {
  // Sized for all fields before the first stepper is attached, so later calls do not move attached
  // ones. The index is the field's, which leaves unused entries for the other kinds.
  if (m_numbers.size() < m_ids.size()) m_numbers.resize(m_ids.size());
  LUpDownNumber& number = m_numbers[static_cast<size_t>(i)];
  // Attached and given its limits once; later fills and refreshes change just the value.
  if (!number.IsAttached()) {
    number.Attach(this, m_ids[i]);
    number.SetDecimals(2);
    if (m_row.fields[i].realMaximum > 0) number.SetMaximum(m_row.fields[i].realMaximum);
  }
  double shown = 0;
  // Text that does not parse as a number is shown as 0.
  number.SetValue(this, LParseSettingReal(value, &shown) ? shown : 0);
}

// Reads the controls into values under the names Fill used. Where a control gives no answer, the
// text in m_shown is passed on, so the field keeps its stored value.
void LTablePage::Gather(LSettingValues& values) {
  for (int i = 0; i < m_row.fieldCount; ++i) {
    const LSettingsField& field = m_row.fields[i];
    switch (field.kind) {
      case LSettingKind::kFlag: values.Set(field.name, LCheckBoxGetState(this, m_ids[i]) ? "1" : "0"); break;
      case LSettingKind::kChoice: {
        int chosen = -1;
        if (field.radios) {
          for (int c = 0; field.choices[c]; ++c)
            if (LRadioButtonGetState(this, m_ids[i] + c)) chosen = c;
        } else {
          chosen = LPullDownGetSelection(this, m_ids[i]);
        }
        // With no choice selected, chosen stays negative and the stored text is kept instead of
        // writing -1.
        values.Set(field.name, chosen >= 0 ? std::to_string(chosen) : m_shown.Get(field.name));
        break;
      }
      case LSettingKind::kSecret: {
        LLongString text;
        LGetControlTextLong(this, m_ids[i], &text);
        values.Set(field.name, text.IsEmpty() ? m_shown.Get(field.name) : std::string(text.c_str()));
        text.Clear();
        break;
      }
      case LSettingKind::kSuggested: {
        values.Set(field.name, LComboBoxText(this, m_ids[i]));
        break;
      }
      case LSettingKind::kReal: {
        // The stepper's value, clamped to its range, at the two decimals it shows.
        if (static_cast<size_t>(i) >= m_numbers.size() || !m_numbers[static_cast<size_t>(i)].IsAttached()) {
          values.Set(field.name, m_shown.Get(field.name));
          break;
        }
        char text[64];
        // The text is written anew, so a stored "7.5" comes back as "7.50" even when nobody
        // touched the field.
        snprintf(text, sizeof text, "%.2f", m_numbers[static_cast<size_t>(i)].GetValue());
        values.Set(field.name, text);
        break;
      }
      default: {
        LLongString text;
        LGetControlTextLong(this, m_ids[i], &text);
        std::string value = text.c_str();
        // Edit views may end lines with CR.
        for (char& c : value)
          if (c == '\r') c = '\n';
        values.Set(field.name, value);
        break;
      }
    }
  }
}

// Gives the ID in use on this page, or 0 for a null or unknown name; ShowRefusal relies on both.
int LTablePage::ControlOf(const char* name) const {
  for (int i = 0; i < m_row.fieldCount; ++i)
    if (name && strcmp(m_row.fields[i].name, name) == 0) return m_ids[i];
  return 0;
}

bool LTablePage::ShowRefusal(const LOperationOutcome& outcome) {
  // The named field comes first; the outcome's own control number is used if that gives nothing
  // and the control exists on this page. A refusal with a control gets a bubble there, other
  // failures an error box, and a cancelled save no message.
  int id = ControlOf(outcome.field);
  if (!id && outcome.control > 0 && LFindControl(m_view, outcome.control)) id = outcome.control;
  if (outcome.IsRefused() && id) {
    LShowBubbleTip(this, id, outcome.message.c_str());
    LFocusControl(this, id);
  } else if (!outcome.IsSaved() && outcome.kind != LOutcomeKind::kCancelled) {
    LShowErrorBox(this, outcome.message.c_str(), Title());
  }
  // The fixed false lets SaveValues return this call's result as its own.
  return false;
}

bool LTablePage::OnOK() {
  LSettingValues values;
  Gather(values);
  // Runs between gathering and saving; when it returns false nothing is written and the controls
  // keep what was typed.
  if (!BeforeSave(values)) return false;
  if (!SaveValues(values, m_row.after ? "Changing currency format" : nullptr)) return false;
  // Reads back what was stored, so a second save from the same open page compares with the new
  // values and not with those from before the first.
  Fill();
  return true;
}

bool LTablePage::SaveValues(const LSettingValues& values, const char* progressTitle) {
  LSettingsContext context;
  context.administrator = IsUserAdmin();
  LOperationOutcome outcome;
  bool ran = false;
  if (progressTitle) {
    // The task works on this method's locals by reference, so Run has to be done with the callback
    // before they go out of scope.
    LCallbackProgressTask task(progressTitle, [&](LWaitHandler* waiter) {
      context.waiter = waiter;
      outcome = LSaveSettingsPage(m_business, m_row, m_shown, values, context);
      return outcome.IsSaved() ? 0 : 2;
    });
    task.result = 2;
    ran = LProgressTask::Run(&task, m_view);
    // The waiter came from the task, so it is dropped before the context can be used again below.
    context.waiter = nullptr;
  }
  // Reached without a progress title, or when Run returned false; the save then runs here with no
  // waiter.
  if (!ran) outcome = LSaveSettingsPage(m_business, m_row, m_shown, values, context);
  return outcome.IsSaved() || ShowRefusal(outcome);
}

void LTablePage::OnHelp() { LOpenHelpTopic(m_helpTopic); }

// Brings one field up to date after its setting changed elsewhere. The whole page is read, but one
// value is copied, so unsaved edits in the other controls survive.
void LTablePage::RefreshField(const char* name) {
  const LSettingsField* field = LFindSettingsField(m_row, name);
  if (!field) return;
  LSettingValues now;
  LReadSettingsPage(m_business, m_row, now);
  // The baseline moves along with the control; otherwise the next save would set the new value
  // against an outdated one.
  m_shown.Set(field->name, now.Get(field->name));
  const int id = ControlOf(field->name);
  if (field->kind == LSettingKind::kFlag) {
    LCheckBoxSetState(this, id, now.Get(field->name) == "1");
  } else if (field->kind == LSettingKind::kChoice && field->radios) {
    for (int c = 0; field->choices[c]; ++c) LRadioButtonSetState(this, id + c, c == atoi(now.Get(field->name).c_str()));
  } else if (field->kind == LSettingKind::kChoice) {
    LPullDownSelect(this, id, atoi(now.Get(field->name).c_str()));
  } else if (field->kind == LSettingKind::kSuggested) {
    LComboBoxSetText(this, id, now.Get(field->name).c_str());
  } else if (field->kind == LSettingKind::kReal) {
    // The distance from the start of the row's fields is the field's index, which holds because
    // the pointer found lies in that same array.
    ShowReal(static_cast<int>(field - m_row.fields), now.Get(field->name));
  } else if (field->kind == LSettingKind::kSecret) {
    LSetControlText(this, id, "");
  } else {
    LSetControlText(this, id, now.Get(field->name).c_str());
  }
}

// ---- The sheet ----------------------------------------------------------------------------------

LOptionsSheet::LOptionsSheet(LProfile& profile) : m_business(profile) {
  LShortString country;
  LGetLocaleCountryCode(country);
  for (unsigned index = 0; index < kOptionsPageCount; ++index) {
    // A registered factory takes precedence over the standard page. If the one chosen returns null
    // the index gets no page, so positions in the sheet can differ from indexes: without a page 1,
    // index 2 stands at position 1.
    std::unique_ptr<LOptionsPage> page =
        g_factories[index] ? g_factories[index](profile) : LMakeStandardOptionsPage(profile, index);
    if (!page) continue;
    std::string title = LOptionsPageTitle(profile, index, country.c_str());
    // The sheet's base gets a plain pointer; m_owned keeps the page alive. Moving the unique_ptr
    // afterwards does not move the page itself.
    AddPage(page.get(), page->Template(), title.c_str());
    // Grows in step with m_owned, so one position finds both the index and the page.
    m_indexOfPage.push_back(index);
    m_owned.push_back(std::move(page));
  }
}

// Popping from the back fixes the order, which the vector's own destructor leaves unspecified.
LOptionsSheet::~LOptionsSheet() {
  // The pages go in the reverse order of their construction.
  while (!m_owned.empty()) m_owned.pop_back();
}

// Null when the index has no page. The sheet keeps ownership, so the pointer is good for as long
// as the sheet lives.
LOptionsPage* LOptionsSheet::PageOfIndex(unsigned index) const {
  for (size_t i = 0; i < m_indexOfPage.size(); ++i)
    if (m_indexOfPage[i] == index) return m_owned[i].get();
  return nullptr;
}

// Turns a registry index into a position; an index without a page leaves the sheet starting at its
// first page.
void LOptionsSheet::SetStartIndex(unsigned index) {
  m_startPage = 0;
  for (size_t i = 0; i < m_indexOfPage.size(); ++i)
    if (m_indexOfPage[i] == index) m_startPage = static_cast<int>(i);
}

// The qualified call goes straight to the base class's handler; false stops
// ConfigureMultipleBusinesses before anything is switched.
bool LOptionsSheet::SaveOpenPages() { return LSettingsDialog::OnOK(); }

void LOptionsSheet::ConfigureMultipleBusinesses() {
  // The pages are saved first, while the profile still has the business they were filled from.
  if (!g_multipleBusinesses || !SaveOpenPages()) return;
  // A copy, taken before the runner can change the folder, to tell afterwards whether the business
  // is another one.
  const std::string before = m_business.DataFolder();
  g_multipleBusinesses(m_business, m_view);
  if (!m_business.IsOpen() && !m_business.Open("")) LLogErrorFormat("Settings: no business is open");
  // The same folder as before means the pages still match their business, so the sheet stays open.
  if (before == m_business.DataFolder()) return;
  // The pages show the business that was open, and share its context: none may save into the one
  // opened now.
  if (!LSetCurrentUserSetting("MultipleBusiness", "WorkingFolder", m_business.DataFolder()))
    LLogErrorFormat("Settings: the business opened could not be kept for the next start");
  // Cancel closes the sheet without a further save; the edits went into the earlier business
  // above. A failure to keep the folder is logged and does not stop this.
  QueueCommand(kLCmdCancel);
}

void LOptionsSheet::OnCommand(int command, int extraDetail) {
  if (command == kLOptionsConfigureBusinesses) return ConfigureMultipleBusinesses();
  LSampleKind kind;
  // Sets kind when the command belongs to a preview button. The other commands, the queued Cancel
  // among them, go on to the base class.
  if (LSamplePreviewKindOf(command, &kind)) {
    (void)LRunSheetPreview(*this, kind);
    return;
  }
  LSettingsDialog::OnCommand(command, extraDetail);
}

bool ShowOptionsSheet(LProfile& profile, LCocoaView* ownerView, unsigned startIndex) {
  LOptionsSheet sheet(profile);
  // Has to come before DoModal, and takes a registry index, not a position.
  sheet.SetStartIndex(startIndex);
  const bool ok = sheet.DoModal(ownerView, "OptionsSheet", 126, 40, 126, 40);
  // Done whatever the result, because pages may have been saved during the run even if the sheet
  // ended with Cancel.
  profile.LoadRegionalSettings();
  return ok;
}
