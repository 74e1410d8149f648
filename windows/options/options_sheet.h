#pragma once
// The options sheet: the business's settings in one paged settings dialog, a page per group of
// settings in the sheet's fixed order. Every page gathers its controls into the values of its row
// of the settings page table (options/settings_pages.h) and saves them through LSaveSettingsPage,
// so the sheet, "quillmere -settings" and the tests store alike; a refusal is a bubble tip at the
// control it names, and the sheet then shows that page. Pages never shown are never saved.
//
// The document pages (page layout, styles, texts, cheques) are registered by their own room with
// LRegisterOptionsPage under their index; an index without a page is left out of the tree.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "options/settings_pages.h"
#include "ui/controls/up_down.h"
#include "ui/layout/field_rows.h"
#include "ui/window/settings_dialog.h"

class LProfile;
class LCocoaView;

// The indexes of the sheet's pages (where other windows open it).
enum LOptionsPageIndex : unsigned {
  kOptionsBusiness = 0,
  kOptionsAccounting = 1,
  kOptionsRegional = 2,
  kOptionsTaxRates = 3,
  kOptionsInventory = 4,
  kOptionsPageLayout = 5,
  kOptionsPageStyles = 6,
  kOptionsInvoice = 7,
  kOptionsCheques = 14,
  kOptionsStatements = 15,
  kOptionsWebAccess = 16,
  kOptionsOther = 17,
  kOptionsPageCount = 18,
};

// Kinds of rows of a table page beside a label's (LFieldRow::label): a control across the row, and
// a row of buttons (control, trailing, trailing2) at their own widths.
inline constexpr int kLOptionsFullRow = -2, kLOptionsButtonRow = -3;
// A group box around the rows that follow (control: the box), up to its end row; groups nest.
inline constexpr int kLOptionsGroupRow = -4, kLOptionsGroupEnd = -5;
// Lays rows out as the table pages do, for pages that make their own controls.
void LLayOutOptionsPageRows(LWindow* w, const std::vector<LFieldRow>& rows);

// How a table page draws its rows: its group boxes, the captions of its fields, its texts and the
// order of it all. An entry names a field of the page's row (its label or check box caption, the
// radio buttons' captions by choice index and the order they are shown in), a control of the
// page's own, the start or end of a group box, or a line of text across the page. Rows no entry
// names follow in their own order.
struct LOptionsOutlineEntry {
  enum Kind : uint8_t { kField, kControl, kGroup, kEnd, kText };
  Kind kind = kField;
  const char* field = nullptr;   // kField
  const char* text = nullptr;    // kField: the caption ("" for none: the control takes the row); kGroup,
                                 // kText: the title or the text
  int control = 0;               // kControl
  const char* const* choices = nullptr;  // kField of radio buttons: their captions by choice index
  const int* order = nullptr;    // kField of radio buttons: choice indexes in the order shown, -1 ends
  bool beside = false;           // kField: the control joins the row before it
};
using LOptionsOutline = std::vector<LOptionsOutlineEntry>;
// The outline of a settings page row by its name; null for a page drawn in its fields' order.
const LOptionsOutline* LOptionsPageOutline(const char* rowName);

// A page of the sheet for one business.
class LOptionsPage : public LSettingsPage {
 public:
  explicit LOptionsPage(LProfile& profile) : m_business(profile) {}
  // The page's template (its layout callback makes its controls).
  virtual LDialogTemplate Template() = 0;
  LProfile& Business() const { return m_business; }

 protected:
  LProfile& m_business;
};

// Makes the page of an index for the business; registered by the room that owns the page.
using LOptionsPageFactory = std::unique_ptr<LOptionsPage> (*)(LProfile& profile);
void LRegisterOptionsPage(unsigned index, LOptionsPageFactory factory);

// The page of a row of the settings table: a label and a control per field (a check box for a
// flag, a pull-down for a choice, an edit view for several lines, a password input for a secret),
// filled when the page is built, checked and saved at OK. Pages with controls of their own add them
// in AddControls.
class LTablePage : public LOptionsPage {
 public:
  LTablePage(LProfile& profile, const LSettingsPageRow& row, const char* helpTopic);
  LDialogTemplate Template() override;
  void OnCreate() override;
  bool OnOK() override;
  void OnHelp() override;

