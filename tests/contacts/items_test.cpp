/*
 * Exercises saving an item and the handling of document lines that name items, against a scratch
 * business whose records are read back as text after each call. Tests of the item form build a
 * valid page with Item(), spoil or vary a field and pass it through Save(); tests of document
 * lines build them with Line() and hand them to the validating or saving functions directly. Both
 * the returned outcome and the stored fields are checked, so a refusal that still wrote something
 * is caught as well. Amounts are stored as whole numbers beside a digit count, which is why the
 * expected values look scaled.
 */
#include "contacts/items.h"

#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "business/documents/item_lines.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/records/document_record.h"
#include "business/tax/tax_engine.h"
#include "foundation/formats/date_time.h"
#include "tests/contacts/contacts_fixture.h"

namespace {

class ItemTest : public LContactsTest {
 protected:
  // The two accounts carry the names that Item() puts in its account fields, so a page built there
  // refers to accounts the business has.
  void SetUp() override {
    LContactsTest::SetUp();
    AddAccount("4000", "General Sales", 4);
    AddAccount("5000", "General Products Purchased", 5);
  }
  LItemPageValues Item(const char* code, const char* price = "10.00") {
    LItemPageValues item;
    item.code = code;
    item.description = "A widget";
    item.price = price;
    item.cost = "4";
    item.incomeAccount = "General Sales";
    item.expenseAccount = "General Products Purchased";
    return item;
  }
  // The code argument works both ways. On entry it names the item being edited, with empty meaning
  // a new one; after a successful save it holds the code the item now has. Reusing the variable
  // therefore turns the next save into an edit, while a fresh one makes it a creation.
  LOperationOutcome Save(const LItemPageValues& item, LShortString& code, const LItemInventoryValues& inventory = {}) {
    return SaveItem(m_profile, item, inventory, code);
  }
};

TEST_F(ItemTest, EveryRefusalNamesItsFieldAndWritesNothing) {
  Write("Items", "W1", "Description=Old");
  Write("Items", "W2", "Description=Other");
  // 100 bytes is the longest code accepted: one more byte is refused below, and exactly 100 is
  // saved in the next test.
  const std::string code100(100, 'c');
  // Each row spoils one thing and leaves the rest acceptable, so the field number and message can
  // be traced to that single cause.
  struct Case {
    const char* label;
    std::string code;
    const char* existing;  // the item being edited
    const char* description;
    const char* price;
    const char* cost;
    const char* income;
    const char* expense;
    int control;
    const char* message;
  } cases[] = {
      {"no code", "  ", "", "d", "1", "1", "General Sales", "E", 8601,
       "Enter an item code. The item code must be unique. It is usually just a few letters."},
      {"101 bytes", code100 + "c", "", "d", "1", "1", "General Sales", "E", 8601, "Enter a shorter item code."},
      {"separator", "A/B", "", "d", "1", "1", "General Sales", "E", 8601,
       "A name cannot hold control characters or the characters / and \\."},
      {"blank description", "N1", "", " \r\n\t", "1", "1", "General Sales", "E", 8603, "Enter a description text."},
      {"letters", "N1", "", "d", "abc", "1", "General Sales", "E", 8606,
       "Enter a proper currency value. For description only (non charge items) enter 0."},
      {"digit then letter", "N1", "", "d", "12a", "1", "General Sales", "E", 8606,
       "Enter a proper currency value. For description only (non charge items) enter 0."},
      {"cost", "N1", "", "d", "1", "1-2", "General Sales", "E", 8608,
       "Enter a proper currency value. For description only (non charge items) enter 0."},
      {"create item", "N1", "", "d", "1", "1", kCreateAccountItem, "E", 8612,
       "Enter an account (usually just Sales) for the Accounting Report."},
      {"no expense", "N1", "", "d", "1", "1", "General Sales", "", 8614,
       "Enter an expense account for the Accounting Report."},
      {"new duplicate", "W1", "", "d", "1", "1", "General Sales", "E", 8601, "An item with the same code already exists."},
      {"renamed onto another", "W2", "W1", "d", "1", "1", "General Sales", "E", 8601,
       "An item with the same code already exists."},
  };
  // Taken after both items are written and compared once at the end, so it covers the refusals of
  // both tables. A stray N1 or N2, or a changed W1, would make the comparison fail.
  const auto before = Snapshot("Items");
  for (const Case& c : cases) {
    LItemPageValues item = Item(c.code.c_str(), c.price);
    item.description = c.description;
    item.cost = c.cost;
    item.incomeAccount = c.income;
    item.expenseAccount = c.expense;
    LShortString code(c.existing);
    LOperationOutcome outcome = Save(item, code);
    EXPECT_TRUE(outcome.IsRefused()) << c.label;
    EXPECT_EQ(outcome.control, c.control) << c.label;
    EXPECT_STREQ(outcome.message.c_str(), c.message) << c.label;
  }
  // The inventory page is checked before the item page writes.
  struct InventoryCase {
    const char* quantity;
    const char* ideal;
    const char* warning;
    int control;
    const char* message;
  } inventory[] = {
      {"-1", "", "", 9602, "Must be positive number."},
      {"1", "1x", "", 9604, "Must be positive number."},
      {"", "", "5", 9606, "Must not be greater than ideal quantity."},
  };
  for (const InventoryCase& c : inventory) {
    LItemInventoryValues values;
    values.opened = true;
    values.manage = true;
    values.quantity = c.quantity;
    values.ideal = c.ideal;
    values.warning = c.warning;
    LShortString code;
    LOperationOutcome outcome = Save(Item("N2"), code, values);
    EXPECT_EQ(outcome.control, c.control) << c.quantity << c.ideal << c.warning;
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  EXPECT_EQ(Snapshot("Items"), before);
}

TEST_F(ItemTest, PricesKeepTheDecimalsTypedAndTheBusinessLinkedAccountsStayAsTheyWere) {
  // General Sales is the business's Freight Collected account: giving it to an item must not make
  // it the default income account, which would empty the Freight Collected link.
  Write("Misc", "Options", "DefAccount3Number=4110&DefAccount4Number=4000&DefAccount9Number=6110");
  // Read after the links are written, so the final comparison shows that none of the saves using
  // General Sales, account 4000, altered them.
  const auto options = Snapshot("Misc");
  struct Case {
    const char* typed;
    int64_t value;
    int digits;
  } cases[] = {{"12.34567", 1234567, 5}, {"12.3", 1230, 2}, {"1,234.50", 123450, 2}, {"$ 0", 0, 2}};
  for (const Case& c : cases) {
    LShortString code;
    ASSERT_TRUE(Save(Item("P", c.typed), code).IsSaved()) << c.typed;
    EXPECT_EQ(Number("Items", "P", "Value"), c.value) << c.typed;
    EXPECT_EQ(Number("Items", "P", "ValueDigits"), c.digits) << c.typed;
    // Every round saves P as a new item, so the previous one has to go first or the save would be
    // refused as a duplicate code.
    ASSERT_TRUE(LDeleteRecord((m_business + "/Items").c_str(), "P"));
  }
  LShortString code;
  const std::string code100(100, 'c');
  ASSERT_TRUE(Save(Item(code100.c_str()), code).IsSaved());
  EXPECT_EQ(Text("Items", code100.c_str(), "PLAccount"), "General Sales");
  EXPECT_EQ(Text("Items", code100.c_str(), "ExpenseAccount"), "General Products Purchased");
  EXPECT_EQ(Snapshot("Misc"), options);
}

TEST_F(ItemTest, ACodeChangeMovesOnlyTheItemRecord) {
  // Quantity is set here because the save below passes no inventory values: the stock has to be
  // carried over to the renamed record and not reset.
  Write("Items", "wid", "Description=Old&Quantity=3.000000&ManageInventory=1");
  Write("Invoices", "1", "Item1Code=wid&ItemCount=1");
  LShortString code("wid");
  ASSERT_TRUE(Save(Item("WID"), code).IsSaved());  // only the letter case: no uniqueness check
  EXPECT_STREQ(code.c_str(), "WID");
  EXPECT_FALSE(Exists("Items", "wid"));
  EXPECT_EQ(Text("Items", "WID", "Quantity"), "3.000000");
  // The invoice keeps the code it was recorded with; renaming an item does not rewrite documents.
  EXPECT_EQ(Text("Invoices", "1", "Item1Code"), "wid");
  // The lookup ignores letter case but needs the whole code, so Widget does not match WID.
  EXPECT_TRUE(ItemCodeExists(m_profile, "Wid"));
  EXPECT_FALSE(ItemCodeExists(m_profile, "Widget"));
}

TEST_F(ItemTest, StockLevelsAreStoredOnlyWhileManaged) {
  LItemInventoryValues inventory;
  inventory.opened = true;
  inventory.manage = true;
  inventory.quantity = "1,200.5";
  inventory.ideal = "10";
  inventory.warning = "5";
  LShortString code;
  ASSERT_TRUE(Save(Item("S"), code, inventory).IsSaved());
  EXPECT_DOUBLE_EQ(std::stod(Text("Items", "S", "Quantity")), 1200.5);
  EXPECT_EQ(Text("Items", "S", "ManageInventory"), "1");
  // The quantity text stays at 1,200.5 on purpose: with management off the typed figure is ignored
  // and zero is stored. The code variable holds S since the first save, which makes this an edit
  // of the same item.
  inventory.manage = false;
  inventory.ideal = "";
  inventory.warning = "";
  ASSERT_TRUE(Save(Item("S"), code, inventory).IsSaved());
  EXPECT_DOUBLE_EQ(std::stod(Text("Items", "S", "Quantity")), 0.0);
  EXPECT_FALSE(Snapshot("Items")["S"].find("IdealQuantity") != std::string::npos);
  EXPECT_EQ(Text("Items", "S", "ManageInventory"), "0");
}

// The default price of 1 and discount of 0 pass validation, so a test row only has to spell out
// the value it is about.
LInvoiceLine Line(const char* quantity, const char* code, const char* description, const char* price = "1",
                  const char* discount = "0") {
  LInvoiceLine line;
  line.quantity = quantity;
  line.code = code;
  line.description = description;
  line.unitPrice = price;
  line.discount = discount;
  return line;
}

// The one check of item lines, which purchases go through as sales do.
TEST_F(ItemTest, DocumentLinesAreCheckedInOrderAndTrailingEmptyLinesAreNoLines) {
  const std::string code101(101, 'c');
  struct Case {
    LInvoiceLine line;
    const char* message;  // null: accepted
  } cases[] = {
      {Line("1", std::string(100, 'c').c_str(), "d"), nullptr},
      {Line("1", code101.c_str(), "d"), "Please enter a shorter item code."},
      {Line("-1", "A", "d"), "Item quantity cannot be negative."},
      {Line("2", "Discount", ""), nullptr},
      {Line("2", "discount", ""), "All items with a quantity must also have a Description."},
      {Line("1", "A", "d", "0", "5"), "All items with a discount must also have a unit value."},
      {Line("1", "A", "d", "1", "100"), nullptr},
      {Line("1", "A", "d", "1", "100.5"), "Item discount must be between 0 and 100 percent."},
      {Line("12,5x", "A", "d"), "Please enter a valid item quantity."},
  };
  for (const Case& c : cases) {
    const LOperationOutcome outcome = ValidateItemLines(m_profile, {c.line}, nullptr, true);
    if (!c.message) {
      EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    } else {
      EXPECT_EQ(outcome.control, 143);
      EXPECT_STREQ(outcome.message.c_str(), c.message);
    }
  }
  // The two last lines still have the default price of 1. A unit price alone does not make a line
  // count, nor does a code of blanks, so the trimmed count is 1.
  const std::vector<LInvoiceLine> lines{Line("1", "A", "d"), Line("0", " ", ""), Line("0", "", "")};
  EXPECT_TRUE(ValidateItemLines(m_profile, lines, nullptr, true).IsSaved());
  EXPECT_EQ(LTrimmedLineCount(lines), 1u);
}

TEST_F(ItemTest, TheStockWarningCountsWhatTheDocumentHeldWhenOpened) {
  WriteMisc(m_business, "Options", "WarnAboutQty=1");
  // Stock is zero but the opened document already held 2 units, so 0 + 2 = 2 are available to it:
  // a line of 2 passes, and a line of 3 is refused with 2.00 left.
  Write("Items", "M", "Description=Managed&ManageInventory=1&Quantity=0.000000");
  LInvoiceRecord atOpen;
  atOpen.SetString("Item1Code", "M");
  atOpen.SetDouble("Item1Qty", 2.0);
  atOpen.SetInt("ItemCount", 1);
  EXPECT_TRUE(ValidateItemLines(m_profile, {Line("2", "M", "Managed")}, &atOpen, true).IsSaved());
  EXPECT_STREQ(ValidateItemLines(m_profile, {Line("3", "M", "Managed")}, &atOpen, true).message.c_str(),
               "Managed item quantity is greater than current inventory quantity.\nM [Managed] 2.00 unit(s) left");
  EXPECT_TRUE(ValidateItemLines(m_profile, {Line("3", "M", "Managed")}, &atOpen, false).IsSaved());  // credit note, quote
}

TEST_F(ItemTest, NewLineCodesBecomeItemsOnce) {
  Write("Items", "Known", "Description=K");
  WriteMisc(m_business, "Tax", "TaxSystem=1&TaxName1=VAT&TaxRate1=20&ZeroRate1=0");
  LInvoiceLine taxed = Line("1", "New1", "Brand new", "-999999999999999");
  taxed.taxName = "VAT";
  // Of these six lines only New1 and Fine become items. New2 has no description, KNOWN matches
  // Known regardless of case, Discount is not an item code to be created, and a/b cannot be a
  // record name. The unusable lines are passed over without failing the save.
  std::vector<LInvoiceLine> lines{taxed, Line("1", "New2", ""), Line("1", "KNOWN", "other case"),
                                  Line("1", "Discount", "d"), Line("1", "a/b", "not a key"),
                                  Line("1", "Fine", "three decimals", "1.125")};
  ASSERT_TRUE(SaveLineItems(m_profile, lines, LLineItemsSave::kNewItems).IsSaved());
  EXPECT_EQ(Text("Items", "New1", "Description"), "Brand new");
  EXPECT_EQ(Number("Items", "New1", "Value"), -10000000000000LL);  // held within the bound, sign kept
  EXPECT_EQ(Number("Items", "New1", "TaxRate"), 2);
  EXPECT_EQ(Text("Items", "New1", "PLAccount"), "General Sales");
  EXPECT_EQ(Number("Items", "Fine", "Value"), 1125);  // the typed decimals are kept
  EXPECT_EQ(Number("Items", "Fine", "ValueDigits"), 3);
  EXPECT_FALSE(Exists("Items", "New2"));
  EXPECT_FALSE(Exists("Items", "KNOWN"));
  EXPECT_FALSE(Exists("Items", "Discount"));
  EXPECT_EQ(Text("Items", "Known", "LastUsed"), "");  // new items only
  std::vector<LInvoiceLine> bought{Line("1", "New3", "Bought", "2.50"), Line("1", "New4", "Bought", "0.125")};
  // With kCost the line's unit price goes into the item's cost and its selling value stays unset,
  // as suits a purchase.
  ASSERT_TRUE(SaveLineItems(m_profile, bought, LLineItemsSave::kNewItems, LLineItemPrice::kCost).IsSaved());
  EXPECT_EQ(Number("Items", "New3", "Cost"), 250);
  EXPECT_EQ(Text("Items", "New3", "Value"), "");
  EXPECT_EQ(Number("Items", "New4", "CostDigits"), 3);
}

TEST_F(ItemTest, SavedLinesStampTheItemsTheyUse) {
  LShortString today;
  LFormatDate(time(nullptr), today);
  const std::vector<LInvoiceLine> lines{Line("1", "Known", "K"), Line("1", "Fresh", "New")};
  struct Case {
    LLineItemsSave save;
    bool stamped, made;
  } cases[] = {{LLineItemsSave::kUsedItems, true, false},
               {LLineItemsSave::kNewItems, false, true},
               {LLineItemsSave::kNewAndUsedItems, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.save));
    // Both items are put back to their starting state each round. Otherwise a date stamped or an
    // item made in an earlier round would pass for the work of this one.
    Write("Items", "Known", "Description=K&LastUsed=2001-01-01");
    unlink((m_business + "/Items/Fresh.dat").c_str());
    ASSERT_TRUE(SaveLineItems(m_profile, lines, c.save).IsSaved());
    EXPECT_EQ(Text("Items", "Known", "LastUsed"), c.stamped ? today.c_str() : "2001-01-01");
    EXPECT_EQ(Exists("Items", "Fresh"), c.made);
    if (c.made) {
      // A newly made item carries today's date even under kNewItems, the mode that leaves existing
      // items unstamped.
      EXPECT_EQ(Text("Items", "Fresh", "LastUsed"), today.c_str());
    }
  }
}

TEST_F(ItemTest, ZeroRatesAndReturnedStock) {
  LDataRecord tax;
  tax.SetString("TaxSystem", "2");
  tax.SetString("TaxName1", "VAT");
  tax.SetString("TaxName2", "Zero");
  tax.SetString("ZeroRate2", "1");
  // The name is matched to its numbered tax and that tax's zero flag decides; an empty or unknown
  // name is not zero rated.
  EXPECT_TRUE(IsZeroRatedTax(tax, "Zero"));
  EXPECT_FALSE(IsZeroRatedTax(tax, "VAT"));
  EXPECT_FALSE(IsZeroRatedTax(tax, ""));
  EXPECT_FALSE(IsZeroRatedTax(tax, "Unknown"));

  Write("Items", "M", "Description=Managed&ManageInventory=1&Quantity=1.000000");
  // Returning the stock adds the invoiced quantity to the managed item, 1 + 2 = 3. The second line
  // names an item with no record, which does not stop the first from being returned.
  Write("Invoices", "7", "ItemCount=2&Item1Code=M&Item1Qty=2&Item2Code=Unmanaged&Item2Qty=5");
  ReturnInvoiceStock(m_profile, "7");
  EXPECT_DOUBLE_EQ(std::stod(Text("Items", "M", "Quantity")), 3.0);
  // No invoice 404 was written, so nothing is returned and the quantity stays at 3.
  ReturnInvoiceStock(m_profile, "404");
  EXPECT_DOUBLE_EQ(std::stod(Text("Items", "M", "Quantity")), 3.0);
}

}  // namespace
