#pragma once
// HTML documents: an invoice, or a customer receipt (a recorded payment with the invoices it
// pays), written as an HTML page (the HTML body of the document's e-mail, and for invoices the
// printable invoice page of web access) and as its plain-text twin (the e-mail's text part), in
// the business's document style colours and with the business's titles.
//
// Every text taken from records and settings (company, customer, addresses, descriptions, notes,
// custom fields, tax names, titles, the closing text) is HTML-escaped before its line breaks
// become "<br>", so no record can add markup or script to a page. The plain-text twin holds the
// texts as typed, with plain line breaks.
//
// A document is read afresh from its record; nothing is saved (the records read are unbound
// copies). With forWeb set the company logo is copied into the Shared "Web" folder under a name
// of its business's own, by temporary file and rename, and shown.
//
// Thread rule: any thread, with a business context of its own.

#include "business/records/document_kinds.h"
#include "foundation/text/string.h"

class LProfile;

// Fills html and text for the document of kind and number: an invoice (kInvoice;
// FindInvoiceByNumber: recorded, recurring, draft and in-memory invoices) or the receipt of the
// record of that key in the Payments table (kReceipt); any other kind leaves both empty and gives
// false. The closing text is shown in bold after the totals; it is plain text whose line breaks,
// and any "<br>" written in it, become line breaks. A document that is
// not found leaves html holding only the page's opening line and text empty; false then.
bool BuildDocumentHtml(LDocumentOutputKind kind, LProfile& profile, const char* number, const char* closing,
                       LLongString& html, LLongString& text, bool forWeb);

// The name of a business's logo copy in the web root: "invoicelogo-" and 16 hexadecimal digits of
// the business folder's digest, then the logo's extension in lower case when it is one of .jpg,
// .jpeg, .png or .gif (".img" otherwise).
void LWebLogoName(const LProfile& profile, const char* logoPath, LShortString& out);
