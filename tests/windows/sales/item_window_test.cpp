// The item window driven headless: a new item typed on both pages and saved with the precision
// its price was typed with, the business's column titles as labels, the refusals at their controls
// with nothing written, a stored item shown with its own decimals and saved unchanged, a stock
// change made meanwhile by another writer kept, and the tax list of a business without rates.
#include "windows/sales/item_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"

namespace {

namespace ItemWindowIds = LItemWindowIds;

// Fills in the two-page item sheet as a user would and compares the result with the raw fields of
// the stored item. During scripts the steps and opens the sheet; its result tells whether the item
// was saved, and the code it is given serves both as input (empty for a new item) and as output.
// Checks inside a step see the controls, and those after During see the Items table. A failed
// ASSERT inside a step leaves only the step, after which the open sheet is cancelled and During
// gives false.
class ItemWindowTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    AddAccount("4000", "General Sales", 4);
    AddAccount("4100", "Services", 4);
    AddAccount("5000", "General Products Purchased", 5);
    // A new item starts with the business's default accounts (its Rent otherwise).
    SetMisc("Options", "DefAccount3Number", "4000");
    // Number 5000 is the account that a new item's expense list must show as chosen.
    SetMisc("Options", "DefAccount9Number", "5000");
  }

  // Runs the item window for code while step works it; cancelled afterwards when still open.
  bool During(LShortString& code, const std::function<void(const LTestSheet&)>& step) {
    // Has to be scripted before ShowItemDialog, which does not return until the sheet is closed.
    ScriptModal<LPropertySheet>([step](LPropertySheet* sheet) { step(LTestSheet{sheet}); });
    return ShowItemDialog(nullptr, m_profile, code);
  }
  // A stored item of raw fields.
  void StoreItem(const char* code, std::initializer_list<std::pair<const char*, const char*>> fields) {
    // Goes past the sheet and its checks, so a test picks exactly which fields exist, ValueDigits
    // and CostDigits among them.
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), code);
    for (const auto& [field, value] : fields) item.SetString(field, value);
    ASSERT_TRUE(item.Commit());
  }
  // Gives the entries in list order, so an index into the result is also the entry's selection
  // number.
  static std::vector<std::string> PullDownItems(LWindow* w, int id) {
    std::vector<std::string> items;
    char text[260];
    for (int i = 0; i < LPullDownGetCount(w, id); ++i) items.push_back(LPullDownGetItemText(w, id, i, text));
    return items;
  }
};

