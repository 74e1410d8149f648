// Invoices re-totalled under every kind of tax: plain, combined, compound, prices including and
// excluding tax, shipping tax, several rates, discounts, zero and negative lines and the largest
// amounts; expected totals to the minor unit, several worked by hand from published rates.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_recording.h"
#include "business/records/document_record.h"
#include "business/tax/tax_engine.h"
#include "foundation/store/record_file.h"
#include "tests/business/context/business_fixture.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

struct LTestRate {
  const char* name;
  const char* rate;      // TaxRate%d
  const char* combined;  // TaxCombined%d, "" for a plain rate
};

struct LTestLine {
  double qty;
  int64_t unit;
  const char* taxName;
  double discount = 0;
};

struct LTaxCase {
  const char* what;
  std::vector<LTestRate> rates;
  bool inclusive;
  std::vector<LTestLine> lines;
  int64_t shipping = 0;
  const char* shippingTax = "";       // ShippingTaxName
  const char* shippingRate = "";      // ShippingTaxRate
  const char* shippingCombined = "";  // ShippingCombinedTaxName
  // Expected: Total, the by-component list and the by-combined-name list as "Name=amount,...".
  int64_t total = 0;
  const char* byComponent = "";
  const char* byCombined = "";
};

class InvoiceTaxTableTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenMiscTable(m_profile, m_misc));
  }
  void WriteTaxRecord(const std::vector<LTestRate>& rates, bool inclusive, bool discounts) {
    LDataRecord tax;
    tax.Bind(m_misc.c_str(), kMiscTax);
    tax.SetInt("TaxSystem", static_cast<int>(rates.size()));
    tax.SetInt("DefaultRate", 1);
    tax.SetInt("TaxInclusive", inclusive ? 1 : 0);
    for (size_t k = 1; k <= rates.size(); ++k) {
      const std::string n = std::to_string(k);
      tax.SetString(("TaxName" + n).c_str(), rates[k - 1].name);
      tax.SetString(("TaxRate" + n).c_str(), rates[k - 1].rate);
      tax.SetString(("TaxCombined" + n).c_str(), rates[k - 1].combined);
    }
    ASSERT_TRUE(tax.Commit());
    LDataRecord options;
    options.Bind(m_misc.c_str(), kMiscOptions);
    options.SetInt("DontShowDiscountColumn", discounts ? 0 : 1);
    ASSERT_TRUE(options.Commit());
  }
  static void FillInvoice(LInvoiceRecord& invoice, const LTaxCase& c) {
    int line = 0;
    for (const LTestLine& l : c.lines) {
      const std::string n = std::to_string(++line);
      invoice.SetDouble(("Item" + n + "Qty").c_str(), l.qty);
      invoice.SetInt64(("Item" + n + "UnitValue").c_str(), l.unit);
      invoice.SetString(("Item" + n + "TaxName").c_str(), l.taxName);
      if (l.discount != 0) invoice.SetDouble(("Item" + n + "Discount").c_str(), l.discount);
    }
    invoice.SetInt("ItemCount", line);
    if (c.shipping != 0) invoice.SetInt64("ShippingCosts", c.shipping);
    invoice.SetString("ShippingTaxName", c.shippingTax);
    invoice.SetString("ShippingTaxRate", c.shippingRate);
    invoice.SetString("ShippingCombinedTaxName", c.shippingCombined);
  }
  static std::string List(const LDataRecord& r, const char* count, const char* amount, const char* name) {
    std::string out;
    const int n = r.GetInt(count, 0);
    for (int d = 1; d <= n; ++d) {
      LShortString text;
      r.GetString((std::string(name) + std::to_string(d)).c_str(), "", text);
      if (!out.empty()) out += ",";
      out += std::string(text.c_str()) + "=" +
             std::to_string(r.GetInt64((std::string(amount) + std::to_string(d)).c_str(), 0));
    }
    return out;
  }
  static bool HasDiscount(const LTaxCase& c) {
    for (const LTestLine& l : c.lines)
      if (l.discount != 0) return true;
    return false;
  }
  void Check(const LTaxCase& c) {
    SCOPED_TRACE(c.what);
    WriteTaxRecord(c.rates, c.inclusive, HasDiscount(c));
    LInvoiceRecord invoice;
    FillInvoice(invoice, c);
    ASSERT_EQ(CalculateInvoiceTotals(m_profile, invoice), kTaxOk);
    EXPECT_EQ(invoice.GetInt64("Total", 0), c.total);
    EXPECT_EQ(List(invoice, "TaxAmountCount", "TaxAmount", "TaxAmountName"), c.byComponent);
    EXPECT_EQ(List(invoice, "TaxAmountCountCombined", "TaxAmountCombined", "TaxAmountNameCombined"), c.byCombined);
  }

  LProfile m_profile;
  LShortString m_misc;
};

