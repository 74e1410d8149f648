/*
 * Wraps the step in a heap task that holds a reference to its object until the task is destroyed,
 * run or not.
 */
#include "platform/views/run_later.h"

#include "platform/backend/backend.h"
#include "platform/backend/main_queue.h"
#include "platform/views/object.h"

namespace {
class LLaterTask : public LMainTask {
 public:
  LLaterTask(LCocoaObject* object, std::function<void()> step) : m_object(object), m_step(std::move(step)) {
    if (m_object) m_object->Retain();
  }
  ~LLaterTask() override {
    if (m_object) m_object->Release();
  }
  void Run() override {
    m_step();
    // The object is released only here, after the step, so the step can still use it.
    delete this;
  }

 private:
  LCocoaObject* m_object;
  std::function<void()> m_step;
};
}  // namespace

void LRunLater(LCocoaObject* keepAlive, std::function<void()> step) {
  LBackend* backend = LGetBackend();
  if (!backend) return;
  backend->Queue().Post(new LLaterTask(keepAlive, std::move(step)));
}
