#pragma once
// The tab strip peer: the row of tabs of a tab view.
// Main thread only; who makes and deletes the peers: platform/backend/backend.h.

#include <cstdint>

#include "platform/backend/view_peer.h"

// The row of tabs along the top of a tab view; the pages below it are the tab view's own
// subviews, which the model shows and hides.
class LTabStripPeerClient {
 public:
  // The user chose the tab at index.
  virtual void PeerTabChosen(int index) = 0;

 protected:
  ~LTabStripPeerClient() = default;
};

class LTabStripPeer {
 public:
  // As with LListPeer: the caller deletes this peer first and View() after it.
  virtual ~LTabStripPeer() = default;
  virtual LViewPeer* View() = 0;
  // The tabs' labels in order, and the one shown as selected (-1: none).
  virtual void SetTabs(const char* const* labels, int count, int selected) = 0;
  // The height the strip takes, in points.
  virtual double StripHeight() = 0;
};
