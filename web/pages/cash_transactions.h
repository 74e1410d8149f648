#pragma once
// The cash transaction page and the cheque list:
//
//   cashtxn    money paid out of a bank or cash account ("payment" 1, the default: a cheque to a
//              supplier, kept in Checks; "id" a cheque's CheckNumber to edit it) or paid into one
//              (any other "payment": a receipt, posted to the ledger only), spread over
//              allocation rows. Recording goes through the cash transaction operation, which
//              numbers the reference and the cheque race free and refuses what does not balance.
//              "Record and Create Check" records and goes to the cheque list.
//   checklist  the cheques with their status, an edit link each and, for users who are not
//              viewers, a void link for every cheque that is not void.
//
// A receipt that names a cheque ("id") is refused, and so is a bank account whose Description no
// longer names an account.
//
// Thread safety: on the connection thread of the request.

class LWebRequest;

void HandleCashTransaction(LWebRequest& request);
void HandleCheckList(LWebRequest& request);
