// The chart of accounts: the default chart of every country of the standard table with its
// default kinds and a zero trial balance after opening balances, a second run that keeps what
// exists, the balancing account, the import from the primary business without its money, and the
// checked saves of the account dialogs.
#include "business/ledger/chart_of_accounts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/ledger_transaction.h"
#include "business/setup/new_business.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/business/context/business_fixture.h"

namespace {

// Holds an open profile on the fixture's business and the path of its accounts table. The helpers
// load records from that path on each call, so an expectation sees what the call under test has
// stored.
class ChartOfAccountsTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenTable(m_accounts, m_business.c_str(), kAccountsTable, "ID"));
  }
  void TearDown() override {
    m_profile.CloseTables();
    LBusinessTest::TearDown();
  }
  // Gives "<missing>" when the account has no record and an empty text when the record lacks the
  // field. Tests depend on the difference: after a number change the old number has to be
  // "<missing>", while an imported account has to exist with an empty IsAccountUsed.
  std::string Text(const char* number, const char* field) {
    LDataRecord record;
    if (!record.Load(m_accounts.c_str(), number)) return "<missing>";
    LShortString value;
    record.GetString(field, "", value);
    return value.c_str();
  }
  // Amounts are whole cents with credits negative. A field that is not there counts as 0, but an
  // account that does not load gives -1, so an expected 0 cannot be met by a missing account.
  int64_t Amount(const char* number, const char* field) {
    LDataRecord record;
    return record.Load(m_accounts.c_str(), number) ? record.GetInt64(field, 0) : -1;
  }
  std::string DefaultOf(int kind) {
    LDataRecord options;
    (void)LReadMiscRecord(m_profile, kMiscOptions, options);
    LShortString number;
    GetDefaultAccount(options, m_profile, kind, number);
    return number.c_str();
  }
  // Sum of every account's opening and total balance.
  std::pair<int64_t, int64_t> TrialBalance() {
    // Debits and credits carry opposite signs, so a plain sum over the chart is 0 when the books
    // balance, as in 100000 - 25000 - 75000.
    int64_t opening = 0, total = 0;
    LDataTableScan scan(m_accounts.c_str());
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
      opening += record.GetInt64("OpeningBalance", 0);
      total += record.GetInt64("TotalBalance", 0);
    }
    return {opening, total};
  }
  std::map<std::string, std::string> Descriptions() {
    std::map<std::string, std::string> out;
    LDataTableScan scan(m_accounts.c_str());
    LShortString text;
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
      record.GetString("Description", "", text);
      out[record.Key()] = text.c_str();
    }
    return out;
  }

  LProfile m_profile;
  LShortString m_accounts;
};

