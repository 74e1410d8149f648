#pragma once
// Test support for purchase orders, bills and bill payments: the contacts test business with a
// payables account, a tax-paid account and one 10 % tax rate, bills recorded through RecordBill,
// the whole ledger read back by an independent journal tool, and a snapshot of everything a
// refused operation must leave alone.

#include <unistd.h>

#include <ctime>
#include <map>
#include <string>

#include "business/documents/bill_payment_entry.h"
#include "business/documents/purchase_entry.h"
#include "foundation/files/csv.h"
#include "tests/contacts/contacts_fixture.h"
#include "tests/support/journal_oracle.h"

class LPurchasesTest : public LContactsTest {
 protected:
  void SetUp() override {
    LContactsTest::SetUp();
    AddAccount("2200", "Tax Paid", 5);
    AddAccount("1120", "Checking Account", 1, 0, true);
    Write("Misc", "Options", "DefAccount7Number=2100&TrackTaxPaid=1&LastAccountPurchases=Rent");
    Write("Misc", "Bill", "AccountsPayable=Payables");
    Write("Misc", "Tax", "TaxSystem=1&TaxName1=VAT&TaxRate1=10.000000/0.000000/0&DefaultRate=1&TaxAccountPaid1=Tax Paid");
    m_today = DateAfter(0);
  }

  // The stored date of today plus days.
  static std::string DateAfter(int days) {
    LShortString text;
    LFormatDate(static_cast<LTime>(time(nullptr)) + days * 86400, text);
    return text.c_str();
  }

  LBillEntryValues Bill(const char* supplier, const char* amount) {
    LBillEntryValues values;
    values.supplier = supplier;
    values.date = m_today.c_str();
    values.dueDate = DateAfter(30).c_str();
    values.payableAccount = "Payables";
    values.amount = amount;
    values.memo.AssignText("Purchases");
    values.userName = "clerk";
    return values;
  }
  static void Line(LBillEntryValues& values, const char* account, const char* amount, const char* tax = "None",
                   bool credit = false) {
    LBillAllocationLine line;
    line.account = account;
    line.amount = amount;
    line.taxName = tax;
    line.credit = credit;
    values.lines.push_back(line);
  }
  // Records a bill of one untaxed line on Rent; returns its number.
  std::string RecordPlainBill(const char* supplier, const char* amount, const char* date = nullptr) {
    LBillEntryValues values = Bill(supplier, amount);
    if (date) values.date = date;
    Line(values, "6110", amount);
    LOperationOutcome outcome = ::RecordBill(m_profile, values, {});
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return values.number.c_str();
  }

  LBillPaymentValues Payment(const char* supplier, const char* amount) {
    LBillPaymentValues values;
    values.supplier = supplier;
    values.date = m_today.c_str();
    values.account = "Bank";
    values.method = "Cash";
    values.amount = amount;
    values.userName = "clerk";
    return values;
  }

  // Every account's balance as an independent double-entry tool reads the exported ledger; empty
  // when the tool is not installed.
  std::map<std::string, int64_t> OracleBalances() {
    std::map<std::string, int64_t> balances;
    if (access(kLJournalTool, X_OK) != 0) return balances;
    EXPECT_TRUE(LTestJournalBalances(m_business, m_business + "/books.journal", balances));
    return balances;
  }
  // Checks the ledger invariants and that the tool agrees with every account's TotalBalance.
  void ExpectBooksAgree() {
    ExpectLedgerInvariants();
    for (const auto& [account, amount] : OracleBalances()) EXPECT_EQ(Field(account.c_str(), "TotalBalance"), amount) << account;
  }

  // Every record of the tables a purchase writes, and the ledger files.
  std::map<std::string, std::string> Everything() {
    std::map<std::string, std::string> all;
    for (const char* table : {"Bills", "BillsDrafts", "BillPayments", "POrders", "POrdersDrafts", "Suppliers", "Items",
                              "Checks", "Accounts"})
      for (const auto& [key, text] : Snapshot(table)) all[std::string(table) + "/" + key] = text;
    LLedgerReader reader;
    for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next())
      all["Ledger/" + std::string(reader.FileName()) + "/" + reader.Line().reference.c_str()] += reader.Line().account.c_str();
    return all;
  }

  int64_t Balance(const char* supplierKey) { return Number("Suppliers", supplierKey, "Balance"); }

  std::string m_today;
};
