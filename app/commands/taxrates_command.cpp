// The terminal form of the Tax Rates page: the usage, the list, the questions of the tax rate
// dialog, then the commands.
#include "app/commands/taxrates_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands/terminal_questions.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/text/country_codes.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"
#include "options/tax_rates.h"

namespace {

const char kTaxRatesUsage[] =
    "usage: quillmere -taxrates                     list the tax rates of the default business\n"
    "       quillmere -taxrates add                 add a rate (asks its name, percentage and accounts)\n"
    "       quillmere -taxrates change N            change rate N\n"
    "       quillmere -taxrates delete N [N...]     delete rates\n"
    "       quillmere -taxrates default N           the rate new items get (0: none)\n"
    "       quillmere -taxrates reset COUNTRY [REGION]  replace every rate by the country's rates\n"
    "Without a terminal the answers are read from standard input, one a line (an empty line keeps\n"
    "the value shown in brackets).\n";

// Status 2 marks a wrong command line, apart from the 1 that Answer gives for a refused operation.
int TaxRatesUsage() {
  fputs(kTaxRatesUsage, stderr);
  return 2;
}

// The common end of the commands that store something: the done text on standard output with
// status 0, or the operation's own message on standard error with status 1.
int Answer(const LOperationOutcome& outcome, const char* done) {
  if (outcome.IsSaved()) {
    printf("%s\n", done);
    return 0;
  }
  fprintf(stderr, "quillmere: %s\n", outcome.message.c_str());
  return 1;
}

// A rate number of the command line: 1 to 9999 (0 too when zero is true); false otherwise.
bool ReadNumber(const char* text, bool zero, int* number) {
  // Four digits at most keep atoi far from overflow, and strspn refuses signs, blanks and letters.
  // "0012" is read as 12, while "-1" and "12a" are refused.
  if (!text || !*text || strlen(text) > 4 || strspn(text, "0123456789") != strlen(text)) return false;
  *number = atoi(text);
  // The number is written before this test, so after a refused "0" it holds 0; callers should go
  // by the return value.
  return *number >= (zero ? 0 : 1);
}

void PrintTaxRates(const LProfile& profile) {
  int defaultRate = 0;
  // One call gives both the rows and the number of the default rate, which is compared with each
  // row's number to place the "(default)" mark.
  const std::vector<LTaxRateRow> rows = ListTaxRates(profile, &defaultRate);
  if (rows.empty()) {
    printf("The business has no tax rates; quillmere -taxrates add adds one.\n");
    return;
  }
  printf("%-3s %-24s %-16s %-28s %s\n", "No", "Name", "Rate", "Collected account", "Paid account");
  for (const LTaxRateRow& row : rows) {
    printf("%-3d %-24s %-16s %-28s %s%s\n", row.number, row.name.c_str(), row.rateText.c_str(),
           row.payableAccount.c_str(), row.paidAccount.c_str(), row.number == defaultRate ? "  (default)" : "");
  }
}

// The dialog's questions, with the rate's present values (or a new rate's proposals) as defaults.
bool AskRate(LTerminalQuestions& ask, const LProfile& profile, int number, LTaxRateInput* input) {
  // Rates are numbered from 1, so rate N is rows[N - 1]. For a new rate number is 0 and current
  // stays null, which selects the proposals below in place of present values. current points into
  // rows, so rows must not change while it is in use.
  const std::vector<LTaxRateRow> rows = ListTaxRates(profile);
  const LTaxRateRow* current = number > 0 && number <= static_cast<int>(rows.size()) ? &rows[number - 1] : nullptr;
  // A combined rate is made of two simple ones, and the rate being edited cannot be a part of
  // itself. With simple rates 1, 2 and 3, changing rate 2 leaves two others, so the combined kind
  // can be offered.
  int simpleOthers = 0;
  for (const LTaxRateRow& row : rows)
    if (!row.combined && row.number != number) ++simpleOthers;
  if (!ask.Ask("Tax name:", current ? current->name.c_str() : "Sales Tax", &input->name)) return false;
  int kind = current && current->combined ? 1 : 0;
  // With fewer than two other simple rates the question is left out and kind keeps its value: that
  // of the present rate, or simple for a new one.
  if (simpleOthers >= 2 &&
      !ask.AskChoice("Kind of rate:", {"Simple tax rate", "Combined tax rate (two rates together)"}, kind, &kind))
    return false;
  input->combined = kind == 1;
  if (input->combined) {
    std::string first, second;
    if (current && current->combined) {
      const std::string text = current->rateText.c_str();
      // The parts are taken from the displayed text, where a leading '*' marks a compound rate.
      // For "*5+7" start is 1 and plus is 2, which gives "5" and "7"; "5+7" gives the same parts
      // with start 0. Without a '+' both defaults stay empty.
      const size_t start = text[0] == '*' ? 1 : 0, plus = text.find('+');
      if (plus != std::string::npos) {
        first = text.substr(start, plus - start);
        second = text.substr(plus + 1);
      }
    }
    if (!ask.Ask("Tax rate 1:", first, &input->rate1) || !ask.Ask("Tax rate 2:", second, &input->rate2)) return false;
    if (!ask.AskYesNo("Compound, so rate 2 is applied after rate 1?", current && current->rateText.c_str()[0] == '*',
                      &input->compound))
      return false;
  } else {
    // A combined rate that is being made simple has no single percentage to offer, so its default
    // is empty, like that of a new rate.
    std::string percent = current && !current->combined ? current->rateText.c_str() : "";
    if (!ask.Ask("Simple tax rate (%):", percent, &input->percent)) return false;
    if (!ask.AskYesNo("Show zero percent?", current && current->showZero, &input->showZero)) return false;
  }
  // A new rate is proposed the accounts of the last rate, which fall back to the default accounts.
  LShortString payable, paid;
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  // Changing rate 2 proposes the accounts of rate 2. Adding to a list of four proposes those of
  // rate 4, and with an empty list the number is 0.
  const int proposedFrom = current ? number : static_cast<int>(rows.size());
  GetTaxPayableAccount(tax, profile, proposedFrom, payable);
  GetTaxPaidAccount(tax, profile, proposedFrom, paid);
  return ask.Ask("Sales tax collected account:", payable.c_str(), &input->payableAccount) &&
         ask.Ask("Sales tax paid account:", paid.c_str(), &input->paidAccount);
}

}  // namespace

