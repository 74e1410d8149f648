// Printing through CUPS: the paper names, the range rule, the printer device (a cairo PDF in a
// private temporary file), the destination calls of libcups (margins, one job, its end), and
// the print run that ties them to the panel.

#include "graphics/print.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/files/file_ops.h"
#include "foundation/os/file_write.h"
#include "foundation/threads/poll_wait.h"
#include "foundation/formats/paper_size.h"
#include "graphics/paint_device.h"

namespace {

// Borrowed, not owned. While it is null, LPrintDocumentPages refuses to print.
LPrintPanel* g_panel = nullptr;

// PWG self-describing names of the paper table's entries, by index.
const char* const kPwgNames[kPaperSizeCount] = {
    "",
    "iso_a0_841x1189mm",
    "iso_a1_594x841mm",
    "iso_a2_420x594mm",
    "iso_a3_297x420mm",
    "iso_a4_210x297mm",
    "iso_a5_148x210mm",
    "iso_a6_105x148mm",
    "iso_a7_74x105mm",
    "iso_b0_1000x1414mm",
    "iso_b1_707x1000mm",
    "iso_b2_500x707mm",
    "iso_b3_353x500mm",
    "iso_b4_250x353mm",
    "iso_b5_176x250mm",
    "iso_b6_125x176mm",
    "iso_b7_88x125mm",
    "na_invoice_5.5x8.5in",
    "na_letter_8.5x11in",
    "na_legal_8.5x14in",
    "na_ledger_11x17in",
    "na_ledger_11x17in",
    "custom_manual_127.54x178.54mm",
    "roll_thermal56_56x5000mm",
    "roll_thermal57_57x5000mm",
    "roll_thermal58_58x5000mm",
    "roll_thermal80_80x5000mm",
    "",
};

// The size a PWG self-describing name carries ("..._8.5x11in", "..._210x297mm"), in millimetres.
bool PwgNameSizeMm(const char* name, double* width, double* height) {
  // The size follows the last underscore: "na_letter_8.5x11in" leaves "8.5x11in", read as 8.5,
  // 'x', 11 and "in", giving 215.9 x 279.4 mm. The outputs are written on success alone, so
  // callers set them to 0 beforehand.
  const char* last = strrchr(name, '_');
  if (!last) return false;
  char* end = nullptr;
  double w = strtod(last + 1, &end);
  if (!end || *end != 'x') return false;
  double h = strtod(end + 1, &end);
  // Written as !(w > 0) so that a NaN is refused along with zero and negative sizes.
  if (!end || !(w > 0) || !(h > 0)) return false;
  // The whole remainder must be the unit, so trailing text after "mm" or "in" makes the name
  // invalid.
  double unit = strcmp(end, "in") == 0 ? 25.4 : strcmp(end, "mm") == 0 ? 1.0 : 0;
  if (unit == 0) return false;
  *width = w * unit;
  *height = h * unit;
  return true;
}

// A destination by queue name or by printer URI; null when there is none of that name.
cups_dest_t* FindDestination(const char* destination) {
  // The caller owns the result and frees it with cupsFreeDests, as LDestination does.
  if (!destination || !*destination) return nullptr;
  if (strncmp(destination, "ipp://", 6) == 0 || strncmp(destination, "ipps://", 7) == 0) {
    return cupsGetDestWithURI(nullptr, destination);
  }
  return cupsGetNamedDest(CUPS_HTTP_DEFAULT, destination, nullptr);
}

// A destination with its connection and capabilities, released together.
struct LDestination {
  // Open fills these fields one after another and may stop at any step; the destructor releases
  // whichever ones are set.
  cups_dest_t* dest = nullptr;
  http_t* http = nullptr;
  cups_dinfo_t* info = nullptr;
  // Points into the options of dest, so it is valid no longer than dest is.
  const char* uri = nullptr;  // the printer's own URI, for asking about jobs
  char resource[1024] = {};