const LTestRate kUkVat{"VAT", "20.000000/0.000000/0", ""};
const LTestRate kUkZero{"VAT0", "0.000000/0.000000/0", ""};
const LTestRate kGst{"GST", "5.000000/0.000000/0", ""};
const LTestRate kPst{"PST", "7.000000/0.000000/0", ""};

TEST_F(InvoiceTaxTableTest, PublishedRatesWorkedByHand) {
  const LTaxCase cases[] = {
      // UK VAT 20 % and a zero-rated line: tax on the VAT sum 2 x 12.50 + 9.99 = 34.99 is 6.998,
      // 7.00. The zero rate is listed by component with 0 and, receiving no tax, not by name.
      {"UK VAT 20% exclusive", {kUkVat, kUkZero}, false,
       {{2, 1250, "VAT"}, {1, 999, "VAT"}, {1, 500, "VAT0"}},
       0, "", "", "", 3499 + 500 + 700, "VAT=700,VAT0=0", "VAT=700"},
      // British Columbia: GST 5 % and PST 7 % as one combined tax on 3 x 33.33 = 99.99:
      // GST 4.9995 -> 5.00, PST 6.9993 -> 7.00; both on the price without the other tax.
      {"Canada GST 5% + PST 7%", {{"BC Tax", "5.000000/7.000000/0", "GST+PST"}}, false,
       {{3, 3333, "BC Tax"}}, 0, "", "", "", 9999 + 500 + 700, "GST=500,PST=700", "BC Tax=1200"},
      // Quebec before 2013: QST 9.5 % charged on the price plus GST. 1,999.99: GST 99.9995 ->
      // 100.00; QST on 2,099.99 is 199.49905 -> 199.50.
      {"Quebec QST 9.5% compound on GST 5%", {{"QC Tax", "5.000000/9.500000/1", "*GST+QST"}}, false,
       {{1, 199999, "QC Tax"}}, 0, "", "", "", 199999 + 10000 + 19950, "GST=10000,QST=19950", "QC Tax=29950"},
      // Australia: GST 10 % included in prices. 11.00 + 3 x 19.99 = 70.97 holds 70.97 / 11 =
      // 6.4518..., 6.45 of GST; the total is the lines.
      {"Australia GST 10% inclusive", {{"GST", "10.000000/0.000000/0", ""}}, true,
       {{1, 1100, "GST"}, {3, 1999, "GST"}}, 0, "", "", "", 7097, "GST=645", "GST=645"},
  };
  for (const LTaxCase& c : cases) Check(c);
}

