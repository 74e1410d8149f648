// The document pages of the options sheet: the shared page (heading chooser, switched steppers,
// preview button), then Page Layout, Invoice, the text pages with the Credit Note's account and the
// Receipts page's small size, and the factory.
#include "windows/options/document_pages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/text/format.h"
#include "options/document_settings.h"
#include "options/settings_pages.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"
#include "ui/controls/up_down.h"
#include "ui/layout/field_rows.h"
#include "ui/window/message_box.h"
#include "windows/options/sample_previews.h"

namespace {

// A heading of a page's chooser: its field and the chooser's item.
struct LDocumentHeading {
  // The field's name in the settings table. Its own control is hidden and holds the heading's text
  // while another heading is shown.
  const char* field;
  const char* item;
};

// What a document page has beside its fields.
struct LDocumentPageShape {
  // Must name an existing page: the constructor dereferences what the lookup returns.
  const char* row;        // the settings table's page
  const char* helpTopic;
  std::vector<LDocumentHeading> headings = {};  // empty: no chooser
  // Control IDs, used when there are headings: the pull-down, its caption, and the one text field
  // in which the chosen heading is edited.
  int chooser = 0, chooserLabel = 0, headingText = 0;
  const char* chooserCaption = "";
  int explanation = 0;  // the two-line explanation above the chooser (0: none)
  int previewButton = 0;
  const char* previewCaption = "";
  // LSamplePreviewKindOf turns this command into the kind of sample; a command it does not know
  // makes the button do nothing.
  int previewCommand = 0;
  bool savesBeforePreview = false;  // the text pages save themselves before they post
  // A check box and the fields it switches on.
  const char* switchField = nullptr;
  // Names of table fields. They are enabled while switchField's box is checked and disabled
  // otherwise; a null switchField leaves them alone.
  std::vector<const char*> switched = {};
  const char* switchField2 = nullptr;
  std::vector<const char*> switched2 = {};
};

// Turns a shape into a working page on top of the table page. With headings, AddControls swaps
// their rows for a chooser and one text field, while the headings' own controls live on hidden as
// the store for the texts. KeepHeading copies the visible text to the store and ShowHeading copies
// the other way, with m_shownHeading telling which heading the visible text belongs to. BeforeSave
// reads the store, so the visible text has to be kept first.
class LDocumentOptionsPage : public LTablePage {
 public:
  // The base class is initialised before m_shape, so shape.row and shape.helpTopic are read before
  // the shape is moved from.
  LDocumentOptionsPage(LProfile& profile, LDocumentPageShape shape)
      : LTablePage(profile, *LFindSettingsPage(shape.row), shape.helpTopic), m_shape(std::move(shape)) {}

  void OnCreate() override {
    LTablePage::OnCreate();
    if (m_shape.headings.empty()) return;
    for (const LDocumentHeading& heading : m_shape.headings) {
      // The controls are hidden and not removed, because KeepHeading, ShowHeading and BeforeSave
      // go on reading and writing their texts.
      LShowControl(this, ControlOf(heading.field), false);
      LShowControl(this, LabelOf(heading.field), false);
    }
    LPullDownSelect(this, m_shape.chooser, 0);
    LPullDownSetChangeCommand(this, m_shape.chooser, kHeadingChosen);
    // Loads the first heading's text and sets m_shownHeading to 0; until then it is -1 and
    // KeepHeading does nothing.
    ShowHeading(0);
  }

  void UpdateCommandStates() override {
    EnableSwitched(m_shape.switchField, m_shape.switched);
    EnableSwitched(m_shape.switchField2, m_shape.switched2);
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == kHeadingChosen && !m_shape.headings.empty()) {
      // The order matters: m_shownHeading still names the former heading here. Going from item 0
      // to item 1, the typed text is first stored under heading 0, then heading 1 is loaded; the
      // other way round, the typed text would be overwritten and lost.
      KeepHeading();
      ShowHeading(LPullDownGetSelection(this, m_shape.chooser));
      return;
    }
    // The second test keeps a page without a preview button, whose ID is 0, from taking a command
    // 0 for a preview.
    if (command == m_shape.previewButton && m_shape.previewButton) return Preview();
    LTablePage::OnCommand(command, extraDetail);
    // A click on a switching check box arrives as a command, so the fields it governs are enabled
    // or disabled right after the base class has handled it.
    UpdateCommandStates();
  }

