// The document downloads, the browser's print log and the list pages' e-mail hand-over.
#include "web/actions/document_downloads.h"

#include <cctype>
#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/recurring/invoice_log.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string_map.h"
#include "layout/document_pages.h"
#include "layout/invoice_page.h"
#include "layout/receipt_page.h"
#include "layout/shipping_label.h"
#include "layout/statement_page.h"
#include "ledger/cheque_operations.h"
#include "ledger/cheque_output.h"
#include "output/document_job.h"
#include "web/actions/generated_file.h"
#include "web/actions/page_table.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/pages/web_page.h"
#include "web/server/page_registry.h"
#include "web/server/static_files.h"
#include "web/server/web_request.h"

namespace {

// Turns page requests into PDF attachments, a text log or a small change to stored data. The PDF
// handlers share one path: take the record's number from the request or from a form kept in the
// session, open the session's business into a local LProfile, then give SendPdf a lambda that
// draws to the path it is handed. SendPdf answers with the attachment or a message page, so the
// handlers do nothing after it. The lambdas capture locals by reference, which holds because they
// run before SendPdf returns. The table near the end binds the handlers to page names and flags.
constexpr const char kDocumentDownloadsNotMade[] = "The document could not be made: it may no longer exist.";

// The page the OK of a failed download returns to: the page the browser came from when it is one
// of this site, else the main page.
std::string BackPage(const LWebRequest& request, const char* fallback) {
  // rfind from position 0 can match only at the very start, so this is a prefix test:
  // "reportredirect?x=1" gives the fallback, while an address that merely contains the word
  // further on is returned.
  const std::string referer = LSameSiteReferer(request);
  return referer.empty() || referer.rfind("reportredirect", 0) == 0 ? fallback : referer;
}

// Sends the PDF that write makes under name (".pdf" added), or the message page.
void SendPdf(LWebRequest& request, const std::string& name, const char* back,
             const std::function<bool(const char* path)>& write) {
  // False means that no byte of the download has left yet, so the message page can still be the
  // whole answer. Once the bytes were made the call answers true, whatever came of sending them,
  // and no second answer is written.
  if (!LSendGeneratedFile(request, "application/pdf", (name + ".pdf").c_str(), write))
    LWriteMessagePage(request, BackPage(request, back).c_str(), kDocumentDownloadsNotMade);
}

// The job keeps the address of profile, so the profile must outlive it; the handlers hold theirs
// on the stack until the drawing is done.
LDocumentJob DocumentJob(LProfile& profile, const char* key) {
  LDocumentJob job;
  job.business = &profile;
  job.number = key;
  return job;
}

// The document of a type of the lists: 1 invoice, 2 sales order, 3 quote, 4 credit note, 5
// purchase order, 6 cheque (marked printed when its PDF was made).
bool WriteListDocument(LProfile& profile, int type, const char* key, const char* path) {
  const LDocumentJob job = DocumentJob(profile, key);
  switch (type) {
    case 1: return WriteDocumentPdfFile(LDocumentOutputKind::kInvoice, job, path);
    case 2: return WriteDocumentPdfFile(LDocumentOutputKind::kSalesOrder, job, path);
    case 3: return WriteDocumentPdfFile(LDocumentOutputKind::kQuote, job, path);
    case 4: return WriteDocumentPdfFile(LDocumentOutputKind::kCreditNote, job, path);
    case 5: return WriteDocumentPdfFile(LDocumentOutputKind::kPurchaseOrder, job, path);
    case 6: {
      LCheckPdfOutput output;
      // A failed drawing leaves here, before the cheque is marked, so the cheque still counts as
      // not printed and can be tried again.
      if (!output.SavePdf(profile, key, path)) return false;
      (void)MarkCheckPrinted(profile, key);
      // The result of the marking is dropped: a PDF that was made is delivered even when the mark
      // could not be stored.
      return true;
    }
    default: return false;
  }
}

// Gives the page to return to when the browser sent no usable referer. The caller has already held
// type to 1 to 6, so the default stands for invoices alone; a new type needs a case both here and
// in WriteListDocument.
const char* ListOfType(int type) {
  switch (type) {
    case 2: return "orderlist";
    case 3: return "quotelist";
    case 4: return "creditnotelist";
    case 5: return "porderlist";
    case 6: return "checklist";
    default: return "invoicelist";
  }
}

void HandleGeneratePdf(LWebRequest& request) {
  // The document is named by the request, or by the form the list page kept in the session.
  LStringMap stored;
  const bool fromSession = request.ParamFlag("session", false);
  if (fromSession) LReadSessionForm(request.Session(), "recordPDF", &stored);
  // The two sources are never mixed. With "session" set, the request's own type, key and name are
  // ignored, and a session form that is gone leaves type 0 and an empty key, which the check below
  // refuses.
  const LStringMap& fields = fromSession ? stored : request.Params();
  const int type = LGetMapInt(fields, "type", 0);
  const std::string key = LGetMapValue(fields, "key", "");
  std::string name = LGetMapValue(fields, "name", "");
  if (type < 1 || type > 6 || key.empty())
    return LWriteMessagePage(request, BackPage(request, "main").c_str(), "This document is not known.");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "main", "The business cannot be opened.");
  // The key serves as the file name when none was given: key "1001" is sent as "1001.pdf".
  if (name.empty()) name = key;
  SendPdf(request, name, ListOfType(type),
          [&](const char* path) { return WriteListDocument(profile, type, key.c_str(), path); });
}

