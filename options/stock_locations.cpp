// The location list request and the reading of its answer.
#include "options/stock_locations.h"

#include <cstring>

#include "contacts/item_sync.h"
#include "foundation/files/csv.h"
#include "foundation/text/format.h"
#include "foundation/text/string.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"

// Sends one GET and narrows the reply in steps: cut at the first NUL, drop any HTTP head, keep the
// first line, then split it into names. Both outputs are cleared first, so a cancelled call leaves
// them empty.
int RequestLocationList(LWaitHandler* wait, const LProfile& profile, std::vector<std::string>* locations,
                        std::string* error, int timeoutMs) {
  locations->clear();
  error->clear();
  LItemSyncSettings settings;
  LReadItemSyncSettings(profile, settings);
  wait->SetStatusText("Sending request for location data...", 0);
  LShortString address, key, url;
  LEscapeItemSyncText(settings.address.c_str(), address);
  LEscapeItemSyncText(settings.key.c_str(), key);
  // Only the escaped copy is needed from here; the address stays because the failure text shows
  // it.
  settings.key.Clear();
  LFormatShortText(url, "%s:%d/link-locreq?auth=%s", address.c_str(), settings.port, key.c_str());
  key.Clear();
  std::string reply(64 * 1024, '\0');
  const int rc = LHttpGet(wait, url.c_str(), reply.data(), reply.size(), timeoutMs);
  url.Clear();
  if (rc == 1) return 1;
  // The zero fill ends a short answer, and the string's own terminator bounds a full one.
  reply.resize(strlen(reply.c_str()));
  // A failed call that still delivered text goes on to be parsed.
  if (rc != 0 && reply.empty()) {
    LShortString text;
    LFormatShortText(text, "Unable to connect to %s through port %d.", settings.address.c_str(), settings.port);
    *error = text.c_str();
    return 2;
  }
  // A server that answers with an HTTP head has its answer after the blank line.
  if (reply.rfind("HTTP/", 0) == 0) {
    const size_t body = reply.find("\r\n\r\n");
    // A head without a blank line leaves nothing, which ends below as success with no locations.
    reply = body == std::string::npos ? std::string() : reply.substr(body + 4);
  }
  const std::string line = reply.substr(0, reply.find_first_of("\r\n"));
  if (line.rfind("Connection rejected", 0) == 0) {
    *error = line.substr(0, 259);
    return 2;
  }
  if (line.rfind("Locations Not Supported", 0) == 0 || line.empty()) return 0;
  for (LCsvFieldTokenizer field(line.c_str()); !field.AtEnd(); field.Next()) {
    const std::string name = field.Field();
    // Empty fields are skipped, so "A,,B" gives two names; duplicates stay.
    if (!name.empty()) locations->push_back(name.substr(0, 259));
  }
  return 0;
}
