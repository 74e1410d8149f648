// The terminal set-up, in the order of its questions: the business, the chart of accounts, web
// access; then the checks of every answer and the stores.
#include "app/commands/setup_terminal.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/commands/terminal_questions.h"
#include "app/service/web_access_settings.h"
#include "app/service/web_access_setup.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/setup/new_business.h"
#include "business/setup/quick_start.h"
#include "business/tax/business_text.h"
#include "business/tax/country_tax_defaults.h"
#include "business/tax/tax_engine.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/email_address.h"
#include "foundation/store/data_record.h"
#include "foundation/text/country_codes.h"
#include "foundation/text/scanning.h"
#include "options/tax_rates.h"
#include "web/users/web_accounts.h"

namespace {

// Printed to standard output with status 0 for -help, and to standard error with status 2 for
// arguments that are not understood.
const char kSetupTerminalUsage[] =
    "usage: quillmere -setup          set up the default business and web access (asks on the terminal)\n"
    "       quillmere -setup -check   exit status 0 when the default business is set up, 1 when not\n"
    "Without a terminal the answers are read from standard input, one a line in the order of the\n"
    "questions (an empty line takes the default shown in brackets; a password is given twice). When\n"
    "the business is set up already, the first answer (yes or no) says whether to change it.\n";

// Looks for a two-letter code in a list such as "GB,AU,IE". Each step is three characters, two
// letters and a comma, so "IE" is compared at offsets 0, 3 and 6. A country of any other length is
// in no list.
bool InList(const char* country, const char* list) {
  for (const char* p = list; strlen(country) == 2 && *p; p += 3) {
    if (strncmp(p, country, 2) == 0) return true;
    // The last code is followed by the end of the string and not by a comma; stopping here keeps
    // the step of three from jumping past the terminator.
    if (!p[2]) break;
  }
  return false;
}

// The rates a business of country (and region) gets, as "VAT(23%) 23%, VAT(13.5%) 13.5%".
std::string CountryRatesText(const char* country, const char* region) {
  // Today's date is made in the text form of the table's dates, because the rows are compared with
  // it as strings.
  LShortString today;
  LFormatDate(time(nullptr), today);
  std::string text;
  for (const LCountryTaxRow* row = LGetCountryTaxDefaults(); row->country; ++row) {
    // An empty region lets the rows of every region of the country through; a region that is given
    // must match exactly.
    if (strncmp(row->country, country, 2) != 0 || (*region && strcmp(row->region, region) != 0)) continue;
    // Skips rates that start after today and rows that have an end date, even one still to come,
    // so the text lists the open-ended rates already in force. When no row is left the result is
    // empty, which AskTaxRates takes as "no built-in rates".
    if (strcmp(today.c_str(), row->startDate) < 0 || *row->endDate) continue;
    LShortString percent;
    FormatTaxPercentageWith(".", percent, row->rate);
    if (!text.empty()) text += ", ";
    text += std::string(row->name) + " " + percent.c_str();
  }
  return text;
}

// One run of the set-up questions. The Ask methods fill m_answers, m_web and the country, and
// return false when a question gets no answer; Apply then checks everything again and does the
// storing. The asker and the profile are held by reference and must outlive the run.
class LSetupRun {
 public:
  LSetupRun(LTerminalQuestions& questions, LProfile& profile, const char* country, bool newBusiness)
      : m_ask(questions), m_business(profile), m_country(country), m_newBusiness(newBusiness) {
    // Both accounts must have a description to count as existing. With just one of them present,
    // AskChart words its question as for a chart that is still to be made.
    LShortString checking, card;
    GetAccountDescription(profile, "1110", checking);
    GetAccountDescription(profile, "2110", card);
    m_accountsExist = !checking.IsEmpty() && !card.IsEmpty();
  }

