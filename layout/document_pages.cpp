// The credit note and sales order page composers.

#include "layout/document_pages.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "foundation/store/record_file.h"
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

enum class Kind { kCreditNote, kSalesOrder, kPackingSlip };

// A packing slip lists what is in the parcel and nothing of what it costs.
constexpr int kPackingSlipColumns[] = {kItemColumnItemCode, kItemColumnDescription, kItemColumnQuantity,
                                       kItemColumnEnd};

// Loads the document into an unbound record, so that nothing worked out while drawing is saved.
template <typename Record>
bool LoadDocument(LProfile& business, const char* number, Record& document, bool (*find)(LProfile*, Record*, const char*)) {
  Record found;
  if (!*number || !find(&business, &found, number)) return false;
  document.SetKeys(found.Key(), found.FileKey());
  document.CopyFields(found);
  return true;
}

template <typename Record>
bool ComposeDocument(LLayoutPage page, const DocumentJob& job, Kind kind) {
  if (!job.business || !job.business->IsOpen()) return false;
  LProfile& business = *job.business;
  const bool credit = kind == Kind::kCreditNote;
  const bool slip = kind == Kind::kPackingSlip;
  const char* settingsKey = credit ? kMiscCreditNote : slip ? kMiscPackingSlip : kMiscOrder;
  page.BeginPage();
  SetStrokeColor(page, LRGBColor());

  LDataRecord options, invoiceSettings, settings;
  LReadMiscRecord(*business.m_dataStore, kMiscOptions, options);
  LReadMiscRecord(*business.m_dataStore, kMiscInvoice, invoiceSettings);
  LReadMiscRecord(*business.m_dataStore, settingsKey, settings);
  LTemplateRecord style;
  LoadDocumentStyle(business, nullptr, GetDocumentPageType(job), &style);
  DrawTemplateImages(style, 1, page);
  LShortString miscFolder;
  LDataRecord company;
  LoadCompanyRecord(business, miscFolder, company);
  DocumentPageMargins margins;
  // A packing slip's margins keep no room for the page border's inset.
  ComputePageMargins(&margins, options, page, false, slip ? nullptr : &style);
  const int unpaddedBottom = margins.bottom;

  Record document;
  bool found = false;
  if constexpr (std::is_same_v<Record, LCreditNoteRecord>) {
    found = LoadDocument<LCreditNoteRecord>(business, job.number, document, FindCreditNoteByNumber);
  } else if constexpr (std::is_same_v<Record, LInvoiceRecord>) {
    found = LoadDocument<LInvoiceRecord>(business, job.number, document, FindInvoiceByNumber);
  } else {
    found = LoadDocument<LOrderRecord>(business, job.number, document, FindOrderByNumber);
  }
  LShortString title;
  settings.GetString("Title", credit ? "Credit Note" : slip ? "Packing Slip" : "Order", title);
  margins.bottom -= page.Inches(style.GetDoubleOr("FooterPadding", 0));
  int y = margins.top + page.Inches(style.GetDoubleOr("HeaderPadding", 0));
  TextBlockGrid grid;
  ReadTextBlockGrid(style, &grid);
  const int cellWidth = GridCellWidth(margins);
  DrawPageBorder(page, margins.side, margins.top, margins.contentWidth, margins.contentHeight, style);
  DrawDocumentHeaderBorder(page, margins, style, grid, title, cellWidth, &y);

  const char* drafts = nullptr;
  if (credit && business.m_draftCreditNotes) drafts = business.m_draftCreditNotes->Folder();
  if (kind == Kind::kSalesOrder && business.m_draftOrders) drafts = business.m_draftOrders->Folder();
  if (slip && business.m_draftInvoices) drafts = business.m_draftInvoices->Folder();
  const bool isDraft = drafts && *document.Key() && LRecordExists(drafts, document.Key());

  // The addresses: a credit note has its customer block only, without a caption; an order and a
  // packing slip have bill-to and ship-to blocks of one height, the packing slip's ship-to always
  // the invoice's shipping address and its bill-to with the customer's additional information.
  LShortString billCaption, shipCaption, customer;
  if (!credit && !invoiceSettings.GetBool("HideBillShipLabels", false)) {
    invoiceSettings.GetString("BillingAddressTitle", "Bill To:", billCaption);
    invoiceSettings.GetString("ShippingAddressTitle", "Ship To:", shipCaption);
  }
  document.GetString("Customer", "", customer);
  LLongString address, shipAddress, additional;
  document.GetLongString("Address", "", address);
  if (!credit) document.GetLongString("ShippingAddress", "", shipAddress);
  if (slip) ReadCustomerAdditionalInfo(business, customer, additional);
  int addrHeight = 0;
  const bool billInRow = grid.kinds[3][0] == kTextBlockBillTo || grid.kinds[3][2] == kTextBlockBillTo;
  const bool shipInRow = grid.kinds[3][0] == kTextBlockShipTo || grid.kinds[3][2] == kTextBlockShipTo;
  int mx = 0, my = 0;
  if (billInRow) {
    addrHeight = DrawAddressHeader(page, billCaption, customer, address, additional, style, &mx, &my, cellWidth, 0, true);
  }
  if (!credit && shipInRow) {
    addrHeight = DrawAddressHeader(page, shipCaption, "", shipAddress, "", style, &mx, &my, cellWidth, addrHeight, true);
  }
  auto drawBill = [&](int x, int* by, int width) {
    DrawAddressHeader(page, billCaption, customer, address, additional, style, &x, by, width, addrHeight, false);
  };
  auto drawShip = [&](int x, int* by, int width) {
    DrawAddressHeader(page, shipCaption, "", shipAddress, "", style, &x, by, width, addrHeight, false);
  };

  const bool addressPositioned = options.GetBool("AddressPositioningEnabled", false);
  const CompanyBlocks blocks = ReadCompanyBlocks(page, style, options, invoiceSettings, company, title, job.envelope);
  int rowBottom = y;
  int titleHeight = 0;
  int rowTop = DrawTextBlockGrid(page, margins, style, grid, [&](int blockKind, int x, int* by, int width) {
    const int top = *by;
    if (DrawCommonGridBlock(page, style, blocks, blockKind, x, by, width)) {
      if (blockKind == kTextBlockTitle) titleHeight = *by - top;
      return;
    }
    if (blockKind == kTextBlockDetails) {
      if constexpr (std::is_same_v<Record, LCreditNoteRecord>) {
        DrawCreditNoteDetails(page, document, options, settings, invoiceSettings, style, isDraft, x, by, width);
      } else if constexpr (std::is_same_v<Record, LInvoiceRecord>) {
        DrawPackingSlipDetails(page, document, options, invoiceSettings, style, isDraft, x, by, width);
      } else {
        DrawSalesOrderDetails(page, document, options, settings, invoiceSettings, style, isDraft, x, by, width);
      }
    } else if (blockKind == kTextBlockBillTo && !addressPositioned) {
      drawBill(x, by, width);
    } else if (blockKind == kTextBlockShipTo && !credit && !addressPositioned) {
      drawShip(x, by, width);
    }
  }, y, &rowBottom);
  DrawPositionedCompanyInfo(page, blocks, style, options, cellWidth);
  if (addressPositioned) {
    const AddressDrawer ship = drawShip;
    // A packing slip's placed addresses move down by the title drawn in the grid.
    rowTop = DrawPositionedAddresses(page, options, cellWidth, rowBottom, drawBill, credit ? nullptr : &ship,
                                     slip ? titleHeight : 0);
  }

  // The item and totals tables: tax columns by the options alone, columns laid out in the default
  // body style.
  const int tableInset = page.Inches(style.GetDoubleOr("TablePadding", 0));
  const char* caption = credit ? nullptr : slip ? "Invoice #%s," : "Order #%s,";
  DocumentItemRows rows(page, business, document, invoiceSettings.GetBool("ShowItemCode", true), true, options,
                        caption, job.number, style, slip ? kPackingSlipColumns : nullptr);
  LReportTable& items = rows.table;
  int footerHeight = 0, notesTextHeight = 0, notesFieldHeight = 0;
  MeasureNotesFooter(business, page, settingsKey, document, margins, &footerHeight, &notesTextHeight,
                     &notesFieldHeight, &style);
  LReportTable totals(&business, TotalsColumns(false), true, true);
  totals.DocumentTable = true;
  if (!slip) AddDocumentTotalRows(totals, document, business);
  LColumnExtent itemExtents[kMaxColumnExtents];
  LColumnExtent totalsExtents[2];
  LayoutItemColumns(page, items, margins.side + tableInset, margins.side + tableInset, itemExtents, nullptr, false);
  LayoutTotalsColumns(page, &style, totals, totalsExtents, itemExtents, rows.kinds);
  const int footerGap = page.Inches(BorderGap(style.GetInt("FooterBorderStyle", 0)));
  const int reserved = footerHeight + notesTextHeight + notesFieldHeight + footerGap;
  // Without a totals table the bottom blocks are kept free below the rows of every page.
  const int totalsHeight = slip ? reserved : MeasureItemTableHeight(page, totals, totalsExtents, &style, rows.smallFont);

  y = rowTop;
  uint64_t pageCounter = 1;
  DrawItemTable(page, items, &y, margins, itemExtents, &pageCounter, totalsHeight, slip ? 0 : reserved, true, &style,
                rows.smallFont);
  if (slip) {
    // The notes text and footer of the packing slip without the invoice's own notes: they are drawn
    // for a copy in memory that holds only the invoice's number and customer, which the
    // placeholders take; nothing is stored or numbered for it.
    LInvoiceRecord blank;
    blank.SetKeys(job.number, job.number);
    blank.SetString("Customer", customer);
    DrawNotesFooter(business, page, items, &y, margins, settingsKey, blank, &pageCounter, true, true, false, &style);
  } else {
    DrawItemTable(page, totals, &y, margins, totalsExtents, &pageCounter, totalsHeight, reserved, false, &style, false);
    DrawNotesFooter(business, page, items, &y, margins, settingsKey, document, &pageCounter, true, true, false, &style);
  }
  // The footer border stands above the bottom margin whatever the footer padding.
  const int footerY = unpaddedBottom + page.Inches(0.09) - footerGap;
  if (y > footerY) {
    BreakPage(page, items, &pageCounter, margins, &style);
    y = margins.top;
  }
  DrawHeaderFooterBorder(page, margins.side, footerY, margins.contentWidth, false, style);
  if (pageCounter == 1) pageCounter = 0;
  // The packing slip's last page draws its page border again with its caption.
  DrawPageNumber(page, items, &pageCounter, margins, slip ? &style : nullptr);
  DrawTemplateImages(style, 2, page);
  page.EndPage(&style);
  return found;
}