void HandlePackingSlip(LWebRequest& request) {
  const std::string id = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "main", "The business cannot be opened.");
  // The id is not looked up here. A slip that cannot be drawn shows only as a false result of the
  // writer, which SendPdf turns into the message page.
  SendPdf(request, "PackingSlip-" + id, "invoicelist",
          [&](const char* path) { return WriteDocumentPdfFile(LDocumentOutputKind::kPackingSlip, DocumentJob(profile, id.c_str()), path); });
}

void HandleReceipt(LWebRequest& request) {
  const std::string id = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "main", "The business cannot be opened.");
  // The receipt has a job builder of its own instead of DocumentJob. It runs inside the lambda,
  // when the profile is already open.
  SendPdf(request, "Receipt-" + id, "paymentlist",
          [&](const char* path) { return WriteDocumentPdfFile(LDocumentOutputKind::kReceipt, MakeReceiptJob(profile, id.c_str()), path); });
}

void HandleShippingLabel(LWebRequest& request) {
  LStringMap stored;
  LReadSessionForm(request.Session(), "shipLabelSaveAsPDF", &stored);
  const std::string id = LGetMapValue(stored, "id", "");
  LShippingLabelJob job;
  job.instructions.Assign(request.Session().GetValue("instructions", ""));
  // Both values serve one label only. They are copied out above before being removed here, and the
  // removal comes before the business is opened, so any request that gets this far uses them up. A
  // reload then finds no stored form, gets an empty id and is told that the label has been made
  // already.
  request.Session().RemoveValue("instructions");
  request.Session().RemoveValue("shipLabelSaveAsPDF");
  if (id.empty()) return LWriteMessagePage(request, "invoicelist", "This shipping label has been made already.");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "main", "The business cannot be opened.");
  job.business = &profile;
  job.number = id.c_str();
  SendPdf(request, id + " Shipping Label", "invoicelist",
          [&](const char* path) { return WriteShippingLabelPdfFile(job, path); });
}

void HandleStatement(LWebRequest& request) {
  LStringMap stored;
  LReadSessionForm(request.Session(), "generateStatement", &stored);
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "main", "The business cannot be opened.");
  LStatementJob job;
  job.business = &profile;
  job.customer = LGetMapValue(stored, "customer", "");
  // Any non-zero iMode becomes 1, so the composer sees just 0 or 1: a stored 5 counts as 1.
  job.periodFlag = LGetMapInt(stored, "iMode", 0) != 0 ? 1 : 0;
  const char* start = LGetMapValue(stored, "periodStart", "");
  const char* end = LGetMapValue(stored, "periodEnd", "");
  // Both dates must pass here because the results of the two parses below are not looked at.
  if (job.customer.IsEmpty() || !LIsValidDateText(start) || !LIsValidDateText(end))
    return LWriteMessagePage(request, "customerlist", "The statement's customer or period is not valid.");
  LParseDateTime(&job.periodStart, start, "0:0:0");
  // The end is the last second of its day, so a period from the 1st to the 31st takes in what
  // happened during the 31st; with "0:0:0" that day would be cut off.
  LParseDateTime(&job.periodEnd, end, "23:59:59");
  job.sort = true;
  job.ascending = true;
  SendPdf(request, "statement", "customerlist", [&](const char* path) { return WriteStatementPdfFile(job, path); });
}

void HandleGenerateLog(LWebRequest& request) {
  LStringMap stored;
  LReadSessionForm(request.Session(), "generateLog", &stored);
  // The session form already holds the finished log, so it is sent straight from memory and needs
  // no temporary file or business.
  const std::string text = LGetMapValue(stored, "text", "");
  const std::string name = std::string(LGetMapValue(stored, "name", "")) + ".log";
  if (text.empty()) return LWriteMessagePage(request, "invoicelist", "The log is empty.");
  (void)LSendDownload(request, text.data(), text.size(), "text/plain; charset=utf-8", name.c_str(), false);
}

