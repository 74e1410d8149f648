/*
 * Checks saving suppliers and the figures derived from their bills, payments and orders. Tests
 * write records as field text, call an operation and read the stored fields back. A key passed by
 * reference chooses the record to save: an empty one makes a new supplier and receives its number.
 * Bills, payments and orders point at a supplier by name, not by key, so name matching decides
 * which of them count. Stored amounts are whole hundredths, while typed ones are decimal text.
 */
#include "contacts/suppliers.h"

#include <string>

#include "foundation/formats/date_time.h"
#include "tests/contacts/contacts_fixture.h"

namespace {

class SupplierTest : public LContactsTest {
 protected:
  LSupplierPageValues Page(const char* name) {
    LSupplierPageValues page;
    page.name = name;
    return page;
  }
  LOperationOutcome Save(const LSupplierPageValues& page, LShortString& key, const LSupplierInfoPageValues& info = {},
                         const LAnswers& answers = {}) {
    return SaveSupplier(m_profile, page, info, answers, key);
  }
  static LTime Noon(const char* date) {
    LTime time = 0;
    LParseDateTime(&time, date, "12:00:00");
    return time;
  }
};

TEST_F(SupplierTest, TheChecksAndTheirTextsInOrder) {
  Write("Suppliers", "1", "Name=Acme");
  Write("Suppliers", "2", "Name=Used");
  Write("Suppliers", "3", "Name=Free");
  Write("Bills", "B1", "Supplier=Used&Total=100");
  // Each row breaks a single rule. The key decides which name rule applies: an empty key makes
  // ACME a duplicate of supplier 1, key 3 makes it a rename onto supplier 1, and key 2 changes
  // only the letter case of its own name, refused because bill B1 names Used.
  struct Case {
    const char* label;
    const char* key;
    const char* name;
    int days;
    const char* email;
    int control;
    const char* message;
  } cases[] = {
      {"empty", "", "  ", 30, "", 12601, "Please enter the supplier name."},
      {"0 days", "", "New", 0, "", 12628, "Please only enter number from 1 to 365."},
      {"email", "", "New", 30, "x@", 12617,
       "Email address is not valid. Email addresses must be in the form: name@example.com."},
      {"new duplicate", "", "ACME", 30, "", 12601, "A supplier with the same name already exists."},
      {"rename onto another", "3", "acme", 30, "", 12601, "A supplier with this name already exists."},
      {"case of a used one", "2", "USED", 30, "", 12601,
       "You cannot rename the supplier because it has transactions associated with it."},
  };
  const auto before = Snapshot("Suppliers");
  for (const Case& c : cases) {
    LSupplierPageValues page = Page(c.name);
    page.paymentTermsDays = c.days;
    page.email = c.email;
    LShortString key(c.key);
    LOperationOutcome outcome = Save(page, key);
    EXPECT_EQ(outcome.control, c.control) << c.label;
    EXPECT_STREQ(outcome.message.c_str(), c.message) << c.label;
  }
  EXPECT_EQ(Snapshot("Suppliers"), before);

  // A supplier without transactions changes its letter case; a new one takes the next number.
  LShortString key("3");
  ASSERT_TRUE(Save(Page("FREE"), key).IsSaved());
  EXPECT_EQ(Text("Suppliers", "3", "Name"), "FREE");
  LSupplierPageValues page = Page("Brand New");
  page.paymentTermsDays = 365;
  page.address = "1 Way\r\nLeeds\r\nUnited Kingdom";
  key.Clear();
  ASSERT_TRUE(Save(page, key).IsSaved());
  EXPECT_STREQ(key.c_str(), "4");
  EXPECT_EQ(Text("Suppliers", "4", "CountryCode"), "GB");
  EXPECT_EQ(Text("Suppliers", "4", "PaymentTermsDays"), "365");
}

// Two sheets opened on one supplier: each save writes only what its user changed, a field both
// changed is refused by name with nothing written, and a sheet saved as shown writes nothing.
TEST_F(SupplierTest, TwoSheetsSavingOneSupplierKeepEachOthersChanges) {
  Write("Suppliers", "1", "Name=Acme&Phone=1&Email=a%40example.com&PaymentTerms=2&PaymentTermsDays=30");
  // Opens a sheet as a user would see it and keeps the values shown in formBase, against which a
  // save tells the user's own edits from fields that were merely displayed.
  const auto open = [&] {
    LSupplierSheetValues sheet;
    EXPECT_TRUE(ReadSupplierSheetValues(m_profile, "1", sheet));
    LRememberForm(SupplierFormFields(), "1", sheet, sheet, sheet.formBase);
    return sheet;
  };
  LSupplierSheetValues a = open(), b = open();
  LShortString key("1");
  a.page.phone = "021 555 0100";
  ASSERT_TRUE(SaveSupplierSheet(m_profile, a, {}, key).IsSaved());
  b.page.paymentTermsDays = 60;
  ASSERT_TRUE(SaveSupplierSheet(m_profile, b, {}, key).IsSaved());
  EXPECT_EQ(Text("Suppliers", "1", "Phone"), "021 555 0100");
  EXPECT_EQ(Text("Suppliers", "1", "PaymentTermsDays"), "60");
  // For Phone, b was opened on 1, now wants the number ending 0199, and the store holds a's number
  // ending 0100. All three differ, so the save is refused.
  b.page.phone = "021 555 0199";
  const LOperationOutcome refused = SaveSupplierSheet(m_profile, b, {}, key);
  EXPECT_STREQ(refused.message.c_str(),
               "Another user changed the Phone of this supplier since you opened it. Nothing was saved: open the "
               "supplier again to see their changes.");
  EXPECT_EQ(Text("Suppliers", "1", "Phone"), "021 555 0100");
  const auto before = Snapshot("Suppliers");
  ASSERT_TRUE(SaveSupplierSheet(m_profile, open(), {}, key).IsSaved());
  EXPECT_EQ(Snapshot("Suppliers"), before);
}

TEST_F(SupplierTest, TheInfoPageSavesTheBillBalanceAndMovesThePayablesOpening) {
  AddAccount("3999", "Historical Balancing", 3);
  WriteMisc(m_business, "Bill", "AccountsPayable=Payables");
  // The stored Balance of 250 does not agree with the records: the save replaces it with the new
  // opening plus bills less payments, 15000 + 30000 + 20000 - 20000 = 45000. B2 and P1 count
  // although their supplier names differ in case.
  Write("Suppliers", "1", "Name=Acme&OpeningBalance=10000&Balance=250");
  Write("Bills", "B1", "Supplier=Acme&Total=30000");
  Write("Bills", "B2", "Supplier=ACME&Total=20000");
  Write("BillPayments", "P1", "Supplier=acme&Amount=20000");
  LShortString key("1");
  LSupplierInfoPageValues info;
  info.opened = true;
  info.openingBalance = "150.00";
  LOperationOutcome asked = Save(Page("Acme"), key, info);
  ASSERT_TRUE(asked.IsQuestion());
  EXPECT_STREQ(asked.title.c_str(), "Supplier Balance Update");
  LAnswers yes;
  yes.Set(LQuestion::kSupplierBalanceUpdate, true);
  ASSERT_TRUE(Save(Page("Acme"), key, info, yes).IsSaved());
  EXPECT_EQ(Number("Suppliers", "1", "OpeningBalance"), 15000);
  EXPECT_EQ(Number("Suppliers", "1", "Balance"), 15000 + 30000);
  // The opening balance rose from 10000 to 15000. The payables account takes that 5000 as a
  // negative opening and Historical Balancing takes the opposite, so the change adds up to zero.
  EXPECT_EQ(Number("Accounts", "2100", "OpeningBalance"), -5000);
  EXPECT_EQ(Number("Accounts", "3999", "OpeningBalance"), 5000);
  info.openingBalance = "12x";
  EXPECT_EQ(Save(Page("Acme"), key, info).control, 13600);
}

TEST_F(SupplierTest, BillDueDatesStatesAndTheOldestOpenBill) {
  Write("Suppliers", "1", "Name=Acme");
  const LTime now = Noon("2024-06-15");
  // The first bill has no BillPaymentTermsDays and comes due 30 days on, 31 March; the second adds
  // its own 14 days. A bill with no date is due at the time passed in as now.
  LDataRecord cod, days;
  cod.SetString("Date", "2024-03-01");
  cod.SetString("PaymentTerms", "1");
  LShortString text;
  LFormatDate(GetBillDueDate(cod, now), text);
  EXPECT_STREQ(text.c_str(), "2024-03-31");
  days.SetString("Date", "2024-03-01");
  days.SetString("BillPaymentTermsDays", "14");
  LFormatDate(GetBillDueDate(days, now), text);
  EXPECT_STREQ(text.c_str(), "2024-03-15");
  LDataRecord undated;
  EXPECT_EQ(GetBillDueDate(undated, now), now);

  Write("Bills", "B1", "Supplier=Acme&Total=100&DueDate=2024-06-14&AmountPaid=0&Date=2024-05-15");
  Write("Bills", "B2", "Supplier=Acme&Total=100&DueDate=2024-06-14&AmountPaid=100&Date=2024-04-01");
  Write("Bills", "B3", "Supplier=acme&Total=100&DueDate=2024-07-30&Date=2024-06-30");
  Write("BillPayments", "P1", "Supplier=Acme&Amount=40&BillNumber=B3&BillAmounts=40");
  // Against 15 June, B1 is unpaid and a day late (3), B2 is fully paid although its due date has
  // passed (1), and B3 is still open with its due date ahead (2).
  struct Case {
    const char* bill;
    int status;
  } cases[] = {{"B1", 3}, {"B2", 1}, {"B3", 2}};
  LShortString bills;
  ASSERT_TRUE(LOpenTable(bills, Data(), "Bills", "ID"));
  for (const Case& c : cases) {
    LDataRecord bill;
    ASSERT_TRUE(bill.Load(bills, c.bill));
    EXPECT_EQ(GetBillPaymentStatus(m_profile, bill, now), c.status) << c.bill;
  }
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, Data(), "Suppliers", "ID"));
  LDataRecord supplier;
  ASSERT_TRUE(supplier.Load(folder, "1"));
  CalculateSupplierOldestDue(m_profile, supplier, text, now);
  EXPECT_STREQ(text.c_str(), "2024-06-14");  // B1 (30 days from its date); B2 is paid
  // Bills of 300 less the 40 in BillPayments give 260: AmountPaid=100 on B2 is not subtracted, and
  // B3 counts although it names acme.
  EXPECT_EQ(CalculateSupplierBillBalance(m_profile, supplier), 300 - 40);
  EXPECT_TRUE(IsSupplierUsed(m_profile, "Acme"));
  EXPECT_FALSE(IsSupplierUsed(m_profile, "ACME "));
  EXPECT_FALSE(IsSupplierUsed(m_profile, ""));
}

TEST_F(SupplierTest, TheOrderSearchListsOrdersThenDraftsIgnoringCase) {
  Write("POrders", "500", "Supplier=ACME&Date=2026-02-02&Total=700");
  Write("POrdersDrafts", "DFT1", "Supplier=acme&Total=5");
  Write("POrders", "501", "Supplier=Other&Total=1");
  std::vector<LSupplierOrderRow> rows;
  // The call returns false although it fills two rows, so the result does not tell whether orders
  // were found.
  EXPECT_FALSE(ListSupplierOrders(nullptr, m_profile, "Acme", rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[0].number.c_str(), "500");
  EXPECT_EQ(rows[0].total, 700);
  EXPECT_TRUE(rows[1].draft);
}

}  // namespace
