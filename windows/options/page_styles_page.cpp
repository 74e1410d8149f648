// The Page Styles page of the options sheet: the template chooser with the sample invoice in the
// business's style, the five tabs of the style's
// borders, text, accents, block positions and colours, and the shading of the item lines, over the
// "pagestyles" row of the settings table.
#include "windows/options/page_styles_page.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "graphics/paint_context.h"
#include "options/page_styles.h"
#include "output/template_gallery.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/color_swatch.h"
#include "ui/controls/controls.h"
#include "ui/controls/paint_controls.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/options/sample_previews.h"
#include "windows/options/text_attributes_dialog.h"

namespace {

// The IDs from 10012 to 10078 belong to the tabs and are hidden and shown as ranges. kStylesShade
// lies outside them on purpose of the layout: it stays visible under every tab, and OnCommand has
// to test for it separately. The two values near 1000 are commands, not controls.
enum : int {
  kStylesTemplateLabel = 10001, kStylesTemplate = 10002, kStylesPreview = 10003, kStylesSample = 10004,
  kStylesCustomize = 10006,
  kStylesTabs = 10008, kStylesFirstTabControl = 10012, kStylesLastTabControl = 10078,
  kStylesBorderNone = 10013, kStylesFramed = 10014, kStylesLines = 10016, kStylesHeaderAbove = 10021,
  kStylesGlobalText = 10025, kStylesPartText = 10027,
  kStylesGlobalAccents = 10034, kStylesBlockAccents = 10036, kStylesLogoLink = 10050,
  kStylesGridInfo = 10052, kStylesFirstSwatch = 10071, kStylesShade = 10080,
  kStylesTabCommand = 1008, kStylesInfoCommand = 1009,
};

// The tabs and the controls each shows.
const char* const kStylesTabNames[] = {"Borders", "Text", "Accents", "Positioning", "Colors", nullptr};
// Indexed by tab, in the order of kStylesTabNames, with both ends included. The ranges join
// without a gap from 10012 to 10078, so each tab control belongs to exactly one tab; OnOK relies
// on this to find the tab of a refused control.
constexpr int kStylesTabRanges[][2] = {{10012, 10023}, {10024, 10031}, {10032, 10050}, {10051, 10069}, {10070, 10078}};

// The pull-downs of the page: the field each shows and the codes it offers (item data), the
// field's choices in order when none are given.
struct StylesPullDown {
  const char* field;
  int control;
  std::vector<int> codes;
};

// A pull-down with a list of codes leaves some choices out, so an item's position and its code can
// differ: the item at position 7 of "accent.title" carries code 9. Reading and selecting therefore
// go through the item data, never the position.
const std::vector<StylesPullDown>& StylesPullDowns() {
  static const std::vector<StylesPullDown> pullDowns = {
      {"frame", 10015, {}},
      {"header", 10018, {}},
      {"footer", 10022, {}},
      {"accent", 10035, {}},
      {"accent.title", 10038, {0, 1, 2, 3, 4, 5, 6, 9, 10}},
      {"accent.details", 10040, {0, 1, 2, 3, 4, 5, 6, 9, 10}},
      {"accent.company", 10042, {}},
      {"accent.billto", 10044, {}},
      {"accent.tableheading", 10046, {}},
      {"accent.remittance", 10048, {0, 3, 4, 5, 6}},
      {"grid.header.left", 10056, {0, 1, 2, 3, 4}},
      {"grid.header.middle", 10057, {0, 1, 2, 3, 4}},
      {"grid.header.right", 10058, {0, 1, 2, 3, 4}},
      {"grid.top.left", 10060, {0, 2, 3, 4}},
      {"grid.top.middle", 10061, {0, 2, 3, 4}},
      {"grid.top.right", 10062, {0, 2, 3, 4}},
      {"grid.middle.left", 10064, {0, 2, 3, 4}},
      {"grid.middle.middle", 10065, {0, 2, 3, 4}},
      {"grid.middle.right", 10066, {0, 2, 3, 4}},
      {"grid.bottom.left", 10068, {0, 5, 6}},
      {"grid.bottom.right", 10069, {0, 5, 6}},
  };
  return pullDowns;
}

// The check boxes and the radio pairs (on: "1", off: "0").
struct StylesToggle {
  const char* field;
  int on;
  int off;  // 0 for a check box
};
// The border is not listed because its three radio buttons share one value; Fill and Gather treat
// it by hand.
constexpr StylesToggle kStylesToggles[] = {
    {"headerabove", kStylesHeaderAbove, 0}, {"logowithcompany", kStylesLogoLink, 0}, {"shade", kStylesShade, 0},
    {"globaltext", kStylesGlobalText, kStylesPartText}, {"globalaccents", kStylesGlobalAccents, kStylesBlockAccents},
};

// The business's style as printed: the gallery's sample invoice in it, drawn when the page opens
// and after a template is chosen, kept in its proportions in the middle of the control.
class LStylesSampleView : public LPaintControl {
 public:
  // Draws the sample from the business's stored style, so edits not yet saved do not appear in it.
  // Without a paint view there is nothing to invalidate, and the bitmap waits for the first paint.
  void Show(LProfile& profile) {
    // Twice the thumbnail's size keeps it sharp at a backing scale of 2.
    (void)LDrawStyleSample(profile, 2 * kThumbnailWidth, 2 * kThumbnailHeight, m_sample);
    if (m_paintView) m_paintView->SetNeedsDisplay();
  }
  void OnPaint(LPaintContext& context) override {
    // At two pixels or fewer nothing would be left for the bitmap once the border is taken off.
    if (!m_sample.IsValid() || m_pixelWidth <= 2 || m_pixelHeight <= 2) return;
    // The 2 leaves one pixel on each side for the border, and the smaller ratio makes both
    // dimensions fit. A 400 by 400 sample in a control of 202 by 102 pixels gets min(100/400,
    // 200/400) = 0.25, so it is drawn 100 by 100 at x 51, y 1.
    const double fit = std::min(static_cast<double>(m_pixelHeight - 2) / m_sample.height,
                                static_cast<double>(m_pixelWidth - 2) / m_sample.width);
    const float w = static_cast<float>(m_sample.width * fit), h = static_cast<float>(m_sample.height * fit);
    const float x = (m_pixelWidth - w) / 2, y = (m_pixelHeight - h) / 2;
    context.DrawBitmap(m_sample, x, y, w, h, 1.0f);
    const LGuiSolidBrush border(LGuiColorAlpha{LMakeRGBColor(160, 160, 160), 255});
    // The frame is four strips one pixel thick just outside the bitmap, so it covers none of the
    // sample.
    context.FillRect(border, x - 1, y - 1, w + 2, 1);
    context.FillRect(border, x - 1, y + h, w + 2, 1);
    context.FillRect(border, x - 1, y - 1, 1, h + 2);
    context.FillRect(border, x + w, y - 1, 1, h + 2);
  }

