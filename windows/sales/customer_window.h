#pragma once
// The customer window: the modal three-page sheet (Customer, Other, Info) in which one customer is
// created or edited. The pages only show and gather: OK gathers every page into an
// LCustomerSheetValues through the customer form's field table and hands them to SaveCustomer
// (contacts/customers.h), which checks them, asks its questions (answered in message boxes, one at
// a time) and writes. A refusal brings its page to the front and shows at the named control. A
// rename runs inside the progress window "Changing references to the customer"; RenameCustomer
// leaves every record readable when it is cut off, and the next OK with the same names finishes it.
//
// Main thread only.

#include "foundation/text/string.h"
#include "ui/window/property_sheet.h"

class LProfile;
class LWindow;

// Control IDs of the pages (the operation's refusals name the same IDs).
namespace LCustomerWindowIds {
enum : int {
  // Customer page.
  kName = 17601, kNameLabel = 17602, kContact = 17603, kContactLabel = 17604, kContactFirst = 17605,
  kContactFirstLabel = 17606, kAddressLabel = 17608, kUseForShipping = 17610, kAddress = 17611, kVrn = 17613,
  kVrnLabel = 17614, kPhone = 17617, kPhoneLabel = 17618, kPhone2 = 17619, kPhone2Label = 17620, kFax = 17621,
  kFaxLabel = 17622, kEmail = 17623, kEmailLabel = 17624, kSend = 17625, kInfoLabel = 17627, kInfoIcon = 17628,
  kAdditionalInfo = 17629, kActive = 17630,
  // Other page.
  kShipAddress = 18603, kShipAddressLabel = 18604, kPreferred = 18606, kPreferredLabel = 18607, kTaxExempt = 18608,
  kTerms = 18609, kTermsLabel = 18610, kTermsDays = 18611, kSalesPerson = 18613, kSalesPersonLabel = 18614,
  kNotes = 18615, kNotesLabel = 18616, kGroup = 18617, kGroupLabel = 18618, kGroupButton = 18619,
  // Info page.
  kOpening = 19600, kOpeningLabel = 19601, kBalance = 19602, kBalanceLabel = 19603, kOldestDue = 19604,
  kOldestDueLabel = 19605, kLastInvoice = 19606, kLastInvoiceLabel = 19607, kInvoicesTitle = 19608,
  kSearch = 19609, kInvoices = 19610,
};
// Commands of the pages.
enum : int { kCmdInfoIcon = 1001, kCmdTermsChanged = 1001, kCmdOpenInvoice = 1001, kCmdOpeningLeft = 1012,
             kCmdOpeningEntered = 1013 };
}  // namespace LCustomerWindowIds

// Runs the sheet for the customer named in name (empty: a new customer) over the owner. True when
// it closed with OK; name then holds the customer's final name. The Info page is shown only for
// an existing customer.
bool ShowCustomerDialog(LWindow* owner, LProfile& profile, LShortString& name);

// The main window's New Customer: the sheet for a new customer.
void ShowNewCustomerWindow(LWindow* owner, LProfile& profile);
