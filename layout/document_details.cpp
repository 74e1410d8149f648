// The details boxes of sales documents.

#include "layout/document_details.h"

#include <algorithm>
#include <ctime>

#include "business/context/profile.h"
#include "business/ledger/printed_numbers.h"

// Works in two passes: the first measures every row to find the box height, the second draws the
// texts over the finished box. Both passes must use the same font and column widths, or the rows
// would not fit the box.
void DrawDetailsBox(LLayoutPage page, const LTemplateRecord& style, const std::vector<DetailsRow>& rows,
                    int columns, int x, int* y, int width) {
  LDocumentTextStyle text;
  ReadStyleOrGlobal(&text, style, ReadOtherTextStyle);
  LGuiFont font;
  MakeDocumentFont(&font, page, text);
  // The measuring calls take no font argument and rely on the page's current one, so the font is
  // selected before the first pass.
  SelectFont(page, font);
  const int headingStyle = GetHeadingStyle(style, "InvoiceDetailsHeaderStyle");
  HeaderStylePadding pad;
  SetDefaultPadding(&pad, page);
  ComputeHeaderStylePadding(&pad, page, headingStyle);

  int labelX = x + pad.left;
  int lw = 0, valueX = 0, vw = 0;
  if (columns == kDetailsCreditNoteColumns) {
    // With width 200 and paddings of 8, v is 194: the label takes 93 units from x + 4, and the
    // value starts where it ends, at x + 97, with 101 units up to x + 198.
    const int v = width - pad.left / 2 - pad.right / 4;
    labelX = x + pad.left / 2;
    lw = v / 2 - pad.left / 2;
    valueX = x + v / 2;
    vw = v - lw;
  } else if (columns == kDetailsPackingSlipColumns || columns == kDetailsReceiptColumns) {
    // With width 216 and paddings of 8, w is 200. A packing slip's label gets 102 units and its
    // value starts at x + 110 with 98; a receipt's label gets 112 and its value starts at x + 120
    // with 88.
    const int w = width - pad.left - pad.right;
    const int share = columns == kDetailsReceiptColumns ? 120 : 110;
    lw = w * share / 200 - pad.left;
    valueX = x + w * share / 200;
    vw = x + width - pad.right - valueX;
  } else {
    const int w = width - pad.left - pad.right;
    // For the same width of 216, half columns give the label 92 units and start the value at x +
    // 100 with 108. Invoice columns give 100 each and start the value at x + 108. Both end at x +
    // 208, the right padding.
    lw = columns == kDetailsHalfColumns ? w / 2 - pad.left : w / 2;
    valueX = columns == kDetailsHalfColumns ? x + w / 2 : labelX + w / 2;
    vw = w - lw;
  }
  // In a narrow box the padding can use up a column: with half columns, w of 10 and a left padding
  // of 8, lw would be -3. The floor of 1 keeps the widths positive for measuring and drawing.
  lw = std::max(lw, 1);
  vw = std::max(vw, 1);

  struct Measured {
    int labelWidth, drawnLabelWidth, labelHeight, valueHeight, height;
  };
  // Holds one entry per row in the same order, so the drawing pass can look it up by the row's
  // index.
  std::vector<Measured> measured;
  int total = pad.top + pad.bottom;
  for (const DetailsRow& row : rows) {
    Measured m{lw, lw, 0, 0, 0};
    if (row.labelMode != kDetailsLabelPlain) {
      // Take a column of 92 and a label 130 wide on one line. Both wide modes draw it at 130, but
      // only the widened mode also measures it at 130; the other still reserves the height of the
      // label wrapped at 92.
      m.drawnLabelWidth = std::max(lw, MeasureLineWidth(page, row.label.c_str()));
      if (row.labelMode == kDetailsLabelWidened) m.labelWidth = m.drawnLabelWidth;
    }
    m.labelHeight = MeasureWrappedHeight(page, row.label.c_str(), m.labelWidth);
    m.valueHeight = MeasureWrappedHeight(page, row.value.c_str(), vw);
    // The taller of the two texts sets the row height, so a wrapped label or value cannot run into
    // the next row.
    m.height = std::max(m.labelHeight, m.valueHeight);
    measured.push_back(m);
    total += m.height;
  }
  // The box is drawn before the texts, which is why the total height had to be known first.
  DrawHeaderStyleBox(page, x, *y, width, total, 0, headingStyle, style);
  *y += pad.top;
  SetTextColor(page, text.color);
  for (size_t i = 0; i < rows.size(); ++i) {
    const DetailsRow& row = rows[i];
    const Measured& m = measured[i];
    // The value moves right by as much as the label outgrew its column: a label drawn at 130 in a
    // column of 92 shifts it by 38. Plain rows shift by 0.
    const int vx = valueX + (m.drawnLabelWidth - lw);
    // Only the invoice lowers a shorter value to its label's last line.
    const int d = columns == kDetailsInvoiceColumns ? std::max(0, m.labelHeight - m.valueHeight) : 0;
    if (pad.layoutText) {
      DrawLayoutText(page, row.label.c_str(), labelX, *y, m.drawnLabelWidth, m.labelHeight, text.align);
      DrawLayoutText(page, row.value.c_str(), vx, *y + d, vw, m.valueHeight, text.align);
    } else {
      DrawWrappedLayoutText(page, row.label.c_str(), labelX, *y, m.drawnLabelWidth, m.labelHeight, text.align);
      // The extra width of a wideDate row applies only in this wrapped branch, and the measured
      // height does not take it into account.
      DrawWrappedLayoutText(page, row.value.c_str(), vx, *y + d, row.wideDate ? vw + 5 : vw, m.valueHeight,
                            text.align);
    }
    *y += m.height;
  }
  *y += pad.bottom;
  // Undoes the colour and font selected above, while the local font still exists.
  SetTextColor(page, LRGBColor());
  RestoreFont(page);
}

