#pragma once
// The accounts payable page ("accpayable"): a bill entered, or a recorded bill edited ("id"), as
// an amount owed spread over allocation rows, each row one line of the bill; while the business
// tracks the tax it pays, each row carries a tax choice and the bill the taxes of its rows.
// Recording goes through the bill operation (RecordBill), which numbers a new bill race free,
// sums the rows and their taxes itself and refuses a bill that does not balance; the page then
// returns to the bill list ("onok", by default "billlist?type=..." of the request's type).
//
// An "id" that names no recorded bill (a draft, or nothing) is refused: the page says so and
// records nothing.
//
// Thread safety: on the connection thread of the request.

class LWebRequest;

void HandleAccountsPayable(LWebRequest& request);