TEST_F(InvoiceTaxTableTest, EveryKindOfTax) {
  const LTaxCase cases[] = {
      {"plain 7.5% rounds 149.925 up", {{"ST", "7.500000/0.000000/0", ""}}, false, {{1, 1999, "ST"}},
       0, "", "", "", 1999 + 150, "ST=150", "ST=150"},
      // Compound on 10000: 500, then 9.975 % of 10500 = 1047.375 -> 1047.
      {"compound exclusive", {{"QC", "5.000000/9.975000/1", "*GST+QST"}}, false, {{1, 10000, "QC"}},
       0, "", "", "", 11547, "GST=500,QST=1047", "QC=1547"},
      // Not compounding: both on 10000.
      {"combined exclusive", {{"QC", "5.000000/9.975000/0", "GST+QST"}}, false, {{1, 10000, "QC"}},
       0, "", "", "", 10000 + 500 + 998, "GST=500,QST=998", "QC=1498"},
      // 11547 with both included, compounding: net 9999.675..., 500, then 1047.
      {"compound inclusive", {{"QC", "5.000000/9.975000/1", "*GST+QST"}}, true, {{1, 11547, "QC"}},
       0, "", "", "", 11547, "GST=500,QST=1047", "QC=1547"},
      // 11200 including 5 % and 7 % side by side: net 10000.
      {"combined inclusive", {{"CA", "5.000000/7.000000/0", "GST+PST"}}, true, {{1, 11200, "CA"}},
       0, "", "", "", 11200, "GST=500,PST=700", "CA=1200"},
      // A plain GST line and a combined GST+PST line: GST is registered once, at the plain rate,
      // and taxed on its own lines; the combined tax books its GST part under GST as well.
      {"plain and combined sharing a component", {kGst, {"BC", "5.000000/7.000000/0", "GST+PST"}}, false,
       {{1, 1000, "GST"}, {1, 2000, "BC"}}, 0, "", "", "", 3000 + 50 + 100 + 140, "GST=150,PST=140",
       "BC=240,GST=50"},
      {"three rates, an untaxed line and a 'None' line", {kUkVat, {"RED", "5.000000/0.000000/0", ""}, kPst},
       false, {{1, 1000, "VAT"}, {2, 1000, "RED"}, {1, 333, "PST"}, {1, 700, "None"}, {1, 100, "Nothing"}},
       0, "", "", "", 1000 + 2000 + 333 + 700 + 100 + 200 + 100 + 23, "PST=23,RED=100,VAT=200",
       "PST=23,RED=100,VAT=200"},
      // The 'Nothing' line above names no rate and is not taxed; the same at the default rate:
      {"lines without a tax name take the default rate", {kUkVat}, false, {{1, 1000, ""}, {1, 500, "Default"}},
       0, "", "", "", 1500 + 300, "VAT=300", "VAT=300"},
      // A rate that is taxed, even to 0, is listed by name too.
      {"zero quantity and zero price lines", {kUkVat}, false, {{0, 1000, "VAT"}, {5, 0, "VAT"}, {1, 1, "VAT"}},
       0, "", "", "", 1, "VAT=0", "VAT=0"},
      // A credit line: -15 at 10 % is -1.5, rounded away from zero as +1.5 is: -2.
      {"negative line mirrors rounding", {{"T10", "10.000000/0.000000/0", ""}}, false, {{-1, 15, "T10"}},
       0, "", "", "", -17, "T10=-2", "T10=-2"},
      {"credit and debit lines of one rate", {{"T10", "10.000000/0.000000/0", ""}}, false,
       {{2, 1000, "T10"}, {-1, 1005, "T10"}}, 0, "", "", "", 995 + 100, "T10=100", "T10=100"},
      // 10 % and 25 % off: 3 x 10.00 - 10 % = 27.00, 1 x 9.99 - 25 % = 7.4925 -> 7.49.
      {"line discounts", {kUkVat}, false, {{3, 1000, "VAT", 10}, {1, 999, "VAT", 25}}, 0, "", "", "",
       2700 + 749 + 690, "VAT=690", "VAT=690"},
      {"fractional quantity", {kUkVat}, false, {{1.5, 999, "VAT"}}, 0, "", "", "", 1499 + 300, "VAT=300",
       "VAT=300"},
  };
  for (const LTaxCase& c : cases) Check(c);
}

TEST_F(InvoiceTaxTableTest, ShippingTax) {
  const LTaxCase cases[] = {
      {"shipping taxed with the lines' rate", {kUkVat}, false, {{1, 1000, "VAT"}}, 500, "VAT",
       "20.000000/0.000000/0", "", 1000 + 500 + 300, "VAT=300", "VAT=300"},
      // The shipping rate replaces the percentage collected from the lines for the whole name.
      {"shipping rate replaces the name's percentage", {kUkVat}, false, {{1, 1000, "VAT"}}, 1000, "VAT",
       "10.000000/0.000000/0", "", 2000 + 200, "VAT=200", "VAT=200"},
      {"shipping under its own rate only", {kUkVat}, false, {{1, 1000, "None"}}, 1000, "SHIP",
       "5.000000/0.000000/0", "", 2000 + 50, "SHIP=50", "SHIP=50"},
      {"combined shipping tax", {{"BC", "5.000000/7.000000/0", "GST+PST"}}, false, {{1, 1000, "BC"}}, 1000,
       "BC", "5.000000/7.000000/0", "GST+PST", 2000 + 100 + 140, "GST=100,PST=140", "BC=240"},
      {"untaxed shipping", {kUkVat}, false, {{1, 1000, "VAT"}}, 700, "None", "", "", 1000 + 700 + 200,
       "VAT=200", "VAT=200"},
      {"shipping included in an inclusive total", {{"GST", "10.000000/0.000000/0", ""}}, true,
       {{1, 1100, "GST"}}, 1100, "GST", "10.000000/0.000000/0", "", 2200, "GST=200", "GST=200"},
  };
  for (const LTaxCase& c : cases) Check(c);
}

