#pragma once
// A print panel for the print tests: a user who accepts the paper and orientation the document
// asks for (or picks m_paper), printing to m_destination, or cancels; it counts the panels shown
// and keeps the last request and the failures told.

#include <string>
#include <vector>

#include "graphics/print.h"

// A user who accepts the paper and orientation the document asks for, on the test printer.
class LTestAcceptingPrintPanel : public LPrintPanel {
 public:
  bool Run(LWindow*, const LPrintPanelRequest& request, LPrintPanelAnswer* answer) override {
    ++m_shown;
    m_request = request;
    if (m_cancel) return false;
    answer->destination = m_destination;
    answer->paperName = m_paper.empty() ? request.paperName : m_paper;
    answer->paperWidthPt = m_paper.empty() ? request.paperWidthPt : 0;
    answer->paperHeightPt = m_paper.empty() ? request.paperHeightPt : 0;
    answer->landscape = request.landscape;
    answer->firstPage = 1;
    answer->lastPage = 65535;
    answer->copies = 1;
    return true;
  }
  void ShowFailure(LWindow*, const char* text) override { m_failures.push_back(text); }
  std::string m_destination;
  std::string m_paper;  // a paper the user picks instead of the one asked for
  bool m_cancel = false;
  int m_shown = 0;
  LPrintPanelRequest m_request;
  std::vector<std::string> m_failures;
};
