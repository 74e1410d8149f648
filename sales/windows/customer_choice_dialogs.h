#pragma once
// Two small modal dialogs of the document lists: "Select Customer", which asks for one customer
// name offering a list of candidates, and "Email to Many", which asks how several documents are
// addressed when they are e-mailed at once.
//
// Main thread only.

#include "foundation/text/string.h"
#include "ui/window/window.h"

// Runs "Select Customer" over the owner view: customer (in: shown first; out: chosen) and the
// candidates as comma-separated fields (quoted as in CSV). True after OK; customer then holds a
// non-empty name, typed or chosen, not checked against the customers.
bool ShowSelectCustomerDialog(LCocoaView* ownerView, LShortString& customer, const char* candidates);

class LEmailToManyDialog : public LDialogBase {
 public:
  enum : int { kGroup = 102, kOneAddress = 103, kAddress = 104, kCustomerAddress = 105, kMissingGroup = 106,
               kPrompt = 107, kSkip = 108 };

  // Runs the dialog over the owner view; true after OK, the members below then hold the answers.
  bool Run(LCocoaView* ownerView);
  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;

  bool oneAddressForAll = true;
  LShortString address;
  bool customerAddress = false;
  bool promptWhenMissing = true;
  bool skipWhenMissing = false;

 private:
  void ApplyChoice(bool oneAddress);
};
