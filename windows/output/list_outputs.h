#pragma once
// Printing and e-mailing the documents selected in a document list, as every list does them.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "foundation/text/string.h"
#include "output/document_kinds.h"

class LProfile;
class LWindow;
struct LEmailRecipient;

// Prints each number in turn; stops at the first that could not be printed (or an empty number).
// instructions: a shipping label's (may be null).
void LPrintListed(LDocumentOutputKind kind, LProfile& profile, LWindow* owner, const std::vector<std::string>& numbers,
                  const char* instructions = nullptr);

// How a list e-mails its selection.
struct LListEmail {
  // Sends one document to the recipient; false when it was not sent, error then saying why (empty
  // after a cancelled prompt).
  std::function<bool(const char* number, const LEmailRecipient& to, LShortString& error)> send;
  // The e-mail-to-many dialog's words; null: its own ("invoices", "customer").
  const char* documents = nullptr;
  const char* party = nullptr;
  bool showsSingleFailure = true;  // one document's failure with a reason is shown
  bool stopsAtFailure = true;      // with one address for all, the first failure ends the run
  bool showsStopFailure = false;   // ... and its reason is shown
  bool asksWhenOneForAll = false;  // the prompt for an invalid address also with one address for all
  bool asksForOne = true;          // one document: the prompt always (else only for an invalid address)
};

// One number: the address prompt, shown always or where email says. Several: the e-mail-to-many dialog once, then each
// document to the one address or to its party's own, a party without one prompted for as the
// dialog says. A failure shows "Failed to Send Email." with its reason where email says so.
void LEmailListed(LWindow* owner, const std::vector<std::string>& numbers, const LListEmail& email);