TEST_F(ItemWindowTest, ANewItemTypedOnBothPagesIsSavedWithTheDecimalsTyped) {
  SetMisc("Invoice", "ItemcodeColumnTitle", "Rate Code");
  LShortString code;
  ASSERT_TRUE(During(code, [&](const LTestSheet& s) {
    EXPECT_EQ(s.sheet->m_platformWindow->Title(), "Item");
    ASSERT_EQ(s.sheet->PageCount(), 2);
    LWindow* page = s.Page(0);
    // The label is the business's column title with a colon added. No price title is set here, so
    // that label keeps "Unit Price:".
    EXPECT_EQ(LTestText(page, ItemWindowIds::kCodeLabel), "Rate Code:");
    EXPECT_EQ(LTestText(page, ItemWindowIds::kPriceLabel), "Unit Price:");
    EXPECT_EQ(PullDownItems(page, ItemWindowIds::kTax), (std::vector<std::string>{"Default", "None", "Sales Tax", "Reduced"}));
    // "-- Create a new account --", then the income accounts alone.
    const std::vector<std::string> income = PullDownItems(page, ItemWindowIds::kIncome);
    // The entry for a new account and the two income accounts, 4000 and 4100, make at least three.
    // An ASSERT, because income[0] is read next.
    ASSERT_GE(income.size(), 3u);
    EXPECT_EQ(income[0], "-- Create a new account --");
    EXPECT_NE(std::find(income.begin(), income.end(), "Services"), income.end());
    EXPECT_EQ(std::find(income.begin(), income.end(), "General Products Purchased"), income.end());
    char chosen[260];
    EXPECT_STREQ(LPullDownGetSelectedText(page, ItemWindowIds::kExpense, chosen), "General Products Purchased");
    // The spaces around the code are dropped before it is stored, as the code handed back shows.
    LSetControlText(page, ItemWindowIds::kCode, "  BOLT-M8 ");
    LSetControlTextLong(page, ItemWindowIds::kDescription, LLongString("Bolt M8\nzinc plated"));
    LSetControlText(page, ItemWindowIds::kPrice, "12.34567");
    // Stands for leaving the price field, which puts the amount in its shown form and keeps all
    // five decimals typed.
    LHeadlessDriver::ChooseCommand(page, ItemWindowIds::kCmdPriceLeft);
    EXPECT_EQ(LTestText(page, ItemWindowIds::kPrice), "$12.34567 ");
    LSetControlText(page, ItemWindowIds::kCost, "1,234.5");
    LPullDownSelectText(page, ItemWindowIds::kTax, "Reduced");
    LPullDownSelectText(page, ItemWindowIds::kIncome, "Services");
    s.Tab(1);
    LWindow* stock = s.Page(1);
    EXPECT_FALSE(LIsControlEnabled(stock, ItemWindowIds::kQuantity)) << "the quantities follow the check box";
    // Setting the state does not count as a click, so the command is sent as well; the quantity
    // fields are enabled in answer to it.
    LCheckBoxSetState(stock, ItemWindowIds::kManage, true);
    LHeadlessDriver::ChooseCommand(stock, ItemWindowIds::kManage);
    EXPECT_TRUE(LIsControlEnabled(stock, ItemWindowIds::kQuantity));
    LSetControlText(stock, ItemWindowIds::kQuantity, "1,200");
    LSetControlText(stock, ItemWindowIds::kIdeal, "50");
    s.OK();
    EXPECT_FALSE(s.sheet->IsOpen()) << s.Tip();
  }));
  EXPECT_STREQ(code.c_str(), "BOLT-M8");
  // The digits fields record the decimals typed: 12.34567 becomes 1234567 with 5. Two is the
  // least, so 1,234.5 becomes 123450 with 2. "Reduced" is entry 3 of the tax list and is stored as
  // 3, the line break is stored as CR LF, and the warning quantity left blank writes no field.
  const std::pair<const char*, const char*> expected[] = {
      {"Description", "Bolt M8\r\nzinc plated"}, {"Value", "1234567"}, {"ValueDigits", "5"},
      {"Cost", "123450"}, {"CostDigits", "2"}, {"TaxRate", "3"}, {"PLAccount", "Services"},
      {"ExpenseAccount", "General Products Purchased"}, {"ManageInventory", "1"}, {"Quantity", "1200.000000"},
      {"IdealQuantity", "50.000000"}, {"WarnQuantity", "<absent>"}};
  for (const auto& [field, value] : expected) EXPECT_EQ(Field("Items", "BOLT-M8", field), value) << field;
}