void ComputeStatementPeriod(const LStatementJob& job, const LDataRecord& customer, LTime* start, LTime* end) {
  // A given period is taken as it stands; the customer's record and the clock are not consulted.
  if (job.periodFlag != 0) {
    *start = job.periodStart;
    *end = job.periodEnd;
    return;
  }
  // A nonzero job.now replaces the clock, so the same job yields the same period whenever it is
  // run.
  time_t now = job.now != 0 ? static_cast<time_t>(job.now) : time(nullptr);
  struct tm today {};
  localtime_r(&now, &today);
  const int year = today.tm_year + 1900;
  const int month = today.tm_mon + 1;
  *end = 0;
  LMakeTime(end, year, month, today.tm_mday, 23, 59, 59);
  *start = 0;
  // On 20 March the period starts on 1 March, on 10 March it starts on 1 February. January needs
  // its own case because month - 1 would be 0: 10 January 2024 gives 1 December 2023.
  if (today.tm_mday >= 15) {
    LMakeTime(start, year, month, 1, 0, 0, 0);
  } else if (month == 1) {
    LMakeTime(start, year - 1, 12, 1, 0, 0, 0);
  } else {
    LMakeTime(start, year, month - 1, 1, 0, 0, 0);
  }
  LShortString oldestDue;
  customer.GetString("OldestDue", "", oldestDue);
  if (!oldestDue.IsEmpty()) {
    LTime due = 0;
    LParseDateTime(&due, oldestDue, "00:00:00");
    // Taken in 64 bits: terms of many years would wrap a 32-bit product.
    const int64_t terms = customer.GetInt64("PaymentTermsDays", 30);
    int64_t span = 0;
    LTime c = 0;
    // The builtins return true on overflow, so an unrepresentable result leaves the start alone.
    // Otherwise the start only ever moves back: on 10 March, an OldestDue of 31 January less 30
    // days gives 1 January, which replaces 1 February.
    if (!__builtin_mul_overflow(terms, int64_t{86400}, &span) && !__builtin_sub_overflow(due, span, &c) &&
        c < *start) {
      *start = c;
    }
  }
}

