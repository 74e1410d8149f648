// The Quick Start wizard's pages: their controls, what each loads, and their OK steps over the
// quick start operations.
#include "app/desktop/quick_start_wizard.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/setup/new_business.h"
#include "business/setup/quick_start.h"
#include "business/tax/business_text.h"
#include "foundation/formats/money.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/views.h"
#include "ui/window/message_box.h"
#include "ui/window/run_loop.h"
#include "ui/window/window_services.h"

namespace {

// In points. The widest controls end 436 points from the left, for example 126 + 310 or 306 + 130,
// which leaves a margin of 20.
constexpr int kPageWidth = 456;

// Turns points into pixels, rounded to the nearest for the positive values used here: 17 points at
// a scale of 1.5 give 25.5, and with 0.5 added the cast leaves 26.
int P(LWindow* w, double points) { return static_cast<int>(points * w->GetBackingScaleFactor() + 0.5); }
// Takes points and rounds the position and the size separately, so layouts can be written without
// regard to the screen's scale.
LPixelRect QuickStartWizardRect(LWindow* w, double x, double y, double width, double height) {
  return {P(w, x), P(w, y), P(w, width), P(w, height)};
}

// The default height suits one line. Notes with line breaks pass their own, 32 for two lines and
// 46 for three.
void Label(LWindow* w, int id, const char* text, double x, double y, double width, double height = 17) {
  LCreateStaticText(w, id, text, QuickStartWizardRect(w, x, y, width, height));
}

void MultilineEdit(LWindow* w, int id, double x, double y, double width, double height) {
  LCreateEditView(w, id, LEditFlagsOf({kLEditViewBorder, kLEditViewVScroller}), QuickStartWizardRect(w, x, y, width, height));
}

// Shared by the five pages' Template functions. The height is in points and has to cover the
// lowest control of the layout, so a control added at the bottom needs a larger number there as
// well.
LDialogTemplate PageTemplate(const char* title, int height, LDialogTemplate::LayoutCallback layout) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, title, kPageWidth, height, layout, false);
  return t;
}

// The layouts create bare controls at an offset from x and y; OnCreate fills them afterwards and
// finds them by their ids. The last box ends at 166 + 52 = 218, inside the page's height of 226.
void BusinessLayout(LWindow* w, int x, int y, bool) {
  Label(w, kQsWelcome, "Welcome to Quillmere.", x + 12, y + 6, 420);
  Label(w, kQsIntro, "To get started, please enter your business details.", x + 12, y + 28, 420);
  Label(w, kQsNameLabel, "Business name:", x + 12, y + 60, 110);
  LCreateTextInput(w, kQsName, "", QuickStartWizardRect(w, x + 126, y + 57, 310, 22));
  Label(w, kQsAddressLabel, "Address:", x + 12, y + 90, 110);
  MultilineEdit(w, kQsAddress, x + 126, y + 88, 310, 68);
  Label(w, kQsContactLabel, "Contact details:", x + 12, y + 168, 110);
  MultilineEdit(w, kQsContact, x + 126, y + 166, 310, 52);
}

void CurrencyLayout(LWindow* w, int x, int y, bool) {
  Label(w, kQsCurrencyIntro, "Please select your default currency symbol and name.", x + 12, y + 6, 420);
  Label(w, kQsSymbolLabel, "Currency symbol:", x + 12, y + 40, 120);
  // A combo box takes a position and a width but no height, so the values are scaled singly here
  // instead of through QuickStartWizardRect.
  LCreateComboBox(w, kQsSymbol, P(w, x + 136), P(w, y + 36), P(w, 160));
  Label(w, kQsCurrencyNameLabel, "Currency name:", x + 12, y + 72, 120);
  LCreateComboBox(w, kQsCurrencyName, P(w, x + 136), P(w, y + 68), P(w, 160));
}

void ProvinceLayout(LWindow* w, int x, int y, bool) {
  Label(w, kQsProvinceLabel, "Select your province:", x + 12, y + 10, 150);
  LCreatePullDown(w, kQsProvince, QuickStartWizardRect(w, x + 166, y + 6, 220, 24));
}

