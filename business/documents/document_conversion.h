#pragma once
// Turning quotes into a sales order or an invoice, and a sales order into an invoice, without a
// window: what the quote list's Create Order and Create Invoice and the order window's Convert to
// Invoice end in once the receiving window would be confirmed.
//
// Each conversion is all or nothing. Before anything is made, every source document is claimed
// by one locked change of its Status (a quote ordered: 0 to 1; a quote invoiced: anything but 2
// to 2; an order invoiced: 0 to 1). A source another conversion claimed first, or one deleted
// meanwhile, refuses the conversion with nothing written, so two processes converting one quote
// at once make one document and the other is told the quote was already converted. Then the new
// document is recorded (an invoice with its stock and ledger posting, an order with its stock);
// when that fails or asks a question, the claims are given back, leaving the sources as they were.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <functional>

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"

class LProfile;

// Where a conversion's refusal points: the field "QuoteNumber" or "OrderNumber" and the text
// naming the source.
inline constexpr const char* kConversionField = "Source";

// Makes a recorded sales order of the recorded quotes of the comma list (each open, Status 0),
// filled as the order window fills itself from them (presetCustomer may be empty), dated date
// ("YYYY-MM-DD"). On kSaved the quotes are ordered (Status 1) and result names the order. The
// questions are those of RecordSalesOrder.
LOperationOutcome ConvertQuotesToOrder(LProfile& profile, const char* quoteNumbers, const char* presetCustomer,
                                       const char* date, const LAnswers& answers, LSalesDocumentResult& result);

// Makes a recorded invoice of the recorded quotes of the comma list (none invoiced yet), dated
// date. On kSaved every listed quote is invoiced (Status 2). The questions are those of
// RecordInvoice. userName is carried by the invoice's posting ("" for the desktop login name).
LOperationOutcome ConvertQuotesToInvoice(LProfile& profile, const char* quoteNumbers, const char* presetCustomer,
                                         const char* date, const LAnswers& answers, LInvoiceResult& result,
                                         const char* userName = "");

// Makes a recorded invoice of the open recorded sales order: the invoice takes the order's header
// and lines, the order's stock is given back as the invoice takes it, the order is invoiced
// (Status 1) and its quote invoiced (Status 2). userName as above.
LOperationOutcome ConvertOrderToInvoice(LProfile& profile, const char* orderNumber, const char* date,
                                        const LAnswers& answers, LInvoiceResult& result, const char* userName = "");

// The sources of a document a window was filled from, claimed as the conversions claim them,
// around the window's own recording: record runs once every source is claimed, in the same store
// step, and the claims are kept only when it saved. So a window that records an order made from
// quotes, or an invoice made from orders or quotes, while another process converts one of them,
// makes nothing and is told the source was already converted. sources names the table: kOrder
// claims open orders (0 to 1), kQuote claims open quotes (0 to 1) when toInvoice is false, else
// quotes not yet invoiced (to 2). notDurable is the recording's failure text.
LOperationOutcome RecordClaimingSources(LProfile& profile, LDocumentKind sources, const char* numbers,
                                        bool toInvoice, const char* notDurable,
                                        const std::function<LOperationOutcome()>& record);

// Records an invoice made from sales orders or quotes, as the invoice window and the invoice page
// both record one: record is the caller's recording of values (the window's OK, the page's
// RecordInvoice). When it makes a new recorded invoice (values.newDocument, a method other than
// draft or recurring) of values.sourceOrder or values.sourceQuote, every source is claimed first
// (RecordClaimingSources: open orders, quotes not yet invoiced) and record runs in the same store
// step, so a source another process converted meanwhile makes no second invoice and gives back no
// stock twice. An invoice made from several orders names the last in values.sourceOrder; orders is
// the comma list of all of them (empty: the named one alone); each is claimed and marked invoiced,
// and each one it does not name gives back its stock as the recording does for the named one. Any
// other recording (a draft, a template, an edit, an invoice of no source) is record alone.
LOperationOutcome RecordInvoiceFromSources(LProfile& profile, const LInvoiceValues& values, const char* orders,
                                           const std::function<LOperationOutcome()>& record);
