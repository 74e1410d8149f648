// The outlines of the sheet's table pages: the group boxes each page draws, its fields' captions
// and its texts, top to bottom.
#include <cstring>
#include "options/settings_pages.h"
#include "windows/options/options_sheet.h"

namespace {

using LEntry = LOptionsOutlineEntry;

// A null caption, the default, is passed on as null and so stays distinct from "", which gives the
// control the whole row.
LEntry OutlineField(const char* name, const char* caption = nullptr) {
  return {.kind = LEntry::kField, .field = name, .text = caption};
}
// Captions are looked up by choice index and the list ends with null; order only changes the
// sequence on screen and ends with -1. Without an order the field's entry carries null there.
LEntry OutlineRadios(const char* name, const char* const* captions, const int* order = nullptr,
                     const char* caption = "") {
  return {.kind = LEntry::kField, .field = name, .text = caption, .choices = captions, .order = order};
}
// The entry joins the row before it, so it has to come straight after the field it shares the row
// with, as "notessize" does after "notesalign".
LEntry OutlineBeside(const char* name) { return {.kind = LEntry::kField, .field = name, .beside = true}; }
LEntry OutlineOwn(int control) { return {.kind = LEntry::kControl, .control = control}; }
LEntry OutlineGroup(const char* title) { return {.kind = LEntry::kGroup, .text = title}; }
LEntry OutlineEnd() { return {.kind = LEntry::kEnd}; }
LEntry OutlineText(const char* text) { return {.kind = LEntry::kText, .text = text}; }

// The position in the array is the choice index that is stored, so these lines must stay in the
// order of the field's choices. To show them in another order, change the order array instead.
const char* const kNegativeCaptions[] = {"Use minus '-' as the prefix", "Use parentheses '(' and ')'", nullptr};
// Choice 1 (parentheses) is shown first, then choice 0 (minus); -1 ends the list. The stored index
// of either choice stays the same.
const int kParenthesesFirst[] = {1, 0, -1};
const char* const kRateColumnCaptions[] = {"Show sales tax rate percent (e.g., 8.90 %)",
                                           "Show sales tax name (e.g., GST)", nullptr};
const char* const kVatPeriodCaptions[] = {"I report my VAT quarterly", "I report my VAT monthly", nullptr};
// Puts choice 1, monthly, above choice 0, quarterly.
const int kMonthlyFirst[] = {1, 0, -1};
const char* const kCsvCaptions[] = {"Save csv files in UTF8 character encoding", "Save as csv for Excel", nullptr};

// The two comments of a document page: the note and the foot note, each with its alignment and
// size beside each other.
void AddComments(LOptionsOutline& outline, const char* group, const char* footCaption) {
  // The entries form one closed group box, so a caller that wants the comments in a box of their
  // own must have ended its previous group first. The field names are fixed: every settings row
  // whose outline uses this needs the same six names.
  outline.insert(outline.end(), {OutlineGroup(group), OutlineField("notes", "Note comment:"),
                                 OutlineField("notesalign", "Alignment / Font size:"), OutlineBeside("notessize"),
                                 OutlineField("footer", footCaption), OutlineField("footeralign", "Alignment / Font size:"),
                                 OutlineBeside("footersize"), OutlineEnd()});
}

// A text page: its text group (the explanation, the heading chooser and its field), its comments
// and its preview button.
LOptionsOutline TextPage(const char* group, int explanation, int chooser, const char* footCaption, int preview) {
  // The heading's field is taken to sit two IDs above its chooser, so a chooser of 10004 gives the
  // field 10006. Control 13001 has the same ID on every page built here.
  LOptionsOutline outline = {OutlineGroup(group), OutlineOwn(explanation), OutlineOwn(13001), OutlineOwn(chooser),
                             OutlineOwn(chooser + 2), OutlineEnd()};
  AddComments(outline, "Comments", footCaption);
  outline.push_back(OutlineOwn(preview));
  return outline;
}

// Built in three steps because the numbering fields come from the settings table: the fixed start,
// which leaves the "Numbering" group open, then the fields found, then the end that closes that
// group. An early return between them would leave the box without its end.
LOptionsOutline AccountingOutline() {
  LOptionsOutline outline = {OutlineField("fiscalyearend", "Fiscal year end:"), OutlineField("prohibitfuture"),
                             OutlineField("zerobalances"), OutlineGroup("Negative Amounts"),
                             OutlineRadios("negative", kNegativeCaptions, kParenthesesFirst), OutlineEnd(),
                             OutlineGroup("Numbering")};
  // The numbering rows, as the accounting row lists them.
  const LSettingsPageRow* row = LFindSettingsPage("accounting");
  // When the table has no such row the loop is skipped and the "Numbering" box is simply empty.
  for (int i = 0; row && i < row->fieldCount; ++i) {
    const char* name = row->fields[i].name;
    const size_t n = strlen(name);
    // Both suffixes are seven characters long, so name + n - 7 is where a suffix would start.
    // Requiring n > 7 keeps that pointer inside the name and asks for at least one character
    // before the dot: "a.number" (8) passes, ".number" (7) does not. The entry keeps the table's
    // own name pointer, so the table's names must outlive the outline.
    if ((n > 7 && strcmp(name + n - 7, ".prefix") == 0) || (n > 7 && strcmp(name + n - 7, ".number") == 0))
      outline.push_back(OutlineField(name));
  }
  // The first end closes "Numbering", opened before the loop.
  outline.insert(outline.end(), {OutlineEnd(), OutlineGroup("Chart of Accounts"), OutlineOwn(10013), OutlineEnd()});
  return outline;
}

}  // namespace

