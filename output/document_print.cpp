// Printing documents: the settings of a page type, the page source over the composer table, the
// paper size kept after a print, then each kind's operation.

#include "output/document_print.h"

#include <functional>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/formats/paper_size.h"
#include "graphics/print.h"
#include "output/document_send.h"

namespace {

// Draws a document's pages with the painter it was made with.
class LDocumentPageSource : public LPrintPageSource {
 public:
  // The painter is moved in and owned here, but whatever it captured by reference must live until
  // printing has ended.
  explicit LDocumentPageSource(std::function<void(LCanvasPageDevice*)> draw) : m_draw(std::move(draw)) {}
  void Draw(LCanvasPageDevice* device) override { m_draw(device); }

 private:
  std::function<void(LCanvasPageDevice*)> m_draw;
};

// After a print: PaperSize as GetPaperSize reads it, so an unknown stored value becomes 0.
void KeepPaperSize(LProfile& profile) {
  // Must outlive options, which is bound to this folder; being declared first, it is destroyed
  // last.
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return;
  LDataRecord options;
  options.Get(misc, kMiscOptions);
  const int paper = GetPaperSize(options);
  // The default of -1 is no value GetPaperSize gives, so a missing PaperSize also differs and is
  // written. A stored 7 is read as 0 and 0 is saved; a stored 24 matches and nothing is written.
  if (options.GetInt("PaperSize", -1) != paper) {
    options.SetInt("PaperSize", paper);
    (void)options.Commit();
  }
}

// Settings and page source live on this stack frame, which is enough because the print call waits
// for the job. A cancelled or failed print returns before the paper size is touched.
bool Print(LProfile& profile, LWindow* owner, int pageType, bool turned,
           std::function<void(LCanvasPageDevice*)> draw) {
  LPrintSettings settings;
  LDocumentPrintSettings(pageType, &settings);
  LDocumentPageSource source(std::move(draw));
  if (!LPrintDocumentPages(owner, &settings, &source)) return false;
  if (!turned) KeepPaperSize(profile);
  return true;
}

}  // namespace

void LDocumentPrintSettings(int pageType, LPrintSettings* settings) {
  *settings = LPrintSettings();
  // Types 12, 13 and 14 are papers 0, 1 and 2 plus the 12 that landscape adds, so each shares its
  // upright type's paper below. Type 12 reaches the default, as 0 does.
  settings->m_orientation = pageType >= 12 && pageType <= 14 ? 1 : 0;
  switch (pageType) {
    case 1:
    case 13: settings->m_paperIndex = 18; break;
    case 2:
    case 14: settings->m_paperIndex = 19; break;
    case 24: settings->m_paperIndex = 6; break;
    case 25: settings->m_paperIndex = 7; break;
    case 15: settings->m_paperIndex = 8; break;
    default: settings->m_paperIndex = 5; break;
  }
  // The size is looked up for the same paper index, 8, that the switch has just set; the two must
  // be changed together.
  if (pageType == 15) {
    double width = 0, height = 0;
    LGetPaperSizeMm(8, &width, &height);
    settings->m_printableWidth = static_cast<float>(width);
    settings->m_printableHeight = static_cast<float>(height);
    settings->m_printableSizeKnown = true;
  }
}

namespace {

// Prints job's pages through draw, a composer of the installed table; false when it has none.
template <typename Job, typename Draw>
bool PrintComposed(LProfile& profile, LWindow* owner, const Job& job, Draw draw) {
  // A null painter means the layout registered none for this form. It is caught here, before any
  // print panel opens.
  if (!draw) return false;
  // The third argument is the job's own flag, not the page type: a landscape job on paper 24 keeps
  // type 24 but still leaves PaperSize alone. The lambda holds job by reference, valid because
  // Print returns after the drawing is over.
  return Print(profile, owner, GetDocumentPageType(job), job.landscape || job.envelope,
               [draw, &job](LCanvasPageDevice* device) { (void)draw(device, job); });
}

}  // namespace

bool PrintDocument(LDocumentOutputKind kind, LProfile& profile, LWindow* owner, const LDocumentJob& job) {
  const LDocumentComposers* table = LGetDocumentComposers();
  const int k = static_cast<int>(kind);
  // The range is tested before the table is indexed, so a kind outside it gives false.
  return table && k >= 0 && k < kDocumentOutputKindCount && PrintComposed(profile, owner, job, table->drawPage[k]);
}

bool PrintSupplierStatement(LProfile& profile, LWindow* owner, const LSupplierStatementJob& job) {
  const LDocumentComposers* table = LGetDocumentComposers();
  return table && PrintComposed(profile, owner, job, table->drawSupplierStatementPage);
}

bool PrintCustomerStatement(LProfile& profile, LWindow* owner, const LStatementJob& job) {
  const LDocumentComposers* table = LGetDocumentComposers();
  return table && PrintComposed(profile, owner, job, table->drawStatementPage);
}

bool PrintCustomerEnvelope(LProfile& profile, LWindow* owner, const LEnvelopeJob& job) {
  const LDocumentComposers* table = LGetDocumentComposers();
  // The business is required here because its page type is read through the pointer below.
  if (!table || !table->drawEnvelopePage || !job.business) return false;
  const auto draw = table->drawEnvelopePage;
  // Passing false for turned lets a finished print store PaperSize, as an upright document does.
  return Print(profile, owner, LPlainPaperPageType(*job.business), false,
               [draw, &job](LCanvasPageDevice* device) { draw(device, job); });
}

bool PrintInvoiceRecordsLog(LProfile& profile, LWindow* owner, const LDocumentJob& job) {
  const LDocumentComposers* table = LGetDocumentComposers();
  return table && PrintComposed(profile, owner, job, table->drawInvoiceLogPage);
}
