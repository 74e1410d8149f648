#pragma once
// The head of a sales document page that every composer shares: the header border (inline through
// the title or above the grid) and the company information placed at a fixed position.

#include <functional>

#include "foundation/store/data_record.h"
#include "foundation/text/flag_enum.h"
#include "layout/item_table.h"
#include "layout/page_frame.h"
#include "output/print_data.h"
#include "layout/text_block_grid.h"

class LProfile;

// What the first page of a document composer starts from: the records every kind reads, the
// style, the margins, the text-block grid and the y below the header border.
struct DocumentPageStart {
  LDataRecord options;          // Misc "Options"
  LDataRecord invoiceSettings;  // Misc "Invoice": the texts all documents share
  LDataRecord settings;         // the kind's own Misc record
  LTemplateRecord style;
  LShortString miscFolder;
  LDataRecord company;
  DocumentPageMargins margins;  // bottom raised by the style's FooterPadding
  int unpaddedBottom = 0;       // the margins' bottom before FooterPadding
  TextBlockGrid grid;
  int cellWidth = 0;
  LShortString title;           // Title of the kind's record, or the kind's default
  int y = 0;                    // top margin plus HeaderPadding; below the header border after the head
};

// How a document page is begun: whether its margins take the style's border inset, whether they
// are the small ones (the small receipt), and whether the page is plain (no layer-1 images and no
// paddings: the supplier statement).
enum class LPageInset { kNone, kStyleBorder };
enum class LPageMargins { kNormal, kSmall };
enum class LPageDress { kStyled, kPlain };

// Begins the first page with a black stroke, reads the records (settingsKey names the kind's
// record), loads the style (templateName, or the business's) for pageType and draws its layer-1
// images, computes the margins (as margins and inset ask), applies the style's FooterPadding and
// HeaderPadding and reads the grid and the title. A plain page has neither the layer-1 images nor
// the paddings. A business without a record store gives the records' defaults.
void OpenDocumentPage(LLayoutPage page, LProfile& profile, const char* settingsKey, const char* defaultTitle,
                      int pageType, const char* templateName, LPageInset inset, LPageMargins margins,
                      DocumentPageStart* start, LPageDress dress = LPageDress::kStyled);
// The page border around the content and, unless the margins are small, the header border from
// start->y (DrawDocumentHeaderBorder).
void DrawDocumentPageHead(LLayoutPage page, DocumentPageStart* start);

// Inches below the header border and above the footer border, by border style 1..8 (0 otherwise).
double BorderGap(int style);

// The header border of the style from *y: through the middle of the title when the style puts it
// inline and the grid's header row holds the title (y stays), else at *y, which then moves below it.
void DrawDocumentHeaderBorder(LLayoutPage page, const DocumentPageMargins& margins, const LTemplateRecord& style,
                              const TextBlockGrid& grid, const char* title, int cellWidth, int* y);

// Where the company information goes.
struct CompanyPlacement {
  bool placed = false;      // the style's CompanyInfoLeft / CompanyInfoTop give a position
  bool positioned = false;  // Options' CompanyInfoPositioningEnabled
  bool InGrid() const { return !placed && !positioned; }
};
CompanyPlacement ReadCompanyPlacement(LLayoutPage page, const LTemplateRecord& style, const LDataRecord& options);


// What every composer's grid draws alike: the title (kind 1), the company information (kind 2,
// unless placed at a fixed position) and the logo (kind 4, unless positioned). True when the kind
// is one of these (drawn or left out), false for the composer's own kinds.
struct CompanyBlocks {
  CompanyPlacement placement;
  LDataRecord& company;
  const char* title;
  double logoHeight;   // LogoHeight of Misc "Invoice"
  bool envelope;
  bool includesLogo;   // the style's CompanyInfoIncludesLogo
};
CompanyBlocks ReadCompanyBlocks(LLayoutPage page, const LTemplateRecord& style, const LDataRecord& options,
                                const LDataRecord& invoiceSettings, LDataRecord& company, const char* title,
                                bool envelope);
