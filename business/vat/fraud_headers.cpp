// The fraud-prevention headers with the values of this platform: uname for the system version,
// the firmware's vendor and product names for the device, getifaddrs for the addresses.

#include "business/vat/fraud_headers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/files/file_lock.h"
#include "foundation/os/login_name.h"
#include "foundation/os/secrets.h"
#include "foundation/os/standard_folders.h"
#include "foundation/text/scanning.h"
#include "net/local_address.h"

namespace {

// The value is written as it stands, so it must hold no line end: that would start a new header
// line. Texts from the system or its files therefore go through PercentEncodeText before they
// reach this function.
void AppendLine(LLongString& headers, const char* name, const char* value) {
  headers.Append(name);
  headers.Append(": ");
  headers.Append(value);
  headers.Append("\r\n");
}

// Accepts exactly the layout that MakeDeviceId writes: 36 characters, hyphens at positions 8, 13,
// 18 and 23, lower-case hexadecimal digits elsewhere. Upper-case digits or a trailing line end
// make a stored text invalid, and LGetMTDDeviceId then replaces it.
bool IsDeviceId(const char* text) {
  if (strlen(text) != 36) return false;
  for (int i = 0; i < 36; ++i) {
    char c = text[i];
    bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool MakeDeviceId(LShortString* out) {
  unsigned char b[16];
  // Without random bytes there is no identifier: *out stays untouched and the caller gives up
  // instead of using a predictable value.
  if (!LRandomBytes(b, sizeof b)) return false;
  // The masks keep the random low bits and fix the high ones: 0xA7 in byte 6 becomes 0x47, and
  // 0xFF in byte 8 becomes 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 1
  char text[40];
  snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
           b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  *out = text;
  return true;
}

// Reads at most 259 bytes of fd from its start.
void ReadAll(int fd, LShortString* out) {
  char buffer[260];
  // pread takes an explicit offset, so the position of the descriptor does not matter. A failed
  // read (-1) and an empty file both end up as an empty text.
  ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
  buffer[n > 0 ? n : 0] = 0;
  *out = buffer;
}

// One line of a firmware identity file, blanks at both ends removed; empty when unreadable.
void ReadIdentityFile(const char* path, LShortString* out) {
  out->Clear();
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ReadAll(fd, out);
  close(fd);
  char* text = out->Buffer();
  LShortString trimmed;
  // The text is cut at its first line end before the blanks are trimmed. The view points into
  // out's own buffer, so the result is built in a second string and assigned afterwards.
  trimmed.Assign(LTrimmedView(std::string_view(text, strcspn(text, "\r\n")), LBlanks::kSpaces));
  *out = trimmed;
}

long LocalOffsetSeconds(time_t now) {
  // The offset is the one in force at the given moment, daylight saving included, so it can differ
  // between two calls in the same year.
  struct tm local;
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

}  // namespace

void PercentEncodeText(const char* text, LShortString* out) {
  static const char kHex[] = "0123456789ABCDEF";
  out->Clear();
  char* data = out->Buffer();
  size_t used = 0;
  // One byte is kept back for the terminating zero written after the loop.
  const size_t limit = LShortString::Capacity() - 1;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned char c = *p;
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '-' ||
                c == '.' || c == '_' || c == '~';
    if (keep) {
      if (used + 1 > limit) break;
      data[used++] = static_cast<char>(c);
    } else {
      // An escape is written whole or not at all. The loop stops here even if a later single
      // character would still fit, so the result is always the encoding of a leading part of the
      // text.
      if (used + 3 > limit) break;
      data[used++] = '%';
      // The high half of the byte comes first: ':' is 0x3A and becomes "%3A".
      data[used++] = kHex[c >> 4];
      data[used++] = kHex[c & 15];
    }
  }
  data[used] = 0;
}

void LFormatFraudTimestamp(time_t time, LShortString* out) {
  struct tm utc;
  gmtime_r(&time, &utc);
  char text[64];
  // time_t holds whole seconds, so the milliseconds are a constant. tm counts years from 1900 and
  // months from 0, hence the two additions.
  snprintf(text, sizeof text, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.000Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
           utc.tm_hour, utc.tm_min, utc.tm_sec);
  *out = text;
}

void LFormatUtcOffset(long offsetSeconds, LShortString* out) {
  // The sign is printed separately and the division works on the absolute value, so that the
  // minutes cannot come out negative: -12600 gives 3 hours and 1800 remaining seconds, thus
  // "UTC-03:30".
  long absolute = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
  char text[32];
  snprintf(text, sizeof text, "UTC%c%.2ld:%.2ld", offsetSeconds < 0 ? '-' : '+', absolute / 3600, absolute % 3600 / 60);
  *out = text;
}

double LMTDScalingFactor(double backingScale) {
  // Written as a negated comparison so that NaN is also replaced by 1.
  if (!(backingScale >= 1.0)) backingScale = 1.0;
  // The product is cut to a whole number before the division: a backing scale of 1 gives 72 / 96 =
  // 0.75, and 2 gives 144 / 96 = 1.5.
  return static_cast<double>(static_cast<int>(backingScale * 72)) / 96.0;
}

void LGetMTDDeviceIdPath(LShortString* out) {
  char folder[4096];
  if (!LGetStandardFolderPath(kLApplicationSupportDirectory, folder, sizeof folder)) {
    char home[3072];
    if (!LGetHomeFolderPath(home, sizeof home)) {
      out->Clear();
      return;
    }
    snprintf(folder, sizeof folder, "%s/.local/share", home);
  }
  // The folder is made when missing (owner only), as the other user folders are.
  LShortString partial;
  // Makes the folders from the top down, since mkdir creates one level at a time: "/a/b" leads to
  // calls for "/a" and "/a/b". Starting after the first character skips the root slash. Results
  // are ignored because existing folders fail here too; a folder that is really missing shows up
  // when the file is opened.
  for (const char* p = folder + 1;; ++p) {
    if (*p == '/' || *p == 0) {
      partial.Assign(std::string_view(folder, static_cast<size_t>(p - folder)));
      mkdir(partial.c_str(), 0700);
      if (*p == 0) break;
    }
  }
  out->Clear();
  out->Append(folder);
  out->Append("/device_id.txt");
}

void LGetMTDDeviceId(LShortString* out) {
  out->Clear();
  LShortString path;
  LGetMTDDeviceIdPath(&path);
  if (path.IsEmpty()) return;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    LShortString text;
    bool locked = LLockFile(fd, LOCK_SH | LOCK_NB, 1000) == 0;
    if (locked) ReadAll(fd, &text);
    close(fd);
    // A file that stays locked may be in the middle of being written, so no identifier is returned
    // rather than a second one made beside it.
    if (!locked) return;
    if (IsDeviceId(text.c_str())) {
      *out = text;
      return;
    }
    // Anything else (an empty or damaged file) is replaced below: a value that is not an
    // identifier never goes into a header.
  }
  LShortString made;
  if (!MakeDeviceId(&made)) return;
  // The file is opened without truncation because another process may have filled it, and its
  // content may be judged only under the lock. Reading is needed for that second look. O_NOFOLLOW
  // refuses a symbolic link in place of the file, and 0600 keeps a new file to its owner.
  fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0 && LLockFile(fd, LOCK_EX | LOCK_NB, 1000) == 0) {
    // Another process may have written its identifier between the two opens: that one is kept.
    LShortString existing;
    // This second read decides under the exclusive lock who wins. If nothing valid is there, the
    // new identifier is written from the start; a failed or short write empties the file, so that
    // the next call finds no identifier instead of part of one.
    ReadAll(fd, &existing);
    if (IsDeviceId(existing.c_str())) {
      made = existing;
    } else if (ftruncate(fd, 0) != 0 || pwrite(fd, made.c_str(), made.Length(), 0) != static_cast<ssize_t>(made.Length())) {
      (void)ftruncate(fd, 0);
    }
  }
  if (fd >= 0) close(fd);
  *out = made;
}

