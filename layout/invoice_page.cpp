// The invoice page composer.

#include "layout/invoice_page.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_amounts.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "foundation/store/record_file.h"
#include "layout/document_head.h"
#include "layout/header_blocks.h"
#include "layout/invoice_blocks.h"
#include "layout/item_table.h"
#include "layout/page_frame.h"
#include "layout/page_numbers.h"
#include "layout/remittance_slip.h"
#include "layout/text_block_grid.h"
#include "output/company_data.h"
#include "output/print_data.h"

namespace {

// Composes a whole invoice onto either kind of page device; the three entry points at the end all
// run ComposeInvoice. Data goes from the record, loaded afresh for the job, through watermark,
// head and address blocks into a measuring phase and then a drawing phase. Measuring has to come
// first, because the heights of the totals, notes, footer, custom fields and slip tell the item
// table how much room to leave after its last row. One y and one page counter pass from block to
// block, so the order of the drawing calls is the order on paper.
const LRGBColor kPaidColor{0xE600, 0x4800, 0x4800};
const LRGBColor kRedColor{0xFF00, 0, 0};

// Loads the invoice of the job into an unbound record, so that nothing computed while drawing
// (the amount paid among them) can ever be saved. False when no store holds the number.
bool LoadInvoice(LProfile& profile, const char* number, LInvoiceRecord& invoice) {
  // The lookup fills this local record, and only its keys and field values are handed on. An empty
  // number fails before any lookup, and on failure invoice is left untouched.
  LInvoiceRecord found;
  bool ok = *number && FindInvoiceByNumber(&profile, &found, number);
  if (!ok) return false;
  invoice.SetKeys(found.Key(), found.FileKey());
  invoice.CopyFields(found);
  return true;
}

bool ComposeInvoice(LLayoutPage page, const DocumentJob& job) {
  // Without a business nothing is drawn, whereas an unknown number goes on with the empty record.
  if (!job.business) return false;
  LProfile& profile = *job.business;
  DocumentPageStart start;
  OpenDocumentPage(page, profile, kMiscInvoice, "Invoice", GetDocumentPageType(job), job.templateName,
                   LPageInset::kStyleBorder, LPageMargins::kNormal, &start);
  const LDataRecord& options = start.options;
  const LDataRecord& settings = start.settings;
  LTemplateRecord& style = start.style;
  const DocumentPageMargins& margins = start.margins;
  const TextBlockGrid& grid = start.grid;
  const int cellWidth = start.cellWidth;
  const char* title = start.title.c_str();
  int y = start.y;

  LInvoiceRecord invoice;
  const bool found = LoadInvoice(profile, job.number, invoice);

  // Watermarks: at most one word.
  bool marked = false;
  // Numbers beginning with RCR skip the paid and overdue checks but can still get the COPY mark
  // below.
  if (strncmp(job.number, "RCR", 3) != 0) {
    int status = InvoicePaymentStatus(&profile, invoice);
    // Status 1 takes this branch even with PaidWatermark off, so a paid invoice cannot fall
    // through to OVERDUE; marked then stays false and COPY remains possible.
    if (status == 1) {
      if (settings.GetBool("PaidWatermark", true)) {
        DrawWatermark(page, margins, "PAID", &y, kPaidColor);
        marked = true;
      }
    } else if (status != 3 && settings.GetBool("OverdueWatermark", true) && invoice.GetInt("PaymentTerms", 2) != 1 &&
               time(nullptr) > invoice.GetDueDate()) {
      // An invoice with nothing to pay (status 3) is never overdue.
      DrawWatermark(page, margins, "OVERDUE", &y, kRedColor);
      marked = true;
    }
  }
  // Either the printed flag or the word "printed" anywhere in the log counts as an earlier print.
  if (!marked && settings.GetBool("CopyWatermark", false)) {
    LLongString log;
    invoice.GetLongString("InvLog", "", log);
    if (invoice.GetBool("InvoiceWasPrinted", false) || strstr(log.c_str(), "printed")) {
      DrawWatermark(page, margins, "COPY", &y, kRedColor);
    }
  }

  // The head works on start, so y, which a watermark may have moved, is stored there first and
  // read back afterwards.
  start.y = y;
  DrawDocumentPageHead(page, &start);
  y = start.y;

  // Addresses.
  const bool isDraft = profile.m_draftInvoices && *invoice.Key() &&
                       LRecordExists(profile.m_draftInvoices->Folder(), invoice.Key());
  const bool hideLabels = settings.GetBool("HideBillShipLabels", false);
  LShortString billCaption, shipCaption, customer;
  if (!hideLabels) {
    settings.GetString("BillingAddressTitle", "Bill To:", billCaption);
    settings.GetString("ShippingAddressTitle", "Ship To:", shipCaption);
  }
  invoice.GetString("Customer", "", customer);
  LLongString address, shipAddress, additional;
  invoice.GetLongString("Address", "", address);
  ReadCustomerAdditionalInfo(profile, customer, additional);
  int billHeight = 0;
  int shipHeight = 0;
  // This call is made for its returned height alone: mx and my are throwaways, and own.bill passes
  // the height back in when it draws. A block placed in neither of these two cells keeps height 0.
  if (grid.kinds[3][0] == kTextBlockBillTo || grid.kinds[3][2] == kTextBlockBillTo) {
    int mx = 0, my = 0;
    billHeight = DrawAddressHeader(page, billCaption, customer, address, additional, style, &mx, &my, cellWidth, 0, true);
  }
  if (invoice.GetBool("ShippingAddressRequired", false)) {
    invoice.GetLongString("ShippingAddress", "", shipAddress);
  } else {
    // Copying the billing address makes sameAddress true below, so by default an invoice without
    // its own shipping address shows no Ship To block.
    shipAddress.Assign(address);
  }
  if (grid.kinds[3][0] == kTextBlockShipTo || grid.kinds[3][2] == kTextBlockShipTo) {
    int mx = 0, my = 0;
    shipHeight = DrawAddressHeader(page, shipCaption, "", shipAddress, "", style, &mx, &my, cellWidth, 0, true);
  }
  const bool sameAddress = address.View() == shipAddress.View();
  const bool hideShip = sameAddress && settings.GetBool("HideBillLabelSameAsShip", true);

  // A named variable, because own.ship holds only a pointer to it; it has to live until
  // DrawDocumentHeadGrid has returned. A null pointer there leaves the block out.
  const AddressDrawer drawShip = [&](int x, int* by, int width) {
    DrawAddressHeader(page, shipCaption, "", shipAddress, "", style, &x, by, width, shipHeight, false);
  };
  DocumentHeadBlocks own;
  own.details = [&](int x, int* by, int width) {
    DrawInvoiceDetails(page, invoice, options, settings, style, isDraft, x, by, width);
  };
  own.bill = [&](int x, int* by, int width) {
    DrawAddressHeader(page, billCaption, customer, address, additional, style, &x, by, width, billHeight, false);
  };
  own.ship = hideShip ? nullptr : &drawShip;
  const CompanyBlocks blocks = ReadCompanyBlocks(page, style, options, settings, start.company, title, job.envelope);
  const int rowTop = DrawDocumentHeadGrid(page, start, blocks, y, own);

  // The item and totals tables.
  const int tableInset = page.Inches(style.GetDoubleOr("TablePadding", 0));
  const bool separate = settings.GetBool("DisplayCombinedTaxSeparately", true);
  // A missing count reads as 3 and so brings the tax columns; only a stored 0 drops them.
  const int taxCount = invoice.GetInt(separate ? "TaxAmountCount" : "TaxAmountCountCombined", 3);
  const LItemRowsShape code = settings.GetBool("ShowItemCode", true) ? kLItemRowsItemCode : kLItemRowsPlain;
  DocumentItemRows rows(page, profile, invoice, code | (taxCount != 0 ? kLItemRowsTaxColumns : kLItemRowsPlain),
                        options, "Invoice #%s,", job.number, style);
  LReportTable& items = rows.table;
  const bool smallFont = rows.smallFont;
  int footerHeight = 0, notesTextHeight = 0, notesFieldHeight = 0;
  MeasureNotesFooter(profile, page, kMiscInvoice, invoice, margins, &footerHeight, &notesTextHeight,
                     &notesFieldHeight, &style);
  LReportTable totals(&profile, TotalsColumns(false), true, true);
  // Makes DrawItemTable ignore totalsReserve for this table, since the totals need not keep room
  // for themselves.
  totals.DocumentTable = true;
  AddInvoiceTotalRows(totals, invoice, profile, !job.envelope);
  LColumnExtent itemExtents[kMaxColumnExtents];
  LColumnExtent totalsExtents[2];
  // The item extents have to be ready first: LayoutTotalsColumns lines the totals up with the
  // right edge of the last item column.
  LayoutItemColumns(page, items, margins.side + tableInset, margins.side + tableInset, itemExtents, &style, smallFont);
  LayoutTotalsColumns(page, &style, totals, totalsExtents, itemExtents, rows.kinds);
  int bottomFieldsHeight = 0;
  MeasureBottomCustomFields(page, settings, invoice, margins, &bottomFieldsHeight, &style);
  const int totalsHeight = MeasureItemTableHeight(page, totals, totalsExtents, &style, smallFont);

  const int pad = page.Inches(0.09);
  const int footerGap = page.Inches(BorderGap(style.GetInt("FooterBorderStyle", 0)));
  const bool remittance = settings.GetBool("RemittanceSlip", false) && !margins.small;
  LReportTable slip(&profile, RemittanceColumns(), false, false);
  int slipReserve = 0;
  if (remittance) {
    BuildRemittanceStub(slip, invoice, settings, options, profile);
    int zero = 0;
    // A run for the height alone, starting from a throwaway y of 0; pad is added for the space put
    // above the slip when it is drawn.
    slipReserve = DrawRemittanceSlip(page, &zero, margins, slip, 0, style, true) + pad;
  }
  // Everything that follows the totals, passed to both tables as their footer reserve. For
  // example, heights of 40, 30, 0 and 20 with a gap of 10 and no slip reserve 100.
  const int reserved =
      footerHeight + notesTextHeight + notesFieldHeight + bottomFieldsHeight + footerGap + slipReserve;
  const int bottomLimit = margins.small ? page.PageHeight() : margins.bottom;

  y = rowTop;
  uint64_t pageCounter = 1;
  DrawItemTable(page, items, &y, margins, itemExtents, &pageCounter, totalsHeight, reserved, true, &style, smallFont);
  DrawItemTable(page, totals, &y, margins, totalsExtents, &pageCounter, totalsHeight, reserved, false, &style, false);
  DrawNotesFooter(profile, page, items, &y, margins, kMiscInvoice, invoice, &pageCounter, true, true, true, &style);
  DrawBottomCustomFields(page, items, &y, margins, settings, invoice, &pageCounter, &style);

  const int limit = bottomLimit - footerGap;
  if (remittance) {
    // A slip that does not fit above the footer border goes to the top of a new page.
    if (DrawRemittanceSlip(page, &y, margins, slip, pageCounter, style, true) > limit - y) {
      BreakPage(page, items, &pageCounter, margins, &style);
      y = margins.top;
    } else {
      y += pad;
    }
    DrawRemittanceSlip(page, &y, margins, slip, pageCounter, style, false);
  }
  // Blocks may run over limit by up to pad before a new page is needed. With bottomLimit 1000,
  // footerGap 20 and pad 9, limit is 980 and footerY 989: a y of 985 stays on the page, 990
  // breaks.
  const int footerY = limit + pad;
  if (y > footerY) {
    BreakPage(page, items, &pageCounter, margins, &style);
    y = margins.small ? 0 : margins.top;
  }
  EndDocumentPage(page, items, &pageCounter, margins, style, footerY);
  return found;
}

}  // namespace

// LLayoutPage is built from either device type, so the entry points differ only in the device they
// accept.
bool DrawInvoicePage(LCanvasPageDevice* device, const DocumentJob& job) { return ComposeInvoice(device, job); }
bool DrawInvoicePages(LPdfPaintDevice* device, const DocumentJob& job) { return ComposeInvoice(device, job); }
bool DrawInvoiceSamplePage(LCanvasPageDevice* device, const DocumentJob& job) { return ComposeInvoice(device, job); }