 private:
  LBitmap m_sample;
};

// The buttons of the text parts, in the order of kLPageStyleTextParts.
constexpr int kStylesTextButtons[] = {10026, 10028, 10029, 10030, 10031};

// The page holds two sets of values. m_shown is what the store held at the last read and is handed
// to the save as the page's starting point; m_values is the working copy, which takes changes of
// colours and text attributes as they are made. The other controls keep their own state until
// Gather reads them over a copy of m_values. Choosing a template is different: it is stored at
// once and both sets are read anew.
class LPageStylesOptionsPage : public LOptionsPage {
 public:
  explicit LPageStylesOptionsPage(LProfile& profile)
      : LOptionsPage(profile), m_row(LPageStylesSettingsPage()) {}

  LDialogTemplate Template() override { return LFieldPageTemplate("", 420, 300, &Layout); }

  // The order matters: Reload selects the template by searching m_templates, so the names are
  // loaded first; the swatch flags are taken from the values Reload has read; and ShowTab comes
  // last because it uses those flags.
  void OnCreate() override {
    SetHelpTopic("invoicestyle");
    m_templates = LPageStyleTemplateNames();
    for (const std::string& name : m_templates) LPullDownAddItem(this, kStylesTemplate, name.c_str());
    Reload();
    m_sample.Show(m_business);
    // The swatches of the colours the style has when the page opens.
    for (int i = 0; i < 8; ++i) m_swatchShown[i] = !m_values.Get(("color" + std::to_string(i + 1)).c_str()).empty();
    LTabViewSelectTab(this, kStylesTabs, 0);
    ShowTab();
  }

