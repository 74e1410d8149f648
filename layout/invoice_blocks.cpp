// The invoice details box, the notes and footer texts and the bottom custom fields.

#include "layout/invoice_blocks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/store/record_file.h"
#include "layout/document_details.h"
#include "layout/page_numbers.h"
#include "output/print_data.h"

namespace {

// The format must take exactly one int. The longest used here, "CustomFieldsBottomValue%d", needs
// at most 35 bytes with its terminator, so the buffer has room to spare.
void Numbered(LShortString& out, const char* format, int n) {
  char buffer[64];
  snprintf(buffer, sizeof buffer, format, n);
  out = buffer;
}

// A document counts as a draft when a record with its key exists in the drafts folder. An empty
// key is tested first, so a document without one is not a draft.
bool IsInvoiceDraft(const LProfile& profile, const LDocumentRecord& document) {
  return profile.m_draftInvoices && *document.Key() && LRecordExists(profile.m_draftInvoices->Folder(), document.Key());
}

// The bold block fonts of the notes and footer: the body style's size, and one point smaller.
struct NotesFonts {
  LDocumentTextStyle body;
  LGuiFont normal;
  LGuiFont small;
  // Both fonts are always bold; only face, slant and size come from the body style.
  NotesFonts(LLayoutPage page, const LTemplateRecord* style) {
    ReadBodyTextStyle(&body, style);
    MakePageFont(&normal, page, body.face, 700, body.italic, body.size);
    MakePageFont(&small, page, body.face, 700, body.italic, body.size - 1);
  }
  // A font size setting of 0 means the normal size, and any other value selects the smaller font.
  const LGuiFont& BySize(int sizeKey) const { return sizeKey == 0 ? normal : small; }
};

// The notes text or footer text of a document: the invoice's stored copy when allowed and the
// invoice is no draft, else the settings record's.
void BlockText(const LProfile& profile, const LDocumentRecord& document, const LDataRecord& settings, bool stored,
               const char* storedField, const char* settingsField, LLongString& out) {
  // A finished invoice keeps the text stored with it, so later edits to the settings don't change
  // it, while a draft follows the settings. An empty stored copy stays empty and doesn't fall back
  // to the settings.
  if (stored && !IsInvoiceDraft(profile, document)) {
    document.GetLongString(storedField, "", out);
  } else {
    settings.GetLongString(settingsField, "", out);
  }
}

void ReadSettings(const LProfile& profile, const char* key, LDataRecord& settings) {
  (void)LReadMiscRecord(profile, key, settings);
}

// Flows a text from *y in font and colour at the alignment, turning pages without a style where
// it does not fit.
void FlowText(LLayoutPage page, const LReportTable& rows, int* y, const DocumentPageMargins& margins,
              uint64_t* pageCounter, LLongString text, const LGuiFont& font, LRGBColor color, int lineHeight,
              int alignment, const LTemplateRecord* style) {
  // Above the bottom margin and clear of the page caption, whose line is measured in the caption's
  // own font: the turned pages draw it without the style, the last page with it.
  const int bottom = margins.small ? page.PageHeight()
                                   : std::min({margins.bottom, PageCaptionTop(page, margins, nullptr),
                                               PageCaptionTop(page, margins, style)});
  // The small form runs the full height of its page, so it has neither a top margin nor a caption
  // to keep clear of.
  const int top = margins.small ? 0 : margins.top;
  FlowBlockText(page, y, margins.side, margins.contentWidth, top, bottom, std::move(text), font, color, lineHeight,
                alignment, [&]() { TurnPageWithoutStyle(page, rows, pageCounter, margins); });
}

int CustomFieldCount(const LDocumentRecord& document, const char* countKey, const char* namePrefix,
                     const char* valuePrefix) {
  // The count comes from the record and may be larger than the fields it holds, so it is capped at
  // the highest number in use: a count of 1000 with fields up to 3 gives 3, and a count of 2 with
  // fields up to 5 gives 2. The larger of the two prefixes is taken because a field may have only
  // a name or only a value.
  int count = document.GetInt(countKey, 0);
  int stored = std::max(document.LastNumberedField(namePrefix), document.LastNumberedField(valuePrefix));
  return std::min(count, stored);
}

}  // namespace

