/*
 * Logs print, email and fax outcomes on one recurring invoice, then loads it from disk and matches
 * the whole stored log.
 */
#include "business/recurring/invoice_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/business/recurring/recurring_fixture.h"

namespace {

class InvoiceLogTest : public LRecurringTest {};

TEST_F(InvoiceLogTest, OutcomeLinesAreAppendedWithDateAndTimeAndCommitted) {
  LInvoiceRecord invoice;
  invoice.Bind(m_profile.m_recurringInvoices->Folder(), "RCR1");
  invoice.SetString("InvLog", "earlier\r\n");
  ASSERT_TRUE(AppendInvoicePrintLog(invoice, true));
  ASSERT_TRUE(AppendInvoicePrintLog(invoice, false));
  ASSERT_TRUE(LogInvoiceEmail(invoice, true, "a@example.com"));
  ASSERT_TRUE(LogInvoiceEmail(invoice, false, "a@example.com"));
  ASSERT_TRUE(LogInvoiceEmail(invoice, false, ""));
  ASSERT_TRUE(LogInvoiceFax(invoice, true, "0123"));
  ASSERT_TRUE(LogInvoiceFax(invoice, false, "0123"));
  // The test never calls Commit itself, so a clean record shows that the logging calls did.
  EXPECT_FALSE(invoice.IsDirty());

  LInvoiceRecord onFile;
  ASSERT_TRUE(onFile.Load(m_profile.m_recurringInvoices->Folder(), "RCR1"));
  // The failed print logged after the successful one does not clear this mark.
  EXPECT_EQ(Text(onFile, "InvoiceWasPrinted"), "1");
  // The stamp fixes the format of date and time, not their values. regex_match needs the whole log
  // to fit, so an extra, missing or reordered line fails. An empty address leaves out the "to"
  // part.
  const std::string stamp = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} Invoice RCR1 ";
  const std::regex expected("earlier\r\n" + stamp + "was printed\\.\r\n" + stamp + "printing failed\\.\r\n" + stamp +
                            "was sent to a@example\\.com\\.\r\n" + stamp +
                            "email sending failed to a@example\\.com\\.\r\n" + stamp + "email sending failed\\.\r\n" +
                            stamp + "was faxed to 0123\\.\r\n" + stamp + "fax sending failed to 0123\\.\r\n");
  LLongString log;
  onFile.GetLongString("InvLog", "", log);
  EXPECT_TRUE(std::regex_match(std::string(log.c_str()), expected)) << log.c_str();
}

}  // namespace