// Each refusal shows at its control on its page, and nothing is written.
TEST_F(ItemWindowTest, RefusalsShowAtTheirControlAndWriteNothing) {
  struct Case {
    // Says both where the bad text goes and where the refusal has to show.
    int tab, control;
    std::string typed;
    const char* tip;
  };
  // "BAD\x01" is split from "CODE" because C is a hex digit and would otherwise join the escape.
  // In "BR\xC3(OKEN" the byte C3 opens a two-byte UTF-8 character, which "(" cannot complete. The
  // warning quantity of 5 is refused because the ideal quantity is left blank.
  const Case cases[] = {
      {0, ItemWindowIds::kCode, "   ", "Enter an item code. The item code must be unique. It is usually just a few letters."},
      {0, ItemWindowIds::kCode, std::string(101, 'C'), "Enter a shorter item code."},
      {0, ItemWindowIds::kCode, "BAD\x01" "CODE", "A name cannot hold control characters or the characters / and \\."},
      {0, ItemWindowIds::kCode, "WIDGET", "An item with the same code already exists."},
      {0, ItemWindowIds::kCode, "BR\xC3(OKEN", "This text holds bytes that are not valid characters."},
      {0, ItemWindowIds::kDescription, " \r\n\t", "Enter a description text."},
      {0, ItemWindowIds::kPrice, "12x", "Enter a proper currency value. For description only (non charge items) enter 0."},
      {0, ItemWindowIds::kCost, "abc", "Enter a proper currency value. For description only (non charge items) enter 0."},
      {0, ItemWindowIds::kIncome, "-- Create a new account --", "Enter an account (usually just Sales) for the Accounting Report."},
      {1, ItemWindowIds::kQuantity, "-3", "Must be positive number."},
      {1, ItemWindowIds::kWarning, "5", "Must not be greater than ideal quantity."},
  };
  const size_t before = Count("Items");
  for (const Case& c : cases) {
    LShortString code;
    // A refused sheet is still open when the step ends and is then cancelled, so During gives
    // false.
    EXPECT_FALSE(During(code, [&](const LTestSheet& s) {
      LWindow* page = s.Page(0);
      // The rest of the sheet is filled in validly, so the one bad entry is the only thing to
      // refuse. Code, description, price and cost may be overwritten by the case below.
      LSetControlText(page, ItemWindowIds::kCode, "NEWCODE");
      LSetControlTextLong(page, ItemWindowIds::kDescription, LLongString("New thing"));
      LSetControlText(page, ItemWindowIds::kPrice, "1");
      LSetControlText(page, ItemWindowIds::kCost, "0");
      s.Tab(1);
      // Stock keeping is switched on so that the quantities of the last two cases are looked at.
      LCheckBoxSetState(s.Page(1), ItemWindowIds::kManage, true);
      LWindow* target = s.Page(c.tab);
      // The description takes long text and the income account is a pull-down list, so each needs
      // its own setter.
      if (c.control == ItemWindowIds::kDescription)
        LSetControlTextLong(target, c.control, LLongString(c.typed.c_str()));
      else if (c.control == ItemWindowIds::kIncome)
        LPullDownSelectText(target, c.control, c.typed.c_str());
      else
        LSetControlText(target, c.control, c.typed.c_str());
      s.OK();
      ASSERT_TRUE(s.sheet->IsOpen()) << c.tip;
      // The Inventory page was opened last, so for the cases on page 0 the sheet has to turn back
      // to that page by itself.
      EXPECT_EQ(s.sheet->CurrentTab(), c.tab) << c.tip;
      EXPECT_EQ(s.TipControl(), c.control) << c.tip;
      EXPECT_EQ(s.Tip(), c.tip);
    }));
  }
  EXPECT_EQ(Count("Items"), before);
}

// A stored item shows its prices with their own decimals; saved as shown it keeps them, and a
// stock change another writer made meanwhile stays.
TEST_F(ItemWindowTest, AStoredItemKeepsItsDecimalsAndAChangeMadeMeanwhile) {
  // Price and cost have different digits, 5 and 4, so a sheet using one setting for both would
  // show one of them wrongly: 12345 with 4 reads $1.2345.
  StoreItem("OAK", {{"Description", "Oak board"}, {"Value", "1234567"}, {"ValueDigits", "5"}, {"Cost", "12345"},
                    {"CostDigits", "4"}, {"TaxRate", "1"}, {"PLAccount", "Services"}, {"ManageInventory", "1"},
                    {"Quantity", "7.000000"}});
  LShortString code("OAK");
  ASSERT_TRUE(During(code, [&](const LTestSheet& s) {
    LWindow* page = s.Page(0);
    EXPECT_EQ(LTestText(page, ItemWindowIds::kPrice), "$12.34567 ");
    EXPECT_EQ(LTestText(page, ItemWindowIds::kCost), "$1.2345 ");
    // TaxRate 1 selects entry 1, "None".
    EXPECT_EQ(LPullDownGetSelection(page, ItemWindowIds::kTax), 1);
    s.Tab(1);
    EXPECT_TRUE(LCheckBoxGetState(s.Page(1), ItemWindowIds::kManage));
    EXPECT_EQ(LTestText(s.Page(1), ItemWindowIds::kQuantity), "7");
    // An invoice takes two from the stock while the window is open.
    SetItemField("OAK", "Quantity", "5.000000");
    // Only the description is edited. The sheet still shows the quantity 7 it was opened with,
    // while the store now holds 5.
    LSetControlTextLong(page, ItemWindowIds::kDescription, LLongString("Oak board, planed"));
    s.OK();
    EXPECT_FALSE(s.sheet->IsOpen()) << s.Tip();
  }));
  EXPECT_EQ(Field("Items", "OAK", "Description"), "Oak board, planed");
  EXPECT_EQ(Field("Items", "OAK", "Value"), "1234567");
  EXPECT_EQ(Field("Items", "OAK", "ValueDigits"), "5");
  EXPECT_EQ(Field("Items", "OAK", "Cost"), "12345");
  EXPECT_EQ(Field("Items", "OAK", "CostDigits"), "4");
  // Writing back each value the sheet shows would put 7 here and undo the other writer's change.
  EXPECT_EQ(Field("Items", "OAK", "Quantity"), "5.000000");
}

