#pragma once
// Printing a page source: the settings a document kind fills, the print panel the window layer
// installs, the printer device that turns the chosen pages into one PDF for a CUPS destination,
// and LPrintDocumentPages, which runs the whole print.
//
// Order of a print: settings in -> print panel -> settings read back (paper, printable area,
// range, copies) -> the page source's check -> pages drawn into a private temporary PDF -> one
// job to the destination -> true only when the destination accepted and completed it.
//
// Main thread only (the panel is modal; the job is waited for on the calling thread).

#include <cstdint>
#include <string>

#include "foundation/formats/print_choice.h"
#include "graphics/paint_device.h"

class LWindow;

// What a print run starts from and what it reports back. Sizes in millimetres.
struct LPrintSettings {
  float m_printableWidth = 1.0f;  // output: the printable area of the chosen paper
  float m_printableHeight = 1.0f;
  bool m_printableSizeKnown = false;
  float m_paperWidth = 1.0f;  // in: used instead of the paper index when both flags are set
  float m_paperHeight = 1.0f;
  bool m_paperSizeKnown = false;
  float m_printableOriginX = 0;  // output: where the printable area lies on the paper
  float m_printableOriginY = 0;
  int m_orientation = 0;  // 1 landscape, anything else portrait
  int m_paperIndex = 5;   // the paper table's index (foundation/formats/paper_size.h)
  int m_copies = 1;       // output
  int m_firstPage = 1;    // in: the allowed range; out: the chosen one
  int m_lastPage = 65535;
  // Why the print did not happen, in words for the user; empty after a print or a cancel.
  std::string m_failure;
};

// The print panel of the window layer. Run shows it modally above parent (null: free-standing)
// and returns true when the user chose Print, with the answer filled; false when cancelled.
// ShowFailure tells the user why a print did not happen.
class LPrintPanel {
 public:
  virtual ~LPrintPanel() = default;
  virtual bool Run(LWindow* parent, const LPrintPanelRequest& request, LPrintPanelAnswer* answer) = 0;
  virtual void ShowFailure(LWindow* parent, const char* text) {}
};
// Installs the panel the print runs use (not owned; null removes it). Without a panel a print
// ends at once with false and the failure "No print panel is available.".
void LSetPrintPanel(LPrintPanel* panel);

// The PWG media name of a paper of the paper table ("" for 0, 27 and indexes outside the table),
// and back: the index of a PWG name, matched by name and then by size within 1 mm; 0 when no
// paper of the table fits.
const char* LPaperIndexPwgName(int paperIndex);
int LPaperIndexOfPwgName(const char* pwgName);
// The index of the paper of the table within 1 mm of the size (portrait); 0 when none is.
int LPaperIndexOfSize(double widthMm, double heightMm);
// The paper index and orientation a document of a page type prints on: landscape for the types 4,
// 6, 12, 13, 14, 17, 19, 21 and 23; the page type's own paper (Letter for 1 and 3 to 6, Legal for
// 2 ...), A4 for a type without one.
void LPrintPaperOfPageType(int pageType, int* paperIndex, int* orientation);

// The chosen page range clamped to the allowed one: a first page at or below the allowed first
// gives the allowed first, one above the allowed last gives the allowed last; a last page at or
// below the chosen first gives the chosen first, one above the allowed last gives the allowed last.
void LClampPageRange(int allowedFirst, int allowedLast, int* first, int* last);

// Draws the pages of a range into a private (0600) temporary PDF of the paper, origin at the top
// left of the printable area, one unit a point; pages outside the range are drawn nowhere. The
// file is removed when the device goes, printed or not.
class LPrinterPaintDevice : public LCanvasPageDevice {
 public:
  LPrinterPaintDevice();
  ~LPrinterPaintDevice() override;
  LPrinterPaintDevice(const LPrinterPaintDevice&) = delete;
  LPrinterPaintDevice& operator=(const LPrinterPaintDevice&) = delete;

  // Opens the temporary PDF: paper in points (as it lies, orientation applied), the printable
  // area's origin and size in points within it, pages first to last (1-based) kept. False when
  // the file cannot be made or the sizes are not usable.
  [[nodiscard]] bool Open(double paperWidthPt, double paperHeightPt, double originXPt, double originYPt,
                          double printableWidthPt, double printableHeightPt, int firstPage, int lastPage);

  void BeginPage() override;
  void EndPage() override;

  // Pages begun so far (all of them, also those outside the range), and pages written to the file.
  int PagesBegun() const { return m_pagesBegun; }
  int PagesWritten() const { return m_pagesWritten; }

  // Finishes the PDF. False when cairo or the disk failed; the path then names nothing.
  [[nodiscard]] bool Finish();
  // The finished PDF, "" before Finish or after a failure.
  const std::string& Path() const { return m_finishedPath; }

 private:
  void Discard();

  std::string m_tempPath;
  std::string m_finishedPath;
  int m_fd = -1;
  int m_firstPage = 1;
  int m_lastPage = 0;
  int m_pagesBegun = 0;
  int m_pagesWritten = 0;
  bool m_pageOnFile = false;
  double m_paperWidthPt = 0;
  double m_paperHeightPt = 0;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;       // the PDF's context
  cairo_t* m_nowhere = nullptr;  // what pages outside the range draw into
};

// How a destination did with a job.
struct LPrintJobOutcome {
  bool completed = false;  // accepted, and ended completed
  int jobId = 0;
  std::string failure;  // words for the user when not completed
};

// The media margins of a destination for a paper, in points (left, top, right, bottom): the paper
// found by its PWG name, else by its portrait size in points. False when the destination cannot
// be reached or knows no such paper; the margins are then 0.
bool LGetDestinationMargins(const char* destination, const char* pwgName, double widthPt, double heightPt,
                            double margins[4]);

// Sends a finished PDF as one application/pdf job of the given copies to the destination and
// waits until the job ends or timeoutMs passes (a job still pending then counts as not completed).
// The destination and every option travel to libcups as values.
LPrintJobOutcome LSendPdfJob(const char* destination, const char* pdfPath, const char* title, int copies,
                             int64_t timeoutMs);

// How long a print run waits for the destination to finish a job (300 s unless set; a value not
// above 0 restores that).
void LSetPrintJobTimeout(int64_t ms);

// Prints a page source through the print panel: the panel starts with the settings' paper,
// orientation and range; the settings are completed from what the user chose; the source's
// CheckPrintSettings may cancel; the chosen pages go to the chosen destination as one job. True
// only when that job was accepted and completed. A refusal or failure leaves the reason in
// settings->m_failure (and tells the user through the panel); a cancel leaves it empty.
[[nodiscard]] bool LPrintDocumentPages(LWindow* window, LPrintSettings* settings, LPrintPageSource* source);
