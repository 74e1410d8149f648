#pragma once
// The remittance slip at the end of an invoice: a box with the heading "REMITTANCE", the slip's
// four label and value lines (BuildRemittanceStub) and, in the band kept at its foot, the line
// "Detach and return with payment".

#include <cstdint>

#include "layout/page_frame.h"
#include "reports/report_table.h"

// With measureOnly the height the slip takes, drawing nothing and leaving *y; otherwise draws the
// slip's box from *y across the content width, moves *y below its lines and returns the same
// height. The page counter comes by value: a page break inside the slip's lines would not raise
// the caller's.
int DrawRemittanceSlip(LLayoutPage page, int* y, const DocumentPageMargins& margins, const LReportTable& slip,
                       uint64_t pageCounter, const LTemplateRecord& style, bool measureOnly);

inline int DrawRemittanceSlipOnPage(LPdfPaintDevice* d, int* y, const DocumentPageMargins& m, const LReportTable& s,
                                    uint64_t c, const LTemplateRecord& t, bool measureOnly) {
  return DrawRemittanceSlip(d, y, m, s, c, t, measureOnly);
}