TEST_F(ItemWindowTest, ABusinessWithoutTaxRatesOffersNoneAloneAndStoresTheDefault) {
  // Replaces the tax system before the sheet opens, as the tax list is built for the business as
  // it then stands.
  SetMisc("Tax", "TaxSystem", "0");
  LShortString code;
  ASSERT_TRUE(During(code, [&](const LTestSheet& s) {
    LWindow* page = s.Page(0);
    EXPECT_EQ(PullDownItems(page, ItemWindowIds::kTax), std::vector<std::string>{"None"});
    EXPECT_FALSE(LIsControlEnabled(page, ItemWindowIds::kTax));
    EXPECT_FALSE(LIsControlEnabled(page, ItemWindowIds::kTaxLabel));
    LSetControlText(page, ItemWindowIds::kCode, "FEE");
    LSetControlTextLong(page, ItemWindowIds::kDescription, LLongString("Call-out fee"));
    LSetControlText(page, ItemWindowIds::kPrice, "0");
    LSetControlText(page, ItemWindowIds::kCost, "0");
    s.OK();
    EXPECT_FALSE(s.sheet->IsOpen()) << s.Tip();
  }));
  // "None" is entry 0 in this list and 0 is stored; in a business with rates "None" is entry 1 and
  // stores 1.
  EXPECT_EQ(Field("Items", "FEE", "TaxRate"), "0");
  EXPECT_EQ(Field("Items", "FEE", "ManageInventory"), "<absent>") << "the Inventory page was never opened";
}

}  // namespace

// Bytes no keyboard gives: a description of 10,000 characters with a control byte is stored whole
// but the control byte, and shown again so (broken UTF-8 is refused, above).
TEST_F(ItemWindowTest, AControlByteInALongDescriptionIsDroppedAndTheRestKept) {
  const std::string code = "LONGDESC";
  // 5,000 + 1 + 4,999 makes 10,000 bytes typed, of which 9,999 must be left. The change from d to
  // e marks where the control byte was.
  const std::string typed = std::string(5000, 'd') + "\x07" + std::string(4999, 'e');
  const std::string description = std::string(5000, 'd') + std::string(4999, 'e');
  LShortString saved;
  ASSERT_TRUE(During(saved, [&](const LTestSheet& s) {
    LWindow* page = s.Page(0);
    LSetControlText(page, ItemWindowIds::kCode, code.c_str());
    LSetControlTextLong(page, ItemWindowIds::kDescription, LLongString(typed.c_str()));
    LSetControlText(page, ItemWindowIds::kPrice, "1");
    LSetControlText(page, ItemWindowIds::kCost, "0");
    s.OK();
    EXPECT_FALSE(s.sheet->IsOpen()) << s.Tip();
  }));
  EXPECT_EQ(std::string(saved.c_str()), code);
  const std::string stored = Field("Items", code.c_str(), "Description");
  // Compared with == inside EXPECT_TRUE, so a failure prints the size and the place of the first
  // difference, not two texts of nearly 10,000 characters.
  EXPECT_TRUE(stored == description) << stored.size() << " bytes stored; first difference at "
                                     << std::mismatch(stored.begin(), stored.end(), description.begin()).first -
                                            stored.begin();
  LShortString again(code.c_str());
  // The step only reads the sheet and does not press OK, so it is cancelled and During gives
  // false.
  EXPECT_FALSE(During(again, [&](const LTestSheet& s) {
    EXPECT_EQ(LTestText(s.Page(0), ItemWindowIds::kCode), code);
    EXPECT_TRUE(LTestLongText(s.Page(0), ItemWindowIds::kDescription) == description);
  }));
}
