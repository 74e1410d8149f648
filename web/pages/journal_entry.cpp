// The journal entry page: construction and script, the stored transaction into the grid, the
// fields, and the submission through the journal entry operation.
#include "web/pages/journal_entry.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/ledger/journal_entries.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/scanning.h"
#include "web/pages/allocation_rows.h"
#include "web/pages/form_page.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Shows a manual journal entry as a form and turns the posted form back into a transaction for
// RecordJournalEntry. The constructor opens the business and prepares the scripts, BuildForm fills
// the fields and rows, WriteBody writes them out, and OnSubmit checks and records. The entry's
// identity and its opened lines travel through the browser in hidden fields, because a submission
// is a separate request. The scripts address controls 1002 to 1004 by literal number, so those
// must change together with the constants here.
constexpr int kJournalEntryDate = 1001, kJournal = 1002, kJournalEntryReference = 1003, kJournalEntryMemo = 1004, kJournalEntryAdd = 1005, kJournalEntryBalance = 1006;

// The journal types in the drop-down's order, with the names of their script variables.
const char* const kJournals[] = {"Payments", "Receipts", "Sales", "Purchases", "General"};
// Runs parallel to kJournals: the constructor appends the name to "szRefPrefix", so index 4,
// "General", becomes szRefPrefixGenJournal. Reordering one array means reordering the other.
const char* const kJournalVariables[] = {"Payment", "Receipt", "Sales", "Purchases", "GenJournal"};

constexpr LStandardTopLinks kJournalEntryLinks("viewjournal", "Journal List", "help/journalentryweb.html");
// The same without the journal list, while it is not served.
constexpr LStandardTopLinks kLinksWithoutList("help/journalentryweb.html");

// A new journal proposes its own reference and memo; an existing entry is warned about first.
constexpr const char kJournalScript[] =
    "var lastJournal = null;\n"
    "function doOnChangeJournal() {var s = document.getElementById('1002'); var name = s.options[s.selectedIndex].text;"
    "if (!bNewJournalEntry) alert(szJournalWarning);"
    "if (name != lastJournal) {var i = s.selectedIndex; document.getElementById('1003').value = aJournalRefs[i];"
    "document.getElementById('1004').value = aJournalMemos[i];} lastJournal = name;}\n"
    "window.addEventListener('load', function() {var s = document.getElementById('1002');"
    "if (s) lastJournal = s.options[s.selectedIndex].text; doOnLoadGrid();});\n";

// The lines as "account amount" joined by ';', for the hidden field that names what was opened.
std::string LinesText(const std::vector<LJournalEntryLine>& lines) {
  std::string text;
  // Amounts are written as signed integers, not as formatted money, and every line ends with ';'.
  // A debit of 2500 to 5100 against a credit to 1000 gives "5100 2500;1000 -2500;".
  for (const LJournalEntryLine& line : lines)
    text += std::string(line.account.c_str()) + " " + std::to_string(line.amount) + ";";
  return text;
}

