// Recordings stopped at every rename, link, unlink, write and sync the record store makes (one
// point per run, in a second process): an invoice with stock and tax, a payment over several
// invoices, a credit note applied to an invoice, a quote converted to an invoice, an import of 32
// invoices, an invoice recorded again with another total, an invoice deleted, a sales order, a
// purchase order and a quote deleted. After each, a new process opens the business (completing
// the journal of the stopped step), every invariant of the book checks holds, and the document is
// wholly there or wholly absent. The invoice is also stopped with its unsynced writes lost, as by
// a power loss.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "business/documents/credit_notes.h"
#include "business/documents/order_recording.h"
#include "business/documents/purchase_entry.h"
#include "contacts/book_checks.h"
#include "foundation/store/table_scan.h"
#include "tests/contacts/recorded_sales_fixture.h"
#include "tests/helpers/crash_at_call.h"

namespace {

// Runs far beyond this many points are sampled evenly, so that the import stays bounded.
constexpr long kMostPointsPerRecording = 60;

class RecordingCrashPointsTest : public LRecordedSalesTest {
 protected:
  void SetUp() override {
    LRecordedSalesTest::SetUp();
    KeepAsPristine();
    ExpectWhole("as set up");
  }

  // Opens the business in a profile of its own (completing a left journal) and checks its books.
  void ExpectWhole(const std::string& when) {
    LProfile profile;
    ASSERT_TRUE(profile.Open(m_business.c_str()));
    std::vector<LBookProblem> problems;
    if (!LCheckBooks(profile, problems))
      for (const LBookProblem& p : problems) ADD_FAILURE() << when << ": " << p.text;
    EXPECT_EQ(LTestReadFile(m_business + "/Records.journal"), "") << when;
  }

