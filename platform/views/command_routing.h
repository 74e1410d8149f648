#pragma once
// The carriers of command routing: LCommandData (one posted command on its way to the main
// thread) and LCommandAssoc (a command ID kept on a view under an event key). The routing itself
// is in LCocoaView (view.h).

#include "platform/backend/main_queue.h"
#include "platform/views/object.h"

class LCocoaView;

class LCommandAssoc : public LCocoaObject {
 public:
  int commandId = -1;
};

// Holds the view whose window receives the command (retained) and the view that handles the post
// (retained), so both outlive a window destroyed before delivery. Runs once on the main thread;
// dropped without a call when the queue shuts down first.
class LCommandData : public LCocoaObject, public LMainTask {
 public:
  LCommandData(int command, int extraDetail, LCocoaView* view, LCocoaView* receiver);
  int Command() const { return m_command; }
  int ExtraDetail() const { return m_extraDetail; }
  LCocoaView* View() const { return m_view; }

  void Run() override;
  void Cancel() override;

 protected:
  ~LCommandData() override;

 private:
  int m_command;
  int m_extraDetail;
  LCocoaView* m_view;
  LCocoaView* m_receiver;
};
