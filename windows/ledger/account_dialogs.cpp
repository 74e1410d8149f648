// The account dialogs: Account Properties (layout, fill, the header and cash boxes, OK with its
// number question) and the New Account Dialog (layout, the standard list, Add Account(s), the
// command states, the number prefix and Add).
#include "windows/ledger/account_dialogs.h"

#include <string>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/tax/business_text.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"
#include "windows/ledger/dialog_rows.h"

namespace {

namespace AccountPropertiesIds = LAccountPropertiesIds;
namespace N = LNewAccountIds;

const char* const kClassifications[] = {"---  Select Classification ---", "Operating", "Investing", "Financing",
                                        nullptr};
const char* const kIncomeSubClasses[] = {"Operating Income (Sales)", "Non-Operating Income", nullptr};
const char* const kExpenseSubClasses[] = {"Cost of Sales", "Operating Expense", "Non-Operating Expense", nullptr};
const char* const kAssetTypes[] = {"--- Select Type ---", "Bank Account", "Other Asset", nullptr};
const char* const kLiabilityTypes[] = {"--- Select Type ---", "Credit Card", "Loan Account", "Other Liability", nullptr};
const char* const kIncomeTypes[] = {"--- Select Type ---", "Operating Income (Sales)", "Non-Operating Income", nullptr};
const char* const kExpenseTypes[] = {"--- Select Type ---", "Cost of Sales", "Operating Expense",
                                     "Non-Operating Expense", nullptr};
const char* const kAllKinds[] = {"--- None ---",        "Deposit Account",   "Accounts Receivable",
                                 "Income Account",      "Freight Collected", "Sales Tax Collected",
                                 "Sales Tax Paid",      "Accounts Payable",  "Freight Paid",
                                 "Expense Account",     nullptr};
const char* const kAssetKinds[] = {"--- None ---", "Deposit Account", "Accounts Receivable", "Sales Tax Paid", nullptr};
const char* const kLiabilityKinds[] = {"--- None ---", "Sales Tax Collected", "Sales Tax Paid", "Accounts Payable",
                                       nullptr};
const char* const kEquityKinds[] = {"--- None ---", nullptr};
const char* const kIncomeKinds[] = {"--- None ---", "Income Account", "Freight Collected", nullptr};
const char* const kExpenseKinds[] = {"--- None ---", "Sales Tax Paid", "Freight Paid", "Expense Account", nullptr};

const char* const* KindsOfType(int type) {
  switch (type) {
    case 1: return kAssetKinds;
    case 2: return kLiabilityKinds;
    case 3: return kEquityKinds;
    case 4: return kIncomeKinds;
    case 5: return kExpenseKinds;
    default: return kAllKinds;
  }
}

std::string ControlText(LWindow* w, int id) {
  std::string text = LControlText(w, id);
  return text;
}

std::string PullDownText(LWindow* w, int id) {
  std::string text = LPullDownSelectedText(w, id);
  return text;
}

void ShowRefusal(LWindow* w, const LAccountFormOutcome& outcome) {
  if (outcome.control) {
    LFocusControl(w, outcome.control);
    LShowBubbleTip(w, outcome.control, outcome.message.c_str());
  } else {
    LShowErrorMessage(w, outcome.message.c_str());
  }
}

// ---- Account Properties ----

class LAccountPropertiesDlg : public LDialogBase {
 public:
  LAccountPropertiesDlg(LProfile& profile, const char* number) : m_profile(profile), m_number(number) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Account Properties", 600, 387, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }
  const LShortString& SavedNumber() const { return m_saved; }

  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutStaticText(w, AccountPropertiesIds::kNumberLabel, "Number:");
    LCreateLayoutTextInput(w, AccountPropertiesIds::kNumber, LEditFlags());
    LCreateLayoutStaticText(w, AccountPropertiesIds::kTypeLabel, "Type:");
    LCreateLayoutTextInput(w, AccountPropertiesIds::kType, LEditFlagsOf({kLEditReadOnly}));
    LCreateLayoutStaticText(w, AccountPropertiesIds::kSubClassLabel, "Subclass:");
    LCreateLayoutPullDown(w, AccountPropertiesIds::kSubClass);
    LCreateLayoutStaticText(w, AccountPropertiesIds::kClassificationLabel, "Classification for cash flow:");
    LCreateLayoutPullDown(w, AccountPropertiesIds::kClassification);
    LCreateLayoutStaticText(w, AccountPropertiesIds::kNameLabel, "Name: ");
    LCreateLayoutTextInput(w, AccountPropertiesIds::kName, LEditFlags());
    LCreateLayoutCheckBox(w, AccountPropertiesIds::kHeader, "Header account (for subtotals only, no posting)");
    LCreateLayoutCheckBox(w, AccountPropertiesIds::kCash, "Cash postable (e.g., bank or credit card)");
    LCreateLayoutCheckBox(w, AccountPropertiesIds::kTaxIncluded, "Tax included");
    LCreateLayoutStaticText(w, AccountPropertiesIds::kOpeningLabel, "Opening balance:");
    LCreateLayoutTextInput(w, AccountPropertiesIds::kOpening, LEditFlagsOf({}, kLEditAlignRight));
    LCreateLayoutStaticText(w, AccountPropertiesIds::kKindLabel, "Default linked account for:");
    LCreateLayoutPullDown(w, AccountPropertiesIds::kKind);
    LLayOutDialogRows(w, {{AccountPropertiesIds::kNumberLabel, {{AccountPropertiesIds::kNumber, 30, true}}},
                          {AccountPropertiesIds::kTypeLabel, {{AccountPropertiesIds::kType, 30, true}}},
                          {AccountPropertiesIds::kSubClassLabel, {{AccountPropertiesIds::kSubClass, 30, true}}},
                          {AccountPropertiesIds::kClassificationLabel, {{AccountPropertiesIds::kClassification, 30, true}}},
                          {AccountPropertiesIds::kNameLabel, {{AccountPropertiesIds::kName, 30, true}}},
                          {-1, {{AccountPropertiesIds::kHeader, 30, true}}},
                          {-1, {{AccountPropertiesIds::kCash, 30, true}}},
                          {-1, {{AccountPropertiesIds::kTaxIncluded, 30, true}}},
                          {AccountPropertiesIds::kOpeningLabel, {{AccountPropertiesIds::kOpening, 30, true}}},
                          {AccountPropertiesIds::kKindLabel, {{AccountPropertiesIds::kKind, 30, true}}}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  void OnCreate() override {
    SetHelpTopic("accountproperties");
    LShortString table;
    LDataRecord account;
    if (!m_profile.IsOpen() || !LOpenTable(table, m_profile.DataFolder(), kAccountsTable, "ID") ||
        !account.Load(table.c_str(), m_number.c_str()))
      return;
    m_type = account.GetInt("Type", 0);
    LAccountPropertiesInput shown;
    (void)LReadAccountProperties(m_profile, m_number.c_str(), shown);
    LRememberForm(LAccountPropertiesFields(), m_number.c_str(), shown, shown, m_base);
    LSetControlText(this, AccountPropertiesIds::kNumber, m_number.c_str());
    LSetControlText(this, AccountPropertiesIds::kType, GetAccountTypeName(m_type));
    LSetControlText(this, AccountPropertiesIds::kName, shown.name.c_str());
    LCheckBoxSetState(this, AccountPropertiesIds::kHeader, shown.header);
    LCheckBoxSetState(this, AccountPropertiesIds::kCash, shown.cash);
    LCheckBoxSetState(this, AccountPropertiesIds::kTaxIncluded, account.GetInt("TaxIncluded", m_type == 5 ? 1 : 0) == 1);
    int64_t opening = account.GetInt64("OpeningBalance", 0);
    if (m_type >= 2 && m_type <= 4) opening = -opening;
    LShortString money;
    m_profile.FormatMoney(opening, money);
    LSetControlText(this, AccountPropertiesIds::kOpening, money.c_str());
    const char* const* subClasses = m_type == 4 ? kIncomeSubClasses : m_type == 5 ? kExpenseSubClasses : nullptr;
    if (subClasses) {
      LPullDownAddItems(this, AccountPropertiesIds::kSubClass, subClasses);
      LPullDownSelect(this, AccountPropertiesIds::kSubClass, GetAccountSubClass(account));
    }
    LEnableControl(this, AccountPropertiesIds::kSubClass, subClasses != nullptr);
    const bool taxed = m_type == 4 || m_type == 5;
    if (!taxed) LCheckBoxSetState(this, AccountPropertiesIds::kTaxIncluded, false);
    LEnableControl(this, AccountPropertiesIds::kTaxIncluded, taxed);
    LPullDownAddItems(this, AccountPropertiesIds::kClassification, kClassifications);
    LPullDownSelect(this, AccountPropertiesIds::kClassification, shown.classification >= 0 && shown.classification <= 3 ? shown.classification : 0);
    LEnableControl(this, AccountPropertiesIds::kOpening, LIsAccountOpeningBalanceOffered(m_profile, account));
    LPullDownAddItems(this, AccountPropertiesIds::kKind, KindsOfType(m_type));
    LPullDownSelect(this, AccountPropertiesIds::kKind, 0);
    LShortString misc, held;
    LDataRecord options;
    if (LOpenMiscTable(m_profile, misc)) LoadOptionsRecord(options, misc.c_str());
    for (int kind = 1; kind <= 9; ++kind) {
      GetDefaultAccount(options, m_profile, kind, held);
      if (held == m_number.c_str()) {
        LPullDownSelectText(this, AccountPropertiesIds::kKind, kAllKinds[kind]);
        break;
      }
    }
    ClassificationState();
  }

  void UpdateCommandStates() override {
    if (LFindPullDown(this, AccountPropertiesIds::kClassification)) ClassificationState();
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == AccountPropertiesIds::kHeader || command == AccountPropertiesIds::kCash) {
      const bool on = LCheckBoxGetState(this, command);
      const int other = command == AccountPropertiesIds::kHeader ? AccountPropertiesIds::kCash : AccountPropertiesIds::kHeader;
      if (on) LCheckBoxSetState(this, other, false);
      LEnableControl(this, other, !on);
      ClassificationState();
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }

  bool OnOK() override {
    LAccountPropertiesInput input;
    input.number = m_number;
    input.newNumber = ControlText(this, AccountPropertiesIds::kNumber);
    input.name = ControlText(this, AccountPropertiesIds::kName);
    input.header = LCheckBoxGetState(this, AccountPropertiesIds::kHeader);
    input.cash = LCheckBoxGetState(this, AccountPropertiesIds::kCash) && !input.header;
    input.taxIncluded = LCheckBoxGetState(this, AccountPropertiesIds::kTaxIncluded);
    input.subClass = LPullDownGetCount(this, AccountPropertiesIds::kSubClass) > 0 ? LPullDownGetSelection(this, AccountPropertiesIds::kSubClass) : -1;
    input.classification = LIsControlEnabled(this, AccountPropertiesIds::kClassification)
                               ? LPullDownGetSelection(this, AccountPropertiesIds::kClassification)
                               : 0;
    input.openingBalance = ControlText(this, AccountPropertiesIds::kOpening);
    input.defaultKind = FindDefaultAccountKind(PullDownText(this, AccountPropertiesIds::kKind).c_str());
    input.formBase = m_base;
    for (int round = 0; round < 2; ++round) {
      const LAccountFormOutcome outcome = SaveAccountProperties(m_profile, input);
      if (outcome.ok) {
        LShortString trimmed;
        m_saved = input.numberChange == LAccountPropertiesInput::kNumberChangeYes ? input.newNumber.c_str()
                                                                                     : m_number.c_str();
        LTrimmedCopy(m_saved.c_str(), trimmed);
        m_saved = trimmed;
        return true;
      }
      if (!outcome.question) {
        ShowRefusal(this, outcome);
        return false;
      }
      input.numberChange = AskWithTwoButtons(m_view, outcome.message.c_str(), "Account Number", "Change", "No")
                               ? LAccountPropertiesInput::kNumberChangeYes
                               : LAccountPropertiesInput::kNumberChangeNo;
    }
    return false;
  }

 private:
  // Classification is asked only of assets, liabilities and equity that are neither header nor
  // cash accounts.
  void ClassificationState() {
    const bool asked = m_type >= 1 && m_type <= 3 && !LCheckBoxGetState(this, AccountPropertiesIds::kHeader) &&
                       !LCheckBoxGetState(this, AccountPropertiesIds::kCash);
    LEnableControl(this, AccountPropertiesIds::kClassification, asked);
  }

  LProfile& m_profile;
  LShortString m_number;
  LShortString m_saved;
  LFormBase m_base;
  int m_type = 0;
};

// ---- New Account Dialog ----

const int kRadios[] = {N::kAsset, N::kLiability, N::kEquity, N::kIncome, N::kExpenses};
const int kSubTypes[] = {N::kAssetType, N::kLiabilityType, 0, N::kIncomeType, N::kExpensesType};

class LNewAccountDlg : public LDialogBase {
 public:
  LNewAccountDlg(LProfile& profile, LShortString* result) : m_profile(profile), m_result(result) {
    if (m_result) m_result->Clear();
  }

  void Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "New Account Dialog", 640, 600, &Layout, false);
    CreateFromTemplate(t);
    RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutStaticText(w, N::kStandardGroup, "Use Standard Default Accounts");
    LCreateLayoutListView(w, N::kStandardList, LListFlags{{true}});
    LCreateLayoutButton(w, N::kAddStandard, "Add Account(s)");
    LCreateLayoutStaticText(w, N::kNewGroup, "Create New Account");
    LCreateLayoutStaticText(w, N::kNameLabel, "Account Name:");
    LCreateLayoutTextInput(w, N::kName, LEditFlags());
    LCreateLayoutStaticText(w, N::kTypeGroup, "Type");
    LCreateLayoutRadioButton(w, N::kAsset, "Asset");
    LCreateLayoutPullDown(w, N::kAssetType);
    LCreateLayoutRadioButton(w, N::kLiability, "Liability");
    LCreateLayoutPullDown(w, N::kLiabilityType);
    LCreateLayoutRadioButton(w, N::kEquity, "Equity");
    LCreateLayoutRadioButton(w, N::kIncome, "Income");
    LCreateLayoutPullDown(w, N::kIncomeType);
    LCreateLayoutRadioButton(w, N::kExpenses, "Expenses");
    LCreateLayoutPullDown(w, N::kExpensesType);
    LCreateLayoutStaticText(w, N::kClassificationLabel, "Classification for Cash Flow:");
    LCreateLayoutPullDown(w, N::kClassification);
    LCreateLayoutStaticText(w, N::kNumberLabel, "Account Number:");
    LCreateLayoutTextInput(w, N::kNumber, LEditFlags());
    LCreateLayoutStaticText(w, N::kKindLabel, "Default Linked Account for:");
    LCreateLayoutPullDown(w, N::kKind);
    LCreateLayoutStaticText(w, N::kOpeningLabel, "Opening Balance:");
    LCreateLayoutTextInput(w, N::kOpening, LEditFlagsOf({}, kLEditAlignRight));
    LCreateLayoutCheckBox(w, N::kHeader, "Account is just a Header Account");
    LCreateLayoutCheckBox(w, N::kCash, "Cash Postable");
    LCreateLayoutCheckBox(w, N::kTaxIncluded, "Tax Included");
    LCreateLayoutButton(w, N::kAdd, "Add");
    LLayOutDialogRows(w, {{0, {{N::kStandardGroup, 50, true}}},
                          {0, {{N::kStandardList, 50, true, 9}}, 100},
                          {0, {{N::kAddStandard, 16}, {-1, 1, true}}},
                          {0, {{N::kNewGroup, 50, true}}},
                          {N::kNameLabel, {{N::kName, 30, true}}},
                          {N::kTypeGroup, {{-1, 1, true}}},
                          {N::kAsset, {{N::kAssetType, 30, true}}},
                          {N::kLiability, {{N::kLiabilityType, 30, true}}},
                          {N::kEquity, {{-1, 30, true}}},
                          {N::kIncome, {{N::kIncomeType, 30, true}}},
                          {N::kExpenses, {{N::kExpensesType, 30, true}}},
                          {N::kClassificationLabel, {{N::kClassification, 30, true}}},
                          {N::kNumberLabel, {{N::kNumber, 30, true}}},
                          {N::kKindLabel, {{N::kKind, 30, true}}},
                          {N::kOpeningLabel, {{N::kOpening, 30, true}}},
                          {-1, {{N::kHeader, 20, true}, {N::kCash, 16}}},
                          {-1, {{N::kTaxIncluded, 20, true}, {N::kAdd, 10}}}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  void OnCreate() override {
    SetHelpTopic("newaccount");
    static const LVColDynamicGlobal kColumns[] = {{"Number", 9, 0, false}, {"Name", 14, 0, true},
                                                  {"Type", 14, 2, false},  {"Header", 8, 2, false},
                                                  {"Bank", 6, 2, false},   {nullptr, 0, 0, false}};
    LListViewAddCheckboxColumn(this, N::kStandardList);
    LListViewSetColumns(this, N::kStandardList, kColumns, nullptr);
    LListViewSetCheckChangeCommand(this, N::kStandardList, N::kCmdListClick);
    if (LCocoaListViewManager* manager = LFindListManager(this, N::kStandardList))
      manager->SetRightClickCommand(N::kCmdListMenu);
    LPullDownAddItems(this, N::kAssetType, kAssetTypes);
    LPullDownAddItems(this, N::kLiabilityType, kLiabilityTypes);
    LPullDownAddItems(this, N::kIncomeType, kIncomeTypes);
    LPullDownAddItems(this, N::kExpensesType, kExpenseTypes);
    for (int id : kSubTypes)
      if (id) LPullDownSetChangeCommand(this, id, N::kCmdSubType);
    LPullDownAddItems(this, N::kClassification, kClassifications);
    LPullDownAddItems(this, N::kKind, kAllKinds);
    // Done closes it; every creation is saved at once, so there is nothing to confirm.
    LSetButtonText(this, kLCmdCancel, "Done");
    LShowControl(this, kLCmdOK, false);
    ResetSection();
    FillStandardList();
    UpdateCommandStates();
  }

  bool OnOK() override { return true; }

  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case N::kAddStandard: AddStandard(); break;
      case N::kAsset:
      case N::kLiability:
      case N::kEquity:
      case N::kIncome:
      case N::kExpenses: {
        for (int radio : kRadios) LCheckBoxSetState(this, radio, radio == command);
        LPullDownDeleteAll(this, N::kKind);
        LPullDownAddItems(this, N::kKind, KindsOfType(TypeChosen()));
        LPullDownSelect(this, N::kKind, 0);
        break;
      }
      case N::kHeader:
        if (LCheckBoxGetState(this, N::kHeader)) LCheckBoxSetState(this, N::kCash, false);
        break;
      case N::kCash:
        if (LCheckBoxGetState(this, N::kCash)) LCheckBoxSetState(this, N::kHeader, false);
        break;
      case N::kAdd: Add(); break;
      case N::kCmdSubType: SuggestPrefix(); break;
      case N::kCmdCheckAll:
      case N::kCmdUncheckAll:
        for (int row = 0; row < LListViewGetRowCount(this, N::kStandardList); ++row)
          LListViewSetRowChecked(this, N::kStandardList, row, command == N::kCmdCheckAll);
        break;
      case N::kCmdListMenu: {
        LMenu menu;
        LMenu::Create(&menu, this, "");
        menu.AddItem(N::kCmdCheckAll, "Check All");
        menu.AddItem(N::kCmdUncheckAll, "Uncheck All");
        LMenu::PopUpAtMouse(this, &menu, false);
        break;
      }
      default: LDialogBase::OnCommand(command, extraDetail); return;
    }
    UpdateCommandStates();
  }

  void UpdateCommandStates() override {
    if (!LFindListView(this, N::kStandardList)) return;
    const int type = TypeChosen();
    for (int i = 0; i < 5; ++i)
      if (kSubTypes[i]) LEnableControl(this, kSubTypes[i], type == i + 1);
    const int sub = SubType();
    const bool classification = IsNewAccountClassificationAsked(type, sub);
    if (!classification) LPullDownSelect(this, N::kClassification, 0);
    LEnableControl(this, N::kClassification, classification);
    LEnableControl(this, N::kTaxIncluded, type == 4 || type == 5);
    bool ticked = false;
    for (int row = 0; row < LListViewGetRowCount(this, N::kStandardList); ++row)
      ticked = ticked || LListViewIsRowChecked(this, N::kStandardList, row);
    LEnableControl(this, N::kAddStandard, ticked);
    const bool forcedCash = (type == 1 && sub == 1) || (type == 2 && sub == 1);
    if (forcedCash) {
      LCheckBoxSetState(this, N::kCash, true);
      LCheckBoxSetState(this, N::kHeader, false);
    }
    LEnableControl(this, N::kHeader, !forcedCash && !LCheckBoxGetState(this, N::kCash));
    LEnableControl(this, N::kCash, forcedCash || !LCheckBoxGetState(this, N::kHeader));
  }

 private:
  int TypeChosen() {
    for (int i = 0; i < 5; ++i)
      if (LCheckBoxGetState(this, kRadios[i])) return i + 1;
    return 0;
  }
  int SubType() {
    const int type = TypeChosen();
    return type >= 1 && kSubTypes[type - 1] ? LPullDownGetSelection(this, kSubTypes[type - 1]) : 0;
  }

  void ResetSection() {
    LSetControlText(this, N::kName, "");
    LSetControlText(this, N::kNumber, "");
    for (int id : {N::kHeader, N::kCash, N::kTaxIncluded}) LCheckBoxSetState(this, id, false);
    for (int id : kSubTypes)
      if (id) LPullDownSelect(this, id, 0);
    LPullDownSelect(this, N::kClassification, 0);
    LPullDownSelect(this, N::kKind, 0);
    LShortString zero;
    m_profile.FormatMoney(0, zero);
    LSetControlText(this, N::kOpening, zero.c_str());
  }

  void FillStandardList() {
    LListViewDeleteAllRows(this, N::kStandardList);
    m_listed.clear();
    LShortString country, table;
    LGetLocaleCountryCode(country);
    if (!m_profile.IsOpen() || !LOpenTable(table, m_profile.DataFolder(), kAccountsTable, "ID")) return;
    size_t standardCount = 0, sampleCount = 0;
    const LStandardAccount* standard = LStandardAccounts(&standardCount);
    const LStandardAccount* samples = LSampleAccounts(&sampleCount);
    auto offer = [&](const LStandardAccount& row) {
      if (!LIsAccountForCountry(row, country.c_str()) || LRecordExists(table.c_str(), row.number)) return;
      const char* texts[] = {row.number, row.description, GetAccountTypeName(row.type), row.header ? "Yes" : "No",
                             row.cash ? "Yes" : "No"};
      if (LListViewAddRowTexts(this, N::kStandardList, texts, 5) >= 0) m_listed.push_back(&row);
    };
    for (size_t i = 0; i < standardCount; ++i) offer(standard[i]);
    for (size_t i = 0; i < sampleCount; ++i) offer(samples[i]);
  }

  void AddStandard() {
    LShortString misc;
    if (!LOpenMiscTable(m_profile, misc)) return;
    LDataRecord options;
    LoadOptionsRecord(options, misc.c_str());
    bool failed = false;
    for (int row = 0; row < LListViewGetRowCount(this, N::kStandardList) && row < static_cast<int>(m_listed.size());
         ++row) {
      if (!LListViewIsRowChecked(this, N::kStandardList, row)) continue;
      // Two rows of one number: the upper one is made, the other then finds its number taken.
      bool created = false;
      if (!AddStandardAccount(m_profile, *m_listed[row], options, &created)) failed = true;
      if (created && m_result) *m_result = m_listed[row]->description;
    }
    if (!options.Commit() || failed) LShowErrorMessage(this, "The accounts could not all be saved.");
    FillStandardList();
  }

  void SuggestPrefix() {
    static const char* const kPrefixes[5][4] = {{"", "11", "1", nullptr},
                                                {"", "211", "215", "2"},
                                                {nullptr},
                                                {"", "4", "49", nullptr},
                                                {"", "61", "6", "69"}};
    const int type = TypeChosen(), sub = SubType();
    if (type < 1 || type > 5 || sub < 0 || sub > 3 || !kPrefixes[type - 1][sub]) return;
    const char* prefix = kPrefixes[type - 1][sub];
    if (ControlText(this, N::kNumber) != prefix) LSetControlText(this, N::kNumber, prefix);
  }

  void Add() {
    LNewAccountInput input;
    input.name = ControlText(this, N::kName);
    input.type = TypeChosen();
    input.subType = SubType();
    input.classification =
        LIsControlEnabled(this, N::kClassification) ? LPullDownGetSelection(this, N::kClassification) : 0;
    input.header = LCheckBoxGetState(this, N::kHeader);
    input.cash = LCheckBoxGetState(this, N::kCash);
    input.taxIncluded = LCheckBoxGetState(this, N::kTaxIncluded);
    input.number = ControlText(this, N::kNumber);
    input.openingBalance = ControlText(this, N::kOpening);
    input.defaultKind = FindDefaultAccountKind(PullDownText(this, N::kKind).c_str());
    const LAccountFormOutcome outcome = AddNewAccount(m_profile, input);
    if (!outcome.ok) {
      ShowRefusal(this, outcome);
      return;
    }
    if (m_result) {
      LShortString name;
      LTrimmedCopy(input.name.c_str(), name);
      *m_result = name;
    }
    ResetSection();
    FillStandardList();
    LShowInfoMessage(this, "New account successfully created!", "New Account");
  }

  LProfile& m_profile;
  LShortString* m_result;
  std::vector<const LStandardAccount*> m_listed;
};

}  // namespace

bool RunAccountPropertiesDialog(LWindow* owner, LProfile& profile, const char* number, LShortString* savedNumber) {
  LAccountPropertiesDlg dialog(profile, number);
  if (!dialog.Run(owner)) return false;
  if (savedNumber) *savedNumber = dialog.SavedNumber();
  return true;
}

void RunAddNewAccountDialog(LWindow* owner, LProfile& profile, LShortString* result) {
  LNewAccountDlg dialog(profile, result);
  dialog.Run(owner);
}