  // Runs the recording once unstopped to count its points, then stopped at each (sampled when
  // there are many); after each, the books hold and whole() says the document is there or not.
  template <typename Whole>
  void CrashEverywhere(std::vector<std::string> args, const char* mode, Whole whole) {
    const std::string helper = LTestHelperPath("books_crasher");
    auto run = [&](long at, std::string* out) {
      std::vector<std::string> argv = {helper, m_business, args[0], std::to_string(at), mode};
      argv.insert(argv.end(), args.begin() + 1, args.end());
      return LTestRun(argv, out);
    };
    Restore();
    std::string out;
    ASSERT_EQ(run(LONG_MAX, &out), 0) << args[0] << " " << out;
    const long points = std::atol(out.c_str());
    ASSERT_GT(points, 5);
    whole(true);
    ExpectWhole(args[0] + " unstopped");
    const long stride = (points + kMostPointsPerRecording - 1) / kMostPointsPerRecording;
    int absent = 0, there = 0;
    for (long at = 1; at <= points; at += stride) {
      const std::string when = args[0] + " " + mode + " at call " + std::to_string(at) + " of " + std::to_string(points);
      SCOPED_TRACE(when);
      Restore();
      ASSERT_EQ(run(at, nullptr), kLCrashExitStatus);
      ExpectWhole(when);
      (whole(false) ? there : absent) += 1;
    }
    EXPECT_GT(absent, 0);
    EXPECT_GT(there, 0);
  }

};

TEST_F(RecordingCrashPointsTest, AnInvoiceWithStockAndTaxIsWhollyThereOrWhollyAbsent) {
  for (const char* mode : {"kill", "powerloss"}) {
    CrashEverywhere({"invoice"}, mode, [&](bool mustBeThere) {
      const bool there = Count("Invoices") == 3;
      EXPECT_TRUE(there || Count("Invoices") == 2);
      EXPECT_EQ(Text("Items", "WIDGET", "Quantity"), there ? "8.000000" : "10");
      if (mustBeThere) {
      EXPECT_TRUE(there);
    }
      return there;
    });
  }
}

TEST_F(RecordingCrashPointsTest, APaymentOverSeveralInvoicesIsWhollyThereOrWhollyAbsent) {
  CrashEverywhere({"payment"}, "kill", [&](bool mustBeThere) {
    const bool there = Count("Payments") == 1;
    EXPECT_EQ(Paid(m_invoices[0]) + Paid(m_invoices[1]), there ? 12000 : 0);
    if (mustBeThere) {
      EXPECT_EQ(Paid(m_invoices[1]), 2000);
    }
    return there;
  });
}

TEST_F(RecordingCrashPointsTest, APaymentFromAnInvoicesPayPageIsWhollyThereOrWhollyAbsent) {
  CrashEverywhere({"paynow", m_invoices[1]}, "kill", [&](bool mustBeThere) {
    const bool there = Count("Payments") == 1;
    EXPECT_EQ(Paid(m_invoices[1]), there ? 3000 : 0);
    EXPECT_EQ(Paid(m_invoices[0]), 0);
    if (mustBeThere) {
      EXPECT_TRUE(there);
    }
    return there;
  });
}

TEST_F(RecordingCrashPointsTest, ACreditNoteAppliedToAnInvoiceIsWhollyThereOrWhollyAbsent) {
  CrashEverywhere({"apply", m_note, m_invoices[1]}, "kill", [&](bool mustBeThere) {
    const bool there = Paid(m_invoices[1]) == 1000;
    EXPECT_TRUE(there || Paid(m_invoices[1]) == 0);
    if (mustBeThere) {
      EXPECT_TRUE(there);
    }
    return there;
  });
}

TEST_F(RecordingCrashPointsTest, AQuoteConvertedToAnInvoiceIsWhollyThereOrWhollyAbsent) {
  CrashEverywhere({"convert", m_quote}, "kill", [&](bool mustBeThere) {
    const bool there = Count("Invoices") == 3;
    EXPECT_EQ(Text("Quotes", m_quote.c_str(), "Status"), there ? "2" : "");
    if (mustBeThere) {
      EXPECT_TRUE(there);
    }
    return there;
  });
}

// Recording again and deleting take the old posting out of the day file and, for the new
// recording, put the new one in: in the same step as the invoice, its customer and balances.
TEST_F(RecordingCrashPointsTest, AnInvoiceRecordedAgainOrDeletedKeepsItsPostingWithIt) {
  const std::string invoice = m_invoices[0];
  CrashEverywhere({"rerecord", invoice}, "kill", [&](bool mustBeThere) {
    const std::string total = Text("Invoices", invoice.c_str(), "Total");
    const bool there = total == "7500";
    EXPECT_TRUE(there || total == "10000") << total;
    if (mustBeThere) {
      EXPECT_TRUE(there);
    }
    return there;
  });
  CrashEverywhere({"delete", invoice}, "kill", [&](bool mustBeThere) {
    const bool gone = Count("Invoices") == 1;
    EXPECT_TRUE(gone || Count("Invoices") == 2);
    if (mustBeThere) {
      EXPECT_TRUE(gone);
    }
    return gone;
  });
}

// A sales order, a purchase order and a quote deleted: the file goes in the one store step that
// moves the order's stock back, reopens its quote or clears the order's link to the quote, so a
// stop leaves the document with its effect or neither.
TEST_F(RecordingCrashPointsTest, ADeletedOrderOrQuoteGoesWithWhatHangsOnIt) {
  Write("Items", "GADGET", "Description=Gadget&Value=500&ManageInventory=1&Quantity=20");
  LSalesDocumentValues order;
  order.customer = "Acme";
  order.chosenCustomer = "Acme";
  order.date = m_today.c_str();
  order.quoteLink = m_quote.c_str();
  order.lines = {Line("3", "5.00", "None", "GADGET", "Gadget")};
  LSalesDocumentResult made;
  ASSERT_TRUE(RecordSalesOrder(m_profile, order, LAnswers(), made).IsSaved());
  const std::string orderNumber = made.number.c_str();
  LPurchaseOrderValues purchase;
  purchase.supplier = "Parts";
  purchase.date = m_today.c_str();
  LInvoiceLine line;
  line.quantity = "5";
  line.code = "GADGET";
  line.description.AssignText("Gadget");
  line.unitPrice = "4.00";
  line.taxName = "None";
  purchase.lines = {line};
  LAnswers yes;
  LOperationOutcome recorded = RecordPurchaseOrder(m_profile, purchase, yes);
  for (int round = 0; round < 4 && recorded.IsQuestion(); ++round) {
    yes.Set(recorded.question, true);
    recorded = RecordPurchaseOrder(m_profile, purchase, yes);
  }
  ASSERT_TRUE(recorded.IsSaved()) << recorded.message.c_str();
  const std::string purchaseNumber = purchase.number.c_str();
  KeepAsPristine();

  struct Case {
    const char* kind;
    const char* table;
    std::string number;
    std::function<std::string()> effect;  // what the delete changes besides the file
  } cases[] = {
      {"order", "Orders", orderNumber,
       [&] { return Text("Items", "GADGET", "Quantity") + " " + Text("Quotes", m_quote.c_str(), "Status"); }},
      {"porder", "POrders", purchaseNumber, [&] { return Text("Items", "GADGET", "Quantity"); }},
      {"quote", "Quotes", m_quote, [&] { return Text("Orders", orderNumber.c_str(), "QuoteNumber"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Restore();
    const std::string kept = c.effect();
    std::string gone;
    CrashEverywhere({"deletedocument", c.kind, c.number}, "kill", [&](bool mustBeThere) {
      const bool deleted = !LRecordExists((m_business + "/" + c.table).c_str(), c.number.c_str());
      if (mustBeThere) {
        EXPECT_TRUE(deleted);
        gone = c.effect();
        EXPECT_NE(gone, kept);
      } else {
        EXPECT_EQ(c.effect(), deleted ? gone : kept);
      }
      return deleted;
    });
  }
}

// Each imported invoice is a step of its own: a stop leaves a whole prefix of them.
TEST_F(RecordingCrashPointsTest, AnImportOf32InvoicesLeavesWholeInvoicesOnly) {
  CrashEverywhere({"import", m_xml}, "kill", [&](bool mustBeThere) {
    const size_t imported = Count("Invoices") - 2;
    EXPECT_EQ(Text("Items", "WIDGET", "Quantity"), imported == 0 ? "10" : std::to_string(10 - int(imported)) + ".000000");
    if (mustBeThere) {
      EXPECT_EQ(imported, 32u);
    }
    return imported == 32;
  });
}

}  // namespace
