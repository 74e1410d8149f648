// The routing error box of the main window.
#include "app/desktop/routing_error_box.h"

#include <string>

#include "app/desktop/help_links.h"
#include "app/service/web_access_settings.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "net/web_links.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"

bool LShowRoutingErrorOnce(LCocoaView* owner) {
  LShortString error, displayed;
  int article = 0;
  if (!LGetRoutingError(error, &article)) return false;
  LGetSetting("Routing", "ErrorDisplayed", "", &displayed);
  const bool shown = !displayed.IsEmpty() && !(displayed == "0");
  // Marked before the box is up: a second notice of the service while it shows finds it shown.
  if (!LSetCurrentUserSetting("Routing", "ErrorDisplayed", "1"))
    LLogErrorFormat("The routing error could not be marked as shown");
  if (shown) return false;
  if (!AskWithTwoButtons(owner, error.c_str(), "Quillmere Accounting Software", "More Info", "Continue")) return true;
  const std::string address = LKnowledgeBaseAddress(article);
  if (address.empty()) {
    LShowHelpTopic(owner, "webaccess");
  } else {
    LOpenURL(address.c_str());
  }
  return true;
}