void AppendDeviceIdHeader(LLongString& headers) {
  LShortString id;
  LGetMTDDeviceId(&id);
  AppendLine(headers, "Gov-Client-Device-ID", id.c_str());
}

void AppendLocalIPsTimestampHeader(LLongString& headers) {
  LShortString text;
  LFormatFraudTimestamp(time(nullptr), &text);
  AppendLine(headers, "Gov-Client-Local-IPs-Timestamp", text.c_str());
}

void AppendLocalIPsHeader(LLongString& headers) {
  uint32_t address = 0;
  if (!LGetLocalIPv4Address(&address)) address = 0;
  // The bytes are printed in memory order, which requires the address in network byte order.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address);
  char text[32];
  snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  LShortString encoded;
  PercentEncodeText(text, &encoded);
  AppendLine(headers, "Gov-Client-Local-IPs", encoded.c_str());
}

void AppendMACAddressesHeader(LLongString& headers) {
  uint8_t mac[6];
  LGetHardwareAddress(mac);
  // Unlike the local address, a missing hardware address drops the whole header line.
  if (!LHasHardwareAddress(mac)) return;
  char text[32];
  snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  LShortString encoded;
  // The colons are escaped, so "02:42" inside the address becomes "02%3A42".
  PercentEncodeText(text, &encoded);
  AppendLine(headers, "Gov-Client-MAC-Addresses", encoded.c_str());
}

