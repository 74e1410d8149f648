// The cheque page composer.

#include "layout/check_page.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/bill_links.h"
#include "business/documents/purchase_records.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "layout/header_blocks.h"
#include "layout/page_frame.h"
#include "output/company_data.h"
#include "output/document_job.h"

namespace {

// Wide enough that a text drawn in it never wraps.
constexpr int kUnbounded = 1 << 20;

// The comma-separated fields of a list, blanks after a comma skipped, empty fields left out.
std::vector<std::string> ListFields(const char* list) {
  std::vector<std::string> fields;
  // The blanks skipped are only those before a field; blanks after it stay part of it. "12,
  // 15,,20" gives "12", "15" and "20".
  for (LCsvFieldTokenizer t(list); !t.AtEnd(); t.Next()) {
    const char* field = t.Field();
    while (*field == ' ') ++field;
    if (*field) fields.emplace_back(field);
  }
  return fields;
}

// What every text of the cheque is drawn with.
struct CheckPen {
  // The pen draws in whatever font the page has selected; it never selects one itself. Callers
  // choose regular or bold with SelectFont before drawing and restore it afterwards.
  LLayoutPage page;
  LGuiFont regular, bold;
  // Draws the text left- and top-aligned on one line at (x, y); returns its height.
  int Line(const char* text, int x, int y) const {
    // An empty text draws nothing and has height 0, so callers can add the result to y without a
    // test of their own.
    if (!*text) return 0;
    const int h = MeasureLineHeight(page, text);
    DrawWrappedLayoutText(page, text, x, y, kUnbounded, h, 0);
    return h;
  }
  // Draws the text wrapped at width from (x, y), as tall as it measures there; returns its height.
  int Wrapped(const char* text, int x, int y, int width) const {
    if (!*text) return 0;
    const int h = MeasureWrappedHeight(page, text, width);
    DrawWrappedLayoutText(page, text, x, y, width, h, 0);
    return h;
  }
};

// The columns of a voucher stub.
struct StubColumns {
  // Offsets from the left in page units. At 100 units to the inch they are 100, 350, 150 and 350,
  // so the date (c2) and the amounts (c4) stand above each other, to the right of the names and
  // texts.
  int c1, c2, c3, c4;
  explicit StubColumns(LLayoutPage page)
      : c1(page.Inches(1)), c2(page.Inches(3.5)), c3(page.Inches(1.5)), c4(page.Inches(1.5) + page.Inches(2)) {}
};

// The head of a stub: the company name and the date, then the payee. Returns the y below it and
// gives the date's height.
int DrawStubHead(const CheckPen& pen, const StubColumns& c, const char* company, const char* payee, const char* date,
                 int y, int width, int* dateHeight) {
  *dateHeight = MeasureWrappedHeight(pen.page, date, width);
  // The company name and the date share one line, and y then moves by both heights, which leaves a
  // gap below them. With a date 20 high, a name 40 high and a payee 20 high, a stub starting at
  // 100 puts the payee at 160 and returns 200.
  const int nameHeight = pen.Wrapped(company, c.c1, y, width);
  pen.Wrapped(date, c.c2, y, width);
  y += *dateHeight + nameHeight;
  y += *dateHeight + pen.Wrapped(payee, c.c3, y, width);
  return y;
}

// A reference stub: the head, then the reference with the amount beside it.
void DrawCheckVoucherReference(const CheckPen& pen, const char* company, const char* payee, const char* date,
                               const char* amount, const char* reference, int y, int width) {
  const StubColumns c(pen.page);
  int dh = 0;
  y = DrawStubHead(pen, c, company, payee, date, y, width, &dh);
  pen.Wrapped(reference, c.c3, y, width);
  pen.Wrapped(amount, c.c4, y, width);
}

// A bills stub: the head, a line per linked purchase order (its total) or per bill with a
// reference (its amount paid), then the cheque's amount.
void DrawCheckVoucherBills(const CheckPen& pen, LProfile& profile, const char* company, const char* payee,
                           const char* date, const char* amount, const char* billNumbers, int y, int width) {
  const StubColumns c(pen.page);
  int dh = 0;
  y = DrawStubHead(pen, c, company, payee, date, y, width, &dh);
  LShortString money;
  // One line: the text at c3 and the money at c4, as tall as the text.
  auto line = [&](const char* text, int64_t value) {
    // The lambda moves the outer y, so each call starts where the last one ended. Only the text's
    // height counts, even if the money should wrap.
    profile.FormatMoney(value, money);
    const int h = pen.Wrapped(text, c.c3, y, width);
    pen.Wrapped(money, c.c4, y, width);
    y += h;
  };
  for (const std::string& number : ListFields(billNumbers)) {
    LBillRecord bill;
    // A bill number without a record is left out of the stub without a message.
    if (!FindBill(profile, bill, number.c_str())) continue;
    LLongString linked, reference;
    bill.GetLongString("LinkedPONumbers", "", linked);
    bill.GetLongString("ReferenceText", "", reference);
    // Linked purchase orders take precedence over the bill's own reference, and a bill with
    // neither gets no line.
    if (!linked.IsEmpty()) {
      for (const std::string& po : ListFields(linked.c_str())) {
        LPurchaseOrderRecord order;
        // An order that cannot be found still gets its line, with a total of 0, so that its number
        // remains visible on the stub.
        const int64_t total = FindPurchaseOrder(profile, order, po.c_str()) ? order.GetInt64("Total", 0) : 0;
        line(po.c_str(), total);
      }
    } else if (!reference.IsEmpty()) {
      line(reference.c_str(), GetBillAmountPaid(profile, bill));
    }
  }
  // Leaves a gap as high as the date between the last line and the cheque's amount.
  y += dh;
  pen.Wrapped(amount, c.c4, y, width);
}

}  // namespace

