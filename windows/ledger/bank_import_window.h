#pragma once
// Bank statements into the ledger from the desktop: the "Browse transaction file" dialog that
// picks an OFX or CSV file, the "Import Transactions" window that lists the statement's lines
// with a tick each and posts the ticked ones through ImportStatementRows (ledger/bank_import.h),
// the operation the web calls too, and the reading of a CSV statement through the CSV import
// wizard over the bank CSV target.
//
// Every posted line is a balanced transaction against its allocation account, shown in the
// list's "Allocation" column (a double click changes it); a line imported before into the same
// account is not posted again, and the window names it.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/text/string.h"
#include "ledger/bank_import.h"
#include "ui/window/timer_owner.h"
#include "ui/window/window.h"

struct LBankStatement;
class LProfile;
class LLedgerTransaction;
struct LCashTransactionValues;

namespace LBankImportIds {
enum : int {
  // Browse transaction file.
  kBrowseIntro = 101, kBrowsePath = 104, kBrowseLabel = 105, kBrowseButton = 106,
  // Import Transactions.
  kIntro = 100, kAccount = 101, kAccountLabel = 102, kList = 103, kGroup = 104,
  kCmdEditAllocation = 1001, kCmdTicked = 1002, kCmdAccountChosen = 1003,
  kLoadTimer = 201,
};
// The list's columns (after its check-box column).
enum : int { kColDate, kColMemo, kColDeposits, kColPayments, kColLedgerRef, kColAllocation };
}  // namespace LBankImportIds

// Reads the CSV bank file at path into statement through the CSV import wizard over the bank CSV
// target created under name (kTransactionCsvImportName or kReconcileCsvImportName), the file
// preselected. A cancelled wizard leaves the statement empty.
void ReadBankCsvFile(LWindow* owner, LProfile& profile, const char* path, const char* name, LBankStatement& statement);

// The "Deposits" and "Payments" cells of a signed amount: the amount under Deposits when it is 0
// or more, else its absolute value under Payments; the other cell empty.
void LStatementAmountCells(const LProfile& profile, int64_t amount, LShortString& deposit, LShortString& payment);

// True when the path's extension (after the last '.' of its last component) is ".csv" in any case.
bool LIsCsvStatementPath(const char* path);

// Reads the statement file the way both bank windows do: a CSV file through the wizard, any other
// through the OFX reader. False, with the reader's message shown in "Transaction Import Error"
// and the statement emptied, when the OFX reader refuses the file.
bool LReadStatementFile(LWindow* owner, LProfile& profile, const char* path, const char* csvName,
                        LBankStatement& statement);

// The open-file panel "Locate bank statement file" in the folder of the user's ImportFolder
// setting, which it keeps. True with path set when a file was chosen.
bool LLocateBankStatementFile(LWindow* owner, std::string* path);

// The cash transaction dialog as the bank windows open it: the presets in; true, with the
// recorded transaction read back into recorded, when the user recorded it. The desktop sets it
// where the dialog is built; until then the commands that would open it stay disabled.
using LCashDialogRunner = std::function<bool(LWindow* owner, LProfile& profile, const LCashTransactionValues& presets,
                                             LLedgerTransaction& recorded)>;
void LSetCashDialogRunner(LCashDialogRunner runner);
const LCashDialogRunner& LCashDialogRunnerOf();

class LImportTransactionWindow : public LResizableDialog, public LTimerOwner {
 public:
  LImportTransactionWindow(LProfile& profile, const char* path);

  bool Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void RelayoutForClientSize(int widthPixels, int heightPixels) override;
  void OnTimer(int timerId) override;

  // Loads the statement file into the list (timer 201). False when it could not be read.
  bool LoadStatement();
  // The rows as the window shows them: ticks from the list, allocations as edited.
  std::vector<LStatementImportRow> GatherRows();
  // The result of the last Import.
  const LStatementImportResult& Result() const { return m_result; }
  // Changes the allocation account of the list's row (an account number).
  void SetRowAllocation(int row, const char* account);

 private:
  // Places the controls for a client area of width x height pixels.
  void LayOut(int width, int height);
  void FillList();
  void MarkRowsOnTheBooks();
  int RowIndex(int listRow);

  LProfile& m_profile;
  LShortString m_path;
  LShortString m_account;
  std::vector<LStatementImportRow> m_rows;
  LStatementImportResult m_result;
};

// Opens the import window for the file under the placement "ImportTransactionWindow". True when
// it closed after importing.
bool OpenImportTransactionWindow(LWindow* owner, LProfile& profile, const char* path);

// The main window's Import Transactions (1040): the browse dialog, then the import window.
void RunBrowseTransactionFile(LWindow* owner, LProfile& profile);

class LBrowseTransactionFileDlg : public LDialogBase {
 public:
  explicit LBrowseTransactionFileDlg(LProfile& profile) : m_profile(profile) {}
  bool Run(LWindow* owner);
  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  // The file chosen when the dialog closed with OK (empty: none named).
  const char* Path() const { return m_path.c_str(); }

 private:
  LProfile& m_profile;
  LShortString m_path;
};
