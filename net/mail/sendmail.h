#pragma once
// Sending through the local mail program (sendmail): the program at Email/SendmailPath (default
// /usr/sbin/sendmail) is started directly from an argument vector, "-f" sender "-oi" "-t", and the
// whole MIME message is written to its standard input. The result is the program's: its exit
// status is awaited and a non-zero status fails the send with the program's own output.
//
// Results: 0 the program took the message (exit status 0), 1 cancelled (the program is ended and
// the partial message discarded), 2 failed (reported). Any thread.

#include <cstdint>

class LWaitHandler;
struct LEmailMessage;
class LMailSink;

// Time limit for the program to take the message and exit, in milliseconds.
inline constexpr int kLSendmailExitTimeoutMs = 120000;

[[nodiscard]] int LSendEmailWithSendmail(LWaitHandler* wait, const LEmailMessage& message);