 protected:
  void AddControls(std::vector<LFieldRow>& rows) override {
    if (!m_shape.headings.empty()) {
      // Static texts do not wrap everywhere: the explanation is a text per line.
      if (m_shape.explanation) {
        LCreateLayoutStaticText(this, m_shape.explanation,
                                "Select the heading you want to change from the drop menu and enter the text");
        LCreateLayoutStaticText(this, kExplanationLine2, "you want to replace it with in the field to the right.");
      }
      LFieldLabel(this, m_shape.chooserLabel, m_shape.chooserCaption);
      LCreateLayoutPullDown(this, m_shape.chooser);
      // The items are added in the order of m_shape.headings, so the pull-down's selection can
      // serve as the index into that vector.
      for (const LDocumentHeading& heading : m_shape.headings) LPullDownAddItem(this, m_shape.chooser, heading.item);
      LCreateLayoutTextInput(this, m_shape.headingText, LEditFlags());
      // The headings' own rows go; the chooser and its field take the place of the first.
      std::vector<LFieldRow> kept;
      // Makes the chooser appear once, at the first heading's place. Rows A, title, datetitle,
      // numbertitle, B become A, the explanation if there is one, the chooser, the text field, B.
      bool placed = false;
      for (const LFieldRow& row : rows) {
        bool heading = false;
        for (const LDocumentHeading& h : m_shape.headings) heading = heading || row.control == ControlOf(h.field);
        if (!heading) {
          kept.push_back(row);
        } else if (!placed) {
          if (m_shape.explanation) {
            kept.push_back({kLOptionsFullRow, m_shape.explanation});
            kept.push_back({kLOptionsFullRow, kExplanationLine2});
          }
          kept.push_back({m_shape.chooserLabel, m_shape.chooser});
          // The text field gets a row of its own below the chooser, with -1 since it has no label.
          kept.push_back({-1, m_shape.headingText});
          placed = true;
        }
      }
      rows = kept;
    }
    // Added after the rows are settled, so the preview button comes last on the page.
    if (m_shape.previewButton) {
      LCreateLayoutButton(this, m_shape.previewButton, m_shape.previewCaption);
      rows.push_back({kLOptionsButtonRow, m_shape.previewButton});
    }
  }

  bool BeforeSave(LSettingValues& values) override {
    if (m_shape.headings.empty()) return true;
    // The visible text may have been typed since the last change of the chooser and is not yet in
    // its hidden control; without this call the former text would be saved.
    KeepHeading();
    for (size_t i = 0; i < m_shape.headings.size(); ++i) {
      const char* name = m_shape.headings[i].field;
      LLongString text;
      LGetControlTextLong(this, ControlOf(name), &text);
      values.Set(name, text.c_str());
      // A heading the table would refuse is shown in the chooser's field, where the tip can point.
      LSettingsContext context;
      LSettingValues checked, one;
      // Each heading is checked by itself, so that a refusal can be traced to it. The checked
      // values are not used; the headings go on in the values passed in.
      one.Set(name, text.c_str());
      const LOperationOutcome outcome = LCheckSettingsPage(m_business, Row(), Shown(), one, context, &checked);
      // A refusal that names another field is passed over here, because the chooser can show
      // headings and nothing else.
      if (outcome.IsRefused() && strcmp(outcome.field, name) == 0) {
        LPullDownSelect(this, m_shape.chooser, static_cast<int>(i));
        // Brings the refused text into the visible field before the tip points there. Nothing
        // typed is lost by the switch, as KeepHeading has already run. Returning false then stops
        // the save.
        ShowHeading(static_cast<int>(i));
        LShowBubbleTip(this, m_shape.headingText, outcome.message.c_str());
        LFocusControl(this, m_shape.headingText);
        return false;
      }
    }
    return true;
  }

  // A label's ID is 12000 plus the field's position in the table row, so the third field has
  // 12002. An unknown name gives 0.
  int LabelOf(const char* name) const {
    for (int i = 0; i < Row().fieldCount; ++i)
      if (strcmp(Row().fields[i].name, name) == 0) return 12000 + i;
    return 0;
  }
  // A null flag counts as off and no control is asked for.
  bool IsOn(const char* flag) { return flag && LCheckBoxGetState(this, ControlOf(flag)); }

