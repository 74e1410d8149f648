// The customer statement composer.

#include "layout/statement_page.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

#include "business/documents/document_amounts.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/context/document_index.h"
#include "business/documents/payment_links.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "layout/document_details.h"
#include "layout/document_head.h"
#include "layout/header_blocks.h"
#include "layout/invoice_blocks.h"
#include "layout/item_table.h"
#include "layout/page_numbers.h"
#include "layout/text_block_grid.h"
#include "output/company_data.h"
#include "output/print_data.h"

namespace {

// The order of these columns fixes the order of the cells in each row that ComposeStatement adds,
// and its total row addresses Debit, Credit and Balance as cells 4, 5 and 6. The widths add up to
// 86 characters.
const LReportColumn kStatementColumns[] = {
    {"Date", 14, 0, kReportAlignLeft, 0},    {"Invoice", 12, 0, kReportAlignLeft, 1},
    {"PO or Ref No.", 13, 0, kReportAlignLeft, 1}, {"Status", 8, 0, kReportAlignLeft, 0},
    {"Debit", 13, 0, kReportAlignRight, 0},  {"Credit", 13, 0, kReportAlignRight, 0},
    {"Balance", 13, 0, kReportAlignRight, 0}, kReportColumnsEnd,
};

// Which records' Customer names belong to the statement's customer: the key itself, and a
// spelling that differs only in case when it names no customer of its own and the statement's
// customer is the only one of that spelling (else it would belong to two statements).
class CustomerMatch {
 public:
  // The profile is held by reference and must outlive the matcher; the key is copied.
  CustomerMatch(const LProfile& profile, const char* key) : m_business(profile), m_key(key) {}
  // The cheap tests come first, and the store is asked only about a spelling that differs in case.
  // With the key "Acme", the name "Acme" matches at once, "Apex" fails at once, and "ACME" matches
  // only if no customer record has that name and no other customer shares the spelling.
  bool operator()(const char* name) {
    if (m_key == name) return true;
    if (strcasecmp(m_key.c_str(), name) != 0) return false;
    auto found = m_owned.find(name);
    if (found == m_owned.end()) {
      bool other = m_business.m_customers && LRecordExists(m_business.m_customers->Folder(), name);
      // The answer is kept per exact spelling, so a hundred records under one variant cost a
      // single lookup.
      found = m_owned.emplace(name, !other && !HasNamesake()).first;
    }
    return found->second;
  }

 private:
  // Whether another customer's name equals the key ignoring case; the customers are read once.
  bool HasNamesake() {
    // Set to 0 before the scan, so that a business without a customer list also counts as read and
    // is not asked again.
    if (m_namesake < 0) {
      m_namesake = 0;
      if (m_business.m_customers) {
        LDataRecord customer;
        for (LDataRecordIterator it(m_business.m_customers->Folder(), &customer); customer.IsBound();
             it.Next(&customer)) {
          // The statement's own record also equals the key ignoring case, so it is left out by the
          // exact comparison first.
          if (m_key != customer.Key() && strcasecmp(m_key.c_str(), customer.Key()) == 0) m_namesake = 1;
        }
      }
    }
    return m_namesake == 1;
  }

