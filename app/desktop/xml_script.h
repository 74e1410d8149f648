#pragma once
// XML scripts that another program runs in the desktop through a second start
// ("--xmlscript REQUEST ANSWER"): each top-level element of the request file is one request, and
// the answer file receives, in the same order, one answer element of the same name. The one
// request understood is <query type="accounts"/>, answered with an <account> element for every
// account of the chart that is not deleted. A request file that cannot be read or parsed gets an
// answer holding only <error>, with the reader's message.
//
// The answer file is replaced whole (a temporary file in its folder, synced and renamed over it,
// mode 0600), so a reader never sees half an answer and a link at the answer path is replaced,
// never followed. While another process holds a lock on the existing answer file the write waits
// for it, at most 30 seconds, and then leaves the file as it was.
//
// Main thread of the desktop; the business is opened in a context of its own, so the window's own
// context is not touched.

#include "foundation/text/string.h"

class LXmlElement;

// The longest wait for a lock on the answer file.
inline constexpr int kLXmlAnswerLockMs = 30000;

// Runs the request file against the business in businessFolder and writes the answer file.
// Returns true when every request succeeded and the answer was written. result: "FILE" when the
// answer file was written, else a text saying why it was not. lockTimeoutMs: tests shorten it.
bool LRunXmlScript(const char* businessFolder, const char* requestPath, const char* answerPath,
                   LStringShortTemplate<char>& result, int lockTimeoutMs = kLXmlAnswerLockMs);

// Answers one request element into a new child of answers named like it; true when it was
// understood. business: an open context of the business asked about.
class LProfile;
bool LAnswerXmlRequest(LProfile& profile, const LXmlElement& request, LXmlElement& answers);
