/*
 * Runs one XML import from a command-line option and path. The path is checked before the business
 * is opened, and each early return leaves its own error text in answer; otherwise the import's
 * result supplies both the text and the exit status.
 */
#include "business/import/import_command.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import.h"

bool LIsXmlImportOption(const char* option) {
  return option && (strcmp(option, "--createinvoice") == 0 || strcmp(option, "--createorder") == 0);
}

int LRunXmlImportCommand(const char* option, const char* path, LLongString& answer) {
  // Whatever isn't "--createinvoice", null included, is handled as orders, so options need
  // LIsXmlImportOption first.
  const bool invoices = option && strcmp(option, "--createinvoice") == 0;
  if (!path || !*path) {
    answer.AssignText(invoices ? "ERROR: usage: --createinvoice PATH" : "ERROR: usage: --createorder PATH");
    return 2;
  }
  LProfile profile;
  if (!profile.IsOpen()) {
    answer.AssignText("ERROR: the business cannot be opened");
    return 1;
  }
  LLoggingImportUi ui;
  const LXmlImportResult result =
      ImportDocumentsFromXml(invoices ? LDocumentKind::kInvoice : LDocumentKind::kOrder, path, profile, ui);
  LFormatXmlImportAnswer(result, invoices, answer);
  return result.status == LXmlImportStatus::kImported ? 0 : 1;
}