void BusinessTypeLayout(LWindow* w, int x, int y, bool) {
  Label(w, kQsTypeLabel, "Is your business:", x + 12, y + 6, 300);
  // Has to come before the buttons, as it begins the group in which choosing one clears the
  // others.
  LStartRadioGroup(w);
  LCreateRadioButton(w, kQsProduct, "Product based", QuickStartWizardRect(w, x + 24, y + 32, 260, 20));
  // Narrower than its neighbours: it ends at 24 + 130 = 154, just short of the information mark at
  // 156, so the two do not overlap.
  LCreateRadioButton(w, kQsService, "Service based", QuickStartWizardRect(w, x + 24, y + 58, 130, 20));
  LCreateRadioButton(w, kQsServiceAndProduct, "Service and product based", QuickStartWizardRect(w, x + 24, y + 84, 260, 20));
  // The information icon beside "Service based".
  Label(w, kQsTypeInfo, "(i)", x + 156, y + 60, 22, 18);
}

// The notes break where a line ends, so they stay whole in the page's width at any scale.
void AccountsLayout(LWindow* w, int x, int y, bool) {
  // One group covers all three chart buttons, although a check box, labels and inputs are created
  // between them. A second call further down would split the choice in two.
  LStartRadioGroup(w);
  LCreateRadioButton(w, kQsDefaultChart, "Use the default chart of accounts for a business.",
                     QuickStartWizardRect(w, x + 12, y + 4, 424, 20));
  Label(w, kQsDefaultNote, "This is the recommended option if you are starting\nwith new accounts.", x + 32, y + 24,
        404, 32);
  // The caption is empty because the text beside it runs over three lines and is a label of its
  // own. UpdateCommandStates therefore has to enable and disable the two together.
  LCreateCheckBox(w, kQsBalances, "", QuickStartWizardRect(w, x + 32, y + 60, 20, 20));
  Label(w, kQsBalancesNote,
        "The bank and credit accounts already exist. Manually\nenter the opening balances below, otherwise opening\n"
        "balances will be set to 0.",
        x + 56, y + 58, 380, 46);
  // This wording is a stand-by; OnCreate replaces it with the question that suits the business and
  // its country.
  Label(w, kQsCheckingLabel, "Checking Account Opening Balance:", x + 40, y + 111, 262);
  LCreateTextInput(w, kQsChecking, "", QuickStartWizardRect(w, x + 306, y + 108, 130, 22));
  Label(w, kQsCardLabel, "Credit Card Account Opening Balance:", x + 40, y + 137, 262);
  LCreateTextInput(w, kQsCard, "", QuickStartWizardRect(w, x + 306, y + 134, 130, 22));
  LCreateRadioButton(w, kQsManualChart, "Create a new chart of accounts list manually.",
                     QuickStartWizardRect(w, x + 12, y + 164, 424, 20));
  Label(w, kQsManualNote, "Use this if you are moving from an existing system and\nwant to keep account numbers.",
        x + 32, y + 184, 404, 32);
  LCreateRadioButton(w, kQsImportChart, "Import chart of accounts from the primary business",
                     QuickStartWizardRect(w, x + 12, y + 220, 424, 20));
}

// The symbols and names the currency page offers.
const char* const kCurrencySymbols[] = {"$", "€", "£", "¥", "₹", "R", "CHF", "kr", "zł", "₪", nullptr};
// The two lists are independent: 10 symbols stand against 13 names, so an index in one says
// nothing about the other. Both must end in nullptr, which is where FillCombo stops.
const char* const kCurrencyNames[] = {"Dollars", "Euros",   "Pounds", "Yen",   "Yuan",    "Rupees", "Rand",
                                      "Francs",  "Kronor",  "Kroner", "Zloty", "Shekels", "Pesos",  nullptr};

// Fills a combo box and shows the proposed value. The comparison is exact, including case.
void FillCombo(LWindow* w, int id, const char* const* items, const char* proposed) {
  bool listed = false;
  for (const char* const* item = items; *item; ++item) {
    LComboBoxAddItem(w, id, *item);
    listed = listed || strcmp(*item, proposed) == 0;
  }
  // A proposal missing from the list goes in at the top, so it can be picked again after trying
  // another. Proposing "C$" for the symbols, for instance, gives 11 entries with "C$" first.
  if (!listed) LComboBoxInsertItem(w, id, 0, proposed);
  LComboBoxSetText(w, id, proposed);
}

}  // namespace

// ---- Pages ----

void LQuickStartPage::OnHelp() { LOpenHelpTopic(m_helpTopic); }