 private:
  // The first is the command the chooser sends on a change, the second the ID of the explanation's
  // second line; neither may clash with a control of the pages built on this class.
  enum : int { kHeadingChosen = 1001, kExplanationLine2 = 13001 };

  void EnableSwitched(const char* flag, const std::vector<const char*>& fields) {
    if (!flag) return;
    const bool on = IsOn(flag);
    for (const char* name : fields) {
      const LSettingsField* field = LFindSettingsField(Row(), name);
      // Fields holding real numbers are steppers and are switched through the up-down's own
      // function; the others are switched as plain controls.
      if (field && field->kind == LSettingKind::kReal) {
        LUpDownEnable(this, ControlOf(name), on);
      } else {
        LEnableControl(this, ControlOf(name), on);
      }
    }
  }
  // The text typed for the heading shown goes to its (hidden) field.
  void KeepHeading() {
    // Covers the time before the first ShowHeading, when the index is -1, and a chooser without a
    // selection: there is no heading to store the text under.
    if (m_shownHeading < 0 || m_shownHeading >= static_cast<int>(m_shape.headings.size())) return;
    LLongString text;
    LGetControlTextLong(this, m_shape.headingText, &text);
    LSetControlText(this, ControlOf(m_shape.headings[static_cast<size_t>(m_shownHeading)].field), text.c_str());
  }
  // An index outside the headings leaves the text field empty, and KeepHeading then ignores
  // whatever is typed there.
  void ShowHeading(int index) {
    m_shownHeading = index;
    LLongString text;
    if (index >= 0 && index < static_cast<int>(m_shape.headings.size()))
      LGetControlTextLong(this, ControlOf(m_shape.headings[static_cast<size_t>(index)].field), &text);
    LSetControlText(this, m_shape.headingText, text.c_str());
  }
  // The question before a preview, the page's own save where it saves first, then the sheet's
  // preview command (windows/options/sample_previews.h).
  void Preview() {
    LSampleKind kind;
    // kind is filled in when the call succeeds, so it is not read otherwise.
    if (LSamplePreviewKindOf(m_shape.previewCommand, &kind))
      LAskForSamplePreview(*this, kind, m_shape.savesBeforePreview);
  }

  LDocumentPageShape m_shape;
  // Index into m_shape.headings of the heading in the text field; -1 while none has been shown.
  int m_shownHeading = -1;
};

// ---- Page Layout --------------------------------------------------------------------------------

class LPageLayoutOptionsPage : public LDocumentOptionsPage {
 public:
  // Has two independent switches: one for the four billing and shipping offsets, one for the
  // company's two. savesBeforePreview keeps its default, so the preview is asked for without a
  // save by the page itself.
  explicit LPageLayoutOptionsPage(LProfile& p)
      : LDocumentOptionsPage(p, {.row = "pagelayout",
                                 .helpTopic = "invoicelayout",
                                 .previewButton = 10040,
                                 .previewCaption = "Preview Layout",
                                 .previewCommand = 2000,
                                 .switchField = "addresspositioning",
                                 .switched = {"billtotop", "billtoleft", "shiptotop", "shiptoleft"},
                                 .switchField2 = "companypositioning",
                                 .switched2 = {"companytop", "companyleft"}}) {}

  void OnCommand(int command, int extraDetail) override {
    const bool positioning = command == ControlOf("addresspositioning") || command == ControlOf("companypositioning");
    // The box's state is read after the click, so the warning appears when positioning is turned
    // on and not when it is turned off.
    if (positioning && LCheckBoxGetState(this, command)) {
      LMessageBox box(m_view,
                      "Address positioning defined in the Layout Page takes precedence over the settings in the Styles "
                      "page. Please preview the current template to ensure that these settings do not cause undesired "
                      "overlap.",
                      "Address Positioning Enabled");
      box.m_style = kLAlertWarning;
      box.Show();
    }
    // The command goes on after the warning, which offers no way to cancel, and the base class
    // then enables or disables the position fields.
    LDocumentOptionsPage::OnCommand(command, extraDetail);
  }