TEST_F(ChartOfAccountsTest, EveryCountryGetsItsChartDefaultKindsAndAZeroTrialBalance) {
  struct Case {
    const char* country;
    const char* bank;
    const char* taxPaid;
    const char* taxCollected;
  } cases[] = {
      {"US", "Checking Account", "Other Taxes Payable", "Sales Tax Collected"},
      {"CA", "Checking Account", "Other Taxes Payable", "Sales Tax Collected"},
      {"IN", "Cheque Account", "Other Taxes Payable", "Sales Tax Collected"},
      {"AU", "Cheque Account", "GST Paid", "GST Collected"},
      {"NZ", "Cheque Account", "GST Paid", "GST Collected"},
      {"GB", "Cheque Account", "VAT Paid", "VAT Collected"},
      {"IE", "Cheque Account", "VAT Paid", "VAT Collected"},
      {"ZA", "Cheque Account", "VAT Paid", "VAT Collected"},
  };
  size_t rows = 0;
  LStandardAccounts(&rows);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    // Accounts already present would be kept by the next run, with the descriptions of the
    // previous country, and Misc holds the default accounts chosen for it. With the folders gone,
    // the profile and the table path have to be opened again.
    LTestRemoveTree(m_business + "/Accounts");
    LTestRemoveTree(m_business + "/Misc");
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenTable(m_accounts, m_business.c_str(), kAccountsTable, "ID"));
    ASSERT_TRUE(SetUpBusiness(m_profile, c.country));
    ASSERT_TRUE(CreateStandardAccounts(m_profile, c.country));

    const auto accounts = Descriptions();
    EXPECT_EQ(accounts.at("1110"), c.bank);
    EXPECT_EQ(accounts.at("2390"), c.taxPaid);
    EXPECT_EQ(accounts.at("2410"), c.taxCollected);
    EXPECT_EQ(accounts.at("3999"), "Historical Balancing");
    // The country rule admits exactly one row of each number: 54 rows, 5 of them alternatives.
    size_t admitted = 0;
    const LStandardAccount* table = LStandardAccounts(&rows);
    for (size_t i = 0; i < rows; ++i) {
      // Rows for other countries are skipped. The map holds one description for a number, so if
      // two admitted rows shared a number with different texts, one of the two comparisons below
      // would fail.
      if (!LIsAccountForCountry(table[i], c.country)) continue;
      ++admitted;
      EXPECT_EQ(accounts.at(table[i].number), table[i].description);
    }
    // 54 rows less the 5 alternatives. An account added to the standard table for all countries
    // has to raise this number by one.
    EXPECT_EQ(admitted, 49u);
    // The later "Undeposited Funds" row wins the deposit kind over the bank account.
    EXPECT_EQ(DefaultOf(kAccountDeposit), "1150");
    EXPECT_EQ(DefaultOf(kAccountReceivable), "1210");
    EXPECT_EQ(DefaultOf(kAccountIncome), "4110");
    EXPECT_EQ(DefaultOf(kAccountFreightCollected), "4210");
    EXPECT_EQ(DefaultOf(kAccountPayable), "2210");
    EXPECT_EQ(DefaultOf(kAccountFreightPaid), "6190");
    EXPECT_EQ(DefaultOf(kAccountExpense), "6110");
    EXPECT_FALSE(AreDefaultAccountsMissing(m_profile));
    EXPECT_EQ(Text("6300", "Header"), "1");
    EXPECT_EQ(Text("6110", "TaxIncluded"), "1");
    EXPECT_EQ(Text("1110", "Cash"), "1");

    // 100000 is 1000.00, a debit because 1110 is an asset. Each opening balance is offset on 3999:
    // first -100000, then 25000 back for the credit on 2110, which leaves -75000.
    ASSERT_TRUE(SetAccountOpeningBalance(m_profile, "1110", 100000));
    ASSERT_TRUE(SetAccountOpeningBalance(m_profile, "2110", 25000));  // a liability: a credit
    EXPECT_EQ(Amount("2110", "OpeningBalance"), -25000);
    EXPECT_EQ(Amount("3999", "OpeningBalance"), -75000);
    EXPECT_EQ(Amount("3999", "TotalBalance"), -75000);
    EXPECT_EQ(Text("3999", "IsAccountUsed"), "1");
    EXPECT_EQ(TrialBalance(), std::make_pair(int64_t{0}, int64_t{0}));
  }
}

// Prepares what a second run might spoil: a renamed account, a deleted one, an opening balance and
// a default kind moved to another account.
TEST_F(ChartOfAccountsTest, ASecondRunKeepsWhatExistsRestoresWhatWasDeletedAndMovesNoBalance) {
  ASSERT_TRUE(CreateStandardAccounts(m_profile, "US"));
  ASSERT_TRUE(SetAccountOpeningBalance(m_profile, "1120", 5000));
  LDataRecord record;
  ASSERT_TRUE(record.Load(m_accounts.c_str(), "1110"));
  record.SetString("Description", "Main Street Bank");
  ASSERT_TRUE(record.Commit());
  ASSERT_EQ(DeleteAccount(m_profile, "1190"), LAccountDeletion::kDeleted);
  EXPECT_EQ(DeleteAccount(m_profile, "1120"), LAccountDeletion::kUsed);
  {
    const std::string misc = m_business + "/Misc";
    LDataRecord options;
    options.Get(misc.c_str(), kMiscOptions);
    SetDefaultAccount(options, kAccountDeposit, "1120");
    ASSERT_TRUE(options.Commit());
  }

  ASSERT_TRUE(CreateDefaultChartOfAccounts(m_profile));
  EXPECT_EQ(Text("1110", "Description"), "Main Street Bank");
  // A restored account has its flag set to "0" and not taken away, unlike a deleted number that a
  // new account takes over, where Deleted is empty.
  EXPECT_EQ(Text("1190", "Deleted"), "0");
  EXPECT_EQ(Amount("1120", "OpeningBalance"), 5000);
  // Still the offset of the one balance set above. Posting it a second time would have given
  // -10000.
  EXPECT_EQ(Amount("3999", "TotalBalance"), -5000);
  // Existing accounts keep their roles; only restored and new ones take theirs.
  EXPECT_EQ(DefaultOf(kAccountDeposit), "1120");
  EXPECT_EQ(TrialBalance(), std::make_pair(int64_t{0}, int64_t{0}));
}

