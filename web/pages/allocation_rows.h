#pragma once
// The account allocation grid that the accounts payable, cash transaction and journal entry pages
// share: the accounts a row may name, the rows as the server writes them (row r's controls from
// 2000 + r x the row width: account +1, amount +2, tax +3 with a tax column, CR/DR after it), the
// hidden fields rowscount and rowbase, the script variables and the browser script that keeps the
// out-of-balance line and the tax totals, and the reading of posted rows.
//
// The browser's figures only guide the user: every page hands the posted rows to its business
// operation, which sums them and their taxes itself and refuses a transaction that does not
// balance, whatever the balance line said.
//
// Texts go into the page escaped for their place: account texts into script strings with %J,
// into options with %H and %A.
//
// Thread safety: on the connection thread of the request.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class LProfile;
class LWebFormPage;
struct LOperationOutcome;
class LWebRequest;

// The most rows a posted grid may carry (deleted rows included): a larger "rowscount" is refused.
inline constexpr int kLAllocationMaxRows = 500;
inline constexpr int kLAllocationFirstBase = 2000;

// An account a row may name: every account that is neither deleted nor a header, in table order.
struct LAllocationAccount {
  std::string number;
  std::string typeName;  // "Asset", "Liability", "Equity", "Income", "Expense" or empty
  std::string description;
  int type = 0;
  bool taxIncluded = false;  // TaxIncluded, default on for expense accounts
};
std::vector<LAllocationAccount> LAllocationAccounts(LProfile& profile);
// The position of the account numbered number in accounts; -1 when it is not there.
int LAllocationAccountIndex(const std::vector<LAllocationAccount>& accounts, const char* number);

// One row: the account number, the amount text as shown (unsigned), the tax choice (rows with a
// tax column) and the side.
struct LAllocationRow {
  std::string account;
  std::string amount;
  std::string tax;
  bool credit = false;
};

struct LAllocationGridOptions {
  int rowWidth = 3;         // 3, or 4 (a tax column, or the accounts payable page's fixed width)
  bool taxColumn = false;
  bool taxesCounted = false;  // the rows' taxes join the balance (tax paid is tracked)
  int balanceControl = 0;   // the out-of-balance line
  int addControl = 0;       // the Add button
  int amountControl = 0;    // the transaction's amount (0: none, the journal)
  int amountSign = 0;       // -1 payments and bills, +1 receipts, 0 the journal
  int defaultAccount = 0;   // the account of a new row (position in the account list)
  const char* addressControl = "";  // the supplier address the supplier look-up fills ("" none)
  // The name of the browser window in which the page hands what it recorded to the page that
  // opened it (LWriteHandOverScript); "" for none.
  const char* windowName = "";
};

// True when the request is a form's submission (a pressed button): the page then answers with a
// reply script, and its page script and account list are not needed.
bool LIsFormSubmission(LWebRequest& request);

// The grid's variables without the grid: the privilege, the accounts (aAccounts), the money format
// and, when taxesCounted, the tax rates, then the money and tax functions. Appended once.
void LAddAllocationMoneyScript(LWebFormPage& page, LProfile& profile, const std::vector<LAllocationAccount>& accounts,
                               bool taxesCounted);
// The script text of the grid: the variables (privilege, accounts, money format, tax rates), the
// money and tax functions and the grid's functions, configured by the grid options. Appended once.
void LAddAllocationScript(LWebFormPage& page, LProfile& profile, const std::vector<LAllocationAccount>& accounts,
                          const LAllocationGridOptions& grid);

// A spacer and caption, the grid with rows (an empty grid shows "There are no items in this
// list"), the hidden fields rowscount and rowbase, the Add button (not for a viewer), the tax total
// lines (tax column) and the out-of-balance line.
void LWriteAllocationGrid(LWebFormPage& page, LProfile& profile, const std::vector<LAllocationAccount>& accounts,
                          const std::vector<LAllocationRow>& rows, const LAllocationGridOptions& grid,
                          const char* caption);
// The line of a submission's reply script that, in a window named grid.windowName opened by a
// page with doAddRow (the reconciliation page), hands the recorded transaction to it as a ticked
// row and closes the window; elsewhere the line does nothing. The amount is the transaction's
// total as money text, a deposit unless payment.
void LWriteHandOverScript(LWebFormPage& page, const LAllocationGridOptions& grid, const char* date,
                          const char* reference, const char* memo, const char* amount, const char* account, bool payment);
// The entry pages' rows of a date field with its picker, and of the amount that keeps the
// out-of-balance line up to date.
void LWriteEntryDateRow(LWebFormPage& page, int id, const char* label);
void LWriteEntryAmountRow(LWebFormPage& page, int id);

// The start of an entry page's submission: a page that cannot record (cannotRecord, a text, or null
// when it can) and a grid that cannot be read show why and give false; otherwise the posted rows
// are in rows.
bool LBeginEntrySubmission(LWebFormPage& page, const char* cannotRecord, const LAllocationGridOptions& grid,
                           std::vector<LAllocationRow>& rows);

// The rows a posted form carries, in order, deleted rows ("-1") left out. False with a message for
// the form when rowscount is more than kLAllocationMaxRows or not a number.
bool LReadPostedAllocationRows(LWebFormPage& page, const LAllocationGridOptions& grid,
                               std::vector<LAllocationRow>& rows, std::string& error);
// A form drawn again shows the rows it carried: LReadPostedAllocationRows with its error dropped,
// since only a submission reports that the rows could not be read.
void LKeepPostedAllocationRows(LWebFormPage& page, const LAllocationGridOptions& grid, std::vector<LAllocationRow>& rows);
// The signed amount of a posted row (credits negative) in minor units; false when its text is no
// amount the business can hold.
bool LAllocationRowAmount(const LProfile& profile, const LAllocationRow& row, int64_t* amount);

// A field of an operation's refusal and the page control that shows it.
struct LOutcomeFieldControl {
  const char* field;
  int control;
};
// What the submission answers for an operation's outcome that is not kSaved: its question asked
// again through the form, nothing for a cancelled one, a refusal at the control of its field
// (fields ends with a null field; a field not listed is a form error), a failure with its cause.
// True when the outcome is kSaved and the submission goes on.
bool LAnswerOperationOutcome(LWebFormPage& page, const LProfile& profile, const LOperationOutcome& outcome,
                             const LOutcomeFieldControl* fields, const char* failedText);

// One of a page's own checks before it records: whether it fails, where (0: a form error) and
// with which text.
struct LFieldCheck {
  bool fails;
  int control;
  const char* message;
};
// Shows the first check that fails; true when none does.
bool LPassesFieldChecks(LWebFormPage& page, std::initializer_list<LFieldCheck> checks);

// The texts the entry pages share.
inline constexpr char kLWrongDateText[] = "Date is wrong. Check that it is in YYYY-MM-DD format";
inline constexpr char kLNoDescriptionText[] = "Please enter a transaction description.";
inline constexpr char kLNoReferenceText[] = "You must enter a transaction reference number.";
inline constexpr char kLAccountGoneText[] = "This account no longer exists. Please select another account.";
