#pragma once
// LRunLater: runs a step on the main thread in a later turn of its loop, keeping an object alive
// until then. When the queue shuts down first, the step is dropped and the object released. Any
// thread.

#include <functional>

class LCocoaObject;

void LRunLater(LCocoaObject* keepAlive, std::function<void()> step);