 protected:
  // A top and bottom margin this close to the edge is allowed, with a warning when it is set.
  bool BeforeSave(LSettingValues& values) override {
    double margin = 0;
    // The comparison with the value shown keeps the warning from coming back at later saves.
    // Changing 0.50 to 0.25 warns, saving 0.25 again does not, and 0.5 itself is allowed without a
    // word. A text that is no number gives no warning here.
    if (values.Get("margintopbottom") != Shown().Get("margintopbottom") &&
        LParseSettingReal(values.Get("margintopbottom"), &margin) && margin < 0.5) {
      LMessageBox box(m_view, "Some clipping may occur with a margin this close to the page edge.",
                      "Top/Bottom Margin");
      box.m_style = kLAlertWarning;
      box.Show();
    }
    // The warning does not stop the save; the result is that of the base class alone.
    return LDocumentOptionsPage::BeforeSave(values);
  }
};

// ---- Invoice ------------------------------------------------------------------------------------

// The Invoice page: its headings in a list whose Text cells are edited in place, and the custom
// fields in a list of a caption and Top or Bottom per field, with Add and Delete.
class LInvoiceOptionsPage : public LDocumentOptionsPage, public LListViewExtColumnHandler {
 public:
  // The heading fields are recognised by their control ID in the table, which is that of the list.
  // Their table order becomes the list's row order. The shape has no headings, so the base class
  // builds no chooser.
  explicit LInvoiceOptionsPage(LProfile& p)
      : LDocumentOptionsPage(p, {.row = "invoice",
                                 .helpTopic = "invoicecontent",
                                 .previewButton = 10041,
                                 .previewCaption = "Preview Invoice",
                                 .previewCommand = 2000}) {
    for (int i = 0; i < Row().fieldCount; ++i)
      if (Row().fields[i].control == kHeadings) m_headings.push_back(&Row().fields[i]);
  }

  void OnCreate() override {
    LDocumentOptionsPage::OnCreate();
    for (const LSettingsField* field : m_headings) HideField(field->name);
    HideField("customtop");
    HideField("custombottom");
    static const LVColDynamicGlobal kHeadingColumns[] = {{"Heading", 30, 0, false}, {"Text", 20, 0, true},
                                                         {nullptr, 0, 0, false}};
    static const LVExtCol kHeadingCells[] = {{1, kLCellEditable}, {-1, 0}};
    LListViewSetColumnsEx(this, kHeadings, kHeadingColumns, nullptr, this, kHeadingCells);
    // Row i of the list belongs to m_headings[i]. BeforeSave relies on this, and the page offers
    // no way to add, delete or move rows in this list.
    for (const LSettingsField* field : m_headings)
      LListViewAddRow(this, kHeadings, field->label, Shown().Get(field->name).c_str(), nullptr);
    static const LVColDynamicGlobal kCustomColumns[] = {{"Custom Field", 20, 0, true}, {"Top/Bottom", 12, 0, false},
                                                        {nullptr, 0, 0, false}};
    static const LVExtCol kCustomCells[] = {{0, kLCellEditable}, {1, kLCellPullDown}, {-1, 0}};
    LListViewSetColumnsEx(this, kCustom, kCustomColumns, nullptr, this, kCustomCells);
    LListViewSetSelectionCommand(this, kCustom, kCustomSelection);
    for (const char* name : {"customtop", "custombottom"}) {
      // Splits the comma-separated captions into rows. For "A,B" the first caption ends at 1 and
      // the next begins at 2; that one ends at the size, 3, and begin becomes 4, which ends the
      // loop. An empty list gives no row, while a trailing comma gives a row with an empty
      // caption.
      const std::string& list = Shown().Get(name);
      size_t begin = 0;
      while (!list.empty() && begin <= list.size()) {
        const size_t comma = std::min(list.find(',', begin), list.size());
        const std::string caption = list.substr(begin, comma - begin);
        // The character at index 6 is the first one after "custom": t for customtop, b for
        // custombottom.
        LListViewAddRow(this, kCustom, caption.c_str(), name[6] == 't' ? "Top" : "Bottom", nullptr);
        begin = comma + 1;
      }
    }
    // Runs again now that the list is set up, so that Delete starts out disabled while no row is
    // selected.
    UpdateCommandStates();
  }

