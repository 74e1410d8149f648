// The budget and mileage page table.
#include "web/actions/budget_page_table.h"

#include "web/actions/budget_mileage_actions.h"
#include "web/actions/page_table.h"
#include "web/pages/budget_pages.h"
#include "web/pages/vehicle_pages.h"
#include "web/server/page_registry.h"

namespace {

// In the order of registration.
constexpr LSalesPageEntry kBudgetAndMileagePages[] = {
    {"budgetlist", HandleBudgetList, kLSalesPage},
    {"budgetnew", HandleBudgetNew, kLSalesForm},
    {"budgetprop", HandleBudgetProp, kLSalesForm},
    {"budgetreports", HandleBudgetReports, kLSalesForm},
    {"budgetdelete", HandleBudgetDelete, kLSalesAsksFirst},
    {"vehiclelist", HandleVehicleList, kLSalesPage},
    {"vehicleprop", HandleVehicleProp, kLSalesForm},
    {"vehiclemileagelist", HandleVehicleMileageList, kLSalesPage},
    {"vehiclemileageprop", HandleVehicleMileageProp, kLSalesForm},
    {"mileagereports", HandleMileageReports, kLSalesForm},
    {"vehicledelete", HandleVehicleDelete, kLSalesAsksFirst},
    {"vehicledeleterecords", HandleVehicleDeleteRecords, kLSalesAsksFirst},
    {"vehiclemileagedelete", HandleVehicleMileageDelete, kLSalesAsksFirst},
};

}  // namespace

// A page of these lists is added as a table row, with no code here. The flag belongs to the row:
// the four deletes carry kLSalesAsksFirst, the three lists kLSalesPage and the forms kLSalesForm.
// The table has static storage, so its rows stay valid after this returns.
void LRegisterBudgetAndMileageWebPages(LWebPageRegistry& registry) {
  // Bytes of the table over bytes of one row: 13 rows give 13. This holds only while the name is
  // an array, not a pointer.
  LRegisterSalesPageTable(registry, kBudgetAndMileagePages,
                          sizeof kBudgetAndMileagePages / sizeof kBudgetAndMileagePages[0]);
}