  // The control that shows a field of the row (its own ID when no other field of the page uses
  // it), 0 for none.
  int ControlOf(const char* field) const;
  const LSettingsPageRow& Row() const { return m_row; }
  // Shows the stored value of one field, which an action stored at once (or a preview changed).
  void RefreshField(const char* name);

 protected:
  // Adds controls and layout rows of the page's own after the fields' (buttons, a list).
  virtual void AddControls(std::vector<LFieldRow>& rows) {}
  // Called at OK with the values gathered, before they are saved; false keeps the page (and the
  // sheet) open without saving.
  virtual bool BeforeSave(LSettingValues& values) { return true; }
  // Saves values through the page's row (in a progress window titled title when one is given, for
  // pages whose save runs a long job); false, with the refusal shown, when it was not saved.
  bool SaveValues(const LSettingValues& values, const char* progressTitle = nullptr);
  const LSettingValues& Shown() const { return m_shown; }
  // Reads the controls into values, the fields the page shows.
  void Gather(LSettingValues& values);
  // Shows a refusal or failure of an operation at its control (an error box when it names none);
  // false.
  bool ShowRefusal(const LOperationOutcome& outcome);
  // Shows the stored values in the controls, and keeps them as what the page showed.
  void Fill();

 private:
  static void Layout(LWindow* w, int, int, bool);
  const LOptionsOutlineEntry* OutlineOf(const char* field) const;
  void ArrangeByOutline(std::vector<LFieldRow>& rows);
  void ShowReal(int field, const std::string& value);
  const LSettingsPageRow& m_row;
  const char* m_helpTopic;
  const LOptionsOutline* m_outline;
  std::vector<int> m_ids;          // per field: its control
  std::vector<int> m_labels;       // per field: its label (0 for a check box)
  std::vector<LUpDownNumber> m_numbers;  // per field: the stepper of a real number
  LSettingValues m_shown;
};

class LOptionsSheet : public LSettingsDialog {
 public:
  explicit LOptionsSheet(LProfile& profile);
  ~LOptionsSheet() override;
  void OnCommand(int command, int extraDetail) override;
  // Every built page's OK in page order; false (that page shown) at the first refusal.
  bool SaveOpenPages();
  // The page of a sheet index; null when it is not in this sheet.
  LOptionsPage* PageOfIndex(unsigned index) const;
  // Selects the page of a sheet index (the first page when it is not in the sheet).
  void SetStartIndex(unsigned index);
  // Saves the built pages, then runs the Multiple Businesses dialog; when another business was
  // opened there, keeps it as the user's working folder and closes the sheet as cancelled.
  void ConfigureMultipleBusinesses();
  LProfile& Business() const { return m_business; }

 private:
  LProfile& m_business;
  std::vector<std::unique_ptr<LOptionsPage>> m_owned;
  std::vector<unsigned> m_indexOfPage;  // the sheet index of each added page
};

// The preview commands 2000 and 2011 to 2017 (windows/options/sample_previews.h) save the built
// pages and show the kind's sample.

// Runs the sheet for the business over the owner's window, opened at the page of startIndex;
// true when it ended with OK.
bool ShowOptionsSheet(LProfile& profile, LCocoaView* ownerView, unsigned startIndex);

// The Accounting page's doors to the ledger's windows, registered by the program: the chart of
// accounts and the linked default accounts (null: the buttons stay disabled).
using LBusinessWindowCommand = void (*)(LProfile& profile, LWindow* owner);
void LSetOptionsLedgerCommands(LBusinessWindowCommand chartOfAccounts, LBusinessWindowCommand linkedAccounts);

// Posted by the Business page to the sheet once the user agreed to save first.
inline constexpr int kLOptionsConfigureBusinesses = 2002;
// The Business page's door to the Multiple Businesses dialog, registered by the program: it may
// open another business in profile (null: the button stays disabled).
using LMultipleBusinessesRunner = void (*)(LProfile& profile, LCocoaView* ownerView);
void LSetOptionsMultipleBusinessesRunner(LMultipleBusinessesRunner runner);
LMultipleBusinessesRunner LOptionsMultipleBusinessesRunner();
