/*
 * Joins a record's separate address fields into one display text and keeps the result in the
 * record, so a later call returns the stored text without rebuilding it. The field-name tables let
 * the same code serve billing and shipping.
 */
#include "business/documents/address_block.h"

const LAddressFields kLBillingAddressFields = {"Address", "City", "State", "ZIPCode", "Country", "FullAddress"};
const LAddressFields kLShippingAddressFields = {"ShippingAddress", "ShipCity",    "ShipState",
                                                "ShipZIPCode",     "ShipCountry", "FullShipAddress"};

namespace {

// The separator goes in only between non-empty parts: an empty city, "ON" and "K1A" give "ON,
// K1A", with no leading comma.
void AppendPart(LLongString& out, const char* part, const char* separator) {
  if (!*part) return;
  if (!out.IsEmpty()) out.Append(separator);
  out.Append(part);
}

}  // namespace

void LBuildAddressBlock(const LDataRecord& record, const LAddressFields& fields, LLongString& out) {
  out.AssignText("");
  // Presence alone decides: while this field exists, changes to the separate fields don't show in
  // the result.
  if (record.HasField(fields.fullAddress)) {
    record.GetLongString(fields.fullAddress, "", out);
    return;
  }
  LLongString address, line;
  LShortString part;
  record.GetLongString(fields.address, "", address);
  line.AssignText("");
  for (const char* name : {fields.city, fields.state, fields.zipCode}) {
    record.GetString(name, "", part);
    AppendPart(line, part.c_str(), ", ");
  }
  record.GetString(fields.country, "", part);
  AppendPart(out, address.c_str(), "\r\n");
  AppendPart(out, line.c_str(), "\r\n");
  AppendPart(out, part.c_str(), "\r\n");
}

bool GetAddressBlock(LDataRecord& record, const LAddressFields& fields, LLongString& out) {
  const bool cached = record.HasField(fields.fullAddress);
  LBuildAddressBlock(record, fields, out);
  if (cached) return true;
  record.SetString(fields.fullAddress, out.c_str());
  return record.Commit();
}
