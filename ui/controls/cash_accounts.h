#pragma once
// The deposit account pull-down of the sales and purchase windows: "-- Create a new account --"
// first, then the Description of every cash account that is not deleted, in table order.
//
// Main thread only.

class LProfile;
class LWindow;

// Empties pull-down id of window and fills it with the deposit accounts of the business.
void LFillCashAccountPullDown(LWindow* window, int id, const LProfile& profile);
