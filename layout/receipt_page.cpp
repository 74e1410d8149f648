// The receipt page composer.

#include "layout/receipt_page.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "foundation/files/csv.h"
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

// A refund lists the refunded invoices: their caption, their total and the amount refunded.
constexpr int kRefundColumns[] = {kItemColumnDescription, kItemColumnUnitPrice, kItemColumnTotal, kItemColumnEnd};
// The small form leaves out the invoice's total.
constexpr int kSmallRefundColumns[] = {kItemColumnDescription, kItemColumnTotal, kItemColumnEnd};

// The text comes back as an owned std::string, so a c_str() taken from the call inside an AddRow
// argument list stays valid until that whole statement ends.
std::string ReceiptPageMoney(const LProfile& profile, int64_t amount) {
  LShortString text;
  profile.FormatMoney(amount, text);
  return text.c_str();
}

// The invoice numbers of the payment in list order, read from the payment's copy (an older
// payment is not converted here: the composer writes nothing).
std::vector<std::string> ListedInvoices(const LDataRecord& payment) {
  LLongString list;
  payment.GetLongString("InvoiceNumber", "", list);
  std::vector<std::string> numbers;
  // Blank fields are dropped and repeats are kept: the fields 10051, blank, 10052 give two
  // numbers, while a number listed twice gets two sets of rows and enters the sums twice.
  for (LCsvFieldTokenizer t(list.c_str()); !t.AtEnd(); t.Next()) {
    if (*t.Field()) numbers.emplace_back(t.Field());
  }
  return numbers;
}

// The small form's head: the title in 20 pt bold right-aligned in the right half, the company
// heading at the top left (logo at LogoHeight of Misc "Receipt"), the details below the title as
// caption and value lines right-aligned at the right margin in 14 pt, and the customer with the
// payment reference below the company heading. Returns 0.1 inch below the lower column.
int DrawSmallReceiptHead(LLayoutPage page, LProfile& profile, const DocumentPageStart& start,
                         const std::vector<DetailsRow>& details, const char* customer, const std::string& reference) {
  const DocumentPageMargins& m = start.margins;
  const int half = m.halfContentWidth;
  // The right column starts where the left half ends: with a side margin of 54 and a half width of
  // 250 it begins at x = 304.
  const int rightX = m.side + half;
  LGuiFont titleFont, bodyFont;
  MakePageFont(&titleFont, page, "Helvetica", 700, false, 20);
  MakePageFont(&bodyFont, page, "Helvetica", 400, false, 14);
  SelectFont(page, titleFont);
  // The two columns run down the page independently from start.y, rightY for the title and details
  // and leftY for the company and customer; only the return value brings them together again.
  int rightY = start.y;
  const int titleHeight = MeasureWrappedHeight(page, start.title, half);
  // BracketShift measures in the current font, so it has to be called while titleFont is still
  // selected.
  DrawWrappedLayoutText(page, start.title, rightX + BracketShift(page, start.title), rightY, half, titleHeight, 1);
  rightY += titleHeight + page.Inches(0.25);
  // The context saves only one font. Selecting bodyFont without this restore would push titleFont
  // into the saved slot, and the last RestoreFont would then hand the caller the title font
  // instead of its own.
  RestoreFont(page);

  int leftX = m.side;
  int leftY = start.y;
  DrawCompanyHeading(page, profile, &leftX, &leftY, false, 0, start.settings.GetDoubleOr("LogoHeight", 0.75));
  SelectFont(page, bodyFont);
  SetTextColor(page, LRGBColor());
  for (const DetailsRow& row : details) {
    // Caption and value are stacked as lines of their own, so three rows take six lines or more
    // when they wrap. An empty value measures 0 high and leaves no gap.
    for (const std::string* line : {&row.label, &row.value}) {
      const int h = MeasureWrappedHeight(page, line->c_str(), half);
      DrawWrappedLayoutText(page, line->c_str(), rightX, rightY, half, h, 1);
      rightY += h;
    }
  }
  // DrawCompanyHeading received leftX by pointer and may have moved it, so the customer block goes
  // back to the margin explicitly.
  leftX = m.side;
  leftY += DrawMeasuredText(page, customer, leftX, leftY, half);
  if (!reference.empty()) leftY += DrawMeasuredText(page, reference.c_str(), leftX, leftY, half);
  RestoreFont(page);
  // With leftY at 200, rightY at 260 and 72 units per inch, the 0.1 inch gap truncates to 7 and
  // the tables start at 267.
  return std::max(leftY, rightY) + page.Inches(0.1);
}

