#pragma once
// What a print panel starts with and what it answers: plain values shared by the print run
// (graphics/print.h) and the backends that show the panel (platform/backend), so neither needs
// the other's headers. Sizes in points, pages counted from 1.

#include <string>

struct LPrintPanelRequest {
  double paperWidthPt = 0;  // portrait paper size
  double paperHeightPt = 0;
  const char* paperName = "";  // PWG media name of that paper ("iso_a4_210x297mm"), or ""
  bool landscape = false;
  int firstPage = 1;  // the allowed range
  int lastPage = 1;
  int copies = 1;
};

struct LPrintPanelAnswer {
  // The destination: a queue name of the CUPS scheduler, or an ipp:// or ipps:// printer URI.
  std::string destination;
  std::string paperName;    // PWG media name ("na_letter_8.5x11in")
  double paperWidthPt = 0;  // portrait paper size; 0 takes the size the PWG name carries
  double paperHeightPt = 0;
  bool landscape = false;
  int firstPage = 1;  // as the user gave them; the print run clamps them to the allowed range
  int lastPage = 1;
  int copies = 1;
};
