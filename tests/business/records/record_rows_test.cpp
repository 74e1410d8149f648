// The record readers of the lists: what each fills from a record that lacks a field, holds it
// empty, or holds a value, where a reader gives its own default or derives one.
#include "business/records/record_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/business/context/business_fixture.h"

namespace {

constexpr const char* kMissing = nullptr;  // the field is not in the record

// Gives record field with value, or leaves it out for kMissing.
void SetUnlessMissing(LDataRecord& record, const char* field, const char* value) {
  if (value) record.SetString(field, value);
}

TEST(RecordRows, DocumentFiguresAndTheirDefaults) {
  struct Case {
    const char* field;
    const char* value;
    int32_t recurInterval, status;
    int64_t total;
    bool draftMark;
  };
  const Case cases[] = {
      {"RecurInterval", kMissing, 2, 0, 0, false},  // a template recurs monthly unless it says
      {"RecurInterval", "", 2, 0, 0, false},
      {"RecurInterval", "0", 0, 0, 0, false},
      {"Status", "2", 2, 2, 0, false},
      {"Total", "-1250", 2, 0, -1250, false},
      {"Total", "99999999999999999999", 2, 0, INT64_MAX, false},
      {"IsDraft", "1", 2, 0, 0, true},
      {"IsDraft", "0", 2, 0, 0, false},
  };
  for (const Case& c : cases) {
    LDataRecord document;
    SetUnlessMissing(document, c.field, c.value);
    LDocumentListRow row;
    LReadDocumentListRow(document, row);
    const std::string label = std::string(c.field) + "=" + (c.value ? c.value : "(missing)");
    EXPECT_EQ(row.recurInterval, c.recurInterval) << label;
    EXPECT_EQ(row.status, c.status) << label;
    EXPECT_EQ(row.total, c.total) << label;
    EXPECT_EQ(row.draftMark, c.draftMark) << label;
  }
}

TEST(RecordRows, DepositAccountAndGroupFallOnlyForAMissingField) {
  struct Case {
    const char* value;
    const char* deposit;  // a payment's DepositAccount
    const char* group;    // a customer's Group
  };
  const Case cases[] = {
      {kMissing, "Checking Account", "Default"},
      {"", "", ""},
      {"Savings", "Savings", "Savings"},
  };
  for (const Case& c : cases) {
    LDataRecord stored;
    SetUnlessMissing(stored, "DepositAccount", c.value);
    SetUnlessMissing(stored, "Group", c.value);
    LPaymentListRow payment;
    LReadPaymentListRow(stored, payment);
    EXPECT_STREQ(payment.depositAccount.c_str(), c.deposit) << (c.value ? c.value : "(missing)");
    LContactSummary customer;
    LReadContactSummary(stored, customer);
    EXPECT_STREQ(customer.group.c_str(), c.group) << (c.value ? c.value : "(missing)");
  }
}

TEST(RecordRows, LedgerAccountTaxIncludedDefaultsByType) {
  struct Case {
    const char* type;
    const char* taxIncluded;
    int32_t expected;
  };
  const Case cases[] = {
      {"5", kMissing, 1},  // an expense account includes tax unless it says otherwise
      {"5", "", 1},
      {"5", "0", 0},
      {"4", kMissing, 0},
      {"4", "1", 1},
      {kMissing, kMissing, 0},
  };
  for (const Case& c : cases) {
    LDataRecord account;
    SetUnlessMissing(account, "Type", c.type);
    SetUnlessMissing(account, "TaxIncluded", c.taxIncluded);
    LLedgerAccountRow row;
    LReadLedgerAccountRow(account, row);
    EXPECT_EQ(row.taxIncluded, c.expected) << (c.type ? c.type : "-") << "/" << (c.taxIncluded ? c.taxIncluded : "-");
  }
}

TEST(RecordRows, ContactTermsAndStateDefaultOnlyWhenMissing) {
  LDataRecord none;
  LContactSummary empty;
  LReadContactSummary(none, empty);
  EXPECT_EQ(empty.active, 1);  // a customer is active until it is made inactive
  EXPECT_EQ(empty.paymentTerms, 2);
  EXPECT_EQ(empty.paymentTermsDays, 30);
  EXPECT_EQ(empty.preferredMethod, 0);

  LDataRecord customer;
  customer.SetString("Active", "0");
  customer.SetString("PaymentTerms", "0");
  customer.SetString("PaymentTermsDays", "7");
  customer.SetString("FullAddress", std::string(300, 'a').c_str());
  LContactSummary stored;
  LReadContactSummary(customer, stored);
  EXPECT_EQ(stored.active, 0);
  EXPECT_EQ(stored.paymentTerms, 0);
  EXPECT_EQ(stored.paymentTermsDays, 7);
  EXPECT_EQ(stored.fullAddress.Length(), 300u);  // texts whole, past the short texts' 259 bytes
}

TEST(RecordRows, ItemQuantitiesAndDigits) {
  LDataRecord none;
  LItemRow empty;
  LReadItemRow(none, empty);
  EXPECT_EQ(empty.valueDigits, -1);  // the business's currency digits
  EXPECT_EQ(empty.costDigits, -1);
  EXPECT_EQ(empty.quantity, 0);
  EXPECT_FALSE(empty.managesInventory);

  LDataRecord item;
  item.SetString("Quantity", "2.500000");
  item.SetString("WarnQuantity", "");
  item.SetString("ValueDigits", "4");
  item.SetString("ManageInventory", "2");
  LItemRow row;
  LReadItemRow(item, row);
  EXPECT_DOUBLE_EQ(row.quantity, 2.5);
  EXPECT_EQ(row.warnQuantity, 0);
  EXPECT_EQ(row.valueDigits, 4);
  EXPECT_TRUE(row.managesInventory);  // any number but 0
}

class RecordRowsPaymentSummaryTest : public LBusinessTest {};

// The payment list's summaries, read from the look-up table's figures alone, hold what the
// payment's record gives through LReadPaymentListRow: escaped and long texts, empty and missing
// fields, a name given twice, refunds, and the stored invoice numbers.
TEST_F(RecordRowsPaymentSummaryTest, SummariesReadTheFiguresAsTheRecordsGettersDo) {
  WriteMisc(m_business, "Options", "Init=1");
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  LShortString payments;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(payments, "Payments"));
  const std::string longName(300, 'n');
  const std::map<std::string, std::string> texts = {
      {"1", "Customer=A%26B%20Ltd&Date=2026-11-03&Amount=1250&PaymentMethod=Cash&PayRefNumber=CHQ+17"
            "&InvoiceNumber=2%2C3&InvoiceAmounts=1000%2C250"},
      {"2", "Customer=C&Date=2026-11-04&Amount=&IsRefund=1&InvoiceNumber=4"},
      {"3", "Supplier=S%201&Date=2026-11-05&Amount=-300&BillPaymentMethod=Cheque&BillNumber=10001%2C10002"
            "&IsRefund=0&DepositAccount=Bank"},
      {"4", "Customer=" + longName + "&Date=2026-11-05&Amount=99999999999999999999&IsRefund=&PayRefNumber="},
      {"5", "Customer=D&Amount=12&IsRefund=%202"},
      {"6", "Date=2026-12-01&Customer=E&Date=2026-11-01&Amount=7&InvoiceAmounts"},
  };
  for (const auto& [key, text] : texts) LTestWriteFile(std::string(payments.c_str()) + "/" + key + ".dat", text);

