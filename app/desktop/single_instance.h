#pragma once
// The single-instance channel: one desktop instance per user owns the channel "Quillmere" (its
// lock and socket); a later start sends its whole command line as one fixed block and waits for
// the answer, and the first instance runs the command on its main thread.
//
// On the wire, after the 33,284-byte block (a signed 32-bit count of at most 128 and 128 slots of
// 260 bytes), the first instance answers with one byte 'A' once it has taken the block (a sender
// that sees the connection end before it tries again, so no command is lost or run twice), then
// with the outcome: a signed 32-bit status, a 32-bit text length (at most 8,192) and the text.
//
// Threads: the listener thread accepts; one connection thread per second instance reads the block
// within its time-out and posts the command to the main thread (LMainThreadQueue); the main thread
// runs commands one after another.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/service/local_channel.h"
#include "foundation/text/string.h"
#include "foundation/threads/thread.h"

class LMainThreadQueue;

inline constexpr int kLCommandLineSlots = 128;
inline constexpr int kLCommandLineSlotSize = 260;
inline constexpr uint32_t kLPipeReplyMax = 8192;

struct LCommandLineBlock {
  int32_t count;
  char slots[kLCommandLineSlots][kLCommandLineSlotSize];
};
static_assert(sizeof(LCommandLineBlock) == 33284, "the block is 33,284 bytes");

// Fills the block from an argument vector (argv[0] the program path): count at most 128, each
// argument cut at 259 bytes on a character boundary, unused slots zero.
void LBuildCommandLineBlock(LCommandLineBlock* block, int argc, const char* const* argv);
// The arguments a block carries: the first min(count, 128) slots (none for a negative count),
// none read past its own slot.
std::vector<std::string> LCommandLineArguments(const LCommandLineBlock& block);

// Runs a forwarded or own command line (arguments including the program path) on the main
// thread. Returns the status; reply receives the answer text.
int LHandleForwardedCommandLine(const std::vector<std::string>& arguments, LLongString& reply);
// What a command line forwarded by a later start does first while the desktop has its window:
// the window comes to the front (null: nothing, as without windows).
void LSetForwardedCommandHook(void (*bringToFront)());
// The API layer, given the arguments after the program path: "-testapi", "-version", else
// RunCommandLine.
int RunPipeApiCommand(int count, const char* const* arguments, LLongString& reply);
// The second-instance commands of the desktop, read word by word: "--createinvoice PATH",
// "--createorder PATH", and "--importtransaction PATH" with "--deleteimportfile" anywhere on the
// line, run after the last word, and "--xmlscript REQUEST ANSWER" (app/desktop/xml_script.h; "FILE" when
// the answer file was written). The answers are joined by line breaks; the status is the first
// command's that did not succeed, else 0. An unknown word is named and the rest still run.
int RunCommandLine(int count, const char* const* arguments, LLongString& reply);
// The business folder that "--xmlscript" asks about: the desktop's open business (null or ""
// returned: the default business).
void LSetCommandLineBusinessHook(const char* (*businessFolder)());
// True for a first argument whose command answers and ends (imports, "-testapi", "-version").
bool LIsAnsweringCommand(const char* argument);

// Limits of the channel in milliseconds; tests shrink them.
struct LSingleInstanceLimits {
  int blockTimeoutMs = 5000;   // the whole block, once a second instance is connected
  int forwardTimeoutMs = 15000;  // a second instance's attempts to reach the first
};

// The first instance's listener with its connection threads.
class LSingleInstanceListener : public LPipeListener {
 public:
  LSingleInstanceListener(LMainThreadQueue* mainQueue, const LSingleInstanceLimits& limits = LSingleInstanceLimits());
  ~LSingleInstanceListener() override;

  void OnAccepted(int* fd) override;
  // Stops accepting (the socket file goes); connections already taken are still answered.
  void StopAccepting() { StopListener(); }
  // Connection threads still running.
  int ConnectionCount() { return m_connections.Count(); }
  // Ends every connection thread and waits for them.
  void StopConnections();

  LMainThreadQueue* MainQueue() { return m_mainQueue; }
  const LSingleInstanceLimits& Limits() const { return m_limits; }

 private:
  LMainThreadQueue* m_mainQueue;
  LSingleInstanceLimits m_limits;
  LDetachedThreadList m_connections;
};

// The second instance's side. Tries until the limit passes: takes the channel lock when nobody
// holds it (false: this process is the first instance and now owns *lock), or sends the command
// line to the instance that holds it and waits for its answer (true, with *status and reply).
// Without a usable socket path (too long) it returns false at once without the lock.
// Relative paths after "--createinvoice", "--createorder", "--importtransaction" and "--xmlscript" are sent
// absolute, since the first instance works in its own folder.
bool ForwardToRunningInstance(int argc, const char* const* argv, LChannelLock* lock, int* status, LLongString& reply,
                              const LSingleInstanceLimits& limits = LSingleInstanceLimits());