void DrawStatementDetails(LLayoutPage page, const LStatementJob& job, const LDataRecord& customer, int64_t opening,
                          const LDataRecord& options, const LDataRecord& settings, const LTemplateRecord& style,
                          int x, int* y, int width) {
  LTime start = 0, end = 0;
  ComputeStatementPeriod(job, customer, &start, &end);
  LShortString stored, printed, label;
  std::vector<DetailsRow> rows;
  // The lambda reuses stored, printed and label for each date. That works because DetailsRow keeps
  // std::string copies, so a row already added does not change.
  auto dateRow = [&](const char* key, const char* fallback, LTime when) {
    LFormatDate(when, stored);
    FormatPrintedDate(options, stored, printed);
    settings.GetString(key, fallback, label);
    if (!printed.IsEmpty()) rows.push_back({label.c_str(), printed.c_str()});
  };
  dateRow("StatementFromDateTitle", "From:", start);
  dateRow("StatementToDateTitle", "To:", end);
  // A zero opening balance gets no row, while a negative one does.
  if (opening != 0) {
    LShortString money;
    // Without a business the amount is not formatted, but the row is still added.
    if (job.business) job.business->FormatMoney(opening, money, "", false);
    settings.GetString("StatementOpeningBalanceTitle", "Starting Balance:", label);
    rows.push_back({label.c_str(), money.c_str()});
  }
  DrawDetailsBox(page, style, rows, kDetailsHalfColumns, x, y, width);
}

namespace {

// The date and number rows of a credit note or order, and its salesperson row when shown.
void AddDocumentRows(const LDocumentRecord& document, const LDataRecord& options, const LDataRecord& settings,
                     const char* dateKey, const char* numberKey, const char* numberTitle, bool draft,
                     std::vector<DetailsRow>& rows) {
  LShortString value, label;
  document.GetString("Date", "", value);
  LShortString printed;
  FormatPrintedDate(options, value, printed);
  settings.GetString(dateKey, "Date:", label);
  // A document without a date has no date row (an empty date prints as "INVALID DATE").
  if (!value.IsEmpty() && !printed.IsEmpty()) rows.push_back({label.c_str(), printed.c_str()});
  settings.GetString(numberKey, numberTitle, label);
  // The number row is added unconditionally, so a box built through here has at least one row.
  rows.push_back({label.c_str(), draft ? "[Draft]" : document.Key()});
}

void AddSalespersonRow(const LDocumentRecord& document, const LDataRecord& invoiceSettings,
                       std::vector<DetailsRow>& rows) {
  LShortString value, label;
  document.GetString("SalesPerson", "", value);
  // The row needs both the setting, which counts as on when absent, and a name in the document.
  if (invoiceSettings.GetInt("PrintSalesperson", 1) == 0 || value.IsEmpty()) return;
  invoiceSettings.GetString("SalespersonTitle", "Salesperson:", label);
  // Widening measures the title at its one-line width, so a long title from the settings pushes
  // the name to the right.
  rows.push_back({label.c_str(), value.c_str(), kDetailsLabelWidened});
}

// Adds a row only for a field that holds text. The label is the caller's literal, not a title
// looked up in the settings.
void AddFieldRow(const LDocumentRecord& document, const char* field, const char* label,
                 std::vector<DetailsRow>& rows, int labelMode = kDetailsLabelPlain) {
  LShortString value;
  document.GetString(field, "", value);
  if (!value.IsEmpty()) rows.push_back({label, value.c_str(), labelMode});
}

}  // namespace

// Rows print in the order they are added, here and in the functions below, so moving a call moves
// its line in the box.
void DrawCreditNoteDetails(LLayoutPage page, const LCreditNoteRecord& note, const LDataRecord& options,
                           const LDataRecord& settings, const LDataRecord& invoiceSettings,
                           const LTemplateRecord& style, bool draft, int x, int* y, int width) {
  std::vector<DetailsRow> rows;
  AddDocumentRows(note, options, settings, "DateTitle", "NumberTitle", "Credit Note No.:", draft, rows);
  AddFieldRow(note, "OrderNumber", "Order No.:", rows);
  AddSalespersonRow(note, invoiceSettings, rows);
  DrawDetailsBox(page, style, rows, kDetailsCreditNoteColumns, x, y, width);
}