void AppendScreensHeader(LLongString& headers, int width, int height, double scalingFactor, int colourDepth) {
  char text[160];
  // The '=' and '&' separate the pairs and stay unescaped. The factor is sent with two decimals,
  // 1.5 as "1.50".
  snprintf(text, sizeof text, "width=%d&height=%d&scaling-factor=%.2f&colour-depth=%d", width, height, scalingFactor,
           colourDepth);
  AppendLine(headers, "Gov-Client-Screens", text);
}

void AppendTimezoneHeader(LLongString& headers) {
  LShortString text;
  LFormatUtcOffset(LocalOffsetSeconds(time(nullptr)), &text);
  AppendLine(headers, "Gov-Client-Timezone", text.c_str());
}

void AppendUserAgentHeader(LLongString& headers) {
  struct utsname names;
  // A failed uname leaves empty texts, so the line is still built, with an empty version.
  if (uname(&names) != 0) memset(&names, 0, sizeof names);
  LShortString manufacturer, model;
  ReadIdentityFile("/sys/class/dmi/id/sys_vendor", &manufacturer);
  ReadIdentityFile("/sys/class/dmi/id/product_name", &model);
  // Machines without readable firmware names report the processor architecture from uname instead.
  // The manufacturer has no such substitute and may stay empty.
  if (model.IsEmpty()) model = names.machine;
  LShortString family, version, maker, device;
  // Each value is encoded by itself before the pairs are joined; encoding the finished line would
  // also escape its separators, while joining raw values would let an '&' in a model name start a
  // new pair.
  PercentEncodeText("Linux", &family);
  PercentEncodeText(names.release, &version);
  PercentEncodeText(manufacturer.c_str(), &maker);
  PercentEncodeText(model.c_str(), &device);
  LLongString value;
  value.AppendFormat("os-family=%s&os-version=%s&device-manufacturer=%s&device-model=%s", family.c_str(),
                     version.c_str(), maker.c_str(), device.c_str());
  AppendLine(headers, "Gov-Client-User-Agent", value.c_str());
}

void AppendUserIDsHeader(LLongString& headers) {
  const char* name = LOsLoginName();
  LShortString encoded;
  PercentEncodeText(name, &encoded);
  LLongString value;
  value.Append("os=");
  value.Append(encoded.c_str());
  AppendLine(headers, "Gov-Client-User-IDs", value.c_str());
}

void AppendWindowSizeHeader(LLongString& headers, int width, int height) {
  char text[64];
  snprintf(text, sizeof text, "width=%d&height=%d", width, height);
  AppendLine(headers, "Gov-Client-Window-Size", text);
}

void AppendVendorVersionHeader(LLongString& headers) {
  char text[128];
  snprintf(text, sizeof text, "%s=%sbuild%s", kLMTDProductName, kLMTDVersionText, kLMTDBuildText);
  AppendLine(headers, "Gov-Vendor-Version", text);
}

void AppendFraudPreventionHeaders(LLongString& headers, int screenWidth, int screenHeight, int colourDepth,
                                  int windowWidth, int windowHeight, double scalingFactor) {
  AppendLine(headers, "Gov-Client-Connection-Method", "DESKTOP_APP_DIRECT");
  AppendDeviceIdHeader(headers);
  AppendLocalIPsTimestampHeader(headers);
  AppendLocalIPsHeader(headers);
  AppendMACAddressesHeader(headers);
  AppendScreensHeader(headers, screenWidth, screenHeight, scalingFactor, colourDepth);
  AppendTimezoneHeader(headers);
  AppendUserAgentHeader(headers);
  AppendUserIDsHeader(headers);
  AppendWindowSizeHeader(headers, windowWidth, windowHeight);
  AppendVendorVersionHeader(headers);
  // This literal is already percent-encoded; passing it through PercentEncodeText would turn its
  // "%20" into "%2520".
  AppendLine(headers, "Gov-Vendor-Product-Name", "Quillmere%20Accounting%20Software");
}

void AppendMTDHeaders(const LMTDDisplay& display, LLongString& headers) {
  // Applies the same lower limit as LMTDScalingFactor, so the window size and the factor sent with
  // it rest on one scale.
  double scale = display.backingScale >= 1.0 ? display.backingScale : 1.0;
  // Window sizes are turned from points into pixels, halves rounding away from zero: 801 points at
  // 1.5 give 1201.5, sent as 1202. The screen sizes are passed on unscaled.
  int windowWidth = static_cast<int>(std::lround(display.windowWidth * scale));
  int windowHeight = static_cast<int>(std::lround(display.windowHeight * scale));
  AppendFraudPreventionHeaders(headers, display.screenWidth, display.screenHeight, display.colourDepth, windowWidth,
                               windowHeight, LMTDScalingFactor(scale));
}
