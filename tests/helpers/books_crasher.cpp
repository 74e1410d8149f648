// A second process for the crash-point tests of recordings: opens the business folder BUSINESS
// (which completes any step journal left there), then makes one recording stopped at its N-th
// rename, link, unlink, write or sync of the record store (tests/helpers/crash_at_call.h).
//
//   books_crasher BUSINESS invoice N MODE           an invoice for Acme of 2 x WIDGET at 10.00 with
//                                                   the sales tax (stock and tax)
//   books_crasher BUSINESS payment N MODE           a payment of 120.00 by Acme spread over its
//                                                   open invoices, oldest first
//   books_crasher BUSINESS paynow N MODE INV        a payment of 30.00 of the invoice INV from its
//                                                   pay page (by cheque 812)
//   books_crasher BUSINESS apply N MODE NOTE INV    10.00 of the recorded credit note NOTE applied
//                                                   to the invoice INV
//   books_crasher BUSINESS convert N MODE QUOTE     the recorded quote QUOTE converted to an invoice
//   books_crasher BUSINESS import N MODE FILE       the invoices of the XML file FILE imported
//   books_crasher BUSINESS rerecord N MODE INV      the recorded invoice INV recorded again with
//                                                   its first line's price 75.00
//   books_crasher BUSINESS delete N MODE INV        the recorded invoice INV deleted
//   books_crasher BUSINESS deletedocument N MODE KIND NUMBER
//                                                   the sales order (KIND order), purchase order
//                                                   (porder) or quote (quote) NUMBER deleted
//   books_crasher BUSINESS stocksync N MODE         one stock synchronisation cycle with the link
//                                                   server of the business's Options
// MODE is kill or powerloss. Prints the number of counted calls and exits 0 when the recording
// was not stopped and saved; 1 when it was refused or failed; 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/documents/document_conversion.h"
#include "business/documents/document_deletion.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"
#include "business/documents/purchase_records.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import.h"
#include "business/documents/credit_notes.h"
#include "contacts/item_sync.h"
#include "business/documents/customer_payments.h"
#include "foundation/formats/date_time.h"
#include "foundation/threads/wait_handler.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/helpers/crash_at_call.h"

namespace {

class LQuietUi : public LImportUi {
 public:
  void ShowImportMessage(const char*, const char*) override {}
  void ShowDocument(LDocumentKind, LProfile&, const char*) override {}
};

LAnswers Yes() {
  LAnswers answers;
  answers.Set(LQuestion::kInvoiceApplyCredit, false);
  answers.Set(LQuestion::kInvoiceApplyPayments, false);
  answers.Set(LQuestion::kRecordOldDate, true);
  answers.Set(LQuestion::kInvoiceStockWarning, true);
  return answers;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string scenario = argv[2];
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  LShortString today;
  LFormatDate(time(nullptr), today);
  LCrashAtRecordCall(atol(argv[3]), strcmp(argv[4], "kill") == 0 ? crash_at_call::kKill : crash_at_call::kPowerLoss);
  bool saved = false;
  if (scenario == "invoice") {
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = today;
    values.useNextNumber = true;
    values.lines = {LTestLine("2", "WIDGET", "Widget", "10.00", "Sales Tax")};
    LInvoiceResult result;
    saved = RecordInvoice(profile, values, Yes(), result).IsSaved();
  } else if (scenario == "payment") {
    LCustomerPaymentValues values;
    values.customer = "Acme";
    values.date = today;
    values.amount = "120.00";
    values.method = "Cash";
    values.depositAccount = "Bank";
    values.userName = "clerk";
    saved = RecordPayment(profile, values, {}).IsSaved();
  } else if (scenario == "paynow" && argc == 6) {
    LPayNowValues values;
    values.amount = "30.00";
    values.cheque = true;
    values.chequeNumber = "812";
    values.userName = "clerk";
    LInvoiceResult result;
    saved = RecordInvoicePayment(profile, argv[5], values, result).IsSaved();
  } else if (scenario == "apply" && argc == 7) {
    saved = ApplyCreditNote(profile, argv[5], {{LShortString(argv[6]), LShortString("10.00")}}).IsSaved();
  } else if (scenario == "convert" && argc == 6) {
    LInvoiceResult result;
    saved = ConvertQuotesToInvoice(profile, argv[5], "", today.c_str(), Yes(), result).IsSaved();
  } else if (scenario == "import" && argc == 6) {
    LQuietUi ui;
    saved = ImportDocumentsFromXml(LDocumentKind::kInvoice, argv[5], profile, ui).status == LXmlImportStatus::kImported;
  } else if (scenario == "rerecord" && argc == 6) {
    LInvoiceValues values;
    if (!LoadInvoiceValues(profile, argv[5], values) || values.lines.empty()) return 2;
    values.lines[0].unitPrice = "75.00";
    LInvoiceResult result;
    saved = RecordInvoice(profile, values, Yes(), result).IsSaved();
  } else if (scenario == "delete" && argc == 6) {
    saved = DeleteInvoice(&profile, argv[5]);
  } else if (scenario == "deletedocument" && argc == 7) {
    const std::string kind = argv[5];
    if (kind == "order") saved = DeleteSalesOrder(profile, argv[6]).IsSaved();
    else if (kind == "porder") saved = DeletePurchaseOrder(profile, argv[6]).IsSaved();
    else if (kind == "quote") saved = DeleteQuote(profile, argv[6]).IsSaved();
    else return 2;
  } else if (scenario == "stocksync") {
    LItemSyncState state;
    state.business = &profile;
    LBlockingWaitHandler wait;
    LLongString notice;
    saved = RunItemSyncCycle(&wait, state, true, notice) && notice.IsEmpty();
  } else {
    return 2;
  }
  printf("%ld\n", LRecordCallsCounted());
  return saved ? 0 : 1;
}
