// The shipping label composers.

#include "layout/shipping_label.h"

#include <algorithm>

#include "business/context/profile.h"
#include "business/documents/address_block.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "output/company_data.h"

namespace {

// The label's geometry in device units (all products truncated, halvings and thirds integer).
struct LabelGeometry {
  // The upright rules stand at mid and twoThirds and the level ones at y1 to y4; blockLimit is the
  // height a FROM or TO block may take in 10 points. With 100 units to the inch, width is 375, pad
  // 12, halfPad 6, mid 187 and twoThirds 250.
  int width, pad, halfPad, mid, twoThirds, column, y1, y2, y3, y4, blockLimit;
  explicit LabelGeometry(LLayoutPage page) {
    width = page.Inches(3.75);
    pad = page.Inches(0.125);
    halfPad = pad / 2;
    mid = width / 2;
    twoThirds = 2 * width / 3;
    // Both address columns share this width: one runs from pad to halfPad short of the middle
    // rule, the other starts halfPad beyond it and ends at most one unit from the right pad. At
    // least 1 keeps the wrapping width positive on a very coarse device.
    column = std::max(mid - pad - halfPad, 1);
    // Only the first band includes the top pad; y2 to y4 each add 0.75 inch to the rule above, so
    // moving y1 moves all the lower rules with it.
    y1 = page.Inches(1) + pad;
    y2 = y1 + page.Inches(0.75);
    y3 = y2 + page.Inches(0.75);
    y4 = y3 + page.Inches(0.75);
    blockLimit = page.Inches(0.875);
  }
  // The order-number and invoice-number boxes stay inside the right third, up to the right rule.
  int ThirdBoxWidth() const { return std::max(width - twoThirds - halfPad - pad, 1); }
};

// A heading, a name and an address, one below the other at (x, pad) in the column: in bold and
// regular 10 points, or the smaller size when 10 points would pass the block's height limit.
void DrawLabelBlock(LLayoutPage page, const char* heading, const char* name, const char* address, int x,
                    int smallerPoints) {
  const LabelGeometry g(page);
  LGuiFont bold, regular;
  // Besides returning the height, measure leaves bold and regular made at the size it was given,
  // and the drawing below uses them as they were left.
  auto measure = [&](double points) {
    MakePageFont(&bold, page, "Helvetica", 700, false, points);
    MakePageFont(&regular, page, "Helvetica", 400, false, points);
    SelectFont(page, bold);
    int h = MeasureWrappedHeight(page, heading, g.column) + MeasureWrappedHeight(page, name, g.column);
    RestoreFont(page);
    SelectFont(page, regular);
    h += MeasureWrappedHeight(page, address, g.column);
    RestoreFont(page);
    return h;
  };
  // The second call is made for its effect on the fonts, and its height is not needed. Without it
  // a block over the limit would still be drawn in 10 points.
  if (measure(10) > g.blockLimit) measure(smallerPoints);
  int y = g.pad;
  y += DrawWrappedTextAt(page, bold, heading, x, y, g.column);
  RestoreFont(page);
  y += DrawWrappedTextAt(page, bold, name, x, y, g.column);
  RestoreFont(page);
  DrawWrappedTextAt(page, regular, address, x, y, g.column);
  RestoreFont(page);
}

// A bold text in a box of fixed height: what wraps past it is cut off.
void DrawBoxText(LLayoutPage page, const char* text, double points, int x, int y, int width, int height) {
  LGuiFont font;
  MakePageFont(&font, page, "Helvetica", 700, false, points);
  SelectFont(page, font);
  DrawWrappedLayoutText(page, text, x, y, width, height, 0);
  RestoreFont(page);
}

// The largest whole size from points down to floor at which the bold text stands on one line of the
// width, so that a long number shrinks inside its box in place of wrapping and losing its end.
double FitBoxPoints(LLayoutPage page, const char* text, double points, double floor, int width) {
  // From 30 with a floor of 8, the sizes 30 down to 9 are tried in turn and the first that fits is
  // returned; if none fits, 8 comes back without being measured. A start at or below the floor is
  // returned unchanged.
  for (; points > floor; points -= 1) {
    LGuiFont font;
    MakePageFont(&font, page, "Helvetica", 700, false, points);
    SelectFont(page, font);
    const bool fits = MeasureLineWidth(page, text) <= width;
    // The font is local to this pass, so it is deselected before the loop can break or the font is
    // destroyed.
    RestoreFont(page);
    if (fits) break;
  }
  return points;
}

void DrawRules(LLayoutPage page) {
  const LabelGeometry g(page);
  LPaintContext& c = page.Context();
  // The middle rule parts only the top band, and the twoThirds rule only the second and fourth.
  // The third band stays undivided because the instructions run across it.
  c.DrawLine(g.mid, g.pad, g.mid, g.y1);
  c.DrawLine(g.pad, g.y1, g.width - g.pad, g.y1);
  c.DrawLine(g.twoThirds, g.y1, g.twoThirds, g.y2);
  c.DrawLine(g.pad, g.y2, g.width - g.pad, g.y2);
  c.DrawLine(g.pad, g.y3, g.width - g.pad, g.y3);
  c.DrawLine(g.twoThirds, g.y3, g.twoThirds, g.y4);
  c.DrawLine(g.pad, g.y4, g.width - g.pad, g.y4);
}

void ComposeInvoiceLabel(LLayoutPage page, const LShippingLabelJob& job) {
  // The page is begun, ruled and ended on every path, so a job without an open business still
  // gives an empty ruled label.
  page.BeginPage();
  SetStrokeColor(page, LRGBColor());
  if (job.business && job.business->IsOpen()) {
    LProfile& profile = *job.business;
    const LabelGeometry g(page);
    LInvoiceRecord invoice;
    // An empty number is not looked up. When no invoice is found the blocks are still drawn, and
    // the order-number box is left out.
    const bool found = !job.number.IsEmpty() && FindInvoiceByNumber(&profile, &invoice, job.number);
    DrawShippingLabelFromBlock(page, profile);
    LShortString customer, order;
    LLongString address;
    invoice.GetString("Customer", "", customer);
    // The shipping address counts only when the invoice asks for it; an empty one falls through to
    // the invoice's ordinary address.
    if (invoice.GetBool("ShippingAddressRequired", false)) invoice.GetLongString("ShippingAddress", "", address);
    if (address.IsEmpty()) invoice.GetLongString("Address", "", address);
    DrawShippingLabelToBlock(page, profile, customer, address);
    invoice.GetString("OrderNumber", "", order);
    // Starting halfPad right of the rule, a box of ThirdBoxWidth ends one pad short of the label's
    // right edge.
    const int boxX = g.twoThirds + g.halfPad;
    if (found && !order.IsEmpty()) {
      const std::string po = std::string("PO ") + order.c_str();
      DrawBoxText(page, po.c_str(), 12, boxX, g.pad + page.Inches(1.05), g.ThirdBoxWidth(), page.Inches(0.5));
    }
    if (!job.instructions.IsEmpty()) {
      // The box starts about 0.125 inch below the y2 rule and ends about as far above y3, so both
      // 12-point lines of text and the rules stay apart.
      DrawBoxText(page, job.instructions, 12, g.pad, g.pad + page.Inches(1.875), std::max(g.width - 2 * g.pad, 1),
                  page.Inches(0.5));
    }
    // The number comes from the job rather than the record, so it prints even when the invoice is
    // not found.
    DrawBoxText(page, job.number, FitBoxPoints(page, job.number, 30, 8, g.ThirdBoxWidth()), boxX,
                g.pad + page.Inches(2.6), g.ThirdBoxWidth(), page.Inches(0.5));
  }
  DrawRules(page);
  page.EndPage(nullptr);
}

void ComposeCustomerLabel(LLayoutPage page, const LShippingLabelJob& job) {
  page.BeginPage();
  if (job.business && job.business->IsOpen()) {
    LProfile& profile = *job.business;
    const LabelGeometry g(page);
    LDataRecord customer;
    // Here the job's number is the customer's name and serves as the record key. A failed read is
    // passed over, and the name still heads the TO block.
    if (profile.m_customers && !job.number.IsEmpty()) {
      (void)LDataRecord::ReadFile(profile.m_customers->Folder(), job.number, &customer);
    }
    LLongString address;
    LBuildAddressBlock(customer, kLShippingAddressFields, address);
    // The billing fields stand in only when the shipping fields give no address at all.
    if (address.IsEmpty()) LBuildAddressBlock(customer, kLBillingAddressFields, address);
    DrawShippingLabelFromBlock(page, profile);
    DrawShippingLabelToBlock(page, profile, job.number, address);
    if (!job.instructions.IsEmpty()) {
      DrawBoxText(page, job.instructions, 12, g.pad, g.pad + page.Inches(1.875), std::max(g.width - 2 * g.pad, 1),
                  page.Inches(0.5));
    }
  }
  DrawRules(page);
  page.EndPage(nullptr);
}

bool WriteLabel(const LShippingLabelJob& job, const char* path, const char* kind,
                void (*draw)(LPdfPaintDevice*, const LShippingLabelJob&)) {
  // Refused before the device is made, because the composers would otherwise draw a label with
  // rules and nothing else.
  if (!job.business || !job.business->IsOpen()) return false;
  LPdfPaintDevice device(path, GetDocumentPageType(job));
  return FinishPdfFile(device, DocumentPdfTitle(kind, job.number.c_str()), [&](LPdfPaintDevice* pdf) {
    draw(pdf, job);
    return true;
  });
}

}  // namespace