const char* DescribeCheckResult(LCheckResult result) {
  const bool cheque = LUsesChequeWord();
  switch (result) {
    case LCheckResult::kDrawn:
      return "";
    case LCheckResult::kNotFound:
      return cheque ? "There is no cheque of this number." : "There is no check of this number.";
    case LCheckResult::kNegative:
      return cheque ? "A cheque for a negative amount cannot be printed: the amount has no words."
                    : "A check for a negative amount cannot be printed: the amount has no words.";
    case LCheckResult::kTooLarge:
      return cheque ? "The cheque's amount is too large to be written in words."
                    : "The check's amount is too large to be written in words.";
    case LCheckResult::kNoBusiness:
      return "No business is open.";
    case LCheckResult::kNotWritten:
      return "The PDF file could not be written.";
  }
  // Reached only by a value outside the enumeration; the caller then gets an empty text and never
  // a null pointer.
  return "";
}

LCheckResult FormatCheckAmountInWords(int64_t total, int digits, const char* currencyName, bool spellCents,
                                      const char* subunit, LLongString& out) {
  out.Assign("");
  // Refused before the division, which would otherwise give a negative whole and a negative
  // remainder.
  if (total < 0) return LCheckResult::kNegative;
  // A currency never has more minor digits than this; more would overflow the divisor.
  digits = std::clamp(digits, 0, 9);
  int64_t div = 1;
  for (int i = 0; i < digits; ++i) div *= 10;
  // A total of 12345 with 2 digits has the divisor 100, which gives 123 whole and 45 minor units.
  // With 0 digits the divisor is 1 and the remainder is always 0.
  const int64_t whole = total / div;
  const int64_t minor = total % div;
  if (!FormatNumberInWords(whole, out)) return LCheckResult::kTooLarge;
  // "Zero" alone ends without the blank every other word has: the rest must not run into it.
  if (whole == 0) out.Append(" ");
  LLongString tail;
  if (minor == 0) {
    tail.Format("%s only****", currencyName);
  } else if (!spellCents) {
    // For 45 minor units of 100 the words of the whole are followed by "and 45/100 Dollars
    // only****". The closing marks fill the end of the line on each of the forms.
    tail.Format("and %lld/%lld %s only****", static_cast<long long>(minor), static_cast<long long>(div), currencyName);
  } else {
    LLongString minorWords;
    (void)FormatNumberInWords(minor, minorWords);  // below div: always has words
    // A null subunit and an empty one differ: null means that none is stored and gives "Cent",
    // while an empty one gives "cents". The words of the number already end in a blank, so none
    // stands before the subunit.
    if (subunit && !*subunit) {
      tail.Format("%s and %scents only****", currencyName, minorWords.c_str());
    } else {
      tail.Format("%s and %s%s only****", currencyName, minorWords.c_str(), subunit ? subunit : "Cent");
    }
  }
  out.Append(tail.c_str());
  return LCheckResult::kDrawn;
}

