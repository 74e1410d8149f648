// The document pages of the settings table. In this order: paper sizes; the Page Layout page; the
// Invoice page; the six text pages (one field table each, made from one list of their differences);
// the page table.
#include "options/document_settings.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/formats/paper_size.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"

namespace {

// ---- Paper --------------------------------------------------------------------------------------

// The paper index of a PaperSize code as GetPaperSize reads it.
int DocumentSettingsPaperIndex(int code) {
  // The results are places in the table that LGetPaperSizeMm reads, not PaperSize codes. Codes
  // without a case, 0 among them, give 5, the place used for A4.
  switch (code) {
    case 1: return 18;
    case 2: return 19;
    case 24: return 6;
    case 25: return 7;
    default: return 5;
  }
}

// The page's choice is a position in this list, and kDocumentSettingsPaperCodes holds the code for
// the same position: 3 is A5, code 24. Add or move a paper in both lists together, and adjust the
// limits of 5 and 4 in the functions that use them.
const char* const kDocumentSettingsPapers[] = {"A4", "Letter", "Legal", "A5", "A6", nullptr};
const int kDocumentSettingsPaperCodes[] = {0, 1, 2, 24, 25};

void DocumentSettingsReadPaper(const LProfile& profile, const LSettingsField&, std::string& out) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  const int code = GetPaperSize(options);
  // A stored code that is not in the list leaves 0, so the page shows A4, the same paper
  // DocumentSettingsPaperIndex falls back to. Code 25 gives "4".
  int index = 0;
  for (int i = 0; i < 5; ++i)
    if (kDocumentSettingsPaperCodes[i] == code) index = i;
  out = std::to_string(index);
}

bool DocumentSettingsWritePaper(LProfile& profile, const LSettingsField&, const std::string& value) {
  // atoi gives 0 for text that is no number, which selects A4. The range test keeps the index
  // inside the array of codes.
  const int index = atoi(value.c_str());
  if (index < 0 || index > 4) return false;
  return LChangeMiscRecord(profile, kMiscOptions,
                           [&](LDataRecord& options) { SetPaperSize(options, kDocumentSettingsPaperCodes[index]); });
}

// Text that does not parse counts as 0, so DocumentSettingsCheckMargins sees no margin there and
// raises no refusal over it.
double DocumentSettingsReal(const LSettingValues& values, const char* name) {
  double number = 0;
  return LParseSettingReal(LTrimmed(values.Get(name)), &number) ? number : 0;
}

// Refuses margins that leave no room between them on paper of width x height inches: the
// refusal names the margin field.
LOperationOutcome DocumentSettingsCheckMargins(const LSettingValues& values, const char* topBottom, int topControl,
                                               const char* sides, int sideControl, double width, double height,
                                               const char* paper) {
  char text[260];
  const double top = DocumentSettingsReal(values, topBottom), side = DocumentSettingsReal(values, sides);
  // Twice the margin is compared because one value serves both edges, and an exact fit is refused
  // since it leaves nothing between them. On A6, about 4.13 by 5.83 in., a top margin of 3.0 takes
  // 6.0 and is refused, while a side margin of 2.0 takes 4.0 and passes.
  if (2 * top >= height) {
    snprintf(text, sizeof text,
             "The top and bottom margins of %.2f in. leave no room on %s paper, which is %.2f in. high.", top, paper,
             height);
    return LOperationOutcome::Refused(topControl, topBottom, text);
  }
  // Reached only when the height fits, so a page with both margins too large is refused for the
  // top and bottom first.
  if (2 * side >= width) {
    snprintf(text, sizeof text,
             "The left and right margins of %.2f in. leave no room on %s paper, which is %.2f in. wide.", side, paper,
             width);
    return LOperationOutcome::Refused(sideControl, sides, text);
  }
  return LOperationOutcome::Saved();
}