  // The country decides the currency and the tax rates a new business starts with; a business
  // that was set up before keeps its own.
  bool AskCountry() {
    if (!m_newBusiness) return true;
    // The checks handed to the asker share one convention: an empty string accepts the answer, and
    // any other text is the reason for refusing it.
    auto known = [](const std::string& text) {
      const std::string code = LTrimmed(text);
      return code.size() == 2 && *LCountryCodeToName(code.c_str())
                 ? std::string()
                 : std::string("Please answer with the two-letter code of a country (IE, GB, US, ...).");
    };
    std::string answer;
    if (!m_ask.Ask("Country (two-letter code):", m_country, &answer, known)) return false;
    // The check looked at the trimmed text, so the same trimming is needed before the code is
    // kept; later comparisons such as the one with "CA" expect exactly two letters.
    m_country = LTrimmed(answer);
    m_ask.Say(std::string("Country: ") + LCountryCodeToName(m_country.c_str()) + ".");
    return true;
  }

  // Must come after the province question, because the province narrows the rates listed. The
  // choice is only remembered in m_useTaxRates here; Apply acts on it.
  bool AskTaxRates() {
    if (!m_newBusiness) return true;
    const std::string rates = CountryRatesText(m_country.c_str(), m_answers.province.c_str());
    if (rates.empty()) {
      m_ask.Say("There are no built-in tax rates for this country; add yours with quillmere -taxrates.");
      // With no rates to offer the question is skipped and the business is treated as one that
      // declined them.
      m_useTaxRates = false;
      return true;
    }
    m_ask.Say("The tax rates of " + std::string(LCountryCodeToName(m_country.c_str())) + ": " + rates + ".");
    if (!m_ask.AskYesNo("Use these tax rates?", true, &m_useTaxRates)) return false;
    if (!m_useTaxRates) m_ask.Say("The business starts without tax rates; add yours with quillmere -taxrates.");
    return true;
  }

  // Asks in an order in which later questions use earlier answers: the country proposes the
  // currency and decides whether a province is asked, and country and province together select the
  // tax rates.
  bool AskBusiness() {
    m_ask.Say("");
    m_ask.Say("Quillmere Quick Start Wizard");
    m_ask.Say("Welcome to Quillmere.");
    if (!AskCountry()) return false;
    m_ask.Say("To get started, please enter your business details.");
    std::string stored = LStoredMiscText(m_business, kMiscCompany, "Name");
    // This text is a placeholder and not a real name, so it is not offered as the default.
    if (stored == "[Change the company name]") stored.clear();
    auto nameCheck = [this](const std::string& name) {
      return CheckQuickStartBusinessName(m_business, name).message;
    };
    if (!m_ask.Ask("Business name:", stored, &m_answers.name, nameCheck)) return false;
    m_ask.Say("(The address and the contact details are asked a line at a time; an empty line ends each.)");
    if (!m_ask.AskLines("Address", 8, &m_answers.address)) return false;
    if (!m_ask.AskLines("Contact details", 8, &m_answers.contact)) return false;
    if (IsCurrencyPageNeeded(m_business)) {
      m_ask.Say("Please select your default currency symbol and name.");
      LRegionalSettings country;
      // Proposes the currency of the chosen country. The profile's own settings are left alone, as
      // nothing may be stored before Apply.
      LCurrencySettingsOfCountry(m_country.c_str(), &country);
      if (!m_ask.Ask("Currency symbol:", country.m_currencySymbol.c_str(), &m_answers.currencySymbol)) return false;
      LShortString name, subunit;
      // The proposed name follows the symbol just typed as well as the country, so this has to
      // wait for the symbol's answer.
      GetCurrencyNames(LTrimmed(m_answers.currencySymbol).c_str(), m_country.c_str(), name, subunit);
      if (!m_ask.Ask("Currency name:", name.c_str(), &m_answers.currencyName)) return false;
    }
    if (m_country == "CA") {
      std::vector<std::string> provinces;
      // The loop stops one short of kProvinceCount, so the last entry of the table is not offered.
      // The list is filled from 0 without gaps, which lets the chosen index go straight to
      // LProvinceCode below.
      for (int i = 0; i + 1 < kProvinceCount; ++i) provinces.push_back(LProvinceName(i));
      int chosen = 0;
      if (!m_ask.AskChoice("Select your province:", provinces, LProposedProvinceIndex(), &chosen)) return false;
      m_answers.province = LProvinceCode(chosen);
    }
    if (!AskTaxRates()) return false;
    int type = 0;
    if (!m_ask.AskChoice("Is your business:", {"Product based", "Service based", "Service and product based"}, 0,
                         &type))
      return false;
    // The index of the answer is the enum's value, so the order of the three texts must stay in
    // step with LBusinessType.
    m_answers.businessType = static_cast<LBusinessType>(type);
    return true;
  }