  bool OnOK() override {
    LSettingValues values;
    Gather(values);
    LSettingsContext context;
    // The save gets both the values the page started from and the ones gathered now.
    const LOperationOutcome outcome = LSaveSettingsPage(m_business, m_row, m_shown, values, context);
    if (!outcome.IsSaved()) {
      const int control = outcome.control;
      // Brings the tab of the refused control to the front first, so that the tip has a visible
      // control to point at. Control 10044, for example, lies in 10032 to 10050 and selects tab 2,
      // "Accents". A control outside the ranges, or 0, leaves the tab as it is.
      for (int tab = 0; tab < 5; ++tab) {
        if (control >= kStylesTabRanges[tab][0] && control <= kStylesTabRanges[tab][1]) {
          LTabViewSelectTab(this, kStylesTabs, tab);
          ShowTab();
        }
      }
      // A bubble tip needs a control that exists on this page; a failure, or a refusal that names
      // no such control, is shown in an error box.
      if (outcome.IsRefused() && control > 0 && LFindControl(m_view, control)) {
        LShowBubbleTip(this, control, outcome.message.c_str());
      } else {
        LShowErrorBox(this, outcome.message.c_str(), "Page Styles");
      }
      return false;
    }
    // Reads the saved style back, so a later save starts from what is now stored.
    Reload();
    return true;
  }

  // Derives every enabled state from the radio buttons alone, so it can be called after any change
  // and in any order. It must run after the radio buttons are set.
  void UpdateCommandStates() override {
    LEnableControl(this, 10015, LRadioButtonGetState(this, kStylesFramed));
    // The range takes in the header and footer pull-downs, their labels and the "appears above all
    // text" box.
    for (int id = 10018; id <= 10023; ++id) LEnableControl(this, id, LRadioButtonGetState(this, kStylesLines));
    LEnableControl(this, 10026, LRadioButtonGetState(this, kStylesGlobalText));
    for (int id = 10028; id <= 10031; ++id) LEnableControl(this, id, LRadioButtonGetState(this, kStylesPartText));
    LEnableControl(this, 10035, LRadioButtonGetState(this, kStylesGlobalAccents));
    // Covers the six accent pull-downs with their labels; it stops before 10050, so the logo link
    // does not depend on the radio buttons.
    for (int id = 10038; id <= 10049; ++id) LEnableControl(this, id, LRadioButtonGetState(this, kStylesBlockAccents));
  }

  // The commands that are not edits of the style return early. This matters for the grid's help
  // button: 10052 lies in the range of tab controls, and further down it would mark the style as
  // custom.
  void OnCommand(int command, int extraDetail) override {
    if (command == kStylesTabCommand) return ShowTab();
    if (command == kStylesGridInfo || command == kStylesInfoCommand) {
      LShowBubbleTip(this, kStylesGridInfo,
                     "The grid structure of pull-down menus on the screen visually represents the rough placement of "
                     "the selected block of text. For example, to make your company information appear in the upper "
                     "right corner, you would select Company Info from the top right drop menu.");
      return;
    }
    // Must return before the end of the method: a chosen template is not a custom style.
    if (command == kStylesTemplate) return ApplySelectedTemplate();
    // After "Confirm Save" the sheet saves its pages and shows the sample invoice.
    if (command == kStylesPreview) return LAskForSamplePreview(*this, LSampleKind::kInvoice, false);
    // The position of a button in kStylesTextButtons is also the index of its text part, so the
    // two arrays have to keep the same order and length. The dialog works on m_values, and what it
    // changes there reaches the store only through Gather at OK.
    for (int i = 0; i < kLPageStyleTextPartCount; ++i) {
      if (command != kStylesTextButtons[i]) continue;
      (void)ShowTextAttributesDialog(this, m_values, kLPageStyleTextParts[i]);
      MarkCustom();
      return;
    }
    // The base class handles the command before the states are updated from the radio buttons.
    LDialogBase::OnCommand(command, extraDetail);
    if ((command >= kStylesFirstTabControl && command <= kStylesLastTabControl) || command == kStylesShade)
      MarkCustom();
    UpdateCommandStates();
  }