// The outlines are function statics, all built at the first call and kept until the program ends,
// so a caller may hold the returned pointer. The name must not be null, as it goes straight to
// strcmp.
const LOptionsOutline* LOptionsPageOutline(const char* rowName) {
  static const LOptionsOutline kBusiness = {
      OutlineField("type", "Business Type:"),   OutlineField("name", "Business name:"),
      OutlineField("number", "Registered number:"), OutlineField("address", "Address:"),
      OutlineField("contact", "Contact details: "), OutlineField("logo", "Logo image file:"), OutlineOwn(10018)};
  // Reads the settings table once, at the first call of this function; the numbering rows are not
  // looked up again afterwards.
  static const LOptionsOutline kAccounting = AccountingOutline();
  static const LOptionsOutline kTax = {
      OutlineGroup("Tax Rates"), OutlineOwn(10002), OutlineOwn(10004), OutlineOwn(10007), OutlineEnd(),
      OutlineField("defaultrate", "Items have this tax rate by default:"),
      OutlineField("inclusive", "Item prices are tax inclusive (presumed to already include tax)"),
      OutlineField("defaultexempt"), OutlineField("combinedseparately"), OutlineField("ratecolumn"),
      OutlineRadios("ratecolumnshows", kRateColumnCaptions), OutlineField("amountcolumn"),
      OutlineField("trackpaid", "Track sales tax paid (use where an input credit can be claimed)"),
      OutlineGroup("VAT Reporting Period"), OutlineRadios("vatperiod", kVatPeriodCaptions, kMonthlyFirst),
      OutlineField("vatstartmonths", "Start months of VAT periods:"), OutlineEnd()};
  static const LOptionsOutline kInventory = {
      OutlineField("warn"),
      OutlineGroup("Pellmorrow Synchronization Settings"),
      OutlineField("sync", "Allow Quillmere to synchronize with Pellmorrow"),
      OutlineField("authcode", "Access Authentication Code (match it to server program):"),
      OutlineField("server", "IP Address of server program (not including 'http://'):"),
      OutlineField("port", "Port number used by server program:"),
      OutlineField("location", "Location name for this business profile:"),
      OutlineOwn(10016),
      OutlineEnd()};
  // A text entry is one line across the page, so the sentence about the heading is split by hand
  // into two entries.
  static const LOptionsOutline kStatements = {
      OutlineGroup("Automatic Statements"),
      OutlineField("send", "Send monthly statements:"),
      OutlineField("minimum", "Ignore amounts under:"),
      OutlineEnd(),
      OutlineGroup("Statement Text"),
      OutlineText("Select the heading you want to change from the drop menu and enter the text"),
      OutlineText("you want to replace it with in the field to the right."),
      OutlineOwn(10009),
      OutlineOwn(10011),
      OutlineEnd(),
      OutlineGroup("Comment"),
      OutlineField("comment", "Text:"),
      OutlineField("commentalign", "Alignment / Font size:"),
      OutlineBeside("commentsize"),
      OutlineEnd(),
      OutlineOwn(10020)};
  // "paymentmethods" has the caption "", so its control takes the row and the text line above it
  // serves as its explanation.
  static const LOptionsOutline kOther = {
      OutlineGroup("Send Settings"), OutlineOwn(10003), OutlineEnd(), OutlineField("summaries"),
      OutlineGroup("CSV Format Settings"), OutlineRadios("csv", kCsvCaptions), OutlineEnd(),
      OutlineGroup("User Access Settings"), OutlineField("restrict"), OutlineField("allowedusers", "Allowed user(s):"),
      OutlineEnd(), OutlineGroup("Payment Methods"),
      OutlineText("Enter the payment methods your business accepts in the list, separated by commas:"),
      OutlineField("paymentmethods", ""), OutlineEnd()};
  // Groups nest here: "Windowed Envelopes" holds the three offset boxes, each closed before the
  // next field. Of the two ends in a row near the bottom, the first closes "Company Info Address
  // Offset" and the second the outer box.
  static const LOptionsOutline kPageLayout = {
      OutlineField("paper", "Paper size:"),
      OutlineField("logoheight", "Logo height (in.):"),
      OutlineGroup("Margins (in.)"),
      OutlineField("margintopbottom", "Top / Bottom:"),
      OutlineField("marginsides", "Left / Right:"),
      OutlineEnd(),
      OutlineGroup("Windowed Envelopes"),
      OutlineField("addresspositioning"),
      OutlineGroup("Bill-to Address Offset (in.)"),
      OutlineField("billtotop", "Offset from top:"),
      OutlineField("billtoleft", "Offset from left:"),
      OutlineEnd(),
      OutlineGroup("Ship-to Address Offset (in.)"),
      OutlineField("shiptotop", "Offset from top:"),
      OutlineField("shiptoleft", "Offset from left:"),
      OutlineEnd(),
      OutlineField("companypositioning"),
      OutlineGroup("Company Info Address Offset"),
      OutlineField("companytop", "Offset from top:"),
      OutlineField("companyleft", "Offset from left:"),
      OutlineEnd(),
      OutlineEnd(),
      OutlineOwn(10040)};
  static const LOptionsOutline kQuote = TextPage("Quote Text", 10002, 10004, "Foot Note:", 10023);
  static const LOptionsOutline kSalesOrder = TextPage("Sales Order Text", 10002, 10005, "Foot comment:", 10024);
  // Uses the same control IDs as the sales order outline; they are separate outlines, chosen by
  // row name.
  static const LOptionsOutline kPurchaseOrder = TextPage("Purchase Order Text", 10002, 10005, "Foot comment:", 10024);
  // The default account box has to stand above the text box, so the lambda starts with it and
  // appends a copy of the usual text page.
  static const LOptionsOutline kCreditNote = [] {
    LOptionsOutline outline = {OutlineGroup("Credit Note Default Account"), OutlineOwn(10030), OutlineEnd()};
    const LOptionsOutline text = TextPage("Credit Note Text", 10005, 10007, "Foot comment:", 10026);
    outline.insert(outline.end(), text.begin(), text.end());
    return outline;
  }();
  // This page has a title field in place of the heading chooser, so it cannot use TextPage and
  // puts the comments and the preview button together itself.
  static const LOptionsOutline kPackingSlip = [] {
    LOptionsOutline outline = {OutlineGroup("Packing Slip Text"), OutlineField("title", "Packing slip title:"),
                               OutlineEnd()};
    AddComments(outline, "Comments", "Foot comment:");
    outline.push_back(OutlineOwn(10020));
    return outline;
  }();
  // The margins box lies inside the receipts box, hence the two ends together before the text page
  // is appended. Field names such as "logoheight" also occur in the page layout outline, but each
  // outline refers to the fields of its own row.
  static const LOptionsOutline kReceipts = [] {
    LOptionsOutline outline = {OutlineGroup("Small Receipts Options"),
                               OutlineField("small", "Use small size for printed receipts"),
                               OutlineField("logoheight", "Logo height (in.):"),
                               OutlineGroup("Margins (in.)"),
                               OutlineField("margintopbottom", "Top / Bottom:"),
                               OutlineField("marginsides", "Left / Right:"),
                               OutlineEnd(),
                               OutlineEnd()};
    const LOptionsOutline text = TextPage("Receipt Text", 10016, 10018, "Foot comment:", 10037);
    outline.insert(outline.end(), text.begin(), text.end());
    return outline;
  }();
  // Holds pointers to the statics above; a new outline is found only once it has a line here under
  // its row's exact name.
  static const struct {
    const char* name;
    const LOptionsOutline* outline;
  } kPages[] = {{"business", &kBusiness},       {"accounting", &kAccounting},   {"tax", &kTax},
                {"inventory", &kInventory},     {"statements", &kStatements},   {"other", &kOther},
                {"pagelayout", &kPageLayout},   {"quote", &kQuote},             {"salesorder", &kSalesOrder},
                {"purchaseorder", &kPurchaseOrder}, {"creditnote", &kCreditNote}, {"packingslip", &kPackingSlip},
                {"receipts", &kReceipts}};
  // The comparison is case-sensitive. A row that is not listed, such as "pagestyles", falls
  // through to null.
  for (const auto& page : kPages)
    if (strcmp(page.name, rowName) == 0) return page.outline;
  return nullptr;
}
