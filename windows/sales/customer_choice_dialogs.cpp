// "Select Customer".
#include "windows/sales/customer_choice_dialogs.h"

#include <string>

#include "foundation/files/csv.h"
#include "foundation/text/scanning.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/window_services.h"

namespace {

constexpr int kCustomerLabel = 103;
constexpr int kCustomerCombo = 102;

// Run builds the window, OnCreate fills it, and OnOK is the one place that writes the caller's
// string, so closing it any other way leaves the name as it was.
class LSelectCustomerDialog : public LDialogBase {
 public:
  // The customer is held by reference and must outlive the dialog. Null candidates become an empty
  // string, since a std::string may not be built from null.
  LSelectCustomerDialog(LShortString& customer, const char* candidates)
      : m_customer(customer), m_candidates(candidates ? candidates : "") {}

  bool Run(LCocoaView* ownerView) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Select Customer", 480, 99,
                         [](LWindow* w, int, int, bool withStandardButtons) {
                           LCreateLayoutStaticText(w, kCustomerLabel, "Customer:");
                           LCreateLayoutComboBox(w, kCustomerCombo);
                           LLayOutFieldRows(w, {{kCustomerLabel, kCustomerCombo}});
                           if (withStandardButtons) LCreateStandardButtons(w);
                         },
                         false);
    CreateFromTemplate(t);
    // Without an owner view the dialog is centred instead of placed over a window.
    LWindow* owner = ownerView ? LWindowOfView(ownerView) : nullptr;
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  void OnCreate() override {
    SetHelpTopic("customerselect");
    LComboBoxSetText(this, kCustomerCombo, m_customer.c_str());
    // Each CSV field becomes one entry, so a quoted name with a comma in it stays whole.
    for (LCsvFieldTokenizer field(m_candidates.c_str()); !field.AtEnd(); field.Next())
      LComboBoxAddItem(this, kCustomerCombo, field.Field());
  }

  bool OnOK() override {
    std::string text = LComboBoxText(this, kCustomerCombo);
    // Reading text[0] is valid on an empty std::string and gives the zero character; returning
    // false then keeps the dialog open under the tip.
    if (!text[0]) {
      LShowBubbleTip(this, kCustomerCombo, "Please enter a customer.", 2, nullptr);
      return false;
    }
    m_customer = text;
    return true;
  }


 private:
  LShortString& m_customer;
  std::string m_candidates;
};

}  // namespace

bool ShowSelectCustomerDialog(LCocoaView* ownerView, LShortString& customer, const char* candidates) {
  LSelectCustomerDialog dialog(customer, candidates);
  return dialog.Run(ownerView);
}