// Fields that a switched-off box leaves as stored keep what the page showed.
void DocumentSettingsKeepShown(const LSettingValues& shown, LSettingValues& values,
                               std::initializer_list<const char*> names) {
  // Whatever was typed in these fields is replaced without a refusal, so a switched-off group
  // cannot change its values through this page.
  for (const char* name : names) values.Set(name, shown.Get(name));
}

// ---- Page Layout --------------------------------------------------------------------------------

#define QM_LAYOUT_INCHES(fieldName, fieldLabel, recordName, keyName, fallbackText, id, high)                  \
  {.name = fieldName, .label = fieldLabel, .kind = LSettingKind::kReal, .record = recordName, .key = keyName, \
   .fallback = fallbackText, .control = id, .realMinimum = 0.002, .realMaximum = high}

// The rows draw on two records: the logo height is kept with the invoice settings, the other sizes
// with the general options. DocumentSettingsCheckPageLayout refers to fields by name and repeats
// the control numbers 10007 and 10010 of the margins, so a change to either must be made there
// too.
const LSettingsField kPageLayoutFields[] = {
    {.name = "paper", .label = "Paper size", .kind = LSettingKind::kChoice, .store = LSettingStore::kOwn,
     .control = 10001, .choices = kDocumentSettingsPapers, .read = &DocumentSettingsReadPaper,
     .write = &DocumentSettingsWritePaper},
    QM_LAYOUT_INCHES("logoheight", "Logo height (in.)", kMiscInvoice, "LogoHeight", "0.75", 10003, 3600),
    QM_LAYOUT_INCHES("margintopbottom", "Top / Bottom margin (in.)", kMiscOptions, "MarginTopBottom", "0.75", 10007,
                     3.0),
    QM_LAYOUT_INCHES("marginsides", "Left / Right margin (in.)", kMiscOptions, "MarginSides", "0.75", 10010, 2.0),
    {.name = "addresspositioning", .label = "Enable address positioning", .kind = LSettingKind::kFlag,
     .record = kMiscOptions, .key = "AddressPositioningEnabled", .fallback = "0", .control = 10014},
    QM_LAYOUT_INCHES("billtotop", "Bill-to offset from top (in.)", kMiscOptions, "CustomerAddressMarginTop", "2.25",
                     10018, 3600),
    QM_LAYOUT_INCHES("billtoleft", "Bill-to offset from left (in.)", kMiscOptions, "CustomerAddressMarginLeft", "1.0",
                     10021, 3600),
    QM_LAYOUT_INCHES("shiptotop", "Ship-to offset from top (in.)", kMiscOptions, "CustomerShippingMarginTop", "2.25",
                     10025, 3600),
    QM_LAYOUT_INCHES("shiptoleft", "Ship-to offset from left (in.)", kMiscOptions, "CustomerShippingMarginLeft", "5.5",
                     10028, 3600),
    {.name = "companypositioning", .label = "Enable company info positioning", .kind = LSettingKind::kFlag,
     .record = kMiscOptions, .key = "CompanyInfoPositioningEnabled", .fallback = "0", .control = 10031},
    QM_LAYOUT_INCHES("companytop", "Company info offset from top (in.)", kMiscOptions, "CompanyInfoMarginTop", "0.75",
                     10034, 3600),
    QM_LAYOUT_INCHES("companyleft", "Company info offset from left (in.)", kMiscOptions, "CompanyInfoMarginLeft",
                     "0.75", 10037, 3600),
};