TEST_F(ChartOfAccountsTest, OpeningBalancesAlwaysHaveABalancingAccount) {
  LNewAccountInput bank;
  bank.name = "Bank";
  bank.type = 1;
  // Type 1 with sub type 1 is a cash account: the record gets Cash "1", and the form accepts it
  // without a classification, which it demands for sub type 2.
  bank.subType = 1;
  bank.number = "1000";
  bank.openingBalance = "12.50";
  ASSERT_TRUE(AddNewAccount(m_profile, bank).ok);
  // No balancing account existed: 3999 is made for it.
  EXPECT_EQ(Text("3999", "Description"), "Historical Balancing");
  EXPECT_EQ(Amount("3999", "OpeningBalance"), -1250);
  EXPECT_EQ(Text("1000", "Cash"), "1");
  EXPECT_EQ(Text("1000", "IsAccountUsed"), "1");
  // The same balance again writes nothing; the balancing account's own balance is not set here.
  ASSERT_TRUE(SetAccountOpeningBalance(m_profile, "1000", 1250));
  EXPECT_FALSE(SetAccountOpeningBalance(m_profile, "3999", 100));
  EXPECT_EQ(TrialBalance(), std::make_pair(int64_t{0}, int64_t{0}));

  // 3999 taken by another account and no balancing account: nothing moves.
  ASSERT_TRUE(LDeleteRecord(m_accounts.c_str(), "3999"));
  ASSERT_TRUE(CreateOrRestoreAccount(m_business.c_str(), "3999", "Owner", 3, false, 0, 3));
  // 1000 must keep its 1250: storing the 5000 with no account to take the other side would be a
  // one-sided entry.
  EXPECT_FALSE(SetAccountOpeningBalance(m_profile, "1000", 5000));
  EXPECT_EQ(Amount("1000", "OpeningBalance"), 1250);
}

// The primary business gets four things to tell apart: standard accounts, an opening balance, a
// month balance and a moved default kind. The first and last have to arrive in the other business,
// the two amounts must not.
TEST_F(ChartOfAccountsTest, TheImportCopiesDefinitionsAndLinksButNotTheOtherBusinessMoney) {
  LProfile primary;
  ASSERT_TRUE(primary.Open(nullptr));
  LTestRemoveTree(m_shared + "/Accounts");
  ASSERT_TRUE(CreateStandardAccounts(primary, "US"));
  ASSERT_TRUE(SetAccountOpeningBalance(primary, "1110", 990000));
  {
    const std::string table = m_shared + "/Accounts";
    LDataRecord sales;
    ASSERT_TRUE(sales.Load(table.c_str(), "4110"));
    // Stored under the month's index, 2026 * 12 + 2 = 24314 for March, hence the field
    // Balance24314 that must be empty after the import.
    ASSERT_TRUE(AddToAccountMonthBalance(sales, 2026, 3, -4000));
  }
  {
    const std::string misc = m_shared + "/Misc";
    LDataRecord options;
    options.Get(misc.c_str(), kMiscOptions);
    // A standard chart makes 1150 the deposit account. With 1120 here, the check after the import
    // shows that the link was copied and not set up from the standard table.
    SetDefaultAccount(options, kAccountDeposit, "1120");
    ASSERT_TRUE(options.Commit());
  }
  ASSERT_TRUE(CreateOrRestoreAccount(m_business.c_str(), "1110", "Our own bank", 1, true, 0, 0));

  ASSERT_TRUE(ImportChartOfAccounts(m_profile, m_shared.c_str()));
  EXPECT_EQ(Text("1110", "Description"), "Our own bank");
  EXPECT_EQ(Text("4110", "Description"), "General Sales");
  EXPECT_EQ(Text("3999", "Description"), "Historical Balancing");
  // One account that was already there, the balancing account and one with a month balance. An
  // import that also copied money would show -990000 on 3999.
  for (const char* number : {"1110", "3999", "4110"}) {
    EXPECT_EQ(Amount(number, "OpeningBalance"), 0) << number;
    EXPECT_EQ(Amount(number, "TotalBalance"), 0) << number;
    EXPECT_EQ(Text(number, "IsAccountUsed"), "") << number;
  }
  EXPECT_EQ(Text("4110", "BalanceFirst"), "");
  EXPECT_EQ(Text("4110", "Balance24314"), "");
  EXPECT_EQ(DefaultOf(kAccountDeposit), "1120");
  EXPECT_EQ(DefaultOf(kAccountIncome), "4110");
  EXPECT_FALSE(ImportChartOfAccounts(m_profile, m_business.c_str()));  // not from itself
  primary.CloseTables();
  LTestRemoveTree(m_shared + "/Accounts");
  LTestRemoveTree(m_shared + "/Misc");
}

