// The part count from the processors this process may run on, and the parts' threads.
#include "foundation/threads/parallel_parts.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <vector>

namespace {

struct Part {
  const std::function<void(size_t)>* work;
  size_t part;
  int processor;              // where the part's thread starts; -1 where the scheduler chooses
  const cpu_set_t* allowed;   // the processors the caller may run on
  bool started = false;       // the thread was made on its processor
};

// A scheduler that packs a process's threads onto few processors would run the parts one after
// another on one of them: each thread starts on a processor of its own, then is let go to all the
// caller's processors again, where it stays unless the scheduler moves it. It is made there (its
// attributes name the processor), so that it never waits for the creator's processor, which part 0
// keeps busy, before it can move.
void* RunPart(void* argument) {
  const Part* part = static_cast<const Part*>(argument);
  if (part->processor >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(part->processor, &one);
    if (part->started || pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0)
      (void)pthread_setaffinity_np(pthread_self(), sizeof *part->allowed, part->allowed);
  }
  (*part->work)(part->part);
  return nullptr;
}

// Starts the thread of part on its processor; false when no thread could be made.
bool StartPartThread(Part& part, pthread_t& thread) {
  if (part.processor >= 0) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(part.processor, &one);
      // Set before the thread exists, which reads it.
      part.started = pthread_attr_setaffinity_np(&attributes, sizeof one, &one) == 0;
      if (part.started && pthread_create(&thread, &attributes, RunPart, &part) != 0) part.started = false;
      pthread_attr_destroy(&attributes);
      if (part.started) return true;
    }
  }
  return pthread_create(&thread, nullptr, RunPart, &part) == 0;
}

}  // namespace

size_t LParallelPartCount(size_t items, size_t itemsPerPart, size_t maxParts) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const size_t processors = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<size_t>(CPU_COUNT(&set)) : 1;
  const size_t worth = itemsPerPart == 0 ? items : (items + itemsPerPart - 1) / itemsPerPart;
  return std::max<size_t>(1, std::min({processors, maxParts, worth}));
}

void LRunParallelParts(size_t parts, const std::function<void(size_t part)>& work) {
  std::vector<Part> arguments(parts);
  std::vector<pthread_t> threads;
  std::vector<size_t> unstarted;
  threads.reserve(parts);
  // The processors the parts start on: part 0 stays on this thread's, the others take the other
  // processors this thread may run on, in turn.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  std::vector<int> processors;
  const int here = sched_getcpu();
  if (parts > 1 && sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &allowed) && cpu != here) processors.push_back(cpu);
  for (size_t part = 1; part < parts; ++part) {
    const int processor = processors.empty() ? -1 : processors[(part - 1) % processors.size()];
    arguments[part] = {&work, part, processor, &allowed};
    pthread_t thread;
    if (StartPartThread(arguments[part], thread))
      threads.push_back(thread);
    else
      unstarted.push_back(part);
  }
  if (parts > 0) work(0);
  for (size_t part : unstarted) work(part);
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
}
