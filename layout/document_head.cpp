// The shared head of sales document pages.

#include "layout/document_head.h"

#include <algorithm>
#include <cstdio>

#include "business/context/profile.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"

#include "layout/header_blocks.h"
#include "layout/page_numbers.h"
#include "business/context/settings_records.h"
#include "output/company_data.h"

namespace {

// Inches an inline header border is raised from the middle of the title, by style 1..8.
double InlineRaise(int style) {
  // Entry style - 1 belongs to a style, so style 4 reads raises[3], 0.13.
  static const double raises[8] = {0.03, 0.03, 0.13, 0.13, 0.13, 0.105, 0.105, 0.205};
  // The caller subtracts this value from a y that grows downwards, so the negative fallback puts
  // the border 0.045 inch below the title's middle.
  return style >= 1 && style <= 8 ? raises[style - 1] : -0.045;
}

}  // namespace

double BorderGap(int style) {
  static const double gaps[8] = {0.15, 0.15, 0.35, 0.35, 0.35, 0.3, 0.3, 0.5};
  // The range is tested before the array is read. Style 0, which callers get when the style names
  // none, takes no gap.
  return style >= 1 && style <= 8 ? gaps[style - 1] : 0;
}

void OpenDocumentPage(LLayoutPage page, LProfile& profile, const char* settingsKey, const char* defaultTitle,
                      int pageType, const char* templateName, LPageInset inset, LPageMargins margins,
                      DocumentPageStart* start, LPageDress dress) {
  const bool plain = dress == LPageDress::kPlain;
  page.BeginPage();
  SetStrokeColor(page, LRGBColor());
  if (profile.m_dataStore) {
    LReadMiscRecord(profile, kMiscOptions, start->options);
    LReadMiscRecord(profile, kMiscInvoice, start->invoiceSettings);
    LReadMiscRecord(profile, settingsKey, start->settings);
  }
  // The style has to be loaded before the steps below, since the images, margins, paddings and
  // grid are all read from it.
  LoadDocumentStyle(profile, templateName, pageType, &start->style);
  // Layer 1 goes down before any other content, so borders and text drawn later lie over it.
  if (!plain) DrawTemplateImages(start->style, 1, page);
  LoadCompanyRecord(profile, start->miscFolder, start->company);
  ComputePageMargins(&start->margins, start->options, page, margins == LPageMargins::kSmall,
                     inset == LPageInset::kStyleBorder ? &start->style : nullptr);
  // Copied before FooterPadding is taken off: with a bottom of 1000 and a padding of 50,
  // margins.bottom becomes 950 while this stays 1000 for placing the footer border.
  start->unpaddedBottom = start->margins.bottom;
  start->y = start->margins.top;
  // Only the bottom and the starting y move. margins.top and contentHeight keep their computed
  // values, so the page border ignores the paddings and a page continued from margins.top gets no
  // HeaderPadding.
  if (!plain) {
    start->margins.bottom -= page.Inches(start->style.GetDoubleOr("FooterPadding", 0));
    start->y += page.Inches(start->style.GetDoubleOr("HeaderPadding", 0));
  }
  ReadTextBlockGrid(start->style, &start->grid);
  start->cellWidth = GridCellWidth(start->margins);
  start->settings.GetString("Title", defaultTitle, start->title);
}

// Needs a start already filled by OpenDocumentPage. With small margins it leaves start->y where it
// was.
void DrawDocumentPageHead(LLayoutPage page, DocumentPageStart* start) {
  const DocumentPageMargins& m = start->margins;
  DrawPageBorder(page, m.side, m.top, m.contentWidth, m.contentHeight, start->style);
  if (m.small) return;
  DrawDocumentHeaderBorder(page, m, start->style, start->grid, start->title, start->cellWidth, &start->y);
}

void DrawDocumentHeaderBorder(LLayoutPage page, const DocumentPageMargins& margins, const LTemplateRecord& style,
                              const TextBlockGrid& grid, const char* title, int cellWidth, int* y) {
  const int headerStyle = style.GetInt("HeaderBorderStyle", 0);
  if (style.GetBool("HeaderBorderStyleInline", false) && grid.RowHolds(0, kTextBlockTitle)) {
    // The title call moves these copies and not *y, because the grid later draws the title itself
    // from the same y.
    int tx = margins.side;
    int ty = *y;
    int titleHeight = DrawTitleHeader(page, style, title, &tx, &ty, cellWidth, true);
    // At 100 units an inch, *y = 200, a title 40 high and style 3 give 200 + 20 - 13 = 207.
    DrawHeaderFooterBorder(page, margins.side, *y + titleHeight / 2 - page.Inches(InlineRaise(headerStyle)),
                           margins.contentWidth, true, style);
  } else {
    DrawHeaderFooterBorder(page, margins.side, *y, margins.contentWidth, true, style);
    *y += page.Inches(BorderGap(headerStyle));
  }
}