  void UpdateCommandStates() override {
    LDocumentOptionsPage::UpdateCommandStates();
    // The list sends kCustomSelection when its selection changes, and OnCommand answers it by
    // coming back here.
    LEnableControl(this, kDelete, LListViewGetSelectedCount(this, kCustom) > 0);
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == kAdd) {
      LListViewAddRow(this, kCustom, "Custom Field", "Top", nullptr);
      return UpdateCommandStates();
    }
    if (command == kDelete) return DeleteSelected();
    if (command == kCustomSelection) return UpdateCommandStates();
    LDocumentOptionsPage::OnCommand(command, extraDetail);
  }

  // A heading's text is taken as typed; a caption of more than 12 characters keeps the former one.
  void OnEndEdit(int listId, int row, int column, const char* text, LCocoaView*) override {
    if (listId == kCustom && column == 0) {
      size_t characters = 0;
      // Counts characters of UTF-8 text by skipping continuation bytes, those of the form
      // 10xxxxxx: "Größe" has 7 bytes and counts as 5.
      for (const char* c = text; *c; ++c) characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
      // Returning without setting the cell is what keeps the former caption.
      if (characters > 12) return;
    }
    LListViewSetItemText(this, listId, row, column, text);
  }
  void FillList(int listId, int column, int) override {
    // The position column of the custom fields is the one column with a pull-down, so other cells
    // get no items.
    if (listId != kCustom || column != 1) return;
    LListViewDropDownAddItem(this, "Top");
    LListViewDropDownAddItem(this, "Bottom");
  }
  void OnItemChosen(int listId, int row, int column, int, const char* title) override {
    // BeforeSave compares this cell with "Top", so the item's title has to be stored unchanged.
    if (listId == kCustom && column == 1) LListViewSetItemText(this, kCustom, row, 1, title);
  }

 protected:
  void AddControls(std::vector<LFieldRow>& rows) override {
    LCreateLayoutStaticText(this, kHeadingsText,
                            "In order to change the desired heading just click on the right column text.");
    LListFlags editable;
    editable.flags[3] = true;
    editable.flags[4] = true;
    LCreateLayoutListView(this, kHeadings, editable);
    LCreateLayoutStaticText(this, kCustomText,
                            "Add additional fields that you want to add at the top or bottom of an invoice.");
    LCreateLayoutStaticText(this, kCustomText2, "It's possible to add several fields, separated by commas,");
    LCreateLayoutStaticText(this, kCustomText3, "but shouldn't exceed 10 characters.");
    editable.flags[4] = false;
    LCreateLayoutListView(this, kCustom, editable);
    LCreateLayoutButton(this, kAdd, "Add");
    LCreateLayoutButton(this, kDelete, "Delete");
    // The headings' and custom fields' own rows go; the two lists take their places.
    std::vector<LFieldRow> kept;
    for (const LFieldRow& row : rows) {
      // The first heading and customtop mark where the lists go, and they are tested before
      // IsListed, which would drop them as well. The remaining headings and custombottom then
      // vanish, and other rows are kept in order. At least one heading field must exist, since
      // front() is called on the vector.
      if (row.control == ControlOf(m_headings.front()->name)) {
        kept.push_back({kLOptionsFullRow, kHeadingsText});
        kept.push_back({kLOptionsFullRow, kHeadings, 10.0f});
      } else if (row.control == ControlOf("customtop")) {
        kept.push_back({kLOptionsFullRow, kCustomText});
        kept.push_back({kLOptionsFullRow, kCustomText2});
        kept.push_back({kLOptionsFullRow, kCustomText3});
        kept.push_back({kLOptionsFullRow, kCustom, 6.0f});
        kept.push_back({kLOptionsButtonRow, kAdd, 1.23f, 0, kDelete});
      } else if (!IsListed(row.control)) {
        kept.push_back(row);
      }
    }
    rows = kept;
    // Called last, so that the preview button goes below the two lists.
    LDocumentOptionsPage::AddControls(rows);
  }

  bool BeforeSave(LSettingValues& values) override {
    // Takes the texts from the list's second column, as the fields' own hidden controls do not
    // follow the edits made in the list.
    for (size_t i = 0; i < m_headings.size(); ++i)
      values.Set(m_headings[i]->name, LListViewItemText(this, kHeadings, static_cast<int>(i), 1));
    std::string top, bottom;
    for (int row = 0, n = LListViewGetRowCount(this, kCustom); row < n; ++row) {
      std::string caption;
      std::string where;
      caption = LListViewItemText(this, kCustom, row, 0);
      where = LListViewItemText(this, kCustom, row, 1);
      // Whatever is not "Top" goes to the bottom list. Rows A Top, B Bottom, C Top are saved as
      // customtop "A,C" and custombottom "B", and the next time the page opens they are listed as
      // A, C, B. A comma typed inside a caption likewise comes back as two rows.
      std::string& list = strcmp(where.c_str(), "Top") == 0 ? top : bottom;
      if (!list.empty()) list += ',';
      list += caption;
    }
    values.Set("customtop", top);
    values.Set("custombottom", bottom);
    return LDocumentOptionsPage::BeforeSave(values);
  }

 private:
  // kHeadings is also the control ID by which the constructor finds the heading fields in the
  // table, so the two have to stay equal. kCustomSelection is a command and not a control.
  enum : int {
    kHeadingsText = 10034,
    kHeadings = 10035,
    kCustomText = 10036,
    kCustom = 10037,
    kCustomText2 = 10038,
    kCustomText3 = 13002,
    kAdd = 10039,
    kDelete = 10040,
    kCustomSelection = 3001
  };

  void HideField(const char* name) {
    LShowControl(this, ControlOf(name), false);
    LShowControl(this, LabelOf(name), false);
  }
  bool IsListed(int control) const {
    if (control == ControlOf("customtop") || control == ControlOf("custombottom")) return true;
    for (const LSettingsField* field : m_headings)
      if (control == ControlOf(field->name)) return true;
    return false;
  }
  void DeleteSelected() {
    // Avoids asking for confirmation when there is nothing to delete.
    if (LListViewGetSelectedCount(this, kCustom) < 1) return;
    if (!AskWithTwoButtons(m_view, "Are you sure you want to remove the selected item(s)?", "Confirm Delete", "Delete",
                           "Cancel"))
      return;
    // Goes from the last row to the first, because a deletion moves the rows below it up. With 1
    // and 3 selected, row 3 goes first and row 1 keeps its number; going upwards, row 3 would have
    // become row 2.
    for (int row = LListViewGetRowCount(this, kCustom) - 1; row >= 0; --row)
      if (LListViewIsRowSelected(this, kCustom, row)) LListViewDeleteRow(this, kCustom, row);
    UpdateCommandStates();
  }

  // Points into the settings table's fields and does not own them; the index is the row in the
  // headings list.
  std::vector<const LSettingsField*> m_headings;
};

