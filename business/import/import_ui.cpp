#include "business/import/import_ui.h"

#include "foundation/log/program_log.h"

void LLoggingImportUi::ShowImportMessage(const char* message, const char* informative) {
  LLogWarningFormat("%s: %s", message, informative);
}

void LLoggingImportUi::ShowInvoice(LProfile&, const char* number) { LLogFormat("Imported invoice %s", number); }

void LLoggingImportUi::ShowOrder(LProfile&, const char* number) { LLogFormat("Imported sales order %s", number); }