LOperationOutcome DocumentSettingsCheckPageLayout(const LProfile&, const LSettingValues& shown, LSettingValues& values,
                                                  LSettingsContext&) {
  // A box counts as off for any value but "1". Each box guards its own group, so the bill-to and
  // ship-to offsets can be held while the company offsets are taken as typed.
  if (values.Get("addresspositioning") != "1")
    DocumentSettingsKeepShown(shown, values, {"billtotop", "billtoleft", "shiptotop", "shiptoleft"});
  if (values.Get("companypositioning") != "1") DocumentSettingsKeepShown(shown, values, {"companytop", "companyleft"});
  const int paper = atoi(values.Get("paper").c_str());
  if (paper < 0 || paper > 4) return LOperationOutcome::Saved();  // the field's own check refuses it
  double width = 0, height = 0;
  // The size comes from the paper chosen on the page, not from the stored one, so a new paper and
  // new margins saved together are tested against each other. The range test above keeps both
  // array lookups within bounds.
  LPaperSizeInches(kDocumentSettingsPaperCodes[paper], &width, &height);
  return DocumentSettingsCheckMargins(values, "margintopbottom", 10007, "marginsides", 10010, width, height,
                                      kDocumentSettingsPapers[paper]);
}

// ---- Invoice ------------------------------------------------------------------------------------

const char* const kDocumentSettingsAlignments[] = {"Left", "Center", "Right", nullptr};
// The position is the value: 0 is Normal, which is also the fallback of the font size fields, and
// 1 is Small.
const char* const kDocumentSettingsSizes[] = {"Normal", "Small", nullptr};

// A heading is kept in a buffer of 260 bytes where it is printed.
std::string DocumentSettingsCheckHeading(const LProfile&, const LSettingsField&, const std::string& value) {
  // The limit leaves one byte of the buffer for the closing null. It counts bytes, not characters:
  // 129 two-byte characters make 258 bytes and pass, 130 make 260 and are refused.
  return value.size() > 259 ? "A heading has at most 259 bytes." : "";
}

// The captions of a custom field list: each at most 12 characters.
std::string DocumentSettingsCheckCaptions(const LProfile&, const LSettingsField&, const std::string& value) {
  size_t characters = 0;
  // The loop runs one step past the last byte, so the final caption, which has no comma after it,
  // is tested like the others. An empty list passes with a count of 0.
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == ',') {
      // Blanks count towards the limit: "Reference No" has 12 characters and passes, "Reference
      // No." has 13 and is refused. One caption that is too long refuses the whole list.
      if (characters > 12) return "A custom field's caption has at most 12 characters; separate fields with commas.";
      characters = 0;
    } else if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so an accented
      // letter of two bytes counts once.
      ++characters;
    }
  }
  return "";
}

// "Show Discount column" is stored as its opposite, DontShowDiscountColumn (hidden unless set).
void DocumentSettingsReadShowDiscount(const LProfile& profile, const LSettingsField&, std::string& out) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LShortString hidden;
  // A missing key reads as "1", so the box starts out unticked. Only a stored "0" ticks it; other
  // text counts as hidden.
  options.GetString("DontShowDiscountColumn", "1", hidden);
  out.assign(1, hidden == "0" ? '1' : '0');
}

bool DocumentSettingsWriteShowDiscount(LProfile& profile, const LSettingsField&, const std::string& value) {
  // The value is turned round again on the way in: a ticked box, "1", stores "0". Both directions
  // must change together, or the box would flip each time the page is saved.
  return LChangeMiscRecord(profile, kMiscOptions, [&](LDataRecord& options) {
    options.SetString("DontShowDiscountColumn", value == "1" ? "0" : "1");
  });
}

#define QM_INVOICE_FLAG(fieldName, fieldLabel, keyName, fallbackText, id)                                     \
  {.name = fieldName, .label = fieldLabel, .kind = LSettingKind::kFlag, .record = kMiscInvoice, .key = keyName, \
   .fallback = fallbackText, .control = id}
// No kind is given, so the row takes the default of LSettingsField. The heading check comes with
// the macro, so each row made with it has the limit of 259 bytes.
#define QM_HEADING(fieldName, fieldLabel, recordName, keyName, fallbackText, id)                               \
  {.name = fieldName, .label = fieldLabel, .record = recordName, .key = keyName, .fallback = fallbackText,    \
   .control = id, .check = &DocumentSettingsCheckHeading}