// Reads back the text that LinesText wrote. The text arrives in a posted field, so the number of
// lines is capped at kLAllocationMaxRows and a part without a blank is skipped.
std::vector<LJournalEntryLine> LinesOfText(const std::string& text) {
  std::vector<LJournalEntryLine> lines;
  for (size_t from = 0; from < text.size() && lines.size() < size_t(kLAllocationMaxRows);) {
    // For "5100 2500;1000 -2500;" the first ';' is at 9, so the next part starts at 10; the second
    // is at 20, and 21 equals the size, which ends the loop.
    const size_t end = text.find(';', from);
    const std::string part = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const size_t blank = part.find(' ');
    if (blank != std::string::npos) {
      LJournalEntryLine line;
      line.account = part.substr(0, blank).c_str();
      line.amount = LParseInt64(part.c_str() + blank + 1);
      lines.push_back(line);
    }
    // Text without a final ';' ends here. Going on would add 1 to npos, which wraps to 0 and would
    // read the text again from its start.
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return lines;
}

// m_opened guards each stage: without a business there are no fields and no grid, only a message,
// and a submission is refused.
class JournalEntryPage : public LWebFormPage {
 public:
  explicit JournalEntryPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetRecordingDialog("Journal Entry");
    SetDefaultTargets("journalentry", "main");
    LAddFormTopLinks(*this, LWebPageIsServed(m_request, "viewjournal") ? kJournalEntryLinks : kLinksWithoutList);
    AddScriptText(kLQuestionScript);
    // An empty txnref means a new entry. WriteBody writes both values back under the same names,
    // so a submission finds the same identity here.
    m_reference = m_request.Param("txnref");
    m_date = m_request.Param("txndate");
    m_opened = LOpenSessionBusiness(m_request, m_profile);
    if (!m_opened) return;
    // The account list serves the script and the grid; OnSubmit works from the posted rows, so a
    // submission skips the read.
    if (!LIsFormSubmission(m_request)) m_accounts = LAllocationAccounts(m_profile);
    // Must be set before the allocation script is added. The same options later go to the grid and
    // to the reading of posted rows, which keeps them in agreement on the controls.
    m_spec.rowWidth = 3;
    m_spec.balanceControl = kJournalEntryBalance;
    m_spec.addControl = kJournalEntryAdd;
    LAddAllocationScript(*this, m_profile, m_accounts, m_spec);
    if (LIsFormSubmission(m_request)) return;
    LLongString text;
    text.AppendFormat("var bNewJournalEntry = %s;\nvar szJournalWarning = \"%J\";\nvar aJournalRefs = new Array();\n"
                      "var aJournalMemos = new Array();\n",
                      m_reference.empty() ? "true" : "false", kJournalChangeWarning);
    LShortString reference, memo;
    for (int i = 0; i < 5; ++i) {
      // A journal without defaults is skipped but keeps its index, so the later ones still match
      // the drop-down's selectedIndex.
      if (!JournalEntryDefaults(m_profile, kJournals[i], reference, memo)) continue;
      text.AppendFormat("aJournalRefs[%d] = \"%J\";\naJournalMemos[%d] = \"%J\";\nvar szRefPrefix%s = \"%J\";\n", i,
                        reference.c_str(), i, memo.c_str(), kJournalVariables[i], reference.c_str());
    }
    AddScriptText(text.c_str());
    AddScriptText(kJournalScript);
  }

  void BuildForm() override {
    if (!m_opened) return;
    LJournalEntryValues values;
    values.memo = "Journal Entry";
    if (!m_reference.empty()) {
      LJournalEntryValues stored;
      // When the entry is gone, its date and reference are still shown, but the grid and
      // m_openedLines stay empty and WriteBody adds a notice.
      m_found = LoadJournalEntry(m_profile, m_date.c_str(), m_reference.c_str(), stored);
      values.date = m_date.c_str();
      values.reference = m_reference.c_str();
      if (m_found) {
        values.journal = stored.journal;
        values.memo = stored.memo;
      }
      LWriteFormFields(*this, m_profile, JournalEntryFormFields(), values);
      if (!m_found) return;
      // Taken from stored.opened, not from stored.lines, which fill the grid; OnSubmit hands it to
      // the operation as values.opened.
      m_openedLines = LinesText(stored.opened);
      LShortString text;
      for (const LJournalEntryLine& line : stored.lines) {
        LAllocationRow row;
        row.account = line.account.c_str();
        // The grid shows a magnitude and a side: -2500 becomes the money text of 2500 with credit
        // set, and zero counts as a debit.
        m_profile.FormatMoney(line.amount < 0 ? -line.amount : line.amount, text);
        row.amount = text.c_str();
        row.credit = line.amount < 0;
        m_rows.push_back(std::move(row));
      }
      return;
    }
    LShortString reference, memo;
    LFormatDate(time(nullptr), values.date);
    values.journal = "General";
    // Without defaults the reference stays blank, and OnSubmit refuses the entry until one is
    // typed.
    if (JournalEntryDefaults(m_profile, "General", reference, memo)) values.reference = reference;
    LWriteFormFields(*this, m_profile, JournalEntryFormFields(), values);
    LKeepPostedAllocationRows(*this, m_spec, m_rows);
  }

  void WriteBody() override {
    if (!m_opened) {
      m_request.Printf("<tr><td>The business cannot be opened.</td></tr>");
      return;
    }
    WriteHiddenField("txnref", m_reference.c_str());
    WriteHiddenField("txndate", m_date.c_str());
    WriteHiddenField("donotpocess", "0");
    WriteHiddenField("answers", "");
    WriteHiddenField("openedlines", m_openedLines.c_str());
    if (!m_reference.empty() && !m_found)
      m_request.Printf("<tr><td colspan=2 class=notice>%H</td></tr>",
                       "This transaction is no longer in the journal: recording it posts it as a new one.");
    m_request.Printf("<tr><td colspan=2>%H</td></tr><tr><td colspan=2>%H</td></tr><tr><td colspan=2>&nbsp;</td></tr>",
                     "For a manual journal entry enter the details of the transaction",
                     "and then allocate the amount to one or more accounts.");
    WriteScripts();
    LWriteEntryDateRow(*this, kJournalEntryDate, "Date:");
    WriteChoiceList(kJournal, "Journal:", std::vector<std::string>(kJournals, kJournals + 5),
                    "data-onchange='doOnChangeJournal();'");
    WriteTextField(kJournalEntryReference, "Reference:", 243, 24);
    WriteTextArea(kJournalEntryMemo, "Journal memo:", 4, 40);
    LWriteAllocationGrid(*this, m_profile, m_accounts, m_rows, m_spec, "Account Allocation:");
  }

  bool OnSubmit() override {
    std::vector<LAllocationRow> rows;
    if (!LBeginEntrySubmission(*this, m_opened ? nullptr : "The business cannot be opened.", m_spec, rows))
      return false;
    LJournalEntryValues values;
    LReadFormFields(*this, m_profile, JournalEntryFormFields(), values);
    // These name the entry as it was opened, while values.reference and values.date hold what the
    // user may have changed. Both are empty for a new entry.
    values.storedReference = m_reference.c_str();
    values.storedDate = m_date.c_str();
    values.userName = m_request.Session().GetValue("user");
    values.opened = LinesOfText(m_request.Param("openedlines"));
    int64_t sum = 0;
    for (const LAllocationRow& row : rows) {
      LJournalEntryLine line;
      line.account = row.account.c_str();
      // Amounts are signed, so debits and credits of a balanced entry cancel to 0. The overflow
      // check keeps a wrapped sum from passing as balanced.
      if (!LAllocationRowAmount(m_profile, row, &line.amount) || __builtin_add_overflow(sum, line.amount, &sum)) {
        ShowFormError("Please enter a valid amount in every row.");
        return false;
      }
      values.lines.push_back(line);
    }
    // The page's own checks, in its order, with its texts; the operation checks again.
    if (!LPassesFieldChecks(
            *this, {{sum != 0, kJournalEntryAdd,
                     "You can only record a balanced transaction. Please click Add to add the account to apply an "
                     "amount to."},
                    {values.reference.IsEmpty(), kJournalEntryReference, kLNoReferenceText},
                    {values.memo.IsEmpty(), kJournalEntryMemo, kLNoDescriptionText},
                    {!LIsValidDateText(values.date.c_str()), kJournalEntryDate, kLWrongDateText},
                    {values.lines.empty(), 0,
                     "No accounts have been applied. Please click Add to add the account to apply an amount to."}}))
      return false;
    LJournalEntryResult result;
    const LOperationOutcome outcome =
        RecordJournalEntry(m_profile, values, LReadPageAnswers(m_request.Param("answers")), result);
    // This question is turned into a refusal, so the user gets no chance to confirm it; other
    // outcomes go on to LAnswerOperationOutcome.
    if (outcome.kind == LOutcomeKind::kQuestion && outcome.question == LQuestion::kRecordReconciled) {
      ShowFormError("You can't record this transaction, because it has been already reconciled.");
      return false;
    }
    // Maps the operation's field names to controls. "Balance" has no input of its own and points
    // to the Add button; the null entry ends the list.
    static const LOutcomeFieldControl kFields[] = {{"Date", kJournalEntryDate},      {"Journal", kJournal}, {"Reference", kJournalEntryReference},
                                                   {"Memo", kJournalEntryMemo},      {"Balance", kJournalEntryAdd},     {nullptr, 0}};
    return LAnswerOperationOutcome(*this, m_profile, outcome, kFields, "The journal entry could not be recorded.");
  }

 private:
  std::string m_reference;
  std::string m_date;
  std::string m_openedLines;
  // Has meaning only when m_reference is not empty; for a new entry it stays false and no notice
  // is shown.
  bool m_found = false;
  LProfile m_profile;
  bool m_opened = false;
  std::vector<LAllocationAccount> m_accounts;
  std::vector<LAllocationRow> m_rows;
  LAllocationGridOptions m_spec;
};

}  // namespace

void HandleJournalEntry(LWebRequest& request) { LServeWebPage<JournalEntryPage>(request); }