// Walks through the checks in the order the form makes them. An input may break a later check too,
// as type 0 comes with sub type 0, and the first one decides the message.
TEST_F(ChartOfAccountsTest, TheNewAccountChecksRefuseInTheirOrderAndStoreNothing) {
  struct Case {
    LNewAccountInput input;
    // Names the field at fault: the three refusals of a missing, a too short and an already used
    // number all give 121.
    int control;
    const char* message;
  };
  auto make = [](const char* name, int type, int subType, int classification, const char* number,
                 const char* opening) {
    LNewAccountInput input;
    input.name = name;
    input.type = type;
    input.subType = subType;
    input.classification = classification;
    input.number = number;
    input.openingBalance = opening;
    return input;
  };
  ASSERT_TRUE(CreateOrRestoreAccount(m_business.c_str(), "1500", "Taken", 1, false, 0, 1));
  const Case cases[] = {
      {make("  ", 1, 1, 0, "1000", "0"), 106, "Please enter a name for this new account."},
      {make("A", 0, 0, 0, "1000", "0"), 108, "Please select the type account."},
      {make("A", 2, 0, 0, "1000", "0"), 111, "Please select the type of liability account."},
      {make("A", 5, 0, 0, "1000", "0"), 116, "Please select the type of expense account."},
      {make("A", 1, 2, 0, "1000", "0"), 118, "Please select the classification for Cash Flow Statement."},
      {make("A", 4, 1, 0, " ", "0"), 121, "Please set the number for this new account."},
      {make("A", 4, 1, 0, "123", "0"), 121,
       "The account number should have exactly 4 digits. Add zeros if required. The number of digits used can be "
       "changed in Chart of Accounts dialog."},
      {make("A", 4, 1, 0, "4000", "abc"), 127, "Please enter a valid opening balance."},
      {make("A", 1, 2, 1, "1500", "0"), 121,
       "An account with this number already exists. Please select another account number."},
  };
  for (const Case& c : cases) {
    const LAccountFormOutcome outcome = AddNewAccount(m_profile, c.input);
    EXPECT_FALSE(outcome.ok) << c.message;
    EXPECT_EQ(outcome.control, c.control) << c.message;
    EXPECT_EQ(outcome.message, c.message);
  }
  EXPECT_EQ(Descriptions().size(), 1u);

  // A deleted account's number is taken over; "0123" has the four digits.
  ASSERT_EQ(DeleteAccount(m_profile, "1500"), LAccountDeletion::kDeleted);
  // The number belongs to a deleted account, which does not count as existing, so the new
  // definition replaces the old one. Sub type 3 of the form is stored as SubClass 2.
  LNewAccountInput expense = make("Fees", 5, 3, 0, "1500", "0");
  expense.taxIncluded = true;
  expense.defaultKind = kAccountExpense;
  ASSERT_TRUE(AddNewAccount(m_profile, expense).ok);
  EXPECT_EQ(Text("1500", "Description"), "Fees");
  EXPECT_EQ(Text("1500", "Deleted"), "");
  EXPECT_EQ(Text("1500", "SubClass"), "2");
  EXPECT_EQ(Text("1500", "TaxIncluded"), "1");
  EXPECT_EQ(Text("1500", "IsAccountUsed"), "");  // an opening balance of 0 does not use it
  EXPECT_EQ(DefaultOf(kAccountExpense), "1500");
  ASSERT_TRUE(AddNewAccount(m_profile, make("Loan", 2, 2, 3, "0123", "0")).ok);
  EXPECT_EQ(Text("0123", "Classification"), "3");
}