TEST_F(InvoiceTaxTableTest, LargestAmountsFitOrFailWithNothingWritten) {
  const LTaxCase fitting[] = {
      {"int64 max untaxed", {kUkVat}, false, {{1, kMax, "None"}}, 0, "", "", "", kMax, "", ""},
      // 9223372036854775807 / 11 = 838488366986797800.63...
      {"int64 max including 10%", {{"GST", "10.000000/0.000000/0", ""}}, true, {{1, kMax, "GST"}}, 0, "", "",
       "", kMax, "GST=838488366986797801", "GST=838488366986797801"},
      // 20 % of 7686143364045646506 is 1537228672809129301.2: the total is int64 max exactly.
      {"net and tax summing to int64 max", {kUkVat}, false, {{1, 7686143364045646506, "VAT"}}, 0, "", "", "",
       kMax, "VAT=1537228672809129301", "VAT=1537228672809129301"},
  };
  for (const LTaxCase& c : fitting) Check(c);

  const LTaxCase overflowing[] = {
      {"tax one past int64 max", {kUkVat}, false, {{1, 7686143364045646507, "VAT"}}},
      {"quantity x price past int64", {kUkVat}, false, {{2, kMax / 2 + 1, "None"}}},
      {"huge quantity", {kUkVat}, false, {{1e300, 100, "VAT"}}},
      {"two lines summing past int64", {kUkVat}, false, {{1, kMax, "None"}, {1, 1, "None"}}},
      {"shipping past int64", {kUkVat}, false, {{1, kMax, "None"}}, 1, "None"},
      {"taxed shipping past int64", {kUkVat}, false, {{1, kMax - 10, "None"}}, 10, "VAT", "20.000000/0.000000/0"},
  };
  for (const LTaxCase& c : overflowing) {
    SCOPED_TRACE(c.what);
    WriteTaxRecord(c.rates, c.inclusive, false);
    LDataRecord customer;
    customer.Bind(m_profile.m_customers->Folder(), "Acme");
    customer.SetInt64(kCustomerBalance, 100);
    ASSERT_TRUE(customer.Commit());
    customer.Reset();
    (void)LDeleteRecord(m_profile.m_invoices->Folder(), "10001");  // the last case's is saved
    {
      LInvoiceRecord invoice;
      invoice.Bind(m_profile.m_invoices->Folder(), "10001");
      invoice.SetString("Customer", "Acme");
      invoice.SetInt64("Total", 100);
      ASSERT_TRUE(invoice.Commit());
    }
    const std::string file = std::string(m_profile.m_invoices->Folder()) + "/10001.dat";
    const std::string before = LTestReadFile(file);
    LInvoiceRecord invoice;
    ASSERT_TRUE(invoice.Load(m_profile.m_invoices->Folder(), "10001"));
    FillInvoice(invoice, c);
    EXPECT_EQ(CalculateInvoiceTotals(m_profile, invoice), kTaxOverflow);
    EXPECT_EQ(invoice.GetInt64("Total", 0), 100);
    EXPECT_FALSE(invoice.HasField("TaxAmountCount"));
    EXPECT_EQ(LTestReadFile(file), before);
    ASSERT_TRUE(customer.Load(m_profile.m_customers->Folder(), "Acme"));
    EXPECT_EQ(customer.GetInt64(kCustomerBalance, 0), 100);
  }
}

}  // namespace