namespace {

LCheckResult ComposeCheck(LLayoutPage page, const LCheckJob& job) {
  // The one test both Draw functions rely on, since everything below reads settings and records of
  // the open business.
  if (!job.business || !job.business->IsOpen()) return LCheckResult::kNoBusiness;
  LProfile& profile = *job.business;
  LDataRecord settings, options, invoiceSettings, check;
  LReadMiscRecord(profile, "Check", settings);
  LReadMiscRecord(profile, kMiscOptions, options);
  LReadMiscRecord(profile, kMiscInvoice, invoiceSettings);
  // The result is kept and not acted on yet. Without a record the total is 0 and the texts are
  // empty, and the function goes on to the last line before it reports the missing cheque.
  const bool found = FindCheckByNumber(profile, job.number, check);
  const int64_t total = check.GetInt64("Total", 0);

  // The words first: a cheque without them is never begun.
  LShortString currency, subunit;
  // With the currency name switched off, currency stays empty and the words are written without
  // it.
  if (settings.GetBool("CurrencyNameEnabled", true)) options.GetString("CurrencyName", "Dollars", currency);
  // Asked separately because the default "Cent" below would hide whether the field exists. A
  // missing field is passed on as a null pointer and a stored empty one as an empty text.
  const bool subunitStored = options.HasField("CurrencySubunit");
  options.GetString("CurrencySubunit", "Cent", subunit);
  LLongString words;
  const LCheckResult spelled =
      FormatCheckAmountInWords(total, profile.CurrencyDigits(), currency, settings.GetBool("SpellCentsEnabled", false),
                               subunitStored ? subunit.c_str() : nullptr, words);
  // Nothing has been drawn up to here, so a refused amount leaves no started page behind.
  if (spelled != LCheckResult::kDrawn) return spelled;

  page.BeginPage();
  SetStrokeColor(page, LRGBColor());
  CheckPen pen{page, {}, {}};
  MakePageFont(&pen.regular, page, "Helvetica", 400, false, 11);
  MakePageFont(&pen.bold, page, "Helvetica", 700, false, 11);

  const int width = page.PageWidth();
  const int height = page.PageHeight();
  // The margin is reduced by the page's own offset on both sides. With a page 2400 wide, a margin
  // of 225 and an offset of 75 this gives 2400 - 2 * 150 = 2100. The lower bound of 1 keeps very
  // wide margins from giving a width of zero or less.
  const int textWidth = std::max(1, width - 2 * (page.Inches(options.GetDoubleOr("MarginSides", 0.75)) - page.OffsetX()));
  const int halfText = textWidth / 2;
  const int third = height / 3, half = height / 2, halfInch = page.Inches(0.5);
  const bool vouchers = settings.GetBool("VoucherPrintingEnabled", false);
  const bool threePart = settings.GetBool("ThreePartCheck", true);
  int position = settings.GetInt("CheckPosition", 0);
  // Positions are 0 for top, 1 for middle and 2 for bottom. A sheet in two parts has no middle, so
  // 1 falls back to the top there, as does any stored value out of range.
  if (position < 0 || position > 2 || (position == 1 && !threePart)) position = 0;
  // A stub at -1 is not drawn. Without vouchers both keep that value and the cheque stays at the
  // top, whatever position is stored.
  int yOff = 0, stub1 = -1, stub2 = -1;
  if (vouchers) {
    if (threePart) {
      // The cheque takes one third and the stubs the other two, each half an inch below the top of
      // its part. With a height of 3300 and 300 units to the inch, position 2 puts the cheque at
      // 2200 and the stubs at 150 and 1250.
      yOff = position * third;
      stub1 = position == 0 ? third + halfInch : halfInch;
      stub2 = position == 2 ? third + halfInch : 2 * third + halfInch;
    } else {
      // Only stub1 is used on a sheet in two parts; stub2 keeps its -1.
      yOff = position == 2 ? half : 0;
      stub1 = position == 2 ? halfInch : half + halfInch;
    }
  }
  // Positions are stored in inches measured from the top of the cheque's own part, and yOff moves
  // them to where that part lies on the sheet. The stubs do not go through here, since their tops
  // are already sheet positions.
  auto at = [&](const char* key, double left, const char* topKey, double top, int* x, int* y) {
    *x = page.Inches(settings.GetDoubleOr(key, left));
    *y = page.Inches(settings.GetDoubleOr(topKey, top)) + yOff;
  };

  LShortString date, printed, figures, money, payee, bill, reference;
  check.GetString("Date", "", date);
  FormatPrintedDateForProfile(profile, date, printed);
  if (settings.GetBool("CurrencySymbolEnabled", true)) {
    profile.FormatMoney(total, money);
  } else {
    profile.FormatAmount(total, money);
  }
  // The leading stars go only on the cheque's own amount; the stubs are given money without them.
  figures = "***";
  figures.Append(money.c_str());
  check.GetString("Customer", "", payee);
  check.GetString("BillPaymentRef", "", bill);
  check.GetString("ReferenceNumber", "", reference);
  LLongString notes, ownAddress;
  check.GetLongString("Notes", "", notes);
  check.GetLongString("Address", "", ownAddress);

  int x = 0, y = 0;
  SelectFont(page, pen.regular);
  // The number comes from the stored record and not from the job, so a cheque that was not found
  // shows none.
  if (found && *check.Key()) {
    at("CheckNumberLeft", 6.5, "CheckNumberTop", 0.5, &x, &y);
    SelectFont(page, pen.bold);
    pen.Line(check.Key(), x, y);
    RestoreFont(page);
  }
  at("DateLeft", 6.5, "DateTop", 0.8, &x, &y);
  pen.Line(printed, x, y);
  at("SupplierLeft", 1.3, "SupplierTop", 1.0, &x, &y);
  pen.Wrapped(payee, x, y, halfText);
  at("SpelledAmountLeft", 1.6, "SpelledAmountTop", 1.3, &x, &y);
  pen.Wrapped(words.c_str(), x, y, textWidth);
  at("AmountLeft", 6.5, "AmountTop", 1.4, &x, &y);
  pen.Line(figures, x, y);
  // This block is placed by settings of its own and repeats the payee above the address. Each
  // Wrapped call returns the height it used, so an empty part takes up no room.
  if (settings.GetBool("AddressEnabled", true) && !payee.IsEmpty()) {
    at("AddressLeft", 1.3, "AddressTop", 1.6, &x, &y);
    y += pen.Wrapped(payee, x, y, halfText);
    LDataRecord supplier;
    // The supplier's current address is preferred. The one stored with the cheque is used when no
    // supplier of that name exists or the supplier table is not there.
    if (profile.m_suppliers && FindRecordByName(profile.m_suppliers->Folder(), &supplier, payee)) {
      LLongString address, extra;
      LBuildAddressBlock(supplier, kLBillingAddressFields, address);
      supplier.GetLongString("AdditionalInfo", "", extra);
      y += pen.Wrapped(address.c_str(), x, y, halfText);
      pen.Wrapped(extra.c_str(), x, y, halfText);
    } else {
      pen.Wrapped(ownAddress.c_str(), x, y, halfText);
    }
  }
  if (settings.GetBool("NotesEnabled", true)) {
    at("NotesLeft", 1.3, "NotesTop", 2.0, &x, &y);
    pen.Wrapped(notes.c_str(), x, y, textWidth);
  }
  LShortString miscFolder;
  LDataRecord company;
  LoadCompanyRecord(profile, miscFolder, company);
  if (settings.GetBool("CompanyLogoEnabled", false)) {
    at("CompanyLogoLeft", 1.2, "CompanyLogoTop", 0.5, &x, &y);
    DrawCompanyLogo(page, company, &x, &y, textWidth, false, invoiceSettings.GetDoubleOr("LogoHeight", 0.75));
  }
  LShortString companyName;
  company.GetString("Name", "", companyName);
  if (settings.GetBool("CompanyInfoEnabled", false)) {
    at("CompanyInfoLeft", 1.6, "CompanyInfoTop", 0.5, &x, &y);
    LLongString address;
    company.GetLongString("Address", "", address);
    // Bold covers the company name only, and the RestoreFont after it brings back the regular font
    // for the address. Each SelectFont on this page needs its RestoreFont.
    SelectFont(page, pen.bold);
    y += pen.Wrapped(companyName, x, y, halfText);
    RestoreFont(page);
    pen.Wrapped(address.c_str(), x, y, halfText);
  }
  if (vouchers) {
    // Both stubs of a sheet show the same: the bills of the cheque's bill payment, else its
    // reference, else nothing.
    LDataRecord payment;
    // The payment is read only when the cheque names one. If it cannot be read, the cheque counts
    // as not paying bills and its reference is shown instead.
    const bool paysBills = !bill.IsEmpty() && LReadBusinessRecord(profile, "BillPayments", bill, &payment);
    LLongString billNumbers;
    payment.GetLongString("BillNumber", "", billNumbers);
    for (int top : {stub1, stub2}) {
      if (top < 0) continue;
      if (paysBills) {
        DrawCheckVoucherBills(pen, profile, companyName, payee, printed, money, billNumbers.c_str(), top, halfText);
      } else if (!reference.IsEmpty()) {
        DrawCheckVoucherReference(pen, companyName, payee, printed, money, reference, top, halfText);
      }
    }
  }
  // Undoes the selection of the regular font made before the first text; a return added in between
  // would have to do this and end the page as well.
  RestoreFont(page);
  page.EndPage(nullptr);
  // A missing cheque has still drawn a page, so callers must look at the result before they keep
  // it.
  return found ? LCheckResult::kDrawn : LCheckResult::kNotFound;
}

}  // namespace