 private:
  // Makes the controls of all five tabs once; changing tabs afterwards only shows, hides and
  // rearranges them, so a control keeps its state while its tab is hidden.
  static void Layout(LWindow* w, int, int, bool) {
    auto* page = static_cast<LPageStylesOptionsPage*>(w);
    const LSettingsPageRow& row = page->m_row;
    // The field found is used without a null check, so each name in StylesPullDowns must exist in
    // the "pagestyles" row and have a list of choices.
    auto choices = [&](const char* name) { return LFindSettingsField(row, name)->choices; };
    LFieldLabel(w, kStylesTemplateLabel, "Select Template:");
    LCreateLayoutPullDown(w, kStylesTemplate);
    LCreateLayoutButton(w, kStylesPreview, "Preview Template");
    LCreatePaintControl(w, kStylesSample, &page->m_sample, {0, -300, kThumbnailWidth, kThumbnailHeight}, true);
    LCreateLayoutStaticText(w, kStylesCustomize, "Customize Template");
    LCreateLayoutTabView(w, kStylesTabs);
    LTabViewAddTabs(w, kStylesTabs, kStylesTabNames);
    // Changing tabs reaches the page as this command, which OnCommand turns into ShowTab.
    LTabViewSetSelectCommand(w, kStylesTabs, kStylesTabCommand);
    // Borders.
    LStartRadioGroup(w);
    LCreateLayoutRadioButton(w, kStylesBorderNone, "None");
    LCreateLayoutRadioButton(w, kStylesFramed, "Framed page");
    LCreateLayoutRadioButton(w, kStylesLines, "Header and footer lines");
    LFieldLabel(w, 10019, "Header:");
    LCreateLayoutCheckBox(w, kStylesHeaderAbove, "Header style appears above all text");
    LFieldLabel(w, 10023, "Footer:");
    // Text.
    LStartRadioGroup(w);
    LCreateLayoutRadioButton(w, kStylesGlobalText, "Use global text attributes");
    LCreateLayoutButton(w, 10026, "Global Attributes...");
    LCreateLayoutRadioButton(w, kStylesPartText, "Set text attributes for each section");
    LCreateLayoutButton(w, 10028, "Invoice Title...");
    LCreateLayoutButton(w, 10029, "Company Name...");
    LCreateLayoutButton(w, 10030, "Heading Text...");
    LCreateLayoutButton(w, 10031, "All Other Text...");
    // Accents.
    LStartRadioGroup(w);
    LCreateLayoutRadioButton(w, kStylesGlobalAccents, "Use global text block accents");
    LCreateLayoutRadioButton(w, kStylesBlockAccents, "Set accents for each text block");
    const std::pair<int, const char*> kAccentLabels[] = {{10039, "Invoice Title:"}, {10041, "Invoice Details:"},
                                                         {10043, "Company Info:"},  {10045, "Bill To and Ship To:"},
                                                         {10047, "Item Table Heading:"}, {10049, "Remittance Slip:"}};
    for (const auto& [id, text] : kAccentLabels) LFieldLabel(w, id, text);
    LCreateLayoutCheckBox(w, kStylesLogoLink, "Link Company Logo to Company Info text block");
    // Positioning.
    LCreateLayoutButton(w, kStylesGridInfo, "About the Grid");
    LCreateLayoutStaticText(w, 10053,
                            "This selection grid represents the positioning of header blocks at the top of the invoice.");
    LCreateLayoutStaticText(w, 10054, "Select the text block that should appear in each position:");
    // Colors.
    LCreateLayoutStaticText(w, 10070, "Select colors that can be used to style your invoice:");
    for (int i = 0; i < 8; ++i) {
      // The callback is a static method, so the page itself is passed along as its owner argument.
      page->m_swatches[i].SetChangeCallback(&LPageStylesOptionsPage::SwatchChanged, page);
      LCreatePaintControl(w, kStylesFirstSwatch + i, &page->m_swatches[i], {0, -300, 60, 20});
    }
    LCreateLayoutCheckBox(w, kStylesShade, "Shade every other line on the items list");
    // The pull-downs with their items and codes.
    for (const StylesPullDown& pull : StylesPullDowns()) {
      LCreateLayoutPullDown(w, pull.control);
      const char* const* texts = choices(pull.field);
      if (pull.codes.empty()) {
        // Without codes the choice index is the item data; the list of texts must end with null to
        // stop the loop.
        for (int i = 0; texts[i]; ++i) LPullDownSetItemData(w, pull.control, LPullDownAddItem(w, pull.control, texts[i]), i);
      } else {
        // A code is also the index of its text, so it must be below the number of the field's
        // choices. The second item of "accent.remittance" gets text 3 and item data 3.
        for (int code : pull.codes)
          LPullDownSetItemData(w, pull.control, LPullDownAddItem(w, pull.control, texts[code]), code);
      }
    }
    page->Arrange(0);
  }

