#pragma once
// The invoice's own blocks: the details box (date, number, order number, due date, salesperson,
// shipping, tracking, customer PO and the custom top fields), the notes and footer texts below
// the totals, and the bottom custom fields. The notes, footer and custom fields continue on new
// pages when they do not fit, each page turn keeping their font and colour.

#include <cstdint>
#include <functional>

#include "business/records/document_record.h"
#include "layout/page_frame.h"
#include "reports/report_table.h"

class LProfile;

// Flows a text from 0.2 inch below *y in font and colour at the alignment (DrawAlignedText) across
// width from side, down to bottom; where the rest does not fit turnPage ends the page and begins
// the next, and the flow goes on from top. Each page takes at least a piece of the text, so the
// flow always ends. *y ends below the last piece.
void FlowBlockText(LLayoutPage page, int* y, int side, int width, int top, int bottom, LLongString text,
                   const LGuiFont& font, LRGBColor color, int lineHeight, int alignment,
                   const std::function<void()>& turnPage);

// Draws the details box at (x, *y) in width and moves *y below it.
void DrawInvoiceDetails(LLayoutPage page, const LInvoiceRecord& invoice, const LDataRecord& options,
                        const LDataRecord& settings, const LTemplateRecord& style, bool draft, int x, int* y,
                        int width);

// The heights (text height + 0.2 inch gap, 0 when empty) of the footer text, the kind's notes
// text and the document's own notes.
void MeasureNotesFooter(const LProfile& profile, LLayoutPage page, const char* settingsKey,
                        const LDocumentRecord& document, const DocumentPageMargins& margins, int* footerHeight,
                        int* notesTextHeight, int* notesFieldHeight, const LTemplateRecord* style);
// Draws the document's notes, the notes text (drawNotesText) and the footer (drawFooter) from *y;
// allowStored prints an invoice's stored copies of the texts (not for drafts).
void DrawNotesFooter(const LProfile& profile, LLayoutPage page, const LReportTable& rows, int* y,
                     const DocumentPageMargins& margins, const char* settingsKey, const LDocumentRecord& document,
                     uint64_t* pageCounter, bool drawFooter, bool drawNotesText, bool allowStored,
                     const LTemplateRecord* style);

// The height the bottom custom fields take (one line plus the gap per field).
void MeasureBottomCustomFields(LLayoutPage page, const LDataRecord& settings, const LDocumentRecord& document,
                               const DocumentPageMargins& margins, int* height, const LTemplateRecord* style);
// Draws one "name value" line per bottom custom field in the footer font and alignment.
void DrawBottomCustomFields(LLayoutPage page, const LReportTable& rows, int* y, const DocumentPageMargins& margins,
                            const LDataRecord& settings, const LDocumentRecord& document, uint64_t* pageCounter,
                            const LTemplateRecord* style);

inline void DrawInvoiceDetailsOnPage(LPdfPaintDevice* d, const LInvoiceRecord& i, const LDataRecord& o,
                                     const LDataRecord& s, const LTemplateRecord& t, bool draft, int x, int* y, int w) {
  DrawInvoiceDetails(d, i, o, s, t, draft, x, y, w);
}
