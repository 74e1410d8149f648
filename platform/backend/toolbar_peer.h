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

// The widths the bar's layout takes, in points, so the model knows which items fit: the gap
// between items, the arrow part a split item adds, and the overflow button at the right end.
inline constexpr double kLToolbarItemGap = 2;
inline constexpr double kLToolbarArrowWidth = 14;
inline constexpr double kLToolbarOverflowWidth = 24;

class LToolbarPeerClient {
 public:
  // The user clicked the item at index; arrow: on the arrow part of a drop-down item.
  virtual void PeerToolbarItemClicked(int index, bool arrow) = 0;
  // The user clicked the overflow button; (x, y) is the button's lower left corner in the bar's
  // points, where its menu opens.
  virtual void PeerToolbarOverflowClicked(double x, double y) {}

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
  // The items from firstHidden on do not fit: they are not shown, and the overflow button is; a
  // value of the item count or more shows every item and no overflow button.
  virtual void SetOverflow(int firstHidden) {}
  // The height the bar takes, in points.
  virtual double BarHeight() = 0;
};
