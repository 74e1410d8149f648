#pragma once
// The routing error of access from the internet, shown to the desktop's user once: after the
// service's public-port run has ended, the problem it (or an earlier routing test) stored in the
// Routing settings comes up in a message box unless it was shown before, in this run of the
// desktop or an earlier one. A different problem stored later is shown again (LStoreRoutingError,
// app/service/web_access_settings.h).
//
// Main thread only.

class LCocoaView;

// When Routing/Error holds a problem and Routing/ErrorDisplayed is empty or "0": ErrorDisplayed
// becomes "1" and the box titled "Quillmere Accounting Software" shows the text with "More Info"
// and "Continue". "More Info" opens the knowledge-base article of Routing/ErrorKB (the help topic
// "webaccess" when the article gives no address). With a problem stored, ErrorDisplayed is "1"
// afterwards in any case. True when the box was shown.
bool LShowRoutingErrorOnce(LCocoaView* owner);
