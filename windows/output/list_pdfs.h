#pragma once
// Save as PDF of the documents selected in a document list: one through the save panel, several
// into a folder chosen once, with one overwrite question a run. The invoice list (invoices,
// packing slips, shipping labels), the credit note list and the purchase order list save through
// it.
//
// Main thread only.

#include <string>
#include <vector>

#include "output/document_kinds.h"

class LProfile;
class LWindow;

// What tells the kinds apart.
struct LListPdfKind {
  LDocumentOutputKind output;
  const char* titleFormat;     // the file's name before its number: "%s Invoice" of the company's name
  const char* folderSection;   // the settings section of the folder kept (SaveFolder)
  const char* existsKind;      // the kind text of DocumentPdfExists; null: the kind's writer asks itself
  const char* overwrite;       // the run's one overwrite question, and its title
  const char* overwriteTitle;
};

// One number: the save panel in the kept folder (the Documents folder when none is kept). Several:
// the folder chooser "Locate Save Folder", then each PDF in it; for the first file already there
// the question is asked once, Overwrite writing it and every later one, Cancel skipping it and
// every later one that is there. The folder used is kept. instructions: a shipping label's (may be
// null).
void LSaveListedPdfs(LWindow* owner, LProfile& profile, const LListPdfKind& kind,
                     const std::vector<std::string>& numbers, const char* instructions = nullptr);
