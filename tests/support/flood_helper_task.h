#pragma once
// The helper task "flood": 100,000 status texts ("Record 0" ...), for the helper-stream tests and
// the benchmark of a python3 parent reading them.
#include <cstdio>

#include "foundation/threads/helper_task.h"

class LFloodHelperTask : public LHelperTask {
 public:
  LFloodHelperTask() : LHelperTask("flood") {}
  int Run(LWaitHandler* h) override {
    char text[32];
    for (int i = 0; i < 100000; ++i) {
      snprintf(text, sizeof text, "Record %d", i);
      h->SetStatusText(text, 0);
    }
    return 0;
  }
};
