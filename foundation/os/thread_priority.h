#pragma once
// Per-thread scheduling priority on Linux. Callers speak in the priority scale of the thread layer:
// 0 (lowest) to 47 (highest), 31 being the normal priority of a new thread; the system's own threads
// use 4, 8 and 20. Linux schedules ordinary threads by their nice value (-20 .. 19), which
// setpriority() sets per thread, so the scale is mapped onto nice values: 31 is nice 0, 4 is nice 19
// and 47 is nice -20. Raising a thread above its present priority needs a privilege most processes
// lack; such refusals are reported by the result only. Any thread may call these functions.

// The kernel's id of the calling thread.
int LOsCurrentThreadId();

// Gives thread tid the priority on the scale above (values above 47 are taken as 47).
// False when the system refused.
bool LOsSetThreadPriority(int tid, int priority);

// Reads the priority of thread tid on the scale above; false when it can't be read.
bool LOsGetThreadPriority(int tid, int* priority);

// The nice value that stands for a priority, and the priority that a nice value reads as.
int LOsNiceForPriority(int priority);
int LOsPriorityForNice(int nice);
