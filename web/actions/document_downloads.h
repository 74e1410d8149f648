#pragma once
// The document downloads of the list and document pages: "generatepdf" (an invoice, sales order,
// quote, credit note, purchase order or cheque by type, from the request or from the session value
// recordPDF), "packingslipsaveaspdf", "receiptsaveaspdf", "shiplabelsaveaspdf" (with the
// instructions the label page stored), "generateStatement" (a customer statement from the session
// value generateStatement) and "generatelog" (an invoice's record log); "invoiceprintlog" notes in
// an invoice that it was printed from the browser, and "recordemailfromlist" hands a list's e-mail
// request to the e-mail form.
//
// Every PDF is drawn by the composer that prints the document from the desktop, on the business's
// page type, through a private temporary file, and leaves through LSendDownload; a document that
// is not there or cannot be drawn answers a message page, never an empty file. The business is
// always the session's: a "profile" named by the request or a session value is not used. A cheque
// is marked printed once its PDF was made.
//
// Thread safety: the handlers run on the connection thread of their request.

#include <string>

class LWebPageRegistry;

// True for the browser's date and time in the form the print view sends: "YYYY-MM-DD HH:MM:SS"
// (the hour may have one digit), a real date and time of day.
bool LIsBrowserDateTime(const std::string& text);

void LRegisterDocumentDownloads(LWebPageRegistry& registry);
