#pragma once
// The supplier window: the modal sheet "Supplier" with the Supplier page (name, contact, address,
// telephones, e-mail, VAT number, tax exemption, payment terms) and, for a stored supplier, the
// Info page (opening balance, balance due, last order and the search of its purchase orders). The
// pages only show and gather: OK gathers both into an LSupplierSheetValues through the supplier
// form's field table and hands them to SaveSupplierSheet (contacts/suppliers.h), which checks
// them, asks its question (answered in a message box) and writes only what the user changed. A
// refusal brings its page to the front and shows at the named control.
//
// Main thread only.

#include "foundation/text/string.h"

class LProfile;
class LWindow;

// Control IDs of the pages (the operation's refusals name the same IDs).
namespace LSupplierWindowIds {
enum : int {
  // Supplier page.
  kName = 12601, kNameLabel = 12602, kContact = 12603, kContactLabel = 12604, kContactFirst = 12605,
  kContactFirstLabel = 12606, kAddress = 12607, kAddressLabel = 12608, kPhone = 12611, kPhoneLabel = 12612,
  kPhone2 = 12613, kPhone2Label = 12614, kFax = 12615, kFaxLabel = 12616, kEmail = 12617, kEmailLabel = 12618,
  kSend = 12619, kVrn = 12620, kVrnLabel = 12621, kTaxExempt = 12622, kInfo = 12623, kInfoLabel = 12624,
  kTerms = 12625, kTermsLabel = 12626, kTermsDays = 12627, kTermsDaysField = 12628,
  // Info page.
  kOpening = 13600, kOpeningLabel = 13601, kBalance = 13602, kBalanceLabel = 13603, kLastOrder = 13604,
  kLastOrderLabel = 13605, kOrdersTitle = 13606, kSearch = 13607, kOrders = 13608,
};
// Commands of the pages.
enum : int { kCmdTermsChanged = 1000, kCmdDaysLeft = 1001, kCmdOpenOrder = 1001, kCmdOpeningChanged = 1002,
             kCmdOpeningLeft = 1003, kCmdOpeningEntered = 1004 };
// The Info page's timer that checks the opening balance 100 ms after its last change.
inline constexpr int kOpeningTimer = 2;
}  // namespace LSupplierWindowIds

// Runs the sheet for the supplier of Suppliers key (empty: a new supplier) over the owner. True
// when it closed with OK; key then holds the supplier's key and name its saved Name.
bool ShowSupplierSheet(LWindow* owner, LProfile& profile, LShortString& key, LShortString* name = nullptr);

// The main window's New Supplier: the sheet for a new supplier.
void ShowNewSupplierWindow(LWindow* owner, LProfile& profile);
