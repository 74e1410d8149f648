// The registered field tables.
#include "web/pages/form_tables.h"

#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"

std::vector<LFormTableLayout> LRegisteredFormLayouts() { return {InvoiceFormLayout(), SalesDocumentFormLayout()}; }
