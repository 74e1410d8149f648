// The terminal set-up and the web account commands of the real quillmere program: a whole
// "-setup" typed at a pseudo-terminal, after which the real service lets Chromium log on with the
// new administrator and an imported invoice posts to the default chart as the journal tool
// computes it; answers on standard input with every kind of bad answer storing nothing; and the
// "-webuser" commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/app/program_fixture.h"
#include "tests/support/journal_oracle.h"
#include "tests/support/net_peers.h"
#include "web/users/web_accounts.h"

namespace {

class SetupTest : public LProgramTest {
 protected:
  void SetUp() override {
    LProgramTest::SetUp();
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MONETARY");
    LShortString folder;
    ASSERT_TRUE(LGetSharedFolder(folder));
    shared = folder.c_str();
    // A default business that has never been set up.
    for (const char* table : {"WebAccounts", "MultiBus", "Misc", "Accounts", "Customers", "Invoices", "Ledger"})
      LTestRemoveTree(shared + "/" + table);
    LTestCopyWebRoot();
  }
  void TearDown() override {
    if (m_service.pid > 0) {
      m_service.Signal(SIGTERM);
      m_service.Wait();
    }
    LProgramTest::TearDown();
  }

  // The program with arguments and standard input (none at all when input is empty); exit
  // status, and standard output and error together.
  int RunWithInput(const std::vector<std::string>& arguments, const std::string& input, std::string* output) {
    std::vector<std::string> shell = {"/bin/sh", "-c", input.empty() ? "exec \"$@\" </dev/null 2>&1" : "exec \"$@\" 2>&1",
                                      "sh", m_program};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return LTestRun(shell, output, input);
  }

  std::string Misc(const char* record, const char* field) {
    LDataRecord misc;
    const std::string folder = shared + "/Misc";
    if (!misc.Load(folder.c_str(), record)) return "<none>";
    LLongString text;
    misc.GetLongString(field, "", text);
    return text.c_str();
  }
  std::string CompanyName() {
    LDataRecord company;
    const std::string misc = shared + "/Misc";
    if (!company.Load(misc.c_str(), "Company")) return "<none>";
    LShortString name;
    company.GetString("Name", "", name);
    return name.c_str();
  }
  size_t Count(const char* table) {
    const std::string folder = shared + "/" + table;
    size_t n = 0;
    LDataTableScan scan(folder.c_str());
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) ++n;
    return n;
  }

  LTestChild m_service;
  std::string shared;
};

// The answers of a whole set-up on standard input, in the order of the questions.
// The country is the locale's (US: no tax rates to offer); the address has two lines and the
// contact details none.
std::string Answers(const std::string& email = "Boss@Example.com", const std::string& again = "secret1-long",
                    const std::string& type = "1", const std::string& access = "1") {
  return "\nAcme Books\n1 Main St\nSpringfield\n\n\n" + type + "\n1\nyes\n1,000.00\n250\n1\nBoss\n" + email +
         "\nsecret1-long\n" + again + "\n1\n" + access + "\n\n";
}