// Tells the user why a page was not accepted. It returns false in every case, so an OnOK can end
// in "outcome.ok || Refused(...)": a saved page skips this call, and a refused one shows the
// message and yields false.
bool LQuickStartPage::Refused(int control, const std::string& message) {
  // A message without a control, or for one that is not on this page, has nothing to point at and
  // is shown in a box instead.
  if (control > 0 && LFindControl(m_view, control)) {
    LShowBubbleTip(this, control, message.c_str());
    LFocusControl(this, control);
  } else {
    LShowErrorBox(this, message.c_str(), "Quillmere Quick Start Wizard");
  }
  return false;
}

std::string LQuickStartPage::Text(int id) {
  LLongString text;
  // A control that cannot be read gives an empty answer, which is left to the save step to judge.
  if (!LGetControlTextLong(this, id, &text)) return std::string();
  return text.c_str();
}

LDialogTemplate LQuickStartBusinessPage::Template() {
  return PageTemplate("Quick Start: Business Details", 226, &BusinessLayout);
}

// Shows what the business already has stored, so going through the wizard again starts from the
// earlier answers. The prompts are set apart from the text and are not answers themselves.
void LQuickStartBusinessPage::OnCreate() {
  LSetControlPrompt(this, kQsName, "e.g., Acme Corporation Inc");
  LSetControlPrompt(this, kQsAddress, "[Enter your address]");
  LSetControlPrompt(this, kQsContact, "[Enter phone, fax and email]");
  std::string name = LStoredMiscText(m_business, kMiscCompany, "Name");
  // This stored text is a placeholder and not a name. Clearing it leaves the field empty, so it is
  // not saved back as the name of the business.
  if (name == "[Change the company name]") name.clear();
  LSetControlText(this, kQsName, name.c_str());
  LSetControlText(this, kQsAddress, LStoredMiscText(m_business, kMiscCompany, "Address").c_str());
  LSetControlText(this, kQsContact, LStoredMiscText(m_business, kMiscCompany, "Contact").c_str());
}

void LQuickStartBusinessPage::OnPageEnter() {
  // The focus is given once the wizard's window is on screen: the first page is entered before.
  LCocoaView* view = m_view;
  // The window is looked up from the view when the call runs, and nothing happens if there is none
  // by then.
  LRunLater(view, [view] {
    if (LWindow* window = LWindowOfView(view)) LFocusControl(window, kQsName);
  });
}

// The pattern of all the pages: collect the answers from the controls, hand them to the page's
// save function, and let its outcome decide whether the step is accepted. The checks on the
// answers belong there, not here.
bool LQuickStartBusinessPage::OnOK() {
  LQuickStartAnswers answers;
  answers.name = Text(kQsName);
  answers.address = Text(kQsAddress);
  answers.contact = Text(kQsContact);
  LQuickStartOutcome outcome = SaveQuickStartBusinessPage(m_business, answers, m_country.c_str());
  return outcome.ok || Refused(outcome.control, outcome.message);
}

LDialogTemplate LQuickStartCurrencyPage::Template() {
  return PageTemplate("Quillmere Quick Start Wizard", 100, &CurrencyLayout);
}

void LQuickStartCurrencyPage::OnCreate() {
  LRegionalSettings local;
  std::string symbol = "$";
  // The dollar sign stays when the locale cannot be read or has no symbol. The cut counts bytes,
  // not characters: "CHF" takes three of the six, and so does "€" alone.
  if (LRegionalSettingsFromLocale("", &local) && !local.m_currencySymbol.IsEmpty())
    symbol = std::string(local.m_currencySymbol.c_str()).substr(0, 6);
  LShortString name, subunit;
  // The name is looked up from the shortened symbol, the same one the first box shows, so the two
  // proposals match. The subunit comes with it but has no control on this page.
  GetCurrencyNames(symbol.c_str(), m_country.c_str(), name, subunit);
  FillCombo(this, kQsSymbol, kCurrencySymbols, symbol.c_str());
  FillCombo(this, kQsCurrencyName, kCurrencyNames, name.c_str());
}

bool LQuickStartCurrencyPage::OnOK() {
  LQuickStartAnswers answers;
  // Read as text and not as a list index, so the answer does not depend on the order of the
  // entries.
  answers.currencySymbol = Text(kQsSymbol);
  answers.currencyName = Text(kQsCurrencyName);
  LQuickStartOutcome outcome = SaveQuickStartCurrencyPage(m_business, answers, m_country.c_str());
  return outcome.ok || Refused(outcome.control, outcome.message);
}

