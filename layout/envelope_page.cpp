// The envelope composer.

#include "layout/envelope_page.h"

#include <algorithm>
#include <climits>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "layout/header_blocks.h"
#include "output/company_data.h"

namespace {

// The bold and regular 11-point Helvetica of both blocks.
struct EnvelopeFonts {
  LGuiFont bold, regular;
  explicit EnvelopeFonts(LLayoutPage page) {
    MakePageFont(&bold, page, "Helvetica", 700, false, 11);
    MakePageFont(&regular, page, "Helvetica", 400, false, 11);
  }
};

// Begins and ends the page even when no business is open, so the device then gets one blank page
// rather than none.
void ComposeEnvelope(LLayoutPage page, const LEnvelopeJob& job) {
  page.BeginPage();
  SetStrokeColor(page, LRGBColor());
  if (job.business && job.business->IsOpen()) {
    DrawEnvelopeReturnAddress(page, *job.business);
    DrawEnvelopeRecipient(page, *job.business, job.customer);
  }
  page.EndPage(nullptr);
}

}  // namespace

void DrawEnvelopeReturnAddress(LLayoutPage page, LProfile& profile) {
  LShortString miscFolder;
  LDataRecord company, invoiceSettings;
  LoadCompanyRecord(profile, miscFolder, company);
  (void)LReadMiscRecord(profile, kMiscInvoice, invoiceSettings);
  LShortString name;
  LLongString address;
  company.GetString("Name", "", name);
  company.GetLongString("Address", "", address);
  const int m = page.Inches(0.125);
  const int tw = std::max(page.PageWidth() / 2 - m, 1);
  int x = m, y = m;
  int lw = 0, lh = 0;
  const double logoHeight = invoiceSettings.GetDoubleOr("LogoHeight", 0.75);
  // INT_MAX leaves the logo's width uncapped, so the shape test below sees its true proportions.
  // Without a readable logo lw and lh stay 0 and the text starts in the corner.
  MeasureCompanyLogo(page, company, INT_MAX, &lw, &lh, logoHeight);
  if (lh > 0) {
    int lx = m, ly = m;
    // The logo moves copies of the corner, so x and y change only as the chosen arrangement asks.
    DrawCompanyLogo(page, company, &lx, &ly, lw, false, logoHeight);
    // With 100 units to the inch and a logo 75 high, one 151 wide puts the text below it, at y = m
    // + 85; one 150 wide keeps the text beside it.
    if (lw > 2 * lh) {
      y = m + page.Inches(logoHeight + 0.1);
    } else {
      x = lx + page.Inches(0.2);
    }
  }
  EnvelopeFonts fonts(page);
  const int hn = DrawWrappedTextAt(page, fonts.bold, name, x, y, tw);
  DrawWrappedTextAt(page, fonts.regular, address, x, y + hn, tw);
  RestoreFont(page);
}

void DrawEnvelopeRecipient(LLayoutPage page, LProfile& profile, const char* customerKey) {
  LDataRecord customer;
  // A customer that can't be read leaves its key off the envelope.
  const bool known = profile.m_customers && customerKey && *customerKey &&
                     LDataRecord::ReadFile(profile.m_customers->Folder(), customerKey, &customer);
  LShortString contact;
  customer.GetString("Contact", "", contact);
  if (contact.IsEmpty()) customer.GetString("ContactFirst", "", contact);
  LLongString address;
  LBuildAddressBlock(customer, kLBillingAddressFields, address);
  // With 100 units to the inch and a page 950 wide, x is 475 and w is 425, so lines end at 900.
  const int x = page.PageWidth() / 2;
  const int w = std::max(x - page.Inches(0.5), 1);
  int y = page.Inches(1.375);
  EnvelopeFonts fonts(page);
  if (!contact.IsEmpty()) y += DrawWrappedTextAt(page, fonts.bold, contact, x, y, w);
  y += DrawWrappedTextAt(page, fonts.bold, known ? customerKey : "", x, y, w);
  DrawWrappedTextAt(page, fonts.regular, address, x, y, w);
  RestoreFont(page);
}

void DrawEnvelopePage(LCanvasPageDevice* device, const LEnvelopeJob& job) { ComposeEnvelope(device, job); }
void DrawEnvelopePages(LPdfPaintDevice* device, const LEnvelopeJob& job) { ComposeEnvelope(device, job); }

bool WriteEnvelopePdfFile(const LEnvelopeJob& job, int pageType, const char* path) {
  // Needed before the device is made: the callback below reports true even for the blank page of a
  // closed business.
  if (!job.business || !job.business->IsOpen()) return false;
  LPdfPaintDevice device(path, pageType);
  return FinishPdfFile(device, "Envelope", [&](LPdfPaintDevice* pdf) {
    DrawEnvelopePages(pdf, job);
    return true;
  });
}
