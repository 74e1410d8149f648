#pragma once
// What the XML document import shows to a person: the import message and the window of each
// document it recorded. The window layer registers its own LImportUi; until then, and wherever no
// one is there to look (the command line), LLoggingImportUi writes both to the program log.
//
// Called on the thread that runs the import (the main thread of the desktop application).

#include "business/records/document_kinds.h"

class LProfile;

class LImportUi {
 public:
  virtual ~LImportUi() = default;
  // The import message: a modal alert of warning style without owner window and with one "OK"
  // button, showing message (the title line) and informative (the detail). Returns when closed.
  virtual void ShowImportMessage(const char* message, const char* informative) = 0;
  // Shows the recorded document number of kind (an invoice or a sales order) modally over the
  // import's owner and returns when the user closes it.
  virtual void ShowDocument(LDocumentKind kind, LProfile& profile, const char* number) = 0;
};

// Logs the message as a warning and each shown document as information.
class LLoggingImportUi : public LImportUi {
 public:
  void ShowImportMessage(const char* message, const char* informative) override;
  void ShowDocument(LDocumentKind kind, LProfile& profile, const char* number) override;
};