int RunTaxRatesCommand(int count, const char* const* items, LTerminalQuestions& questions) {
  // Without a verb the command lists the rates, so "-taxrates" and "-taxrates list" do the same.
  const char* verb = count >= 3 ? items[2] : "list";
  LProfile profile;
  if (!profile.IsOpen()) {
    fprintf(stderr, "quillmere: the data folder cannot be opened.\n");
    return 1;
  }
  if (strcmp(verb, "list") == 0) {
    if (count > 3) return TaxRatesUsage();
    PrintTaxRates(profile);
    return 0;
  }
  int number = 0;
  if (strcmp(verb, "add") == 0 || strcmp(verb, "change") == 0) {
    const bool add = verb[0] == 'a';
    // "add" takes no number and leaves it at 0, which AskRate understands as a new rate; "change"
    // must have exactly one, from 1 up.
    if (count != (add ? 3 : 4) || (!add && !ReadNumber(items[3], false, &number))) return TaxRatesUsage();
    // The list is read here to refuse a missing rate before any question is asked. The 0 of "add"
    // passes this test.
    if (number > static_cast<int>(ListTaxRates(profile).size())) {
      fprintf(stderr, "quillmere: there is no tax rate %d.\n", number);
      return 1;
    }
    LTaxRateInput input;
    if (!AskRate(questions, profile, number, &input)) {
      fprintf(stderr, "quillmere: %s Nothing was changed.\n", questions.Failure().c_str());
      return 1;
    }
    LBlockingWaitHandler waiter;
    // number goes in by address, so the text with the rate's number is built after the call and
    // not before it.
    const LOperationOutcome outcome = SaveTaxRate(profile, &number, input, waiter);
    const std::string done = "Tax rate " + std::to_string(number) + " (" + LTrimmed(input.name) + ") is saved.";
    return Answer(outcome, done.c_str());
  }
  if (strcmp(verb, "delete") == 0) {
    std::vector<int> numbers;
    // The whole line is read before anything is deleted, so one wrong number leaves every rate in
    // place. The numbers go to the operation together, since deleting one at a time would shift
    // the numbers of the rest.
    for (int i = 3; i < count; ++i) {
      if (!ReadNumber(items[i], false, &number)) return TaxRatesUsage();
      numbers.push_back(number);
    }
    if (numbers.empty()) return TaxRatesUsage();
    const int status = Answer(DeleteTaxRates(profile, numbers), "The tax rates are deleted; the others are numbered again:");
    // The remaining rates have new numbers now, so the list is printed for the next command to go
    // by.
    if (status == 0) PrintTaxRates(profile);
    return status;
  }
  if (strcmp(verb, "default") == 0) {
    // Here 0 is a valid number and means that new items get no rate.
    if (count != 4 || !ReadNumber(items[3], true, &number)) return TaxRatesUsage();
    return Answer(SetDefaultTaxRate(profile, number),
                  number == 0 ? "New items get no tax rate." : "New items get this tax rate.");
  }
  if (strcmp(verb, "reset") == 0) {
    // The country must be a two-letter code with a known name, checked before the rates are
    // replaced. The region may be left out and is then passed as an empty text.
    if (count < 4 || count > 5 || strlen(items[3]) != 2 || !*LCountryCodeToName(items[3])) return TaxRatesUsage();
    const int status = Answer(ResetTaxRates(profile, items[3], count == 5 ? items[4] : ""),
                              "The tax rates are those of the country now:");
    if (status == 0) PrintTaxRates(profile);
    return status;
  }
  return TaxRatesUsage();
}

// The form for the real command line, with its own asker; the overload above takes the asker from
// its caller.
int RunTaxRatesCommand(int count, const char* const* items) {
  LTerminalQuestions questions;
  return RunTaxRatesCommand(count, items, questions);
}