  const LProfile& m_business;
  std::string m_key;
  std::map<std::string, bool> m_owned;
  // -1 means the customers are not read yet, 0 that no namesake exists, 1 that one does.
  int m_namesake = -1;
};

// The record's day: its Date at the start and at the end of the day (0 for both without a date).
void DayOf(const LDataRecord& record, LShortString& date, LTime* dayStart, LTime* dayEnd) {
  record.GetString("Date", "", date);
  *dayStart = *dayEnd = 0;
  // A record without a date keeps 0 for both times, so with any period that starts later than 0 it
  // goes into the opening balance and is not listed.
  if (date.IsEmpty()) return;
  LParseDateTime(dayStart, date, "00:00:00");
  LParseDateTime(dayEnd, date, "23:59:59");
}

std::string StatementPageMoney(const LProfile& profile, int64_t amount) {
  LShortString text;
  profile.FormatMoney(amount, text, "", false);
  return text.c_str();
}

// The applied amount of a credit note, from an unbound copy so that converting an older record
// (without InvoiceAmounts) stores nothing.
int64_t AmountApplied(LProfile& profile, LCreditNoteRecord& note) {
  LLongString amounts;
  // The presence of the field decides, not its content: a stored list is summed as it stands, and
  // only a note without one has its split worked out.
  if (note.HasField("InvoiceAmounts")) {
    note.GetLongString("InvoiceAmounts", "", amounts);
  } else {
    LLongString numbers;
    (void)SplitCreditNoteOverInvoices(&note, numbers, amounts, &profile);
  }
  return SumAmountList(amounts.c_str());
}

}  // namespace

