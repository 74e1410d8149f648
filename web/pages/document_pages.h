#pragma once
// The document pages beside the downloads: "recordemailinfo" (the recipient and comment before a
// recorded or listed document is e-mailed as a PDF, with the customer's address saved on
// request), "shiplabelinstructions" (the instructions of an invoice's shipping label before its
// download), "invoiceprintview" (an invoice as a printable HTML page whose Print adds a line to
// the invoice's log), "invoicelog" (that log, saved as a file) and "customstatement" (a customer's
// statement downloaded or e-mailed).
//
// Sending a document, saving a customer's address and the print log are refused to viewers; a
// recipient holding a control byte is refused with the address check's message.
//
// Thread safety: the handlers run on the connection thread of their request.

class LWebPageRegistry;

// True when text is an e-mail address list the pages may send to: LIsValidEmailList, and no byte
// below 32 or 127 anywhere (no header line can be ended inside it).
bool LIsSendableEmailList(const char* text);

void LRegisterDocumentPages(LWebPageRegistry& registry);