  // Asks which chart to use and, for the default chart alone, the two opening balances. The other
  // charts return early and leave the balances in m_answers untouched.
  bool AskChart() {
    std::vector<std::string> choices = {"Use the default chart of accounts for a business.",
                                        "Create a new chart of accounts list manually."};
    // The import is added last, so the first two choices keep their numbers whether or not it is
    // offered. The cast to LChartChoice below depends on that order.
    if (IsChartImportOffered(m_business)) choices.push_back("Import chart of accounts from the primary business");
    int chart = 0;
    if (!m_ask.AskChoice("Chart Of Accounts", choices, 0, &chart)) return false;
    m_answers.chart = static_cast<LChartChoice>(chart);
    if (m_answers.chart != LChartChoice::kDefault) return true;
    if (m_accountsExist) {
      m_ask.Say("The bank and credit accounts already exist. Manually enter the opening balances below, otherwise "
                "opening balances will be set to 0.");
    } else {
      m_ask.Say("The default chart of accounts has a bank account and a credit card account. Enter their opening "
                "balances below, otherwise opening balances will be set to 0.");
    }
    if (!m_ask.AskYesNo("Enter opening balances?", false, &m_answers.openingBalances)) return false;
    if (!m_answers.openingBalances) return true;
    // The bank account by the name the chart gives it, and the zero in the business's money.
    const std::string bankQuestion = LQuickStartBankBalanceQuestion(m_business, m_country.c_str());
    LShortString zero;
    // Zero is formatted in the money the business will have after Apply, so a new business sees
    // its country's form and not the one the profile holds now.
    QuickStartMoney().FormatMoney(0, zero);
    // Makes a check for one balance question. The questions differ just in their message for an
    // empty answer, so that text is passed in; it is captured as a pointer, which is fine for the
    // string literals used here.
    auto money = [this](const char* empty) {
      return [this, empty](const std::string& text) {
        int64_t amount = 0;
        if (LTrimmed(text).empty()) return std::string(empty);
        return m_business.ParseMoneyChecked(text.c_str(), &amount) ? std::string()
                                                                    : std::string("Please enter a valid opening balance.");
      };
    };
    // Picks the spelling by country: "IE" is in the list and gets "cheque", "US" is not and gets
    // "checking".
    const char* checkingEmpty = InList(m_country.c_str(), "GB,AU,IE,NZ,IN,ZA") ? "Please enter an initial cheque account balance."
                                                                         : "Please enter an initial checking account balance.";
    if (!m_ask.Ask(bankQuestion.c_str(), zero.c_str(), &m_answers.checkingBalance, money(checkingEmpty)))
      return false;
    m_ask.Say("(The credit card balance is what the business owes on the card, as a positive amount; a negative "
              "amount is money the card owes the business.)");
    return m_ask.Ask("Credit Card Account Opening Balance:", zero.c_str(), &m_answers.creditCardBalance,
                     money("Please enter an initial credit card account balance."));
  }

  // The money the business keeps once the set-up is applied: a new business takes its country's
  // (Apply sets the country first), a business set up before keeps its own.
  LRegionalSettings QuickStartMoney() const {
    // Works on a copy, so the profile's regional settings stay as they are while the questions are
    // asked.
    LRegionalSettings money = m_business.m_regional;
    if (m_newBusiness) LCurrencySettingsOfCountry(m_country.c_str(), &money);
    return money;
  }