// The note and foot comments with their alignment and size, at the page's controls.
#define QM_COMMENTS(recordName, notes, notesAlign, notesSize, footLabel, foot, footAlign, footSize)                \
  {.name = "notes", .label = "Note comment", .kind = LSettingKind::kLines, .record = recordName,                  \
   .key = "NotesText", .fallback = "", .control = notes},                                                          \
  {.name = "notesalign", .label = "Note comment alignment", .kind = LSettingKind::kChoice, .record = recordName,  \
   .key = "NotesAlign", .fallback = "0", .control = notesAlign, .choices = kDocumentSettingsAlignments},          \
  {.name = "notessize", .label = "Note comment font size", .kind = LSettingKind::kChoice, .record = recordName,   \
   .key = "NotesFontSize", .fallback = "0", .control = notesSize, .choices = kDocumentSettingsSizes},             \
  {.name = "footer", .label = footLabel, .kind = LSettingKind::kLines, .record = recordName,                     \
   .key = "FooterText", .fallback = "", .control = foot},                                                          \
  {.name = "footeralign", .label = "Foot comment alignment", .kind = LSettingKind::kChoice, .record = recordName, \
   .key = "FooterAlign", .fallback = "0", .control = footAlign, .choices = kDocumentSettingsAlignments},          \
  {.name = "footersize", .label = "Foot comment font size", .kind = LSettingKind::kChoice, .record = recordName,  \
   .key = "FooterFontSize", .fallback = "0", .control = footSize, .choices = kDocumentSettingsSizes}

