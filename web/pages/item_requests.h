#pragma once
// The small requests that the scripts of the entry pages send while the user types: the record
// look-ups (an item, a customer, a supplier, a budget, the balances, the sums of invoice and bill
// lists, the documents an invoice can be made from) and the totals of the item lines.
//
// Each needs a logged-on session and the access check, reads the session's business and answers
// with a plain-text reply: usually name=value pairs joined by '&'. None writes anything: an address
// kept in separate fields is composed for the reply, not stored. A look-up that finds no customer
// or supplier closes the connection without a reply.
//
// The totals request (pdltaxselchange) computes with the business's tax engine: the posted lines
// become the lines of an unbound invoice (LReadPostedItemRows, CalculateInvoiceValuesTotals), so
// the figures shown while typing are the ones that recording stores, to the cent. Its values are
// percent-encoded in the reply (a tax name may hold '&' or '='); the item table script decodes
// them.
//
// Thread safety: every handler runs on its request's connection thread with its own business
// context.

#include <string>

class LWebPageRegistry;
class LWebRequest;
class LProfile;
class LStringMap;

void HandleItemSelChange(LWebRequest& request);      // cbitemselchange
void HandleCustomerSelChange(LWebRequest& request);  // cbcustselchange
void HandleSupplierSelChange(LWebRequest& request);  // cbsupselchange
void HandleVendorChange(LWebRequest& request);       // vendorchange
void HandleUseSelChange(LWebRequest& request);       // cbuseselchange
void HandleBudgetSelChange(LWebRequest& request);    // cbudselchange
void HandleSupplierBalance(LWebRequest& request);    // getSupplierBalance
void HandleCustomerBalance(LWebRequest& request);    // getCustomerBalance
void HandleInvoiceInfo(LWebRequest& request);        // getInvoiceInfo
void HandleInvoiceDueInfo(LWebRequest& request);     // getInvoiceDueInfo
void HandleBillInfo(LWebRequest& request);           // getBillInfo
void HandleTaxSelChange(LWebRequest& request);       // pdltaxselchange

// The reply text of the totals request for the request parameters (see the file comment), without
// the leading blank of the plain-text reply.
std::string LEntryTotalsReply(LProfile& profile, const LStringMap& params);

// Registers the requests above under their names (each needs a session, none changes data).
void LRegisterItemTableRequests(LWebPageRegistry& registry);
