// The Linked Accounts dialog: its rows, the fill, the syncing of number and description, OK and
// the warning after a cancel.
#include "windows/ledger/linked_accounts_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/chart_of_accounts.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"
#include "windows/ledger/dialog_rows.h"

namespace {

namespace Linked = LLinkedAccountsIds;

// Lets the user name an account for each of nine uses, by number or by description, and hands all
// of them to SaveLinkedAccounts on OK. The table kRows drives the layout, the filling, the command
// dispatch and the gathering, so a row added there takes part in each of them. The accounts are
// read once into m_accounts when the dialog opens; the combos are filled from it, and the two sync
// methods search it whenever one combo of a pair changes. Closing without OK leads to a warning if
// defaults are still missing.
const char kMissingWarning[] =
    "You can't create or edit invoices, apply customer's payments or create purchase transactions until you provide "
    "information about the following accounts:\nDeposit Account, Accounts Receivable, Accounts Payable, Income "
    "Account, Freight Collected, Sales Tax Collected, Sales Tax Paid.";

// One row in screen order: its label, its two combos, the kind, the Types it lists (a bit per
// Type) and the commands of its two combos.
struct LinkedRow {
  int label;
  const char* text;
  int number;
  int description;
  // Counts from 1 and is independent of the row's place on screen: OnOK stores the row at index
  // kind - 1, so accounts payable, third in the table but of kind 7, goes to index 6. Two rows
  // with the same kind would overwrite each other.
  int kind;
  unsigned types;
  int numberCommand;
  int descriptionCommand;
};
// The type must lie below the width of unsigned, since a longer shift is undefined; OnCreate
// therefore checks the stored Type before it calls this. Types 1, 2 and 5 together give 2 + 4 + 32
// = 38.
constexpr unsigned LinkedAccountTypeBit(int type) { return 1u << type; }
// Control IDs and commands must be unique across the rows, because OnCommand finds the row by its
// command alone. Each label's ID, written here as a number, is the one just below its number
// combo's.
const LinkedRow kRows[] = {
    {107, "Deposit account:", Linked::kDepositNumber, Linked::kDepositDescription, 1, LinkedAccountTypeBit(1), 1001, 1002},
    {111, "Accounts receivable:", Linked::kReceivableNumber, Linked::kReceivableDescription, 2, LinkedAccountTypeBit(1), 1003, 1004},
    {115, "Accounts payable:", Linked::kPayableNumber, Linked::kPayableDescription, 7, LinkedAccountTypeBit(2), 1013, 1014},
    {119, "Income account:", Linked::kIncomeNumber, Linked::kIncomeDescription, 3, LinkedAccountTypeBit(4), 1005, 1006},
    {123, "Expense account:", Linked::kExpenseNumber, Linked::kExpenseDescription, 9, LinkedAccountTypeBit(5), 1017, 1018},
    {127, "Freight collected:", Linked::kFreightCollectedNumber, Linked::kFreightCollectedDescription, 4, LinkedAccountTypeBit(4), 1007, 1008},
    {131, "Freight paid:", Linked::kFreightPaidNumber, Linked::kFreightPaidDescription, 8, LinkedAccountTypeBit(5), 1015, 1016},
    {135, "Sales tax collected:", Linked::kTaxCollectedNumber, Linked::kTaxCollectedDescription, 5, LinkedAccountTypeBit(2), 1009, 1010},
    {139, "Sales tax paid:", Linked::kTaxPaidNumber, Linked::kTaxPaidDescription, 6, LinkedAccountTypeBit(1) | LinkedAccountTypeBit(2) | LinkedAccountTypeBit(5), 1011, 1012},
};

struct AccountEntry {
  std::string number;
  std::string description;
  int type = 0;
  // Keeps the account out of the combos' items, but both sync methods still find it, so typing the
  // number of a deleted account brings back its description.
  bool deleted = false;
};

class LLinkedAccountsDlg : public LDialogBase {
 public:
  explicit LLinkedAccountsDlg(LProfile& profile) : m_profile(profile) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Linked Accounts", 680, 423, &Layout, false);
    CreateFromTemplate(t);
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutStaticText(w, Linked::kIntro1, "In order to create invoices, customer payments, and business purchases,");
    LCreateLayoutStaticText(w, Linked::kIntro2, "Quillmere requires information about the following accounts:");
    std::vector<LDialogRow> rows = {{0, {{Linked::kIntro1, 60, true}}}, {0, {{Linked::kIntro2, 60, true}}}};
    for (const LinkedRow& row : kRows) {
      LCreateLayoutStaticText(w, row.label, row.text);
      LCreateLayoutComboBox(w, row.number);
      LCreateLayoutComboBox(w, row.description);
      rows.push_back({row.label, {{row.number, 12}, {row.description, 34, true}}});
    }
    LLayOutDialogRows(w, rows);
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  void OnCreate() override {
    SetHelpTopic("neededaccounts");
    // Has to come first: the items below and the descriptions of the defaults are both looked up
    // in m_accounts.
    ReadAccounts();
    for (const LinkedRow& row : kRows) {
      LComboBoxSetChangeCommand(this, row.number, row.numberCommand);
      LComboBoxSetChangeCommand(this, row.description, row.descriptionCommand);
      LComboBoxSetPrompt(this, row.number, "[Number]");
      LComboBoxSetPrompt(this, row.description, "[Description]");
      for (const AccountEntry& account : m_accounts) {
        // A Type outside 0 to 30 is skipped before the shift. An account of Type 5 appears in the
        // expense, freight paid and sales tax paid rows, whose masks contain bit 5.
        if (account.deleted || account.type < 0 || account.type > 30 || !(row.types & LinkedAccountTypeBit(account.type))) continue;
        LComboBoxAddItem(this, row.number, account.number.c_str());
        LComboBoxAddItem(this, row.description, account.description.c_str());
      }
    }
    LShortString misc;
    LDataRecord options;
    // If the table cannot be opened the options record stays as constructed, and GetDefaultAccount
    // is still asked for each kind.
    if (LOpenMiscTable(m_profile, misc)) LoadOptionsRecord(options, misc.c_str());
    for (const LinkedRow& row : kRows) {
      LShortString number;
      GetDefaultAccount(options, m_profile, row.kind, number);
      // Set as text and not picked from the items, so a default that the row does not list, such
      // as a deleted account, is shown too. The description is then synced by a direct call and
      // does not depend on a change command.
      LComboBoxSetText(this, row.number, number.c_str());
      SyncDescription(row);
    }
  }