// Draws the text in pieces, each as much as fits above bottom, and calls turnPage between them.
// The callback has to end the current page and begin the next; y is reset to top here. On return y
// is below the last piece.
void FlowBlockText(LLayoutPage page, int* y, int side, int width, int top, int bottom, LLongString text,
                   const LGuiFont& font, LRGBColor color, int lineHeight, int alignment,
                   const std::function<void()>& turnPage) {
  // True from a page turn until something is drawn. It tells an empty page that can't hold a line
  // from a used page that is merely full, which stops the loop from turning pages forever.
  bool fresh = false;
  auto turn = [&]() {
    turnPage();
    *y = top;
    fresh = true;
  };
  *y += page.Inches(0.2);
  // If not even one line fits after the gap, the text starts on a new page at top, and the gap is
  // dropped.
  if (bottom - *y < lineHeight) turn();
  LLongString chunk;
  for (;;) {
    // Selected again in each round because turning the page may leave another font and colour in
    // use.
    SelectFont(page, font);
    SetTextColor(page, color);
    TakeFittingText(page, &text, width, bottom - *y, &chunk);
    if (chunk.IsEmpty() && fresh) {
      // A page too low for a line still takes one: the flow moves on.
      TakeFittingText(page, &text, width, std::max(lineHeight, bottom - *y), &chunk);
      // Even a width too narrow for a word gives up one character, so every round on a new page
      // shortens the text and the loop ends.
      if (chunk.IsEmpty()) TakeFirstCharacter(&text, &chunk);
    }
    // Nothing fitted on a page already in use: turn it and try again with the text unchanged.
    if (chunk.IsEmpty() && !text.IsEmpty()) {
      turn();
      continue;
    }
    int h = MeasureWrappedHeight(page, chunk, width);
    DrawAlignedText(page, chunk, side, *y, width, h, alignment);
    *y += h;
    fresh = false;
    if (text.IsEmpty()) break;
    // Turns at once when the rest doesn't fit in what is left. The measurement is limited to that
    // space, which saves measuring all of a long remainder, and the limit is kept from going below
    // 0 when y has passed bottom.
    if (bottom - *y < MeasureWrappedHeightAtMost(page, text, width, std::max(bottom - *y, 0))) turn();
  }
}

// Collects the rows first and hands them to the box in one go; they print in the order they are
// added. Optional rows are left out when their value is empty.
void DrawInvoiceDetails(LLayoutPage page, const LInvoiceRecord& invoice, const LDataRecord& options,
                        const LDataRecord& settings, const LTemplateRecord& style, bool draft, int x, int* y,
                        int width) {
  LShortString dateText, due, value, label;
  invoice.GetString("Date", "", dateText);
  FormatPrintedDate(options, dateText, value);
  // Copied now because value is a shared buffer that each call of field below overwrites.
  std::string date = value.c_str();
  // The cast makes negative terms count as large numbers, so only 0 and 1 go without a due date:
  // -1 becomes 4294967295 and passes. Missing terms count as 2 and pass too.
  if (static_cast<unsigned>(invoice.GetInt("PaymentTerms", 2)) >= 2) {
    LShortString stored;
    LFormatDate(invoice.GetDueDate(), stored);
    FormatPrintedDate(options, stored, due);
  }
  std::vector<DetailsRow> rows;
  // Returns a copy, since label is reused for the next title.
  auto titled = [&](const char* key, const char* fallback) {
    settings.GetString(key, fallback, label);
    return std::string(label.c_str());
  };
  auto field = [&](const char* name) {
    invoice.GetString(name, "", value);
    return std::string(value.c_str());
  };
  if (!date.empty()) rows.push_back({titled("InvoiceDateTitle", "Date:"), date, kDetailsLabelPlain, true});
  // The one standard row that is always present; a draft shows a marker in place of its key.
  rows.push_back({titled("InvoiceNoTitle", "Invoice No.:"), draft ? "[Draft]" : invoice.Key()});
  if (!field("OrderNumber").empty()) rows.push_back({titled("OrderNumColumnTitle", "Order No.:"), field("OrderNumber")});
  if (!due.IsEmpty() && settings.GetInt("PrintDueDate", 1) != 0) {
    rows.push_back({titled("DueDateTitle", "Due Date:"), due.c_str(), kDetailsLabelPlain, true});
  }
  if (settings.GetInt("PrintSalesperson", 1) != 0 && !field("SalesPerson").empty()) {
    rows.push_back({titled("SalespersonTitle", "Salesperson:"), field("SalesPerson"), kDetailsLabelWidened});
  }
  if (!field("ShipBy").empty()) rows.push_back({titled("ShipByColumnTitle", "Ship By:"), field("ShipBy")});
  if (!field("TrackingRef").empty()) {
    rows.push_back({titled("TrackingRefColumnTitle", "Tracking Ref No.:"), field("TrackingRef")});
  }
  if (!field("CustomerPO").empty()) {
    rows.push_back({titled("CustomerPONumColumnTitle", "Customer PO No:"), field("CustomerPO")});
  }
  int custom = CustomFieldCount(invoice, "CustomFieldsTopCount", "CustomFieldsTopName", "CustomFieldsTopValue");
  LShortString key;
  // Field numbers start at 1. The name is copied out before key is rebuilt for the value, and a
  // row is added even if one of them is empty.
  for (int i = 1; i <= custom; ++i) {
    Numbered(key, "CustomFieldsTopName%d", i);
    std::string name = field(key);
    Numbered(key, "CustomFieldsTopValue%d", i);
    rows.push_back({name, field(key)});
  }
  DrawDetailsBox(page, style, rows, kDetailsInvoiceColumns, x, y, width);
}