void DrawShippingLabelFromBlock(LLayoutPage page, LProfile& profile) {
  LShortString miscFolder;
  LDataRecord company;
  LoadCompanyRecord(profile, miscFolder, company);
  LShortString name;
  LLongString address;
  company.GetString("Name", "", name);
  company.GetLongString("Address", "", address);
  DrawLabelBlock(page, "FROM:  ", name, address, LabelGeometry(page).pad, 8);
}

void DrawShippingLabelToBlock(LLayoutPage page, LProfile& profile, const char* name, const char* address) {
  LDataRecord customer;
  LShortString contact;
  // The record is read only for the contact in the heading; name and address are drawn as the
  // caller passed them, with null taken as empty. Without a contact the heading is just "TO:  ".
  if (name && *name && profile.m_customers && LDataRecord::ReadFile(profile.m_customers->Folder(), name, &customer)) {
    customer.GetString("Contact", "", contact);
    if (contact.IsEmpty()) customer.GetString("ContactFirst", "", contact);
  }
  const std::string heading = std::string("TO:  ") + contact.c_str();
  const LabelGeometry g(page);
  DrawLabelBlock(page, heading.c_str(), name ? name : "", address ? address : "", g.mid + g.halfPad, 9);
}

// Canvas and PDF go through the same composer, so a layout change there reaches both outputs.
void DrawShippingLabelOnCanvas(LCanvasPageDevice* device, const LShippingLabelJob& job) {
  ComposeInvoiceLabel(device, job);
}
void DrawShippingLabelPages(LPdfPaintDevice* device, const LShippingLabelJob& job) { ComposeInvoiceLabel(device, job); }
void DrawCustomerShippingLabelOnCanvas(LCanvasPageDevice* device, const LShippingLabelJob& job) {
  ComposeCustomerLabel(device, job);
}
void DrawCustomerShippingLabelPages(LPdfPaintDevice* device, const LShippingLabelJob& job) {
  ComposeCustomerLabel(device, job);
}

bool WriteShippingLabelPdfFile(const LShippingLabelJob& job, const char* path) {
  return WriteLabel(job, path, "Shipping Label", DrawShippingLabelPages);
}
bool WriteCustomerShippingLabelPdfFile(const LShippingLabelJob& job, const char* path) {
  return WriteLabel(job, path, "Shipping Label", DrawCustomerShippingLabelPages);
}
