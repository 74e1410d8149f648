#pragma once
// The tool bar peer: the row of buttons along the top of a window.
// Main thread only; who makes and deletes the peers: platform/backend/backend.h.

#include <cstdint>

#include "platform/backend/view_peer.h"

// A row of buttons along the top of a window, each with its caption under its icon; drop-down
// items have an arrow part. The model holds the items and their states; the peer shows them in
// order and reports clicks.
struct LToolbarItemLayout {
  const char* label = "";
  const char* toolTip = "";
  int iconId = 0;          // 0 for none
  const char* iconPath = "";  // the icon's picture file, "" when there is none
  double width = 48;       // points
  int dropDown = 0;        // 0 a plain button, 1 split (an arrow part at the right), 2 whole
  bool enabled = true;
  bool flexibleSpace = false;  // a gap that takes the width left over
};

class LToolbarPeerClient {
 public:
  // The user clicked the item at index; arrow: on the arrow part of a drop-down item.
  virtual void PeerToolbarItemClicked(int index, bool arrow) = 0;

 protected:
  ~LToolbarPeerClient() = default;
};

class LToolbarPeer {
 public:
  // As with LListPeer: the caller deletes this peer first and View() after it.
  virtual ~LToolbarPeer() = default;
  virtual LViewPeer* View() = 0;
  virtual void SetItems(const LToolbarItemLayout* items, int count) = 0;
  virtual void SetItemEnabled(int index, bool enabled) = 0;
  // The height the bar takes, in points.
  virtual double BarHeight() = 0;
};
