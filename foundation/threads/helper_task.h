#pragma once
// Helper tasks in a child process: `quillmere -exe NAME` runs one registered task with a console
// wait handler that turns every report into a small binary message on standard output and takes
// standard input becoming readable (a byte, or its end) as the request to cancel.
//
// The stream on standard output: one type byte, then its payload; numbers in the machine's order.
//   0x80 error, 0x81 / 0x82 / 0x83 status line 0 / 1 / 2: 16-bit length n, then n bytes of UTF-8
//        (a longer text is cut to at most 65535 bytes, at a character boundary);
//   0x10 progress: an 8-byte double (written at most every 250 ms, and always for 1.0);
//   0x11 / 0x12 indeterminate on / off; 0x13 heartbeat (at most once a second, from Idle);
//   0x01 data of kind 0, 0x00 data of other kinds (the bytes, unframed); 0x02 data of kind 1 (no
//   bytes).
// A parent reads the stream continuously and keeps standard input open and empty while the task
// should go on. The helper never waits longer than 300 ms without looking at standard input.
//
// Contents: LHelperTask, LHelperTaskRegistry, LConsoleWaitHandler, LRunHelperTask.
//
// One thread (the helper's main thread).

#include <cstddef>
#include <cstdint>

#include "foundation/text/list.h"
#include "foundation/threads/wait_handler.h"

class LHelperTask {
 public:
  // The name is not copied: tasks are static objects with literal names.
  explicit LHelperTask(const char* name) : m_name(name) {}
  virtual ~LHelperTask() = default;
  // The work; 0 means success.
  virtual int Run(LWaitHandler* handler) = 0;

  LHelperTask* next = nullptr;  // the following task of the registry
  const char* m_name;
};

// The tasks that `-exe` can run, in the order added. The program registers none; tests do.
class LHelperTaskRegistry {
 public:
  LHelperTaskRegistry() = default;
  LHelperTaskRegistry(const LHelperTaskRegistry&) = delete;
  LHelperTaskRegistry& operator=(const LHelperTaskRegistry&) = delete;
  // Lets go of the tasks without deleting them: they are not the registry's.
  ~LHelperTaskRegistry();
  static LHelperTaskRegistry& Get();
  // Appends the task (not owned; it must live until exit).
  void Add(LHelperTask* task);
  // The first task whose name equals name exactly, or null.
  LHelperTask* Find(const char* name) const;

 private:
  LList<LHelperTask> m_tasks;
};

class LConsoleWaitHandler : public LWaitHandler {
 public:
  // Writes to output and reads from input (descriptors; standard output and input in the helper).
  LConsoleWaitHandler(int output, int input) : m_output(output), m_input(input) {}

  QM_WAIT_HANDLER_OVERRIDES;

  // True when exactly length bytes were read from the input.
  bool ReadInput(void* buffer, size_t length);
  // A data message: kind 0 as 0x01 with the bytes, kind 1 as 0x02 alone, others as 0x00 with them.
  void WriteData(int kind, const void* bytes, size_t length);

  // A write failed (the parent went away): nothing more is written.
  bool OutputFailed() const { return m_outputFailed; }

 private:
  void WriteAll(const void* bytes, size_t length);
  void WriteText(uint8_t type, const char* text);

  int m_output;
  int m_input;
  bool m_outputFailed = false;
  int64_t m_lastHeartbeat = -1;  // monotonic milliseconds; -1 none written yet
  int64_t m_lastProgress = -1;
};

// Runs the named task with a console wait handler on standard output and input: names the thread
// after it, lets faults end the process at once (default actions for SIGQUIT, SIGILL, SIGFPE,
// SIGSEGV and SIGBUS) and ignores SIGPIPE, so that a parent that went away ends the task at its
// next check. The task's result, or 2 (nothing written) when no task has the name.
int LRunHelperTask(const char* name);
