#pragma once
// The cross-thread notification dispatcher: worker threads hand small notifications (a 32-bit id
// with a copied block of bytes, or with one integer value) to a receiver on the main thread.
// Delivery is on the main thread, in posting order per posting thread; the bytes are copied when
// posted; nothing reaches a receiver after its Destroy.
//
// The handler's platform part (LQueuedNotifyDataHandlerImpl) is reference-counted and reached
// under the handler's own lock, so a Destroy on the main thread while a worker is inside
// LPostNotifyData cannot free what the post uses; the post then simply finds no receiver.
//
// Thread safety: LPostNotifyData and LThreadQueuedNotify::Notify from any thread while the
// handler exists; construction, Destroy and the receivers on the main thread.

#include <cstdint>
#include <atomic>
#include <mutex>

#include "platform/backend/main_queue.h"
#include "platform/views/object.h"

class LQueuedNotifyDataHandler;
class LThreadQueuedNotify;

// One queued notification, a main-queue task of its own.
class LNotifyDataObject : public LMainTask {
 public:
  // Copies length bytes when data is not null; otherwise keeps lengthOrValue as the value.
  LNotifyDataObject(uint32_t code, const void* data, uint64_t lengthOrValue);
  ~LNotifyDataObject() override;
  uint32_t code;
  uint64_t intData;
  unsigned char* data = nullptr;  // the private copy, or null
  // Copies of up to this many bytes live inside the object: one allocation per notification.
  static constexpr size_t kInlineBytes = 520;
  unsigned char inlineData[kInlineBytes];

  class LNotifyMessageDispatcher* dispatcher = nullptr;  // retained while queued
  void Run() override;
  void Cancel() override;
};

// The queue of one receiver. Holds the receiver by plain pointer; blocks still queued keep the
// dispatcher itself alive.
class LNotifyMessageDispatcher : public LCocoaObject {
 public:
  class Receiver {
   public:
    virtual void InvokeEvNotify(LNotifyDataObject* object) = 0;

   protected:
    ~Receiver() = default;
  };

  // Queues the object (taking it over); nothing while draining. Any thread.
  void DispatchData(LNotifyDataObject* object);
  // Stops accepting notifications until everything queued so far has run.
  void DrainMessages();
  Receiver* GetReceiver();
  void SetReceiver(Receiver* receiver);
  bool IsDraining();

  // Main-thread end of a queued object.
  void Deliver(LNotifyDataObject* object);
  void DrainDone();

 private:
  std::mutex m_mutex;
  Receiver* m_receiver = nullptr;
  std::atomic<bool> m_draining{false};
};

// What the platform parts of both notification forms share: a reference-counted receiver with a
// dispatcher of its own, which delivers to it on the main thread.
class LNotifyReceiverObject : public LCocoaObject, public LNotifyMessageDispatcher::Receiver {
 public:
  // Delivers what is queued and takes no more. The dispatcher stays until this object goes, so
  // a worker still holding this object can post into it; with no receiver those posts are dropped.
  void DestroyNotify();

 protected:
  LNotifyReceiverObject();
  ~LNotifyReceiverObject() override;

  LNotifyMessageDispatcher* m_dispatcher;
};

class LQueuedNotifyDataHandlerImpl : public LNotifyReceiverObject {
 public:
  explicit LQueuedNotifyDataHandlerImpl(LQueuedNotifyDataHandler* handler) : m_interface(handler) {}
  void PostNotifyData(LNotifyDataObject* object);
  void InvokeEvNotify(LNotifyDataObject* object) override;
  void SetInterface(LQueuedNotifyDataHandler* handler) { m_interface = handler; }

 protected:
  ~LQueuedNotifyDataHandlerImpl() override = default;

 private:
  LQueuedNotifyDataHandler* m_interface;
};

class LThreadQueuedNotifyImpl : public LNotifyReceiverObject {
 public:
  explicit LThreadQueuedNotifyImpl(LThreadQueuedNotify* notify) : m_interface(notify) {}
  void PostNotify();
  void InvokeEvNotify(LNotifyDataObject* object) override;
  void SetInterface(LThreadQueuedNotify* notify) { m_interface = notify; }

 protected:
  ~LThreadQueuedNotifyImpl() override = default;

 private:
  LThreadQueuedNotify* m_interface;
};

// The receiving interface, embedded by value in its owner.
class LQueuedNotifyDataHandler {
 public:
  LQueuedNotifyDataHandler();
  // Runs Destroy.
  virtual ~LQueuedNotifyDataHandler();
  LQueuedNotifyDataHandler(const LQueuedNotifyDataHandler&) = delete;
  LQueuedNotifyDataHandler& operator=(const LQueuedNotifyDataHandler&) = delete;

  // Main thread: (id, the bytes or null, their length or the value). The bytes are valid only
  // during the call.
  virtual void OnNotifyData(uint32_t id, const void* data, uint64_t lengthOrValue) {}
  // Ends delivery for good: queued notifications are dropped. Main thread; safe to repeat.
  void Destroy();
  // The platform part with a reference for the caller, or null after Destroy. Any thread.
  LQueuedNotifyDataHandlerImpl* CopyImpl();

 private:
  // Posters announce themselves in m_posting while they take their reference to impl; Destroy
  // takes impl away and waits for the announced ones, so no lock is shared by the posters.
  std::atomic<int> m_posting{0};
  std::atomic<LQueuedNotifyDataHandlerImpl*> impl{nullptr};
};

// Posts a notification to the handler that *handlerField points to; nothing when the field or the
// handler's platform part is null. Any thread.
void LPostNotifyData(LQueuedNotifyDataHandler* const* handlerField, uint32_t id, const void* data,
                     uint64_t lengthOrValue);

// The data-less form: tells the owner that its state changed.
class LThreadQueuedNotify {
 public:
  LThreadQueuedNotify();
  virtual ~LThreadQueuedNotify();
  LThreadQueuedNotify(const LThreadQueuedNotify&) = delete;
  LThreadQueuedNotify& operator=(const LThreadQueuedNotify&) = delete;

  // On the main thread runs OnNotify at once; elsewhere queues it.
  void Notify();
  void Destroy();
  virtual void OnNotify() {}

 private:
  std::mutex m_implLock;
  LThreadQueuedNotifyImpl* impl = nullptr;
};
