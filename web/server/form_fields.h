#pragma once
// The one way to read the fields of a form. A form's fields are a text map: the request's
// parameters (its query, and a body whose Content-Type holds form fields), of which a form page's
// fields are those named by their control ID in decimal; or a form that a page kept in a session
// value as form-urlencoded text for a later request (a download, a report). Every reader of a
// field goes through these, so a field reads the same wherever the form came from; a form kept in
// a session value is written by LWriteSessionForm and read by LReadSessionForm, nowhere by hand.
//
// All functions are pure over the caller's objects; a map belongs to one thread.

#include <cstdint>

class LStringMap;
class LWebSession;

// The text of the field, or defaultText when it is absent or holds no value.
const char* LGetMapValue(const LStringMap& map, const char* name, const char* defaultText);
// The field read as strtol does in base 10 (leading blanks, a sign, digits up to the first other
// byte; "12ab" reads 12 and "ab" reads 0), held to the 32-bit range; the default when the field is
// absent or empty.
int LGetMapInt(const LStringMap& map, const char* name, int defaultValue);
// The field read as LParseInt64 reads it (leading bytes 1 to 32 skipped, a sign, digits up to the
// first other byte; "12ab" reads 12 and "ab" reads 0), saturating at +/-(2^63 - 1); the default
// when the field is absent or empty.
int64_t LGetMapInt64(const LStringMap& map, const char* name, int64_t defaultValue);
// The default when the field is absent or empty; otherwise true exactly when its first byte is
// '1' (so "1" and "10" are true, "0", "true" and "yes" false).
bool LGetMapFlag(const LStringMap& map, const char* name, bool defaultValue);

// Adds to fields the form kept in the session value name (form-urlencoded text); nothing when
// the session holds no such value.
void LReadSessionForm(const LWebSession& session, const char* name, LStringMap* fields);
// Keeps fields in the session value name as form-urlencoded text (LStringMap::ToUrlEncoded),
// replacing what it held, for LReadSessionForm to read on a later request.
void LWriteSessionForm(LWebSession& session, const char* name, const LStringMap& fields);