void GatherStatement(const LStatementJob& job, const LDataRecord& customer, StatementData* data) {
  *data = StatementData();
  // The period is worked out before the business is checked, so the caller gets valid dates even
  // when nothing can be gathered.
  ComputeStatementPeriod(job, customer, &data->start, &data->end);
  if (!job.business || !job.business->IsOpen() || job.customer.IsEmpty()) return;
  LProfile& profile = *job.business;
  // No store step commits while the records are gathered: a payment recorded meanwhile shows
  // whole (its line, its invoices paid) or not at all.
  LStoreQuietScope quiet(profile.DataFolder());
  // This is only the starting figure; place adds to it whatever the customer's records did before
  // the period.
  data->opening = customer.GetInt64("OpeningBalance", 0);
  CustomerMatch matches(profile, job.customer);
  LDataRecord options;
  LReadMiscRecord(profile, kMiscOptions, options);

  LShortString date, name, text;
  // Places a record: before the period it moves the opening balance, inside it it becomes a line.
  auto place = [&](const LDataRecord& record, StatementLine line, int64_t* total) {
    LTime dayStart = 0, dayEnd = 0;
    DayOf(record, date, &dayStart, &dayEnd);
    // A record after the period is dropped altogether. The day's start is compared with the end
    // and the day's end with the start, so a record dated on the first or last day is inside
    // whatever time of day the period begins or ends.
    if (dayStart > data->end) return;
    if (dayEnd < data->start) {
      // Debits raise the opening balance and credits lower it: from 500, an earlier invoice of 200
      // and an earlier payment of 50 give 650. Such records count in no period total.
      data->opening = AddPrintedAmounts(data->opening, SubtractPrintedAmounts(line.debit, line.credit));
      return;
    }
    // All records of one day get the same sort value. The total below takes debit plus credit
    // because each line fills only one of the two.
    line.day = dayStart;
    LShortString printed;
    FormatPrintedDate(options, date, printed);
    line.date = printed.c_str();
    *total = AddPrintedAmounts(*total, AddPrintedAmounts(line.debit, line.credit));
    data->lines.push_back(std::move(line));
  };
  std::vector<std::string> keys;

  if (profile.m_invoices) {
    const char* folder = profile.m_invoices->Folder();
    ListCustomerDocumentKeys(folder, job.customer, keys);
    for (const std::string& key : keys) {
      LInvoiceRecord invoice;
      // An invoice that cannot be read is left out, and the rest of the statement is still built.
      if (!invoice.ReadForLookup(folder, key.c_str())) continue;
      invoice.GetString("Customer", "", name);
      // The listed keys are only candidates; the name in the record itself decides whether it
      // belongs to this customer.
      if (!matches(name)) continue;
      StatementLine line;
      line.kind = StatementLine::kInvoice;
      line.number = key;
      invoice.GetString("CustomerPO", "", text);
      line.reference = text.c_str();
      line.debit = invoice.GetInt64("Total", 0);
      // The paid amount only chooses the status. The debit stays the full total, because payments
      // appear as credit lines of their own and would otherwise count twice.
      const int64_t paid = InvoiceAmountPaid(&profile, invoice);
      // Paid in full is tested first, so an invoice with a total of 0 reads "Paid". With a total
      // of 1000, 0 paid gives "Unpaid" and 400 "Partially paid".
      line.status = paid >= line.debit ? "Paid" : paid <= 0 ? "Unpaid" : "Partially paid";
      place(invoice, std::move(line), &data->invoiced);
    }
  }
  LShortString payments;
  // Payments are found through the store's table path; when there is none, the statement goes on
  // without them.
  if (profile.m_dataStore->TablePath(payments, "Payments")) {
    ListCustomerPaymentKeys(payments, job.customer, keys);
    for (const std::string& key : keys) {
      LDataRecord payment;
      if (!LDataRecord::ReadFile(payments, key.c_str(), &payment)) continue;
      payment.GetString("Customer", "", name);
      if (!matches(name)) continue;
      StatementLine line;
      // A refund is a debit and raises the balance again, while a payment is a credit. The same
      // flag picks the period total below, so the two must stay in step.
      const bool refund = payment.GetBool("IsRefund", false);
      line.kind = refund ? StatementLine::kRefund : StatementLine::kPayment;
      line.number = refund ? "Refund" : "Payment";
      payment.GetString("PayRefNumber", "", text);
      // The payment method stands in when no reference number was entered.
      if (text.IsEmpty()) payment.GetString("PaymentMethod", "", text);
      line.reference = text.c_str();
      const int64_t amount = payment.GetInt64("Amount", 0);
      (refund ? line.debit : line.credit) = amount;
      place(payment, std::move(line), refund ? &data->refunded : &data->paid);
    }
  }
  if (profile.m_creditNotes) {
    const char* folder = profile.m_creditNotes->Folder();
    ListCustomerDocumentKeys(folder, job.customer, keys);
    for (const std::string& key : keys) {
      LCreditNoteRecord note;
      if (!LDataRecord::ReadFile(folder, key.c_str(), &note)) continue;
      note.GetString("Customer", "", name);
      if (!matches(name)) continue;
      StatementLine line;
      line.kind = StatementLine::kCreditNote;
      line.number = "Credit";
      LLongString numbers;
      note.GetInvoiceNumbers(numbers);
      // At most 99 bytes, never cutting a character in two.
      line.reference.assign(numbers.c_str(), LUtf8CutLength(numbers.c_str(), numbers.Length(), 99));
      // Tested after the cut, so a note that names no invoices still shows something in the
      // reference column.
      if (line.reference.empty()) line.reference = "Not available";
      line.credit = note.GetInt64("Total", 0);
      const int64_t applied = AmountApplied(profile, note);
      // Full application is tested first, so a note of 0 reads "Fully applied". For a note of 300,
      // 300 applied gives "Fully applied", 100 "Partially applied" and 0 "Not applied".
      line.status = applied >= line.credit ? "Fully applied" : applied > 0 ? "Partially applied" : "Not applied";
      place(note, std::move(line), &data->credited);
    }
  }

  // Without sorting, the lines stay in the order gathered: invoices, then payments and refunds,
  // then credit notes.
  if (job.sort) {
    // Stable both ways: lines of one day keep their gathered order.
    std::stable_sort(data->lines.begin(), data->lines.end(), [&](const StatementLine& a, const StatementLine& b) {
      // Descending order compares with > instead of reversing the list, which would also turn
      // round the lines within a day.
      return job.ascending ? a.day < b.day : a.day > b.day;
    });
  }
  // The balances run in the order the lines will be printed, so this must follow the sort. From an
  // opening of 100, an invoice of 50 and a payment of 30 show 150 and 120, and 120 is the closing
  // balance. Without lines, closing equals opening.
  int64_t balance = data->opening;
  for (StatementLine& line : data->lines) {
    balance = AddPrintedAmounts(balance, SubtractPrintedAmounts(line.debit, line.credit));
    line.balance = balance;
  }
  data->closing = balance;
}