TEST_F(ChartOfAccountsTest, LinkedAccountsAreAllRequiredAndCreatedWhenMissing) {
  LLinkedAccountsInput input;
  // Row i belongs to default kind i + 1: row 3, 4210, is kept in DefAccount4Number, and row 7,
  // 6190, is freight paid, kind 8. Rows 4 and 5 share 2410, as the account for tax collected and
  // for tax paid.
  const char* numbers[9] = {"1110", "1210", "4110", "4210", "2410", "2410", "2210", "6190", "6110"};
  for (int i = 0; i < 9; ++i) {
    input.number[i] = numbers[i];
    input.description[i] = std::string("Account ") + numbers[i];
  }
  input.description[3].clear();
  LAccountFormOutcome refused = SaveLinkedAccounts(m_profile, input);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.control, 128);
  EXPECT_TRUE(Descriptions().empty());

  input.description[3] = "Freight In";
  ASSERT_TRUE(CreateOrRestoreAccount(m_business.c_str(), "1110", "Bank", 1, true, 0, 0));
  ASSERT_EQ(DeleteAccount(m_profile, "1110"), LAccountDeletion::kDeleted);
  ASSERT_TRUE(SaveLinkedAccounts(m_profile, input).ok);
  EXPECT_EQ(Text("1110", "Description"), "Bank");  // restored, not renamed
  EXPECT_EQ(Text("1110", "Deleted"), "0");
  EXPECT_EQ(Text("4210", "Description"), "Freight In");
  EXPECT_EQ(Text("1210", "Classification"), "1");
  // One number in both sales tax rows is the default of the later row only.
  EXPECT_EQ(DefaultOf(kAccountSalesTaxPaid), "2410");
  LDataRecord options;
  (void)LReadMiscRecord(m_profile, kMiscOptions, options);
  LShortString collected;
  options.GetString("DefAccount5Number", "<none>", collected);
  EXPECT_STREQ(collected.c_str(), "");
  // Kind 5 lost its account to kind 6, so a default is missing although all nine rows were filled
  // in.
  EXPECT_TRUE(AreDefaultAccountsMissing(m_profile));
}

// Follows one account through its states: the first deletion marks it, a restore brings it back
// once, a deletion of the marked account removes the record, and after that there is nothing to
// delete.
TEST_F(ChartOfAccountsTest, DeletingTwiceRemovesForGoodAndClearsTheDefaultKind) {
  ASSERT_TRUE(CreateStandardAccounts(m_profile, "US"));
  EXPECT_EQ(DeleteAccount(m_profile, "4210"), LAccountDeletion::kDeleted);
  EXPECT_EQ(SumAccountTypeBalances(m_profile, 4), 0);
  EXPECT_TRUE(RestoreAccount(m_profile, "4210"));
  EXPECT_FALSE(RestoreAccount(m_profile, "4210"));
  EXPECT_EQ(DeleteAccount(m_profile, "4210"), LAccountDeletion::kDeleted);
  EXPECT_EQ(DeleteAccount(m_profile, "4210"), LAccountDeletion::kRemoved);
  EXPECT_EQ(DeleteAccount(m_profile, "4210"), LAccountDeletion::kMissing);
  LDataRecord options;
  (void)LReadMiscRecord(m_profile, kMiscOptions, options);
  LShortString held;
  options.GetString("DefAccount4Number", "<none>", held);
  EXPECT_STREQ(held.c_str(), "");
  ASSERT_TRUE(CreateOrRestoreAccount(m_business.c_str(), "1000", "Till", 1, true, 0, 0));
  LDataRecord till;
  ASSERT_TRUE(till.Load(m_accounts.c_str(), "1000"));
  // Written straight into the record, with no opening balance set, so the refusal comes from the
  // total and is kHasBalance instead of the kUsed that an opening balance causes.
  till.SetInt64("TotalBalance", 700);
  ASSERT_TRUE(till.Commit());
  EXPECT_EQ(DeleteAccount(m_profile, "1000"), LAccountDeletion::kHasBalance);
}

