// The cheque page's settings without a window: offsets stored in inches and read back, the voucher
// fit test in its order and at its limits, the position rule of one voucher, and typed offsets
// outside the steppers' range refused with nothing stored.
#include "options/cheque_settings.h"

#include <string>

#include "business/context/settings_records.h"
#include "tests/business/documents/documents_fixture.h"

namespace {

class ChequeSettingsTest : public LDocumentsTest {
 protected:
  const LSettingsPageRow& Page() { return *LFindSettingsPage("checks"); }
  LOperationOutcome Set(std::initializer_list<std::pair<const char*, const char*>> fields) {
    LSettingValues shown, values;
    LReadSettingsPage(m_profile, Page(), shown);
    for (const auto& [name, typed] : fields) {
      const LSettingsField* field = LFindSettingsField(Page(), name);
      EXPECT_NE(field, nullptr) << name;
      if (!field) continue;
      std::string value, message;
      EXPECT_TRUE(LNormalizeSettingValue(*field, typed, &value, &message)) << message;
      values.Set(field->name, value);
    }
    LSettingsContext context;
    return LSaveSettingsPage(m_profile, Page(), shown, values, context);
  }
  std::string Stored(const char* field) {
    LDataRecord check;
    (void)LReadMiscRecord(m_profile, "Check", check);
    LShortString text;
    check.GetString(field, "<none>", text);
    return text.c_str();
  }
  std::string Shown(const char* name) {
    LSettingValues values;
    LReadSettingsPage(m_profile, Page(), values);
    return values.Get(name);
  }
  void Paper(int code) {
    ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscOptions, [&](LDataRecord& r) { r.SetInt("PaperSize", code); }));
  }
};

TEST_F(ChequeSettingsTest, OffsetsAndFlagsAreStoredWhereTheChequeReadsThem) {
  EXPECT_EQ(Shown("date.top"), "0.80");
  EXPECT_EQ(Shown("company.left"), "1.60");
  EXPECT_EQ(Shown("vouchers"), "1");
  ASSERT_TRUE(Set({{"date.top", "2.25"}, {"amount.left", "5"}, {"notes", "no"}, {"voucher", "yes"},
                   {"position", "Check on bottom"}})
                  .IsSaved());
  EXPECT_EQ(Stored("DateTop"), "2.250000");
  EXPECT_EQ(Stored("AmountLeft"), "5.000000");
  EXPECT_EQ(Stored("NotesEnabled"), "0");
  EXPECT_EQ(Stored("VoucherPrintingEnabled"), "1");
  EXPECT_EQ(Stored("CheckPosition"), "2");
  EXPECT_EQ(Stored("SupplierTop"), "<none>");  // fields left as they were are not written
  EXPECT_EQ(Shown("date.top"), "2.25");
}

TEST_F(ChequeSettingsTest, WithVouchersTheFirstTopThatDoesNotFitIsRefusedAndNothingStored) {
  Paper(1);  // Letter: 11 inches
  // One voucher: half the sheet, and a top equal to it fits.
  LOperationOutcome saved = Set({{"voucher", "1"}, {"vouchers", "0"}, {"notes.top", "5.5"}});
  ASSERT_TRUE(saved.IsSaved()) << saved.message << " " << saved.control;
  LOperationOutcome refused = Set({{"notes.top", "5.51"}});
  ASSERT_TRUE(refused.IsRefused());
  EXPECT_EQ(refused.control, 10049);
  EXPECT_STREQ(refused.message.c_str(), kLChequeOffsetTooLarge);
  EXPECT_EQ(Stored("NotesTop"), "5.500000");
  // Two vouchers: a third (3.67 inches); of several tops too large the first in the test's order
  // (date, supplier address, supplier name, ...) is named, and the left offsets are never tested.
  refused = Set({{"vouchers", "1"}, {"supplier.top", "4"}, {"address.top", "4"}, {"date.left", "3000"}});
  ASSERT_TRUE(refused.IsRefused());
  EXPECT_EQ(refused.control, 10022);
  EXPECT_EQ(Stored("ThreePartCheck"), "0");
  EXPECT_EQ(Stored("SupplierTop"), "<none>");
  // A4 is 11.69 inches: a third is 3.90.
  Paper(0);
  EXPECT_TRUE(Set({{"vouchers", "1"}, {"notes.top", "3.89"}, {"date.left", "3000"}}).IsSaved());
  EXPECT_TRUE(Set({{"amount.top", "3.91"}}).IsRefused());
  // Without vouchers any offset up to 3600 inches is kept.
  EXPECT_TRUE(Set({{"voucher", "0"}, {"amount.top", "3600"}}).IsSaved());
  EXPECT_EQ(Stored("AmountTop"), "3600.000000");
}

TEST_F(ChequeSettingsTest, OneVoucherNeverKeepsTheMiddlePosition) {
  ASSERT_TRUE(Set({{"vouchers", "0"}, {"position", "1"}}).IsSaved());
  EXPECT_EQ(Stored("CheckPosition"), "<none>");  // read as the top, stored as the top: unchanged
  ASSERT_TRUE(LChangeMiscRecord(m_profile, "Check", [](LDataRecord& r) { r.SetInt("CheckPosition", 1); }));
  EXPECT_EQ(Shown("position"), "0");
  ASSERT_TRUE(Set({{"vouchers", "1"}, {"position", "1"}}).IsSaved());
  EXPECT_EQ(Stored("CheckPosition"), "1");
  EXPECT_EQ(Shown("position"), "1");
}

TEST_F(ChequeSettingsTest, OffsetsOutsideTheSteppersRangeAreRefusedAtTheirField) {
  for (const char* typed : {"-1", "0", "3600.5", "1e9", "two", "nan", "inf", ""}) {
    LOperationOutcome refused = Set({{"logo.left", typed}});
    EXPECT_TRUE(refused.IsRefused()) << typed;
    EXPECT_EQ(refused.control, 10062) << typed;
  }
  EXPECT_EQ(Stored("CompanyLogoLeft"), "<none>");
  EXPECT_TRUE(Set({{"logo.left", "0.002"}}).IsSaved());
  EXPECT_EQ(Stored("CompanyLogoLeft"), "0.002000");
}

}  // namespace
