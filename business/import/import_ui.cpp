/*
 * Both methods just log and return, so an import never waits for a person.
 */
#include "business/import/import_ui.h"

#include "foundation/log/program_log.h"

void LLoggingImportUi::ShowImportMessage(const char* message, const char* informative) {
  LLogWarningFormat("%s: %s", message, informative);
}

void LLoggingImportUi::ShowDocument(LDocumentKind kind, LProfile&, const char* number) {
  // Any kind but kInvoice is worded as a sales order.
  LLogFormat(kind == LDocumentKind::kInvoice ? "Imported invoice %s" : "Imported sales order %s", number);
}
