// "Email to Many".
#include "windows/output/email_to_many_dialog.h"

#include <initializer_list>
#include <string>

#include "foundation/text/scanning.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/window_services.h"

namespace {

// One control per row between margins, each row as tall as a field; indent is in characters.
struct LDialogRow {
  int id;
  float indent;
};
void LayOutColumn(LWindow* w, std::initializer_list<LDialogRow> rows) {
  const int margin = LLayoutCharWidths(w, 2), row = LLayoutCharHeights(w, 1.23f);
  auto& root = static_cast<LDialogBase*>(w)->m_layout;
  root.BeginForWindow(w);
  root.BeginRow();
  root.Add(new LGUILayoutControlElement(-1, margin, LLayoutCharHeights(w, 0.94f)));
  for (const LDialogRow& r : rows) {
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin + LLayoutCharWidths(w, r.indent), row));
    root.Add(new LGUILayoutControlElement(r.id, LLayoutCharWidths(w, 36), row, 100, 0));
    root.Add(new LGUILayoutControlElement(-1, margin, row));
  }
  root.Finish(w);
}

}  // namespace

bool LEmailToManyDialog::Run(LCocoaView* ownerView) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Email to Many", 480, 267,
                       [](LWindow* w, int, int, bool withStandardButtons) {
                         LCreateLayoutStaticText(w, kGroup, "Send email to");
                         LStartRadioGroup(w);
                         const auto* d = static_cast<const LEmailToManyDialog*>(w);
                         const std::string all = std::string("Send all ") + d->documents + " to this email address";
                         const std::string own = std::string("Send to the ") + d->party + "'s email address";
                         const std::string missing = std::string("If ") + d->party + " does not have an email address";
                         const std::string skip = std::string("Skip ") + d->party;
                         LCreateLayoutRadioButton(w, kOneAddress, all.c_str());
                         LCreateLayoutTextInput(w, kAddress, LEditFlags());
                         LCreateLayoutRadioButton(w, kCustomerAddress, own.c_str());
                         LCreateLayoutStaticText(w, kMissingGroup, missing.c_str());
                         LStartRadioGroup(w);
                         LCreateLayoutRadioButton(w, kPrompt, "Prompt for the email address");
                         LCreateLayoutRadioButton(w, kSkip, skip.c_str());
                         LayOutColumn(w, {{kGroup, 0}, {kOneAddress, 1}, {kAddress, 3}, {kCustomerAddress, 1},
                                          {kMissingGroup, 3}, {kPrompt, 4}, {kSkip, 4}});
                         if (withStandardButtons) LCreateStandardButtons(w);
                       },
                       false);
  CreateFromTemplate(t);
  LWindow* owner = ownerView ? LWindowOfView(ownerView) : nullptr;
  return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
}

void LEmailToManyDialog::OnCreate() {
  SetHelpTopic("emailmulti");
  LRadioButtonSetState(this, kOneAddress, true);
  LRadioButtonSetState(this, kPrompt, true);
  ApplyChoice(true);
}

void LEmailToManyDialog::ApplyChoice(bool oneAddress) {
  LEnableControl(this, kAddress, oneAddress);
  LEnableControl(this, kPrompt, !oneAddress);
  LEnableControl(this, kSkip, !oneAddress);
}

void LEmailToManyDialog::OnCommand(int command, int extraDetail) {
  if (command == kCustomerAddress || command == kOneAddress) {
    ApplyChoice(command == kOneAddress);
    return;
  }
  LDialogBase::OnCommand(command, extraDetail);
}

bool LEmailToManyDialog::OnOK() {
  std::string text = LControlText(this, kAddress);
  oneAddressForAll = LRadioButtonGetState(this, kOneAddress);
  customerAddress = LRadioButtonGetState(this, kCustomerAddress);
  promptWhenMissing = LRadioButtonGetState(this, kPrompt);
  skipWhenMissing = LRadioButtonGetState(this, kSkip);
  LShortString trimmed;
  LTrimmedCopy(text.c_str(), trimmed);
  if (oneAddressForAll && !LIsValidEmailList(trimmed.c_str())) {
    LShowBubbleTip(this, kAddress, "Please enter a valid email address.", 2, nullptr);
    return false;
  }
  address = text;
  return true;
}
