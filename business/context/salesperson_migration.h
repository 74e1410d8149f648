#pragma once
// Start-up conversion of the salesperson list that older installations kept in the per-user
// settings (section "SalesPersonList": Count, Item 1 ... Item n) into the SalesPerson table of
// every business.

class LProfile;

// When the setting SalesPersonList/Count exists: adds every non-empty name Item 1..Count that a
// business's SalesPerson table lacks as a record with that key (and no other field), in every
// business under MultiBus (hidden entries skipped) and then in the default business; then deletes
// the settings (with their enciphered shadows). The settings are deleted only when every business
// took its names, so a failed run is tried again at the next start. The profile is left open at
// the default business. True when there was nothing to do or everything was converted.
bool MigrateSalesPersonList(LProfile& profile);