  // False with words for the user when the destination cannot be found or reached.
  bool Open(const char* name, int timeoutMs, std::string* failure) {
    dest = FindDestination(name);
    if (!dest) {
      *failure = "The printer could not be found.";
      return false;
    }
    // A printer named by its URI is spoken to directly; a queue through its scheduler.
    bool direct = cupsGetOption("printer-uri-supported", dest->num_options, dest->options) == nullptr;
    // May be null. For a queue Open then fails below; for a direct printer AskJobState later
    // reports 0.
    uri = cupsGetOption(direct ? "device-uri" : "printer-uri-supported", dest->num_options, dest->options);
    if (direct) {
      // Also fills resource, the path AskJobState later sends its request to.
      http = cupsConnectDest(dest, CUPS_DEST_FLAGS_DEVICE, timeoutMs, nullptr, resource, sizeof resource, nullptr, nullptr);
    } else {
      // A queue: the scheduler by the very name libcups knows it by (cupsServer). Reached by the
      // host of the queue's URI instead, libcups takes a scheduler named otherwise (an address,
      // or a name that differs from the URI's) for the printer itself and asks the device.
      char scheme[32], user[256], host[256];
      int port = 0;
      // The URI is split for its resource path alone; the host and port found here are not used to
      // connect.
      if (!uri || httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                                  &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
        *failure = "The printer cannot be reached.";
        return false;
      }
      http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, nullptr);
    }
    if (!http) {
      *failure = "The printer cannot be reached.";
      return false;
    }
    // The capabilities are asked for over the open connection, so a printer that connects but does
    // not answer fails here.
    info = cupsCopyDestInfo(http, dest);
    if (!info) {
      *failure = "The printer cannot be reached.";
      return false;
    }
    return true;
  }
  ~LDestination() {
    if (info) cupsFreeDestInfo(info);
    if (http) httpClose(http);
    if (dest) cupsFreeDests(1, dest);
  }
};

// The state of a job as the destination tells it; 0 when it cannot be asked.
int AskJobState(LDestination& d, int jobId) {
  // A missing URI, no response, an error status and a missing attribute all end as 0, which is not
  // an IPP job state. LSendPdfJob takes it as the printer having stopped answering.
  const char* uri = d.uri;
  if (!uri) return 0;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const kWanted[] = {"job-state"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, kWanted);
  // cupsDoRequest frees the request itself, so the response is all that remains to delete;
  // ippDelete accepts a null one.
  ipp_t* response = cupsDoRequest(d.http, request, d.resource);
  int state = 0;
  // The IPP success codes run up to this one; higher values are errors.
  if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
    ipp_attribute_t* attr = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    if (attr) state = ippGetInteger(attr, 0);
  }
  ippDelete(response);
  return state;
}

std::string MakeTempTemplate() {
  // An empty TMPDIR counts as unset. mkstemp later replaces the six X characters in place, so the
  // caller needs a writable string.
  const char* dir = getenv("TMPDIR");
  std::string path = dir && *dir ? dir : "/tmp";
  path += "/quillmere-print-XXXXXX";
  return path;
}

cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
  // The closure is the address of the device's m_fd, so the device must stay where it is while its
  // surface exists. A failed write stays in the surface's status, where Finish finds it.
  return LWriteAll(*static_cast<int*>(closure), data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Five minutes in milliseconds; LSetPrintJobTimeout returns to it for a value not above 0.
int64_t g_jobTimeoutMs = 300000;

// The paper table's size, exact for the North American papers the table keeps in whole millimetres.
void ExactPaperSizeMm(int paperIndex, double* width, double* height) {
  // The indexes are those of kPwgNames. The fraction matters in points: 279.4 mm is exactly 792,
  // while 279 mm would round to 791.
  switch (paperIndex) {
    case 17: *width = 139.7, *height = 215.9; return;
    case 18: *width = 215.9, *height = 279.4; return;
    case 19: *width = 215.9, *height = 355.6; return;
    case 20:
    case 21: *width = 279.4, *height = 431.8; return;
    default: LGetPaperSizeMm(paperIndex, width, height);
  }
}

}  // namespace

void LSetPrintPanel(LPrintPanel* panel) { g_panel = panel; }
void LSetPrintJobTimeout(int64_t ms) { g_jobTimeoutMs = ms > 0 ? ms : 300000; }

const char* LPaperIndexPwgName(int paperIndex) {
  // An index outside the table gives an empty string, not null, so the result can be used as text
  // directly.
  if (paperIndex < 0 || paperIndex >= kPaperSizeCount) return "";
  return kPwgNames[paperIndex];
}