// The headings share control 10035 and the two custom lists share 10037, so a control number does
// not identify a row here; the name does. DocumentSettingsCheckInvoice looks up "customtop" and
// "custombottom" by name.
const LSettingsField kInvoiceFields[] = {
    QM_INVOICE_FLAG("showitem", "Show Item column", "ShowItemCode", "1", 10002),
    {.name = "showdiscount", .label = "Show Discount column", .kind = LSettingKind::kFlag,
     .store = LSettingStore::kOwn, .control = 10003, .read = &DocumentSettingsReadShowDiscount,
     .write = &DocumentSettingsWriteShowDiscount},
    QM_INVOICE_FLAG("salesperson", "Print salesperson name", "PrintSalesperson", "1", 10004),
    QM_INVOICE_FLAG("hidelabels", "Hide Bill To and Ship To labels", "HideBillShipLabels", "0", 10005),
    QM_INVOICE_FLAG("replacetext", "Replace %TEXT% in comments (see Help)", "InvoiceCommentsReplaceText", "0", 10006),
    QM_INVOICE_FLAG("duedate", "Print due date", "PrintDueDate", "1", 10008),
    QM_INVOICE_FLAG("paidmark", "Add 'Paid' text on invoices that have been paid", "PaidWatermark", "1", 10009),
    QM_INVOICE_FLAG("overduemark", "Add 'Overdue' text on invoices that are overdue", "OverdueWatermark", "1", 10010),
    QM_INVOICE_FLAG("copymark", "Add 'Copy' text on Invoices that are re-printed", "CopyWatermark", "0", 10011),
    QM_INVOICE_FLAG("remittance", "Include remittance slip at the bottom of the invoice", "RemittanceSlip", "0", 10012),
    QM_COMMENTS(kMiscInvoice, 10014, 10019, 10020, "Foot Note", 10022, 10027, 10028),
    QM_HEADING("title", "Invoice Title", kMiscInvoice, "Title", "Invoice", 10035),
    QM_HEADING("datetitle", "Invoice Date Title", kMiscInvoice, "InvoiceDateTitle", "Date:", 10035),
    QM_HEADING("numbertitle", "Invoice No. Title", kMiscInvoice, "InvoiceNoTitle", "Invoice No.:", 10035),
    QM_HEADING("duedatetitle", "Due Date Title", kMiscInvoice, "DueDateTitle", "Due Date:", 10035),
    QM_HEADING("billtotitle", "Billing Address", kMiscInvoice, "BillingAddressTitle", "Bill To:", 10035),
    QM_HEADING("shiptotitle", "Shipping Address Title", kMiscInvoice, "ShippingAddressTitle", "Ship To:", 10035),
    QM_HEADING("salespersontitle", "Salesperson Title", kMiscInvoice, "SalespersonTitle", "Salesperson:", 10035),
    QM_HEADING("qtycolumn", "Quantity Column Title", kMiscInvoice, "QuantityColumnTitle", "Qty", 10035),
    QM_HEADING("itemcolumn", "Item Code Column Title", kMiscInvoice, "ItemcodeColumnTitle", "Item", 10035),
    QM_HEADING("descriptioncolumn", "Description Column Title", kMiscInvoice, "DescriptionColumnTitle", "Description",
               10035),
    QM_HEADING("unitpricecolumn", "Unit Price Column Title", kMiscInvoice, "UnitPriceColumnTitle", "Unit Price", 10035),
    QM_HEADING("discountcolumn", "Discount Column Title", kMiscInvoice, "DiscountColumnTitle", "Discount", 10035),
    QM_HEADING("taxratecolumn", "Sales Tax Rate Column Title", kMiscInvoice, "SalesTaxRateColumnTitle", "TAX %", 10035),
    QM_HEADING("taxamountcolumn", "Sales Tax Amount Column Title", kMiscInvoice, "SalesTaxAmountColumnTitle", "VAT",
               10035),
    QM_HEADING("taxnamecolumn", "Sales Tax Name Column Title", kMiscInvoice, "SalesTaxNameColumnTitle", "Tax", 10035),
    QM_HEADING("totalcolumn", "Total Column Title", kMiscInvoice, "TotalColumnTitle", "Total", 10035),
    QM_HEADING("shippingtitle", "Shipping Costs Title", kMiscInvoice, "ShippingCostsTitle", "Shipping", 10035),
    QM_HEADING("shipbytitle", "Ship By Title", kMiscInvoice, "ShipByColumnTitle", "Ship By:", 10035),
    QM_HEADING("trackingtitle", "Tracking Reference Title", kMiscInvoice, "TrackingRefColumnTitle", "Tracking Ref No.:",
               10035),
    QM_HEADING("customerpotitle", "Customer PO Number Title", kMiscInvoice, "CustomerPONumColumnTitle",
               "Customer PO No:", 10035),
    QM_HEADING("ordernumbertitle", "Order Number Title", kMiscInvoice, "OrderNumColumnTitle", "Order No.:", 10035),
    QM_HEADING("subtotaltitle", "Subtotal Title", kMiscInvoice, "SubtotalTitle", "Subtotal", 10035),
    QM_HEADING("totaltitle", "Total Title", kMiscInvoice, "TotalTitle", "Total", 10035),
    QM_HEADING("paidtitle", "Paid Title", kMiscInvoice, "PaidTitle", "Paid", 10035),
    QM_HEADING("balancetitle", "Balance Title", kMiscInvoice, "BalanceTitle", "Balance Due", 10035),
    {.name = "customtop", .label = "Custom fields at the top", .record = kMiscInvoice,
     .key = "CustomFieldsTop", .fallback = "", .control = 10037, .check = &DocumentSettingsCheckCaptions},
    {.name = "custombottom", .label = "Custom fields at the bottom", .record = kMiscInvoice,
     .key = "CustomFieldsNotes", .fallback = "", .control = 10037, .check = &DocumentSettingsCheckCaptions},
};

