#pragma once
// Installs the document sends where the lower layers reach them: the recurring runs' output
// (print, e-mail and fax of a new invoice or sales order, and the runs' messages) and the print and
// e-mail of the invoice record methods. Called once at start-up, on the main thread.

void LInstallDocumentSending();