TEST_F(ChartOfAccountsTest, ThePropertiesSaveChecksThenWritesTheAccountItsBalanceAndItsRole) {
  ASSERT_TRUE(CreateStandardAccounts(m_profile, "US"));
  auto edit = [](const char* number) {
    LAccountPropertiesInput input;
    input.number = input.newNumber = number;
    input.name = "Loan from the bank";
    input.classification = 3;
    return input;
  };
  struct Case {
    LAccountPropertiesInput input;
    int control;
  } cases[] = {{edit("2150"), 111}, {edit("2150"), 103}, {edit("2150"), 109}, {edit("2150"), 116}, {edit("2150"), 103}};
  cases[0].input.name = " ";
  cases[1].input.newNumber = "215";
  cases[2].input.classification = 0;
  cases[3].input.openingBalance = "none";
  cases[4].input.newNumber = "1110";  // an account of that number exists
  // The question about the number is answered in advance, so what stops the save is the number
  // being taken.
  cases[4].input.numberChange = LAccountPropertiesInput::kNumberChangeYes;
  for (const Case& c : cases) {
    const LAccountFormOutcome outcome = SaveAccountProperties(m_profile, c.input);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.control, c.control) << outcome.message;
  }
  EXPECT_EQ(Text("2150", "Description"), "Loan");

  LAccountPropertiesInput loan = edit("2150");
  loan.openingBalance = "300.00";
  loan.defaultKind = FindDefaultAccountKind("Accounts Payable");
  ASSERT_TRUE(SaveAccountProperties(m_profile, loan).ok);
  EXPECT_EQ(Text("2150", "Description"), "Loan from the bank");
  // 300.00 on a liability is a credit, hence -30000, and 3999 moves to 30000 as its offset.
  EXPECT_EQ(Amount("2150", "OpeningBalance"), -30000);
  EXPECT_EQ(DefaultOf(kAccountPayable), "2150");
  // The balancing account's own opening balance is not offered: the rest is saved.
  LAccountPropertiesInput balancing = edit("3999");
  balancing.name = "Opening Balances";
  balancing.openingBalance = "999";
  ASSERT_TRUE(SaveAccountProperties(m_profile, balancing).ok);
  EXPECT_EQ(Text("3999", "Description"), "Opening Balances");
  EXPECT_EQ(Amount("3999", "OpeningBalance"), 30000);
  EXPECT_EQ(TrialBalance(), std::make_pair(int64_t{0}, int64_t{0}));
}

// Two dialogs opened on one account: each save writes only what its dialog changed (a number
// change too, after its question), and a field both changed is refused the second time by name.
TEST_F(ChartOfAccountsTest, TwoPropertiesDialogsOnOneAccountKeepEachOthersChanges) {
  ASSERT_TRUE(CreateStandardAccounts(m_profile, "US"));
  // Plays the opening of a dialog: the account is read into the form, and the same values are
  // remembered in formBase, against which a save tells what this dialog changed. A failed read is
  // an EXPECT because ASSERT cannot be used in a lambda that returns a value.
  const auto open = [&](const char* number) {
    LAccountPropertiesInput input;
    EXPECT_TRUE(LReadAccountProperties(m_profile, number, input));
    LRememberForm(LAccountPropertiesFields(), number, input, input, input.formBase);
    return input;
  };
  // Both are read before either is saved, so b still holds the old name when a renames the
  // account. Its save must not write that name back.
  LAccountPropertiesInput a = open("6110"), b = open("6110");
  const std::string taxIncluded = Text("6110", "TaxIncluded");
  a.name = "Rent or Lease";
  ASSERT_TRUE(SaveAccountProperties(m_profile, a).ok);
  b.taxIncluded = taxIncluded != "1";
  b.newNumber = "6115";
  EXPECT_TRUE(SaveAccountProperties(m_profile, b).question);
  b.numberChange = LAccountPropertiesInput::kNumberChangeYes;
  const LAccountFormOutcome moved = SaveAccountProperties(m_profile, b);
  ASSERT_TRUE(moved.ok) << moved.message;
  EXPECT_EQ(Text("6110", "Description"), "<missing>");
  EXPECT_EQ(Text("6115", "Description"), "Rent or Lease");  // a's change stays
  EXPECT_EQ(Text("6115", "TaxIncluded"), taxIncluded == "1" ? "0" : "1");

  a = open("6115");
  b = open("6115");
  a.name = "Rent";
  ASSERT_TRUE(SaveAccountProperties(m_profile, a).ok);
  b.name = "Lease";
  // A change that conflicts with nothing. It is not stored either, because one conflicting field
  // refuses the entire save.
  b.header = true;
  const LAccountFormOutcome refused = SaveAccountProperties(m_profile, b);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message.find("Another user changed the Account Name of this account since you opened it"),
            std::string::npos)
      << refused.message;
  EXPECT_EQ(Text("6115", "Description"), "Rent");
  EXPECT_EQ(Text("6115", "Header"), "0");
}

