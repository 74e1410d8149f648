#pragma once
// The vehicle and mileage pages: "vehiclelist" and "vehicleprop" (the vehicles: a new one, or an
// existing one renamed with all its trips), "vehiclemileagelist" and "vehiclemileageprop" (the
// trips, each named by its record key in every address and form), and "mileagereports" (the
// period and kind of a mileage report). The forms check their fields with the pages' own texts
// and then save through the mileage layer (SaveVehicle, SaveTrip): a trip's total is computed
// from its two readings, never taken from the request, and a refused form writes nothing.
//
// Thread safety: the handlers run on the connection thread of their request.

class LWebRequest;

void HandleVehicleList(LWebRequest& request);
void HandleVehicleProp(LWebRequest& request);
void HandleVehicleMileageList(LWebRequest& request);
void HandleVehicleMileageProp(LWebRequest& request);
void HandleMileageReports(LWebRequest& request);
