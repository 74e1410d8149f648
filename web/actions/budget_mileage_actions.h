#pragma once
// The deletes of the budget and mileage lists: "budgetdelete", "vehicledelete",
// "vehicledeleterecords" and "vehiclemileagedelete". Each asks on a confirmation page whose "Yes"
// button posts the answer with the session's form token (the registry admits an answer only as a
// data change of a user who is not a viewer), deletes through the budget and mileage layers in
// one store step, and sends the browser to its list, so that reloading the list never repeats
// the delete.
//
// Thread safety: handlers run on the connection thread of their request.

class LWebRequest;

// "id" the budget's key.
void HandleBudgetDelete(LWebRequest& request);
// "id" the vehicle. After the answer, a vehicle with trips is sent on to "vehicledeleterecords".
void HandleVehicleDelete(LWebRequest& request);
// "id" the vehicle: asks again, then deletes its trips and the vehicle (the vehicle is kept when
// a trip could not be deleted).
void HandleVehicleDeleteRecords(LWebRequest& request);
// "id" the trip's record key.
void HandleVehicleMileageDelete(LWebRequest& request);