// Reads the payment, draws the head, gathers the rows and sums of the listed invoices, measures
// everything, and only then draws the tables and footer. Without an open business it returns false
// before touching the page. An unreadable payment still produces a page, made from default values,
// but the answer is false, which makes a caller such as FinishPdfFile discard the file.
bool ComposeReceipt(LLayoutPage page, const DocumentJob& job) {
  if (!job.business || !job.business->IsOpen()) return false;
  LProfile& profile = *job.business;
  // The small form for narrow receipt paper: its own head, compact tables, no header or footer rule.
  const bool small = job.envelope;
  DocumentPageStart start;
  OpenDocumentPage(page, profile, kMiscReceipt, "Receipt", GetDocumentPageType(job), nullptr, LPageInset::kNone,
                   job.envelope ? LPageMargins::kSmall : LPageMargins::kNormal, &start);
  // These names are references into start, so start must outlive them and later changes to it show
  // through; cellWidth is a copy taken now.
  const LDataRecord& options = start.options;
  const LDataRecord& invoiceSettings = start.invoiceSettings;
  const LDataRecord& settings = start.settings;
  LTemplateRecord& style = start.style;
  const DocumentPageMargins& margins = start.margins;
  const int cellWidth = start.cellWidth;

  LDataRecord payment;
  bool found = false;
  if (*job.number) found = LReadBusinessRecord(profile, "Payments", job.number, &payment);
  const bool refund = payment.GetBool("IsRefund", false);
  const int64_t amount = payment.GetInt64("Amount", 0);
  LShortString customer, reference, method, stored, printed;
  payment.GetString("Customer", "", customer);
  payment.GetString("PayRefNumber", "", reference);
  payment.GetString("PaymentMethod", "", method);
  payment.GetString("Date", "", stored);

  // The call gets start by pointer and can move start.y, so y is copied only after it.
  DrawDocumentPageHead(page, &start);
  int y = start.y;

  // The customer block: the record's address when it has one, else the name alone in half the
  // content width; the payment reference follows it directly after its title.
  LLongString address, additional;
  LDataRecord customerRecord;
  // The customer record is read only for a nonempty name. A failed read is not an error: known
  // stays false and the name is printed without an address.
  const bool known = *customer.c_str() && LReadBusinessRecord(profile, LCustomerList::kTableName, customer, &customerRecord);
  if (known) {
    LBuildAddressBlock(customerRecord, kLBillingAddressFields, address);
    customerRecord.GetLongString("AdditionalInfo", "", additional);
  }
  const bool withAddress = known && !address.IsEmpty();
  const char* caption = refund ? "Refunding:" : "Bill To:";
  std::string referenceLine;
  if (!reference.IsEmpty()) {
    referenceLine = std::string(refund ? "Refund Reference Number:" : "Payment Reference Number:") + reference.c_str();
  }
  // This first call works on the scratch position mx, my, and the height it returns becomes the
  // minimum height drawCustomer passes on when it really draws the block.
  int minHeight = 0;
  if (*customer.c_str() && strcmp(customer.c_str(), "RevodOvizoda") != 0) {
    int mx = 0, my = 0;
    minHeight = DrawAddressHeader(page, "", customer, withAddress ? address.c_str() : "",
                                  withAddress ? additional.c_str() : "", style, &mx, &my,
                                  withAddress ? cellWidth : margins.contentWidth / 2, 0, true);
  }
  // Everything is captured by reference, so the lambda may run only while this function's locals
  // live. The caption is a parameter because a placed block is drawn without one. bx is set back
  // to x before the reference line so that both parts share a left edge, while by carries on
  // downwards.
  auto drawCustomer = [&](const char* blockCaption, int x, int* by, int width) {
    int bx = x;
    DrawAddressHeader(page, blockCaption, customer, withAddress ? address.c_str() : "",
                      withAddress ? additional.c_str() : "", style, &bx, by,
                      withAddress ? width : margins.contentWidth / 2, minHeight, false);
    if (!referenceLine.empty()) {
      bx = x;
      DrawAddressHeader(page, "", referenceLine.c_str(), "", "", style, &bx, by, width, 0, false);
    }
  };

  // The details: the small form has no method row and says "Amount:".
  std::vector<DetailsRow> details;
  {
    FormatPrintedDate(options, stored, printed);
    LShortString label;
    if (!stored.IsEmpty()) {
      settings.GetString("ReceiptDateTitle", "Date:", label);
      details.push_back({label.c_str(), printed.c_str()});
    }
    // small is tested first, so a small refund also says "Amount:" and not "Refund Amount:".
    details.push_back({small ? "Amount:" : refund ? "Refund Amount:" : "Payment Amount:", ReceiptPageMoney(profile, amount)});
    if (!small) details.push_back({refund ? "Refund Method:" : "Payment Method:", method.c_str()});
    settings.GetString("ReceiptNoTitle", "Receipt No.:", label);
    details.push_back({label.c_str(), job.number.c_str()});
  }
  int rowTop = 0;
  if (small) {
    rowTop = DrawSmallReceiptHead(page, profile, start, details, customer, referenceLine);
  } else {
    DocumentHeadBlocks own;
    own.details = [&](int x, int* by, int width) {
      DrawDetailsBox(page, style, details, kDetailsReceiptColumns, x, by, width);
    };
    own.bill = [&](int x, int* by, int width) { drawCustomer(caption, x, by, width); };
    // own keeps only a pointer to this drawer, so it must stay in the same scope as the
    // DrawDocumentHeadGrid call below.
    const AddressDrawer placedBill = [&](int x, int* by, int width) { drawCustomer("", x, by, width); };
    own.placedBill = &placedBill;
    const CompanyBlocks blocks =
        ReadCompanyBlocks(page, style, options, invoiceSettings, start.company, start.title, false);
    rowTop = DrawDocumentHeadGrid(page, start, blocks, y, own);
  }

  // The invoices: captioned item lines for a payment, one row each for a refund; their stored
  // figures summed.
  const std::vector<std::string> numbers = ListedInvoices(payment);
  // An empty record stands for a listed invoice that is not found.
  std::vector<std::unique_ptr<LInvoiceRecord>> invoices;
  for (const std::string& number : numbers) {
    LInvoiceRecord found;
    invoices.push_back(std::make_unique<LInvoiceRecord>());
    // The keys are set as well as the fields because the row loop below tells a found invoice from
    // a placeholder by its Key(); without them the invoice would be skipped.
    if (!FindInvoiceByNumber(&profile, &found, number.c_str())) continue;
    invoices.back()->SetKeys(found.Key(), found.FileKey());
    invoices.back()->CopyFields(found);
  }
  LInvoiceRecord none;
  // The discount column is shown when any listed invoice has a line discount: the columns are
  // chosen from such an invoice (its rows are dropped below).
  const LInvoiceRecord* columnsFrom = invoices.empty() ? &none : invoices.front().get();
  // The first invoice with a line discount wins; with none, the first listed one stays, and an
  // empty list falls back to the blank record none. The pointer stays good because invoices is
  // complete by now.
  for (const auto& invoice : invoices) {
    if (HasLineDiscount(*invoice)) {
      columnsFrom = invoice.get();
      break;
    }
  }
  const LItemRowsShape code = invoiceSettings.GetBool("ShowItemCode", true) ? kLItemRowsItemCode : kLItemRowsPlain;
  const LItemRowsShape paper = small ? kLItemRowsNarrow : kLItemRowsPlain;
  DocumentItemRows rows(page, profile, *columnsFrom, code | kLItemRowsTaxColumns | paper, options, nullptr, "", style,
                        refund ? (small ? kSmallRefundColumns : kRefundColumns) : nullptr);
  LReportTable& items = rows.table;
  items.RemoveAllRows();
  if (refund) FillRefundColumnHeaders(rows.columns, rows.titles, rows.kinds, small);
  bool codes = false;
  // A refund never enters this scan, as its columns are fixed. For a payment, codes records
  // whether an item code column exists, which decides where the invoice caption goes.
  for (int i = 0; !refund && rows.kinds[i] != kItemColumnEnd; ++i) codes = codes || rows.kinds[i] == kItemColumnItemCode;
  int64_t discount = 0, subtotal = 0, shipping = 0, total = 0;
  std::map<std::string, int64_t> taxes;
  const bool separately = invoiceSettings.GetBool("DisplayCombinedTaxSeparately", true);
  std::string extraNotes;
  size_t nth = 0;
  for (size_t i = 0; i < invoices.size(); ++i) {
    const LInvoiceRecord& invoice = *invoices[i];
    // nth counts only the invoices that were found, and it stays 0 when there are none, which
    // later suppresses both tables.
    if (!*invoice.Key()) continue;
    ++nth;
    char text[600] = "";
    // PaymentTerms 0 leaves the caption empty, though its row is still added; a missing field
    // reads as 2 and is captioned.
    if (invoice.GetInt("PaymentTerms", 2) != 0) snprintf(text, sizeof text, "%s %s", "Invoice Number:", invoice.Key());
    if (refund) {
      if (nth == 1) {
        char head[600];
        snprintf(head, sizeof head, "%s %s", "Refund Number:", job.number.c_str());
        // The number of cells has to match the column list chosen above: two for the small refund,
        // three for the full one.
        if (small) {
          items.AddRow(kReportRowTotal, 0, 0, false, {head, ""});
        } else {
          items.AddRow(kReportRowTotal, 0, 0, false, {head, "", ""});
        }
      }
      const std::string invoiceTotal = ReceiptPageMoney(profile, invoice.GetInt64("Total", 0));
      const std::string refunded = nth == numbers.size() ? ReceiptPageMoney(profile, amount) : "";
      if (small) {
        items.AddRow(kReportRowData, 0, 0, false, {"", ""});
        items.AddRow(kReportRowData, 0, 0, false, {text, refunded.c_str()});
      } else {
        items.AddRow(kReportRowData, 0, 0, false, {"", "", ""});
        items.AddRow(kReportRowData, 0, 0, false, {text, invoiceTotal.c_str(), refunded.c_str()});
      }
    } else {
      // Each cell starts as an empty string, never null. The caption goes to index 2 when item
      // codes are shown and to index 1 otherwise, and the bound check guards tables with fewer
      // columns.
      std::vector<const char*> cells(static_cast<size_t>(items.ColumnCount()), "");
      const size_t at = codes ? 2 : 1;
      if (at < cells.size()) cells[at] = text;
      items.AddRow(kReportRowData, 0, 0, false, std::span<const char* const>(cells.data(), cells.size()));
      AddItemLineRows(items, invoice, rows.kinds, profile, small);
    }
    discount = AddPrintedAmounts(discount, invoice.GetInt64("RecordDiscountAmount", 0));
    subtotal = AddPrintedAmounts(subtotal, GetSubtotalBeforeTaxAndShipping(invoice));
    shipping = AddPrintedAmounts(shipping, invoice.GetInt64("ShippingCosts", 0));
    total = AddPrintedAmounts(total, invoice.GetInt64("Total", 0));
    const char* countKey = separately ? "TaxAmountCount" : "TaxAmountCountCombined";
    // A record without a count is still searched for taxes 1 to 3; a stored count of 0 skips the
    // loop. For n = 2 the keys read are TaxAmount2 and TaxAmountName2, or TaxAmountCombined2 and
    // TaxAmountNameCombined2.
    const int count = invoice.GetInt(countKey, 3);
    for (int n = 1; n <= count; ++n) {
      char amountKey[64], nameKey[64];
      snprintf(amountKey, sizeof amountKey, separately ? "TaxAmount%d" : "TaxAmountCombined%d", n);
      snprintf(nameKey, sizeof nameKey, separately ? "TaxAmountName%d" : "TaxAmountNameCombined%d", n);
      const int64_t tax = invoice.GetInt64(amountKey, 0);
      LShortString name;
      invoice.GetString(nameKey, "", name);
      // Taxes of the same name merge across invoices and are later printed in name order. Zero
      // amounts must not create an entry, since the Subtotal row below depends on taxes being
      // empty.
      if (tax != 0) taxes[name.c_str()] = AddPrintedAmounts(taxes[name.c_str()], tax);
    }
    LLongString notes;
    invoice.GetLongString("Notes", "", notes);
    extraNotes += notes.c_str();
  }

  // This has to wait until the loop is over, because AddItemLineRows above still needed the wider
  // column list in rows.kinds.
  if (small && !refund) {
    // The compact rows hold the quantity, description and total only: the discounts and taxes
    // became rows of their own.
    BuildItemColumnList(rows.kinds, false, false, false, false, false, false);
    FillItemColumnHeaders(rows.columns, rows.titles, rows.kinds, profile, true);
  }

  LReportTable totals(&profile, TotalsColumns(small), true, true);
  totals.DocumentTable = true;
  if (!refund && nth > 0) {
    LShortString label;
    if (discount > 0) {
      invoiceSettings.GetString("DiscountColumnTitle", "Discount", label);
      // The discount is printed as a deduction: a sum of 500 is formatted as -500.
      totals.AddRow(kReportRowData, 0, 0, false, {label.c_str(), ReceiptPageMoney(profile, SubtractPrintedAmounts(0, discount)).c_str()});
    }
    // A subtotal appears only when shipping or a tax row follows it; with a discount alone the
    // table goes from Discount straight to Total.
    if (shipping != 0 || !taxes.empty()) {
      invoiceSettings.GetString("SubtotalTitle", "Subtotal", label);
      totals.AddRow(kReportRowData, 0, 0, false, {label.c_str(), ReceiptPageMoney(profile, subtotal).c_str()});
    }
    if (shipping != 0) {
      invoiceSettings.GetString("ShippingCostsTitle", "Shipping", label);
      totals.AddRow(kReportRowData, 0, 0, false, {label.c_str(), ReceiptPageMoney(profile, shipping).c_str()});
    }
    for (const auto& [name, sum] : taxes) {
      totals.AddRow(kReportRowData, 0, 0, false, {name.c_str(), ReceiptPageMoney(profile, sum).c_str()});
    }
    invoiceSettings.GetString("TotalTitle", "Total", label);
    totals.AddRow(kReportRowTotal, 0, 0, false, {label.c_str(), ReceiptPageMoney(profile, total).c_str()});
  }
  if (nth > 0) {
    // This is the payment's own amount, not a sum over the invoices: a part payment of 5000
    // against invoices of 7500 shows Total 7500 and Paid Today 5000.
    totals.AddRow(kReportRowTotal, 0, 0, false,
                  {refund ? (small ? "Refunded" : "Refunded Today") : (small ? "Paid" : "Paid Today"),
                   ReceiptPageMoney(profile, amount).c_str()});
  }

  // The notes and footer take the receipt number, customer and amount, and the listed invoices'
  // notes as the document's own notes.
  LInvoiceRecord notesCopy;
  notesCopy.SetKeys(job.number, job.number);
  notesCopy.SetString("Customer", customer);
  notesCopy.SetInt64("Total", amount);
  notesCopy.SetString("Notes", extraNotes.c_str());
  const int tableInset = page.Inches(style.GetDoubleOr("TablePadding", 0));
  // The small form is measured and drawn without the style.
  const LTemplateRecord* tableStyle = small ? nullptr : &style;
  MeasureItemColumns(page, items, rows.columns, rows.kinds, tableStyle, rows.smallFont);
  int footerHeight = 0, notesTextHeight = 0, notesFieldHeight = 0;
  // The heights are needed before any row is drawn, because the tables take them as reserved
  // space. DrawNotesFooter must get the same record and tableStyle, or the reserved room would not
  // match what is drawn.
  MeasureNotesFooter(profile, page, "Receipt", notesCopy, margins, &footerHeight, &notesTextHeight,
                     &notesFieldHeight, tableStyle);
  LColumnExtent itemExtents[kMaxColumnExtents];
  LColumnExtent totalsExtents[2];
  LayoutItemColumns(page, items, margins.side + tableInset, margins.side + tableInset, itemExtents, nullptr, false,
                    !small);
  // Narrow receipt paper would cut off the last columns: they are narrowed to the room instead.
  if (small) FitColumnsToWidth(items, itemExtents, page.PageWidth() - 2 * (margins.side + tableInset));
  LayoutTotalsColumns(page, tableStyle, totals, totalsExtents, itemExtents, rows.kinds);
  const int footerGap = small ? 0 : page.Inches(BorderGap(style.GetInt("FooterBorderStyle", 0)));
  const int reserved = footerHeight + notesTextHeight + notesFieldHeight + footerGap;
  const int totalsHeight = MeasureItemTableHeight(page, totals, totalsExtents, tableStyle, rows.smallFont);

  y = rowTop;
  // One counter is passed by pointer through the tables, the footer and the page end, so numbering
  // continues across them. It starts at 1 because DrawPageNumber prints no caption for 0.
  uint64_t pageCounter = 1;
  if (nth > 0) {
    DrawItemTable(page, items, &y, margins, itemExtents, &pageCounter, totalsHeight, reserved, true, tableStyle,
                  rows.smallFont);
    DrawItemTable(page, totals, &y, margins, totalsExtents, &pageCounter, totalsHeight, reserved, false, tableStyle,
                  false);
  }
  // Runs even when no invoice was found, so such a receipt still gets its notes and footer; y then
  // still stands at rowTop.
  DrawNotesFooter(profile, page, items, &y, margins, "Receipt", notesCopy, &pageCounter, true, true, false,
                  tableStyle);
  // The footer border stands at the footer line wherever the texts ended.
  const int footerY = start.unpaddedBottom + page.Inches(0.09) - footerGap;
  // The page end takes the real style even for the small form, whose tables were drawn without
  // one.
  EndDocumentPage(page, items, &pageCounter, margins, style, footerY);
  // Reflects the payment record alone; listed invoices that could not be found do not change it.
  return found;
}

}  // namespace

// The device pointer converts implicitly to an LLayoutPage, which is how this canvas entry and the
// PDF one below share a single composer.
bool DrawReceiptPage(LCanvasPageDevice* device, const DocumentJob& job) { return ComposeReceipt(device, job); }
bool DrawReceiptPages(LPdfPaintDevice* device, const DocumentJob& job) { return ComposeReceipt(device, job); }

// The job stores a pointer to profile, so the profile must outlive it. The read result is ignored
// on purpose: without the setting the default false selects the full form. ComposeReceipt reads
// envelope as its small-form switch.
DocumentJob MakeReceiptJob(LProfile& profile, const char* number) {
  DocumentJob job;
  job.business = &profile;
  job.number = number;
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscReceipt, settings);
  job.envelope = settings.GetBool("SmallReceipt", false);
  return job;
}