// Draws the company information at its fixed position, when it has one.
void DrawPositionedCompanyInfo(LLayoutPage page, const CompanyBlocks& blocks, const LTemplateRecord& style,
                               const LDataRecord& options, int cellWidth);
bool DrawCommonGridBlock(LLayoutPage page, const LTemplateRecord& style, const CompanyBlocks& blocks, int kind, int x,
                         int* y, int width);

// The bill-to block (and the ship-to block, when drawShip is given) at the fixed positions of
// Options (AddressPositioningEnabled), lowered by drop; returns the y the item table starts at,
// 0.1 inch below the lowest of them and of rowBottom.
using AddressDrawer = std::function<void(int x, int* y, int width)>;
int DrawPositionedAddresses(LLayoutPage page, const LDataRecord& options, int cellWidth, int rowBottom,
                            const AddressDrawer& drawBill, const AddressDrawer* drawShip, int drop = 0);

// The blocks of a page's header grid beyond the common ones: the details box, the bill-to block,
// the ship-to block where the page has one, and the bill-to block as drawn at its fixed position
// where that differs from the grid's. A packing slip's fixed addresses move down by the height of
// the title the grid drew.
enum class LPlacedAddressDrop { kNone, kGridTitle };
struct DocumentHeadBlocks {
  AddressDrawer details;
  AddressDrawer bill;
  const AddressDrawer* ship = nullptr;        // null: the page has no ship-to block
  const AddressDrawer* placedBill = nullptr;  // null: bill
  LPlacedAddressDrop drop = LPlacedAddressDrop::kNone;
};

// The header grid from y with the common blocks and the page's own, then the company information
// at its fixed position and, when Options' AddressPositioningEnabled is set, the addresses at
// theirs instead of in the grid. Returns the y the item table starts at.
int DrawDocumentHeadGrid(LLayoutPage page, const DocumentPageStart& start, const CompanyBlocks& blocks, int y,
                         const DocumentHeadBlocks& own);

// The AdditionalInfo of the customer's record, empty when there is none.
class LProfile;
void ReadCustomerAdditionalInfo(const LProfile& profile, const char* customer, LLongString& additional);

// What the item rows of a sales document show, or-ed together: the item code column, the tax
// columns the options ask for, and the compact table of small paper (no item code, unit price or
// tax amount; discounts and tax names or rates as rows of their own, measured without the style).
enum LItemRowsShape : uint32_t {
  kLItemRowsPlain = 0,
  kLItemRowsItemCode = 1u << 0,
  kLItemRowsTaxColumns = 1u << 1,
  kLItemRowsNarrow = 1u << 2,
};
template <>
inline constexpr bool kLFlagEnum<LItemRowsShape> = true;

// The item rows of a sales document: the columns its lines, the options and shape call for,
// titled from Misc "Invoice", one row per line, widened to their texts in the style; pages
// captioned by captionFormat with number (none when null). fixedKinds, ended by kItemColumnEnd,
// gives the columns instead of the lines and options.
class LProfile;
class LDocumentRecord;
struct DocumentItemRows {
  int kinds[kMaxItemColumns] = {};
  LReportColumn columns[kMaxItemColumns] = {};
  LShortString titles[kMaxItemColumns];
  LReportTable table{nullptr, columns, true, true};
  bool smallFont = false;  // more than six columns
  DocumentItemRows(LLayoutPage page, LProfile& profile, const LDocumentRecord& document, LItemRowsShape shape,
                   const LDataRecord& options, const char* captionFormat, const char* number,
                   const LTemplateRecord& style, const int* fixedKinds = nullptr);
};

// The end of a document's last page: the footer border at footerY, the page caption (none on a
// receipt or invoice of one page: a counter still at 1 becomes 0), the template images of layer 2
// and the page's end. On small margins (the small receipt) there is no footer border and the
// caption is drawn without the style's page border.
void EndDocumentPage(LLayoutPage page, const LReportTable& items, uint64_t* pageCounter,
                     const DocumentPageMargins& margins, LTemplateRecord& style, int footerY);
