#pragma once
// Test support for customer payments, refunds, credit notes and cash sales: the contacts test
// business with a receivable, a cash account and two sales tax rates each on its own account,
// invoices recorded through RecordInvoice, and the checks run after every scenario: the ledger
// invariants, an independent journal tool against every account's balance, and every customer
// figure (Balance, AmountPaid, AmountRefunded) against a recomputation from the documents.

#include <unistd.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "business/documents/credit_notes.h"
#include "business/documents/customer_payments.h"
#include "business/documents/invoice_recording.h"
#include "foundation/files/csv.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/contacts/contacts_fixture.h"
#include "tests/support/journal_oracle.h"

class LReceiptsTest : public LContactsTest {
 protected:
  static constexpr const char* kTaxRecord =
      "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
      "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0"
      "&TaxAccountPayable1=Sales%20Tax%20Collected&TaxAccountPayable2=Reduced%20Tax%20Collected";

  void SetUp() override {
    LContactsTest::SetUp();
    AddAccount("1210", "Accounts Receivable", 1);
    AddAccount("1120", "Checking Account", 1, 0, true);
    AddAccount("2410", "Sales Tax Collected", 2);
    AddAccount("2420", "Reduced Tax Collected", 2);
    Write("Misc", "Tax", kTaxRecord);
    Write("Misc", "Invoice", "AccountsReceivable=Accounts%20Receivable");
    m_profile.LoadRegionalSettings();
    AddCustomer("Acme");
    m_today = DateAfter(0);
  }

  static std::string DateAfter(int days) {
    LShortString text;
    LFormatDate(static_cast<LTime>(time(nullptr)) + days * 86400, text);
    return text.c_str();
  }

  // Saves a record of the text's fields through the record store, so the look-up tables see it.
  void Save(const char* table, const char* key, const std::string& text) {
    LDataRecord parsed;
    ASSERT_TRUE(LParseRecordText(text, &parsed));
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    record.Bind(folder, key);
    for (const LDataField* field = parsed.FirstField(); field; field = field->m_next)
      record.SetString(field->m_name, field->m_value.c_str());
    ASSERT_TRUE(record.Commit());
  }

  void AddCustomer(const char* name, int64_t opening = 0) {
    Write("Customers", name, "Active=1&Balance=" + std::to_string(opening) + "&OpeningBalance=" + std::to_string(opening));
  }

  static LInvoiceLine Line(const char* qty, const char* price, const char* tax = "None", const char* code = "",
                           const char* description = "Work") {
    return LTestLine(qty, code, description, price, tax);
  }

  // Records an invoice of one untaxed line, dated 30 days before it is due; returns its number.
  std::string RecordInvoiceOf(const char* customer, const char* amount, int dueInDays = 30,
                              const char* description = "Work") {
    LInvoiceValues values;
    values.customer = customer;
    values.date = DateAfter(dueInDays - 30).c_str();
    values.useNextNumber = true;
    values.lines = {Line("1", amount, "None", "", description)};
    LAnswers answers;
    answers.Set(LQuestion::kInvoiceApplyCredit, false);
    answers.Set(LQuestion::kInvoiceApplyPayments, false);
    answers.Set(LQuestion::kRecordOldDate, true);
    LInvoiceResult result;
    const LOperationOutcome outcome = RecordInvoice(m_profile, values, answers, result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.number.c_str();
  }

  // Records a credit note of one untaxed line of amount for the customer, today; returns its number.
  std::string RecordCreditNoteOf(const char* customer, const char* amount) {
    LCreditNoteValues note;
    note.customer = customer;
    note.date = m_today.c_str();
    note.lines = {Line("1", amount)};
    note.userName = "clerk";
    const LOperationOutcome outcome = RecordCreditNote(m_profile, note, {});
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return note.number.c_str();
  }

  LCustomerPaymentValues Pay(const char* customer, const char* amount, bool refund = false) {
    LCustomerPaymentValues values;
    values.customer = customer;
    values.refund = refund;
    values.date = m_today.c_str();
    values.amount = amount;
    values.method = "Cash";
    values.depositAccount = "Bank";
    values.userName = "clerk";
    return values;
  }
  // Records values; returns the receipt number.
  std::string Record(LCustomerPaymentValues values) {
    const LOperationOutcome outcome = RecordPayment(m_profile, values, {});
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return values.number.c_str();
  }

  int64_t Paid(const std::string& invoice) { return Number("Invoices", invoice.c_str(), "AmountPaid"); }
  int64_t Refunded(const std::string& invoice) { return Number("Invoices", invoice.c_str(), "AmountRefunded"); }
  int64_t Balance(const char* customer) { return Number("Customers", customer, "Balance"); }

  // The ledger lines of a reference summed per account.
  std::map<std::string, int64_t> Posted(const std::string& reference) {
    std::map<std::string, int64_t> sums;
    LLedgerReader reader;
    for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next())
      if (reference == reader.Line().reference.c_str()) sums[reader.Line().account.c_str()] += reader.Line().amount;
    return sums;
  }