int MeasureStatementComments(LLayoutPage page, const LDataRecord& settings, const DocumentPageMargins& margins,
                             const LTemplateRecord* style);

namespace {

// The drawing font of the comments and the body style's colour.
struct CommentsFont {
  LDocumentTextStyle body;
  LGuiFont font;
  // Measuring and drawing both build their font here, so that the room kept matches the text
  // drawn. A missing or zero CommentsFontSize gives 12-point bold, any other value 11-point
  // regular.
  CommentsFont(LLayoutPage page, const LDataRecord& settings, const LTemplateRecord* style) {
    ReadBodyTextStyle(&body, style);
    const bool large = settings.GetInt("CommentsFontSize", 0) == 0;
    MakePageFont(&font, page, body.face, large ? 700 : 400, body.italic, large ? 12 : 11);
  }
};

}  // namespace

int MeasureStatementComments(LLayoutPage page, const LDataRecord& settings, const DocumentPageMargins& margins,
                             const LTemplateRecord* style) {
  LLongString text;
  settings.GetLongString("CommentsText", "", text);
  // No comments means no room is kept, not even the 0.2 inch gap added below.
  if (text.IsEmpty()) return 0;
  CommentsFont fonts(page, settings, style);
  SelectFont(page, fonts.font);
  // The room kept never needs to pass the page: longer comments continue on the next one.
  int h = MeasureWrappedHeightAtMost(page, text, margins.contentWidth, page.PageHeight());
  h = std::min(h, page.PageHeight());
  RestoreFont(page);
  return h > 0 ? h + page.Inches(0.2) : 0;
}

void DrawStatementComments(LLayoutPage page, const LReportTable& rows, int* y, const DocumentPageMargins& margins,
                           const LDataRecord& settings, uint64_t* pageCounter, const LTemplateRecord* style) {
  LLongString text;
  settings.GetLongString("CommentsText", "", text);
  if (text.IsEmpty()) return;
  CommentsFont fonts(page, settings, style);
  SelectFont(page, fonts.font);
  // One character across the whole page width cannot wrap, so its height is that of a single line.
  // It must be measured while the comments font is selected.
  const int lineHeight = MeasureWrappedHeight(page, "0", page.PageWidth());
  // The top margin also serves as the bottom one.
  const int bottom = page.PageHeight() - margins.top;
  // The text is moved into the call and must not be used afterwards. The callback runs at each
  // page break: it numbers the finished page before ending it, and the shared counter carries on
  // into the caller's last page number.
  FlowBlockText(page, y, margins.side, margins.contentWidth, margins.top, bottom, std::move(text), fonts.font,
                fonts.body.color, lineHeight, settings.GetInt("CommentsAlign", 0), [&]() {
                  DrawPageNumber(page, rows, pageCounter, margins, nullptr);
                  page.EndPage(style);
                  page.BeginPage();
                });
  RestoreFont(page);
}