// A number change is asked first; answered "No" the rest is saved under the old number; answered
// "Change" every ledger line of the account, its balances and its role move to the new number.
TEST_F(ChartOfAccountsTest, ANumberChangeMovesTheAccountWithItsLedgerLines) {
  ASSERT_TRUE(CreateStandardAccounts(m_profile, "US"));
  LLedgerTransaction transaction;
  transaction.m_date = "2024-05-02";
  transaction.m_reference = "GJ10001";
  transaction.AddLine("6110", "Rent", 5000, "", "", "");
  transaction.AddLine("1110", "Rent", -5000, "", "", "");
  LShortString error;
  ASSERT_TRUE(PostLedgerTransaction(m_profile, transaction, error)) << error.c_str();
  LAccountPropertiesInput input;
  input.number = "6110";
  input.newNumber = "6115";
  input.name = "Rent or Lease";
  input.defaultKind = 9;
  LAccountFormOutcome asked = SaveAccountProperties(m_profile, input);
  EXPECT_TRUE(asked.question);
  EXPECT_EQ(asked.message, "Are you sure you want to change the account number ?");
  EXPECT_EQ(Text("6115", "Description"), "<missing>");

  input.numberChange = LAccountPropertiesInput::kNumberChangeNo;
  ASSERT_TRUE(SaveAccountProperties(m_profile, input).ok);
  EXPECT_EQ(Text("6110", "Description"), "Rent or Lease");
  EXPECT_EQ(Text("6115", "Description"), "<missing>");

  input.numberChange = LAccountPropertiesInput::kNumberChangeYes;
  ASSERT_TRUE(SaveAccountProperties(m_profile, input).ok);
  EXPECT_EQ(Text("6110", "Description"), "<missing>");
  EXPECT_EQ(Text("6115", "Description"), "Rent or Lease");
  EXPECT_EQ(Amount("6115", "TotalBalance"), 5000);
  EXPECT_EQ(DefaultOf(9), "6115");
  std::map<std::string, int64_t> posted;
  LLedgerReader reader;
  // Adds up the ledger lines themselves. The account record could carry the right total while the
  // lines still named 6110, and then the map would have an entry for 6110.
  for (bool more = reader.Open(m_business.c_str(), "", ""); more; more = reader.Next())
    posted[reader.Line().account.c_str()] += reader.Line().amount;
  EXPECT_EQ(posted, (std::map<std::string, int64_t>{{"1110", -5000}, {"6115", 5000}}));
  EXPECT_EQ(TrialBalance(), std::make_pair(int64_t{0}, int64_t{0}));
}

TEST(ChartOfAccountsNames, TypesKindsAndMonthBalances) {
  EXPECT_STREQ(GetAccountTypeName(2), "Liability");
  EXPECT_STREQ(GetAccountTypeName(6), "");
  EXPECT_STREQ(GetAccountTypePluralName(5), "Expenses");
  EXPECT_EQ(FindDefaultAccountKind("Freight Paid"), 8);
  EXPECT_EQ(FindDefaultAccountKind("--- None ---"), 0);
  LDataRecord account;
  account.SetInt64("OpeningBalance", 100);
  // A month's index is year * 12 + month - 1, so January 2024 is 24288 and the fields below are
  // January and March.
  account.SetInt("BalanceFirst", LAccountMonthIndex(2024, 1));
  account.SetInt64("Balance24288", 10);
  account.SetInt64("Balance24290", 1000);
  // Opening balance plus the months up to and including the one asked for: 100 + 10 for February,
  // which has no field of its own, and 1000 more for March. December 2023 lies before
  // BalanceFirst, leaving the opening balance.
  EXPECT_EQ(GetAccountBalanceToMonth(account, 2024, 2), 110);
  EXPECT_EQ(GetAccountBalanceToMonth(account, 2024, 3), 1110);
  EXPECT_EQ(GetAccountBalanceToMonth(account, 2023, 12), 100);
}

}  // namespace
