#pragma once
// The fraud-prevention header lines that every request to the tax authority's VAT endpoints
// carries (the token request carries none): connection method, device identifier, local address
// and its UTC timestamp, hardware address, screens, time zone, user agent, user, window size and
// the vendor's version and product name, in that order. Each line is "Name: value\r\n"; each
// value is computed afresh except the device identifier, kept in "device_id.txt" of the user's
// data folder. Main thread (any single thread) only.

#include <ctime>

#include "foundation/text/string.h"

// What the window from which the user started a request tells about its display.
struct LMTDDisplay {
  int screenWidth = 0;
  int screenHeight = 0;
  int colourDepth = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  double backingScale = 1.0;  // pixels per point of the window
};

// A-Z a-z 0-9 and ! - . _ ~ are copied; every other byte becomes "%XX" (upper-case hexadecimal).
// The result is cut at 259 bytes, never inside an escape.
void PercentEncodeText(const char* text, LShortString* out);

void AppendFraudPreventionHeaders(LLongString& headers, int screenWidth, int screenHeight, int colourDepth,
                                  int windowWidth, int windowHeight, double scalingFactor);
// Works out the display values of display and appends every line.
void AppendMTDHeaders(const LMTDDisplay& display, LLongString& headers);

void AppendDeviceIdHeader(LLongString& headers);
void AppendLocalIPsTimestampHeader(LLongString& headers);
void AppendLocalIPsHeader(LLongString& headers);
void AppendMACAddressesHeader(LLongString& headers);
void AppendScreensHeader(LLongString& headers, int width, int height, double scalingFactor, int colourDepth);
void AppendTimezoneHeader(LLongString& headers);
void AppendUserAgentHeader(LLongString& headers);
void AppendUserIDsHeader(LLongString& headers);
void AppendWindowSizeHeader(LLongString& headers, int width, int height);
void AppendVendorVersionHeader(LLongString& headers);

// The pieces, exposed for tests: the UTC time "YYYY-MM-DDTHH:MM:SS.000Z" of time (by gmtime_r,
// so no local-time conversion can shift it around a daylight-saving change); "UTC+hh:mm" or
// "UTC-hh:mm" of an offset in seconds east of UTC; the scaling factor sent for a backing scale.
void LFormatFraudTimestamp(time_t time, LShortString* out);
void LFormatUtcOffset(long offsetSeconds, LShortString* out);
double LMTDScalingFactor(double backingScale);

// The device identifier, read from its file or made and stored there (36 characters of lower-case
// hexadecimal digits and hyphens); empty when the file is held locked by another for over a
// second. The path of the file is exposed for tests.
void LGetMTDDeviceId(LShortString* out);
void LGetMTDDeviceIdPath(LShortString* out);

// The program's version and build texts sent in Gov-Vendor-Version.
inline constexpr const char kLMTDProductName[] = "Quillmere";
inline constexpr const char kLMTDVersionText[] = "1.0.0";
inline constexpr const char kLMTDBuildText[] = "1";
