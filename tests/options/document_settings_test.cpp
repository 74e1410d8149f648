// The document pages of the settings table without a window: each page's fields stored where the
// page composers read them and shown back; lengths in inches with their ranges; margins that leave
// no room on the paper refused at the margin field with nothing stored; positions and small
// receipt sizes that are switched off kept as stored; the credit note's account among the listed
// accounts only; custom field captions of at most 12 characters.
#include "options/document_settings.h"

#include <string>

#include "business/context/settings_records.h"
#include "options/settings_pages.h"
#include "tests/business/documents/documents_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"

namespace {

// Runs the document pages through the calls that read, normalise and save a settings page, then
// checks the result from two sides. Set reads the page, normalises the typed fields and saves just
// those; Shown reads the page again for the text it displays, and Misc reads the raw text of a
// record behind the page's back. Both read from m_profile on every call, so they see what was
// stored and not what a test still holds. The rows of a table share one business, so a saved row
// is the starting point of the next.
class DocumentSettingsTest : public LDocumentsTest {
 protected:
  const LSettingsPageRow& Page(const char* name) {
    const LSettingsPageRow* page = LFindSettingsPage(name);
    EXPECT_NE(page, nullptr) << name;
    return *page;
  }
  LOperationOutcome Set(const char* pageName, std::initializer_list<std::pair<const char*, const char*>> fields) {
    const LSettingsPageRow& page = Page(pageName);
    // values starts empty and receives the named fields only. A field missing from it counts as
    // unchanged, so the save leaves it alone.
    LSettingValues shown, values;
    LReadSettingsPage(m_profile, page, shown);
    for (const auto& [name, typed] : fields) {
      const LSettingsField* field = LFindSettingsField(page, name);
      EXPECT_NE(field, nullptr) << pageName << " " << name;
      // EXPECT_NE does not end the function, so an unknown field has to be skipped here before it
      // is dereferenced.
      if (!field) continue;
      std::string value, message;
      // Normalising turns a typed choice into its stored form, "Letter" into "1". It must succeed
      // for out-of-range values too, such as a margin of 3.5, because the tests want the refusal
      // to come from the save.
      EXPECT_TRUE(LNormalizeSettingValue(*field, typed, &value, &message)) << message;
      values.Set(field->name, value);
    }
    LSettingsContext context;
    return LSaveSettingsPage(m_profile, page, shown, values, context);
  }
  // Gives the page's own form of a value: a length has two decimals here ("1.25") but six in the
  // record ("1.250000").
  std::string Shown(const char* page, const char* field) {
    LSettingValues values;
    LReadSettingsPage(m_profile, Page(page), values);
    return values.Get(field);
  }
  std::string Misc(const char* record, const char* field) {
    LDataRecord r;
    (void)LReadMiscRecord(m_profile, record, r);
    LLongString text;
    r.GetLongString(field, "<none>", text);
    return text.c_str();
  }
};

TEST_F(DocumentSettingsTest, AFreshBusinessShowsTheDefaultsOfEveryDocumentPage) {
  // The same field name can have another default on another page: margintopbottom is 0.75 on
  // pagelayout and 0.25 on receipts.
  const struct {
    const char* page;
    const char* field;
    const char* shown;
  } cases[] = {
      {"pagelayout", "paper", "0"},          {"pagelayout", "logoheight", "0.75"},
      {"pagelayout", "margintopbottom", "0.75"}, {"pagelayout", "marginsides", "0.75"},
      {"pagelayout", "billtotop", "2.25"},   {"pagelayout", "billtoleft", "1.00"},
      {"pagelayout", "shiptotop", "2.25"},   {"pagelayout", "shiptoleft", "5.50"},
      {"pagelayout", "companytop", "0.75"},  {"pagelayout", "companyleft", "0.75"},
      {"pagelayout", "addresspositioning", "0"}, {"invoice", "showdiscount", "0"},
      {"invoice", "balancetitle", "Balance Due"}, {"invoice", "showitem", "1"},
      {"quote", "numbertitle", "Quote No.:"}, {"salesorder", "title", "Order"},
      {"purchaseorder", "datetitle", "Date:"}, {"creditnote", "numbertitle", "Credit Note No.:"},
      {"creditnote", "account", "Accounts Receivable"}, {"packingslip", "title", "Packing Slip"},
      {"receipts", "margintopbottom", "0.25"}, {"receipts", "small", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.page, c.field), c.shown) << c.page << " " << c.field;
}

// Each row: fields set as typed, then a Misc field where the composers read it.
TEST_F(DocumentSettingsTest, EveryPageStoresItsFieldsWhereTheComposersReadThem) {
  // Has to come before the table: the creditnote row is accepted only if the account is listed.
  LTestAddAccount(Data(), "1210", "Trade Debtors", 1);
  // The order of rows matters. The second one leaves the paper at A6, 4.13 in. wide, so the sides
  // of 1.25 that follow still have to fit: 4.13 - 2 x 1.25 leaves 1.63 in.
  const struct {
    const char* page;
    // A switch travels in the same save as the value that depends on it, as with
    // addresspositioning and billtoleft; with the switch off the value would be dropped.
    std::initializer_list<std::pair<const char*, const char*>> set;
    const char* record;
    const char* field;
    // The raw text in the record. showdiscount is stored inverted, so "yes" becomes "0" in
    // DontShowDiscountColumn; the custom captions are trimmed and empty ones dropped, so " PO Ref
    // , Site,, " becomes "PO Ref,Site".
    const char* stored;
  } cases[] = {
      {"pagelayout", {{"paper", "Letter"}}, kMiscOptions, "PaperSize", "1"},
      {"pagelayout", {{"paper", "A6"}, {"margintopbottom", "0.5"}}, kMiscOptions, "PaperSize", "25"},
      {"pagelayout", {{"marginsides", "1.25"}}, kMiscOptions, "MarginSides", "1.250000"},
      {"pagelayout", {{"logoheight", "1.5"}}, kMiscInvoice, "LogoHeight", "1.500000"},
      {"pagelayout", {{"addresspositioning", "yes"}, {"billtoleft", "0.6"}}, kMiscOptions, "CustomerAddressMarginLeft",
       "0.600000"},
      {"pagelayout", {{"companypositioning", "yes"}, {"companytop", "0.3"}}, kMiscOptions, "CompanyInfoMarginTop",
       "0.300000"},
      {"invoice", {{"showdiscount", "yes"}}, kMiscOptions, "DontShowDiscountColumn", "0"},
      {"invoice", {{"balancetitle", "Amount Owing"}}, kMiscInvoice, "BalanceTitle", "Amount Owing"},
      {"invoice", {{"customtop", " PO Ref , Site,, "}}, kMiscInvoice, "CustomFieldsTop", "PO Ref,Site"},
      {"invoice", {{"notesalign", "Right"}}, kMiscInvoice, "NotesAlign", "2"},
      {"quote", {{"datetitle", "Quoted on:"}}, kMiscQuote, "QuoteDateTitle", "Quoted on:"},
      {"purchaseorder", {{"title", "Purchase Order"}}, kMiscPOrder, "Title", "Purchase Order"},
      {"salesorder", {{"footer", "Thank you"}}, kMiscOrder, "FooterText", "Thank you"},
      {"creditnote", {{"account", "Trade Debtors"}}, kMiscCreditNote, "AccountsReceivable", "Trade Debtors"},
      {"packingslip", {{"title", "  Delivery Note  "}}, kMiscPackingSlip, "Title", "Delivery Note"},
      {"receipts", {{"small", "yes"}, {"marginsides", "0.4"}}, kMiscOptions, "SmallMarginSides", "0.400000"},
      {"receipts", {{"numbertitle", "Ref:"}}, kMiscReceipt, "ReceiptNoTitle", "Ref:"},
  };
  for (const auto& c : cases) {
    const LOperationOutcome outcome = Set(c.page, c.set);
    EXPECT_TRUE(outcome.IsSaved()) << c.page << " " << c.field << ": " << outcome.message.c_str();
    EXPECT_EQ(Misc(c.record, c.field), c.stored) << c.page << " " << c.field;
  }
  // Later rows saved other fields of the same page, so this also shows that they left the margin
  // alone.
  EXPECT_EQ(Shown("pagelayout", "marginsides"), "1.25");
  EXPECT_EQ(Shown("invoice", "showdiscount"), "1");
}

TEST_F(DocumentSettingsTest, MarginsThatLeaveNoRoomOnThePaperAreRefusedAtTheFieldAndNothingIsStored) {
  const struct {
    const char* what;
    const char* page;
    std::initializer_list<std::pair<const char*, const char*>> set;
    // Needed beside the field name, since pagelayout and receipts both have a marginsides field:
    // control 10010 is the one on pagelayout, 10012 the one on receipts.
    int control;
    const char* field;
  } cases[] = {
      // A6 is 5.83 in. high: 3 in. at the top and the bottom leave nothing.
      {"A6 with top and bottom of 3", "pagelayout", {{"paper", "A6"}, {"margintopbottom", "3"}}, 10007,
       "margintopbottom"},
      {"beyond the field's range", "pagelayout", {{"margintopbottom", "3.5"}}, 10007, "margintopbottom"},
      {"sides beyond the range", "pagelayout", {{"marginsides", "2.5"}}, 10010, "marginsides"},
      {"not a number", "pagelayout", {{"logoheight", "1,5"}}, 10003, "logoheight"},
      {"negative", "pagelayout", {{"addresspositioning", "yes"}, {"billtotop", "-1"}}, 10018, "billtotop"},
      // The small receipt's paper is 2.95 in. wide.
      {"small receipt sides", "receipts", {{"small", "yes"}, {"marginsides", "1.5"}}, 10012, "marginsides"},
      {"small receipt top", "receipts", {{"small", "yes"}, {"margintopbottom", "2.1"}}, 10009, "margintopbottom"},
      {"a caption of 13 characters", "invoice", {{"custombottom", "Short,Thirteen chars"}}, 10037, "custombottom"},
      {"an account that is not listed", "creditnote", {{"account", "Nowhere"}}, 10002, "account"},
  };
  LTestAddAccount(Data(), "1210", "Trade Debtors", 1);
  for (const auto& c : cases) {
    // Taken afresh before each row. Some rows send a good value along with the bad one, the paper
    // A6 or the small receipt switch, and that value must not be stored either.
    const std::string paper = Misc(kMiscOptions, "PaperSize"), margin = Misc(kMiscOptions, "MarginTopBottom");
    const std::string small = Misc(kMiscReceipt, "SmallReceipt");
    const LOperationOutcome outcome = Set(c.page, c.set);
    EXPECT_TRUE(outcome.IsRefused()) << c.what;
    EXPECT_EQ(outcome.control, c.control) << c.what << ": " << outcome.message.c_str();
    EXPECT_STREQ(outcome.field, c.field) << c.what;
    EXPECT_EQ(Misc(kMiscOptions, "PaperSize"), paper) << c.what;
    EXPECT_EQ(Misc(kMiscOptions, "MarginTopBottom"), margin) << c.what;
    EXPECT_EQ(Misc(kMiscReceipt, "SmallReceipt"), small) << c.what;
  }
  // A4 holds what A6 does not.
  EXPECT_TRUE(Set("pagelayout", {{"margintopbottom", "3"}}).IsSaved());
  // Only the paper is sent, yet the margin stored just before counts: two margins of 3 in. take 6
  // of A6's 5.83 in., while A4's 11.69 in. leave 5.69.
  EXPECT_TRUE(Set("pagelayout", {{"paper", "A6"}}).IsRefused());
  EXPECT_EQ(Misc(kMiscOptions, "PaperSize"), "<none>");
}

TEST_F(DocumentSettingsTest, OffsetsAndSmallSizesThatAreSwitchedOffKeepWhatIsStored) {
  ASSERT_TRUE(Set("pagelayout", {{"addresspositioning", "yes"}, {"shiptotop", "3.1"}}).IsSaved());
  // The save succeeds although it carries offsets: with the switch off, 1.2 is ignored and the 3.1
  // from the first save remains.
  ASSERT_TRUE(Set("pagelayout", {{"addresspositioning", "no"}, {"shiptotop", "1.2"}, {"companytop", "2"}}).IsSaved());
  EXPECT_EQ(Misc(kMiscOptions, "AddressPositioningEnabled"), "0");
  EXPECT_EQ(Misc(kMiscOptions, "CustomerShippingMarginTop"), "3.100000");
  EXPECT_EQ(Misc(kMiscOptions, "CompanyInfoMarginTop"), "<none>");
  // 9 in. is not even refused. While the small receipt is off its sizes are left out of the range
  // check as well as out of the record; with it on, 2.1 is already too much.
  ASSERT_TRUE(Set("receipts", {{"logoheight", "2"}, {"margintopbottom", "9"}}).IsSaved());
  EXPECT_EQ(Misc(kMiscReceipt, "LogoHeight"), "<none>");
  EXPECT_EQ(Misc(kMiscOptions, "SmallMarginTopBottom"), "<none>");
}

TEST_F(DocumentSettingsTest, AStoredPaperSizeThatIsNoneOfTheFiveReadsAsA4) {
  // Written straight to the record, because the page itself offers no such size.
  ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscOptions, [](LDataRecord& r) { r.SetString("PaperSize", "15"); }));
  EXPECT_EQ(Shown("pagelayout", "paper"), "0");
  // The unknown stored size does not stand in the way of a new choice.
  ASSERT_TRUE(Set("pagelayout", {{"paper", "Legal"}}).IsSaved());
  EXPECT_EQ(Misc(kMiscOptions, "PaperSize"), "2");
}

}  // namespace