void DrawSalesOrderDetails(LLayoutPage page, const LOrderRecord& order, const LDataRecord& options,
                           const LDataRecord& settings, const LDataRecord& invoiceSettings,
                           const LTemplateRecord& style, bool draft, int x, int* y, int width) {
  std::vector<DetailsRow> rows;
  AddDocumentRows(order, options, settings, "OrderDateTitle", "OrderNoTitle", "Order No.:", draft, rows);
  AddFieldRow(order, "QuoteNumber", "Quote No.:", rows);
  AddSalespersonRow(order, invoiceSettings, rows);
  AddFieldRow(order, "ShipBy", "Ship By:", rows);
  AddFieldRow(order, "TrackingRef", "Tracking Ref.:", rows);
  // The label is drawn on one line if it outgrows the column, yet the row keeps the height of the
  // wrapped label.
  AddFieldRow(order, "CustomerPO", "Customer PO No.:", rows, kDetailsLabelDrawnWide);
  DrawDetailsBox(page, style, rows, kDetailsHalfColumns, x, y, width);
}

void DrawQuoteDetails(LLayoutPage page, const LQuoteRecord& quote, const LDataRecord& options,
                      const LDataRecord& settings, const LDataRecord& invoiceSettings, const LTemplateRecord& style,
                      bool draft, int x, int* y, int width) {
  std::vector<DetailsRow> rows;
  AddDocumentRows(quote, options, settings, "QuoteDateTitle", "QuoteNoTitle", "Quote No.:", draft, rows);
  // The salesperson switch and title come from the invoice settings, while the date and number
  // titles come from the quote's own.
  AddSalespersonRow(quote, invoiceSettings, rows);
  DrawDetailsBox(page, style, rows, kDetailsHalfColumns, x, y, width);
}

void DrawPurchaseOrderDetails(LLayoutPage page, const LPurchaseOrderRecord& order, const LDataRecord& options,
                              const LDataRecord& settings, const LTemplateRecord& style, bool draft, int x, int* y,
                              int width) {
  std::vector<DetailsRow> rows;
  // No invoice settings are passed in, so this box has no salesperson row.
  AddDocumentRows(order, options, settings, "OrderDateTitle", "OrderNoTitle", "Order No.:", draft, rows);
  AddFieldRow(order, "TrackingRef", "Tracking Ref.:", rows);
  DrawDetailsBox(page, style, rows, kDetailsHalfColumns, x, y, width);
}

void DrawPackingSlipDetails(LLayoutPage page, const LInvoiceRecord& invoice, const LDataRecord& options,
                            const LDataRecord& invoiceSettings, const LTemplateRecord& style, bool draft, int x,
                            int* y, int width) {
  std::vector<DetailsRow> rows;
  LShortString value, label, printed;
  // The number comes before the date here, the reverse of AddDocumentRows, so these rows are built
  // by hand.
  invoiceSettings.GetString("InvoiceNoTitle", "Invoice No.:", label);
  rows.push_back({label.c_str(), draft ? "[Draft]" : invoice.Key()});
  AddFieldRow(invoice, "OrderNumber", "Order No.:", rows);
  invoice.GetString("Date", "", value);
  FormatPrintedDate(options, value, printed);
  invoiceSettings.GetString("InvoiceDateTitle", "Date:", label);
  if (!printed.IsEmpty()) rows.push_back({label.c_str(), printed.c_str()});
  // Payment terms of 0 suppress the due date whatever the setting says. An invoice without the
  // field counts as 2 and so can show it.
  if (invoice.GetInt("PaymentTerms", 2) != 0 && invoiceSettings.GetInt("PrintDueDate", 1) != 0) {
    // The computed due date is first put into stored form, because FormatPrintedDate takes that
    // text and applies the user's date options to it.
    LFormatDate(invoice.GetDueDate(), value);
    FormatPrintedDate(options, value, printed);
    if (!printed.IsEmpty()) rows.push_back({"Due Date:", printed.c_str()});
  }
  invoice.GetString("SalesPerson", "", value);
  invoiceSettings.GetString("SalespersonTitle", "Salesperson:", label);
  // Unlike AddSalespersonRow, this depends on the name alone, without reading PrintSalesperson,
  // and the title wraps at the label column.
  if (!value.IsEmpty()) rows.push_back({label.c_str(), value.c_str()});
  AddFieldRow(invoice, "ShipBy", "Ship By:", rows);
  AddFieldRow(invoice, "TrackingRef", "Tracking Ref.:", rows);
  AddFieldRow(invoice, "CustomerPO", "Customer PO No.:", rows, kDetailsLabelDrawnWide);
  DrawDetailsBox(page, style, rows, kDetailsPackingSlipColumns, x, y, width);
}