// ---- The text pages -----------------------------------------------------------------------------

// A text page's shape from its differences: the three headings' item names, the chooser's IDs and
// caption, and its preview.
LDocumentPageShape TextPageShape(const char* row, const char* help, const char* const (&items)[3], int explanation,
                                 int chooser, const char* caption, int preview, const char* previewCaption,
                                 int command) {
  // The chooser's label and text field take the two IDs after the chooser: 10007 gives 10008 and
  // 10009, which the page must leave free. The page's table row needs the fields title, datetitle
  // and numbertitle.
  return {.row = row,
          .helpTopic = help,
          .headings = {{"title", items[0]}, {"datetitle", items[1]}, {"numbertitle", items[2]}},
          .chooser = chooser,
          .chooserLabel = chooser + 1,
          .headingText = chooser + 2,
          .chooserCaption = caption,
          .explanation = explanation,
          .previewButton = preview,
          .previewCaption = previewCaption,
          .previewCommand = command,
          .savesBeforePreview = true};
}

// The order in these arrays is fixed by TextPageShape: document title, date title, number title. A
// swapped entry would edit another field than the one it names.
const char* const kQuoteHeadings[3] = {"Quote Title", "Quote Date Title", "Quote No. Title"};
const char* const kOrderHeadings[3] = {"Order Title", "Order Date Title", "Order No. Title"};
const char* const kCreditNoteHeadings[3] = {"Credit Note Title", "Credit Note Date Title", "Credit Note Number Title"};
const char* const kReceiptHeadings[3] = {"Receipt Title", "Receipt Date Title", "Receipt No. Title"};