LDialogTemplate LQuickStartProvincePage::Template() {
  return PageTemplate("Quick Start: Select Your Province", 40, &ProvinceLayout);
}

void LQuickStartProvincePage::OnCreate() {
  // The entries are added in index order because OnOK turns the selected position straight back
  // into a code. Sorting or leaving out an entry here would store the wrong province.
  for (int i = 0; i < kProvinceCount; ++i) LPullDownAddItem(this, kQsProvince, LProvinceName(i));
  const bool canada = strcasecmp(m_country.c_str(), "CA") == 0;
  // Outside Canada the last entry is chosen, kProvinceCount - 1 as positions start at 0, and the
  // list is disabled below so that it stays chosen. The wizard adds this page for "CA", where the
  // proposed province is used.
  LPullDownSelect(this, kQsProvince, !canada ? kProvinceCount - 1 : LProposedProvinceIndex());
  // A pull-down is enabled through its view (the control helpers pass over it).
  if (LCocoaPullDownListImpl* list = LFindPullDown(this, kQsProvince)) list->SetEnabled(canada);
}

bool LQuickStartProvincePage::OnOK() {
  LQuickStartAnswers answers;
  // The position doubles as the province index, which holds as long as OnCreate adds the provinces
  // in that order.
  answers.province = LProvinceCode(LPullDownGetSelection(this, kQsProvince));
  LQuickStartOutcome outcome = SaveQuickStartProvincePage(m_business, answers);
  return outcome.ok || Refused(outcome.control, outcome.message);
}

LDialogTemplate LQuickStartBusinessTypePage::Template() {
  return PageTemplate("Quick Start: Business Type", 112, &BusinessTypeLayout);
}

void LQuickStartBusinessTypePage::OnCreate() {
  // One button is on from the start, so the page can be accepted as it stands.
  LRadioButtonSetState(this, kQsProduct, true);
  m_infoLink.Attach(this);
  // Makes the label answer to the mouse: its area sends kQsTypeInfoCommand, which OnCommand below
  // turns into the explanation.
  m_infoLink.AddControlArea(kQsTypeInfo, kQsTypeInfoCommand, kQsTypeInfoCommand);
}

// Handles the information mark itself and passes other commands on to the base page, which would
// not see them otherwise.
void LQuickStartBusinessTypePage::OnCommand(int command, int extraDetail) {
  if (command == kQsTypeInfoCommand) {
    LShowBubbleTip(this, kQsTypeInfo,
                   "Selecting this option changes the column headings on invoices. You can change the headings at any "
                   "time from the Invoice page of Options in the Invoice Text section.");
    return;
  }
  LQuickStartPage::OnCommand(command, extraDetail);
}

bool LQuickStartBusinessTypePage::OnOK() {
  LQuickStartAnswers answers;
  // Product is what remains when neither of the other two buttons is on, in line with the choice
  // OnCreate makes.
  answers.businessType = LRadioButtonGetState(this, kQsService)            ? LBusinessType::kService
                         : LRadioButtonGetState(this, kQsServiceAndProduct) ? LBusinessType::kServiceAndProduct
                                                                            : LBusinessType::kProduct;
  LQuickStartOutcome outcome = SaveQuickStartBusinessTypePage(m_business, answers);
  return outcome.ok || Refused(outcome.control, outcome.message);
}

LDialogTemplate LQuickStartAccountsPage::Template() {
  return PageTemplate("Quick Start: Chart of Accounts", 246, &AccountsLayout);
}

// Sets the starting state and then brings the controls into line with it. The default chart is
// chosen and the balances box is not ticked here, so the amounts start out disabled.
void LQuickStartAccountsPage::OnCreate() {
  LRadioButtonSetState(this, kQsDefaultChart, true);
  LSetControlText(this, kQsCheckingLabel, LQuickStartBankBalanceQuestion(m_business, m_country.c_str()).c_str());
  LShortString zero;
  // The zero is written in the money format of the business, which shows the user the form an
  // amount takes.
  m_business.FormatMoney(0, zero);
  LSetControlText(this, kQsChecking, zero.c_str());
  LSetControlText(this, kQsCard, zero.c_str());
  // The button stays visible but cannot be chosen when there is no chart to import.
  LEnableControl(this, kQsImportChart, IsChartImportOffered(m_business));
  // Comes last, because it reads the buttons set above.
  UpdateCommandStates();
}