  // Fills m_web. Declining access returns true at once, since that is a complete answer;
  // m_web.setUp then stays false and Apply skips the web checks and stores.
  bool AskWebAccess() {
    m_ask.Say("");
    m_ask.Say("Set Up Web Access");
    int choice = 0;
    if (!m_ask.AskChoice("Would you like to set up Web Access now?",
                         {"Set up remote access from the local network/internet.", "No, don't allow any remote access."},
                         0, &choice))
      return false;
    m_web.setUp = choice == 0;
    if (!m_web.setUp) return true;
    m_ask.Say("Set Up Web Accounts.");
    auto nameCheck = [](const std::string& text) {
      return LTrimmed(text).empty() ? std::string("Please enter the Account Name.") : std::string();
    };
    if (!m_ask.Ask("Display Name:", "", &m_web.displayName, nameCheck)) return false;
    auto emailCheck = [](const std::string& text) {
      LWebAccessSetupAnswers probe;
      probe.displayName = "-";
      probe.email = text;
      probe.password = probe.passwordAgain = "checked later";
      return CheckWebAccessAccount(probe).message;
    };
    if (!m_ask.Ask("Email Address:", "", &m_web.email, emailCheck)) return false;
    auto passwordCheck = [](const std::string& text) { return LWebPasswordRefusal(text); };
    if (!m_ask.AskSecretTwice("Password:", "Password Again:", &m_web.password, passwordCheck,
                              "Please enter the Account Password twice.\nThe passwords must match."))
      return false;
    // The asker has already compared the two entries, so one value is copied into both fields for
    // the check of the whole account in Apply.
    m_web.passwordAgain = m_web.password;
    // The first account of a new set-up is the one that manages the others: administrator.
    int privilege = 0;
    if (!m_ask.AskChoice("User Privileges:", {"Administrator", "User", "Viewer"}, 0, &privilege)) return false;
    // The list counts from 0 and the privileges from 1: Administrator is answer 0 and privilege 1,
    // Viewer is answer 2 and privilege 3. The order of the texts must therefore not change.
    m_web.privilege = privilege + 1;
    // Businesses are asked just for accounts that are not administrators; for an administrator
    // m_web.profiles stays empty.
    if (m_web.privilege != kLPrivAdministrator && !AskOrganizations()) return false;
    int type = 0;
    if (!m_ask.AskChoice("Choose the type of web access you would like to use.",
                         {"Local Access - Access your data from inside your local network.",
                          "Public Access - Access data from anywhere using a web browser."},
                         0, &type))
      return false;
    m_web.publicAccess = type == 1;
    std::string port;
    // Port 0 is refused here although the parser may give it, since 0 is also the fallback passed
    // in. After the question the same trimmed text is parsed again into m_web.port, which is why
    // that second result can be ignored.
    auto portCheck = [](const std::string& text) {
      uint16_t value = 0;
      return LParseWebPort(LTrimmed(text).c_str(), 0, &value) && value != 0
                 ? std::string()
                 : std::string("A port is a number from 1 to 65535.");
    };
    if (!m_ask.Ask("Port:", std::to_string(GetWebServerPort()), &port, portCheck)) return false;
    (void)LParseWebPort(LTrimmed(port).c_str(), 0, &m_web.port);
    return true;
  }