int LPaperIndexOfPwgName(const char* pwgName) {
  if (!pwgName || !*pwgName) return kPaperSizeInvalid;
  // Exact names come first, and index 0 is skipped because it has no name. Entries 20 and 21 share
  // one name, so that name gives 20.
  for (int i = 1; i < kPaperSizeMax; ++i) {
    if (strcmp(kPwgNames[i], pwgName) == 0) return i;
  }
  double w = 0;
  double h = 0;
  // A name not in the table can still match by the size written in it.
  if (!PwgNameSizeMm(pwgName, &w, &h)) return kPaperSizeInvalid;
  return LPaperIndexOfSize(w, h);
}

int LPaperIndexOfSize(double widthMm, double heightMm) {
  for (int i = 1; i < kPaperSizeMax; ++i) {
    double pw = 0;
    double ph = 0;
    LGetPaperSizeMm(i, &pw, &ph);
    // One millimetre of slack per side lets 215.9 match an entry of 216. The sides are not
    // swapped, so a caller with a turned page must pass the upright size; the first match wins.
    if (std::fabs(pw - widthMm) <= 1.0 && std::fabs(ph - heightMm) <= 1.0) return i;
  }
  return kPaperSizeInvalid;
}

void LPrintPaperOfPageType(int pageType, int* paperIndex, int* orientation) {
  switch (pageType) {
    case 4: case 6: case 12: case 13: case 14: case 17: case 19: case 21: case 23:
      *orientation = 1;
      break;
    default:
      *orientation = 0;
  }
  // The paper of the page type itself, so a Letter document starts the panel on Letter.
  double width = 0;
  double height = 0;
  *paperIndex = 5;
  if (LGetPageTypePageSizeMm(pageType, &width, &height)) {
    // The table is searched with the short side as the width, so a 297 x 210 page is looked up as
    // 210 x 297. Index 5, A4, stays when the page type has no size or nothing matches.
    int index = LPaperIndexOfSize(std::min(width, height), std::max(width, height));
    if (index != 0) *paperIndex = index;
  }
}

// Needs allowedFirst <= allowedLast and yields a range of at least one page. Within 1 to 10, a
// request of 12 to 20 becomes 10 to 10, and 3 to 1 becomes 3 to 3.
void LClampPageRange(int allowedFirst, int allowedLast, int* first, int* last) {
  if (*first <= allowedFirst) {
    *first = allowedFirst;
  } else if (*first > allowedLast) {
    *first = allowedLast;
  }
  if (*last <= *first) {
    *last = *first;
  } else if (*last > allowedLast) {
    *last = allowedLast;
  }
}

// ---- LPrinterPaintDevice ----------------------------------------------------------------------------

LPrinterPaintDevice::LPrinterPaintDevice() = default;

LPrinterPaintDevice::~LPrinterPaintDevice() {
  // Removes an unfinished file; the next line removes a finished one. The PDF therefore lasts as
  // long as the device, and must be copied or sent before the device goes.
  Discard();
  if (!m_finishedPath.empty()) ::unlink(m_finishedPath.c_str());
}

bool LPrinterPaintDevice::Open(double paperWidthPt, double paperHeightPt, double originXPt, double originYPt,
                               double printableWidthPt, double printableHeightPt, int firstPage, int lastPage) {
  Discard();
  // The comparisons are written positively and negated so that a NaN fails. 14400 points are 200
  // inches.
  if (!(paperWidthPt >= 1 && paperHeightPt >= 1 && paperWidthPt <= 14400 && paperHeightPt <= 14400)) return false;
  // The half point of slack absorbs rounding in the sums.
  if (!(printableWidthPt >= 1 && printableHeightPt >= 1) || !(originXPt >= 0 && originYPt >= 0) ||
      originXPt + printableWidthPt > paperWidthPt + 0.5 || originYPt + printableHeightPt > paperHeightPt + 0.5) {
    return false;
  }
  std::string path = MakeTempTemplate();
  m_fd = mkstemp(path.data());
  if (m_fd < 0) return false;
  // Set after mkstemp succeeds, so Discard does not unlink a file that was not made here.
  m_tempPath = path;
  m_surface = cairo_pdf_surface_create_for_stream(&WriteToFd, &m_fd, paperWidthPt, paperHeightPt);
  if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
    Discard();
    return false;
  }
  m_cr = cairo_create(m_surface);
  // Pages outside the chosen range are drawn into this one-pixel surface, so the source can go
  // through its whole document while the device counts pages.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  m_nowhere = cairo_create(scratch);
  cairo_surface_destroy(scratch);
  m_paperWidthPt = paperWidthPt;
  m_paperHeightPt = paperHeightPt;
  // The origin is truncated while the printable size is rounded. LPrintDocumentPages truncates the
  // origin in the same way when it stores it in the settings.
  m_printableX = static_cast<int>(originXPt);
  m_printableY = static_cast<int>(originYPt);
  m_pageWidth = static_cast<int>(std::lround(printableWidthPt));
  m_pageHeight = static_cast<int>(std::lround(printableHeightPt));
  m_width = m_pageWidth;
  m_height = m_pageHeight;
  m_firstPage = firstPage;
  m_lastPage = lastPage;
  m_pagesBegun = 0;
  m_pagesWritten = 0;
  return true;
}