bool WritePdf(const DocumentJob& job, const char* path, bool (*draw)(LPdfPaintDevice*, const DocumentJob&)) {
  if (!job.business || !job.business->IsOpen()) return false;
  LPdfPaintDevice device(path, GetDocumentPageType(job));
  return FinishPdfFile(device, [&](LPdfPaintDevice* pdf) { return draw(pdf, job); });
}

}  // namespace

bool DrawCreditNotePage(LCanvasPageDevice* device, const DocumentJob& job) {
  return ComposeDocument<LCreditNoteRecord>(device, job, Kind::kCreditNote);
}
bool DrawCreditNotePages(LPdfPaintDevice* device, const DocumentJob& job) {
  return ComposeDocument<LCreditNoteRecord>(device, job, Kind::kCreditNote);
}
bool DrawSalesOrderPage(LCanvasPageDevice* device, const DocumentJob& job) {
  return ComposeDocument<LOrderRecord>(device, job, Kind::kSalesOrder);
}
bool DrawSalesOrderPages(LPdfPaintDevice* device, const DocumentJob& job) {
  return ComposeDocument<LOrderRecord>(device, job, Kind::kSalesOrder);
}

bool DrawPackingSlipPage(LCanvasPageDevice* device, const DocumentJob& job) {
  return ComposeDocument<LInvoiceRecord>(device, job, Kind::kPackingSlip);
}
bool DrawPackingSlipPages(LPdfPaintDevice* device, const DocumentJob& job) {
  return ComposeDocument<LInvoiceRecord>(device, job, Kind::kPackingSlip);
}

bool WriteCreditNotePdfFile(const DocumentJob& job, const char* path) { return WritePdf(job, path, DrawCreditNotePages); }
bool WriteSalesOrderPdfFile(const DocumentJob& job, const char* path) { return WritePdf(job, path, DrawSalesOrderPages); }
bool WritePackingSlipPdfFile(const DocumentJob& job, const char* path) {
  return WritePdf(job, path, DrawPackingSlipPages);
}