void HandleInvoicePrintLog(LWebRequest& request) {
  const char* id = request.Param("id");
  LProfile profile;
  // The id is tested first, so an empty one does not open the business at all.
  if (*id && LOpenSessionBusiness(request, profile)) {
    LInvoiceRecord invoice;
    if (FindInvoiceByNumber(&profile, &invoice, id)) {
      // The browser's own time only in the form the print view sends; anything else is not put
      // into the log, which then takes the server's time.
      const std::string when = request.Param("currentDateTimeBrowser");
      (void)LogInvoicePrintedBy(invoice, LIsBrowserDateTime(when) ? when.c_str() : nullptr,
                                request.Session().GetValue("user"));
    }
  }
  // The answer is the same empty text whether the print was noted, the invoice was not found or
  // the business did not open; the calling script cannot tell these apart.
  request.SetKeepAlive(false);
  LWriteNoCacheHead(request, "text/plain; charset=utf-8");
}

void HandleRecordEmailFromList(LWebRequest& request) {
  // Only the fields the e-mail form reads are handed over; the business is the session's.
  LStringMap info;
  // A missing or empty parameter is left out of the map, so the reader falls back on its own
  // default instead of meeting an empty value.
  for (const char* name : {"type", "email", "customer", "key", "typelist"})
    if (*request.Param(name)) info.Set(name, request.Param(name));
  // The fields travel in the session and not in the redirect's address, so they must be stored
  // before the browser is sent on.
  LWriteSessionForm(request.Session(), "recordEmailInfo", info);
  request.SendRedirect("recordemailinfo");
}

constexpr LSalesPageEntry kDocumentDownloads[] = {
    {"generatepdf", HandleGeneratePdf, kLSalesPage},
    {"packingslipsaveaspdf", HandlePackingSlip, kLSalesPage},
    {"receiptsaveaspdf", HandleReceipt, kLSalesPage},
    {"shiplabelsaveaspdf", HandleShippingLabel, kLSalesPage},
    {"generateStatement", HandleStatement, kLSalesPage},
    {"generatelog", HandleGenerateLog, kLSalesPage},
    // The print log changes the invoice: a posted request with the form token, not from a viewer.
    {"invoiceprintlog", HandleInvoicePrintLog, kLSalesChange},
    {"recordemailfromlist", HandleRecordEmailFromList, kLSalesPage},
};

}  // namespace

// Checks the text in two halves: the date as a whole by LIsValidDateText, the time character by
// character. In the loop, count is both the number of colons seen and the index of the part being
// filled. For "9:05:07" parts becomes 9, 5, 7 with count 2 and digits 2 at the end.
bool LIsBrowserDateTime(const std::string& text) {
  const size_t blank = text.find(' ');
  // 19 is ten characters of date, a blank and eight of time. A missing blank gives npos and fails
  // too, so after this line the date has exactly ten characters and substr(11) cannot start past
  // the end of the text.
  if (blank != 10 || text.size() > 19) return false;
  const std::string date = text.substr(0, 10), time = text.substr(11);
  // The dash in fifth place admits only the form that starts with a four-digit year, whatever
  // other forms LIsValidDateText takes.
  if (date.empty() || !LIsValidDateText(date.c_str()) || date[4] != '-') return false;
  int parts[3] = {0, 0, 0}, count = 0, digits = 0;
  for (char c : time) {
    if (c == ':') {
      // An empty part, as in "10::05", is refused. A third colon is refused before count could
      // reach 3, which keeps parts[count] inside the array.
      if (digits == 0 || ++count > 2) return false;
      digits = 0;
    } else if (isdigit(static_cast<unsigned char>(c)) && digits < 2) {
      parts[count] = parts[count] * 10 + (c - '0');
      ++digits;
    } else {
      return false;
    }
  }
  // digits now belongs to the seconds, so "10:15:7" is refused. "23:59:59" passes, while
  // "24:00:00" and a 60th second do not.
  return count == 2 && digits == 2 && parts[0] < 24 && parts[1] < 60 && parts[2] < 60;
}

void LRegisterDocumentDownloads(LWebPageRegistry& registry) {
  // The number of rows comes from the array itself, so adding a row to the table is enough to
  // register a page.
  LRegisterSalesPageTable(registry, kDocumentDownloads, sizeof kDocumentDownloads / sizeof kDocumentDownloads[0]);
}