// Gives three separate heights so a caller can reserve room for each block. A block with nothing
// to print counts as 0, without a gap.
void MeasureNotesFooter(const LProfile& profile, LLayoutPage page, const char* settingsKey,
                        const LDocumentRecord& document, const DocumentPageMargins& margins, int* footerHeight,
                        int* notesTextHeight, int* notesFieldHeight, const LTemplateRecord* style) {
  LDataRecord settings;
  ReadSettings(profile, settingsKey, settings);
  NotesFonts fonts(page, style);
  // Only invoices carry stored copies of these texts; the other kinds always take them from their
  // settings record.
  const bool stored = strcmp(settingsKey, kMiscInvoice) == 0;
  const int g = page.Inches(0.2);
  // Placeholders are replaced before measuring because the inserted values can change the
  // wrapping. The 0.2 inch matches the gap that drawing puts above each block: with 100 units to
  // the inch, a text 60 high counts as 80.
  auto measure = [&](LLongString& text) {
    ReplaceInvoiceCommentPlaceholders(profile, document, text);
    int h = MeasureWrappedHeight(page, text, margins.contentWidth);
    return h > 0 ? h + g : 0;
  };
  LLongString text;
  *footerHeight = *notesTextHeight = *notesFieldHeight = 0;
  BlockText(profile, document, settings, stored, "CommonFootNotes", "FooterText", text);
  if (!text.IsEmpty()) {
    // The font must be selected before measure is called, which uses whatever font is current.
    SelectFont(page, fonts.BySize(settings.GetInt("FooterFontSize", 0)));
    *footerHeight = measure(text);
  }
  document.GetLongString("Notes", "", text);
  if (!text.IsEmpty()) {
    SelectFont(page, fonts.BySize(settings.GetInt("NotesFontSize", 0)));
    *notesFieldHeight = measure(text);
  }
  BlockText(profile, document, settings, stored, "CommonNotes", "NotesText", text);
  if (!text.IsEmpty()) *notesTextHeight = measure(text);
  RestoreFont(page);
}

// Draws the document's own notes, then the common notes, then the footer text, moving y down past
// each. Here the caller decides through allowStored whether stored copies may be used, so it must
// agree with the choice made in MeasureNotesFooter for the measured heights to hold.
void DrawNotesFooter(const LProfile& profile, LLayoutPage page, const LReportTable& rows, int* y,
                     const DocumentPageMargins& margins, const char* settingsKey, const LDocumentRecord& document,
                     uint64_t* pageCounter, bool drawFooter, bool drawNotesText, bool allowStored,
                     const LTemplateRecord* style) {
  LDataRecord settings;
  ReadSettings(profile, settingsKey, settings);
  NotesFonts fonts(page, style);
  const int notesAlign = settings.GetInt("NotesAlign", 0);
  const int footerAlign = settings.GetInt("FooterAlign", 0);
  SetTextColor(page, fonts.body.color);
  LLongString text;
  document.GetLongString("Notes", "", text);
  if (!text.IsEmpty()) {
    ReplaceInvoiceCommentPlaceholders(profile, document, text);
    if (margins.small) {
      // The small form's paper is as long as its content: its notes are drawn whole.
      const int h = MeasureWrappedHeight(page, text, margins.contentWidth);
      // The gap is added only when there is something to draw, as in the measurement.
      if (h > 0) {
        *y += page.Inches(0.2);
        DrawAlignedText(page, text, margins.side, *y, margins.contentWidth, h, notesAlign);
        *y += h;
      }
    } else if (MeasureWrappedHeightAtMost(page, text, margins.contentWidth, 1) > 0) {
      // The document's own notes, in the font current at the call, flow onto further pages like
      // the texts below: a long comment is never cut at the page's end or drawn under its caption.
      const LGuiFont current = page.Context().m_font;
      // Taken before the flow begins, while the current font is still selected; it is the least
      // space a page must offer for the text to start there.
      const int lineHeight = MeasureWrappedHeight(page, "0", page.PageWidth());
      FlowText(page, rows, y, margins, pageCounter, text, current, fonts.body.color, lineHeight, notesAlign, style);
    }
  }
  // The shared path of the two settings texts. It selects the font before taking the line height,
  // so the first-line test matches the size that is drawn.
  auto flow = [&](const LGuiFont& font, const char* storedField, const char* settingsField, int alignment) {
    SelectFont(page, font);
    int lineHeight = MeasureWrappedHeight(page, "0", page.PageWidth());
    BlockText(profile, document, settings, allowStored, storedField, settingsField, text);
    if (text.IsEmpty()) return;
    ReplaceInvoiceCommentPlaceholders(profile, document, text);
    // Replacing placeholders can leave a text with nothing to show. Without this test such a text
    // would still use up a gap and might turn a page. The limit of 1 is enough to tell whether it
    // has any height.
    if (MeasureWrappedHeightAtMost(page, text, margins.contentWidth, 1) <= 0) return;
    FlowText(page, rows, y, margins, pageCounter, text, font, fonts.body.color, lineHeight, alignment, style);
  };
  if (drawNotesText) flow(fonts.BySize(settings.GetInt("NotesFontSize", 0)), "CommonNotes", "NotesText", notesAlign);
  if (drawFooter) {
    flow(fonts.BySize(settings.GetInt("FooterFontSize", 0)), "CommonFootNotes", "FooterText", footerAlign);
  }
  RestoreFont(page);
}