void LPrinterPaintDevice::BeginPage() {
  // Without a successful Open, or after Finish, this does nothing.
  if (!m_cr) return;
  if (m_context.GetPlatformContext()) EndPage();
  ++m_pagesBegun;
  // Pages count from 1 and both ends are included: with a range of 3 to 5, pages 1, 2 and 6 go
  // nowhere.
  m_pageOnFile = m_pagesBegun >= m_firstPage && m_pagesBegun <= m_lastPage;
  cairo_t* cr = m_pageOnFile ? m_cr : m_nowhere;
  // Saved for EndPage to restore. The translation comes before the clip, so the clip rectangle
  // starts at the corner of the printable area, which is the page's 0, 0.
  cairo_save(cr);
  cairo_translate(cr, m_printableX, m_printableY);
  cairo_rectangle(cr, 0, 0, m_pageWidth, m_pageHeight);
  cairo_clip(cr);
  OpenPageContext(cr);
}

void LPrinterPaintDevice::EndPage() {
  cairo_t* cr = TakePageContext();
  if (!cr) return;
  // Undoes the clip and translation of BeginPage; otherwise the origin would shift further with
  // each page.
  cairo_restore(cr);
  if (cr == m_cr) {
    // Emitted for pages on file alone, so skipped pages leave no blank sheets in the PDF.
    cairo_show_page(m_cr);
    ++m_pagesWritten;
  }
}

bool LPrinterPaintDevice::Finish() {
  if (!m_cr) return false;
  EndPage();
  // The context's status has to be read before the context is destroyed. A document with no page
  // written counts as a failure.
  bool ok = cairo_status(m_cr) == CAIRO_STATUS_SUCCESS && m_pagesWritten > 0;
  cairo_destroy(m_cr);
  m_cr = nullptr;
  // Finishing writes the rest of the PDF through WriteToFd, so the surface status is read after it
  // and m_fd must still be open.
  cairo_surface_finish(m_surface);
  ok = ok && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(m_surface);
  m_surface = nullptr;
  // Brings out write errors that the system reports late, such as a full disk.
  ok = ok && fsync(m_fd) == 0;
  if (!ok) {
    Discard();
    return false;
  }
  ::close(m_fd);
  m_fd = -1;
  // The path changes hands, so a later Discard leaves the finished file alone and the destructor
  // removes it.
  m_finishedPath = m_tempPath;
  m_tempPath.clear();
  if (m_nowhere) cairo_destroy(m_nowhere);
  m_nowhere = nullptr;
  return true;
}

void LPrinterPaintDevice::Discard() {
  // The context lets go of the cairo handle before that handle is destroyed.
  m_context.SetPlatformContext(nullptr);
  if (m_cr) cairo_destroy(m_cr);
  m_cr = nullptr;
  if (m_nowhere) cairo_destroy(m_nowhere);
  m_nowhere = nullptr;
  if (m_surface) {
    // Finishing may still write, so the file is closed and unlinked afterwards. Each handle is
    // reset once released, so calling this again does no harm.
    cairo_surface_finish(m_surface);
    cairo_surface_destroy(m_surface);
  }
  m_surface = nullptr;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
}

// ---- Destinations -----------------------------------------------------------------------------------