// Captions are joined as they stand: blanks around the commas go, empty captions with them.
std::string DocumentSettingsJoinCaptions(const std::string& list) {
  std::string joined, caption;
  // The step at list.size() acts as a closing comma and flushes the last caption.
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ',') {
      caption += list[i];
      continue;
    }
    caption = LTrimmed(caption);
    // The comma goes in front of each caption but the first, and only when there is a caption to
    // add, so the result has no leading, doubled or trailing commas: " Colour , ,Size " becomes
    // "Colour,Size".
    if (!caption.empty()) joined += (joined.empty() ? "" : ",") + caption;
    // Cleared for empty captions as well, so that nothing is carried into the next one.
    caption.clear();
  }
  return joined;
}

LOperationOutcome DocumentSettingsCheckInvoice(const LProfile&, const LSettingValues& shown, LSettingValues& values,
                                               LSettingsContext&) {
  // Only a list that differs from what the page showed is rewritten. Saving the page for another
  // reason leaves the spacing of an untouched list as it was.
  for (const char* name : {"customtop", "custombottom"})
    if (values.Get(name) != shown.Get(name)) values.Set(name, DocumentSettingsJoinCaptions(values.Get(name)));
  return LOperationOutcome::Saved();
}

// ---- The text pages -----------------------------------------------------------------------------

// The credit note's receivable account: the description of one of the accounts its page lists.
std::string DocumentSettingsCheckReceivable(const LProfile& profile, const LSettingsField&, const std::string& value) {
  const std::vector<std::string> accounts = LCreditNoteAccountChoices(profile);
  // With nothing to choose from, any text is accepted. This also covers a profile without a data
  // store and an Accounts table that does not open, since LCreditNoteAccountChoices returns an
  // empty list for both.
  if (accounts.empty()) return "";
  // The match is exact, including case and blanks, because the setting holds the account's
  // description itself and not a number.
  for (const std::string& account : accounts)
    if (account == value) return "";
  return "Please choose one of the listed accounts.";
}

// The date and number keys are parameters because the records name them differently:
// "QuoteDateTitle" for quotes, plain "DateTitle" for credit notes. The three headings share one
// control.
#define QM_TEXT_PAGE_HEADINGS(recordName, titleDefault, dateKey, numberKey, numberDefault, id)      \
  QM_HEADING("title", "Title", recordName, "Title", titleDefault, id),                              \
  QM_HEADING("datetitle", "Date Title", recordName, dateKey, "Date:", id),                          \
  QM_HEADING("numbertitle", "Number Title", recordName, numberKey, numberDefault, id)

