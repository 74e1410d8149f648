#pragma once
// The page table of the budget and mileage pages and their deletes, registered with the sales
// page table (see web/actions/page_table.h for what the flags promise).
//
// Thread safety: as the registry's.

class LWebPageRegistry;

void LRegisterBudgetAndMileageWebPages(LWebPageRegistry& registry);