bool LGetDestinationMargins(const char* destination, const char* pwgName, double widthPt, double heightPt,
                            double margins[4]) {
  // The order is left, top, right, bottom. They are zeroed first, so a failure leaves zeros.
  margins[0] = margins[1] = margins[2] = margins[3] = 0;
  LDestination d;
  std::string failure;
  if (!d.Open(destination, 10000, &failure)) return false;
  cups_size_t size;
  // Points to hundredths of a millimetre, for a paper the destination knows by another name.
  int width = static_cast<int>(std::lround(widthPt / 72.0 * 2540.0));
  // 842 points become 29704, or 297.04 mm.
  int length = static_cast<int>(std::lround(heightPt / 72.0 * 2540.0));
  // The name is tried first and the size second; the call fails when neither finds a paper.
  if (!(pwgName && *pwgName &&
        cupsGetDestMediaByName(d.http, d.dest, d.info, pwgName, CUPS_MEDIA_FLAGS_DEFAULT, &size)) &&
      !(width > 0 && length > 0 &&
        cupsGetDestMediaBySize(d.http, d.dest, d.info, width, length, CUPS_MEDIA_FLAGS_DEFAULT, &size))) {
    return false;
  }
  // Hundredths of a millimetre to points.
  const double k = 72.0 / 2540.0;
  // A margin of 423 hundredths of a millimetre comes out as about 12 points.
  margins[0] = size.left * k;
  margins[1] = size.top * k;
  margins[2] = size.right * k;
  margins[3] = size.bottom * k;
  return true;
}

LPrintJobOutcome LSendPdfJob(const char* destination, const char* pdfPath, const char* title, int copies,
                             int64_t timeoutMs) {
  LPrintJobOutcome outcome;
  LDestination d;
  if (!d.Open(destination, 10000, &outcome.failure)) return outcome;
  if (!cupsCheckDestSupported(d.http, d.dest, d.info, "document-format", CUPS_FORMAT_PDF)) {
    outcome.failure = "The printer does not take PDF documents.";
    return outcome;
  }
  char copiesText[16];
  snprintf(copiesText, sizeof copiesText, "%d", copies);
  // A single copy is not checked against the printer, so one that does not list a copies option
  // can still print.
  if (copies < 1 || (copies > 1 && !cupsCheckDestSupported(d.http, d.dest, d.info, CUPS_COPIES, copiesText))) {
    outcome.failure = "The printer does not take that number of copies.";
    return outcome;
  }
  int fd = ::open(pdfPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    outcome.failure = "The print file could not be read.";
    return outcome;
  }
  cups_option_t* options = nullptr;
  int optionCount = 0;
  if (copies > 1) optionCount = cupsAddOption(CUPS_COPIES, copiesText, optionCount, &options);
  ipp_status_t created = cupsCreateDestJob(d.http, d.dest, d.info, &outcome.jobId, title, optionCount, options);
  // The options are freed before the result is examined, which covers both outcomes.
  cupsFreeOptions(optionCount, options);
  if (created > IPP_STATUS_OK_CONFLICTING || outcome.jobId <= 0) {
    ::close(fd);
    outcome.failure = "The printer refused the job.";
    return outcome;
  }
  // The final 1 marks this as the job's last document. HTTP_STATUS_CONTINUE means the printer is
  // ready for the data.
  bool sent = cupsStartDestDocument(d.http, d.dest, d.info, outcome.jobId, title, CUPS_FORMAT_PDF, 0, nullptr, 1) ==
              HTTP_STATUS_CONTINUE;
  char buffer[65536];
  while (sent) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is repeated. A read error marks the document as not sent,
    // while 0 bytes is the normal end of the file.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) sent = false;
    if (got <= 0) break;
    sent = cupsWriteRequestData(d.http, buffer, static_cast<size_t>(got)) == HTTP_STATUS_CONTINUE;
  }
  ::close(fd);
  // Called even after a failed write, to close the document request; sent still remembers the
  // failure.
  ipp_status_t finished = cupsFinishDestDocument(d.http, d.dest, d.info);
  if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
    outcome.failure = "The printer did not take the whole document.";
    return outcome;
  }
  // Wait for the job to end: ask at growing intervals, up to half a second apart.
  int64_t deadline = LMonotonicMs() + timeoutMs;
  int64_t pause = 10;
  for (;;) {
    // The state is asked for before the clock is checked, so a job that has completed is reported
    // as such even when the deadline has passed.
    int state = AskJobState(d, outcome.jobId);
    if (state == IPP_JSTATE_COMPLETED) {
      outcome.completed = true;
      return outcome;
    }
    if (state == 0 || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
      outcome.failure = state == 0 ? "The printer stopped answering." : "The printer did not finish the job.";
      return outcome;
    }
    if (LMonotonicMs() >= deadline) {
      // Running out of time ends the waiting; the job itself is not cancelled here.
      outcome.failure = "The printer has not finished the job in time.";
      return outcome;
    }
    // The pause stays at or below 500 ms, which keeps the nanoseconds under the limit of one
    // second.
    struct timespec wait = {0, static_cast<long>(pause) * 1000000};
    nanosleep(&wait, nullptr);
    // The pauses run 10, 20, 40, 80, 160, 320 and then 500 ms.
    pause = pause * 2 > 500 ? 500 : pause * 2;
  }
}