// Names such as "title" and "notes" recur on the other text pages, so they identify a field only
// within its own page.
const LSettingsField kQuoteFields[] = {
    QM_TEXT_PAGE_HEADINGS(kMiscQuote, "Quote", "QuoteDateTitle", "QuoteNoTitle", "Quote No.:", 10006),
    QM_COMMENTS(kMiscQuote, 10008, 10013, 10014, "Foot Note", 10016, 10021, 10022),
};
// Sales and purchase orders use the same keys and the same control numbers. Only the record keeps
// their settings apart, so the record name must be right in both macros of each table.
const LSettingsField kSalesOrderFields[] = {
    QM_TEXT_PAGE_HEADINGS(kMiscOrder, "Order", "OrderDateTitle", "OrderNoTitle", "Order No.:", 10007),
    QM_COMMENTS(kMiscOrder, 10009, 10014, 10015, "Foot comment", 10017, 10022, 10023),
};
const LSettingsField kPurchaseOrderFields[] = {
    QM_TEXT_PAGE_HEADINGS(kMiscPOrder, "Order", "OrderDateTitle", "OrderNoTitle", "Order No.:", 10007),
    QM_COMMENTS(kMiscPOrder, 10009, 10014, 10015, "Foot comment", 10017, 10022, 10023),
};
// The account row stores a description, which DocumentSettingsCheckReceivable compares with the
// accounts in the table.
const LSettingsField kCreditNoteFields[] = {
    {.name = "account", .label = "Accounts receivable", .record = kMiscCreditNote, .key = "AccountsReceivable",
     .fallback = "Accounts Receivable", .control = 10002, .check = &DocumentSettingsCheckReceivable},
    QM_TEXT_PAGE_HEADINGS(kMiscCreditNote, "Credit Note", "DateTitle", "NumberTitle", "Credit Note No.:", 10009),
    QM_COMMENTS(kMiscCreditNote, 10011, 10016, 10017, "Foot comment", 10019, 10024, 10025),
};
// This page has one heading and no date or number title, so it uses QM_HEADING directly instead of
// the shared group of three.
const LSettingsField kPackingSlipFields[] = {
    QM_HEADING("title", "Packing slip title", kMiscPackingSlip, "Title", "Packing Slip", 10002),
    QM_COMMENTS(kMiscPackingSlip, 10005, 10010, 10011, "Foot comment", 10013, 10018, 10019),
};
// The margins have the same field names as on the Page Layout page but keys of their own in the
// options record, so the two pairs do not overwrite each other. Their maximum of 3600 is far wider
// than the paper; the limit that counts is set in DocumentSettingsCheckReceipts.
const LSettingsField kReceiptFields[] = {
    {.name = "small", .label = "Use small size for printed receipts", .kind = LSettingKind::kFlag,
     .record = kMiscReceipt, .key = "SmallReceipt", .fallback = "0", .control = 10002},
    QM_LAYOUT_INCHES("logoheight", "Logo height (in.)", kMiscReceipt, "LogoHeight", "0.75", 10004, 3600),
    QM_LAYOUT_INCHES("margintopbottom", "Top / Bottom margin (in.)", kMiscOptions, "SmallMarginTopBottom", "0.25",
                     10009, 3600),
    QM_LAYOUT_INCHES("marginsides", "Left / Right margin (in.)", kMiscOptions, "SmallMarginSides", "0.25", 10012,
                     3600),
    QM_TEXT_PAGE_HEADINGS(kMiscReceipt, "Receipt", "ReceiptDateTitle", "ReceiptNoTitle", "Receipt No.:", 10020),
    QM_COMMENTS(kMiscReceipt, 10022, 10027, 10028, "Foot comment", 10030, 10035, 10036),
};
#undef QM_TEXT_PAGE_HEADINGS
#undef QM_COMMENTS
#undef QM_HEADING
#undef QM_INVOICE_FLAG
#undef QM_LAYOUT_INCHES

LOperationOutcome DocumentSettingsCheckPackingSlip(const LProfile&, const LSettingValues&, LSettingValues& values,
                                                   LSettingsContext&) {
  // A title of nothing but blanks becomes empty here. The page is not refused for it.
  values.Set("title", LTrimmed(values.Get("title")));
  return LOperationOutcome::Saved();
}

// The small receipt's sizes are stored only while the small size is on; its margins must leave
// room on the small receipt's paper.
LOperationOutcome DocumentSettingsCheckReceipts(const LProfile&, const LSettingValues& shown, LSettingValues& values,
                                                LSettingsContext&) {
  // With the small size off the typed sizes are put back to what was shown and the margins are not
  // tested, so old margins cannot block saving the rest of the page.
  if (values.Get("small") != "1") {
    DocumentSettingsKeepShown(shown, values, {"logoheight", "margintopbottom", "marginsides"});
    return LOperationOutcome::Saved();
  }
  double width = 0, height = 0;
  LSmallReceiptPaperInches(&width, &height);
  // A7 is 74 by 105 mm, about 2.91 by 4.13 in. A top margin of 2.0 takes 4.0 in. and passes; 2.1
  // takes 4.2 and is refused. The last argument completes the message as "on small receipt paper".
  return DocumentSettingsCheckMargins(values, "margintopbottom", 10009, "marginsides", 10012, width, height,
                                      "small receipt");
}

// Takes the array by reference so that its length is deduced from its type. A pointer to the first
// field does not compile, which keeps a wrong count out of the page table.
template <size_t N>
constexpr int DocumentSettingsCount(const LSettingsField (&)[N]) {
  return static_cast<int>(N);
}

