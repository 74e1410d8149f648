#pragma once
// The pages and actions of sales orders, quotes and their recurring schedules, registered into the
// sales page table.

class LWebPageRegistry;

void LRegisterOrderQuoteWebPages(LWebPageRegistry& registry);