// ---- The print run ----------------------------------------------------------------------------------

namespace {

// Returns false so that callers can record, show and return a failure in one statement. The panel
// may be missing, in which case the text is kept in the settings alone.
bool Fail(LWindow* window, LPrintSettings* settings, const char* text) {
  settings->m_failure = text;
  if (g_panel) g_panel->ShowFailure(window, text);
  return false;
}

}  // namespace

bool LPrintDocumentPages(LWindow* window, LPrintSettings* settings, LPrintPageSource* source) {
  settings->m_failure.clear();
  if (!source) return Fail(window, settings, "There is nothing to print.");
  if (!g_panel) return Fail(window, settings, "No print panel is available.");

  // The paper the panel starts with.
  double widthMm = 0;
  double heightMm = 0;
  // Both flags are set further down after a panel answer, so printing again with the same settings
  // starts from the paper chosen last time.
  if (settings->m_printableSizeKnown && settings->m_paperSizeKnown) {
    widthMm = settings->m_paperWidth;
    heightMm = settings->m_paperHeight;
  } else if (settings->m_paperIndex == kPaperSizeInvalid) {
    return Fail(window, settings, "The document has no paper size.");
  } else {
    ExactPaperSizeMm(settings->m_paperIndex, &widthMm, &heightMm);
  }
  // Ensures a range that is not empty, which LClampPageRange needs later.
  if (settings->m_firstPage < 1 || settings->m_lastPage < settings->m_firstPage) {
    return Fail(window, settings, "The document has no pages to print.");
  }
  LPrintPanelRequest request;
  request.paperWidthPt = std::lround(widthMm / 25.4 * 72);
  request.paperHeightPt = std::lround(heightMm / 25.4 * 72);
  // With a known size the name stays empty, since the stored size was used instead of the index.
  request.paperName = settings->m_paperSizeKnown && settings->m_printableSizeKnown
                          ? ""
                          : LPaperIndexPwgName(settings->m_paperIndex);
  request.landscape = settings->m_orientation == 1;
  request.firstPage = settings->m_firstPage;
  request.lastPage = settings->m_lastPage;
  request.copies = settings->m_copies > 0 ? settings->m_copies : 1;

  LPrintPanelAnswer answer;
  // A false answer ends the run without a failure message from here.
  if (!g_panel->Run(window, request, &answer)) return false;

  if (answer.copies < 1 || answer.copies > 999) {
    return Fail(window, settings, "The number of copies must be from 1 to 999.");
  }
  // A panel may answer with a name alone; "iso_a5_148x210mm" then gives about 419.5 x 595.3
  // points. An unreadable name leaves the size as it was, for the next check to refuse.
  if (!(answer.paperWidthPt >= 1 && answer.paperHeightPt >= 1) && !answer.paperName.empty()) {
    double w = 0;
    double h = 0;
    if (PwgNameSizeMm(answer.paperName.c_str(), &w, &h)) {
      answer.paperWidthPt = w / 25.4 * 72;
      answer.paperHeightPt = h / 25.4 * 72;
    }
  }
  // The same limits as in the device's Open, checked here so that the user hears about the paper
  // and not about the temporary file.
  if (!(answer.paperWidthPt >= 1 && answer.paperHeightPt >= 1 && answer.paperWidthPt <= 14400 &&
        answer.paperHeightPt <= 14400)) {
    return Fail(window, settings, "The paper chosen has no usable size.");
  }
  // A destination that is an absolute path is a PDF file (the panel's "Print to File"): the whole
  // paper is printable and the file is written whole or not at all.
  bool toFile = answer.destination.size() > 1 && answer.destination[0] == '/';
  double margins[4] = {0, 0, 0, 0};
  if (!toFile && !LGetDestinationMargins(answer.destination.c_str(), answer.paperName.c_str(), answer.paperWidthPt,
                                         answer.paperHeightPt, margins)) {
    return Fail(window, settings, "The printer cannot be reached or does not take the paper chosen.");
  }

  // The paper as it lies: landscape turns the paper and its margins.
  double paperW = answer.landscape ? answer.paperHeightPt : answer.paperWidthPt;
  double paperH = answer.landscape ? answer.paperWidthPt : answer.paperHeightPt;
  double left = margins[0], top = margins[1], right = margins[2], bottom = margins[3];
  // A quarter turn clockwise: left, top, right, bottom of 10, 20, 30, 40 become 40, 10, 20, 30.
  // The old left is saved because it is overwritten first.
  if (answer.landscape) {
    double l = left;
    left = bottom;
    bottom = right;
    right = top;
    top = l;
  }
  double printableW = paperW - left - right;
  double printableH = paperH - top - bottom;
  if (!(printableW >= 1 && printableH >= 1)) return Fail(window, settings, "The paper chosen has no printable area.");

  // Read back what the user chose.
  const double toMm = 25.4 / 72.0;
  // The paper size is stored upright with the orientation apart, while the printable origin and
  // size below are stored as turned.
  settings->m_paperWidth = static_cast<float>(answer.paperWidthPt * toMm);
  settings->m_paperHeight = static_cast<float>(answer.paperHeightPt * toMm);
  settings->m_paperSizeKnown = true;
  // Truncated to whole points to match where the device puts its origin: 12.7 points count as 12,
  // or about 4.23 mm.
  settings->m_printableOriginX = static_cast<float>(static_cast<int>(left) * toMm);
  settings->m_printableOriginY = static_cast<float>(static_cast<int>(top) * toMm);
  settings->m_printableWidth = static_cast<float>(printableW * toMm);
  settings->m_printableHeight = static_cast<float>(printableH * toMm);
  settings->m_printableSizeKnown = true;
  settings->m_orientation = answer.landscape ? 1 : 0;
  // The name decides first; the size is the fallback when the name gives no known paper.
  settings->m_paperIndex = LPaperIndexOfPwgName(answer.paperName.c_str());
  if (settings->m_paperIndex == kPaperSizeInvalid) {
    settings->m_paperIndex = LPaperIndexOfSize(answer.paperWidthPt * toMm, answer.paperHeightPt * toMm);
  }
  settings->m_copies = answer.copies;
  int first = answer.firstPage;
  int last = answer.lastPage;
  // The settings still hold the document's own range here, so the clamp must come before the two
  // assignments that replace it.
  LClampPageRange(settings->m_firstPage, settings->m_lastPage, &first, &last);
  settings->m_firstPage = first;
  settings->m_lastPage = last;

  // Runs after the settings are updated, so the source can judge the paper and range actually
  // chosen. A refusal ends the run before a temporary file is made.
  if (!source->CheckPrintSettings()) return false;

  LPrinterPaintDevice device;
  if (!device.Open(paperW, paperH, left, top, printableW, printableH, first, last)) {
    return Fail(window, settings, "The print file could not be made in the temporary folder.");
  }
  source->Draw(&device);
  // Checked before Finish, which also fails when no page was written and would lead to the message
  // about the disk.
  if (device.PagesWritten() == 0 && device.PagesBegun() > 0) {
    return Fail(window, settings, "The pages chosen are not in the document.");
  }
  if (device.PagesBegun() == 0) return Fail(window, settings, "The document has no pages to print.");
  if (!device.Finish()) return Fail(window, settings, "The print file could not be written; the disk may be full.");

  if (toFile) {
    if (!LCopyFile(device.Path().c_str(), answer.destination.c_str())) {
      return Fail(window, settings, "The PDF file could not be written; the folder may be missing or full.");
    }
    return true;
  }
  LPrintJobOutcome outcome = LSendPdfJob(answer.destination.c_str(), device.Path().c_str(), "Quillmere document",
                                         answer.copies, g_jobTimeoutMs);
  // Anything but a completed job counts as a failure, including one still printing when the time
  // ran out.
  if (!outcome.completed) return Fail(window, settings, outcome.failure.c_str());
  return true;
}
