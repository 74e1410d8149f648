// The readers of a form's fields over a text map, and forms kept in session values.
#include "web/server/form_fields.h"

#include <climits>
#include <cstdlib>

#include "foundation/text/scanning.h"
#include "foundation/text/string_map.h"
#include "web/server/web_session.h"

// Reads form fields out of a text map with a default for missing ones, and moves whole forms in
// and out of session values. The typed readers all fetch through LGetMapValue with a null default,
// so an absent field and an empty one take the same path; a null name counts as absent.
const char* LGetMapValue(const LStringMap& map, const char* name, const char* defaultText) {
  const char* value = name ? map.FindValue(name) : nullptr;
  return value ? value : defaultText;
}

int LGetMapInt(const LStringMap& map, const char* name, int defaultValue) {
  const char* value = LGetMapValue(map, name, nullptr);
  if (!value || !*value) return defaultValue;
  // strtol itself stops at the limits of long, so even an overlong digit string ends in the clamps
  // below: "3000000000" gives 2147483647.
  const long number = strtol(value, nullptr, 10);
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

int64_t LGetMapInt64(const LStringMap& map, const char* name, int64_t defaultValue) {
  const char* value = LGetMapValue(map, name, nullptr);
  if (!value || !*value) return defaultValue;
  return LParseInt64(value);
}

bool LGetMapFlag(const LStringMap& map, const char* name, bool defaultValue) {
  const char* value = LGetMapValue(map, name, nullptr);
  if (!value || !*value) return defaultValue;
  return value[0] == '1';
}

void LReadSessionForm(const LWebSession& session, const char* name, LStringMap* fields) {
  fields->ParseUrlEncoded(session.GetValue(name, ""));
}

void LWriteSessionForm(LWebSession& session, const char* name, const LStringMap& fields) {
  LLongString text;
  fields.ToUrlEncoded(text);
  session.SetValue(name, text.c_str());
}
