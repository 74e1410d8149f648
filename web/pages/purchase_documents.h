#pragma once
// The purchase order page "porderprop" and the bill page "billprop": a new document, a draft or a
// recorded one edited, and (bills) a bill made from a recorded purchase order ("orderid"). As on
// the sales pages every opening works on a working draft that the session names
// (session_drafts.h), and a submit whose form is not the session's current one is refused as out
// of date, so a reload or a second tab never records twice. Item rows carry purchase prices.
//
// Saving goes through the purchase operations only: an order through RecordPurchaseOrder (Record,
// and Save as Draft into the draft opened or the working draft), a bill through RecordBill
// (purchase_forms.h turns its item rows into allocation lines) or, for Save as Draft, into
// BillsDrafts. Postings carry the web user's name. A viewer's submit stores nothing.
//
// Thread safety: the handlers run on the connection thread of their request.

class LWebRequest;

void HandlePurchaseOrderProp(LWebRequest& request);
void HandleBillProp(LWebRequest& request);
