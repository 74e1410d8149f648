#pragma once
// The business of the tests that record invoices in the real program's window: its two tax
// rates (the first the default) and the invoice window's first use over, so no question about
// how to record comes before the window.

#include <gtest/gtest.h>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"

// rate1 and rate2 are stored rate texts ("23.000000/0.000000/0").
inline void LTestSetUpInvoicing(LProfile& profile, const char* name1, const char* rate1, const char* name2,
                                const char* rate2) {
  LShortString misc;
  ASSERT_TRUE(LOpenMiscTable(profile, misc));
  LDataRecord tax;
  tax.Get(misc.c_str(), "Tax");
  for (auto [field, value] : {std::pair{"TaxSystem", "2"}, {"DefaultRate", "1"}, {"TaxName1", name1},
                              {"TaxRate1", rate1}, {"TaxName2", name2}, {"TaxRate2", rate2}})
    tax.SetString(field, value);
  ASSERT_TRUE(tax.Commit());
  LDataRecord invoices;
  invoices.Get(misc.c_str(), "Invoice");
  invoices.SetString("FirstTimeUse", "0");
  ASSERT_TRUE(invoices.Commit());
}
