#pragma once
// A bill the page and browser tests start from: one untaxed line on Rent (6110), owed on the
// "Accounts Payable" account and due on its date, recorded through the bill operation.

#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "business/documents/purchase_entry.h"

// The bill's number, or empty with a test failure when it was not recorded.
inline std::string LTestRecordRentBill(LProfile& profile, const char* supplier, const char* amount, const char* date,
                                       const char* userName = "clerk") {
  LBillEntryValues values;
  values.supplier = supplier;
  values.date = date;
  values.dueDate = date;
  values.payableAccount = "Accounts Payable";
  values.amount = amount;
  values.memo.AssignText("Rent");
  values.userName = userName;
  LBillAllocationLine line;
  line.account = "6110";
  line.amount = amount;
  line.taxName = "None";
  values.lines.push_back(line);
  const LOperationOutcome outcome = RecordBill(profile, values, LAnswers());
  EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  return values.number.c_str();
}
