#pragma once
// The pages and actions of suppliers, purchase orders, bills, bill payments and the chart of
// accounts, registered into the page table with the sales pages' flags.

class LWebPageRegistry;

void LRegisterPurchaseWebPages(LWebPageRegistry& registry);