  void OnCommand(int command, int extraDetail) override {
    for (const LinkedRow& row : kRows) {
      if (command == row.numberCommand) return SyncDescription(row);
      if (command == row.descriptionCommand) return SyncNumber(row);
    }
    LDialogBase::OnCommand(command, extraDetail);
  }

  bool OnOK() override {
    LLinkedAccountsInput input;
    for (const LinkedRow& row : kRows) {
      // Both texts are passed on as they stand, typed or picked, so a number that matches no item
      // reaches SaveLinkedAccounts with its description.
      input.number[row.kind - 1] = Text(row.number);
      input.description[row.kind - 1] = Text(row.description);
    }
    const LAccountFormOutcome outcome = SaveLinkedAccounts(m_profile, input);
    if (outcome.ok) return true;
    LMessageBox box(m_view, outcome.message.c_str(), "Error");
    box.m_style = kLAlertCritical;
    box.Show();
    return false;
  }

 private:
  std::string Text(int id) {
    std::string text = LComboBoxText(this, id);
    return text;
  }

  // Keeps the accounts in table order, which decides the order of the combos' items and which of
  // several accounts with one description SyncNumber takes. If the business is not open or the
  // table cannot be opened, the list stays empty and the combos offer no items.
  void ReadAccounts() {
    LShortString table;
    if (!m_profile.IsOpen() || !LOpenTable(table, m_profile.DataFolder(), kAccountsTable, "ID")) return;
    LDataTableScan scan(table.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      const LDataRecord& record = scan.Record();
      AccountEntry entry;
      entry.number = record.Key();
      LShortString description;
      record.GetString("Description", "", description);
      entry.description = description.c_str();
      entry.type = record.GetInt("Type", 0);
      entry.deleted = record.GetBool("Deleted", false);
      m_accounts.push_back(std::move(entry));
    }
  }

  // The description of the account the number combo names ("" for none).
  void SyncDescription(const LinkedRow& row) {
    const std::string number = Text(row.number);
    // A cleared number leaves the description alone, while a number that matches no account
    // empties it.
    if (number.empty()) return;
    std::string description;
    for (const AccountEntry& account : m_accounts)
      if (account.number == number) {
        description = account.description;
        break;
      }
    LComboBoxSetText(this, row.description, description.c_str());
    // The item is selected as well when the row lists this description. For an account the row
    // leaves out there may be no item, and the description then stays as text only.
    const int item = LComboBoxFindItem(this, row.description, description.c_str());
    if (!description.empty() && item >= 0) LComboBoxSelect(this, row.description, item);
  }

  // The number of the first account with the description, deleted ones included; kept when none.
  void SyncNumber(const LinkedRow& row) {
    const std::string description = Text(row.description);
    if (description.empty()) return;
    for (const AccountEntry& account : m_accounts)
      if (account.description == description) {
        LComboBoxSetText(this, row.number, account.number.c_str());
        return;
      }
  }

  LProfile& m_profile;
  std::vector<AccountEntry> m_accounts;
};

}  // namespace

bool ShowLinkedAccountsDialog(LWindow* owner, LProfile& profile) {
  LLinkedAccountsDlg dialog(profile);
  const bool ok = dialog.Run(owner);
  // The defaults are checked only after the dialog ends without OK, and after it has closed, so
  // the check sees what is stored and not what was typed.
  if (!ok && AreDefaultAccountsMissing(profile)) {
    LMessageBox box(owner ? owner->m_view : nullptr, "", "Warning");
    // Longer than the box's constructor keeps.
    box.m_informativeText.AssignText(kMissingWarning);
    box.m_style = kLAlertWarning;
    box.Show();
  }
  return ok;
}
