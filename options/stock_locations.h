#pragma once
// The stock server's list of locations, which the Inventory page offers for the business's
// location name: one request "GET /link-locreq?auth=KEY" to the server the business's Options
// name, answered by one comma-separated line (quoted fields with doubled quotes), by "Connection
// rejected..." or by "Locations Not Supported". The server is outside input: its answer is read
// to a bound and never stored as it came.
//
// Thread safety: reentrant; runs on the caller's thread behind its wait handler.

#include <string>
#include <vector>

class LProfile;
class LWaitHandler;

// 0 with the location names (none when the server has none or does not support them), 1 when
// cancelled, 2 failed with the text to show in *error.
int RequestLocationList(LWaitHandler* wait, const LProfile& profile, std::vector<std::string>* locations,
                        std::string* error, int timeoutMs = 20000);