// Enables controls in two steps: the box and its note depend on the default chart, the amounts on
// the chart and the tick together. After a tick and a change to the manual chart all six are
// disabled; the tick itself is kept, so going back to the default chart enables the amounts again.
void LQuickStartAccountsPage::UpdateCommandStates() {
  const bool chart = LRadioButtonGetState(this, kQsDefaultChart);
  const bool balances = chart && LCheckBoxGetState(this, kQsBalances);
  LEnableControl(this, kQsBalances, chart);
  LEnableControl(this, kQsBalancesNote, chart);
  for (int id : {kQsCheckingLabel, kQsChecking, kQsCardLabel, kQsCard}) LEnableControl(this, id, balances);
}

// A change of any chart button or of the balances box recalculates all the states, so no case has
// to know which button was on before.
void LQuickStartAccountsPage::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kQsDefaultChart:
    case kQsBalances:
    case kQsManualChart:
    case kQsImportChart:
      UpdateCommandStates();
      return;
    default:
      LQuickStartPage::OnCommand(command, extraDetail);
  }
}

bool LQuickStartAccountsPage::OnOK() {
  LQuickStartAnswers answers;
  // The default chart is the remaining case, so it also stands for a page where no button reads as
  // on.
  answers.chart = LRadioButtonGetState(this, kQsManualChart)   ? LChartChoice::kManual
                  : LRadioButtonGetState(this, kQsImportChart) ? LChartChoice::kImport
                                                               : LChartChoice::kDefault;
  // The tick can outlast a change to another chart, as UpdateCommandStates disables the box
  // without clearing it. The chart is therefore tested as well, or old amounts would count for a
  // manual or imported chart.
  answers.openingBalances = answers.chart == LChartChoice::kDefault && LCheckBoxGetState(this, kQsBalances);
  // Both amounts are passed on as typed, even when disabled; openingBalances says whether they are
  // wanted.
  answers.checkingBalance = Text(kQsChecking);
  answers.creditCardBalance = Text(kQsCard);
  LQuickStartOutcome outcome = SaveQuickStartAccountsPage(m_business, answers, m_country.c_str());
  return outcome.ok || Refused(outcome.control, outcome.message);
}

// ---- The wizard ----

LQuickStartWizard::LQuickStartWizard(LProfile& profile, const std::string& country)
    : m_businessPage(profile, country),
      m_currencyPage(profile, country),
      m_provincePage(profile, country),
      m_typePage(profile, country),
      m_accountsPage(profile, country) {
  // The pages are members of the wizard, so the pointers stay good for as long as it lives. All
  // five are constructed, but a page that is not added here takes no part. The order of these
  // calls is the order of the pages.
  AddPage(&m_businessPage, LQuickStartBusinessPage::Template(), "Business Details", "", true);
  // Asked before the business page stores its country's defaults, which bring a currency.
  if (IsCurrencyPageNeeded(profile))
    AddPage(&m_currencyPage, LQuickStartCurrencyPage::Template(), "Currency Settings", "Select your currency", true);
  // An exact comparison with the upper-case code; for any other country the wizard goes from the
  // details or the currency to the business type.
  if (country == "CA")
    AddPage(&m_provincePage, LQuickStartProvincePage::Template(), "Regional Setting", "Select your country", true);
  AddPage(&m_typePage, LQuickStartBusinessTypePage::Template(), "Business Type",
          "Select how your business will invoice your customers", true);
  AddPage(&m_accountsPage, LQuickStartAccountsPage::Template(), "Chart Of Accounts",
          "Choose the accounts the business starts with", true);
}

// Returns what the modal run reports, after the user has finished or left the wizard.
bool LQuickStartWizard::Run(LCocoaView* ownerView) { return DoModal(ownerView, "Quillmere Quick Start Wizard"); }

// The country is read once and handed to the wizard, so its pages work from the same one. The
// wizard lives on the stack, which is enough because Run is modal and returns before it is
// destroyed.
bool LRunQuickStartWizardPages(LProfile& profile, LCocoaView* ownerView) {
  LShortString country;
  LGetLocaleCountryCode(country);
  LQuickStartWizard wizard(profile, country.c_str());
  return wizard.Run(ownerView);
}