void DrawStatementLayout(LLayoutPage page, const LStatementJob& job, const StatementParty& party, LReportTable& table,
                         bool supplier) {
  // The business is used unchecked, so the caller must have made sure that it is set and open.
  LProfile& profile = *job.business;
  DocumentPageStart start;
  // A supplier's statement keeps the style's border inset and takes neither padding nor images.
  OpenDocumentPage(page, profile, "Statement", "Statement", GetDocumentPageType(job), nullptr,
                   supplier ? LPageInset::kStyleBorder : LPageInset::kNone, LPageMargins::kNormal, &start,
                   supplier ? LPageDress::kPlain : LPageDress::kStyled);
  const LDataRecord& options = start.options;
  const LDataRecord& settings = start.settings;
  LTemplateRecord& style = start.style;
  DocumentPageMargins& margins = start.margins;
  // Null here makes a supplier's last page end without the template style, though the style is
  // still read for fonts, borders and addresses.
  const LTemplateRecord* pageStyle = supplier ? nullptr : &style;
  DrawDocumentPageHead(page, &start);
  int y = start.y;

  const char* name = party.name;
  int addrHeight = 0;
  const auto& cells = start.grid.kinds;
  // Only the left and right cells of the grid's last address row are looked at; if neither holds
  // an address block, the height stays 0 and the measuring is skipped.
  const bool addressInGrid = cells[3][0] == kTextBlockBillTo || cells[3][0] == kTextBlockShipTo ||
                             cells[3][2] == kTextBlockBillTo || cells[3][2] == kTextBlockShipTo;
  if (addressInGrid) {
    int mx = 0, my = 0;
    // This call is for the height alone, with mx and my as throwaway positions. The bill block
    // below passes that height back in when it really draws.
    addrHeight = DrawAddressHeader(page, "", name, party.address, party.extra, style, &mx, &my, start.cellWidth, 0, true);
  }
  // The details box shows the period the lines were gathered for, even across midnight.
  LStatementJob shown = job;
  shown.periodFlag = 1;
  shown.periodStart = party.start;
  shown.periodEnd = party.end;

  // The blocks capture locals of this function by reference, so they may be called only while it
  // runs, as the head grid does.
  DocumentHeadBlocks own;
  own.details = [&](int x, int* by, int width) {
    DrawStatementDetails(page, shown, party.record, party.opening, options, settings, style, x, by, width);
  };
  own.bill = [&](int x, int* by, int width) {
    DrawAddressHeader(page, "", name, party.address, party.extra, style, &x, by, width, addrHeight, false);
  };
  const CompanyBlocks blocks =
      ReadCompanyBlocks(page, style, options, start.invoiceSettings, start.company, start.title.c_str(), job.envelope);
  const int tableTop = DrawDocumentHeadGrid(page, start, blocks, y, own);

  // The comments are measured before the table is drawn, because the table must leave room for
  // them and the footer below its last row.
  const int commentsHeight = MeasureStatementComments(page, settings, margins, &style);
  const int footerSpace = page.Inches(BorderGap(style.GetInt("FooterBorderStyle", 0)));
  const int tx = margins.side + (supplier ? 0 : page.Inches(style.GetDoubleOr("TablePadding", 0)));
  LColumnExtent extents[kMaxColumnExtents];
  LayoutItemColumns(page, table, tx, tx, extents, supplier ? nullptr : &style, false);
  // The fixed statement columns are wider than a Letter page's content at the body font: they are
  // narrowed to the room between the table's insets rather than run past the right margin.
  FitColumnsToWidth(table, extents, page.PageWidth() - 2 * tx);
  // One counter passes through table, comments and the last page number, so the numbering runs on
  // across all of them.
  uint64_t pageCounter = 1;
  y = tableTop;
  DrawItemTable(page, table, &y, margins, extents, &pageCounter, 0, footerSpace + commentsHeight, true, &style, false);
  DrawStatementComments(page, table, &y, margins, settings, &pageCounter, &style);
  // A supplier's footer border stands 0.09 inch lower, wherever the comments ended.
  const int footerY = page.PageHeight() - footerSpace - margins.top + (supplier ? page.Inches(0.09) : 0);
  DrawHeaderFooterBorder(page, margins.side, footerY, margins.contentWidth, false, style);
  // Still 1 means that neither table nor comments ended a page. Passing 0 tells a one-page
  // statement apart from the last page of a longer one.
  if (pageCounter == 1) pageCounter = 0;
  DrawPageNumber(page, table, &pageCounter, margins, nullptr);
  if (!supplier) DrawTemplateImages(style, 2, page);
  page.EndPage(pageStyle);
}