  const auto summaries = LPaymentSummariesOf(payments.c_str());
  ASSERT_TRUE(summaries);
  ASSERT_EQ(summaries->size(), texts.size());
  for (const LPaymentSummary& summary : *summaries) {
    SCOPED_TRACE(summary.key);
    LDataRecord record;
    ASSERT_TRUE(record.Load(payments.c_str(), summary.key.c_str()));
    LPaymentListRow row;
    LReadPaymentListRow(record, row);
    EXPECT_EQ(summary.date, row.date.c_str());
    LTime day = 0;
    LParseDateTime(&day, row.date.c_str(), "00:00:00");
    EXPECT_EQ(summary.day, day);
    EXPECT_EQ(summary.customer, row.customer.c_str());
    EXPECT_EQ(summary.supplier, row.supplier.c_str());
    EXPECT_EQ(summary.method, row.method.c_str());
    EXPECT_EQ(summary.billMethod, row.billMethod.c_str());
    EXPECT_EQ(summary.reference, row.reference.c_str());
    EXPECT_EQ(summary.bills, row.bills.c_str());
    EXPECT_EQ(summary.amount, row.amount);
    EXPECT_EQ(summary.refund, row.refund);
    EXPECT_EQ(summary.invoicesStored, record.HasField("InvoiceAmounts"));
    LLongString invoices;
    if (summary.invoicesStored) record.GetLongString("InvoiceNumber", "", invoices);
    EXPECT_EQ(summary.invoices, invoices.c_str());
  }
  // What the cases are there to show, read as the list shows it.
  std::map<std::string, const LPaymentSummary*> byKey;
  for (const LPaymentSummary& summary : *summaries) byKey[summary.key] = &summary;
  EXPECT_EQ(byKey["1"]->customer, "A&B Ltd");
  EXPECT_EQ(byKey["1"]->reference, "CHQ 17");
  EXPECT_EQ(byKey["1"]->invoices, "2,3");
  EXPECT_TRUE(byKey["2"]->refund);
  EXPECT_FALSE(byKey["2"]->invoicesStored);
  EXPECT_EQ(byKey["4"]->customer.size(), 259u);
  EXPECT_EQ(byKey["4"]->amount, INT64_MAX);
  EXPECT_TRUE(byKey["5"]->refund);
  EXPECT_EQ(byKey["5"]->day, 0);
  EXPECT_EQ(byKey["6"]->date, "2026-12-01");
  EXPECT_TRUE(byKey["6"]->invoicesStored);
  // By day, then by key.
  EXPECT_EQ((*summaries)[0].key, "5");
  EXPECT_EQ((*summaries)[1].key, "1");
}

}  // namespace