// The Credit Note page chooses its receivable account from a pull-down of the accounts offered.
class LCreditNoteOptionsPage : public LDocumentOptionsPage {
 public:
  explicit LCreditNoteOptionsPage(LProfile& p)
      : LDocumentOptionsPage(p, TextPageShape("creditnote", "creditnoteoptions", kCreditNoteHeadings, 10005, 10007,
                                              "Credit note text items:", 10026, "Preview Credit Note", 2011)) {}
  // The account's text field is hidden and a pull-down stands in for it. An account that is not
  // among those offered leaves the first entry chosen, and BeforeSave then stores that one.
  void OnCreate() override {
    LDocumentOptionsPage::OnCreate();
    LShowControl(this, ControlOf("account"), false);
    LShowControl(this, LabelOf("account"), false);
    m_accounts = LCreditNoteAccountChoices(m_business);
    const std::string& stored = Shown().Get("account");
    int chosen = 0;
    for (size_t i = 0; i < m_accounts.size(); ++i) {
      LPullDownAddItem(this, kAccount, m_accounts[i].c_str());
      if (m_accounts[i] == stored) chosen = static_cast<int>(i);
    }
    // With no accounts nothing is selected, which BeforeSave takes as the sign to leave the
    // account unchanged.
    if (!m_accounts.empty()) LPullDownSelect(this, kAccount, chosen);
  }

 protected:
  void AddControls(std::vector<LFieldRow>& rows) override {
    LFieldLabel(this, kAccountLabel, "Accounts receivable:");
    LCreateLayoutPullDown(this, kAccount);
    // Replaces the account's row where it stands, so the pull-down takes the place of the text
    // field on the page.
    for (LFieldRow& row : rows)
      if (row.control == ControlOf("account")) row = {kAccountLabel, kAccount};
    LDocumentOptionsPage::AddControls(rows);
  }
  bool BeforeSave(LSettingValues& values) override {
    // Without accounts to choose from, the stored account stays.
    const int chosen = LPullDownGetSelection(this, kAccount);
    // The pull-down was filled in the order of m_accounts, so its selection is an index into that
    // vector; -1 or an index past the end changes nothing.
    if (chosen >= 0 && static_cast<size_t>(chosen) < m_accounts.size())
      values.Set("account", m_accounts[static_cast<size_t>(chosen)]);
    return LDocumentOptionsPage::BeforeSave(values);
  }

 private:
  enum : int { kAccount = 10030, kAccountLabel = 10031 };
  std::vector<std::string> m_accounts;
};

}  // namespace

// Chooses the class and shape by the page's number. An index that is not a document page gives a
// null pointer, which the caller has to expect.
std::unique_ptr<LOptionsPage> LMakeDocumentOptionsPage(LProfile& profile, unsigned index) {
  switch (index) {
    case kOptionsPageLayout: return std::make_unique<LPageLayoutOptionsPage>(profile);
    case kOptionsInvoice: return std::make_unique<LInvoiceOptionsPage>(profile);
    case 8:
      return std::make_unique<LDocumentOptionsPage>(
          profile, TextPageShape("quote", "quote", kQuoteHeadings, 10002, 10004, "Quote text items:", 10023,
                                 "Preview Quote", 2014));
    case 9:
      return std::make_unique<LDocumentOptionsPage>(
          profile, TextPageShape("salesorder", "salesorder", kOrderHeadings, 10002, 10005, "Order text items:", 10024,
                                 "Preview Sales Order", 2013));
    case 10:
      return std::make_unique<LDocumentOptionsPage>(
          profile, TextPageShape("purchaseorder", "purchaseorder", kOrderHeadings, 10002, 10005, "Order text items:",
                                 10024, "Preview Purchase Order", 2017));
    case 11: return std::make_unique<LCreditNoteOptionsPage>(profile);
    case 12:
      // No headings are given, so the page has its table fields and the preview button but no
      // chooser.
      return std::make_unique<LDocumentOptionsPage>(profile, LDocumentPageShape{.row = "packingslip",
                                                                                .helpTopic = "packingslip",
                                                                                .previewButton = 10020,
                                                                                .previewCaption =
                                                                                    "Preview Packing Slip",
                                                                                .previewCommand = 2012,
                                                                                .savesBeforePreview = true});
    case 13: {
      LDocumentPageShape shape = TextPageShape("receipts", "receipt", kReceiptHeadings, 10016, 10018,
                                               "Receipt text items:", 10037, "Preview Receipt", 2015);
      // Adds a switch to the usual text page: the logo height and both margins can be edited while
      // "small" is checked.
      shape.switchField = "small";
      shape.switched = {"logoheight", "margintopbottom", "marginsides"};
      return std::make_unique<LDocumentOptionsPage>(profile, std::move(shape));
    }
    default: return nullptr;
  }
}
