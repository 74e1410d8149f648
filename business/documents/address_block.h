#pragma once
// A customer's address as one text, from its separate address fields or the full-address field
// that caches it.
//
// Thread safety: reentrant; the record belongs to the caller's thread.

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

// The names of one address's fields in a customer record.
struct LAddressFields {
  const char* address;
  const char* city;
  const char* state;
  const char* zipCode;
  const char* country;
  const char* fullAddress;
};

// Address, City, State, ZIPCode, Country, FullAddress.
extern const LAddressFields kLBillingAddressFields;
// ShippingAddress, ShipCity, ShipState, ShipZIPCode, ShipCountry, FullShipAddress.
extern const LAddressFields kLShippingAddressFields;

// The address as one text, changing nothing: the full-address field when the record has it;
// otherwise the address, a line of city, state and ZIP code joined by ", " (empty parts left
// out) and the country, the non-empty lines joined by CR LF.
void LBuildAddressBlock(const LDataRecord& record, const LAddressFields& fields, LLongString& out);

// LBuildAddressBlock, and when the text was built from the separate fields it is stored in the
// full-address field and the record is committed. False only when that commit failed (out holds
// the text all the same).
[[nodiscard]] bool GetAddressBlock(LDataRecord& record, const LAddressFields& fields, LLongString& out);