  // The rows of the page with those of one tab.
  void Arrange(int tab) {
    // These rows stand above the tab's own on every tab. The whole list is rebuilt each time,
    // since only the selected tab's rows may take up room.
    std::vector<LFieldRow> rows = {{kStylesTemplateLabel, kStylesTemplate},
                                   {kLOptionsFullRow, kStylesSample, 9.5f},
                                   {kLOptionsButtonRow, kStylesPreview},
                                   {kLOptionsFullRow, kStylesCustomize},
                                   {kLOptionsFullRow, kStylesTabs, 1.8f}};
    switch (tab) {
      case 0:
        rows.insert(rows.end(), {{kLOptionsFullRow, kStylesBorderNone},
                                 {kLOptionsFullRow, kStylesFramed},
                                 {-1, 10015},
                                 {kLOptionsFullRow, kStylesLines},
                                 {10019, 10018},
                                 {kLOptionsFullRow, kStylesHeaderAbove},
                                 {10023, 10022}});
        break;
      case 1:
        rows.insert(rows.end(), {{kLOptionsFullRow, kStylesGlobalText},
                                 {kLOptionsButtonRow, 10026},
                                 {kLOptionsFullRow, kStylesPartText},
                                 {kLOptionsButtonRow, 10028, 1.23f, 0, 10029},
                                 {kLOptionsButtonRow, 10030, 1.23f, 0, 10031}});
        break;
      case 2:
        rows.insert(rows.end(), {{kLOptionsFullRow, kStylesGlobalAccents},
                                 {-1, 10035},
                                 {kLOptionsFullRow, kStylesBlockAccents},
                                 {10039, 10038},
                                 {10041, 10040},
                                 {10043, 10042},
                                 {10045, 10044},
                                 {10047, 10046},
                                 {10049, 10048},
                                 {kLOptionsFullRow, kStylesLogoLink}});
        break;
      case 3:
        // The three upper grid rows have left, middle and right cells; the bottom row has only
        // left and right.
        rows.insert(rows.end(), {{kLOptionsFullRow, 10053},
                                 {kLOptionsButtonRow, kStylesGridInfo},
                                 {kLOptionsFullRow, 10054},
                                 {kLOptionsButtonRow, 10056, 1.45f, 0, 10057, 10058},
                                 {kLOptionsButtonRow, 10060, 1.45f, 0, 10061, 10062},
                                 {kLOptionsButtonRow, 10064, 1.45f, 0, 10065, 10066},
                                 {kLOptionsButtonRow, 10068, 1.45f, 0, 10069}});
        break;
      // Stands for tab 4, "Colors", whose eight swatches are laid out as three, three and two.
      default:
        rows.insert(rows.end(), {{kLOptionsFullRow, 10070},
                                 {kLOptionsButtonRow, 10071, 1.23f, 0, 10072, 10073},
                                 {kLOptionsButtonRow, 10074, 1.23f, 0, 10075, 10076},
                                 {kLOptionsButtonRow, 10077, 1.23f, 0, 10078}});
        break;
    }
    // Added after the switch, so the shading box closes the page whichever tab is selected.
    rows.push_back({kLOptionsFullRow, kStylesShade});
    LLayOutOptionsPageRows(this, rows);
  }

