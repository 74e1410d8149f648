// The sales document windows' customer box buttons.
#include "windows/sales/document_customer_box.h"

#include <strings.h>

#include <string>

#include "ui/controls/form_fields.h"
#include "ui/item_lines/document_window.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/customer_window.h"

// The edit path reads the trimmed box text, gives up on an empty one, and keeps a copy because the
// customer window overwrites name with the final name. Box and timer are touched only when the two
// differ beyond letter case: "Acme" saved as "ACME" leaves the box as it was. The pick path makes
// no such comparison and refreshes both after every choice.
bool LEditBoxCustomer(LDocumentWindow& window, LProfile& profile, int boxId, int timerId, LShortString& name) {
  name = LGatherBoundControl(&window, profile, LFormBinding::kTrimmedText, boxId, false).c_str();
  if (name.IsEmpty()) return false;
  const std::string before = name.c_str();
  if (!ShowCustomerDialog(&window, profile, name)) return false;
  if (strcasecmp(before.c_str(), name.c_str()) != 0) {
    window.SetTimer(timerId, 0);
    LFillBoundControl(&window, profile, LFormBinding::kText, boxId, false, name.c_str());
  }
  return true;
}

bool LPickBoxCustomer(LDocumentWindow& window, LProfile& profile, int boxId, int timerId, LShortString& name) {
  if (!SelectCustomerFromList(&window, profile, name)) return false;
  window.SetTimer(timerId, 0);
  LFillBoundControl(&window, profile, LFormBinding::kText, boxId, false, name.c_str());
  return true;
}
