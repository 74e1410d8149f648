// The invoice log page.

#include "layout/invoice_log_page.h"

#include <utility>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "layout/invoice_blocks.h"
#include "layout/page_frame.h"

void DrawInvoiceLogPage(LCanvasPageDevice* device, const DocumentJob& job) {
  LLayoutPage page(device);
  page.BeginPage();
  LDataRecord options;
  if (job.business && job.business->m_dataStore) LReadMiscRecord(*job.business->m_dataStore, kMiscOptions, options);
  DocumentPageMargins margins;
  ComputePageMargins(&margins, options, page, false, nullptr);
  LLongString log;
  LInvoiceRecord invoice;
  if (job.business && *job.number && FindInvoiceByNumber(job.business, &invoice, job.number)) {
    invoice.GetLongString("InvLog", "", log);
  }
  LGuiFont font;
  MakePageFont(&font, page, "Helvetica", 400, false, 11);
  SelectFont(page, font);
  if (!log.IsEmpty()) {
    const int lineHeight = MeasureWrappedHeight(page, "0", page.PageWidth());
    int y = margins.top;
    // A page too low for one line still takes a piece of the log on each page (the flow's rule),
    // so the pages end.
    FlowBlockText(page, &y, margins.side, margins.contentWidth, margins.top, page.PageHeight() - margins.top,
                  std::move(log), font, LRGBColor(), lineHeight, 0, [&]() {
                    page.EndPage(nullptr);
                    page.BeginPage();
                  });
  }
  page.EndPage(nullptr);
  RestoreFont(page);
}