namespace {

// The line of bottom custom field i: "name value".
std::string CustomFieldLine(const LDocumentRecord& document, int i) {
  LShortString key, name, value;
  Numbered(key, "CustomFieldsBottomName%d", i);
  document.GetString(key, "", name);
  Numbered(key, "CustomFieldsBottomValue%d", i);
  document.GetString(key, "", value);
  // The space is there even when the name or value is empty; DrawBottomCustomFields trims it
  // before drawing.
  return std::string(name.c_str()) + " " + value.c_str();
}

int BottomFieldCount(const LDocumentRecord& document) {
  return CustomFieldCount(document, "CustomFieldsBottomCount", "CustomFieldsBottomName", "CustomFieldsBottomValue");
}

}  // namespace

void MeasureBottomCustomFields(LLayoutPage page, const LDataRecord& settings, const LDocumentRecord& document,
                               const DocumentPageMargins& margins, int* height, const LTemplateRecord* style) {
  NotesFonts fonts(page, style);
  *height = 0;
  int n = BottomFieldCount(document);
  if (n <= 0) {
    RestoreFont(page);
    return;
  }
  SelectFont(page, fonts.BySize(settings.GetInt("FooterFontSize", 0)));
  const int g = page.Inches(0.2);
  for (int i = 1; i <= n; ++i) {
    *height += MeasureWrappedHeight(page, CustomFieldLine(document, i).c_str(), margins.contentWidth);
    // Each line carries the gap that drawing puts above it. With a gap of 20, two lines of 15 add
    // up to 35 and then 70.
    if (*height != 0) *height += g;
  }
  RestoreFont(page);
}

void DrawBottomCustomFields(LLayoutPage page, const LReportTable& rows, int* y, const DocumentPageMargins& margins,
                            const LDataRecord& settings, const LDocumentRecord& document, uint64_t* pageCounter,
                            const LTemplateRecord* style) {
  NotesFonts fonts(page, style);
  const int alignment = settings.GetInt("FooterAlign", 0);
  const int bottom = margins.small ? page.PageHeight() : margins.bottom;
  SetTextColor(page, fonts.body.color);
  int n = BottomFieldCount(document);
  if (n <= 0) {
    RestoreFont(page);
    return;
  }
  const LGuiFont& font = fonts.BySize(settings.GetInt("FooterFontSize", 0));
  SelectFont(page, font);
  const int g = page.Inches(0.2);
  for (int i = 1; i <= n; ++i) {
    std::string line = CustomFieldLine(document, i);
    // A field with neither name nor value is only a space and is skipped, gap included. Otherwise
    // the outer spaces go, so an empty name with the value 7 prints as "7" and aligns properly.
    size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    int h = MeasureWrappedHeight(page, line.c_str(), margins.contentWidth);
    // The gap and the whole line must fit. With bottom at 1000, a gap of 20 and a line of 15, a y
    // of 965 just fits and 966 turns the page. After a turn the line starts at the top without a
    // gap. A field is never split between pages, and its height stays valid because the font and
    // width don't change.
    if (bottom - (*y + g) < h) {
      TurnPageWithoutStyle(page, rows, pageCounter, margins);
      *y = margins.small ? 0 : margins.top;
      // The fields keep their own font and colour on the new page.
      SelectFont(page, font);
      SetTextColor(page, fonts.body.color);
    } else {
      *y += g;
    }
    DrawAlignedText(page, line.c_str(), margins.side, *y, margins.contentWidth, h, alignment);
    *y += h;
  }
  RestoreFont(page);
}
