// The registered field tables.
#include "web/pages/form_tables.h"

#include "business/documents/bill_payment_entry.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/credit_notes.h"
#include "business/documents/customer_payments.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"
#include "business/documents/purchase_forms.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/journal_entries.h"
#include "contacts/customers.h"
#include "contacts/items.h"
#include "contacts/suppliers.h"
#include "ledger/budgets.h"
#include "ledger/mileage.h"
#include "web/users/web_accounts.h"

// Builds the list afresh on each call and returns it by value, so a caller may keep or change its
// copy. Fifteen layouts come from functions that return one each, followed by the vectors of the
// customer, item and supplier forms. A form whose layout is in neither group is missing from the
// result.
std::vector<LFormTableLayout> LRegisteredFormLayouts() {
  std::vector<LFormTableLayout> layouts = {
      InvoiceFormLayout(),         SalesDocumentFormLayout(), CreditNoteFormLayout(), CashTransactionFormLayout(),
      CustomerPaymentFormLayout(), PurchaseFormLayout(),      BillPaymentFormLayout(), VehicleFormLayout(),
      TripFormLayout(),            LAccountPropertiesFormLayout(), JournalEntryFormLayout(), PayNowFormLayout(),
      LNewAccountFormLayout(),     BudgetCreateFormLayout(),
      LWebAccountFormLayout()};
  // These three functions return a vector each, so their layouts are appended here, after the
  // single ones.
  for (std::vector<LFormTableLayout> more : {CustomerFormLayouts(), ItemFormLayouts(), SupplierFormLayouts()})
    layouts.insert(layouts.end(), more.begin(), more.end());
  return layouts;
}
