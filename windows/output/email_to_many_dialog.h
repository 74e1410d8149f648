#pragma once
// "Email to Many", the modal dialog the document lists ask how several documents are addressed
// with when they are e-mailed at once: one address for all, or each party's own address, and for
// a party without one, prompting for it or skipping the party.
//
// Main thread only.

#include "foundation/text/string.h"
#include "ui/window/window.h"

class LEmailToManyDialog : public LDialogBase {
 public:
  enum : int { kGroup = 102, kOneAddress = 103, kAddress = 104, kCustomerAddress = 105, kMissingGroup = 106,
               kPrompt = 107, kSkip = 108 };

  // Runs the dialog over the owner view; true after OK, the members below then hold the answers.
  bool Run(LCocoaView* ownerView);
  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;

  // The documents and the party the texts name ("Send all invoices to this email address", "Skip
  // customer"); literals, or texts that outlive the dialog.
  const char* documents = "invoices";
  const char* party = "customer";

  bool oneAddressForAll = true;
  LShortString address;
  bool customerAddress = false;
  bool promptWhenMissing = true;
  bool skipWhenMissing = false;

 private:
  void ApplyChoice(bool oneAddress);
};
