#pragma once
// The pages and actions of the purchase lists, accounts payable, cash payments and receipts, the
// cheque list and journal entry, registered into the page table with the sales pages' flags.

class LWebPageRegistry;

void LRegisterLedgerWebPages(LWebPageRegistry& registry);