  void ShowTab() {
    // A negative result, for no selected tab, is raised to 0, because the value indexes
    // kStylesTabRanges.
    const int tab = std::max(0, LTabViewGetCurrentTab(this, kStylesTabs));
    // Hides the controls of all tabs before showing one range, so there is no need to know which
    // tab was shown before.
    LShowControlRange(this, kStylesFirstTabControl, kStylesLastTabControl, false);
    LShowControlRange(this, kStylesTabRanges[tab][0], kStylesTabRanges[tab][1], true);
    // The colour buttons keep the visibility the page gave them at its opening.
    for (int i = 0; i < 8; ++i) LShowControl(this, kStylesFirstSwatch + i, tab == 4 && m_swatchShown[i]);
    // The rows are set for the new tab before the page is laid out to its content, whose height
    // differs from tab to tab.
    Arrange(tab);
    RelayoutToContent();
    UpdateCommandStates();
  }

  // The stored style, into the controls.
  void Reload() {
    // Starts from empty values so that nothing of an earlier read remains. Replacing m_values as
    // well drops every edit not yet saved, which is why this runs only when the page opens, after
    // a save and after a template was applied.
    m_shown = LSettingValues();
    LReadSettingsPage(m_business, m_row, m_shown);
    m_values = m_shown;
    Fill();
  }

  // Works from m_values and does not read the store. Controls are set from code here, so the
  // enabled states are brought up to date at the end.
  void Fill() {
    const std::string name = m_values.Get("template");
    // A template name that matches none in the list leaves the first item selected.
    int selected = 0;
    for (size_t i = 0; i < m_templates.size(); ++i) {
      if (strcasecmp(m_templates[i].c_str(), name.c_str()) == 0) {
        selected = static_cast<int>(i);
        break;
      }
    }
    // Item 1 is taken to be the custom entry, as in MarkCustom; the two must change together if
    // the list's order does. Unlike the search above, this comparison is case-sensitive.
    if (name == "CustomTemplate") selected = 1;
    LPullDownSelect(this, kStylesTemplate, selected);
    // atoi turns an empty value into 0, so a style without a border value shows "None".
    const int mode = atoi(m_values.Get("border").c_str());
    LRadioButtonSetState(this, kStylesBorderNone, mode == 0);
    LRadioButtonSetState(this, kStylesFramed, mode == 1);
    LRadioButtonSetState(this, kStylesLines, mode == 2);
    for (const StylesToggle& toggle : kStylesToggles) {
      const bool on = m_values.Get(toggle.field) == "1";
      if (toggle.off) {
        LRadioButtonSetState(this, toggle.on, on);
        LRadioButtonSetState(this, toggle.off, !on);
      } else {
        LCheckBoxSetState(this, toggle.on, on);
      }
    }
    for (const StylesPullDown& pull : StylesPullDowns()) {
      // Finds the item by its code, not its position. A code the pull-down does not offer, such as
      // 7 for "accent.title", selects the first item.
      const int item = LPullDownFindData(this, pull.control, static_cast<uint64_t>(atoi(m_values.Get(pull.field).c_str())));
      LPullDownSelect(this, pull.control, item < 0 ? 0 : item);
    }
    for (int i = 0; i < 8; ++i) {
      LRGBColor color;
      // A colour that is empty or cannot be parsed leaves its swatch as it was.
      if (LParseColorFieldText(m_values.Get(("color" + std::to_string(i + 1)).c_str()), &color))
        m_swatches[i].SetColor(color);
    }
    UpdateCommandStates();
  }