TEST_F(SetupTest, ChromiumLogsOnWithTheAdministratorATerminalSetUpMadeAndAnInvoicePostsToTheDefaultChart) {
  const uint16_t port = LTestFreePort();
  std::string shown;
  const int status = LTestRun(
      {"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/app/setup_pty.py", m_program, "-setup", "--",
       "Country (two-letter code) [US]:", "", "Business name:", "Acme Books", "Address, line 1:", "1 Main St",
       "Address, line 2:", "Springfield", "Address, line 3:", "", "Contact details, line 1:", "555-0100",
       "Contact details, line 2:", "", "Choice [1]:", "1", "Choice [1]:", "1", "Enter opening balances?", "yes",
       "Checking Account Opening Balance", "1000", "Credit Card Account Opening Balance", "250", "Choice [1]:", "1",
       "Display Name:", "Boss", "Email Address:", "Boss@Example.com", "Password:", "secret1-long", "Password Again:",
       "secret2-long", "Password:", "secret1-long", "Password Again:", "secret1-long", "Choice [1]:", "1", "Choice [1]:", "1",
       "Port [1098]:", std::to_string(port)},
      &shown);
  ASSERT_EQ(status, 0) << shown;
  EXPECT_NE(shown.find("The passwords must match."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("secret"), std::string::npos) << "a password was echoed:\n" << shown;
  EXPECT_NE(shown.find("The business \"Acme Books\" is set up."), std::string::npos) << shown;
  // Said of a business whose accounts the set-up creates: they do not exist yet.
  EXPECT_EQ(shown.find("already exist"), std::string::npos) << shown;
  EXPECT_NE(shown.find("what the business owes on the card, as a positive amount"), std::string::npos) << shown;
  EXPECT_EQ(CompanyName(), "Acme Books");
  EXPECT_EQ(Misc("Company", "Address"), "1 Main St\nSpringfield");
  EXPECT_EQ(Misc("Company", "Contact"), "555-0100");
  EXPECT_EQ(LCheckWebAccountPassword("boss@example.com", "secret1-long"), kLLogonAccepted);
  std::string check;
  EXPECT_EQ(RunWithInput({"-setup", "-check"}, "", &check), 0);

  Set("Service", "Delay", "0");
  Start(m_service, {"-service"});
  ASSERT_TRUE(m_service.ReadUntil("Web access answers")) << m_service.text;
  ASSERT_TRUE(m_service.ReadUntil("\n")) << m_service.text;
  EXPECT_NE(m_service.text.find(":" + std::to_string(port) + "/"), std::string::npos) << m_service.text;
  const char* keep = getenv("QM_SCREENSHOT_DIR");
  std::string seen;
  ASSERT_EQ(LTestRun({"node", std::string(QM_SOURCE_DIR) + "/tests/browser/setup_logon.mjs",
                      "http://127.0.0.1:" + std::to_string(port), "Boss@Example.com", "secret1-long",
                      keep && *keep ? keep : Folder()},
                     &seen),
            0)
      << seen;
  EXPECT_NE(seen.find("\"main\":\"/main\""), std::string::npos) << seen;
  EXPECT_NE(seen.find("Current Company Profile: Acme Books"), std::string::npos) << seen;

  // An invoice for a customer, imported by the program, posts to the default chart.
  {
    const std::string customers = shared + "/Customers";
    mkdir(customers.c_str(), 0700);
    LDataRecord customer;
    customer.Bind(customers.c_str(), "Corner Shop");
    customer.SetString("Balance", "0");
    ASSERT_TRUE(customer.Commit());
  }
  const std::string xml = Folder() + "/invoice.xml";
  LTestWriteFile(xml, "<invoice><customer>Corner Shop</customer><items><item><itemcode>R1</itemcode>"
                      "<itemdescription>Repairs</itemdescription><itemqty>4</itemqty><itemunitvalue>12.50"
                      "</itemunitvalue></item></items></invoice>");
  std::string out;
  ASSERT_EQ(Run({"--createinvoice", xml}, &out), 0) << out;
  std::map<std::string, int64_t> journal;
  ASSERT_TRUE(LTestJournalBalances(shared, Folder() + "/books.journal", journal));
  EXPECT_EQ(journal["1210"], 5000);
  EXPECT_EQ(journal["4110"], -5000);
  const std::string accounts = shared + "/Accounts";
  int64_t trial = 0;
  LDataTableScan scan(accounts.c_str());
  for (LDataRecord& account = scan.Record(); account.IsBound(); scan.Next()) {
    const int64_t posted = account.GetInt64("TotalBalance", 0) - account.GetInt64("OpeningBalance", 0);
    EXPECT_EQ(posted, journal.count(account.Key()) ? journal[account.Key()] : 0) << account.Key();
    trial += account.GetInt64("TotalBalance", 0);
  }
  EXPECT_EQ(trial, 0);
  LDataRecord bank;
  ASSERT_TRUE(bank.Load(accounts.c_str(), "1110"));
  EXPECT_EQ(bank.GetInt64("OpeningBalance", 0), 100000);
  // 250 owed on the card is a credit balance of the liability.
  ASSERT_TRUE(bank.Load(accounts.c_str(), "2110"));
  EXPECT_EQ(bank.GetInt64("OpeningBalance", 0), -25000);
}

TEST_F(SetupTest, BadAnswersOnStandardInputStoreNothing) {
  struct Case {
    const char* what;
    std::string input;
    int status;
    const char* message;
  } cases[] = {
      {"no answers", "", 2, "give the answers on standard input"},
      {"answers that end early", "\nAcme Books\n1 Main St\n", 1, "the answers ended before this question."},
      {"no country", "Ireland\n" + Answers(), 1, "Please answer with the two-letter code of a country"},
      {"a choice out of range", Answers("Boss@Example.com", "secret1-long", "4"), 1,
       "Please answer with a number from 1 to 3."},
      {"no address", Answers("boss at example"), 1, "Please enter a valid Email address to create a new Account."},
      {"passwords that differ", Answers("Boss@Example.com", "secret2-long"), 1, "The passwords must match."},
      {"public access without a certificate", Answers("Boss@Example.com", "secret1-long", "1", "2"), 1, "certificate"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunWithInput({"-setup"}, c.input, &out), c.status) << c.what << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << "\n" << out;
    // Opening the business gives it its country defaults, but no name, chart or account.
    EXPECT_TRUE(CompanyName() == "<none>" || CompanyName().empty()) << c.what << ": " << CompanyName();
    EXPECT_FALSE(LRecordExists((shared + "/Accounts").c_str(), "1110")) << c.what;
    EXPECT_EQ(Count("WebAccounts"), 0u) << c.what;
  }

  // A business already set up: the first question asks before anything changes.
  std::string out;
  ASSERT_EQ(RunWithInput({"-setup"}, Answers(), &out), 0) << out;
  EXPECT_EQ(Count("WebAccounts"), 1u);
  ASSERT_EQ(RunWithInput({"-setup"}, "no\n" + Answers("other@example.com"), &out), 0) << out;
  EXPECT_NE(out.find("The business \"Acme Books\" is already set up."), std::string::npos) << out;
  EXPECT_NE(out.find("Nothing was changed."), std::string::npos) << out;
  EXPECT_EQ(Count("WebAccounts"), 1u);
  // Saying yes runs the set-up again over what exists: the chart is kept, the address is taken.
  const size_t accounts = Count("Accounts");
  EXPECT_EQ(RunWithInput({"-setup"}, "yes\n" + Answers(), &out), 1) << out;
  EXPECT_NE(out.find("This Email address is currently being used by another Account."), std::string::npos) << out;
  EXPECT_EQ(Count("Accounts"), accounts);
}

// With no locale at all the country is asked: a business set up in Ireland keeps euros, with the
// symbol and the currency's words, and the Irish tax rates it was offered, which the terminal
// command then lists, adds to, changes and deletes through the Tax Rates operations.
TEST_F(SetupTest, ABusinessSetUpInIrelandKeepsEurosAndItsTaxRatesAreEditedFromTheTerminal) {
  unsetenv("LANG");
  std::string out;
  ASSERT_EQ(RunWithInput({"-setup"}, "IE\nAcme Books\n1 Main St\n\n\nyes\n1\n1\nyes\n1,500.00\n\n2\n", &out), 0) << out;
  EXPECT_NE(out.find("Country (two-letter code) [US]:"), std::string::npos) << out;
  // The opening balances are asked of the accounts the Irish chart has, in euros.
  EXPECT_NE(out.find("Cheque Account Opening Balance [\u20ac0.00]:"), std::string::npos) << out;
  EXPECT_NE(out.find("Credit Card Account Opening Balance [\u20ac0.00]:"), std::string::npos) << out;
  EXPECT_EQ(out.find("Checking"), std::string::npos) << out;
  EXPECT_EQ(out.find("$"), std::string::npos) << out;
  LDataRecord bank;
  ASSERT_TRUE(bank.Load((shared + "/Accounts").c_str(), "1110"));
  EXPECT_EQ(bank.GetInt64("OpeningBalance", 0), 150000);
  EXPECT_NE(out.find("The tax rates of Ireland: VAT(23%) 23%"), std::string::npos) << out;
  EXPECT_EQ(Misc("Options", "CurrencySymbol"), "\u20ac");
  EXPECT_EQ(Misc("Options", "CurrencyName"), "Euro");
  EXPECT_EQ(Misc("Options", "CurrencyType"), "EUR");
  EXPECT_EQ(Misc("Options", "CountryCode"), "IE");
  EXPECT_EQ(Misc("Tax", "TaxName1"), "VAT(23%)");

  ASSERT_EQ(RunWithInput({"-taxrates"}, "", &out), 0) << out;
  EXPECT_NE(out.find("VAT(13.5%)"), std::string::npos) << out;
  EXPECT_NE(out.find("(default)"), std::string::npos) << out;
  const std::string count = Misc("Tax", "TaxSystem");
  // Name, kind (simple), percentage, no zero display, then the proposed accounts.
  ASSERT_EQ(RunWithInput({"-taxrates", "add"}, "Levy\n1\n4.5%\nno\n\n\n", &out), 0) << out;
  const std::string added = std::to_string(std::stoi(count) + 1);
  EXPECT_NE(out.find("Tax rate " + added + " (Levy) is saved."), std::string::npos) << out;
  EXPECT_EQ(Misc("Tax", ("TaxRate" + added).c_str()), "4.500000/0.000000/0");
  EXPECT_EQ(RunWithInput({"-taxrates", "add"}, "Levy 2\n1\n101\nno\n\n\n", &out), 1) << out;
  EXPECT_NE(out.find("Please enter a valid tax rate percentage between 0 and 100."), std::string::npos) << out;
  ASSERT_EQ(RunWithInput({"-taxrates", "change", added}, "\n1\n5\n\n\n\n", &out), 0) << out;
  EXPECT_EQ(Misc("Tax", ("TaxRate" + added).c_str()), "5.000000/0.000000/0");
  ASSERT_EQ(RunWithInput({"-taxrates", "delete", added}, "", &out), 0) << out;
  EXPECT_EQ(Misc("Tax", "TaxSystem"), count);
  EXPECT_EQ(RunWithInput({"-taxrates", "change", "99"}, "", &out), 1) << out;
  EXPECT_EQ(RunWithInput({"-taxrates", "frob"}, "", &out), 2) << out;
}

TEST_F(SetupTest, WebUserCommandsGoThroughTheAccountSave) {
  struct Step {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    const char* output;
  } steps[] = {
      {{"-webuser", "add", "Boss@Example.com", "--name", "Boss", "--privilege", "administrator"}, "secret1-long\nsecret1-long\n",
       0, "The web account boss@example.com (administrator) is added."},
      {{"-webuser", "add", "boss@example.com"}, "secret1-long\nsecret1-long\n", 1, "exists already"},
      {{"-webuser", "add", "ann@example.com", "--business", "Nowhere"}, "secret1-long\nsecret1-long\n", 1,
       "there is no business named \"Nowhere\"."},
      {{"-webuser", "add", "ann@example.com", "--privilege", "viewer"}, "short\nshort\n", 1,
       "minimum of 10 characters"},
      {{"-webuser", "add", "ann@example.com", "--privilege", "viewer"}, "secret1-long\nsecret2-long\n", 1,
       "The passwords must match."},
      {{"-webuser", "add", "ann@example.com", "--privilege", "viewer"}, "secret1-long\nsecret1-long\n", 0, "(viewer) is added."},
      {{"-webuser", "passwd", "ANN@example.com"}, "changed1-long\nchanged1-long\n", 0, "The password of ann@example.com is changed."},
      {{"-webuser", "disable", "boss@example.com"}, "", 1, "This is the last administrator account."},
      {{"-webuser", "delete", "boss@example.com"}, "", 1, "this is the last administrator account"},
      {{"-webuser", "disable", "ann@example.com"}, "", 0, "The web account ann@example.com is disabled."},
      {{"-webuser", "list"}, "", 0, "viewer        no"},
      {{"-webuser", "enable", "ann@example.com"}, "", 0, "is enabled."},
      {{"-webuser", "delete", "ann@example.com"}, "", 0, "The web account ann@example.com is deleted."},
      {{"-webuser", "delete", "ann@example.com"}, "", 1, "there is no web account ann@example.com."},
      {{"-webuser", "passwd", "boss@example.com", "secret9-long"}, "", 2, "usage: quillmere -webuser"},
  };
  for (const Step& step : steps) {
    std::string out;
    EXPECT_EQ(RunWithInput(step.arguments, step.input, &out), step.status) << step.arguments[1] << " " << out;
    EXPECT_NE(out.find(step.output), std::string::npos) << step.arguments[1] << "\n" << out;
  }
  EXPECT_EQ(LCheckWebAccountPassword("boss@example.com", "secret1-long"), kLLogonAccepted);
  EXPECT_EQ(Count("WebAccounts"), 1u);
}

}  // namespace
