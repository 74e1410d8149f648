// The notification objects and their dispatcher, then the two handler forms and LPostNotifyData.
#include "platform/views/notify_dispatcher.h"

#include <cstdlib>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/views/run_later.h"

// With bytes, intData is their length; without them it is the value itself. Up to 520 bytes are
// copied into inlineData, 521 or more into a malloc block, and a length of zero leaves data null.
LNotifyDataObject::LNotifyDataObject(uint32_t c, const void* bytes, uint64_t lengthOrValue)
    : code(c), intData(lengthOrValue) {
  if (bytes && lengthOrValue > 0) {
    data = lengthOrValue <= kInlineBytes ? inlineData : static_cast<unsigned char*>(malloc(lengthOrValue));
    if (data) memcpy(data, bytes, lengthOrValue);
  }
}

// data may point into the object itself, and that address must not reach free.
LNotifyDataObject::~LNotifyDataObject() {
  if (data != inlineData) free(data);
}

// The object owns itself once queued: it is delivered, gives back the reference DispatchData took,
// and is deleted. The queue must not touch it after Run or Cancel returns.
void LNotifyDataObject::Run() {
  LNotifyMessageDispatcher* d = dispatcher;
  dispatcher = nullptr;
  if (d) {
    d->Deliver(this);
    d->Release();
  }
  delete this;
}

void LNotifyDataObject::Cancel() {
  if (dispatcher) dispatcher->Release();
  delete this;
}

// ---- Dispatcher ----

void LNotifyMessageDispatcher::DispatchData(LNotifyDataObject* object) {
  LBackend* backend = LGetBackend();
  if (IsDraining() || !backend) {
    delete object;
    return;
  }
  // The reference and the back pointer must be in place before Post: the main thread may run and
  // delete the object before Post returns, so nothing here touches it afterwards.
  Retain();
  object->dispatcher = this;
  backend->Queue().Post(object);
}

void LNotifyMessageDispatcher::Deliver(LNotifyDataObject* object) {
  if (Receiver* r = GetReceiver()) r->InvokeEvNotify(object);
}

void LNotifyMessageDispatcher::DrainMessages() {
  m_draining = true;
  // Runs after every notification queued so far (the queue is first in, first out).
  LRunLater(this, [this] { DrainDone(); });
}

void LNotifyMessageDispatcher::DrainDone() { m_draining = false; }

bool LNotifyMessageDispatcher::IsDraining() { return m_draining.load(); }

LNotifyMessageDispatcher::Receiver* LNotifyMessageDispatcher::GetReceiver() {
  // The lock covers the pointer alone; Deliver calls the receiver after it is released, so a
  // handler may call SetReceiver without deadlock.
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_receiver;
}

void LNotifyMessageDispatcher::SetReceiver(Receiver* receiver) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_receiver = receiver;
}

// ---- The receivers' shared part ----

LNotifyReceiverObject::LNotifyReceiverObject() : m_dispatcher(new LNotifyMessageDispatcher) {
  m_dispatcher->SetReceiver(this);
}

LNotifyReceiverObject::~LNotifyReceiverObject() { m_dispatcher->Release(); }

void LNotifyReceiverObject::DestroyNotify() {
  // Draining refuses new posts while the queued ones run, and with the receiver gone those reach
  // Deliver and are dropped.
  m_dispatcher->DrainMessages();
  m_dispatcher->SetReceiver(nullptr);
}

// ---- Data form ----

void LQueuedNotifyDataHandlerImpl::PostNotifyData(LNotifyDataObject* object) {
  m_dispatcher->DispatchData(object);
}

void LQueuedNotifyDataHandlerImpl::InvokeEvNotify(LNotifyDataObject* object) {
  if (!m_interface) return;
  if (object->data)
    m_interface->OnNotifyData(object->code, object->data, object->intData);
  else
    m_interface->OnNotifyData(object->code, nullptr, object->intData);
}

LQueuedNotifyDataHandler::LQueuedNotifyDataHandler() : impl(new LQueuedNotifyDataHandlerImpl(this)) {}

LQueuedNotifyDataHandler::~LQueuedNotifyDataHandler() { Destroy(); }

void LQueuedNotifyDataHandler::Destroy() {
  LQueuedNotifyDataHandlerImpl* gone = impl.exchange(nullptr);
  // A poster that read the old pointer has its reference within a few instructions.
  while (m_posting.load() != 0) {
  }
  // A repeated Destroy gets null from the exchange and ends here.
  if (!gone) return;
  gone->DestroyNotify();
  gone->SetInterface(nullptr);
  gone->Release();
}

LQueuedNotifyDataHandlerImpl* LQueuedNotifyDataHandler::CopyImpl() {
  // The count must rise before impl is read. Otherwise Destroy could see zero and release the
  // object between this load and the Retain.
  m_posting.fetch_add(1);
  LQueuedNotifyDataHandlerImpl* p = impl.load();
  if (p) p->Retain();
  m_posting.fetch_sub(1);
  return p;
}

void LPostNotifyData(LQueuedNotifyDataHandler* const* handlerField, uint32_t id, const void* data,
                     uint64_t lengthOrValue) {
  if (!handlerField || !*handlerField) return;
  LQueuedNotifyDataHandlerImpl* impl = (*handlerField)->CopyImpl();
  if (!impl) return;
  // The dispatcher takes over the new object; the reference from CopyImpl covers just the post.
  impl->PostNotifyData(new LNotifyDataObject(id, data, lengthOrValue));
  impl->Release();
}

// ---- Data-less form ----

void LThreadQueuedNotifyImpl::PostNotify() {
  m_dispatcher->DispatchData(new LNotifyDataObject(0, nullptr, 0));
}

void LThreadQueuedNotifyImpl::InvokeEvNotify(LNotifyDataObject*) {
  if (m_interface) m_interface->OnNotify();
}

LThreadQueuedNotify::LThreadQueuedNotify() : impl(new LThreadQueuedNotifyImpl(this)) {}

LThreadQueuedNotify::~LThreadQueuedNotify() { Destroy(); }

void LThreadQueuedNotify::Notify() {
  if (LIsMainThread()) {
    OnNotify();
    return;
  }
  LThreadQueuedNotifyImpl* p;
  {
    // Retain must happen under the lock, since Destroy clears impl under it and then drops the
    // owner's reference.
    std::lock_guard<std::mutex> hold(m_implLock);
    p = impl;
    if (p) p->Retain();
  }
  if (!p) return;
  p->PostNotify();
  p->Release();
}

void LThreadQueuedNotify::Destroy() {
  LThreadQueuedNotifyImpl* gone;
  {
    std::lock_guard<std::mutex> hold(m_implLock);
    gone = impl;
    impl = nullptr;
  }
  if (!gone) return;
  gone->DestroyNotify();
  gone->SetInterface(nullptr);
  gone->Release();
}