  // Shows the businesses numbered from 1 and turns an answer such as "1, 3" into names in
  // m_web.profiles.
  bool AskOrganizations() {
    const std::vector<LWebBusiness> businesses = LListWebBusinesses();
    m_ask.Say("Organizations:");
    for (size_t i = 0; i < businesses.size(); ++i) {
      m_ask.Say("  " + std::to_string(i + 1) + ". " + businesses[i].name);
    }
    auto listed = [&businesses](const std::string& text) {
      const std::string refusal = "Please answer with numbers of the list, separated by commas.";
      size_t start = 0;
      bool any = false;
      // The end of the text counts as the end of an item, hence <=. For "1," the second pass
      // starts at 2, the size of the text, finds an empty item and refuses the answer; an empty
      // text is refused in the same way.
      while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = LTrimmed(text.substr(start, comma - start));
        // Digits alone, and at most three of them, so std::stoi below can neither throw nor
        // overflow. This also refuses a sign: "-1" is no number of the list.
        if (item.empty() || item.size() > 3 || item.find_first_not_of("0123456789") != std::string::npos) return refusal;
        const int number = std::stoi(item);
        if (number < 1 || number > static_cast<int>(businesses.size())) return refusal;
        any = true;
        start = comma + 1;
      }
      return any ? std::string() : refusal;
    };
    std::string answer;
    if (!m_ask.Ask("Businesses (numbers separated by commas):", "1", &answer, listed)) return false;
    size_t start = 0;
    // Splits the answer just as listed does, and depends on its digit and range rules for the
    // conversion and the index. The - 1 turns the shown number into a position: "3" is
    // businesses[2].
    while (start <= answer.size()) {
      size_t comma = answer.find(',', start);
      if (comma == std::string::npos) comma = answer.size();
      const std::string& name = businesses[std::stoi(LTrimmed(answer.substr(start, comma - start))) - 1].name;
      bool seen = false;
      // A business named twice is kept once, so "2,2" gives one profile, and the order is that of
      // the first mentions.
      for (const std::string& have : m_web.profiles) seen = seen || have == name;
      if (!seen) m_web.profiles.push_back(name);
      start = comma + 1;
    }
    return true;
  }

  // Every answer checked again as a whole, then stored: the business first, then web access.
  int Apply() {
    // The checks for the business and for web access all come before the first store, so a refused
    // web account cannot leave a business that is already changed.
    LQuickStartOutcome business = CheckQuickStartBusinessName(m_business, m_answers.name);
    if (business.ok) business = CheckQuickStartAccounts(m_business, m_answers, m_country.c_str());
    if (!business.ok) return Fail(business.message);
    if (m_web.setUp) {
      LWebAccessSetupOutcome web = CheckWebAccessAccount(m_web);
      if (web.ok) web = CheckWebAccessType(m_web);
      if (!web.ok) return Fail(web.message);
    }
    // The country goes first because it sets the money of a new business, and ApplyQuickStart
    // reads the opening balances after it. For a business set up before, the step is skipped and
    // it keeps its own.
    if (m_newBusiness && !SetNewBusinessCountry(m_business, m_country.c_str(), m_useTaxRates))
      return Fail("The business's country settings could not be saved.");
    business = ApplyQuickStart(m_business, m_answers, m_country.c_str());
    if (!business.ok) return Fail(business.message);
    // Runs for a new business whose owner declined the rates or whose country has none; the empty
    // country and region ask for no country's rates.
    if (m_newBusiness && !m_useTaxRates && !ResetTaxRates(m_business, "", "").IsSaved())
      return Fail("The business's tax rates could not be saved.");
    m_ask.Say("");
    m_ask.Say("The business \"" + LTrimmed(m_answers.name) + "\" is set up.");
    // This is a notice and not a failure: the set-up goes on and the exit status is not affected.
    if (AreDefaultAccountsMissing(m_business)) {
      m_ask.Say("You can't create or edit invoices, apply customer's payments or create purchase transactions until "
                "you provide information about the following accounts:\nDeposit Account, Accounts Receivable, "
                "Accounts Payable, Income Account, Freight Collected, Sales Tax Collected, Sales Tax Paid.");
    }
    if (!m_web.setUp) {
      m_ask.Say("Web access is not set up; quillmere -webuser add EMAIL --privilege administrator adds its first account.");
      return 0;
    }
    // Web access comes last, so when it fails the business itself has already been set up and
    // reported as such.
    const LWebAccessSetupOutcome web = ApplyWebAccessSetup(m_web, nullptr);
    if (!web.ok) return Fail(web.message);
    LShortString local;
    LGetLocalServerAddress(local);
    std::string where = "http://127.0.0.1:" + std::to_string(GetWebServerPort()) + "/";
    // An address that starts with ':' has a port but no host in front of it, so it is left out and
    // just the loopback address is printed.
    if (!local.IsEmpty() && local.c_str()[0] != ':') where += " and on the local network at http://" + std::string(local.c_str()) + "/";
    m_ask.Say("Web access is on. Once the service runs (quillmere -service) it answers at " + where + "; log on as " +
              LWebAccountKey(m_web.email.c_str()) + ".");
    return 0;
  }