  void Gather(LSettingValues& values) {
    // The copy carries over what no control is read for here: the colours and the text attributes,
    // which are changed directly in m_values.
    values = m_values;
    // The template changes only by its choice, which is stored at once.
    values.Set("template", m_shown.Get("template"));
    // "0" is the fallback, so the "None" button itself is never read.
    values.Set("border", LRadioButtonGetState(this, kStylesFramed)  ? "1"
                         : LRadioButtonGetState(this, kStylesLines) ? "2"
                                                                     : "0");
    for (const StylesToggle& toggle : kStylesToggles) {
      // For a radio pair only the "on" button is read; the other one is its opposite.
      const bool on = toggle.off ? LRadioButtonGetState(this, toggle.on) : LCheckBoxGetState(this, toggle.on);
      values.Set(toggle.field, on ? "1" : "0");
    }
    for (const StylesPullDown& pull : StylesPullDowns()) {
      const int item = LPullDownGetSelection(this, pull.control);
      // Stores the item's code as text. With nothing selected the value copied from m_values
      // stays.
      if (item >= 0) values.Set(pull.field, std::to_string(LPullDownGetItemData(this, pull.control, item)));
    }
  }

  // A change of the style makes it the custom one: the chooser shows "custom" (without applying
  // it), and the save names the style so.
  void MarkCustom() {
    // Changes only the chooser, not m_values, and leaves it alone when the custom item is already
    // selected.
    if (LPullDownGetSelection(this, kStylesTemplate) != 1) LPullDownSelect(this, kStylesTemplate, 1);
  }

  void ApplySelectedTemplate() {
    const int item = LPullDownGetSelection(this, kStylesTemplate);
    // The chooser's items were added in the order of m_templates, so the item number is the index
    // of the name; the check keeps it within the list.
    if (item < 0 || item >= static_cast<int>(m_templates.size())) return;
    const LOperationOutcome outcome = LApplyPageStyleTemplate(m_business, m_templates[item].c_str());
    if (!outcome.IsSaved()) {
      // Nothing changed: the chooser shows the style's template again.
      Fill();
      LShowBubbleTip(this, kStylesTemplate, outcome.message.c_str());
      return;
    }
    // The style must be read again first, as the applied template has replaced the stored values;
    // then the sample is redrawn from the store.
    Reload();
    m_sample.Show(m_business);
  }

  // A colour of the palette picked; a button beyond the style's colours (a template with fewer was
  // chosen since the page opened) changes nothing but still marks the style custom.
  static void SwatchChanged(void* owner, LCocoaView* view) {
    auto* page = static_cast<LPageStylesOptionsPage*>(owner);
    for (int i = 0; i < 8; ++i) {
      // The callback gets only the view, so the swatch is found by comparing it with each swatch
      // control in turn. Index 2, for example, stands for the value "color3".
      if (LFindControl(page->m_view, kStylesFirstSwatch + i) != view) continue;
      const std::string name = "color" + std::to_string(i + 1);
      LRGBColor stored;
      if (LParseColorFieldText(page->m_values.Get(name.c_str()), &stored)) {
        // The new colour goes into m_values at once, because Gather does not read the swatches.
        page->m_values.Set(name.c_str(), LColorFieldText(page->m_swatches[i].Color()));
      } else {
        page->m_swatches[i].SetColor(LRGBColor());
      }
    }
    page->MarkCustom();
  }

  const LSettingsPageRow& m_row;
  // m_shown changes only in Reload; edits go to m_values.
  LSettingValues m_shown, m_values;
  std::vector<std::string> m_templates;
  LColorSwatchButton m_swatches[8];
  // Set once in OnCreate and not changed by a later choice of template, so a swatch can be visible
  // while the current style has no colour for it.
  bool m_swatchShown[8] = {};
  LStylesSampleView m_sample;
};

}  // namespace

// The class lives in the unnamed namespace, so other files can make the page only through this
// function; the caller owns the result.
std::unique_ptr<LOptionsPage> LMakePageStylesOptionsPage(LProfile& profile) {
  return std::make_unique<LPageStylesOptionsPage>(profile);
}
