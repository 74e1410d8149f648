// The credit note, sales order, packing slip, quote and purchase order page composers, and the
// PDF file of every kind the page layout composes from a document job.

#include "layout/document_pages.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_records.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "foundation/store/record_file.h"
#include "layout/document_details.h"
#include "layout/document_head.h"
#include "layout/header_blocks.h"
#include "layout/invoice_blocks.h"
#include "layout/invoice_page.h"
#include "layout/item_table.h"
#include "layout/page_numbers.h"
#include "layout/receipt_page.h"
#include "layout/text_block_grid.h"
#include "output/company_data.h"
#include "output/print_data.h"

namespace {

enum class Kind { kCreditNote, kSalesOrder, kPackingSlip, kQuote, kPurchaseOrder };

// A packing slip lists what is in the parcel and nothing of what it costs.
constexpr int kPackingSlipColumns[] = {kItemColumnItemCode, kItemColumnDescription, kItemColumnQuantity,
                                       kItemColumnEnd};

// Loads the document into an unbound record, so that nothing worked out while drawing is saved.
template <typename Record>
bool LoadDocument(LProfile& profile, const char* number, Record& document) {
  Record found;
  bool ok = false;
  if (!*number) return false;
  if constexpr (std::is_same_v<Record, LCreditNoteRecord>) {
    ok = FindCreditNoteByNumber(&profile, &found, number);
  } else if constexpr (std::is_same_v<Record, LInvoiceRecord>) {
    ok = FindInvoiceByNumber(&profile, &found, number);
  } else if constexpr (std::is_same_v<Record, LQuoteRecord>) {
    ok = FindQuoteByNumber(&profile, &found, number);
  } else if constexpr (std::is_same_v<Record, LPurchaseOrderRecord>) {
    ok = FindPurchaseOrder(profile, found, number);
  } else {
    ok = FindOrderByNumber(&profile, &found, number);
  }
  if (!ok) return false;
  document.SetKeys(found.Key(), found.FileKey());
  document.CopyFields(found);
  return true;
}

// The kind's Misc record, default title and items caption.
struct KindTexts {
  const char* settingsKey;
  const char* title;
  const char* caption;
};
KindTexts TextsOf(Kind kind) {
  switch (kind) {
    case Kind::kCreditNote: return {kMiscCreditNote, "Credit Note", nullptr};
    case Kind::kPackingSlip: return {kMiscPackingSlip, "Packing Slip", "Invoice #%s,"};
    case Kind::kQuote: return {kMiscQuote, "Quote", "Quote #%s,"};
    case Kind::kPurchaseOrder: return {kMiscPOrder, "Order", "Order #%s,"};
    case Kind::kSalesOrder: break;
  }
  return {kMiscOrder, "Order", "Order #%s,"};
}

// The folder of the kind's drafts, or null.
const char* DraftFolder(const LProfile& profile, Kind kind) {
  switch (kind) {
    case Kind::kCreditNote: return profile.m_draftCreditNotes ? profile.m_draftCreditNotes->Folder() : nullptr;
    case Kind::kSalesOrder: return profile.m_draftOrders ? profile.m_draftOrders->Folder() : nullptr;
    case Kind::kPackingSlip: return profile.m_draftInvoices ? profile.m_draftInvoices->Folder() : nullptr;
    case Kind::kQuote: return profile.m_draftQuotes ? profile.m_draftQuotes->Folder() : nullptr;
    case Kind::kPurchaseOrder: return profile.m_draftPOrders ? profile.m_draftPOrders->Folder() : nullptr;
  }
  return nullptr;
}

template <typename Record>
bool ComposeDocument(LLayoutPage page, const DocumentJob& job, Kind kind) {
  if (!job.business || !job.business->IsOpen()) return false;
  LProfile& profile = *job.business;
  const bool credit = kind == Kind::kCreditNote;
  const bool slip = kind == Kind::kPackingSlip;
  const bool purchase = kind == Kind::kPurchaseOrder;
  const KindTexts texts = TextsOf(kind);
  const char* settingsKey = texts.settingsKey;
  DocumentPageStart start;
  // A packing slip's margins keep no room for the page border's inset.
  OpenDocumentPage(page, profile, settingsKey, texts.title, GetDocumentPageType(job), nullptr,
                   slip ? LPageInset::kNone : LPageInset::kStyleBorder, LPageMargins::kNormal, &start);
  const LDataRecord& options = start.options;
  const LDataRecord& invoiceSettings = start.invoiceSettings;
  const LDataRecord& settings = start.settings;
  LTemplateRecord& style = start.style;
  DocumentPageMargins& margins = start.margins;
  const TextBlockGrid& grid = start.grid;
  const int cellWidth = start.cellWidth;
  const char* title = start.title.c_str();

  Record document;
  const bool found = LoadDocument<Record>(profile, job.number, document);
  DrawDocumentPageHead(page, &start);
  int y = start.y;

  const char* drafts = DraftFolder(profile, kind);
  const bool isDraft = drafts && *document.Key() && LRecordExists(drafts, document.Key());

  // The addresses: a credit note has its customer block only, without a caption; an order and a
  // packing slip have bill-to and ship-to blocks of one height, the packing slip's ship-to always
  // the invoice's shipping address and its bill-to with the customer's additional information.
  // A purchase order's party block is its supplier under the fixed caption "To:".
  LShortString billCaption, shipCaption, customer;
  if (!credit && !invoiceSettings.GetBool("HideBillShipLabels", false)) {
    if (purchase) {
      billCaption = "To:";
    } else {
      invoiceSettings.GetString("BillingAddressTitle", "Bill To:", billCaption);
    }
    invoiceSettings.GetString("ShippingAddressTitle", "Ship To:", shipCaption);
  }
  document.GetString(purchase ? "Supplier" : "Customer", "", customer);
  LLongString address, shipAddress, additional;
  document.GetLongString("Address", "", address);
  if (!credit) document.GetLongString("ShippingAddress", "", shipAddress);
  if (slip) ReadCustomerAdditionalInfo(profile, customer, additional);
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
  const AddressDrawer drawShip = [&](int x, int* by, int width) {
    DrawAddressHeader(page, shipCaption, "", shipAddress, "", style, &x, by, width, addrHeight, false);
  };
  DocumentHeadBlocks own;
  own.details = [&](int x, int* by, int width) {
    if constexpr (std::is_same_v<Record, LCreditNoteRecord>) {
      DrawCreditNoteDetails(page, document, options, settings, invoiceSettings, style, isDraft, x, by, width);
    } else if constexpr (std::is_same_v<Record, LInvoiceRecord>) {
      DrawPackingSlipDetails(page, document, options, invoiceSettings, style, isDraft, x, by, width);
    } else if constexpr (std::is_same_v<Record, LQuoteRecord>) {
      DrawQuoteDetails(page, document, options, settings, invoiceSettings, style, isDraft, x, by, width);
    } else if constexpr (std::is_same_v<Record, LPurchaseOrderRecord>) {
      DrawPurchaseOrderDetails(page, document, options, settings, style, isDraft, x, by, width);
    } else {
      DrawSalesOrderDetails(page, document, options, settings, invoiceSettings, style, isDraft, x, by, width);
    }
  };
  own.bill = [&](int x, int* by, int width) {
    DrawAddressHeader(page, billCaption, customer, address, additional, style, &x, by, width, addrHeight, false);
  };
  own.ship = credit ? nullptr : &drawShip;
  // A packing slip's placed addresses move down by the title drawn in the grid.
  own.drop = slip ? LPlacedAddressDrop::kGridTitle : LPlacedAddressDrop::kNone;
  const CompanyBlocks blocks = ReadCompanyBlocks(page, style, options, invoiceSettings, start.company, title, job.envelope);
  const int rowTop = DrawDocumentHeadGrid(page, start, blocks, y, own);

  // The item and totals tables: tax columns by the options alone, columns laid out in the default
  // body style.
  const int tableInset = page.Inches(style.GetDoubleOr("TablePadding", 0));
  const char* caption = texts.caption;
  const LItemRowsShape code = invoiceSettings.GetBool("ShowItemCode", true) ? kLItemRowsItemCode : kLItemRowsPlain;
  DocumentItemRows rows(page, profile, document, code | kLItemRowsTaxColumns, options, caption, job.number, style,
                        slip ? kPackingSlipColumns : nullptr);
  LReportTable& items = rows.table;
  int footerHeight = 0, notesTextHeight = 0, notesFieldHeight = 0;
  MeasureNotesFooter(profile, page, settingsKey, document, margins, &footerHeight, &notesTextHeight,
                     &notesFieldHeight, &style);
  LReportTable totals(&profile, TotalsColumns(false), true, true);
  totals.DocumentTable = true;
  if (!slip) AddDocumentTotalRows(totals, document, profile);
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
    DrawNotesFooter(profile, page, items, &y, margins, settingsKey, blank, &pageCounter, true, true, false, &style);
  } else {
    DrawItemTable(page, totals, &y, margins, totalsExtents, &pageCounter, totalsHeight, reserved, false, &style, false);
    DrawNotesFooter(profile, page, items, &y, margins, settingsKey, document, &pageCounter, true, true, false, &style);
  }
  // The footer border stands above the bottom margin whatever the footer padding.
  const int footerY = start.unpaddedBottom + page.Inches(0.09) - footerGap;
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

bool WritePdf(const DocumentJob& job, const char* path, const char* kind,
              bool (*draw)(LPdfPaintDevice*, const DocumentJob&)) {
  if (!job.business || !job.business->IsOpen()) return false;
  LPdfPaintDevice device(path, GetDocumentPageType(job));
  return FinishPdfFile(device, DocumentPdfTitle(kind, job.number.c_str()), [&](LPdfPaintDevice* pdf) { return draw(pdf, job); });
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

bool DrawQuotePage(LCanvasPageDevice* device, const DocumentJob& job) {
  return ComposeDocument<LQuoteRecord>(device, job, Kind::kQuote);
}
bool DrawQuotePages(LPdfPaintDevice* device, const DocumentJob& job) {
  return ComposeDocument<LQuoteRecord>(device, job, Kind::kQuote);
}
bool DrawPurchaseOrderPage(LCanvasPageDevice* device, const DocumentJob& job) {
  return ComposeDocument<LPurchaseOrderRecord>(device, job, Kind::kPurchaseOrder);
}
bool DrawPurchaseOrderPages(LPdfPaintDevice* device, const DocumentJob& job) {
  return ComposeDocument<LPurchaseOrderRecord>(device, job, Kind::kPurchaseOrder);
}

bool WriteDocumentPdfFile(LDocumentOutputKind kind, const DocumentJob& job, const char* path) {
  switch (kind) {
    case LDocumentOutputKind::kInvoice: return WritePdf(job, path, "Invoice", DrawInvoicePages);
    case LDocumentOutputKind::kReceipt: return WritePdf(job, path, "Receipt", DrawReceiptPages);
    case LDocumentOutputKind::kCreditNote: return WritePdf(job, path, "Credit Note", DrawCreditNotePages);
    case LDocumentOutputKind::kSalesOrder: return WritePdf(job, path, "Order", DrawSalesOrderPages);
    case LDocumentOutputKind::kPackingSlip: return WritePdf(job, path, "Packing Slip", DrawPackingSlipPages);
    case LDocumentOutputKind::kQuote: return WritePdf(job, path, "Quote", DrawQuotePages);
    case LDocumentOutputKind::kPurchaseOrder: return WritePdf(job, path, "Purchase Order", DrawPurchaseOrderPages);
    default: return false;
  }
}