  // Prints the reason and returns status 1, so that Apply can end with "return Fail(...)".
  int Fail(const std::string& message) {
    fprintf(stderr, "quillmere: %s\n", message.c_str());
    return 1;
  }

 private:
  LTerminalQuestions& m_ask;
  LProfile& m_business;
  // Starts as the code of the machine's locale. AskCountry replaces it for a new business only;
  // for one set up before, the locale's code is still what the account questions and
  // ApplyQuickStart are given.
  std::string m_country;
  // Settled by RunSetup before anything is stored. Apply needs the state from before the set-up,
  // so it must not be worked out again halfway through the stores.
  bool m_newBusiness;
  // Stays true when the question is not asked, as for a business set up before; Apply looks at
  // m_newBusiness first, so the value has no effect there.
  bool m_useTaxRates = true;
  // The default chart's bank and credit card accounts were there before this set-up.
  bool m_accountsExist = false;
  LQuickStartAnswers m_answers;
  LWebAccessSetupAnswers m_web;
};

}  // namespace

int RunSetup(LTerminalQuestions& questions) {
  LProfile profile;
  if (!profile.IsOpen()) {
    fprintf(stderr, "quillmere: the data folder cannot be opened.\n");
    return 1;
  }
  LShortString country;
  LGetLocaleCountryCode(country);
  // Read once, before the questions, and handed to the run, where it decides which questions are
  // asked and which stores are made.
  const bool newBusiness = !IsBusinessSetUp(profile);
  if (!newBusiness) {
    bool change = false;
    questions.Say("The business \"" + LStoredMiscText(profile, kMiscCompany, "Name") + "\" is already set up.");
    // The default is no, so an empty line leaves the business as it is. Declining is a normal end
    // with status 0, while a question without an answer gives 1.
    if (!questions.AskYesNo("Change its set-up?", false, &change)) {
      fprintf(stderr, "quillmere: %s Nothing was changed.\n", questions.Failure().c_str());
      return 1;
    }
    if (!change) {
      questions.Say("Nothing was changed.");
      return 0;
    }
  }
  LSetupRun run(questions, profile, country.c_str(), newBusiness);
  // The first part that fails stops the rest. The answers are still only in run at this point, so
  // leaving here stores nothing.
  if (!run.AskBusiness() || !run.AskChart() || !run.AskWebAccess()) {
    fprintf(stderr, "quillmere: %s Nothing was changed.\n", questions.Failure().c_str());
    return 1;
  }
  return run.Apply();
}

int RunSetupCommand(int count, const char* const* items) {
  if (count == 3 && strcmp(items[2], "-check") == 0) {
    LProfile profile;
    // Prints nothing and reports through the status alone. A data folder that cannot be opened
    // gives 1, the same as a business that is not set up.
    return profile.IsOpen() && IsBusinessSetUp(profile) ? 0 : 1;
  }
  if (count == 3 && strcmp(items[2], "-help") == 0) {
    fputs(kSetupTerminalUsage, stdout);
    return 0;
  }
  if (count != 2) {
    fputs(kSetupTerminalUsage, stderr);
    return 2;
  }
  LTerminalQuestions questions;
  if (!questions.IsTerminal()) {
    // Answers on standard input are welcome; nothing at all there means nobody can answer.
    const int c = fgetc(stdin);
    if (c == EOF) {
      fprintf(stderr,
              "quillmere: -setup asks its questions on a terminal; without one, give the answers on standard input, "
              "one a line (quillmere -setup -help).\n");
      return 2;
    }
    // The character was read just to learn whether there is input. It goes back so that the first
    // question gets its whole line; one pushed-back character is what the C library guarantees.
    ungetc(c, stdin);
  }
  return RunSetup(questions);
}