namespace {

void ComposeStatement(LLayoutPage page, const LStatementJob& job) {
  if (!job.business || !job.business->IsOpen()) {
    // Even without a business one blank page is produced, so the device is not left without a
    // page.
    page.BeginPage();
    page.EndPage(nullptr);
    return;
  }
  LProfile& profile = *job.business;
  LDataRecord customer;
  // An unknown customer key gives an empty name and address; its records are still gathered.
  const bool known = !job.customer.IsEmpty() && LReadBusinessRecord(profile, LCustomerList::kTableName, job.customer, &customer);
  StatementData data;
  GatherStatement(job, customer, &data);

  LReportTable table(&profile, kStatementColumns, true, true);
  table.KeyColumn = 0;
  for (const StatementLine& line : data.lines) {
    // An invoice or refund of zero still prints its zero amount, while a payment or credit note
    // leaves Debit blank. Credit is filled by the opposite rule.
    const std::string debit = line.debit || line.kind == StatementLine::kInvoice || line.kind == StatementLine::kRefund
                                  ? StatementPageMoney(profile, line.debit)
                                  : "";
    const std::string credit =
        line.kind == StatementLine::kPayment || line.kind == StatementLine::kCreditNote ? StatementPageMoney(profile, line.credit)
                                                                                         : "";
    const std::string balance = StatementPageMoney(profile, line.balance);
    LReportRow* row = table.AddRow(kReportRowData, 0, 0, false,
                                   {line.date.c_str(), line.number.c_str(), line.reference.c_str(),
                                    line.status.c_str(), debit.c_str(), credit.c_str(), balance.c_str()});
    row->sortKey = line.day;
  }
  // Refunds count among the debits and credit notes among the credits, matching the columns in
  // which their lines stand.
  const std::string debits = StatementPageMoney(profile, AddPrintedAmounts(data.invoiced, data.refunded));
  const std::string credits = StatementPageMoney(profile, AddPrintedAmounts(data.paid, data.credited));
  const std::string closing = StatementPageMoney(profile, data.closing);
  // The closing balance includes the opening one, so it need not equal debits less credits: an
  // opening of 100, 50 invoiced and 30 paid show 50, 30 and 120.
  LReportRow* total = table.AddRow(kReportRowStatementTotal, 0, 0, false,
                                   {"", "Total", "", "", debits.c_str(), credits.c_str(), closing.c_str()});
  for (int cell : {4, 5, 6}) total->SetCellFormat(cell, kReportCellLineAbove);

  // The name points into the job's own text, so the job must outlive the party. The opening
  // balance and period come from the gathered data, so the details box agrees with the lines.
  StatementParty party{customer, known ? job.customer.c_str() : "", {}, {}, data.opening, data.start, data.end};
  // The customer block: built, never stored, so that a later change of the address fields shows.
  LBuildAddressBlock(customer, kLBillingAddressFields, party.address);
  customer.GetLongString("AdditionalInfo", "", party.extra);
  DrawStatementLayout(page, job, party, table, false);
}

}  // namespace

// Screen and PDF share one composer, and each call gathers the records anew.
void DrawStatementPage(LCanvasPageDevice* device, const LStatementJob& job) { ComposeStatement(device, job); }

void DrawStatementPages(LPdfPaintDevice* device, const LStatementJob& job) { ComposeStatement(device, job); }

bool WriteStatementPdfFile(const LStatementJob& job, const char* path) {
  // Checked before the device is made; ComposeStatement would otherwise turn a closed business
  // into a blank page that counts as written.
  if (!job.business || !job.business->IsOpen()) return false;
  LPdfPaintDevice device(path, GetDocumentPageType(job));
  return FinishPdfFile(device, "Statement for " + std::string(job.customer.c_str()), [&](LPdfPaintDevice* pdf) {
    DrawStatementPages(pdf, job);
    return true;
  });
}
