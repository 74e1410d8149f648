#pragma once
// The desktop's mail application, reached through xdg-email (started from an argument vector,
// never a shell line). It can only open a new, unsent message for the user to finish: it cannot
// send, and it cannot tell whether the user sent the message.
//
// Result: with the send flag off, 0 once the message was opened; with it on, 2 always (after the
// message was opened, a text says that sending cannot be confirmed); 2 with a text when the
// message could not be opened. Never 1. Any thread.

#include <cstdint>

class LWaitHandler;

[[nodiscard]] int LSendEmailWithMailApp(LWaitHandler* wait, const char* to, const char* subject, const char* body,
                                        const char* const* attachments, uint64_t attachmentCount, bool send);

// True when a mail application can be driven: the program at Email/MailAppProgram (default
// "xdg-email", looked up in PATH) exists.
bool LIsMailAutomationAllowed();