CompanyPlacement ReadCompanyPlacement(LLayoutPage page, const LTemplateRecord& style, const LDataRecord& options) {
  CompanyPlacement placement;
  // One non-zero coordinate is enough. With Left 0 and Top 1.5 the block counts as placed, and its
  // left is then 0, not the options' margin.
  placement.placed = page.Inches(style.GetDoubleOr("CompanyInfoLeft", 0)) != 0 ||
                     page.Inches(style.GetDoubleOr("CompanyInfoTop", 0)) != 0;
  placement.positioned = options.GetBool("CompanyInfoPositioningEnabled", false);
  return placement;
}

CompanyBlocks ReadCompanyBlocks(LLayoutPage page, const LTemplateRecord& style, const LDataRecord& options,
                                const LDataRecord& invoiceSettings, LDataRecord& company, const char* title,
                                bool envelope) {
  // The result refers to company and title without owning them, so both must outlive it. The
  // values follow the member order of CompanyBlocks.
  return CompanyBlocks{ReadCompanyPlacement(page, style, options), company, title,
                       invoiceSettings.GetDoubleOr("LogoHeight", 0.75), envelope,
                       style.GetBool("CompanyInfoIncludesLogo", true)};
}

void DrawPositionedCompanyInfo(LLayoutPage page, const CompanyBlocks& blocks, const LTemplateRecord& style,
                               const LDataRecord& options, int cellWidth) {
  const CompanyPlacement& placement = blocks.placement;
  if (placement.InGrid()) return;
  // The style's position wins over the one in the options when both are present.
  int cx = placement.placed ? page.Inches(style.GetDoubleOr("CompanyInfoLeft", 0))
                            : page.Inches(options.GetDoubleOr("CompanyInfoMarginLeft", 0.75));
  int cy = placement.placed ? page.Inches(style.GetDoubleOr("CompanyInfoTop", 0))
                            : page.Inches(options.GetDoubleOr("CompanyInfoMarginTop", 0.75));
  // Only x is corrected by the page's offset; cy is used as read.
  cx -= page.OffsetX();
  int width = page.Inches(style.GetDoubleOr("CompanyInfoWidth", 0));
  if (width == 0) width = cellWidth;
  // Any width above one cell becomes one and a half cells, whatever was asked: for a cell of 300,
  // both 320 and 900 give 450.
  if (width > cellWidth) width = static_cast<int>(cellWidth * 1.5);
  DrawCompanyInfo(page, blocks.company, style, &cx, &cy, width, blocks.logoHeight, blocks.envelope,
                  blocks.includesLogo);
}

// x is a copy, so a block can shift it without affecting the caller, while *y carries the block's
// end back.
bool DrawCommonGridBlock(LLayoutPage page, const LTemplateRecord& style, const CompanyBlocks& blocks, int kind, int x,
                         int* y, int width) {
  switch (kind) {
    case kTextBlockTitle:
      DrawTitleHeader(page, style, blocks.title, &x, y, width, false);
      return true;
    case kTextBlockCompanyInfo:
      if (blocks.placement.InGrid()) {
        DrawCompanyInfo(page, blocks.company, style, &x, y, width, blocks.logoHeight, blocks.envelope,
                        blocks.includesLogo);
      }
      return true;
    case kTextBlockLogo:
      // This tests positioned alone: a position given by the style takes the company information
      // out of the grid but leaves the logo cell drawn.
      if (!blocks.placement.positioned) DrawCompanyLogo(page, blocks.company, &x, y, width, true, blocks.logoHeight);
      return true;
    default:
      return false;
  }
}

int DrawPositionedAddresses(LLayoutPage page, const LDataRecord& options, int cellWidth, int rowBottom,
                            const AddressDrawer& drawBill, const AddressDrawer* drawShip, int drop) {
  int by = page.Inches(options.GetDoubleOr("CustomerAddressMarginTop", 2.25)) + drop;
  drawBill(page.Inches(options.GetDoubleOr("CustomerAddressMarginLeft", 1.0)) - page.OffsetX(), &by, cellWidth);
  // The drawer has moved by to the end of its block. With rowBottom 300, a bill-to ending at 340
  // and a ship-to ending at 320, the result is 340 plus 0.1 inch.
  rowBottom = std::max(rowBottom, by);
  if (drawShip) {
    int sy = page.Inches(options.GetDoubleOr("CustomerShippingMarginTop", 2.25)) + drop;
    (*drawShip)(page.Inches(options.GetDoubleOr("CustomerShippingMarginLeft", 5.5)) - page.OffsetX(), &sy, cellWidth);
    rowBottom = std::max(rowBottom, sy);
  }
  return rowBottom + page.Inches(0.1);
}