  // Every customer's Balance, every invoice's AmountPaid and AmountRefunded recomputed from the
  // documents: Balance = OpeningBalance + invoices - payments + refunds - credit notes;
  // AmountPaid = the payments' shares plus the credit notes' positive applications;
  // AmountRefunded = the refunds' shares (less credit applied against refunds). No invoice is
  // paid, net of refunds, beyond its Total.
  void ExpectFiguresAgree() {
    std::map<std::string, int64_t> balance, paid, refunded;
    for (const auto& [key, text] : Snapshot("Customers")) balance[key] = Number("Customers", key.c_str(), "OpeningBalance");
    auto each = [&](const char* table, auto visit) {
      LShortString folder;
      if (!LOpenTable(folder, Data(), table, "ID")) return;
      LDataTableScan scan(folder);
      for (; scan.Record().IsBound(); scan.Next()) visit(scan.Record());
    };
    auto lists = [](LDataRecord& record, const char* numbersField, auto visit) {
      LLongString numbers, amounts;
      record.GetLongString(numbersField, "", numbers);
      record.GetLongString("InvoiceAmounts", "", amounts);
      LCsvFieldTokenizer n(numbers), a(amounts);
      for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) visit(std::string(n.Field()), LParseInt64(a.Field()));
    };
    LShortString customer;
    each("Invoices", [&](LDataRecord& r) {
      r.GetString("Customer", "", customer);
      balance[customer.c_str()] += r.GetInt64("Total", 0);
    });
    each("Payments", [&](LDataRecord& r) {
      r.GetString("Customer", "", customer);
      const bool refund = r.GetBool("IsRefund", false);
      balance[customer.c_str()] += refund ? r.GetInt64("Amount", 0) : -r.GetInt64("Amount", 0);
      lists(r, "InvoiceNumber", [&](const std::string& n, int64_t a) { (refund ? refunded : paid)[n] += a; });
    });
    each("CreditNotes", [&](LDataRecord& r) {
      r.GetString("Customer", "", customer);
      balance[customer.c_str()] -= r.GetInt64("Total", 0);
      lists(r, "InvoiceNumbers", [&](const std::string& n, int64_t a) { (a > 0 ? paid : refunded)[n] += a; });
    });
    for (const auto& [key, text] : Snapshot("Customers")) EXPECT_EQ(Balance(key.c_str()), balance[key]) << key;
    for (const auto& [key, text] : Snapshot("Invoices")) {
      EXPECT_EQ(Paid(key), paid[key]) << key;
      EXPECT_EQ(Refunded(key), refunded[key]) << key;
      EXPECT_LE(Paid(key) - Refunded(key), Number("Invoices", key.c_str(), "Total")) << key;
    }
  }

  // The ledger invariants, and the independent journal tool against every account's balance.
  void ExpectBooksAgree() {
    ExpectLedgerInvariants();
    if (access(kLJournalTool, X_OK) != 0) return;
    std::map<std::string, int64_t> balances;
    ASSERT_TRUE(LTestJournalBalances(m_business, m_business + "/books.journal", balances));
    for (const auto& [account, amount] : balances) EXPECT_EQ(Field(account.c_str(), "TotalBalance"), amount) << account;
  }

  // Every record a receipt, credit note or cash sale writes, and the ledger lines.
  std::map<std::string, std::string> Everything() {
    std::map<std::string, std::string> all;
    for (const char* table : {"Invoices", "Payments", "CreditNotes", "CreditNotesDrafts", "Customers", "Items"})
      for (const auto& [key, text] : Snapshot(table)) all[std::string(table) + "/" + key] = text;
    LLedgerReader reader;
    for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next())
      all["Ledger/" + std::string(reader.FileName()) + "/" + reader.Line().reference.c_str()] += reader.Line().account.c_str();
    return all;
  }

  std::string m_today;
};