// LDocumentSettingsPages hands the pages out in this order. The count stands beside its table in
// each row, so both must name the same array. A null in place of the check means the page has no
// rule across its fields.
const LSettingsPageRow kDocumentPages[] = {
    {"pagelayout", "Page Layout", kPageLayoutFields, DocumentSettingsCount(kPageLayoutFields),
     &DocumentSettingsCheckPageLayout, nullptr},
    {"invoice", "Invoice", kInvoiceFields, DocumentSettingsCount(kInvoiceFields), &DocumentSettingsCheckInvoice,
     nullptr},
    {"quote", "Quote", kQuoteFields, DocumentSettingsCount(kQuoteFields), nullptr, nullptr},
    {"salesorder", "Sales Order", kSalesOrderFields, DocumentSettingsCount(kSalesOrderFields), nullptr, nullptr},
    {"purchaseorder", "Purchase Order", kPurchaseOrderFields, DocumentSettingsCount(kPurchaseOrderFields), nullptr,
     nullptr},
    {"creditnote", "Credit Note", kCreditNoteFields, DocumentSettingsCount(kCreditNoteFields), nullptr, nullptr},
    {"packingslip", "Packing Slip", kPackingSlipFields, DocumentSettingsCount(kPackingSlipFields),
     &DocumentSettingsCheckPackingSlip, nullptr},
    {"receipts", "Receipts", kReceiptFields, DocumentSettingsCount(kReceiptFields), &DocumentSettingsCheckReceipts,
     nullptr},
};

}  // namespace

const std::vector<const LSettingsPageRow*>& LDocumentSettingsPages() {
  // The list is built once, on the first call, and C++ makes that step safe when threads arrive
  // together. It holds pointers into kDocumentPages, which lasts as long as the program, so
  // callers may keep them.
  static const std::vector<const LSettingsPageRow*> pages = [] {
    std::vector<const LSettingsPageRow*> all;
    for (const LSettingsPageRow& page : kDocumentPages) all.push_back(&page);
    return all;
  }();
  return pages;
}

void LPaperSizeInches(int code, double* width, double* height) {
  // The outputs hold millimetres until the divisions below. As the table keeps whole millimetres,
  // Letter comes out 279 / 25.4, about 10.98 in. high, a little under the 11 that
  // LChequePartHeight uses.
  LGetPaperSizeMm(DocumentSettingsPaperIndex(code), width, height);
  *width /= 25.4;
  *height /= 25.4;
}

void LSmallReceiptPaperInches(double* width, double* height) {
  // Small receipts print on the envelope page type's paper, A7.
  LGetPaperSizeMm(8, width, height);
  *width /= 25.4;
  *height /= 25.4;
}

std::vector<std::string> LCreditNoteAccountChoices(const LProfile& profile) {
  std::vector<std::string> names;
  LShortString accounts;
  // A missing data store or a table that does not open gives an empty list rather than an error.
  // The store is tested first because the second test calls through it.
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(accounts, "Accounts")) return names;
  LDataTableScan scan(accounts.c_str());
  // The scan already stands on its first record when it is made, so the loop tests that record
  // before calling Next. Calling Next first would skip an account.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    const LDataRecord& account = scan.Record();
    const int64_t type = account.GetInt("Type", 0);
    // A record without a Type reads as 0 and is left out; one without a Deleted mark counts as
    // present. Only types 1 and 4 are listed.
    if (account.GetInt("Deleted", 0) != 0 || (type != 1 && type != 4)) continue;
    LShortString description;
    account.GetString("Description", "", description);
    // Descriptions are added in the order of the scan, with repeats and empty ones kept, so two
    // accounts of the same description appear twice and cannot be told apart by the stored
    // setting.
    names.emplace_back(description.c_str());
  }
  return names;
}