int DrawDocumentHeadGrid(LLayoutPage page, const DocumentPageStart& start, const CompanyBlocks& blocks, int y,
                         const DocumentHeadBlocks& own) {
  const bool addressPositioned = start.options.GetBool("AddressPositioningEnabled", false);
  int rowBottom = y;
  // Filled by the draw callback while the grid runs, and still 0 if the grid holds no title.
  int titleHeight = 0;
  const auto draw = [&](int kind, int x, int* by, int width) {
    // Saved first because drawing moves *by; the difference is the title's height.
    const int top = *by;
    if (DrawCommonGridBlock(page, start.style, blocks, kind, x, by, width)) {
      if (kind == kTextBlockTitle) titleHeight = *by - top;
      return;
    }
    // A kind that matches no branch, or an address that is positioned elsewhere, draws nothing and
    // leaves *by alone.
    if (kind == kTextBlockDetails) {
      own.details(x, by, width);
    } else if (kind == kTextBlockBillTo && !addressPositioned) {
      own.bill(x, by, width);
    } else if (kind == kTextBlockShipTo && own.ship && !addressPositioned) {
      (*own.ship)(x, by, width);
    }
  };
  // Must run before the positioned addresses, which need the rowBottom and titleHeight it
  // produces.
  const int rowTop = DrawTextBlockGrid(page, start.margins, start.style, start.grid, draw, y, &rowBottom);
  // The company information drawn here does not change rowTop or rowBottom, so it never pushes the
  // item table down.
  DrawPositionedCompanyInfo(page, blocks, start.style, start.options, start.cellWidth);
  if (!addressPositioned) return rowTop;
  return DrawPositionedAddresses(page, start.options, start.cellWidth, rowBottom,
                                 own.placedBill ? *own.placedBill : own.bill, own.ship,
                                 own.drop == LPlacedAddressDrop::kGridTitle ? titleHeight : 0);
}

void ReadCustomerAdditionalInfo(const LProfile& profile, const char* customer, LLongString& additional) {
  // Cleared first, so an early return or a failed read cannot leave a previous customer's text
  // behind.
  additional.Assign("");
  if (!*customer || !profile.m_customers) return;
  LDataRecord record;
  if (LDataRecord::ReadFile(profile.m_customers->Folder(), customer, &record)) {
    record.GetLongString("AdditionalInfo", "", additional);
  }
}

DocumentItemRows::DocumentItemRows(LLayoutPage page, LProfile& profile, const LDocumentRecord& document,
                                   LItemRowsShape shape, const LDataRecord& options, const char* captionFormat,
                                   const char* number, const LTemplateRecord& style, const int* fixedKinds) {
  const bool showItemCode = (shape & kLItemRowsItemCode) != 0;
  const bool taxColumns = (shape & kLItemRowsTaxColumns) != 0;
  const bool narrow = (shape & kLItemRowsNarrow) != 0;
  int count = 0;
  if (fixedKinds) {
    // Stops one short of the array's size to leave room for the end marker, which count does not
    // include: three fixed columns give count 3.
    while (count < kMaxItemColumns - 1 && fixedKinds[count] != kItemColumnEnd) {
      kinds[count] = fixedKinds[count];
      ++count;
    }
    kinds[count] = kItemColumnEnd;
  } else {
    // DisplayTaxRateColumn governs both the percentage and the name; the tax amount has its own
    // option and does not depend on it.
    const bool rateColumn = taxColumns && options.GetBool("DisplayTaxRateColumn", false);
    count = BuildItemColumnList(kinds, showItemCode && !narrow, HasLineDiscount(document), !narrow,
                                rateColumn && options.GetBool("DisplayRowTaxPercentage", true),
                                taxColumns && !narrow && options.GetBool("DisplayRowTaxAmount", false),
                                rateColumn && options.GetBool("DisplayRowTaxName", false));
  }
  FillItemColumnHeaders(columns, titles, kinds, profile, narrow);
  table.Business = &profile;
  table.ShadeAlternateRows = true;
  if (captionFormat) {
    char caption[300];
    // A caption longer than 299 characters is cut. "Quote #%s," with number 1042 gives "Quote
    // #1042,".
    snprintf(caption, sizeof caption, captionFormat, number);
    table.PageLabel = caption;
  }
  AddItemLineRows(table, document, kinds, profile, narrow);
  smallFont = count > 6;
  // Comes after the rows are added and smallFont is set, since the widths depend on the texts and
  // the font.
  MeasureItemColumns(page, table, columns, kinds, narrow ? nullptr : &style, smallFont);
}

void EndDocumentPage(LLayoutPage page, const LReportTable& items, uint64_t* pageCounter,
                     const DocumentPageMargins& margins, LTemplateRecord& style, int footerY) {
  if (!margins.small) DrawHeaderFooterBorder(page, margins.side, footerY, margins.contentWidth, false, style);
  // Has to precede DrawPageNumber, which reads the counter. A document that reached page 2 keeps
  // its count.
  if (*pageCounter == 1) *pageCounter = 0;
  DrawPageNumber(page, items, pageCounter, margins, margins.small ? nullptr : &style);
  DrawTemplateImages(style, 2, page);
  page.EndPage(&style);
}