// Both entry points turn their device into a layout page and share one composer, so a cheque looks
// the same on a canvas and in a PDF.
LCheckResult DrawCheckPage(LCanvasPageDevice* device, const LCheckJob& job) { return ComposeCheck(device, job); }
LCheckResult DrawCheckPages(LPdfPaintDevice* device, const LCheckJob& job) { return ComposeCheck(device, job); }

LCheckResult WriteCheckPdfFile(const LCheckJob& job, const char* path) {
  // Tested here as well as in ComposeCheck, because the page type is taken from the business and
  // the device is made for the path before any drawing begins.
  if (!job.business || !job.business->IsOpen()) return LCheckResult::kNoBusiness;
  LDocumentJob pageJob;
  pageJob.business = job.business;
  LPdfPaintDevice device(path, GetDocumentPageType(pageJob));
  // Starts as not written, so that this is reported if the drawing function is never called.
  LCheckResult result = LCheckResult::kNotWritten;
  const bool written = FinishPdfFile(device, DocumentPdfTitle("Check", job.number.c_str()), [&](LPdfPaintDevice* pdf) {
    result = DrawCheckPages(pdf, job);
    // Anything other than a drawn cheque is passed on as a failure, including the page of a cheque
    // that was not found.
    return result == LCheckResult::kDrawn;
  });
  // Three outcomes: the file was written; the page was drawn but the file failed, which gives
  // kNotWritten; or the drawing itself refused, and its own reason is returned.
  return written ? LCheckResult::kDrawn : result == LCheckResult::kDrawn ? LCheckResult::kNotWritten : result;
}
