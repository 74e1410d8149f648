#pragma once
// The cheque page: one cheque of the Checks table on one page, every text at its setting's
// position (inches from the top-left corner of the sheet, Misc "Check") so that it lines up with
// pre-printed cheque stationery: number, date, payee, the amount in figures and in words, the
// payee's address, the memo, optionally the company's logo, name and address, and on a sheet with
// vouchers one or two stubs that list what the cheque pays (the bills of its bill payment, or its
// reference). DrawCheckPage draws on a canvas page device (preview, print panel),
// DrawCheckPages on a PDF page device; both draw exactly one page.
//
// A cheque whose amount has no words (a negative total, or a whole part of
// kLNumberInWordsLimit or more) is refused: no page is begun, and the result tells why, so that
// it is never printed with wrong or missing words. A cheque number that names no cheque draws the
// page from an empty record (a zero amount) and says so.
//
// The composer reads its records afresh and writes nothing. Thread rule: the thread that asks for
// the cheque; the job and device are its own.

#include <cstdint>

#include "foundation/text/string.h"
#include "graphics/paint_device.h"
#include "layout/page_source.h"

class LProfile;

struct LCheckJob {
  LProfile* business = nullptr;  // not owned
  LShortString number;           // the cheque's CheckNumber
};

enum class LCheckResult {
  kDrawn,
  kNotFound,   // drawn from an empty record
  kNegative,   // refused: nothing drawn
  kTooLarge,   // refused: nothing drawn
  kNoBusiness,  // nothing drawn
  kNotWritten,  // the PDF file could not be written
};
// What a caller tells the user when the cheque was not printed as asked; "" for kDrawn.
const char* DescribeCheckResult(LCheckResult result);

// The amount in words for a total in minor units with digits minor-unit digits (0 for a currency
// without them): the whole part's words (FormatNumberInWords, each followed by a blank, "Zero "
// too), then "<name> only****" without a
// minor part, "and <minor>/<10^digits> <name> only****" with one, or with spellCents
// "<name> and <minor in words><subunit> only****" (a null subunit is "Cent"; an empty one writes
// "cents"). kNegative or kTooLarge, out empty, for a total that has no words.
LCheckResult FormatCheckAmountInWords(int64_t total, int digits, const char* currencyName, bool spellCents,
                                      const char* subunit, LLongString& out);

LCheckResult DrawCheckPage(LCanvasPageDevice* device, const LCheckJob& job);
LCheckResult DrawCheckPages(LPdfPaintDevice* device, const LCheckJob& job);

// Writes the cheque as a one-page PDF file at path on the business's page type, made beside path
// and renamed over it: kDrawn only when the cheque was found and a whole PDF was written;
// otherwise path keeps what it held.
[[nodiscard]] LCheckResult WriteCheckPdfFile(const LCheckJob& job, const char* path);

using LCheckPagePainter = LComposerPageSource<LCheckJob, DrawCheckPage>;
